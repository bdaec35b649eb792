// The frame hand-off and the picture rectangle.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "host/shell/presentation.h"

namespace {

// Set back to zero in SetUp, so each test counts its own calls.
u32 ready_calls;
void count_ready() { ++ready_calls; }

// The presented frame and the ready callback are global and outlive a test, so both are put back
// before and after each one.
class presentation_test : public ::testing::Test {
protected:
    u32 palette[256];
    void SetUp() override {
        // The product is formed before the mask: entry 1 is 0x010203, and entry 255 gives
        // 0x10100FD, cut to 0x0100FD. The factor is odd, so all 256 colours differ and a wrong
        // index shows.
        for (u32 i = 0; i < 256; ++i) palette[i] = i * 0x010203u & 0xFFFFFF;
        // A size of zero matches no valid frame. The first hand-off of each test therefore counts
        // as a change, even when its pixels equal those left by an earlier test.
        presentation_frame.width = presentation_frame.height = 0;
        ready_calls = 0;
        set_frame_ready_callback(count_ready);
    }
    void TearDown() override {
        set_frame_ready_callback(nullptr);
        presentation_frame.width = presentation_frame.height = 0;
    }
};

TEST_F(presentation_test, hand_off_applies_the_palette_and_asks_for_a_paint) {
    std::vector<u8> indexed(640 * 480);
    // The cast wraps at 256, so pixel 639 holds 4473 mod 256 = 121.
    for (size_t i = 0; i < indexed.size(); ++i) indexed[i] = static_cast<u8>(i * 7);
    hand_off_frame(indexed.data(), 640, 480, palette);
    EXPECT_EQ(presentation_frame.width, 640);
    EXPECT_EQ(presentation_frame.height, 480);
    EXPECT_EQ(ready_calls, 1u);
    // The ends of the first row and of the whole frame are sampled, where a wrong row length or
    // pixel count would show.
    for (size_t i : {size_t(0), size_t(1), size_t(639), size_t(640 * 480 - 1)})
        EXPECT_EQ(presentation_frame.pixels[i], palette[indexed[i]]) << i;

    // A smaller frame: rows of its own width.
    const u8 small[3 * 2] = {1, 2, 3, 4, 5, 6};
    hand_off_frame(small, 3, 2, palette);
    EXPECT_EQ(presentation_frame.width, 3);
    EXPECT_EQ(presentation_frame.height, 2);
    // Index 3 is the first pixel of the second row: rows lie packed at the frame's own width, not
    // at a fixed 640.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(presentation_frame.pixels[i], palette[small[i]]);
}

TEST_F(presentation_test, frames_outside_the_limits_are_ignored) {
    const u8 one[1] = {9};
    // A valid frame of one pixel is the state that the bad sizes below must leave alone.
    hand_off_frame(one, 1, 1, palette);
    ASSERT_EQ(presentation_frame.width, 1);
    // Large enough for each size in the table, so a frame taken by mistake would still read inside
    // the vector. Its value 3 would show as palette[3] instead of palette[9].
    std::vector<u8> big(641 * 481, 3);
    struct {
        i32 width, height;
    } const bad[] = {{0, 200}, {641, 200}, {320, 481}, {320, 0}, {-1, 5}};
    for (const auto& b : bad) {
        hand_off_frame(big.data(), b.width, b.height, palette);
        EXPECT_EQ(presentation_frame.width, 1) << b.width << "x" << b.height;
        EXPECT_EQ(presentation_frame.height, 1);
        EXPECT_EQ(presentation_frame.pixels[0], palette[9]);
    }
    EXPECT_EQ(ready_calls, 1u);
}

// Frames come 70 times a second whether the guest drew or not: only a change
// of pixels, palette or size is converted and painted.
TEST_F(presentation_test, only_a_changed_frame_is_handed_over_and_painted) {
    std::vector<u8> frame(320 * 200);
    // Each row starts 65 further on than the one above (1600 mod 256 = 64, plus 1), so
    // neighbouring rows differ.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<u8>(i * 5 + i / 320);
    std::vector<u8> last_pixel = frame, first_pixel = frame;
    // One flipped bit at either end catches a comparison that stops early or starts late.
    last_pixel.back() ^= 1;
    first_pixel.front() ^= 0x80;
    u32 other_palette[256];
    std::memcpy(other_palette, palette, sizeof palette);
    other_palette[255] ^= 1;  // an entry no pixel uses still counts
    // The order of the steps matters, because each frame is compared with the last one accepted.
    // 200 x 320 has the same 64000 bytes as 320 x 200, so only the size tells those two apart.
    struct step {
        const char* what;
        const u8* pixels;
        i32 width, height;
        const u32* colours;
        bool painted;
    } const steps[] = {
        {"first frame", frame.data(), 320, 200, palette, true},
        {"same frame", frame.data(), 320, 200, palette, false},
        {"same frame again", frame.data(), 320, 200, palette, false},
        {"last pixel changed", last_pixel.data(), 320, 200, palette, true},
        {"unchanged after the change", last_pixel.data(), 320, 200, palette, false},
        {"back to the first frame", frame.data(), 320, 200, palette, true},
        {"first pixel changed", first_pixel.data(), 320, 200, palette, true},
        {"one palette entry changed", first_pixel.data(), 320, 200, other_palette, true},
        {"unchanged with that palette", first_pixel.data(), 320, 200, other_palette, false},
        {"the palette back", first_pixel.data(), 320, 200, palette, true},
        {"same bytes, rows of another width", first_pixel.data(), 200, 320, palette, true},
        {"same bytes, fewer rows", first_pixel.data(), 200, 100, palette, true},
        {"out of limits, ignored", first_pixel.data(), 641, 10, palette, false},
        {"unchanged after the ignored frame", first_pixel.data(), 200, 100, palette, false},
    };
    u32 expected_calls = 0;
    for (const step& s : steps) {
        SCOPED_TRACE(s.what);
        hand_off_frame(s.pixels, s.width, s.height, s.colours);
        if (s.painted) ++expected_calls;
        EXPECT_EQ(ready_calls, expected_calls);
        // Whether handed over or not, the presented frame is this one.
        if (s.width > 640) continue;
        EXPECT_EQ(presentation_frame.width, s.width);
        EXPECT_EQ(presentation_frame.height, s.height);
        const size_t n = static_cast<size_t>(s.width) * s.height;
        for (size_t i : {size_t(0), size_t(1), n / 2, n - 1})
            EXPECT_EQ(presentation_frame.pixels[i], s.colours[s.pixels[i]]) << i;
    }
}

// The reader takes the shared lock, while the writer relies on hand_off_frame to do its own
// locking. Each presented frame has a single colour, palette[0] or palette[1], so two colours
// under one lock mean a torn frame.
TEST_F(presentation_test, a_reader_under_the_shared_lock_never_sees_half_a_frame) {
    std::vector<u8> zeros(320 * 200, 0), ones(320 * 200, 1);
    hand_off_frame(zeros.data(), 320, 200, palette);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        // The frames alternate, since a repeated one would not be converted. Only the first of the
        // 200 equals the frame already there.
        for (int i = 0; i < 200; ++i) hand_off_frame(i & 1 ? ones.data() : zeros.data(), 320, 200, palette);
        done = true;
    });
    int torn = 0;
    while (!done) {
        frame_lock_shared();
        const u32 first = presentation_frame.pixels[0];
        // A step of 97 shares no factor with 320, so about 660 samples wander over all columns
        // without holding the lock for a full scan.
        for (int i = 1; i < 320 * 200; i += 97)
            if (presentation_frame.pixels[i] != first) ++torn;
        frame_unlock_shared();
    }
    // The count of torn pixels is touched by this thread alone and needs no atomic; the join ends
    // the writer before its vectors go away.
    writer.join();
    EXPECT_EQ(torn, 0);
}

