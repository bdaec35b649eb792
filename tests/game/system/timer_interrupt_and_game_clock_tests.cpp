// The game's timer on the real time slice, timer and interrupt controller
// with the fake clock: the game clock's steps, the chaining pattern, the
// EOIs, the handler's register contract, installing and removing.
#include <vector>

#include "game/system/entries.h"
#include "game/system/timer_state.h"
#include "host/core/descriptors.h"
#include "host/core/interrupts.h"
#include "host/core/ports.h"
#include "host/devices/pit.h"
#include "tests/support/runtime_doubles.h"
#include "tests/support/timed_game_fixture.h"

namespace {

// Each write is kept with the interrupt flag of that moment, so a test can tell whether interrupts
// were off while the timer was programmed.
struct port_write {
    u16 port;
    u32 value;
    u8 interrupt_flag;
    bool operator==(const port_write&) const = default;
};
// The port observer is a plain function without access to the fixture, so its records live at file
// scope and SetUp empties them for each test.
std::vector<port_write> port_writes;
std::vector<u32> eoi_at;  // the raw interrupt count at each EOI
void record_port_write(u32, u16 port, u32 value) {
    // Writing 20h to port 20h is the end-of-interrupt command to the interrupt controller. It goes
    // into its own list with the current interrupt count, which tells which interrupt it ended.
    if (port == 0x20 && value == 0x20) {
        eoi_at.push_back(mem_read32(timer_state::raw_interrupt_count));
        return;
    }
    port_writes.push_back({port, value, regs.if_});
}

class timer_test : public timed_game_fixture {
protected:
    void SetUp() override {
        timed_game_fixture::SetUp();
        port_writes.clear();
        eoi_at.clear();
        // Hooked up after the base set-up, so port writes made there are not recorded.
        set_port_observer(record_port_write);
    }
    void TearDown() override {
        set_port_observer(nullptr);
        timed_game_fixture::TearDown();
    }
    void install() {
        ASSERT_TRUE(call_guest(krnx::install_timer));
        // Drops the writes that set the rate, so a test sees only those that follow.
        port_writes.clear();
    }
    static u32 clock() { return mem_read32(timer_state::game_clock); }

    interrupt_doubles runtime;
    message_doubles messages;
};

TEST_F(timer_test, install_starts_the_clock_hooks_vector_8_and_sets_72_hz) {
    // All four counters start with junk, so the zeros below prove that the install clears them.
    mem_write32(timer_state::game_clock, 777);
    mem_write32(timer_state::raw_interrupt_count, 99);
    mem_write32(timer_state::clock_fraction, 0x1234);
    mem_write32(timer_state::chaining_fraction, 0x5678);
    guest_memory_snapshot snapshot(0x400000, 0x700000);
    ASSERT_TRUE(call_guest(krnx::install_timer));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_edi, reg_esi, reg_ebp}));

    EXPECT_EQ(mem_read32(timer_state::game_clock), 0u);
    EXPECT_EQ(mem_read32(timer_state::raw_interrupt_count), 0u);
    EXPECT_EQ(mem_read32(timer_state::clock_fraction), 0u);
    EXPECT_EQ(mem_read32(timer_state::chaining_fraction), 0u);
    // Steps are fractions of 65536 per interrupt. 45511 / 65536 is 50/72, which gives about 50
    // clock ticks a second at 72 interrupts. 16657 / 65536 passes on about 18.3 interrupts a
    // second, close to the BIOS rate of 18.2.
    EXPECT_EQ(mem_read32(timer_state::clock_step), 45511u);
    EXPECT_EQ(mem_read32(timer_state::chaining_step), 16657u);
    EXPECT_EQ(mem_read32(timer_state::timer_handler_vector), krnx::timer_isr_address);
    // A vector is stored as a 32-bit offset followed by a 16-bit selector.
    EXPECT_EQ(mem_read16(timer_state::timer_handler_vector + 4), flat_code_selector);
    // The previous vector is the host's default of 08h, from the DPMI host.
    EXPECT_EQ(mem_read32(timer_state::previous_int8_vector), 0xFFFFFE08u);
    EXPECT_EQ(mem_read16(timer_state::previous_int8_vector + 4), flat_code_selector);
    EXPECT_EQ(get_pm_vector(8), krnx::timer_isr_address);
    EXPECT_EQ(pit.divisor, 16546u);
    // 36h selects channel 0, low byte then high byte, square wave. The divisor 16546 is 40A2h, so
    // A2h goes first. The third field shows interrupts off for each write, as an interrupt between
    // the two halves could disturb the pair.
    EXPECT_EQ(port_writes, (std::vector<port_write>{{0x43, 0x36, 0}, {0x40, 0xA2, 0}, {0x40, 0x40, 0}}));
    EXPECT_EQ(regs.if_, 1) << "the interrupt flag comes back";
    EXPECT_EQ(snapshot.writes_outside({{timer_state::first, timer_state::size}, {regs.esp - 64, 64}}), "");
}

