#pragma once

#include <QString>

#include <stdexcept>

// An operation that fails throws AppError; the handler's guard shows its text in the
// application's error box and the program goes on.
class AppError : public std::runtime_error
{
public:
    explicit AppError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }
    const QString &message() const noexcept { return m_message; }

private:
    QString m_message;
};

// A link failed while it was written. The link is already closed and its failure already
// reported once, so guards pass over it silently; a worker that meets it just ends.
class LinkLost final : public AppError
{
public:
    using AppError::AppError;
};

// A settings write refused because a commit of that file failed and its report is on its way:
// the operation that wrote ends there, without a second report. Guards pass over it silently.
class WriteRefused final : public AppError
{
public:
    using AppError::AppError;
};

namespace Messages {
// "'%s' is not a valid integer value"
QString notAnInteger(const QByteArray &text);
// "Unable to write to %s"
QString unableToWrite(const QString &path);
// "Unable to open com port (Error: %d)"
QString unableToOpenPort(int error);
QString portNotOpen();
} // namespace Messages
