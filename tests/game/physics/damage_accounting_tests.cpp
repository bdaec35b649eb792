// add_damage over the five kinds of hurt: damage that waits, damage that
// zeroes the health at once once the turn's first settlement has run, damage
// just short of the health, a creature already at zero health, and negative
// damage.
#include "game/main/creature_record.h"
#include "game/physics/entries.h"
#include "game/main/turn_state.h"
#include "tests/support/game_fixture.h"

namespace {

using namespace krnx;
namespace cr = creature_record;

class add_damage_test : public game_fixture {};

TEST_F(add_damage_test, damage_waits_or_zeroes_the_health_at_once) {
    struct damage_case {
        u32 at_once;
        i32 health, pending, damage;
        i32 health_after, pending_after;
        bool marked;
        u32 edx_after;
    };
    // With the flag set, the pending sum is compared with the health as signed numbers: 10 + 20
    // reaches 30 and zeroes both, 0 + 29 falls short and waits. Equality is enough, so a creature
    // at zero health is marked by damage 0, or by 5 - 5, but not by 5 - 6 = -1. With the flag
    // clear the sum is just stored, wrapping from 0x7fffffff to 0x80000000.
    const damage_case cases[] = {
        {0, 30, 10, 50, 30, 60, false, 50},
        {1, 30, 10, 20, 0, 0, true, 1},
        {1, 30, 0, 29, 30, 29, false, 29},
        {1, 0, 0, 0, 0, 0, true, 1},
        {1, 0, 5, -5, 0, 0, true, 1},
        {1, 0, 5, -6, 0, -1, false, 0xfffffffau},
        {0, 30, 3, -5, 30, -2, false, 0xfffffffbu},
        {1, 30, 3, -5, 30, -2, false, 0xfffffffbu},
        {0, 100, 0x7fffffff, 1, 100, static_cast<i32>(0x80000000u), false, 1},
    };
    // The mark starts at neither 0 nor 1, so a mark left alone differs from one cleared or set.
    constexpr u32 n = 13, mark_before = 0x5a5a5a5a;
    for (const damage_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << c.at_once << " health " << c.health << " pending " << c.pending
                                        << " damage " << c.damage);
        const u32 record = cr::at(n);
        mem_write32(turn_state_block::damage_phase, c.at_once);
        mem_write32(record + cr::health, static_cast<u32>(c.health));
        mem_write32(record + cr::pending_damage, static_cast<u32>(c.pending));
        mem_write32(record + cr::damage_mark, mark_before);
        // Taken after the planting above, so that the check at the end sees the writes of the call
        // alone.
        guest_memory_snapshot snapshot;
        regs.eax = n;
        regs.edx = static_cast<u32>(c.damage);
        ASSERT_TRUE(call_guest(add_damage));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        // eax leaves as the byte offset of the record, 172 * 13 = 2236, while edx keeps the damage
        // unless the mark was set, which leaves 1 there.
        EXPECT_EQ(regs.eax, 172u * n);
        EXPECT_EQ(regs.edx, c.edx_after);
        EXPECT_EQ(static_cast<i32>(mem_read32(record + cr::health)), c.health_after);
        EXPECT_EQ(static_cast<i32>(mem_read32(record + cr::pending_damage)), c.pending_after);
        EXPECT_EQ(mem_read32(record + cr::damage_mark), c.marked ? 1u : mark_before);
        // The 12 bytes from the mark on take in the health and the pending damage; beyond them one
        // dword of stack may change.
        EXPECT_EQ(snapshot.writes_outside({{record + cr::damage_mark, 12}, {regs.esp - 4, 4}}), "");
    }
}

}  // namespace
