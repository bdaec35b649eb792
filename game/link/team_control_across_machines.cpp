// Team control across machines: every team of a link match is played from
// the machine whose player chose it on the match set-up page. The leader
// keeps the owners, publishes the owners' positions in its outgoing record,
// and during a turn merges only the input of the current team's owner.
#include "game/link/entries.h"
#include "game/link/link_play.h"
#include "game/link/link_player_record.h"
#include "game/link/link_settings.h"
#include "game/link/team_control.h"
#include "game/main/game_options.h"
#include "game/main/turn_state.h"
#include "game/menu_pages_a/chosen_teams.h"
#include "game/menu_pages_b/menu_driver_words.h"
#include "game/menu_pages_b/menu_state.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {
u32 owner_word(u32 player) { return link_player_record::at(player) + link_player_record::team_owners; }
}  // namespace

// 0x42ef86. EAX = player index p, EDX = team slot t, EBX = value: field t of
// record p's team-owner word := value AND 0Fh. Keeps ECX and ESI.
GUEST_FUNCTION(set_team_owner) {
    const u32 shift = 4 * (regs.edx & 3);
    const u32 word = owner_word(regs.eax);
    const u16 old = mem_read16(word);
    mem_write16(word, static_cast<u16>((old & ~(0xFu << shift)) | (regs.ebx & 0x0F) << shift));
    regs.ebx = (regs.ebx & 0x0F) << shift;
    regs.edx = shift;
    guest_return();
}

// 0x42efc4. EAX = player index p, EDX = team slot t. EAX = field t of
// record p's team-owner word (0-15). EDX changed, ECX kept.
GUEST_FUNCTION(get_team_owner) {
    const u32 shift = 4 * (regs.edx & 3);
    regs.eax = mem_read16(owner_word(regs.eax)) >> shift & 0x0F;
    regs.edx = shift;
    guest_return();
}

// 0x42efe5. On the leader, once per frame: during play sets whose input is
// merged; on the open match set-up page attributes the team records a
// player's click added to that player and publishes the owners' positions
// in record 0. Keeps every register but EAX.
GUEST_FUNCTION(update_team_control) {
    if (mem_read32(link_play::leader_flag) == 0) {
        guest_return();
        return;
    }
    push_registers({ebx, ecx, edx, esi});
    // 1.
    mem_write32(team_control::link_control_mask, 0xFFFFFFFFu);
    const bool menu_open = mem_read32(game_options_block::menu_open_flag) != 0;
    const u32 count = mem_read32(link_play::link_player_count);
    if (!menu_open && mem_read32(menu_driver_words::quiet_flag) == 0) {
        // 2.
        u32 mask = 0;
        if (mem_read32(game_options_block::preview_countdown) == 0) {
            const u32 team = mem_read32(turn_state_block::current_creature) / 4;
            mask = 1u << (mem_read32(team_control::owner_at(team & 3)) & 31);
        } else {
            for (u32 t = 0; t < 4; ++t) mask |= 1u << (mem_read8(team_control::owner_at(t)) & 31);
        }
        mem_write32(team_control::link_control_mask, mask);
        mem_write32(team_control::team_sets_reset, 1);
        if (mem_read32(link_settings::link_team_control) == 0)
            mem_write32(team_control::link_control_mask, 0xFFFFFFFFu);
    } else if (menu_open && mem_read32(menu_state_block::page_id) == team_control::match_set_up_page) {
        // 3.
        const u32 click = mem_read32(team_control::link_click_player);
        if (click != 0) {
            const u32 j = click - 1;
            mem_write32(team_control::link_click_player, j);
            if (mem_read32(team_control::team_sets_reset) != 0) {
                for (u32 i = 0; i < count; ++i) mem_write32(team_control::set_at(i), 0);
                mem_write32(team_control::last_chosen_team_mask, 0);
            }
            const u32 chosen = mem_read32(chosen_teams::chosen_team_mask);
            const u32 diff = mem_read32(team_control::last_chosen_team_mask) ^ chosen;
            if (diff != 0) {
                if ((chosen & diff) != 0) {
                    mem_write32(team_control::set_at(j & 15), mem_read32(team_control::set_at(j & 15)) | diff);
                } else {
                    for (u32 i = 0; i < count; ++i)
                        mem_write32(team_control::set_at(i), mem_read32(team_control::set_at(i)) & ~diff);
                }
            }
            mem_write32(team_control::last_chosen_team_mask, chosen);
            // 5. The chosen records in bit order fill slots 0-3; a fifth has no slot.
            for (u32 t = 0; t < 4; ++t) mem_write32(team_control::owner_at(t), team_control::no_owner);
            u32 slot = 0;
            for (u32 b = 0; b < 16; ++b) {
                if ((chosen >> b & 1) == 0) continue;
                if (slot < 4) {
                    for (u32 i = 0; i < count; ++i)
                        if ((mem_read32(team_control::set_at(i)) >> b & 1) != 0)
                            mem_write32(team_control::owner_at(slot), i);
                }
                ++slot;
                back_edge();
            }
            // 6. A slot without owner publishes 0: no entry beyond the table is read.
            for (u32 t = 0; t < 4; ++t) {
                const u32 owner = mem_read32(team_control::owner_at(t));
                regs.eax = 0;
                regs.edx = t;
                regs.ebx = owner < 16 ? mem_read32(link_play::position_at(owner)) : 0;
                guest_call(set_team_owner, update_team_control_address);
            }
            // 7.
            mem_write32(team_control::team_sets_reset, 0);
        }
    } else {
        // 4.
        mem_write32(team_control::team_sets_reset, 1);
    }
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

}  // namespace krnx
