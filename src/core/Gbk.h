#pragma once

#include <QByteArray>
#include <QString>

// All text the program stores or sends is GBK; widgets show QString. This is the one place
// where the two meet.
namespace Gbk {
QString decode(const QByteArray &bytes);
QByteArray encode(const QString &text);
} // namespace Gbk