// Right and bottom are exclusive. With the 4:3 flag the frame's own size does not matter: 1920 x
// 1080 gives a width of 1080 * 4 / 3 = 1440 and a left edge of (1920 - 1440) / 2 = 240. For 1281 x
// 961 the height is 1281 * 3 / 4 = 960, and the odd spare line goes below the picture. An empty
// client area gives an empty rectangle.
TEST(picture_rect, fits_the_shape_and_centres_it) {
    struct {
        i32 cw, ch;
        bool aspect43;
        i32 fw, fh;
        picture_rectangle expected;
    } const cases[] = {
        {1280, 960, true, 320, 200, {0, 0, 1280, 960}},      // 4:3 fills exactly
        {1280, 960, false, 320, 200, {0, 80, 1280, 880}},    // 1280 x 800, bands of 80
        {1000, 1000, false, 640, 480, {0, 125, 1000, 875}},  // 1000 x 750 at top 125
        {1000, 1000, false, 0, 0, {0, 187, 1000, 812}},      // before the first frame: 320:200
        {1920, 1080, true, 320, 200, {240, 0, 1680, 1080}},  // pillars left and right
        {960, 720, true, 640, 480, {0, 0, 960, 720}},
        {1281, 961, true, 320, 200, {0, 0, 1281, 960}},  // integer division, centred
        {0, 0, true, 320, 200, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const picture_rectangle r = picture_rect(c.cw, c.ch, c.aspect43, c.fw, c.fh);
        EXPECT_EQ(r.left, c.expected.left) << c.cw << "x" << c.ch;
        EXPECT_EQ(r.top, c.expected.top) << c.cw << "x" << c.ch;
        EXPECT_EQ(r.right, c.expected.right) << c.cw << "x" << c.ch;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.cw << "x" << c.ch;
    }
}

}  // namespace
