/*
 * Patterns the playfield layers with byte formulas and works out the picture they must merge into.
 * The same formulas serve both ends: fill_playfield_layers writes their bytes to guest memory,
 * while reference_view calls them directly and reads no guest memory. The expected picture
 * therefore depends only on the origin and clock passed in. The drawn bytes come back through
 * work_buffer_view, in the same row order and size as the reference.
 */
#include "tests/game/renderer/playfield_layers.h"

#include "game/landscape/landscape_map.h"
#include "game/main/round_globals.h"
#include "game/main/scenery_buffers.h"
#include "game/renderer/work_buffer.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace scenery = scenery_buffers;

// v stays the same over three columns and shifts by 7 per row. Values 0 to 2 give 0x80, 3 gives
// 0x81 to 0xfe, and 4 to 8 an opaque byte: seed 1 at row 0 has v = 3 in columns 0 to 2, then v =
// 8.
u8 layer_byte(u32 seed, u32 row, u32 column) {
    const u32 v = (row * 7 + column / 3 * 5 + seed * 3) % 9;
    if (v < 3) return 0x80;
    if (v == 3) return static_cast<u8>(0x81 + (row + column + seed) % 0x7e);
    return static_cast<u8>((seed * 0x15 + row * 3 + column) & 0x7f);
}

u8 land(u32 row, u32 column) { return layer_byte(1, row, column); }
u8 near(u32 row, u32 column) { return layer_byte(2, row, column % 320); }
u8 far(u32 row, u32 column) {
    // Opaque everywhere: the back layer of the top band.
    return static_cast<u8>((row * 5 + (column % 320)) & 0x7f);
}
u8 water(u32 set, u32 frame, u32 row, u32 column) { return layer_byte(10 + set * 8 + frame, row, column % 128); }

// The last layer is returned untested, so a byte of 0x80 or more can reach the picture.
u8 merge(u8 a, u8 b, u8 c) { return a < 0x80 ? a : b < 0x80 ? b : c; }

void fill(u32 address, u32 rows, u32 stride, auto byte) {
    std::vector<u8> bytes(rows * stride);
    for (u32 r = 0; r < rows; ++r)
        for (u32 c = 0; c < stride; ++c) bytes[r * stride + c] = byte(r, c);
    write_guest_bytes(address, bytes.data(), static_cast<u32>(bytes.size()));
}

}  // namespace

void fill_playfield_layers() {
    fill(landscape_map::first, landscape_map::height + 2, landscape_map::width, land);
    fill(scenery::near_backdrop, 256, scenery::backdrop_stride, near);
    fill(scenery::far_backdrop, 200, scenery::backdrop_stride, far);
    for (u32 s = 0; s < 5; ++s)
        for (u32 f = 0; f < 8; ++f)
            fill(scenery::water_frame(s, f), scenery::water_frame_rows, scenery::water_stride,
                 [s, f](u32 r, u32 c) { return water(s, f, r, c); });
    mem_write32(round_globals_block::near_backdrop_top_row, test_near_top_row);
    mem_write32(round_globals_block::far_backdrop_top_row, test_far_top_row);
}

std::vector<u8> reference_view(i32 vx, i32 vy, u32 clock) {
    const u32 phase = clock / 3 & 7;
    // Band k scrolls at (184 + 24 * k) / 256 of the view's speed: for vx = 100, band 0 starts at
    // column 71 and band 3 at 100.
    const auto water_x = [vx](i32 k) { return static_cast<u32>(vx * (184 + 24 * k) / 256) & 127; };
    const auto set_of = [](i32 k) { return k <= 2 ? k : k <= 4 ? 3 : 4; };
    std::vector<u8> view(320 * 168);
    for (i32 y = 0; y < 168; ++y)
        for (i32 x = 0; x < 320; ++x) {
            const i32 row = vy + y;
            u8& pixel = view[y * 320 + x];
            if (row < 352) {
                pixel = merge(land(row, vx + x), near(test_near_top_row + vy / 4 + y, (vx / 2) + x),
                              far(test_far_top_row + vy / 12 + y, vx / 3 + x));
                continue;
            }
            const i32 k = (row - 352) / 8, i = (row - 352) % 8;
            // Each band shows rows 0 to 7 of its own frame over rows 8 to 15 of the band above, so
            // `above` must equal that band's frame: at phase 0, band 1 has frame 2 over frame 0.
            const u32 frame = (phase + 2 * k) & 7, above = (phase + 2 * k - 2) & 7;
            const u8 front = water(set_of(k), frame, i, water_x(k) + x);
            const u8 behind = k == 0 ? near(test_near_top_row + vy / 4 + y, vx / 2 + x)
                                     : water(set_of(k - 1), above, 8 + i, water_x(k - 1) + x);
            const u8 ground = land(row, k >= 5 ? water_x(k - 2) + x : vx + x);
            pixel = k <= 2   ? merge(ground, front, behind)
                    : k == 3 ? merge(front, ground, behind)
                             : merge(front, behind, ground);
        }
    return view;
}

std::vector<u8> work_buffer_view() { return read_guest_bytes(work_buffer::first, 320 * 168); }
