#pragma once

#include <chrono>
#include <functional>

class QEvent;
class QObject;

// A pause on the UI thread (scene recall). The window keeps painting and queued work
// (a worker's sends, its cell updates) keeps running, while keys, clicks and hot keys wait
// until the operation is over, so nothing the user does can start a second operation in the
// middle of one. What waited is then carried out in the order it came, before anything later.
namespace UiPause {
// Returns after `ms` milliseconds; a value of 0 or below still lets queued work run once.
void wait(int ms);
// Returns at `due`, as close to it as the system's scheduling allows: the event loop runs
// until shortly before, and the thread sleeps the last two milliseconds or less. A due time
// already past (or that close) still lets queued work run once. False when interrupt() ended
// the pause early.
bool waitUntil(std::chrono::steady_clock::time_point due);
// Ends the pause now running at once (from work that it carries out, such as the click on an
// operation's stop button); nothing when no pause runs.
void interrupt();

// Holds user input for as long as it lives, across all the pauses of one operation: clicks and
// keys on the program's windows, and whatever is handed to deliver(). When the outermost hold
// ends, the held input is carried out in the order it came. Holds nest; every pause is one.
class Hold final
{
public:
    Hold();
    ~Hold();
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;
};

bool isHolding();

// User input that does not come as an event to a window (a hot key): carried out at once, or,
// while a hold lasts, in its turn with the other held input when the hold ends.
void deliver(std::function<void()> input);

// Decides which input events go through while a hold lasts (a dialog the operation waits on,
// the stop of the operation). `receiver` is the window the event is addressed to. Without a
// triage every input event waits.
using Triage = std::function<bool(QObject *receiver, QEvent *event)>;
void setTriage(Triage triage);
} // namespace UiPause
