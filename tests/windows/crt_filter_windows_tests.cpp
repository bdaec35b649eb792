// The CRT filter's painting on Windows: drawn into a memory device context it
// equals the portable rows, and it releases the frame lock exactly when it
// drew the picture.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "host/shell/crt_filter.h"
#include "host/shell/crt_filter_windows.h"
#include "host/shell/presentation.h"

namespace {

constexpr u32 untouched = 0x00123456;

// A top-down 32-bit picture selected into a memory device context.
struct memory_canvas {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    u32* bits = nullptr;
    int width, height;

    memory_canvas(int w, int h) : width(w), height(h) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc = CreateCompatibleDC(nullptr);
        void* memory = nullptr;
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
        bits = static_cast<u32*>(memory);
        if (bitmap) previous = SelectObject(dc, bitmap);
        if (bits) std::fill(bits, bits + w * h, untouched);
    }
    ~memory_canvas() {
        if (previous) SelectObject(dc, previous);
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
    }
    u32 at(int x, int y) const {
        GdiFlush();
        return bits[y * width + x] & 0xFFFFFF;
    }
};

void hand_off_test_frame(i32 width, i32 height) {
    std::vector<u8> indexed(width * height);
    u32 palette[256];
    u32 seed = 99;
    for (u32& c : palette) {
        seed = seed * 1664525u + 1013904223u;
        c = seed >> 8;
    }
    palette[0] = 0xFFFFFF;
    palette[1] = 0;
    for (std::size_t i = 0; i < indexed.size(); ++i) indexed[i] = static_cast<u8>(i * 37 + i / width);
    hand_off_frame(indexed.data(), width, height, palette);
}

// Whether another thread takes the frame lock exclusively within the time;
// when it does not, the caller's shared hold is released so that it can.
bool frame_lock_taken_by_another_thread(DWORD wait_ms) {
    std::atomic<bool> taken{false};
    std::thread other([&taken] {
        frame_lock_exclusive();
        taken = true;
        frame_unlock_exclusive();
    });
    const DWORD start = GetTickCount();
    while (!taken && GetTickCount() - start < wait_ms) Sleep(1);
    const bool result = taken;
    if (!result) frame_unlock_shared();
    other.join();
    return result;
}

TEST(crt_paint_windows, draws_the_portable_rows_and_releases_the_frame) {
    // The bands of the larger pictures are spread over the pool's workers and
    // share their source rows between bands.
    struct {
        i32 sw, sh, canvas_width, canvas_height;
        RECT picture;
    } const cases[] = {
        {40, 25, 140, 70, {5, 7, 5 + 130, 7 + 60}},       // mask on: 130 >= 3 x 40
        {320, 200, 1280, 960, {0, 0, 1280, 960}},         // 30 bands
        {320, 200, 1366, 768, {69, 0, 69 + 1228, 768}},   // letterboxed, a width of 3n + 1
        {640, 480, 1280, 1000, {0, 20, 1280, 20 + 960}},  // mask off
    };
    auto scaler = create_crt_tables();
    ASSERT_TRUE(scaler);
    for (const auto& c : cases) {
        const i32 w = c.picture.right - c.picture.left, h = c.picture.bottom - c.picture.top;
        hand_off_test_frame(c.sw, c.sh);
        memory_canvas canvas(c.canvas_width, c.canvas_height);
        ASSERT_NE(canvas.bits, nullptr);

        ASSERT_EQ(resample_crt_rows(scaler.get(), presentation_frame.pixels, c.sw, c.sh, w, h), 1);
        ASSERT_EQ(scaler->mask_on, w >= 3 * c.sw);
        std::vector<u32> expected(static_cast<std::size_t>(w) * h);
        render_crt_rows(*scaler, expected.data(), w, 0, h);

        frame_lock_shared();
        ASSERT_EQ(crt_paint(canvas.dc, c.picture), 1) << c.sw << "x" << c.sh << " in " << w << "x" << h;
        EXPECT_TRUE(frame_lock_taken_by_another_thread(5000));

        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x) {
                const bool inside =
                    x >= c.picture.left && x < c.picture.right && y >= c.picture.top && y < c.picture.bottom;
                const u32 want = inside ? expected[(y - c.picture.top) * w + (x - c.picture.left)] : untouched;
                ASSERT_EQ(canvas.at(x, y), want)
                    << c.sw << "x" << c.sh << " in " << w << "x" << h << " at " << x << "," << y;
            }
    }
}

TEST(crt_paint_windows, falls_back_with_the_frame_still_held) {
    hand_off_test_frame(40, 25);
    memory_canvas canvas(8, 8);
    ASSERT_NE(canvas.bits, nullptr);
    const RECT cases[] = {
        {0, 0, 0, 60},             // no width
        {10, 10, 140, 10},         // no height
        {0, 0, 130, 49},           // less than twice the frame's height
        {0, 0, 1 << 30, 1 << 30},  // an output picture that cannot be allocated
    };
    for (const RECT& picture : cases) {
        frame_lock_shared();
        EXPECT_EQ(crt_paint(canvas.dc, picture), 0) << picture.right << "x" << picture.bottom;
        EXPECT_FALSE(frame_lock_taken_by_another_thread(100)) << picture.right << "x" << picture.bottom;
    }
    EXPECT_EQ(canvas.at(0, 0), untouched);
}

}  // namespace
