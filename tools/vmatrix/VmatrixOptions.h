#pragma once

#include "EventPrinter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct VmatrixOptions
{
    bool tcp = true;
    quint16 tcpPort = 1024;
    bool pty = false;
    QString linkPath;
    int gapMs = 20;
    QString templatePath;
    int inputs = 24; // as many as the program offers at first start
    int outputs = 16;
    bool tableAfterEachCommand = false;
    QByteArray reply; // sent back on the serial side after each command; empty for none
    EventPrinter::Format format = EventPrinter::Format::Text;
};

// The command line of vantrelo-vmatrix.
class VmatrixOptionsParser final
{
public:
    enum class Outcome { Run, Help, Version, Error };

    Outcome parse(const QStringList &arguments);

    const VmatrixOptions &options() const { return m_options; }
    const QString &helpText() const { return m_helpText; }
    const QString &error() const { return m_error; }

private:
    VmatrixOptions m_options;
    QString m_helpText;
    QString m_error;
};

// "\r", "\n", "\t", "\\" and "\xHH" in a reply text; the rest is GBK text. Sets *error and
// returns nothing for an escape it does not know.
QByteArray decodeReplyEscapes(const QString &text, QString *error);
