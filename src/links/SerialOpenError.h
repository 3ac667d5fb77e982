#pragma once

#include <QString>

// The error box text for a serial port that did not open. The first line is the one the
// program has always shown, "Unable to open com port (Error: %d)": 2 where the port does not
// exist, 5 where it is in use or access is denied, the system's own number otherwise. The
// second line names the port and tells the operator what to do about it.
namespace SerialOpenError {

enum class Cause { Missing, Busy, Denied, Other };

Cause causeOf(int systemErrno);
// The number of the first line.
int reportedNumber(int systemErrno);
QString text(const QString &portName, int systemErrno);

} // namespace SerialOpenError
