// The tool choice from the keyboard during a turn: the digit keys and - and =
// set the timer and the switch of the timed tools, each of F1 to F11 chooses
// one tool of its pair once per press, and the target choice is closed when
// the tool in hand has no stock left.
#include <iterator>

#include "game/main/creature_record.h"
#include "game/main/key_state_snapshot.h"
#include "game/main/text_line_table.h"
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "game/turn/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace cr = creature_record;
namespace ts = turn_state_block;
namespace keys = key_state_snapshot;

constexpr u32 line(u32 k) { return text_line_table::tool_line(k); }

// The timed tools: their tool state, name line, the column of the timer
// digit and where the switch word goes.
struct settings_group {
    u32 state, name_line, digit_column, switch_word;
};
constexpr settings_group settings_groups[] = {
    {4, line(1), 15, line(1) + 25},
    {36, line(10), 18, line(10) + 28},
    {54, line(11), 18, line(11) + 28},
    {67, line(12), 18, line(12) + 28},
};

// Keys 1 to 5 give the timer in ticks; - and = the switch.
struct setting_key {
    u32 scancode, value;
    bool timer;
};
constexpr setting_key setting_keys[] = {
    {0x02, 50, true},  {0x03, 100, true}, {0x04, 150, true}, {0x05, 200, true},
    {0x06, 250, true}, {0x0c, 1, false},  {0x0d, 0, false},
};

// F1 to F10 and F11, each with the two selectors of its pair; the toggle
// dwords follow one another in the same order.
struct tool_key {
    u32 scancode;
    recompiled_fn* first;
    recompiled_fn* second;
};
const tool_key tool_keys[] = {
    {0x3b, &select_tool_0, &select_tool_1},
    {0x3c, &select_tool_2, &select_tool_3},
    {0x3d, &select_tool_4, &select_tool_5},
    {0x3e, &select_tool_6, &select_tool_7},
    {0x3f, &select_tool_8, &select_tool_9},
    {0x40, &select_tool_10, &select_tool_11},
    {0x41, &select_tool_12, &select_tool_13},
    {0x42, &select_cord_tool, &select_rope_tool},
    {0x43, &select_placement_tool, &select_action_61},
    {0x44, &select_tool_17, &select_action_61_mode_2},
    {0x57, &select_action_52, &select_tool_21},
};

bool key_down_now(u32 scancode) { return mem_read8(keys::at(scancode)) != 0; }
u32 current_tool_state() { return mem_read32(cr::at(mem_read32(ts::current_creature)) + cr::tool_state); }

}  // namespace

// choose_tool (0x40aa26): no arguments. EAX = the scancode of the last F-key
// found down (0 for none), which the next run takes as held. Calls
// show_timer_setting and show_switch_setting for the setting keys of the
// timed tool in hand, then the selector of each F-key pressed since the last
// run. Keeps EBX, ECX, EDX, ESI, EDI, EBP.
GUEST_FUNCTION(choose_tool) {
    push_callee_saved();
    // 1.
    mem_write32(ts::tool_key_this_tick, 0);
    // 2. (The tables below stand for straight code: no loop of the routine.)
    for (const settings_group& g : settings_groups) {
        if (current_tool_state() != g.state) continue;
        for (const setting_key& k : setting_keys) {
            if (!key_down_now(k.scancode)) continue;
            regs.eax = k.value;
            regs.edx = g.name_line;
            if (k.timer) {
                regs.ebx = g.digit_column;
                guest_call(show_timer_setting, choose_tool_address);
            } else {
                regs.ebx = g.switch_word;
                guest_call(show_switch_setting, choose_tool_address);
            }
        }
    }
    // 3.
    for (u32 i = 0; i < std::size(tool_keys); ++i) {
        const tool_key& k = tool_keys[i];
        if (!key_down_now(k.scancode)) continue;
        mem_write32(ts::tool_choice_flag, 1);
        mem_write32(ts::tool_key_this_tick, k.scancode);
        if (mem_read32(ts::tool_key_last_tick) == k.scancode) continue;
        const u32 toggle = ts::tool_key_toggles + 4 * i;
        if (mem_read32(ts::last_tool_key) == k.scancode) mem_write8(toggle, mem_read8(toggle) ^ 1);
        mem_write32(ts::last_tool_key, k.scancode);
        guest_call(mem_read32(toggle) != 0 ? *k.second : *k.first, choose_tool_address);
    }
    // 4. Whatever current_tool holds picks the dword, inside the table's team
    // row for the tools 0..21.
    const u32 stock = tool_stock_table::first +
                      4 * (mem_read32(ts::current_team) * tool_stock_table::tool_count + mem_read32(ts::current_tool));
    if (mem_read32(stock) == 0) mem_write32(ts::target_choice_active, 0);
    // 5.
    regs.eax = mem_read32(ts::tool_key_this_tick);
    mem_write32(ts::tool_key_last_tick, regs.eax);
    // 6.
    back_edge();
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
