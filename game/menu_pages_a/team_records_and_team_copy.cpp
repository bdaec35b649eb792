// The teams of a match copied from their records into the slot and name
// tables, and the edited team record cleared.
#include "game/creatures_text/entries.h"
#include "game/main/creature_record.h"
#include "game/menu_pages_a/entries.h"
#include "game/menu_pages_a/team_record.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace ms = menu_state_block;
namespace tr = team_record;

constexpr u32 slots = 4, name_characters = 16, creatures_per_slot = 4;
constexpr u32 empty_control = 3, cleared_control = 3, cleared_health = 100;

}  // namespace

// copy_teams (0x41174c): for each slot, from its team record (or as an empty
// slot): control (0 while quiet_flag is set, 3 when empty), start health,
// the team name (8 characters then spaces), the four creature names and the
// team name's width; then build_creature_labels and build_team_labels. EBX,
// ECX, EDX, ESI, EDI, EBP kept.
GUEST_FUNCTION(copy_teams) {
    push_callee_saved();
    for (u32 s = 0; s < slots; ++s) {
        back_edge();
        const u32 r = mem_read32(ms::slot_team_table + 4 * s);
        const u32 team_name = team_names::at(s);
        if (static_cast<i32>(r) < 0) {
            // 1.
            mem_write32(ms::slot_control_table + 4 * s, empty_control);
            for (u32 i = 0; i < name_characters; ++i) {
                back_edge();
                mem_write8(team_name + i, ' ');
                for (u32 c = 0; c < creatures_per_slot; ++c)
                    mem_write8(creature_names::at(creatures_per_slot * s + c) + i, ' ');
            }
            mem_write32(team_names::widths + 4 * s, 5);
            continue;
        }
        // 2.
        const u32 control =
            mem_read32(menu_driver_words::quiet_flag) != 0 ? 0 : mem_read32(settings_image::team_control + 4 * r);
        mem_write32(ms::slot_control_table + 4 * s, control);
        mem_write32(ms::slot_health_table + 4 * s, mem_read32(settings_image::team_start_health + 4 * r));
        for (u32 i = 0; i < name_characters; ++i) {
            back_edge();
            mem_write8(team_name + i, i < tr::team_name_length ? mem_read8(tr::at(r) + i) : ' ');
            for (u32 c = 0; c < creatures_per_slot; ++c)
                mem_write8(creature_names::at(creatures_per_slot * s + c) + i,
                           mem_read8(tr::at(r) + tr::entry(c + 1) + i));
        }
        // 4.
        u32 index = tr::team_name_length - 1;
        while (index > 0 && mem_read8(team_name + index) == ' ') {
            back_edge();
            --index;
        }
        mem_write32(team_names::widths + 4 * s, 5 * (index + 1));  // 5.
    }
    // 3.
    guest_call(build_creature_labels, copy_teams_address);
    guest_call(build_team_labels, copy_teams_address);
    pop_callee_saved();
    guest_return();
}

// clear_team_record (0x411df5): the edited team record blank: five names of
// spaces, all flags and figures 0, zero statistics, control 3 (a person),
// start health 100; its picture and sound bank stay. All registers but EAX
// kept.
GUEST_FUNCTION(clear_team_record) {
    const u32 t = mem_read32(ms::edited_team);
    const u32 record = tr::at(t);
    // 1.
    for (u32 k = 0; k < tr::entries; ++k) {
        back_edge();
        for (u32 i = 0; i < name_characters; ++i) mem_write8(record + tr::entry(k) + i, ' ');
        mem_write32(record + tr::rounds + 4 * k, 0);
        mem_write32(record + tr::sum_a + 4 * k, 0);
        mem_write32(record + tr::sum_b + 4 * k, 0);
        mem_write32(record + tr::in_use + 4 * k, 0);
    }
    // 2.
    for (u32 offset = 0; offset < team_stats_record::size; offset += 4)
        mem_write32(team_stats_record::at(t) + offset, 0);
    // 3.
    mem_write32(settings_image::team_control + 4 * t, cleared_control);
    mem_write32(settings_image::team_start_health + 4 * t, cleared_health);
    regs.eax = t;
    guest_return();
}

}  // namespace krnx
