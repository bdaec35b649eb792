// The impact explosions: the crater's place and shape, the debris with its
// three draws per particle thrown back against the projectile's motion into
// group 0 or the first free group, and the three blasts' points, sizes and
// strength; draw_crater and the blasts are doubles.
#include <vector>

#include "game/explosions/entries.h"
#include "game/explosions/explosion_data.h"
#include "game/explosions/particle_record.h"
#include "game/main/creature_record.h"
#include "tests/game/explosions/explosions_doubles.h"

namespace {

using namespace explosions_test;
namespace pr = particle_record;
namespace cr = creature_record;
namespace ts = turn_state_block;

// Sends a projectile's hit at one fixed point through the two impact routines, varying velocity,
// debris flag and groups in use. hit loads the arguments, the doubles record the crater and the
// blasts, and the debris is checked in guest memory by expect_debris, which replays the random
// stream from the seed planted before the call. The seed it returns must equal the one left in
// memory, so the number and order of draws are tested along with the values.
constexpr i32 ix = 512 * 400 + 300, iy = 512 * 150 + 200;
constexpr u32 current = 6, tool_parameter = 45;

class impact_test : public explosions_fixture {
protected:
    void SetUp() override {
        explosions_fixture::SetUp();
        mem_write32(ts::current_creature, current);
        mem_write32(cr::at(current) + cr::tool_parameter, tool_parameter);
        // The high digit of a colour tells the group and the low digit the entry within it, so
        // 0x23 can only be group 2, entry 3. A particle coloured from the wrong group's table is
        // thereby caught.
        for (u32 g = 0; g < 8; ++g)
            for (u32 r = 0; r < 4; ++r) mem_write32(debris_colour_table::slot(g, r), 0x10 * g + r);
    }
    // The velocity goes in EBX and ECX and the debris flag on the stack, whose 4 bytes the callee
    // removes.
    static ::testing::AssertionResult hit(recompiled_fn fn, i32 vx, i32 vy, u32 debris) {
        push_arguments({debris});
        regs.eax = static_cast<u32>(ix);
        regs.edx = static_cast<u32>(iy);
        regs.ebx = static_cast<u32>(vx);
        regs.ecx = static_cast<u32>(vy);
        return call_guest(fn, 4);
    }
    // Particles from index first on as the model throws them; the seed after.
    static u32 expect_debris(u32 first, u32 count, i32 x, i32 y, i32 direction, u32 g, u32 seed) {
        for (u32 i = first; i < first + count; ++i) {
            SCOPED_TRACE(i);
            const u32 r = pr::at(i);
            EXPECT_EQ(read_i32(r + pr::x), x);
            EXPECT_EQ(read_i32(r + pr::y), y);
            // Each draw moves the local seed on, so these checks have to keep the order speed x,
            // speed y, colour. The direction is applied after the draw: -1 turns the range -512 to
            // 1536 into -1536 to 512.
            EXPECT_EQ(read_i32(r + pr::speed_x), draw(-512, 1536, seed) * direction);
            EXPECT_EQ(read_i32(r + pr::speed_y), draw(-1024, 1024, seed));
            EXPECT_EQ(mem_read8(r + pr::colour), 0x10 * g + static_cast<u32>(draw(0, 3, seed)));
            EXPECT_EQ(mem_read8(r + pr::bounces), 0u);
        }
        return seed;
    }
    recording_double crater_{draw_crater, 16, registers_changed};
    recording_double creatures_{blast_creatures_at_impact, 4, registers_changed};
    recording_double mines_{blast_mines, 0, registers_changed};
    recording_double crates_{blast_crates, 0, registers_changed};
};

TEST_F(impact_test, the_large_impact_cuts_throws_its_whole_group_and_blasts_above_it) {
    struct impact_case {
        i32 vx, vy;
        u32 debris;
        i32 direction, blast_x;
    };
    // Only a vx above 0 turns the debris to the left and moves the blasts 5120, or 10 pixels, to
    // the left; 0 counts with the negative values.
    const impact_case cases[] = {
        {0, 3000, 1, 1, ix},
        {-5, -2048, 1, 1, ix},
        {7, 4096, 1, -1, ix - 5120},
        {300, 0, 0, -1, ix - 5120},
    };
    for (const impact_case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vx << ", " << c.vy << " debris " << c.debris);
        // The filler 0x5a makes fields that must become 0, such as bounces, differ from memory
        // that was not written.
        fill_guest_memory(0x5a, pr::first, pr::size * pr::count);
        // The large impact takes group 0 even while it is in use: the flag goes from 50 to 1 with
        // debris and stays 50 without.
        mem_write32(particle_group_flags::at(0), 50);
        mem_write32(random_stream::seed, 0x3030);
        const u32 before = crater_.count();
        guest_memory_snapshot particles(pr::first, pr::first + pr::size * pr::count);
        ASSERT_TRUE(hit(explode_at_impact, c.vx, c.vy, c.debris));
        EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
        ASSERT_EQ(crater_.count() - before, 1u);
        const recorded_call& cut = crater_.calls().back();
        EXPECT_EQ(cut.registers.eax, explosion_data::impact_crater.address);
        // The 21 x 21 shape is centred on the hit: pixel 400 - 10 = 390 across and 150 - 10 = 140
        // down.
        EXPECT_EQ(static_cast<i32>(cut.registers.ebx), 390);
        EXPECT_EQ(static_cast<i32>(cut.registers.ecx), 140);
        EXPECT_EQ(std::vector<u32>(cut.arguments, cut.arguments + 4), (std::vector<u32>{21, 21, 320, 960}));
        if (c.debris != 0) {
            EXPECT_EQ(mem_read32(particle_group_flags::at(0)), 1u);
            // The height is set back against vy: 3000 / 1024 raises the start by 2 units, and
            // -2048 lowers it by 2.
            const u32 seed = expect_debris(0, 128, ix + 3072, iy + 1024 - c.vy / 1024, c.direction, 0, 0x3030);
            EXPECT_EQ(mem_read32(random_stream::seed), seed);
            // 128 particles with three draws each make 384.
            EXPECT_EQ(seed, seed_after(0x3030, 384));
        } else {
            EXPECT_EQ(particles.writes_outside({}), "");
            EXPECT_EQ(mem_read32(particle_group_flags::at(0)), 50u);
            EXPECT_EQ(mem_read32(random_stream::seed), 0x3030u);
        }
        const guest_registers& cb = creatures_.calls().back().registers;
        EXPECT_EQ(static_cast<i32>(cb.eax), c.blast_x);
        // The blasts lie 7168 / 512 = 14 pixels above the hit. Mines share the creatures' size of
        // 20, while crates get 32.
        EXPECT_EQ(static_cast<i32>(cb.edx), iy - 7168);
        EXPECT_EQ(cb.ebx, 20u);
        EXPECT_EQ(cb.ecx, tool_parameter);
        EXPECT_EQ(creatures_.calls().back().arguments[0], 0u);
        for (const recording_double* d : {&mines_, &crates_}) {
            const guest_registers& r = d->calls().back().registers;
            EXPECT_EQ(static_cast<i32>(r.eax), c.blast_x);
            EXPECT_EQ(static_cast<i32>(r.edx), iy - 7168);
            EXPECT_EQ(r.ebx, d == &mines_ ? 20u : 32u);
        }
    }
}

