// Menu pages 41 and 42, the option pages after page 5: eleven and five rule
// words of the settings image, each an item whose label carries the value,
// stepped up with the left button and down with the right one. Page 41 leads
// back to page 4 and on to page 42, page 42 back to page 4.
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/menu_items.h"
#include "game/menu_pages_a/menu_texts.h"
#include "game/menu_pages_a/page_entry.h"
#include "game/menu_pages_a/option_labels.h"
#include "game/menu_pages_b/entries.h"
#include "game/menu_pages_b/further_option_pages.h"
#include "game/menu_pages_b/option_page_frame.h"
#include "game/menu_pages_b/page_frame.h"
#include "host/core/guest_arithmetic.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

// How an option word steps and which routine shows it.
enum class kind {
    count,     // 0-3, the sum's lowest two bits; write_digit_value
    level,     // 0-3 the same way; write_level_value
    toggle,    // bit 0 of the low byte flipped by either button; write_on_off_value
    five_way,  // 0-4, below 0 becomes 4, then the remainder by 5; its own texts
};

// Each page's options by case number, the case's word being that number's.
constexpr kind page_41_kinds[page_41_words::count] = {
    kind::count, kind::count,  kind::count,  kind::level,  kind::level,  kind::toggle,
    kind::count, kind::toggle, kind::toggle, kind::toggle, kind::toggle,
};
constexpr kind page_42_kinds[page_42_words::count] = {kind::level, kind::toggle, kind::five_way, kind::toggle,
                                                      kind::toggle};
const char* const five_way_texts[five_way_value_cases::count] = {"OFF", "  1", "  2", "  3", "  R"};

struct option_page_data {
    u32 count;
    const kind* kinds;
    u32 words;
    u32 labels;
    u32 value_table;
    const u32* value_cases;
    u32 action_table;
    const u32* action_cases;
    recompiled_fn* drawer;
};
const option_page_data page_41 = {page_41_words::count,        page_41_kinds,
                                  page_41_words::first,        option_labels::page_41,
                                  page_41_value_cases::table,  page_41_value_cases::cases,
                                  page_41_action_cases::table, page_41_action_cases::cases,
                                  &draw_page_41_values};
const option_page_data page_42 = {page_42_words::count,        page_42_kinds,
                                  page_42_words::first,        option_labels::page_42,
                                  page_42_value_cases::table,  page_42_value_cases::cases,
                                  page_42_action_cases::table, page_42_action_cases::cases,
                                  &draw_page_42_values};

// The further items are registered through the tails the page builders share.
constexpr u32 page_5_tail_return = 0x413960, shared_tail_return = 0x412b09;

// The value of the index into its label: the routine of the case's kind with
// EAX = the label table, EBX = index, EDX = the case's word; the five-way
// option's own texts through its second table. 0, or the address of a table
// entry that named no case, to be run through the entry table.
u32 draw_value(const option_page_data& p, u32 index, u32 return_address) {
    const option_page::switch_target target = option_page::switch_case(p.value_table, index, p.value_cases, p.count);
    if (target.number < 0) return target.address;
    const u32 word = mem_read32(p.words + 4 * static_cast<u32>(target.number));
    regs.eax = p.labels, regs.ebx = index, regs.edx = word;
    switch (p.kinds[target.number]) {
        case kind::count: guest_call(write_digit_value, return_address); break;
        case kind::level: guest_call(write_level_value, return_address); break;
        case kind::toggle: guest_call(write_on_off_value, return_address); break;
        case kind::five_way: {
            if (word >= five_way_value_cases::count) break;
            const option_page::switch_target text =
                option_page::switch_case(five_way_value_cases::table, word, five_way_value_cases::cases);
            if (text.number < 0) return text.address;
            option_page::write_label_text(p.labels + 4 * index, option_labels::short_value_field,
                                          five_way_texts[text.number]);
            break;
        }
    }
    return 0;
}

// The end of a drawer or handler, its registers back: the return, or a
// table entry that named no case run in its place.
void return_or_run(u32 foreign) {
    if (foreign != 0) {
        call_indirect(foreign);
        return;
    }
    guest_return();
}

// A value drawer: EAX = index; nothing beyond the page's options; EBX and EDX
// kept around draw_value, whose foreign table entry runs in place of the
// return.
void run_drawer(const option_page_data& p, u32 return_address) {
    if (regs.eax >= p.count) {
        guest_return();
        return;
    }
    push_registers({ebx, edx});
    const u32 foreign = draw_value(p, regs.eax, return_address);
    pop_registers({ebx, edx});
    return_or_run(foreign);
}

// A word stepped by s (+1 or -1) as its kind steps.
void step_word(u32 word, kind k, i32 s) {
    if (k == kind::toggle) {
        mem_write8(word, mem_read8(word) ^ 1);
        return;
    }
    i32 v = add_wrapping(static_cast<i32>(mem_read32(word)), s);
    if (k == kind::five_way) {
        constexpr i32 values = five_way_value_cases::count;
        if (v < 0) v = values - 1;
        v %= values;
    } else {
        v &= 3;
    }
    mem_write32(word, static_cast<u32>(v));
}

// The handler's repeating steps: the option under the pointer stepped by its
// case and redrawn. 0, or a table entry that named no case.
u32 step_options(const option_page_data& p, i32 s, u32 return_address) {
    for (u32 index = 0; index < p.count; ++index) {
        back_edge();
        if (!page_frame::pointer_on(index + 1, return_address)) continue;
        const option_page::switch_target target =
            option_page::switch_case(p.action_table, index, p.action_cases, p.count);
        if (target.number < 0) return target.address;
        step_word(p.words + 4 * static_cast<u32>(target.number), p.kinds[target.number], s);
        regs.eax = index;
        guest_call(*p.drawer, return_address);
        regs.eax = index + 1;
        guest_call(redraw_item, return_address);
    }
    return 0;
}

