#pragma once
// Platform services: the few host facilities everything else stands on.
// One implementation per host (platform_windows.cpp, platform_posix.cpp);
// all code above this header is portable.
#include <cstdio>

#include "host/core/types.h"

// Runs once per process, whichever of the calls below comes first.
void init_platform();

// Monotonic microseconds; the origin is arbitrary.
u64 clock_us();
// A performance-counter reading in microseconds, exact for any uptime: the
// count is never multiplied whole, so nothing overflows.
constexpr u64 counter_to_us(u64 count, u64 frequency) {
    return (count / frequency) * 1000000u + (count % frequency) * 1000000u / frequency;
}
// Sleeps n / 1000 milliseconds, never less than 1 ms.
void sleep_us(u32 n);
// Tests run time-dependent code deterministically by standing in for the
// clock: while a test clock is set, clock_us returns now() and sleep_us calls
// sleep(n) (when not null) in place of sleeping. Null puts the host clock back.
using test_clock_now = u64 (*)();
using test_clock_sleep = void (*)(u32 n);
void set_test_clock(test_clock_now now, test_clock_sleep sleep);

// The device lock guards the keyboard and mouse state shared by the UI thread
// and the game thread.
void lock_devices();
void unlock_devices();
// The sample ring's lock: the game thread writes the ring, the audio thread
// reads it, each holding the lock only for the copy.
void lock_sample_ring();
void unlock_sample_ring();

// One log line (UTF-8, without line end) to the log file, when one is open, and
// to the debugger output (standard error on POSIX).
void log_write(const char* line);
// The log file named by the log option; returns false when it cannot be opened.
bool open_log_file(const char* utf8_path);
void close_log_file();

// Writes the text of a box to the log, one log line per line of the text, so
// that a run nobody watches (a virtual display) says in its log what it showed.
void log_box_text(const char* text);

// Shows the message as a fatal error and ends the process with exit code 3
// (the caller has logged it).
[[noreturn]] void show_fatal_and_exit(const char* message);

// Shows what a program printed before it failed, in the fatal error's box
// (standard error on POSIX), and ends the process with the program's status.
// The text goes to the log too.
[[noreturn]] void show_program_output_and_exit(const char* text, u32 code);

// Shows why the game cannot start, in the fatal error's box (standard error
// on POSIX), and ends the process with the exit code. The message goes to the
// log too.
[[noreturn]] void show_start_error_and_exit(const char* message, u32 code);

// The quit flag: set once (window closed, message loop ended), never cleared.
void request_quit();
int is_quit_requested();

// Tests watch the log through this observer; it sees every line log_write gets.
using log_observer = void (*)(const char* line);
void set_log_observer(log_observer observer);