TEST_F(impact_test, the_small_impact_sets_its_crater_back_and_throws_half_the_first_free_group) {
    struct small_case {
        std::vector<u32> groups_in_use;
        u32 group;
        i32 vx, vy, left, top;
    };
    // The cases cover a gap at group 2, all groups in use, which falls back to group 0, and none
    // in use. The 9 x 9 crater is centred by the 4 and moved back along the motion: vx 8192 shifts
    // it 2 pixels left and vy -4096 one pixel down, while speeds of 100 shift nothing.
    const small_case cases[] = {
        {{0, 1, 3}, 2, 8192, -4096, 400 - 2 - 4, 150 + 1 - 4},
        {{0, 1, 2, 3, 4, 5, 6, 7}, 0, -100, 100, 396, 146},
        {{}, 0, 0, 0, 396, 146},
    };
    for (const small_case& c : cases) {
        SCOPED_TRACE(c.group);
        for (u32 g = 0; g < 8; ++g) mem_write32(particle_group_flags::at(g), 0);
        for (u32 g : c.groups_in_use) mem_write32(particle_group_flags::at(g), 50);
        fill_guest_memory(0x5a, pr::first, pr::size * pr::count);
        mem_write32(random_stream::seed, 0x0f0f);
        guest_memory_snapshot particles(pr::first, pr::first + pr::size * pr::count);
        ASSERT_TRUE(hit(explode_at_impact_small, c.vx, c.vy, 1));
        const recorded_call& cut = crater_.calls().back();
        EXPECT_EQ(cut.registers.eax, explosion_data::small_impact_crater.address);
        EXPECT_EQ(static_cast<i32>(cut.registers.ebx), c.left);
        EXPECT_EQ(static_cast<i32>(cut.registers.ecx), c.top);
        EXPECT_EQ(std::vector<u32>(cut.arguments, cut.arguments + 4), (std::vector<u32>{9, 9, 320, 960}));
        EXPECT_EQ(mem_read32(particle_group_flags::at(c.group)), 1u);
        const i32 direction = c.vx > 0 ? -1 : 1;
        // Only the first 64 of the group's 128 particles are thrown, so group 2 fills 256 to 319
        // with 192 draws. Unlike the large impact, the starting height does not depend on vy.
        const u32 seed = expect_debris(128 * c.group, 64, ix, iy + 1024, direction, c.group, 0x0f0f);
        EXPECT_EQ(seed, seed_after(0x0f0f, 192));
        EXPECT_EQ(mem_read32(random_stream::seed), seed);
        // The rest of the group and the other groups must keep their filler.
        EXPECT_EQ(particles.writes_outside({{pr::at(128 * c.group), 64 * pr::size}}), "");
        const i32 blast_x = c.vx > 0 ? ix - 5120 : ix;
        const guest_registers& cb = creatures_.calls().back().registers;
        EXPECT_EQ(static_cast<i32>(cb.eax), blast_x);
        // The creature blast is 6 pixels above the hit, the mine and crate blasts 12, so the three
        // no longer share one point.
        EXPECT_EQ(static_cast<i32>(cb.edx), iy - 3072);
        EXPECT_EQ(cb.ebx, 16u);
        EXPECT_EQ(cb.ecx, tool_parameter);
        for (const recording_double* d : {&mines_, &crates_}) {
            const guest_registers& r = d->calls().back().registers;
            EXPECT_EQ(static_cast<i32>(r.eax), blast_x);
            EXPECT_EQ(static_cast<i32>(r.edx), iy - 6144);
            EXPECT_EQ(r.ebx, d == &mines_ ? 16u : 32u);
        }
    }
}

}  // namespace
