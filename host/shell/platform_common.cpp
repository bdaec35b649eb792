// The parts of the platform services that are the same on every host: the
// test clock, the log sink, the quit flag, reads and writes of host files. Each side supplies the host clock,
// the host sleep and the debugger output.
#include <atomic>
#include <cstdio>
#include <cstring>

#include "host/shell/platform.h"
#include "host/shell/platform_files.h"
#include "host/shell/platform_host.h"

namespace {
test_clock_now test_now;
test_clock_sleep test_sleep;
std::FILE* log_file;
std::atomic<u32> quit_flag{0};
std::atomic<log_observer> observer{nullptr};
}  // namespace

void set_test_clock(test_clock_now now, test_clock_sleep sleep) {
    test_now = now;
    test_sleep = sleep;
}

u64 clock_us() {
    if (KRANX_UNLIKELY(test_now != nullptr)) return test_now();
    init_platform();
    return host_clock_us();
}

void sleep_us(u32 n) {
    if (KRANX_UNLIKELY(test_now != nullptr)) {
        if (test_sleep) test_sleep(n);
        return;
    }
    init_platform();
    host_sleep_ms(n >= 1000 ? n / 1000 : 1);
}

void log_write(const char* line) {
    init_platform();
    if (log_file) {
        std::fprintf(log_file, "%s\n", line);
        std::fflush(log_file);
    }
    host_debug_output(line);
    if (log_observer o = observer.load()) o(line);
}

void log_box_text(const char* text) {
    char line[1024];
    for (const char* at = text; *at;) {
        std::size_t n = 0;
        while (at[n] && at[n] != '\n') ++n;
        std::size_t kept = n < sizeof line - 1 ? n : sizeof line - 1;
        while (kept > 0 && at[kept - 1] == '\r') --kept;
        std::memcpy(line, at, kept);
        line[kept] = 0;
        log_write(line);
        at += n;
        if (*at) ++at;
    }
}

bool open_log_file(const char* utf8_path) {
    close_log_file();
    log_file = host_file_open(utf8_path, "wb");
    return log_file != nullptr;
}

void close_log_file() {
    if (log_file) std::fclose(log_file);
    log_file = nullptr;
}

void flush_log_file() {
    if (log_file) std::fflush(log_file);
}

void request_quit() { quit_flag.exchange(1); }

int is_quit_requested() { return quit_flag.load() != 0; }

void set_log_observer(log_observer o) { observer.store(o); }

std::size_t host_file_read(std::FILE* file, void* buffer, std::size_t count) {
    return std::fread(buffer, 1, count, file);
}

std::size_t host_file_write(std::FILE* file, const void* data, std::size_t count) {
    const std::size_t written = std::fwrite(data, 1, count, file);
    // The short count reports the failure; left set, the stream's error flag
    // would fail the close as well (on Windows).
    if (written < count) std::clearerr(file);
    return written;
}

void host_file_unbuffered(std::FILE* file) { std::setvbuf(file, nullptr, _IONBF, 0); }
