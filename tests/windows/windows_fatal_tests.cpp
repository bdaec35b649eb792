// Windows-only behaviour of the platform services.
#include <windows.h>

#include <gtest/gtest.h>

#include "host/shell/platform.h"

namespace {

TEST(windows_platform, sleep_is_at_least_one_millisecond) {
    for (u32 n : {0u, 999u}) {
        const u64 start = clock_us();
        sleep_us(n);
        // Both 0 and 999 must be stretched to about a millisecond; the bound leaves 100 us of
        // slack for a slightly early wake.
        EXPECT_GE(clock_us() - start, 900u) << n;
    }
}

TEST(windows_platform, clock_is_monotonic_microseconds) {
    const u64 a = clock_us();
    Sleep(20);
    const u64 b = clock_us();
    // 20 ms should read as about 20000: a clock counting milliseconds would give 20 and fail here,
    // one counting nanoseconds 20000000 and fail below.
    EXPECT_GE(b - a, 15000u);
    EXPECT_LT(b - a, 2000000u);
}

TEST(windows_platform, log_file_takes_utf8_names) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // A UTF-16 unit needs at most three bytes in UTF-8.
    char folder[MAX_PATH * 3];
    WideCharToMultiByte(CP_UTF8, 0, temp, -1, folder, sizeof folder, nullptr, nullptr);
    const std::string path = std::string(folder) + "journal-\xc3\xa9t\xc3\xa9.log";
    ASSERT_TRUE(open_log_file(path.c_str()));
    log_write("line one");
    close_log_file();
    std::wstring wide(path.size() + 1, L'\0');
    // Length -1 makes the returned count include the terminating null, which the - 1 drops again.
    wide.resize(MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), static_cast<int>(wide.size())) - 1);
    FILE* f = _wfopen(wide.c_str(), L"rb");
    ASSERT_NE(f, nullptr);
    char text[64] = {};
    std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    _wremove(wide.c_str());
    EXPECT_STREQ(text, "line one\n");
}

TEST(windows_platform, quit_flag_is_set_once_and_stays) {
    // Holds only if nothing earlier in this process requested quit; the test leaves the flag set.
    EXPECT_EQ(is_quit_requested(), 0);
    request_quit();
    request_quit();
    EXPECT_EQ(is_quit_requested(), 1);
}

}  // namespace
