#pragma once

#include <chrono>

// A pause on the UI thread (scene recall). The window keeps painting and queued work
// (a worker's sends, its cell updates) keeps running, while keys and clicks wait until the
// pause is over, so nothing the user does can start a second operation in the middle of one.
namespace UiPause {
// Returns after `ms` milliseconds; a value of 0 or below still lets queued work run once.
void wait(int ms);
// Returns at `due` (at most a millisecond late); a due time already past still lets queued
// work run once.
void waitUntil(std::chrono::steady_clock::time_point due);
} // namespace UiPause
