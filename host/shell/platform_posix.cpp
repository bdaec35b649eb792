// POSIX side of the platform services, used by the native build and its tests.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

#include "host/shell/platform.h"

namespace {
std::once_flag platform_once;
std::mutex* device_mutex;
FILE* log_file;
std::atomic<u32> quit_flag{0};
std::atomic<log_observer> observer{nullptr};
}  // namespace

void init_platform() {
    std::call_once(platform_once, [] { device_mutex = new std::mutex; });
}

namespace {
test_clock_now test_now;
test_clock_sleep test_sleep;
}  // namespace

void set_test_clock(test_clock_now now, test_clock_sleep sleep) {
    test_now = now;
    test_sleep = sleep;
}

u64 clock_us() {
    if (KRANX_UNLIKELY(test_now != nullptr)) return test_now();
    init_platform();
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<u64>(ts.tv_sec) * 1000000u + static_cast<u64>(ts.tv_nsec) / 1000u;
}

void sleep_us(u32 n) {
    if (KRANX_UNLIKELY(test_now != nullptr)) {
        if (test_sleep) test_sleep(n);
        return;
    }
    init_platform();
    const u32 ms = n >= 1000 ? n / 1000 : 1;
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

void lock_devices() {
    init_platform();
    device_mutex->lock();
}

void unlock_devices() { device_mutex->unlock(); }

void log_write(const char* line) {
    init_platform();
    if (log_file) {
        std::fprintf(log_file, "%s\n", line);
        std::fflush(log_file);
    }
    std::fprintf(stderr, "%s\n", line);
    if (log_observer o = observer.load()) o(line);
}

bool open_log_file(const char* utf8_path) {
    close_log_file();
    log_file = std::fopen(utf8_path, "w");
    return log_file != nullptr;
}

void close_log_file() {
    if (log_file) std::fclose(log_file);
    log_file = nullptr;
}

void show_fatal_and_exit(const char* message) {
    std::fprintf(stderr, "Kranx Medley 64bit: %s\n", message);
    std::fflush(stderr);
    if (log_file) std::fflush(log_file);
    std::_Exit(3);
}

void request_quit() { quit_flag.exchange(1); }

int is_quit_requested() { return quit_flag.load() != 0; }

void set_log_observer(log_observer o) { observer.store(o); }
