// The bouncing projectile's launch: start point, speed, fuse and image by the
// launch code, facing and the truncating arithmetic; the launch sound and the
// countdown and squash words of the codes that set them; a launch while the
// projectile flies; the computer player's plan.
#include <vector>

#include "game/ai/computer_player.h"
#include "game/ai/entries.h"
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/physics/speech_globals.h"
#include "game/projectiles/bouncing_projectile_record.h"
#include "game/projectiles/entries.h"
#include "game/projectiles/projectile_globals.h"
#include "game/sound/entries.h"
#include "tests/game/projectiles/projectiles_doubles.h"

namespace {

using namespace krnx;
using namespace projectiles_test;
namespace bp = bouncing_projectile_record;
namespace cr = creature_record;
namespace ts = turn_state_block;

constexpr u32 n = 5;
// The fractions 77 and 5 must survive in the start point, since the launch adds its offsets to the
// full position and not to the whole pixel.
constexpr i32 cx = 300 * px + 77, cy = 200 * px + 5;
// A filler that differs from the results expected in these words, so a word that still holds it
// was not written.
constexpr u32 untouched = 0x7a7a7a7a;

// The first group of numbers is the input and the second the expected record. A positive ay aims
// up, which gives a negative speed_y.
struct launch_case {
    const char* what;
    i32 code, facing, power, ax, ay;
    i32 x, y, speed_x, speed_y, timer;
    u32 sprite;
};
// The code 11 rows fit (power - 15) * aim / 4, truncated toward zero: power 100 and ay 22 give 85
// * 22 / 4 = 467.5, so speed_y is -467. The other codes fit the same product times about 1.3633,
// and 85 * 20 gives 2317. Facing picks the side of the start point, where 0 counts as left, but
// the sheet of code 11 follows the sign of speed_x, and a speed of 0 takes the left sheet.
const launch_case launch_cases[] = {
    {"code 4 to the right", 4, 1, 100, 20, 22, cx + 3072, cy - 6144, 2317, -2549, 150, projectile_sprites::small},
    {"code 4 aimed down and left", 4, -1, 100, -20, -22, cx - 3072, cy - 6144, -2317, 2549, 150,
     projectile_sprites::small},
    {"code 36, facing 0 counts as left", 36, 0, 40, 30, 0, cx - 3072, cy - 6144, 1022, 0, 150,
     projectile_sprites::small},
    {"code 54", 54, 1, 150, 0, 30, cx + 3072, cy - 6144, 0, -5521, 150, projectile_sprites::small},
    {"code 67", 67, 1, 16, 30, 0, cx + 3072, cy - 6144, 40, 0, 150, projectile_sprites::small},
    {"an unknown code flies as 36", 7, 1, 16, -1, 1, cx + 3072, cy - 6144, -1, -1, 150, projectile_sprites::small},
    {"power 16 truncates to -1 and -1", 4, 1, 16, -1, 1, cx + 3072, cy - 6144, -1, -1, 150, projectile_sprites::small},
    {"code 11 to the right", 11, 1, 100, 20, 22, cx + 1536, cy - 2048, 425, -467, 250, projectile_sprites::sheet_right},
    {"code 11 facing -1", 11, -1, 100, -20, 22, cx - 1536, cy - 2048, -425, -467, 250, projectile_sprites::sheet_left},
    {"code 11 facing 0 with a rightward aim", 11, 0, 100, 20, 22, cx - 1536, cy - 2048, 425, -467, 250,
     projectile_sprites::sheet_right},
    {"code 11, power 16 truncates to 0 and 0: the left sheet", 11, 1, 16, -1, 1, cx + 1536, cy - 2048, 0, 0, 250,
     projectile_sprites::sheet_left},
    {"code 11 straight up", 11, 1, 60, 0, 30, cx + 1536, cy - 2048, 0, -337, 250, projectile_sprites::sheet_left},
};

class launch_bouncing_projectile_test : public game_fixture {
protected:
    void SetUp() override {
        game_fixture::SetUp();
        mem_write32(ts::current_creature, n);
        write_i32(cr::at(n) + cr::x, cx);
        write_i32(cr::at(n) + cr::y, cy);
        // This is the fuse the launch copies into the timer, except for code 11, whose timer is
        // 250 whatever the setting.
        mem_write32(ts::tool_timer_setting, 150);
        mem_write32(bp::at(0) + bp::previous_x, untouched);
        mem_write32(bp::at(0) + bp::previous_y, untouched);
    }
    // Also refills the two words that only some codes write, so a value left by an earlier case
    // cannot pass for a write of the current one.
    void aim(const launch_case& c) {
        write_i32(cr::at(n) + cr::facing, c.facing);
        write_i32(ts::shot_power, c.power);
        write_i32(ts::aim_offset_x, c.ax);
        write_i32(ts::aim_offset_y, c.ay);
        mem_write32(speech_words::blast_marker, untouched);
        mem_write32(ts::squash_counter, untouched);
    }
};

TEST_F(launch_bouncing_projectile_test, the_projectile_starts_beside_the_creature_with_the_power_and_the_aim) {
    for (const launch_case& c : launch_cases) {
        SCOPED_TRACE(c.what);
        // The previous case left its projectile in the record, and a nonzero x would make this
        // launch do nothing.
        mem_write32(bp::at(0) + bp::x, 0);
        aim(c);
        // The camera word holds four times the pixel, so this view begins at pixel 200.
        mem_write32(ts::camera_x, 4 * 200);
        // Built anew for each case, so its count covers one launch only.
        recording_double sound(play_sound, 0, sound_played);
        guest_memory_snapshot snapshot;
        const u32 stack = regs.esp - 32;
        regs.eax = static_cast<u32>(c.code);
        ASSERT_TRUE(call_guest(launch_bouncing_projectile));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        const u32 r = bp::at(0);
        EXPECT_EQ(read_i32(r + bp::x), c.x);
        EXPECT_EQ(read_i32(r + bp::y), c.y);
        EXPECT_EQ(read_i32(r + bp::speed_x), c.speed_x);
        EXPECT_EQ(read_i32(r + bp::speed_y), c.speed_y);
        EXPECT_EQ(read_i32(r + bp::timer), c.timer);
        EXPECT_EQ(mem_read32(r + bp::sprite), c.sprite);
        EXPECT_EQ(read_i32(r + bp::launch_code), c.code);
        EXPECT_EQ(mem_read32(r + bp::previous_x), untouched);
        EXPECT_EQ(mem_read32(speech_words::blast_marker), c.code == 4 ? 125u : untouched);  // launch_countdown
        EXPECT_EQ(mem_read32(ts::squash_counter), c.code == 11 ? 0u : untouched);
        // The 8 bytes are x and y, and the 20 bytes are the five words from speed_x on. A write to
        // previous_y, which has no check of its own, would show up here.
        std::vector<guest_range> written = {{r + bp::x, 8}, {r + bp::speed_x, 20}, {stack, 32}};
        if (c.code == 4) written.push_back({speech_words::blast_marker, 4});
        if (c.code == 11) written.push_back({ts::squash_counter, 4});
        EXPECT_EQ(snapshot.writes_outside(written), "");
        if (c.code == 11) {
            ASSERT_EQ(sound.count(), 1u);
            const guest_registers& at = sound.calls()[0].registers;
            EXPECT_EQ(at.eax, 38u);
            // The stereo position of the start pixel in a view from pixel 200.
            EXPECT_EQ(at.edx, static_cast<u32>(255 * (320 - (c.x / px - 200)) / 320));
            EXPECT_EQ(at.ebx, 255u);
            EXPECT_EQ(at.ecx, n);
        } else {
            EXPECT_EQ(sound.count(), 0u);
        }
    }
}

TEST_F(launch_bouncing_projectile_test, a_second_launch_while_the_projectile_flies_changes_nothing) {
    for (const i32 code : {4, 11, 36}) {
        // Every word gets its own nonzero value, which makes x mark a flying projectile and lets a
        // change to any word show.
        for (u32 offset = 0; offset < bp::size; offset += 4) mem_write32(bp::at(0) + offset, 0x1000 + offset);
        aim(launch_cases[0]);
        recording_double sound(play_sound, 0, sound_played);
        recording_double plan(ai_place_bouncing_shot);
        // With the computer player active, code 4 would ask for a plan and code 11 would play a
        // sound if the launch went ahead. Neither call may happen, so the refusal has to come
        // before both.
        mem_write32(computer_player::active, 1);
        guest_memory_snapshot snapshot;
        regs.eax = static_cast<u32>(code);
        ASSERT_TRUE(call_guest(launch_bouncing_projectile));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(snapshot.writes_outside({{regs.esp - 16, 16}}), "") << "code " << code;
        EXPECT_EQ(sound.count() + plan.count(), 0u);
    }
}

TEST_F(launch_bouncing_projectile_test,
       the_computer_players_plan_replaces_the_start_the_speed_and_the_fuse_but_not_of_code_11) {
    mem_write32(computer_player::active, 1);
    aim(launch_cases[0]);
    // The plan's placement: x, y, both speeds and the timer, EAX = steps.
    recording_double plan(ai_place_bouncing_shot, 0, [](const recorded_call& call) {
        // EAX on entry is the index of the record to fill, which is 0 for the single projectile.
        // The numbers differ from the human result of the same aim (2317, -2549 and 150), so the
        // checks below can tell whose values remain.
        const u32 r = bp::at(call.registers.eax);
        write_i32(r + bp::x, 111 * px);
        write_i32(r + bp::y, 99 * px);
        write_i32(r + bp::speed_x, -700);
        write_i32(r + bp::speed_y, -900);
        write_i32(r + bp::timer, 147);
        // The double returns a step count in EAX, as the real plan does; the record must not
        // depend on it.
        regs.eax = 3;
    });
    recording_double sound(play_sound, 0, sound_played);
    regs.eax = 4;
    ASSERT_TRUE(call_guest(launch_bouncing_projectile));
    ASSERT_EQ(plan.count(), 1u);
    EXPECT_EQ(plan.calls()[0].registers.eax, 0u);
    // The expected return address is the launch routine's own start address, not a point inside
    // its body.
    EXPECT_EQ(plan.calls()[0].return_address, launch_bouncing_projectile_address);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    const u32 r = bp::at(0);
    EXPECT_EQ(read_i32(r + bp::x), 111 * px);
    EXPECT_EQ(read_i32(r + bp::speed_y), -900);
    EXPECT_EQ(read_i32(r + bp::timer), 147);
    // The plan does not write the launch code or the sprite, so these two must come from the
    // launch itself.
    EXPECT_EQ(read_i32(r + bp::launch_code), 4);
    EXPECT_EQ(mem_read32(r + bp::sprite), projectile_sprites::small);
    // The countdown is still 125, as for a human player, although the plan has changed the timer
    // to 147.
    EXPECT_EQ(read_i32(speech_words::blast_marker), 125);

    // Code 11 is thrown with the power and the aim as for a human player.
    mem_write32(r + bp::x, 0);
    regs.eax = 11;
    ASSERT_TRUE(call_guest(launch_bouncing_projectile));
    // The count stays at 1 from the code 4 launch, which shows that code 11 did not ask for a
    // plan.
    EXPECT_EQ(plan.count(), 1u);
    EXPECT_EQ(read_i32(r + bp::x), cx + 1536);
    EXPECT_EQ(read_i32(r + bp::speed_x), 425);
    EXPECT_EQ(read_i32(r + bp::timer), 250);
    // One sound for both launches: code 4 is silent and code 11 plays its own.
    EXPECT_EQ(sound.count(), 1u);
}

}  // namespace
