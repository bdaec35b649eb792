// The explosion tick: the delayed crate sound and its one draw, the
// particle and effect groups updated while in use, the ten phases with the
// camera hold, the blasts at phase 2 in their order with the fragment
// exemptions, the kind chosen by the size at phase 5, and an explosion started
// during the pass; and the three kinds' calls with their constants.
#include <string>
#include <vector>

#include "game/explosions/effect_record.h"
#include "game/explosions/entries.h"
#include "game/explosions/explosion_data.h"
#include "game/explosions/explosion_record.h"
#include "game/explosions/particle_record.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/sound/entries.h"
#include "game/turn/turn_event_block.h"
#include "tests/game/explosions/explosions_doubles.h"

namespace {

using namespace explosions_test;
namespace er = explosion_record;
namespace ts = turn_state_block;

// Every callee of the tick on a double that logs its name and registers.
class explosion_tick_test : public explosions_fixture {
protected:
    void SetUp() override {
        explosions_fixture::SetUp();
        // play_sound receives this creature in ECX, which is where the expected 2 of the crate
        // sound comes from.
        mem_write32(ts::current_creature, 2);
    }
    // Writes a record directly instead of going through start_explosion, so a test can enter at a
    // chosen phase and no start sound or scaling interferes. x must not be 0, since that means a
    // free record.
    static void live(u32 g, i32 x, i32 y, i32 size, i32 phase = 0, u32 strength = 33, u32 lift = 4) {
        const u32 r = er::at(g);
        write_i32(r + er::x, x);
        write_i32(r + er::y, y);
        write_i32(r + er::blast_size, size);
        write_i32(r + er::phase, phase);
        mem_write32(r + er::strength, strength);
        mem_write32(r + er::lift, lift);
    }
    // Appends to log_ and calls_ together, so the same index in both describes one call. The
    // result goes into EAX; for the two group updates the tick stores it as the group's new flag.
    // The name is held as a pointer and has to outlive the double, as the string literals here do.
    recording_double::behaviour logged(const char* name, u32 result = 0x3c3c3c3c) {
        return [this, name, result](const recorded_call& call) {
            log_.push_back(std::string(name));
            calls_.push_back(call);
            regs.eax = result;
        };
    }
    std::vector<std::string> log_;
    std::vector<recorded_call> calls_;
    recording_double sound_{play_sound, 0, sound_played};
    recording_double fragments_{blast_fragments, 0, logged("fragments")};
    recording_double mines_{blast_mines, 0, logged("mines")};
    recording_double crates_{blast_crates, 0, logged("crates")};
    // The 4 is the size of the lift, the one argument passed on the stack here; the other blasts
    // take registers only.
    recording_double creatures_{blast_creatures, 4, logged("creatures")};
    recording_double large_{blow_crater_large, 0, logged("large")};
    recording_double medium_{blow_crater_medium, 0, logged("medium")};
    recording_double small_{blow_crater_small, 0, logged("small")};
    // 44 and 45 differ from each other and from the flags the tests plant, so a flag shows which
    // update wrote it.
    recording_double particles_{update_particles, 0, logged("particles", 44)};
    recording_double effects_{move_secondary_effects, 0, logged("effects", 45)};
};

TEST_F(explosion_tick_test, the_crate_sound_waits_for_its_countdown_and_one_draw) {
    for (u32 seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE(seed);
        mem_write32(random_stream::seed, seed);
        // A countdown of 1 reaches 0 in this tick, and that step is what triggers the draw.
        mem_write32(turn_event_block::crate_sound_countdown, 1);
        const u32 before = sound_.count();
        ASSERT_TRUE(call_guest(explosion_tick));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        u32 model = seed;
        // draw advances model by one step, so the comparison below proves exactly one draw. The
        // result is 0 when the new seed is below 0x2000, since 8 * seed then stays under 65536.
        const bool plays = draw(0, 7, model) == 0;
        EXPECT_EQ(mem_read32(random_stream::seed), model);
        EXPECT_EQ(mem_read32(turn_event_block::crate_sound_countdown), 0u);
        ASSERT_EQ(sound_.count() - before, plays ? 1u : 0u);
        if (plays) {
            // 0x3c000 / 512 is pixel 480, beyond the 320 pixel limit of pan_of, so the expected
            // pan is 0.
            EXPECT_EQ(sound_of(sound_.calls().back()), (sound_call{17, pan_of(0x3c000, 0), 255, 2}));
        }
    }
    // A countdown of 0 must stay 0 rather than wrap, and 5 only drops to 4; neither may touch the
    // random stream, so the seed stays 99.
    for (u32 countdown : {0u, 5u}) {
        mem_write32(turn_event_block::crate_sound_countdown, countdown);
        mem_write32(random_stream::seed, 99);
        ASSERT_TRUE(call_guest(explosion_tick));
        EXPECT_EQ(mem_read32(random_stream::seed), 99u);
        EXPECT_EQ(mem_read32(turn_event_block::crate_sound_countdown), countdown == 0 ? 0u : countdown - 1);
    }
}

TEST_F(explosion_tick_test, an_explosion_runs_ten_ticks_blasting_at_2_and_its_kind_at_5) {
    // Record 3 is the only one in use, so the log of each tick belongs to it alone. Size 40 falls
    // in the medium range of 32 to 49.
    live(3, 1000 * 3, 77777, 40, 0, 33, 4);
    for (u32 tick = 1; tick <= 10; ++tick) {
        SCOPED_TRACE(tick);
        log_.clear();
        calls_.clear();
        // Cleared before each tick, so the 50 read afterwards was written by that tick and is not
        // left from the one before.
        write_i32(ts::camera_hold, 0);
        ASSERT_TRUE(call_guest(explosion_tick));
        EXPECT_EQ(read_i32(ts::camera_hold), 50);
        EXPECT_EQ(read_i32(er::at(3) + er::phase), static_cast<i32>(tick));
        // The tenth tick frees the record by setting x to 0, while the phase stays at 10 and the
        // camera is still held for that tick.
        EXPECT_EQ(read_i32(er::at(3) + er::x), tick < 10 ? 3000 : 0);
        if (tick == 2) {
            ASSERT_EQ(log_, (std::vector<std::string>{"fragments", "mines", "crates", "creatures"}));
            // The four blasts share position and size. Only the creature blast is also checked for
            // the strength in ECX and the lift on the stack.
            for (const recorded_call& c : calls_) {
                EXPECT_EQ(c.registers.eax, 3000u);
                EXPECT_EQ(c.registers.edx, 77777u);
                EXPECT_EQ(c.registers.ebx, 40u);
            }
            EXPECT_EQ(calls_[3].registers.ecx, 33u);
            EXPECT_EQ(calls_[3].arguments[0], 4u);
        } else if (tick == 5) {
            ASSERT_EQ(log_, (std::vector<std::string>{"medium"}));
            // The crater routines get the record's index in EAX, not its position; they read x and
            // y from the record themselves.
            EXPECT_EQ(calls_[0].registers.eax, 3u);
        } else {
            EXPECT_TRUE(log_.empty());
        }
    }
    // Freed: no camera hold any more.
    write_i32(ts::camera_hold, 0);
    ASSERT_TRUE(call_guest(explosion_tick));
    EXPECT_EQ(read_i32(ts::camera_hold), 0);
}

TEST_F(explosion_tick_test, the_size_chooses_the_kind_and_the_fragment_exemption) {
    struct kind_case {
        u32 option, strike;
        i32 size;
        const char* kind;
        bool fragments;
    };
    // Sizes from 50 up are large, 32 to 49 medium, below 32 small. Fragments are left out for 23
    // and 56 with the option off and for 34 and 84 with it on, which are the same two sizes after
    // scaling by 3/2. Thus 34 throws fragments with the option off but not with it on. A launched
    // strike leaves them out as well, here at size 45.
    const kind_case cases[] = {
        {0, 0, 50, "large", true},   {0, 0, 49, "medium", true}, {0, 0, 32, "medium", true}, {0, 0, 31, "small", true},
        {0, 0, 23, "small", false},  {0, 0, 56, "large", false}, {0, 0, 34, "medium", true}, {0, 0, 84, "large", true},
        {1, 0, 34, "medium", false}, {1, 0, 84, "large", false}, {1, 0, 23, "small", true},  {1, 0, 56, "large", true},
        {0, 1, 45, "medium", false},
    };
    for (const kind_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "option " << c.option << " strike " << c.strike << " size " << c.size);
        mem_write32(settings_image::big_explosion_option, c.option);
        mem_write32(ts::strike_launched, c.strike);
        // The tick advances the phase before acting on it, so a record planted at 1 blasts at 2
        // and the one planted at 4 below reaches its kind at 5.
        live(0, 5000, 5000, c.size, 1);
        log_.clear();
        ASSERT_TRUE(call_guest(explosion_tick));
        EXPECT_EQ(log_.front() == "fragments", c.fragments);
        // Without fragments the other three blasts still run, and mines come first in the log.
        EXPECT_EQ(log_.size(), c.fragments ? 4u : 3u);
        live(0, 5000, 5000, c.size, 4);
        log_.clear();
        ASSERT_TRUE(call_guest(explosion_tick));
        EXPECT_EQ(log_, (std::vector<std::string>{c.kind}));
    }
}

