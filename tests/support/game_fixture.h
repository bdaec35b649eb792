#pragma once
// The test base of the recompiled functions.
//
//   class draw_frame_test : public game_fixture {};     // KRNX.EXE by default
//   TEST_F(draw_frame_test, ...) {
//       mem_write32(creature_record::at(3) + creature_record::x, 0x1234);
//       recording_double callee(krnx::draw_view);       // records, removes nothing
//       guest_memory_snapshot snapshot;                  // after the inputs are written
//       ASSERT_TRUE(call_guest(krnx::draw_frame));
//       EXPECT_TRUE(preserved({reg_ebx, reg_esi, reg_edi, reg_ebp}));
//       EXPECT_EQ(snapshot.writes_outside({{0x627542, 172}}), "");
//   }
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/core/process.h"
#include "host/core/recompiled.h"
#include "tests/support/guest_memory.h"

// Register markers: every general register starts with its own value, so a
// test sees which registers a function changed.
enum guest_register_name { reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp, reg_esp };
u32 register_marker(guest_register_name r);
u32& register_of(guest_register_name r);
const char* register_label(guest_register_name r);
// The given registers (every general register but ESP unless named) back at
// their markers, as before a fresh call.
void reset_register_markers(std::initializer_list<guest_register_name> which = {reg_eax, reg_ebx, reg_ecx, reg_edx,
                                                                                reg_esi, reg_edi, reg_ebp});

// The return address call_guest pushes (never an entry of either program).
constexpr u32 test_return_address = 0x00badd00;

// Fresh zeroed guest memory as the current process's memory, the program's
// real entry table, flat selectors (CS 170h; DS, ES, SS 178h with base 0),
// marker values in every general register and ESP at the program's stack.
// The descriptor table is reset, the cycle budget is large (no time slice).
class game_fixture : public ::testing::Test {
protected:
    explicit game_fixture(const program_record& program);
    game_fixture();  // KRNX.EXE (kranx_game_test_support)
    void SetUp() override;
    void TearDown() override;

    const program_record& program_;
    process_record process_{};
};

// The player's tests: the same with ZUZI.EXE's record.
class player_fixture : public game_fixture {
protected:
    player_fixture();
};

// Pushes test_return_address, runs the function, and checks that ESP comes
// back exactly: above the return address by stack_argument_bytes (the callee
// removes its own arguments) and that the return address was removed.
::testing::AssertionResult call_guest(recompiled_fn function, u32 stack_argument_bytes = 0);

// Each named register still holds its marker (the contract "preserves ...").
::testing::AssertionResult preserved(std::initializer_list<guest_register_name> names);

// Pushes u32 stack arguments in the order given (the first pushed first), as
// a caller does before the call.
void push_arguments(std::initializer_list<u32> values);

// ---- doubles ---------------------------------------------------------------

// The registers and the pushed return address a double saw at one call.
struct recorded_call {
    guest_registers registers;
    u32 return_address;
    u32 arguments[8];  // the u32s above the return address, first argument at [0]
};

// Puts a recording double into a slot for its lifetime. Each call records the
// registers and the return address, runs the behaviour (when given) and
// returns as the callee does: the return address and stack_argument_bytes
// removed.
class recording_double {
public:
    using behaviour = std::function<void(const recorded_call&)>;
    explicit recording_double(recompiled_fn& slot, u32 stack_argument_bytes = 0, behaviour run = {});
    ~recording_double();
    recording_double(const recording_double&) = delete;
    recording_double& operator=(const recording_double&) = delete;

    const std::vector<recorded_call>& calls() const { return calls_; }
    u32 count() const { return static_cast<u32>(calls_.size()); }

    void enter();  // called through the slot

private:
    recompiled_fn& slot_;
    recompiled_fn saved_;
    u32 stack_argument_bytes_;
    behaviour run_;
    std::vector<recorded_call> calls_;
    int index_;
};

// Puts a recording double into a slot that runs the slot's real function at
// each call, on the caller's registers, return address and stack arguments
// where the caller put them (the real function removes them itself). `before`
// runs first and leaves the registers as they came; `after` runs once the real
// function has returned, on the registers it left. Each behaviour reads its
// own call, also when the real function enters the slot again.
class pass_through {
public:
    explicit pass_through(recompiled_fn& slot, recording_double::behaviour before = {},
                          recording_double::behaviour after = {});
    u32 count() const { return double_.count(); }
    const std::vector<recorded_call>& calls() const { return double_.calls(); }

private:
    recompiled_fn real_;
    recording_double double_;
};

// ---- guest memory ----------------------------------------------------------

// A copy of guest memory [first, end) taken when constructed; writes_outside
// lists, as text, every byte range changed since then that lies outside the
// expected ranges ("" when none).
struct guest_range {
    u32 address;
    u32 size;
};
class guest_memory_snapshot {
public:
    explicit guest_memory_snapshot(u32 first = 0, u32 end = guest_memory_size);
    std::string writes_outside(std::initializer_list<guest_range> expected) const;
    std::string writes_outside(const std::vector<guest_range>& expected) const;

private:
    u32 first_;
    std::vector<u8> bytes_;
};
