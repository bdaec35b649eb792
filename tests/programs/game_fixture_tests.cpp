// The test base itself: a wrong ESP, a clobbered register, a stray write and
// a double's record are each caught.
#include "programs/program_records.h"
#include "tests/support/game_fixture.h"

#include <memory>
#include <vector>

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

// What a real function found on the stack and in EAX at its entry.
struct entry_seen {
    u32 return_address, first_argument, second_argument, eax;
};
std::vector<entry_seen> entries_seen;

// Takes two stack arguments and removes them, and leaves EAX and ESI changed.
recompiled_fn takes_two_arguments = [] {
    entries_seen.push_back({mem_read32(regs.esp), mem_read32(regs.esp + 4), mem_read32(regs.esp + 8), regs.eax});
    regs.eax = 0x5555;
    regs.esi = 0x6666;
    guest_return(8);
};

// Takes one stack argument, its depth, and while EAX counts calls to go,
// enters its own slot once more at depth + 1; gives its depth in EAX.
recompiled_fn enters_itself = [] {
    const u32 depth = mem_read32(regs.esp + 4);
    if (regs.eax != 0) {
        --regs.eax;
        push32(depth + 1);
        guest_call(krnx::main, 0x401250);
    }
    regs.eax = depth;
    guest_return(4);
};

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

TEST_F(game_fixture_test, a_pass_through_runs_the_real_function_where_the_caller_called_it) {
    entries_seen.clear();
    function_double real(krnx::main, takes_two_arguments);  // the slot's real function
    u32 eax_before = 0, eax_after = 0, esi_after = 0, esp_after = 0;
    pass_through watched(
        krnx::main, [&](const recorded_call&) { eax_before = regs.eax; },
        [&](const recorded_call&) {
            eax_after = regs.eax;
            esi_after = regs.esi;
            esp_after = regs.esp;
        });
    // Balanced only when the real function removed the two arguments and
    // nothing else came off the stack.
    ASSERT_TRUE(call_guest(calls_main));
    ASSERT_EQ(entries_seen.size(), 1u);
    EXPECT_EQ(entries_seen[0].return_address, 0x401234u);
    EXPECT_EQ(entries_seen[0].first_argument, 0x22u);
    EXPECT_EQ(entries_seen[0].second_argument, 0x11u);
    EXPECT_EQ(entries_seen[0].eax, 7u);
    ASSERT_EQ(watched.count(), 1u);
    const recorded_call& call = watched.calls()[0];
    EXPECT_EQ(call.return_address, 0x401234u);
    EXPECT_EQ(call.arguments[0], 0x22u);
    EXPECT_EQ(call.arguments[1], 0x11u);
    EXPECT_EQ(eax_before, 7u);
    // `after` and the caller see the registers the real function left, ESP
    // with the return address and the arguments removed.
    EXPECT_EQ(eax_after, 0x5555u);
    EXPECT_EQ(esi_after, 0x6666u);
    EXPECT_EQ(esp_after, call.registers.esp + 4 + 8);
    EXPECT_EQ(regs.eax, 0x5555u);
    EXPECT_EQ(regs.esi, 0x6666u);
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_edi, reg_ebp}));
}

TEST_F(game_fixture_test, each_after_of_a_re_entered_pass_through_reads_its_own_call) {
    function_double real(krnx::main, enters_itself);
    struct after_seen {
        u32 depth, calls_to_go, return_address, result;
    };
    std::vector<after_seen> afters;
    pass_through watched(krnx::main, {}, [&](const recorded_call& call) {
        afters.push_back({call.arguments[0], call.registers.eax, call.return_address, regs.eax});
    });
    constexpr u32 calls = 20;  // enough for the records to move several times
    push_arguments({0});
    regs.eax = calls;
    ASSERT_TRUE(call_guest(krnx::main, 4));
    EXPECT_EQ(regs.eax, 0u);
    ASSERT_EQ(watched.count(), calls + 1);
    ASSERT_EQ(afters.size(), calls + 1);
    for (u32 k = 0; k <= calls; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(watched.calls()[k].arguments[0], k);  // records in the order entered
        const after_seen& seen = afters[k];             // the innermost returns first
        const u32 depth = calls - k;
        EXPECT_EQ(seen.depth, depth);
        EXPECT_EQ(seen.calls_to_go, calls - depth);
        EXPECT_EQ(seen.return_address, depth == 0 ? test_return_address : 0x401250u);
        EXPECT_EQ(seen.result, depth);
    }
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
