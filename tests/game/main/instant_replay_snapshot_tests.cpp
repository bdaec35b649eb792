// save_replay_snapshot and restore_replay_snapshot: the 6990 bytes of the game
// state copied whole, one way and back, and nothing else touched.
#include "game/landscape/entries.h"
#include "game/main/entries.h"
#include "tests/game/main/main_doubles.h"

namespace {

using instant_replay_snapshot_test = game_fixture;

constexpr u32 region = 0x62706a, area = 0x62551c, size = 6990;

// Distinct bytes over the region, with its last byte odd so the final word
// counts.
void fill_region(u8 seed) {
    std::vector<u8> bytes(size);
    for (u32 i = 0; i < size; ++i) bytes[i] = static_cast<u8>(seed + i * 7 + (i >> 8));
    write_guest_bytes(region, bytes.data(), size);
}

TEST_F(instant_replay_snapshot_test, save_copies_the_region_and_writes_nothing_else) {
    fill_region(1);
    fill_guest_memory(0xEE, area, size);
    guest_memory_snapshot snapshot(0x400000, 0x700000);
    ASSERT_TRUE(call_guest(krnx::save_replay_snapshot));
    EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(read_guest_bytes(area, size), read_guest_bytes(region, size));
    EXPECT_EQ(snapshot.writes_outside({{area, size}, {regs.esp - 32, 32}}), "");
}

TEST_F(instant_replay_snapshot_test, restore_puts_the_state_back_as_often_as_asked) {
    call_trace trace;
    trace.watch(krnx::update_all_occupancy, "update_all_occupancy");
    fill_region(1);
    const std::vector<u8> saved = read_guest_bytes(region, size);
    ASSERT_TRUE(call_guest(krnx::save_replay_snapshot));
    // Play goes on: the region changes, and so does state outside it.
    fill_region(90);
    mem_write32(0x6254fc, 123);   // message time
    mem_write32(0x628bb8, 0x55);  // key queue, just above the region
    guest_memory_snapshot snapshot(0x400000, 0x700000);
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(call_guest(krnx::restore_replay_snapshot));
        EXPECT_EQ(read_guest_bytes(region, size), saved) << pass;
        EXPECT_TRUE(preserved({reg_ecx, reg_esi, reg_edi}));
        fill_region(50);
    }
    EXPECT_EQ(trace.names(), (std::vector<std::string>{"update_all_occupancy", "update_all_occupancy"}));
    EXPECT_EQ(mem_read32(0x6254fc), 123u);
    EXPECT_EQ(mem_read32(0x628bb8), 0x55u);
    EXPECT_EQ(snapshot.writes_outside({{region, size}, {regs.esp - 32, 32}}), "");
}

TEST_F(instant_replay_snapshot_test, the_occupancy_is_rebuilt_from_the_restored_creatures) {
    mem_write32(0x627542 + 0x18,
                0x1000);  // creature 0's x when the recording starts
    ASSERT_TRUE(call_guest(krnx::save_replay_snapshot));
    mem_write32(0x627542 + 0x18, 0x9000);
    u32 x_seen = 0;
    call_trace trace;
    trace.watch(krnx::update_all_occupancy, "update_all_occupancy", 0, [&x_seen](const recorded_call& call) {
        x_seen = mem_read32(0x627542 + 0x18);
        EXPECT_EQ(call.return_address, krnx::restore_replay_snapshot_address);
    });
    ASSERT_TRUE(call_guest(krnx::restore_replay_snapshot));
    EXPECT_EQ(x_seen, 0x1000u);
}

}  // namespace
