// The copy of the whole settings image that keeps the player's own settings
// through a scenario series, the number of a team record's creatures that
// play, and three tool settings that give every creature a tool-slot flag at
// the round set-up.
#include "game/main/creature_record.h"
#include "game/main/entries.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_a/team_record.h"
#include "host/core/saved_registers.h"
#include "host/core/string_ops.h"

namespace krnx {

namespace {

namespace cr = creature_record;

constexpr u32 image_dwords = settings_image::size / 4;
constexpr u32 name_entries = 5;

// rep movsd of the 1206 dwords upwards; the caller keeps ECX, ESI, EDI.
void copy_image(u32 source, u32 destination) {
    regs.esi = source;
    regs.edi = destination;
    regs.ecx = image_dwords;
    movs(4, 1, 0);
}

// The three tool settings (tools 20, 19 and 18) in the order they are tested,
// the creature flag each sets and the slot routine then run.
struct creature_option {
    u32 setting, creature_flag;
    recompiled_fn* select;
};
const creature_option creature_options[] = {
    {settings_image::tool_amounts + 4 * 20, cr::option_slot_3, &select_tool_slot_3},
    {settings_image::tool_amounts + 4 * 19, cr::option_slot_9, &select_tool_slot_9},
    {settings_image::tool_amounts + 4 * 18, cr::option_slot_5, &select_tool_slot_5},
};

}  // namespace

// backup_team_data (0x42fd79): no arguments; settings_image into
// settings_backup. Changes no register.
GUEST_FUNCTION(backup_team_data) {
    push_registers({ecx, esi, edi});
    copy_image(settings_image::first, settings_backup::first);
    pop_registers({ecx, esi, edi});
    guest_return();
}

// restore_team_data (0x42fd91): no arguments; settings_backup back over
// settings_image. Changes no register.
GUEST_FUNCTION(restore_team_data) {
    push_registers({ecx, esi, edi});
    copy_image(settings_backup::first, settings_image::first);
    pop_registers({ecx, esi, edi});
    guest_return();
}

// set_team_creature_count (0x42fda5): EAX = team record, EDX = creatures that
// play (signed). Entries 0 to EDX of the record play; the names of the others
// become 16 spaces and their playing dwords 0 (a negative count takes the
// team's own entry out too). Changes EAX and EDX; keeps EBX, ECX, ESI, EDI,
// EBP.
GUEST_FUNCTION(set_team_creature_count) {
    push_registers({ebx, ecx, esi, edi, ebp, edx});
    const u32 record = team_record::at(regs.eax);
    const i32 playing = static_cast<i32>(regs.edx);
    for (u32 i = 0; i < name_entries; ++i) {
        if (static_cast<i32>(i) <= playing) {
            mem_write32(record + team_record::in_use + 4 * i, 1);
        } else {
            for (u32 c = 0; c < team_record::creature_name_length; ++c)
                mem_write8(record + team_record::entry(i) + c, ' ');
            mem_write32(record + team_record::in_use + 4 * i, 0);
        }
        back_edge();
    }
    regs.esp += 4;  // the saved EDX
    pop_registers({ebx, ecx, esi, edi, ebp});
    guest_return();
}

// apply_creature_options (0x42fe04): no arguments; from setup_round. Each of
// tool settings 20, 19 and 18 that is not 0 sets creature flag +0x94, +0x98 or
// +0x90 of all 16 creatures to 1 and runs select_tool_slot_3, _9 or _5 for the
// current creature. A zero setting clears nothing. Changes EAX only.
GUEST_FUNCTION(apply_creature_options) {
    push_registers({ebx, esi, ebp});
    for (const creature_option& o : creature_options) {
        if (mem_read32(o.setting) != 0) {
            for (u32 c = 0; c < cr::count; ++c) {
                mem_write32(cr::at(c) + o.creature_flag, 1);
                back_edge();
            }
            guest_call(*o.select, apply_creature_options_address);
        }
    }
    pop_registers({ebx, esi, ebp});
    guest_return();
}

}  // namespace krnx
