// POSIX side of the platform services, used by the native build and its tests.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "host/shell/platform.h"
#include "host/shell/platform_host.h"

namespace {
// Lets init_platform() run from several threads and more than once: one call creates the mutex and
// the others wait until it exists.
std::once_flag platform_once;
// Allocated once and not deleted, so no static destructor takes it from a thread still running at
// exit.
std::mutex* device_mutex;
std::mutex sample_ring_mutex;
}  // namespace

void init_platform() {
    std::call_once(platform_once, [] { device_mutex = new std::mutex; });
}

u64 host_clock_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Whole microseconds, rounded down: 2 s and 1500999 ns give 2001500.
    return static_cast<u64>(ts.tv_sec) * 1000000u + static_cast<u64>(ts.tv_nsec) / 1000u;
}

void host_sleep_ms(u32 ms) {
    // tv_nsec must stay below one second, hence the split: 1500 ms becomes 1 s and 500000000 ns.
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // A signal ends nanosleep early with the remaining time in ts, so the next round sleeps only
    // the rest.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

void host_debug_output(const char* line) { std::fprintf(stderr, "%s\n", line); }

void lock_devices() {
    init_platform();
    device_mutex->lock();
}

void unlock_devices() { device_mutex->unlock(); }

void lock_sample_ring() { sample_ring_mutex.lock(); }

void unlock_sample_ring() { sample_ring_mutex.unlock(); }

void show_program_output_and_exit(const char* text, u32 code) {
    log_box_text(text);
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
    flush_log_file();
    // _Exit runs no exit handlers or static destructors, so the log has to be flushed before it.
    std::_Exit(static_cast<int>(code));
}

void show_start_error_and_exit(const char* message, u32 code) {
    log_box_text(message);
    std::fprintf(stderr, "Kranx Medley 64bit: %s\n", message);
    std::fflush(stderr);
    flush_log_file();
    std::_Exit(static_cast<int>(code));
}

void show_fatal_and_exit(const char* message) {
    std::fprintf(stderr, "Kranx Medley 64bit: %s\n", message);
    std::fflush(stderr);
    flush_log_file();
    std::_Exit(3);
}