TEST_F(explosion_tick_test, groups_are_updated_only_while_in_use_before_their_record) {
    mem_write32(particle_group_flags::at(1), 1);
    mem_write32(effect_group_flags::at(1), 7);
    mem_write32(effect_group_flags::at(6), 50);
    live(1, 9000, 9000, 20, 4);
    ASSERT_TRUE(call_guest(explosion_tick));
    // The pass goes index by index: for index 1 the particles, the effects and then the record's
    // crater, and only afterwards the effects of index 6. Updating all groups before all records
    // would put the second effects entry ahead of small.
    EXPECT_EQ(log_, (std::vector<std::string>{"particles", "effects", "small", "effects"}));
    // EAX holds the first element of the group, not the group number: 128 particles per group give
    // 128 for group 1, and 16 effects per group give 16 and 96 for groups 1 and 6.
    EXPECT_EQ(calls_[0].registers.eax, 128u);
    EXPECT_EQ(calls_[1].registers.eax, 16u);
    EXPECT_EQ(calls_[3].registers.eax, 96u);
    EXPECT_EQ(mem_read32(particle_group_flags::at(1)), 44u);
    EXPECT_EQ(mem_read32(effect_group_flags::at(1)), 45u);
    EXPECT_EQ(mem_read32(effect_group_flags::at(6)), 45u);
    for (u32 g : {0u, 2u, 7u}) EXPECT_EQ(mem_read32(particle_group_flags::at(g)), 0u);
}

