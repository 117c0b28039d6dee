#pragma once
// Waiting in a test for something the event loop brings about: posted messages, timers,
// a worker's answer.
#include <functional>

// Handles the calling thread's events until condition holds (TRUE) or the time-out runs
// out (FALSE).
bool RunEventsUntil(const std::function<bool()>& condition, int timeoutMs);
