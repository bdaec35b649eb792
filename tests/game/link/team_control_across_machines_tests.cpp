// Team control across machines: the owner fields, the attribution of chosen
// team records to the player who clicked, and whose input the leader merges.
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
#include "tests/support/game_fixture.h"

namespace {

// Address of the 16-bit word of player p that holds four owner fields of 4 bits: team t sits in
// bits 4t to 4t+3.
u32 owner_word(u32 p) { return link_player_record::at(p) + link_player_record::team_owners; }

class team_control_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        mem_write32(link_play::leader_flag, 1);
        mem_write32(link_play::link_player_count, 3);
        // Positions 10 to 12 never equal a player index 0 to 2, so an owner field filled with the
        // index instead of the position fails the check.
        for (u32 i = 0; i < 3; ++i) mem_write32(link_play::position_at(i), 10 + i);  // distinct positions
        mem_write32(link_settings::link_team_control, 1);
    }
    void on_match_page() {
        mem_write32(game_options_block::menu_open_flag, 1);
        mem_write32(menu_state_block::page_id, team_control::match_set_up_page);
    }
    // One handled click of player p with the chosen mask as the page left it.
    void click(u32 p, u32 chosen) {
        mem_write32(chosen_teams::chosen_team_mask, chosen);
        // The clicking player is handed over one-based, so player 0 is written as 1. The call
        // counts the word down in place, hence it is written anew for each click.
        mem_write32(team_control::link_click_player, p + 1);
        // A failed ASSERT returns from this helper only; the test body goes on with its next line.
        ASSERT_TRUE(call_guest(krnx::update_team_control));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // Owner of team slot t as a player index; 31 stands for no owner.
    static u32 owner(u32 t) { return mem_read32(team_control::owner_at(t)); }
};

TEST_F(team_control_test, owner_fields_are_set_and_read_four_bits_each) {
    // Fields from team 0 upward are 3, 0xC, 5 and 0xA. Writing 0x17 to team 1 keeps the 7 and
    // replaces the 0xC, which gives 0xA573 with the other three fields unchanged.
    mem_write16(owner_word(2), 0xA5C3);
    regs.eax = 2, regs.edx = 1, regs.ebx = 0x17;  // only the low 4 bits count
    ASSERT_TRUE(call_guest(krnx::set_team_owner));
    EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(mem_read16(owner_word(2)), 0xA573u);
    // ebx carried the value for the setter. Its marker has to be back before the getter runs,
    // because ebx is among the registers checked there.
    regs.ebx = register_marker(reg_ebx);
    for (u32 t = 0; t < 4; ++t) {
        regs.eax = 2, regs.edx = t;
        ASSERT_TRUE(call_guest(krnx::get_team_owner));
        EXPECT_EQ(regs.eax, (0xA573u >> 4 * t) & 0xF);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    }
}

