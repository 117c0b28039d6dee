#pragma once
// Keeping windows alive during long work on the GUI thread.

// Handles every event and message waiting for the calling thread.
void PumpMessages();
// Handles only the waiting repaints of the calling thread's windows.
void PumpPaintMessages();
