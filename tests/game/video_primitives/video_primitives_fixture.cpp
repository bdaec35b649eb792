/*
 * Prepares guest memory and the VGA for the tests, runs a guest routine while measuring its
 * countdowns, and turns the shown frame into pixels or a PNG. A mode has to be set before the
 * frame or the DAC colours are read. paint_rects and drawn_rects take the same list, so one
 * picture can be built in guest memory and drawn independently for comparison.
 */
#include "tests/game/video_primitives/video_primitives_fixture.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/system/entries.h"
#include "host/devices/vga.h"
#include "host/devices/vga_frame.h"
#include "tests/support/picture_files.h"

// The factor 7 is odd, so 256 offsets in a row give 256 different values; the 13 shifts each
// further block. With seed 0, offsets 0, 1 and 256 give 1, 8 and 14.
u8 pattern_byte(u32 seed, u32 offset) { return static_cast<u8>(offset * 7 + (offset >> 8) * 13 + seed * 29 + 1); }

void fill_pattern(u32 address, u32 size, u32 seed) {
    std::vector<u8> bytes(size);
    for (u32 i = 0; i < size; ++i) bytes[i] = pattern_byte(seed, i);
    write_guest_bytes(address, bytes.data(), size);
}

void video_primitives_fixture::set_mode_13h() {
    vga_set_mode(0x13);
    load_default_dac();
}

void video_primitives_fixture::set_mode_x() {
    set_mode_13h();
    // The qualifier is needed: inside the class the plain name finds this method.
    ASSERT_TRUE(call_guest(krnx::set_mode_x));
}

// The difference is the count only while the budget is not refilled during the call. esp is not
// among the registers compared.
u32 video_primitives_fixture::run_counting(recompiled_fn primitive, u32 stack_argument_bytes) {
    const i32 before = cycle_budget;
    const guest_registers entry = regs;
    EXPECT_TRUE(call_guest(primitive, stack_argument_bytes));
    constexpr u32 guest_registers::*kept[] = {&guest_registers::eax, &guest_registers::ecx, &guest_registers::edx,
                                              &guest_registers::ebx, &guest_registers::ebp, &guest_registers::esi,
                                              &guest_registers::edi};
    for (u32 guest_registers::*r : kept) EXPECT_EQ(regs.*r, entry.*r);
    return static_cast<u32>(before - cycle_budget);
}

std::vector<u8> shown_pixels() {
    auto frame = std::make_unique<indexed_frame>();
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(vga_frame(*frame), 1);
    EXPECT_EQ(frame->width, 320);
    EXPECT_EQ(frame->height, 200);
    return {frame->pixels, frame->pixels + 320 * 200};
}

// Later rectangles cover earlier ones, and drawn_rects keeps the same order.
void paint_rects(u32 buffer, u32 stride, const std::vector<painted_rect>& rects) {
    for (const painted_rect& r : rects)
        for (int y = r.y0; y <= r.y1; ++y)
            fill_guest_memory(r.index, buffer + static_cast<u32>(y) * stride + static_cast<u32>(r.x0),
                              static_cast<u32>(r.x1 - r.x0 + 1));
}

std::string drawn_rects(const std::vector<painted_rect>& rects) {
    std::string steps;
    for (const painted_rect& r : rects) {
        const dac_colour c = get_dac_entry(r.index);
        steps += rectangle({c.red, c.green, c.blue}, r.x0, r.y0, r.x1, r.y1);
    }
    return steps;
}

bool write_shown_frame(const std::string& path) {
    auto frame = std::make_unique<indexed_frame>();
    if (vga_frame(*frame) != 1) return false;
    std::vector<u32> colours(static_cast<size_t>(frame->width * frame->height));
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = frame->palette[frame->pixels[i]];
    return write_png(path, colours.data(), frame->width, frame->height);
}
