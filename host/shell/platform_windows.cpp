// Windows side of the platform services.
#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "host/shell/platform.h"
#include "host/shell/platform_host.h"
#include "host/shell/platform_windows.h"

namespace {
INIT_ONCE platform_once = INIT_ONCE_STATIC_INIT;
CRITICAL_SECTION device_lock;
SRWLOCK sample_ring_lock = SRWLOCK_INIT;
i64 counter_frequency;
std::atomic<HWND> fatal_window{nullptr};
std::atomic<u32> fatal_pending{0};
wchar_t fatal_buffer[1100];
std::atomic<u32> box_exit_code{3};  // 3 after a fatal error, a program's status after its output

BOOL CALLBACK init_once(PINIT_ONCE, PVOID, PVOID*) {
    InitializeCriticalSection(&device_lock);
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    counter_frequency = f.QuadPart;
    timeBeginPeriod(1);
    return TRUE;
}

// UTF-8 to UTF-16 into a fixed buffer, cut at its size; invalid input gives "".
void utf8_to_buffer(const char* text, wchar_t* out, int units) {
    int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, out, units);
    if (n == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        // Too long: convert what fits, then terminate.
        int full = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
        wchar_t* whole = static_cast<wchar_t*>(std::malloc(sizeof(wchar_t) * full));
        if (whole && MultiByteToWideChar(CP_UTF8, 0, text, -1, whole, full) > 0) {
            for (int i = 0; i < units - 1; ++i) out[i] = whole[i];
            out[units - 1] = 0;
        } else {
            out[0] = 0;
        }
        std::free(whole);
    } else if (n == 0) {
        out[0] = 0;
    }
}
}  // namespace

void init_platform() { InitOnceExecuteOnce(&platform_once, init_once, nullptr, nullptr); }

u64 host_clock_us() {
    LARGE_INTEGER c;
    QueryPerformanceCounter(&c);
    return counter_to_us(static_cast<u64>(c.QuadPart), static_cast<u64>(counter_frequency));
}

void host_sleep_ms(u32 ms) { Sleep(ms); }

void host_debug_output(const char* line) {
    OutputDebugStringA(line);
    OutputDebugStringA("\n");
}

void lock_devices() {
    init_platform();
    EnterCriticalSection(&device_lock);
}

void unlock_devices() { LeaveCriticalSection(&device_lock); }

void lock_sample_ring() { AcquireSRWLockExclusive(&sample_ring_lock); }

void unlock_sample_ring() { ReleaseSRWLockExclusive(&sample_ring_lock); }

void set_fatal_window(HWND window) { fatal_window.store(window); }

const wchar_t* fatal_text() { return fatal_buffer; }

void show_fatal_box_and_exit(HWND owner) {
    ClipCursor(nullptr);
    MessageBoxW(owner, fatal_buffer, L"Kranx Medley 64bit", MB_OK | MB_ICONERROR);
    flush_log_file();
    ExitProcess(box_exit_code.load());
}

int fatal_error_pending() { return fatal_pending.load() != 0; }

namespace {
// The box from the UI thread when a window is open there, else from this one.
[[noreturn]] void show_box_and_exit(const char* text, u32 code) {
    fatal_pending.exchange(1);
    utf8_to_buffer(text, fatal_buffer, 1100);
    box_exit_code.store(code);
    HWND window = fatal_window.load();
    if (window && GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId()) {
        // The window shows the box and ends the process; the send comes back
        // only when the window went away meanwhile: the box is shown here then.
        SendMessageW(window, WM_APP_FATAL, 0, 0);
        window = nullptr;
    }
    show_fatal_box_and_exit(window);
}
}  // namespace

void show_fatal_and_exit(const char* message) { show_box_and_exit(message, 3); }

void show_program_output_and_exit(const char* text, u32 code) {
    log_box_text(text);
    show_box_and_exit(text, code);
}

void show_start_error_and_exit(const char* message, u32 code) {
    log_box_text(message);
    show_box_and_exit(message, code);
}
