#pragma once

#include <QByteArray>

#include <functional>
#include <sys/types.h>

// Work a test must not do in its own process (give up root, hold a port from another
// process) runs in a forked child, which answers through a pipe.
namespace ChildAnswer {

// Runs body in a child and returns what it answered; the child has ended on return.
QByteArray run(const std::function<QByteArray()> &body);

// As run(), but the child stays alive, holding whatever body opened, until end(child).
QByteArray runAndHold(const std::function<QByteArray()> &body, pid_t &child);
void end(pid_t &child);

// Where this process runs as root, becomes nobody; empty when done, else why not.
QByteArray dropRoot();

} // namespace ChildAnswer