// Title, item count 0 and the option items centred on column 160 from
// `first_row` on, each with its value written first.
void build_options(const option_page_data& p, u32 title, u32 first_row, u32 return_address) {
    guest_call(clear_menu_page, return_address);
    regs.eax = 160, regs.edx = 0, regs.ebx = title;
    guest_call(draw_text_centred_at, return_address);
    mem_write32(menu_items::menu_item_count, 0);
    for (u32 index = 0; index < p.count; ++index) {
        back_edge();
        regs.eax = index;
        guest_call(*p.drawer, return_address);
        add_item(160, first_row + 12 * index, mem_read32(p.labels + 4 * index), return_address);
    }
}

// A handler's work between its saved registers: with a button down, the
// repeating steps when the gate lets them through, then `exits`, the items
// that leave at once. 0, or a table entry that named no case, which skips
// the exits.
template <typename exit_items>
u32 handle_press(const option_page_data& p, u32 return_address, exit_items exits) {
    const option_page::press press = option_page::read_press();
    if (!press.down) return 0;
    const u32 foreign = press.repeat ? step_options(p, press.step, return_address) : 0;
    if (foreign == 0) exits();
    return foreign;
}

}  // namespace

// draw_page_41_values (0x413d01): EAX = option index of page 41. The word of
// the index's case shown by its routine (write_digit_value,
// write_level_value, write_on_off_value) in the page's labels; nothing above
// index 10. The case comes from the game's switch table; an entry that names
// none runs through the entry table in place of the rest. EBX, EDX kept; EAX
// changed.
GUEST_FUNCTION(draw_page_41_values) { run_drawer(page_41, draw_page_41_values_address); }

// draw_page_42_values (0x414011): the same for the five options of page 42;
// the mine fuse option (index 2) shows "OFF", "  1", "  2", "  3" or "  R"
// for 0-4 through a second table and nothing for other values.
GUEST_FUNCTION(draw_page_42_values) { run_drawer(page_42, draw_page_42_values_address); }

// build_page_41 (0x413d95): title, the eleven options on rows 15 to 135, the
// back item at (215, 157) and the item to page 42 at (105, 157), the last two
// through page 5's builder's tail. Calls clear_menu_page,
// draw_text_centred_at, draw_page_41_values, add_menu_item. EBX, ECX, EDX,
// ESI, EDI kept; EAX changed.
GUEST_FUNCTION(build_page_41) {
    push_registers({ebx, ecx, edx, esi, edi});
    build_options(page_41, further_option_page_texts::page_41_title, 15, build_page_41_address);
    add_item(215, 157, menu_texts::back, page_5_tail_return);
    add_item(105, 157, menu_texts::editor_next, shared_tail_return);  // "next", also page 3's
    pop_registers({ebx, ecx, edx, esi, edi});
    guest_return();
}

// build_page_42 (0x414127): title, the five options on rows 51 to 99 and the
// back item at (160, 147). The same calls and registers as build_page_41.
GUEST_FUNCTION(build_page_42) {
    push_registers({ebx, ecx, edx, esi, edi});
    build_options(page_42, further_option_page_texts::page_42_title, 51, build_page_42_address);
    add_item(160, 147, menu_texts::back, shared_tail_return);
    pop_registers({ebx, ecx, edx, esi, edi});
    guest_return();
}

// open_page_41 (0x413deb): the usual opener, pointer (105, 161) on item 13,
// page 41, build_page_41. EAX = game_tick_count; every other register kept.
GUEST_FUNCTION(open_page_41) {
    page_frame::open_shaped_page(105, 161, 41, build_page_41, open_page_41_address);
    guest_return();
}

// open_page_42 (0x414187): the usual opener, pointer (160, 151) on item 6,
// page 42, build_page_42.
GUEST_FUNCTION(open_page_42) {
    page_frame::open_shaped_page(160, 151, 42, build_page_42, open_page_42_address);
    guest_return();
}

// run_page_41 (0x413e51): page 41's handler, either button. The option under
// the pointer steps by +1 (left) or -1 (right), at once and every 36 ticks
// while held, and is redrawn; counts and levels keep the sum's lowest two
// bits, switches flip. Item 12 leaves for page 4, item 13 for page 42, at
// once. The action comes from the game's switch table; an entry that names
// none runs through the entry table in place of the rest. Calls
// menu_hit_test, draw_page_41_values, redraw_item. All registers but EAX kept.
GUEST_FUNCTION(run_page_41) {
    push_registers({ebx, ecx, edx, esi, ebp});
    const u32 foreign = handle_press(page_41, run_page_41_address, [] {
        if (page_frame::pointer_on(12, run_page_41_address)) page_frame::leave_page(4);
        if (page_frame::pointer_on(13, run_page_41_address)) page_frame::leave_page(42);
    });
    pop_registers({ebx, ecx, edx, esi, ebp});
    return_or_run(foreign);
}

// run_page_42 (0x4141d5): the same for page 42's five options (the mine fuse
// option steps through 0-4 and round); item 6 leaves for page 4.
GUEST_FUNCTION(run_page_42) {
    push_callee_saved();
    const u32 foreign = handle_press(page_42, run_page_42_address, [] {
        if (page_frame::pointer_on(6, run_page_42_address)) page_frame::leave_page(4);
    });
    pop_callee_saved();
    return_or_run(foreign);
}

}  // namespace krnx
