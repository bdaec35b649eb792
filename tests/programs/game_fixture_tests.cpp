// The test base itself: a wrong ESP, a clobbered register, a stray write and
// a double's record are each caught.
#include "programs/program_records.h"
#include "tests/support/game_fixture.h"

#include <memory>

#include "game/main/entries.h"
#include "runtime/entries.h"

namespace {

using game_fixture_test = game_fixture;

// Stand-ins for recompiled functions, written as the recompiled code is.
recompiled_fn removes_eight = [] { guest_return(8); };
recompiled_fn forgets_arguments = [] { guest_return(); };
recompiled_fn clobbers_esi = [] {
    regs.esi = 0;
    guest_return();
};
recompiled_fn calls_main = [] {
    regs.eax = 7;
    push32(0x11);
    push32(0x22);
    guest_call(krnx::main, 0x401234);
    guest_return();
};

TEST_F(game_fixture_test, starts_with_markers_flat_selectors_and_the_stack) {
    EXPECT_EQ(regs.esp, krnx_initial_esp);
    EXPECT_EQ(regs.ds, 0x178);
    EXPECT_EQ(regs.cs, 0x170);
    EXPECT_EQ(regs.ds_base, 0u);
    EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(entry_lookup(krnx::main_address)->function, &krnx::main);
}

TEST_F(game_fixture_test, call_guest_checks_the_stack_comes_back_exactly) {
    push_arguments({1, 2});
    EXPECT_TRUE(call_guest(removes_eight, 8));
    push_arguments({1, 2});
    EXPECT_FALSE(call_guest(forgets_arguments, 8));
}

TEST_F(game_fixture_test, preserved_names_the_changed_register) {
    ASSERT_TRUE(call_guest(clobbers_esi));
    const auto result = preserved({reg_ebx, reg_esi});
    EXPECT_FALSE(result);
    EXPECT_STREQ(result.message(), "registers changed: esi=00000000");
}

TEST_F(game_fixture_test, a_recording_double_records_and_removes_its_arguments) {
    recording_double callee(krnx::main, 8, [](const recorded_call&) { regs.eax = 99; });
    ASSERT_TRUE(call_guest(calls_main));  // balanced only when the double removed its 8 bytes
    ASSERT_EQ(callee.count(), 1u);
    EXPECT_EQ(callee.calls()[0].return_address, 0x401234u);
    EXPECT_EQ(callee.calls()[0].arguments[0], 0x22u);
    EXPECT_EQ(callee.calls()[0].arguments[1], 0x11u);
    EXPECT_EQ(callee.calls()[0].registers.eax, 7u);
    EXPECT_EQ(regs.eax, 99u);
    // Indirect calls reach the double too.
    push32(0x401300);
    call_indirect(krnx::main_address);
    EXPECT_EQ(callee.count(), 2u);
}

TEST_F(game_fixture_test, doubles_on_one_slot_ended_out_of_order_leave_the_real_function) {
    const recompiled_fn real = krnx::main;
    {
        auto first = std::make_unique<recording_double>(krnx::main);
        recording_double second(krnx::main, 8);
        first.reset();  // the one below goes first: the slot still reaches the one above
        ASSERT_TRUE(call_guest(calls_main));
        EXPECT_EQ(second.count(), 1u);
    }
    EXPECT_EQ(krnx::main, real);
    {
        recording_double first(krnx::main);
        auto second = std::make_unique<recording_double>(krnx::main);
        second.reset();
        EXPECT_NE(krnx::main, real);  // back to the first double
    }
    EXPECT_EQ(krnx::main, real);
}

TEST_F(game_fixture_test, the_snapshot_reports_writes_outside_the_expected_bytes) {
    fill_guest_memory(0x5a, 0x500000, 64);
    guest_memory_snapshot snapshot(0x400000, 0x700000);
    mem_write32(0x500010, 0x5a5a0000);  // two bytes really change
    mem_write8(0x500030, 0);
    mem_write8(0x600000, 1);
    EXPECT_EQ(snapshot.writes_outside({{0x500010, 4}}), "00500030+1, 00600000+1");
    EXPECT_EQ(snapshot.writes_outside({{0x500010, 4}, {0x500030, 1}, {0x600000, 1}}), "");
    write_guest_string(0x500040, "KRANX");
    EXPECT_EQ(read_guest_string(0x500040), "KRANX");
}

}  // namespace
