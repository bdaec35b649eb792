#pragma once
// Windows-only parts of the platform services that the shell's window uses.
#include <windows.h>

// The message the fatal path sends to the main window from another thread;
// the window procedure shows fatal_text() in the fatal box and ends the process.
constexpr UINT WM_APP_FATAL = WM_APP + 2;

// Set by the shell once the main window exists; null again when it is gone,
// so that a later fatal error shows its box itself.
void set_fatal_window(HWND window);
// The fatal message as UTF-16, at most 1099 units and a terminator.
const wchar_t* fatal_text();
// Shows the fatal box owned by `owner` (may be null) and ends the process with 3.
[[noreturn]] void show_fatal_box_and_exit(HWND owner);
// 1 once a fatal error is on its way: the shut-down then leaves the ending of
// the process to it (box first, exit code 3).
int fatal_error_pending();
