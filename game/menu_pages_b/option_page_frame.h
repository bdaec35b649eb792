#pragma once
// What the pages that take either mouse button share (the tool amount page,
// the option pages 5, 41 and 42 and the scenario pages 43 to 45): the button
// test with its repeat gate, the case a switch table of the game's code
// names, and value texts written into a label whose address is read from a
// table before every character.
#include <cstddef>

#include "game/main/frame_globals.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_b/menu_state.h"
#include "host/core/guest.h"

namespace krnx::option_page {

// Ticks that must have passed since the last accepted step, exclusive: a held
// button steps again every 36 ticks.
constexpr i32 repeat_limit = 35;

struct press {
    u32 left;     // the left button word as read
    bool down;    // a button is held
    i32 step;     // +1 with the left button (also with both), -1 with the right alone
    bool repeat;  // the gate let this tick's step through
};

// With both buttons up button_repeat_tick := 0; otherwise the step, and when
// more than repeat_limit ticks have passed since the last step the tick is
// taken as the new one.
inline press read_press() {
    const u32 left = mem_read32(frame_globals_block::mouse_left_button);
    if (left == 0 && mem_read32(frame_globals_block::mouse_right) == 0) {
        mem_write32(menu_state_block::button_repeat_tick, 0);
        return {left, false, 0, false};
    }
    const u32 now = mem_read32(turn_state_block::game_tick_count);
    const bool repeat = static_cast<i32>(now - mem_read32(menu_state_block::button_repeat_tick)) > repeat_limit;
    if (repeat) mem_write32(menu_state_block::button_repeat_tick, now);
    return {left, true, left != 0 ? 1 : -1, repeat};
}

// The button test of the handlers whose actions do not repeat: read_press,
// true while a button is held. EDX = the left button.
inline bool either_button() {
    const press p = read_press();
    regs.edx = p.left;
    return p.down;
}

// The entry `index` of a switch table of the game's code and the number of
// the case it names among the function's own cases, -1 for none.
struct switch_target {
    u32 address;
    int number;
};
inline switch_target switch_case(u32 table, u32 index, const u32* cases, std::size_t n) {
    const u32 target = mem_read32(table + 4 * index);
    for (std::size_t k = 0; k < n; ++k)
        if (cases[k] == target) return {target, static_cast<int>(k)};
    return {target, -1};
}
template <std::size_t n>
switch_target switch_case(u32 table, u32 index, const u32 (&cases)[n]) {
    return switch_case(table, index, cases, n);
}

// `count` characters (a zero among them written like any other) from
// character `offset` of the label named by the dword at `entry`, the entry
// read again before each character.
inline void write_label_chars(u32 entry, u32 offset, const char* chars, u32 count) {
    for (u32 i = 0; i < count; ++i) mem_write8(mem_read32(entry) + offset + i, static_cast<u8>(chars[i]));
}
// The characters of a text up to its terminator, as write_label_chars.
inline void write_label_text(u32 entry, u32 offset, const char* text) {
    u32 count = 0;
    while (text[count] != 0) ++count;
    write_label_chars(entry, offset, text, count);
}

}  // namespace krnx::option_page
