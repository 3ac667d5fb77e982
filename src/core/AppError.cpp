/*
 * Builds the failure messages, filling in the rejected value, path or error number.
 */
#include "AppError.h"

#include "Gbk.h"

namespace Messages {

QString notAnInteger(const QByteArray &text)
{
    // The bytes are GBK and must be decoded before they join the text.
    return QStringLiteral("'%1' is not a valid integer value").arg(Gbk::decode(text));
}

QString unableToWrite(const QString &path)
{
    return QStringLiteral("Unable to write to %1").arg(path);
}

QString unableToOpenPort(int error)
{
    return QStringLiteral("Unable to open com port (Error: %1)").arg(error);
}

QString portNotOpen()
{
    return QStringLiteral("Port Not Open");
}

} // namespace Messages
