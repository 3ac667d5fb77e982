/*
 * Turns the errno of a failed port open into a two-line message: causeOf sorts the number into a
 * cause, and both the number on the first line and the Chinese advice on the second follow from
 * that cause, so the two lines agree.
 */
#include "SerialOpenError.h"

#include "AppError.h"

#include <cerrno>
#include <cstring>

namespace SerialOpenError {

Cause causeOf(int systemErrno)
{
    switch (systemErrno) {
    // ENODEV and ENXIO can come from a device node that exists with no device behind it, so they
    // count as missing too.
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return Cause::Missing;
    case EBUSY:
        return Cause::Busy;
    case EACCES:
    case EPERM:
        return Cause::Denied;
    default:
        return Cause::Other;
    }
}

int reportedNumber(int systemErrno)
{
    switch (causeOf(systemErrno)) {
    case Cause::Missing:
        return 2;
    case Cause::Busy:
    case Cause::Denied:
        return 5;
    case Cause::Other:
        break;
    }
    return systemErrno;
}

QString text(const QString &portName, int systemErrno)
{
    QString advice;
    switch (causeOf(systemErrno)) {
    case Cause::Missing:
        advice = QStringLiteral("串口 %1 不存在：请检查串口名称是否正确、设备是否已连接。")
                     .arg(portName);
        break;
    case Cause::Busy:
        advice = QStringLiteral("串口 %1 已被其他程序占用：请关闭占用该串口的程序后再打开。")
                     .arg(portName);
        break;
    case Cause::Denied:
#ifdef Q_OS_WIN
        advice = QStringLiteral("串口 %1 没有访问权限：串口可能已被其他程序占用。").arg(portName);
#else
        advice = QStringLiteral("串口 %1 没有访问权限：请把当前用户加入 dialout 组，"
                                "然后重新登录。")
                     .arg(portName);
#endif
        break;
    case Cause::Other:
        // Both values go into one arg call, so a "%2" inside the port name is not replaced by the
        // error text.
        advice = QStringLiteral("串口 %1 无法打开：%2。")
                     .arg(portName, QString::fromLocal8Bit(std::strerror(systemErrno)));
        break;
    }
    return Messages::unableToOpenPort(reportedNumber(systemErrno)) + QLatin1Char('\n') + advice;
}

} // namespace SerialOpenError