TEST_F(explosion_tick_test, an_explosion_started_during_the_pass_runs_from_its_index_on) {
    // The crates' blast of record 2 starts explosions, which take records 0
    // and 5: record 5 runs in the same pass, record 0 from the next.
    recording_double crates{blast_crates, 0, [](const recorded_call&) {
                                // The registers are loaded anew in each round because
                                // start_explosion plays a sound, whose double overwrites EAX to
                                // EDX. The lift needs no clean-up here, as start_explosion removes
                                // it.
                                for (i32 n = 0; n < 2; ++n) {
                                    push_arguments({0});
                                    regs.eax = 4000;
                                    regs.edx = 4000;
                                    regs.ebx = 45;
                                    regs.ecx = 50;
                                    guest_call(start_explosion, 0x41f4e0);
                                }
                            }};
    // Phase 7 becomes 8 in this pass, so these records fill their places without blasting; 0 and
    // the records from 5 on are free.
    for (u32 g : {1u, 3u, 4u}) live(g, 100, 100, 20, 7);
    live(2, 7000, 7000, 20, 1);
    ASSERT_TRUE(call_guest(explosion_tick));
    // The pass had already gone by index 0 when the blast of record 2 filled it, so its phase is
    // still 0, while index 5 was yet to come.
    EXPECT_EQ(read_i32(er::at(0) + er::phase), 0);
    EXPECT_EQ(read_i32(er::at(5) + er::phase), 1);
}