TEST_F(team_control_test, a_click_gives_the_added_records_to_the_clicking_player_and_removal_takes_them_from_all) {
    on_match_page();
    mem_write32(team_control::team_sets_reset, 1);
    // Slots follow the chosen bits from the lowest up, so record 1 takes slot 0 and record 2 takes
    // slot 1.
    click(0, 0b0000'0110);  // first handled click: records 1 and 2 to player 0
    EXPECT_EQ(owner(0), 0u);
    EXPECT_EQ(owner(1), 0u);
    EXPECT_EQ(owner(2), 31u) << "two chosen records leave slots 2 and 3 without owner";
    EXPECT_EQ(owner(3), 31u);
    // Against the mask of the click before, only bit 5 is new, so only record 5 goes to player 2.
    // As the third chosen bit it fills slot 2.
    click(2, 0b0010'0110);  // player 2 adds record 5
    EXPECT_EQ(owner(2), 2u);
    EXPECT_EQ(mem_read32(team_control::set_at(2)), 0b0010'0000u);
    // Published positions: slots 0, 1 of player 0 (position 10), slot 2 of player 2 (12).
    EXPECT_EQ(mem_read16(owner_word(0)) & 0x0FFF, (12u << 8 | 10u << 4 | 10u) & 0x0FFF);
    // Without record 1 the later records move down a slot: record 2 of player 0 is now slot 0,
    // record 5 of player 2 is slot 1, and slot 2 falls back to 31. Player 1 owned none of them,
    // yet the removal reaches the set of player 0.
    click(1, 0b0010'0100);  // player 1 removes record 1: gone from every set
    EXPECT_EQ(mem_read32(team_control::set_at(0)), 0b0000'0100u);
    EXPECT_EQ(owner(0), 0u);
    EXPECT_EQ(owner(1), 2u);
    EXPECT_EQ(owner(2), 31u);
    EXPECT_EQ(mem_read32(team_control::team_sets_reset), 0u);
    EXPECT_EQ(mem_read32(team_control::link_click_player), 1u) << "decremented in place";
}

TEST_F(team_control_test, a_record_in_two_sets_belongs_to_the_higher_player_and_a_fifth_record_has_no_slot) {
    on_match_page();
    // Record 0 lies in the sets of players 0 and 1, and the higher index wins. Records 1 to 3 lie
    // only in the set of player 0.
    mem_write32(team_control::set_at(0), 0xFFFF);
    mem_write32(team_control::set_at(1), 0b0001);
    // The previous mask equals the clicked one, so no bit counts as added or removed and the sets
    // prepared above stay as they are.
    mem_write32(team_control::last_chosen_team_mask, 0b11111);
    click(0, 0b11111);  // no change of the mask; owners rebuilt
    EXPECT_EQ(owner(0), 1u);
    for (u32 t = 1; t < 4; ++t) EXPECT_EQ(owner(t), 0u);
    EXPECT_EQ(mem_read32(team_control::owner_at(4)), 0u) << "the word after the table is untouched";
}

TEST_F(team_control_test, during_play_only_the_owner_of_the_current_team_is_merged) {
    // Teams 0 to 2 belong to the player of the same number, team 3 to nobody. The match page is
    // not set up in this test, so the calls take the path used during play.
    for (u32 t = 0; t < 4; ++t) mem_write32(team_control::owner_at(t), t == 3 ? 31 : t);
    struct {
        const char* what;
        u32 creature, preview, team_control, demo, leader;
        // Bit n admits the input of player n. A team without owner gives bit 31, so the preview
        // merges bits 0, 1, 2 and 31 into 0x80000007. Creature 5 counts for team 1 and creature 13
        // for team 3, which agrees with creature / 4.
        u32 mask;
    } const cases[] = {
        {"team 1's turn", 5, 0, 1, 0, 1, 1u << 1},
        {"a team without owner", 13, 0, 1, 0, 1, 1u << 31},
        {"preview: all four owners", 5, 7, 1, 0, 1, 0x80000007u},
        {"team control off", 5, 0, 0, 0, 1, 0xFFFFFFFFu},
        {"demonstration", 5, 0, 1, 1, 1, 0xFFFFFFFFu},
        {"a follower leaves the mask", 5, 0, 1, 0, 0, 0x1234u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A value that no computed case yields, so the follower row can tell an untouched mask
        // from a rewritten one.
        mem_write32(team_control::link_control_mask, 0x1234);
        mem_write32(team_control::team_sets_reset, 0);
        mem_write32(turn_state_block::current_creature, c.creature);
        mem_write32(game_options_block::preview_countdown, c.preview);
        mem_write32(link_settings::link_team_control, c.team_control);
        mem_write32(menu_driver_words::quiet_flag, c.demo);
        mem_write32(link_play::leader_flag, c.leader);
        ASSERT_TRUE(call_guest(krnx::update_team_control));
        EXPECT_EQ(mem_read32(team_control::link_control_mask), c.mask);
        // The leader raises the reset flag during play, even with team control off or in a
        // demonstration; a follower leaves it at 0.
        EXPECT_EQ(mem_read32(team_control::team_sets_reset), c.leader);
    }
}

}  // namespace
