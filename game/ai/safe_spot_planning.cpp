// The move to a safe spot with tool 11: the open spot 32 pixels above the
// ground, from column 64 to 892, farthest from every creature and clear of
// mines, planned as a click 34 pixels above the ground beside it.
#include "game/ai/ai_support.h"
#include "game/ai/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/main/game_options.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/settings_image.h"
#include "host/core/saved_registers.h"
#include "host/core/string_ops.h"

namespace krnx {

namespace {

using namespace ai;
namespace code = computer_player_code;

constexpr u32 from = ai_plan_safe_spot_address;
constexpr u32 tool = 11;

namespace frame {
constexpr u32 spacing = 0, mine_limits = 12, size = 24;
}  // namespace frame

// All four bytes of (x .. x + 3, row) below 0x80, or all exactly 0x80.
bool four_solid(u32 x, u32 row) {
    for (u32 k = 0; k < 4; ++k)
        if (mem_read8(landscape_map::at(x + k, row)) >= landscape_map::empty) return false;
    return true;
}

bool four_empty(u32 x, u32 row) { return empty_dword(landscape_map::at(x, row)); }

}  // namespace

// ai_diagonal_blocked (0x4288df): EAX, EDX = x, y (px). EAX = 1 when one of
// the eight points (x - 2 + k, y - 2 + k) is blocked, else 0. Keeps EBX, ECX,
// ESI, EDI; EDX changed.
GUEST_FUNCTION(ai_diagonal_blocked) {
    const i32 x = static_cast<i32>(regs.eax), y = static_cast<i32>(regs.edx);
    regs.eax = 0;
    for (i32 k = 0; k < 8; ++k) {
        back_edge();
        if (blocked(x - 2 + k, y - 2 + k)) {
            regs.eax = 1;
            break;
        }
    }
    guest_return();
}

// ai_plan_safe_spot (0x4289af): EAX = mode, 1 or 2. With tool 11 in stock and
// unlocked, and (mode 1) another creature within half the level's spacing,
// scans columns 64, 68 .. 892 for the ground between rows 48 and 365, an
// empty row 32 above it with a free diagonal, and takes the spot farthest
// from all creatures whose nearest mine is beyond the level's limit; it must
// lie more than the spacing / mode away. Then the click point (column - 2,
// ground - 34), ai_click_delay 50 and tool state 22; EAX = 1. Else EAX = 0
// and nothing is written. Keeps EBX, ECX, EDX, ESI, EDI, EBP.
GUEST_FUNCTION(ai_plan_safe_spot) {
    push_callee_saved();
    const i32 mode = static_cast<i32>(regs.eax);
    regs.esp -= frame::size;
    const u32 base = regs.esp;
    // 1.
    regs.esi = code::safe_spot_spacing;
    regs.edi = base + frame::spacing;
    for (int k = 0; k < 6; ++k) movs(4, 0, 0);
    const u32 level = mem_read32(cp::level);
    const i32 spacing = read_i32(base + frame::spacing + 4 * level);
    const i32 mine_limit = read_i32(base + frame::mine_limits + 4 * level);
    regs.eax = 0;
    // 2.-3.
    const bool locked =
        mul_wrapping(read_i32(settings_image::tool_11_delay), read_i32(game_options_block::team_count)) >
        read_i32(turn_state_block::turn_counter);
    if (!locked && own_stock(tool) != 0) {
        // 4.
        regs.eax = static_cast<u32>(pixels(read_i32(controlled_field(cr::x))));
        regs.edx = static_cast<u32>(pixels(read_i32(controlled_field(cr::y))));
        regs.ebx = 0xffff ^ own_bit(static_cast<u32>(controlled_creature()));
        guest_call(ai_creature_distance, from);
        const bool near = static_cast<i32>(regs.eax) < spacing / 2;
        regs.eax = 0;
        if (near || mode != 1) {
            // 5.
            i32 best = 0, chosen_x = 0, chosen_y = 0;
            for (u32 x = 64; x < 896; x += 4) {
                back_edge();
                u32 r = 48;
                while (r <= 365 && !four_solid(x, r)) {
                    back_edge();
                    ++r;
                }
                if (r > 365) continue;
                const u32 t = r - 32;
                if (!four_empty(x, t)) continue;
                regs.eax = x - 2;
                regs.edx = t - 2;
                guest_call(ai_diagonal_blocked, from);
                if (regs.eax == 1) continue;
                regs.eax = x;
                regs.edx = t;
                regs.ebx = 0xffff;
                guest_call(ai_creature_distance, from);
                const i32 d = static_cast<i32>(regs.eax);
                if (d <= best) continue;
                regs.eax = x;
                regs.edx = t;
                guest_call(ai_mine_distance, from);
                if (static_cast<i32>(regs.eax) > mine_limit) {
                    best = d;
                    chosen_x = static_cast<i32>(x);
                    chosen_y = static_cast<i32>(t);
                }
            }
            // 6.
            const i32 share = guest_idiv(spacing, mode);
            regs.eax = 0;
            if (share < best) {
                write_i32(cp::target_x, chosen_x - 2);
                write_i32(cp::target_y, chosen_y - 2);
                mem_write32(cp::click_delay, 50);
                mem_write32(cp::plan_tool, 22);
                regs.eax = 1;
            }
        }
    }
    regs.esp += frame::size;
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