class explosion_kind_test : public explosions_fixture {
protected:
    // registers_changed overwrites EAX to EDX, so a crater routine that kept its index or position
    // there across a call would pass wrong values to the next one.
    recording_double sample_{sample_debris_colours, 0, registers_changed};
    recording_double spawn_{spawn_particles, 0, registers_changed};
    recording_double effects_{start_secondary_effects, 0, registers_changed};
    // The 16 is four stack arguments of 4 bytes: width, height, 320 and 960.
    recording_double crater_{draw_crater, 16, registers_changed};
};

// The shapes and pictures lie where the game's data has them.
static_assert(explosion_data::large_crater.address == 0x51eaf0 && explosion_data::medium_crater.address == 0x51c7b8 &&
              explosion_data::small_crater.address == 0x51c798 && explosion_data::impact_crater.address == 0x51c780 &&
              explosion_data::small_impact_crater.address == 0x51c770 && explosion_data::mine_sprites == 0x50dbf0 &&
              explosion_data::effects_right == 0x52cb90 && explosion_data::effects_left == 0x599bd0);

TEST_F(explosion_kind_test, each_kind_samples_throws_and_cuts_with_its_constants) {
    struct kind_case {
        recompiled_fn* kind;
        i32 x, y;
        i32 column, rows, spread, particles, effects;
        explosion_data::crater_shape shape;
        i32 left, top;
    };
    // The sampled column is the pixel of x plus the spread in pixels: 300 + 16384 / 512 = 332 for
    // the large kind. The negative case fixes the rounding: -700 / 512 is -1 when cut towards
    // zero, so the column is -1 + 12 = 11 and the left edge -1 - 2 = -3; rounding down would give
    // 10 and -4.
    const kind_case cases[] = {
        {&blow_crater_large, 512 * 300 + 10, 512 * 200 + 20, 332, 61, 16384, 64, 16, explosion_data::large_crater, 296,
         196},
        {&blow_crater_medium, 512 * 300 + 10, 512 * 200 + 20, 324, 47, 12288, 64, 12, explosion_data::medium_crater,
         298, 206},
        {&blow_crater_small, 512 * 300 + 10, 512 * 200 + 20, 312, 21, 6144, 32, 8, explosion_data::small_crater, 298,
         210},
        {&blow_crater_small, -700, -600, 11, 21, 6144, 32, 8, explosion_data::small_crater, -3, 9},
    };
    constexpr u32 g = 6;
    for (const kind_case& c : cases) {
        SCOPED_TRACE(c.left);
        write_i32(er::at(g) + er::x, c.x);
        write_i32(er::at(g) + er::y, c.y);
        const u32 before = crater_.count();
        regs.eax = g;
        ASSERT_TRUE(call_guest(*c.kind));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        const guest_registers& s = sample_.calls().back().registers;
        EXPECT_EQ(static_cast<i32>(s.eax), c.column);
        EXPECT_EQ(static_cast<i32>(s.edx), c.y / 512);
        EXPECT_EQ(s.ebx, g);
        EXPECT_EQ(static_cast<i32>(s.ecx), c.rows);
        // Particles and secondary effects start from the same point, shifted right by the kind's
        // spread and down by 16384, or 32 pixels; only their number differs.
        for (const recording_double* spawner : {&spawn_, &effects_}) {
            const guest_registers& r = spawner->calls().back().registers;
            EXPECT_EQ(static_cast<i32>(r.eax), c.x + c.spread);
            EXPECT_EQ(static_cast<i32>(r.edx), c.y + 16384);
            EXPECT_EQ(r.ebx, g);
            EXPECT_EQ(static_cast<i32>(r.ecx), spawner == &spawn_ ? c.particles : c.effects);
        }
        ASSERT_EQ(crater_.count() - before, 1u);
        const recorded_call& cut = crater_.calls().back();
        EXPECT_EQ(cut.registers.eax, c.shape.address);
        EXPECT_EQ(cut.registers.edx, landscape_map::first);
        EXPECT_EQ(static_cast<i32>(cut.registers.ebx), c.left);
        EXPECT_EQ(static_cast<i32>(cut.registers.ecx), c.top);
        EXPECT_EQ(std::vector<u32>(cut.arguments, cut.arguments + 4),
                  (std::vector<u32>{c.shape.width, c.shape.height, 320, 960}));
    }
}

}  // namespace
