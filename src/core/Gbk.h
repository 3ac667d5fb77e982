#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <QStringEncoder>

// All text the program stores or sends is GBK; widgets show QString. This is the one place
// where the two meet.
namespace Gbk {
QString decode(const QByteArray &bytes);
QByteArray encode(const QString &text);
// For converting many pieces in a row without setting up the converter each time.
QStringDecoder decoder();
QStringEncoder encoder();
} // namespace Gbk