TEST_F(timer_test, set_timer_rate_writes_the_divisor_with_interrupts_off_and_puts_the_flag_back) {
    // Both states are tried because the routine must restore the flag it found, not simply switch
    // interrupts on.
    for (u8 interrupt_flag : {0, 1}) {
        port_writes.clear();
        regs.if_ = interrupt_flag;
        // Only the low half is the divisor; ABCDh must have no effect.
        regs.eax = 0xABCD1234;
        ASSERT_TRUE(call_guest(krnx::set_timer_rate));
        EXPECT_TRUE(preserved({reg_ebx, reg_edx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.if_, interrupt_flag);
        EXPECT_EQ(port_writes, (std::vector<port_write>{{0x43, 0x36, 0}, {0x40, 0x34, 0}, {0x40, 0x12, 0}}));
        EXPECT_EQ(pit.divisor, 0x1234u);
    }
}

TEST_F(timer_test, interrupts_through_the_time_slice_step_the_clock_and_chain_one_in_four) {
    install();
    // After n interrupts since the install the clock is floor(n x 45511 / 65536).
    struct {
        u32 interrupts;
        u32 clock;
    } const steps[] = {{1, 0}, {2, 1}, {3, 2}, {4, 2}, {72, 49}, {73, 50}};
    u32 done = 0;
    for (const auto& s : steps) {
        // The table counts from the install, so only the difference to the previous row is run.
        run_timer_interrupts(s.interrupts - done);
        done = s.interrupts;
        EXPECT_EQ(mem_read32(timer_state::raw_interrupt_count), s.interrupts);
        EXPECT_EQ(clock(), s.clock) << "after " << s.interrupts << " interrupts";
        // The fraction keeps what the clock has not yet counted: 4 x 45511 = 182044 = 2 x 65536 +
        // 50972, so the clock shows 2 and the fraction 50972.
        EXPECT_EQ(mem_read32(timer_state::clock_fraction), (s.interrupts * 45511u) & 0xFFFF);
    }
    EXPECT_EQ(50972u, (4u * 45511u) & 0xFFFF);

    // The handler's own EOI ends every interrupt that is not passed on; the
    // others go to the saved vector whenever floor(n x 16657 / 65536) steps up:
    // first the 4th.
    std::vector<u32> chained, ended;
    // An interrupt is passed on when the sum's upper half steps up: 3 x 16657 = 49971 is still
    // below 65536, while 4 x 16657 = 66628 is above it.
    for (u32 n = 1; n <= 73; ++n) ((n * 16657u) >> 16 != ((n - 1) * 16657u) >> 16 ? chained : ended).push_back(n);
    EXPECT_EQ(chained.front(), 4u);
    EXPECT_EQ(eoi_at, ended);
    ASSERT_EQ(runtime.chain.count(), chained.size());
    for (const recorded_call& call : runtime.chain.calls()) {
        // The saved vector is handed over with its offset in EAX and its selector in DX; the upper
        // half of EDX is left out of the check.
        EXPECT_EQ(call.registers.eax, 0xFFFFFE08u);
        EXPECT_EQ(lo16(call.registers.edx), flat_code_selector);
        EXPECT_EQ(call.return_address, krnx::timer_isr_address);
    }
    EXPECT_EQ(runtime.load_data_segment.count(), 73u);
    EXPECT_EQ(interrupt_jump_depth(), 0u);
}

TEST_F(timer_test, the_interrupted_code_gets_every_register_back_on_both_paths) {
    install();
    // EAX needs its marker again, because preserved() below also checks it.
    regs.eax = register_marker(reg_eax);  // install_timer's own result
    // The segment registers get selectors an interrupted program might hold, so the handler has to
    // load its own data segment and then put these back.
    load_seg(seg_ds, flat_data2_selector);
    load_seg(seg_es, psp_selector);
    load_seg(seg_fs, environment_selector);
    load_seg(seg_gs, bios_data_selector);
    regs.cf = 1, regs.zf = 0, regs.sf = 1, regs.of = 1, regs.df = 1;
    const guest_registers before = regs;
    const u32 flags_before = pushf_value();
    // Eight interrupts cover both ways out of the handler: six end with its own EOI and two go on
    // to the saved vector.
    for (u32 n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        run_timer_interrupts(1);
        EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.esp, before.esp);
        EXPECT_EQ(pushf_value(), flags_before);
        EXPECT_EQ(regs.ds, flat_data2_selector);
        EXPECT_EQ(regs.es, psp_selector);
        EXPECT_EQ(regs.fs, environment_selector);
        EXPECT_EQ(regs.gs, bios_data_selector);
        EXPECT_EQ(regs.ds_base, before.ds_base);
        EXPECT_EQ(regs.es_base, before.es_base);
    }
    EXPECT_EQ(runtime.chain.count(), 2u);  // the 4th and the 8th
}

TEST_F(timer_test, over_65536_interrupts_the_clock_gains_45511_and_16657_are_passed_on) {
    install();
    // The handler is entered directly, without running the fake clock. After 65536 rounds each sum
    // is an exact multiple of 65536, so the counts equal the steps and both fractions return to 0.
    for (u32 n = 0; n < 65536; ++n) deliver_int(krnx::timer_isr_address);
    EXPECT_EQ(clock(), 45511u);
    EXPECT_EQ(runtime.chain.count(), 16657u);
    EXPECT_EQ(eoi_at.size(), 65536u - 16657u);
    EXPECT_EQ(mem_read32(timer_state::clock_fraction), 0u);
    EXPECT_EQ(mem_read32(timer_state::chaining_fraction), 0u);
}

TEST_F(timer_test, remove_puts_the_vector_and_the_bios_rate_back_and_a_new_install_starts_at_0) {
    install();
    run_timer_interrupts(10);
    // 10 x 45511 = 455110, which holds 65536 six times.
    ASSERT_EQ(clock(), 6u);
    ASSERT_TRUE(call_guest(krnx::remove_timer));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(get_pm_vector(8), 0u) << "the default handler again";
    EXPECT_EQ(port_writes, (std::vector<port_write>{{0x43, 0x36, 0}, {0x40, 0, 0}, {0x40, 0, 0}}));
    // The timer chip takes a divisor of 0 as 65536, the BIOS rate of about 18.2 Hz.
    EXPECT_EQ(pit.divisor, 65536u);
    // Not installed: the clock keeps its value and stands still.
    run_timer_interrupts(10);
    EXPECT_EQ(clock(), 6u);
    EXPECT_EQ(mem_read32(timer_state::raw_interrupt_count), 10u);

    install();
    EXPECT_EQ(clock(), 0u);
    // The second install finds the host's default vector again and not the game's own handler,
    // which would otherwise chain to itself.
    EXPECT_EQ(mem_read32(timer_state::previous_int8_vector), 0xFFFFFE08u);
    run_timer_interrupts(3);
    EXPECT_EQ(clock(), 2u);
}

}  // namespace
