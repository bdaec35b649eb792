// The tool slots 3, 5 and 9, whose contents follow the current creature's
// tool variant flags, and option mode, which sets those flags for every
// creature and makes tools 19 and 20 unlimited.
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/main/game_options.h"
#include "game/main/text_line_table.h"
#include "game/main/tool_slot_table.h"
#include "game/main/tool_stock_table.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/turn/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

constexpr u32 first_stocked_tool_return = 0x4046a9;
constexpr u32 stocked_slot_count = 19;
constexpr u32 action_61 = 61;
constexpr u32 unlimited_tools[] = {20, 19};

// The slot selector: the current creature's flag chooses the alternative
// entry or the normal one, whose +0, +4, +8 and +16 go into the slot; the
// slot's +12 stays. EAX = the tool number copied. EDX kept.
void select_slot_content(u32 flag, u32 slot, u32 normal_entry, u32 alternative_entry) {
    push_registers({edx});
    // 1.
    regs.eax = mem_read32(turn_state_block::current_creature) * creature_record::size;
    // 2.
    const u32 entry = mem_read32(creature_record::first + regs.eax + flag) != 0 ? alternative_entry : normal_entry;
    regs.eax = 5 * entry;
    // 3.
    const u32 from = tool_slot_entry::first + 4 * regs.eax, to = tool_slot_entry::at(slot);
    for (u32 field : {tool_slot_entry::name_line, tool_slot_entry::selector, tool_slot_entry::icon_offset}) {
        regs.edx = mem_read32(from + field);
        mem_write32(to + field, regs.edx);
    }
    regs.eax = mem_read32(from + tool_slot_entry::tool_number);
    mem_write32(to + tool_slot_entry::tool_number, regs.eax);
    pop_registers({edx});
}

// The three variant flags of every creature record set to one value.
void set_variant_flags(u32 value) {
    for (u32 n = 0; n < creature_record::count; ++n) {
        const u32 record = creature_record::at(n);
        mem_write32(record + creature_record::option_slot_5, value);
        mem_write32(record + creature_record::option_slot_3, value);
        mem_write32(record + creature_record::option_slot_9, value);
        back_edge();
    }
}

void select_variant_slots(u32 return_address) {
    guest_call(select_tool_slot_3, return_address);
    guest_call(select_tool_slot_5, return_address);
    guest_call(select_tool_slot_9, return_address);
}

}  // namespace

// select_tool_slot_5 (0x4044c0): slot 5 from entry 25 when the current
// creature's +0x90 is set, else from entry 28. EAX = the tool number; EDX
// kept, nothing else touched.
GUEST_FUNCTION(select_tool_slot_5) {
    select_slot_content(creature_record::option_slot_5, 5, 28, 25);
    guest_return();
}

// select_tool_slot_3 (0x40451c): slot 3 from entry 24 (+0x94 set) or 27.
GUEST_FUNCTION(select_tool_slot_3) {
    select_slot_content(creature_record::option_slot_3, 3, 27, 24);
    guest_return();
}

// select_tool_slot_9 (0x404578): slot 9 from entry 26 (+0x98 set) or 29.
GUEST_FUNCTION(select_tool_slot_9) {
    select_slot_content(creature_record::option_slot_9, 9, 29, 26);
    guest_return();
}

// enable_option_mode (0x4045d4): every creature's variant flags set, the three
// slots selected again, the message shown when the mode was off, and tools 20
// and 19 unlimited for every team. Calls the slot selectors and
// show_message_at_once. EDX, EDI and EBP kept; EAX changed.
GUEST_FUNCTION(enable_option_mode) {
    push_registers({edx, edi, ebp});
    set_variant_flags(1);                              // 1.
    select_variant_slots(enable_option_mode_address);  // 2.
    // 3., 4.
    if (mem_read32(game_options_block::option_mode_flag) == 0) {
        regs.eax = text_line_table::option_mode_on_line;
        guest_call(show_message_at_once, enable_option_mode_address);
    }
    mem_write32(game_options_block::option_mode_flag, 1);
    // 5.
    for (u32 tool : unlimited_tools)
        for (u32 team = 0; team < tool_stock_table::team_count; ++team)
            mem_write32(tool_stock_table::at(team, tool), static_cast<u32>(tool_stock_table::unlimited));
    pop_registers({edx, edi, ebp});
    guest_return();
}

// disable_option_mode (0x4046e1): every creature's variant flags cleared, the
// three slots selected again and, when the mode was on, the message shown and
// a tool the team still has selected. The stock is left as it is. Calls the
// slot selectors, show_message_at_once and select_first_stocked_tool. EDX and
// EDI kept; EAX changed.
GUEST_FUNCTION(disable_option_mode) {
    push_registers({edx, edi});
    set_variant_flags(0);                               // 1.
    select_variant_slots(disable_option_mode_address);  // 2.
    // 3.
    if (mem_read32(game_options_block::option_mode_flag) != 0) {
        regs.eax = text_line_table::option_mode_off_line;
        guest_call(show_message_at_once, disable_option_mode_address);
        guest_call(select_first_stocked_tool, disable_option_mode_address);
    }
    mem_write32(game_options_block::option_mode_flag, 0);  // 4.
    pop_registers({edx, edi});
    guest_return();
}

// select_first_stocked_tool (0x404662): with messages and sounds silenced,
// runs the selector routine of the first of slots 0-18 whose tool the current
// team still has (a count left or unlimited); with none, action 61. A slot
// without a tool number has no stock to look at and is passed over. Calls a
// selector routine through the entry table, or select_action_61. EBX, ECX,
// EDX and ESI kept; EAX changed, and what the selector routine changes.
GUEST_FUNCTION(select_first_stocked_tool) {
    push_registers({ebx, ecx, edx, esi});
    // 1.
    regs.esi = mem_read32(menu_driver_words::quiet_flag);
    mem_write32(menu_driver_words::quiet_flag, 1);
    // 2.
    const u32 team = mem_read32(turn_state_block::current_team);
    regs.ecx = team * tool_stock_table::tool_count;
    // 3.
    bool selected = false;
    for (u32 slot = 0; slot < stocked_slot_count; ++slot) {
        const u32 tool = mem_read32(tool_slot_entry::at(slot) + tool_slot_entry::tool_number);
        if (tool < tool_stock_table::tool_count && mem_read32(tool_stock_table::first + 4 * (regs.ecx + tool)) != 0) {
            guest_call_indirect(mem_read32(tool_slot_entry::at(slot) + tool_slot_entry::selector),
                                first_stocked_tool_return);
            selected = true;
            break;
        }
        back_edge();
    }
    // 4.
    if (!selected) {
        guest_call(select_action_61, select_first_stocked_tool_address);
        mem_write32(turn_state_block::current_tool, action_61);
        mem_write32(turn_state_block::current_tool_line, text_line_table::action_61_line);
    }
    // 5.
    mem_write32(menu_driver_words::quiet_flag, regs.esi);
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

}  // namespace krnx
