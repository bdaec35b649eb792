// Bridge: the first gap of at least 128 columns between banks of about the
// same height is spanned with end pieces and deck pieces of the scenery
// sheet, and the surface of the bridged columns raised to the deck.
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/landscape_tables.h"
#include "game/landscape/scenery_paste.h"
#include "game/landscape/surface_heights.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

constexpr i32 last_column = landscape_map::width - 1;
constexpr i32 first_bank_from = 48;
constexpr i32 land_top = 100, first_bank_bottom = 334, bank_bottom = 366;
constexpr i32 narrowest_gap = 128, height_band = 8, most_misses = 128;
constexpr i32 piece_width = 32, deck_room = 96, surface_margin = 8;
constexpr i32 inner_rise = 28, outer_rise = 12;  // rows above the bank of the inner and outer end pieces

struct piece {
    u32 sheet_x, sheet_y, height;
};
constexpr piece left_end{224, 175, 25}, deck{256, 175, 9}, right_end{288, 175, 25};

i32 height_at(i32 x) { return static_cast<i32>(mem_read32(surface_heights::at(static_cast<u32>(x)))); }

bool first_bank_land(i32 h) { return land_top <= h && h <= first_bank_bottom; }
bool near_bank_land(i32 h) { return land_top <= h && h <= bank_bottom; }
bool far_bank_land(i32 h) { return land_top < h && h < bank_bottom; }

void paste(const piece& p, i32 x, i32 y) {
    paste_scenery_piece(p.sheet_x, p.sheet_y, piece_width, p.height, x, y, 0, build_bridge_address);
}

// Steps 1-3: the near bank's end e and the far bank f, or false.
bool find_gap(i32& e, i32& f) {
    // 1.
    i32 x = first_bank_from;
    while (x <= last_column && !first_bank_land(height_at(x))) {
        ++x;
        back_edge();
    }
    if (x > last_column) return false;
    // 2.
    while (x < last_column && near_bank_land(height_at(x + 1))) {
        ++x;
        back_edge();
    }
    if (x == last_column) return false;
    e = x;
    const i32 h = height_at(e);
    // 3.
    i32 misses = 0;
    for (x = e + 2; x <= last_column; ++x) {
        const i32 far = height_at(x);
        if (far_bank_land(far)) {
            if (x < e + narrowest_gap) return false;
            if (h - height_band <= far && far <= h + height_band) {
                f = x;
                return true;
            }
            if (++misses > most_misses) return false;
        }
        back_edge();
    }
    return false;
}

}  // namespace

// build_bridge (0x418a7b): no arguments; reads and writes surface_heights,
// pastes the pieces with fill_shape (source pitch 320, target pitch 960,
// mirror 0). Keeps every register but EAX.
GUEST_FUNCTION(build_bridge) {
    push_registers({ebx, ecx, edx});
    i32 e = 0, f = 0;
    if (find_gap(e, f)) {
        const i32 h = height_at(e);
        // 4.
        const i32 limit = f - deck_room;
        // 5. The outer right end piece is not clipped: past column 959 it
        // lands on the first columns of the next rows.
        paste(left_end, e - piece_width, h - outer_rise);
        paste(left_end, e, h - inner_rise);
        i32 p = e;
        while (p < limit) {
            p += piece_width;
            paste(deck, p, h - inner_rise);
            back_edge();
        }
        paste(right_end, p + piece_width, h - inner_rise);
        paste(right_end, p + 2 * piece_width, h - outer_rise);
        // 6.
        for (i32 x = e - surface_margin; x < p + 2 * piece_width && x <= last_column; ++x) {
            mem_write32(surface_heights::at(static_cast<u32>(x)), static_cast<u32>(h - inner_rise));
            back_edge();
        }
    }
    pop_registers({ebx, ecx, edx});
    guest_return();
}

}  // namespace krnx
