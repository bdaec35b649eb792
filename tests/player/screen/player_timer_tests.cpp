// The player timer on the real interval timer, interrupt controller, DOS
// vectors and time slice with the fake clock: opens and closes, the halving
// of long divisors, the frame callback's cadence, the chaining to the
// handler it replaced, the handler's register contract, and the helpers.
#include <algorithm>
#include <bit>
#include <limits>
#include <vector>

#include "host/core/descriptors.h"
#include "host/core/interrupts.h"
#include "host/core/time_slice.h"
#include "host/devices/pit.h"
#include "player/main/entries.h"
#include "player/screen/entries.h"
#include "player/screen/player_timer_state.h"
#include "tests/player/screen/player_interrupts_fixture.h"
#include "tests/support/runtime_doubles.h"

namespace {

using namespace zuzi;

// The selector expected beside the saved offset when vector 8 still belongs to the host's default
// handler.
constexpr u32 bios_selector = flat_code_selector;

u32 state(u32 field) { return mem_read32(field); }

class player_timer_test : public player_interrupts_fixture {
protected:
    // Opens the timer and then drops the port writes of the install, so a test's recorded writes
    // start with its own actions. A failed ASSERT leaves only this helper, not the test that
    // called it.
    void open() {
        ASSERT_TRUE(call_guest(open_player_timer));
        recorded_port_writes.clear();
    }
    // set_player_timer_divisor with d; its result.
    u32 set_divisor(u32 d) {
        regs.eax = d;
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(call_guest(set_player_timer_divisor));
        return regs.eax;
    }
    void set_callback(u32 address) {
        regs.eax = address;
        EXPECT_TRUE(call_guest(set_player_timer_callback));
    }
    // Counts the writes of 60h to port 20h since the record was last cleared. 60h is the specific
    // end of interrupt for IRQ 0, so an acknowledgement of another line, such as the keyboard's
    // 61h, is not counted.
    static u32 eoi_count() {
        u32 n = 0;
        for (const port_write& w : writes_to(0x20)) n += w.value == 0x60;
        return n;
    }
};

TEST_F(player_timer_test, two_opens_count_the_second_close_restores_and_a_third_close_exits_with_minus_1) {
    ASSERT_TRUE(call_guest(open_player_timer));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(state(player_timer_state::open_count), 1u);
    EXPECT_EQ(get_pm_vector(8), player_timer_isr_address);
    EXPECT_EQ(mem_read32(old_timer_vector::offset), 0xFFFFFE08u) << "the host's default handler";
    EXPECT_EQ(mem_read16(old_timer_vector::selector), bios_selector);
    EXPECT_EQ(state(player_timer_state::pit_divisor), 47727u);
    // The divisor to put back is held as the full 65536. Only its low 16 bits reach the port, so
    // the last close writes two zero bytes, which the timer counts as 65536.
    EXPECT_EQ(state(player_timer_state::restore_divisor), 0x10000u);
    EXPECT_EQ(pit.divisor, 47727u);
    // 47727 = BA6Fh in mode 34h, with interrupts off; on again afterwards.
    EXPECT_EQ(recorded_port_writes, (std::vector<port_write>{{0x43, 0x34, 0}, {0x40, 0x6F, 0}, {0x40, 0xBA, 0}}));
    EXPECT_EQ(regs.if_, 1);

    recorded_port_writes.clear();
    ASSERT_TRUE(call_guest(open_player_timer));
    EXPECT_EQ(state(player_timer_state::open_count), 2u);
    ASSERT_TRUE(call_guest(close_player_timer));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(state(player_timer_state::open_count), 1u);
    // Must stay empty over both calls: only the step from 0 to 1 programs the timer and only the
    // step from 1 to 0 restores it. A nested user therefore can't disturb the rate of the outer
    // one.
    EXPECT_TRUE(recorded_port_writes.empty()) << "the inner open and close only count";
    EXPECT_EQ(get_pm_vector(8), player_timer_isr_address);

    ASSERT_TRUE(call_guest(close_player_timer));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(state(player_timer_state::open_count), 0u);
    EXPECT_EQ(get_pm_vector(8), 0u) << "vector 8 unhooked again";
    EXPECT_EQ(recorded_port_writes, (std::vector<port_write>{{0x43, 0x34, 0}, {0x40, 0x00, 0}, {0x40, 0x00, 0}}));
    EXPECT_EQ(pit.divisor, 65536u);
    EXPECT_EQ(regs.if_, 1);

    recorded_port_writes.clear();
    // Doubles for printf and exit, so that the fatal path can be followed to its end and its calls
    // examined.
    message_doubles messages;
    EXPECT_EQ(run_until_exit(close_player_timer), 0xFFFFFFFFu);
    ASSERT_EQ(messages.printf.count(), 1u);
    EXPECT_EQ(messages.printf.calls()[0].arguments[0], player_timer_image::close_error_message);
    EXPECT_EQ(messages.printf.calls()[0].return_address, close_player_timer_address);
    ASSERT_EQ(messages.exit.count(), 1u);
    EXPECT_EQ(messages.exit.calls()[0].registers.eax, 0xFFFFFFFFu);
    // Both stack pointers are taken at entry to the callee. The 4 bytes between them are printf's
    // single argument, which the caller pops; the exit code travels in EAX and needs no stack.
    EXPECT_EQ(messages.exit.calls()[0].registers.esp, messages.printf.calls()[0].registers.esp + 4)
        << "the format removed before the exit";
    // The count is lowered before it is tested, so the failing close leaves 0 - 1 = FFFFFFFFh
    // behind.
    EXPECT_EQ(state(player_timer_state::open_count), 0xFFFFFFFFu);
    EXPECT_TRUE(recorded_port_writes.empty()) << "nothing removed a second time";
}

TEST_F(player_timer_test, the_first_ticks_after_the_install_pass_three_interrupts_on_and_end_the_fourth) {
    open();
    // Each tick subtracts 47727 from a 16-bit accumulator that starts at 0. A borrow passes the
    // tick on to the old handler: 0 - 47727 wraps to 17809, then 35618, then 53427. The fourth,
    // 53427 - 47727 = 5700, borrows nothing, so the player's handler ends that interrupt itself.
    const u32 accumulators[] = {17809, 35618, 53427, 5700};
    // Running totals, not counts per tick: a tick that is passed on adds no end of interrupt from
    // the player's handler.
    const u32 eois[] = {0, 0, 0, 1};
    for (u32 n = 0; n < 4; ++n) {
        SCOPED_TRACE(n + 1);
        run_timer_interrupts(1);
        EXPECT_EQ(state(player_timer_state::chain_accumulator), accumulators[n]);
        EXPECT_EQ(eoi_count(), eois[n]);
    }
    EXPECT_EQ(writes_to(0x20).size(), 1u) << "no other command reached the interrupt controller";
    EXPECT_EQ(interrupt_jump_depth(), 0u);
}

TEST_F(player_timer_test, the_replaced_handler_runs_as_an_interrupt_once_per_65536_input_clocks) {
    // Any entry of the program stands for the handler found in vector 8.
    std::vector<u32> chained_at;
    u32 tick = 0;
    // The old handler is entered with an interrupt frame: the return address, then CS and the
    // flags. The 8 covers those last two dwords, which an interrupt return would also take off the
    // stack, and the lambda restores the flags from the second.
    recording_double previous(print_usage, 8, [&](const recorded_call& call) {
        chained_at.push_back(tick);
        popf_value(call.arguments[1]);  // its iret
    });
    // Has to come before the open, which saves whatever vector 8 holds at that moment as the
    // handler to chain to.
    set_pm_vector(8, print_usage_address);
    open();
    EXPECT_EQ(mem_read32(old_timer_vector::offset), print_usage_address);

    std::vector<u32> expected, ended;
    // A model of the handler's 16-bit subtraction in a wider signed type, where the borrow shows
    // as a negative value. Over the 40 ticks it borrows 30 times, so 30 ticks are chained and 10
    // are ended by the player.
    i64 accumulator = 0;
    for (tick = 1; tick <= 40; ++tick) {
        accumulator -= 47727;
        if (accumulator < 0) {
            accumulator += 65536;
            expected.push_back(tick);
        } else {
            ended.push_back(tick);
        }
        const u32 eoi_before = eoi_count();
        run_timer_interrupts(1);
        // Exactly one party finishes each interrupt. On a chained tick the player's handler must
        // send nothing, since that is left to the old handler, and this double sends nothing
        // either, hence 0.
        EXPECT_EQ(eoi_count() - eoi_before, chained_at.empty() || chained_at.back() != tick ? 1u : 0u);
    }
    EXPECT_EQ(chained_at, expected);
    EXPECT_EQ(eoi_count(), ended.size());
    for (const recorded_call& call : previous.calls()) {
        EXPECT_EQ(call.return_address, player_chain_old_timer_address);
        EXPECT_EQ(call.arguments[0], regs.cs);
        // Bit 200h is the interrupt flag in the pushed flags image.
        EXPECT_EQ(call.arguments[1] & 0x200u, 0u) << "pushed with interrupts off, as in the interrupt";
        EXPECT_EQ(call.registers.if_, 0);
        EXPECT_EQ(call.registers.ds, 0x178);
    }

    // Over 65536 ticks the 16-bit steps add up exactly: 47727 calls, and the
    // accumulator is back where it was.
    chained_at.clear();
    const u32 start = state(player_timer_state::chain_accumulator);
    // Calls the handler directly, without moving the clock. 65536 steps of 47727 come to 47727
    // whole wraps of 65536, so neither the call count nor the final accumulator depends on where
    // the accumulator started.
    for (u32 n = 0; n < 65536; ++n) deliver_int(player_timer_isr_address);
    EXPECT_EQ(chained_at.size(), 47727u);
    EXPECT_EQ(state(player_timer_state::chain_accumulator), start);
}

TEST_F(player_timer_test, long_divisors_are_halved_and_the_reload_keeps_the_frame_period) {
    open();
    struct row {
        u32 divisor, programmed, reload, pit_divisor;
    };
    // A divisor above 65536 is halved, dropping the odd bit, until it fits, and the reload is 2^n
    // - 1 for n halvings. 20002h goes to 10001h and then 8000h, giving reload 3. 596590 goes to
    // 298295, 149147, 74573 and 37286, giving reload 15. Exactly 10000h still fits and is left
    // alone.
    const row rows[] = {
        {0x10000, 0x10000, 0, 65536},
        {0x10001, 0x8000, 1, 0x8000},
        {0x20001, 0x10000, 1, 65536},
        {0x20002, 0x8000, 3, 0x8000},
        {47727, 47727, 0, 47727},
        {596590, 37286, 15, 37286},
        {0, 0, 0, 65536},  // nothing halved; the timer takes 0 as 65536
    };
    for (const row& r : rows) {
        for (u8 interrupt_flag : {0, 1}) {
            SCOPED_TRACE(testing::Message() << std::hex << r.divisor << " IF " << int(interrupt_flag));
            recorded_port_writes.clear();
            // An arbitrary nonzero value that shows the call leaves the countdown alone; a new
            // divisor changes the reload, not the frame already being counted down.
            mem_write32(player_timer_state::frame_countdown, 5);
            // Both states are tried because the setter must return the flag as it found it,
            // although the count bytes go out with interrupts off.
            regs.if_ = interrupt_flag;
            EXPECT_EQ(set_divisor(r.divisor), r.programmed);
            EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
            EXPECT_EQ(regs.if_, interrupt_flag);
            EXPECT_EQ(state(player_timer_state::pit_divisor), r.programmed);
            EXPECT_EQ(state(player_timer_state::frame_reload), r.reload);
            EXPECT_EQ(state(player_timer_state::frame_countdown), 5u) << "the countdown runs on";
            // Two count bytes back to back, no mode byte, interrupts off.
            EXPECT_EQ(recorded_port_writes,
                      (std::vector<port_write>{{0x40, r.programmed & 0xFF, 0}, {0x40, (r.programmed >> 8) & 0xFF, 0}}));
            EXPECT_EQ(pit.divisor, r.pit_divisor);
        }
    }
}

TEST_F(player_timer_test, the_frame_callback_runs_on_the_first_tick_and_then_every_2_to_the_n_ticks) {
    open();
    std::vector<u32> called_at;
    u32 tick = 0;
    recording_double callback(frame_tick, 0, [&](const recorded_call&) { called_at.push_back(tick); });
    struct row {
        u32 divisor, every;
    };
    for (const row& r : {row{0x10000, 1}, row{0x10001, 2}, row{0x20002, 4}, row{4 * 47727, 4}, row{47727, 1}}) {
        SCOPED_TRACE(r.divisor);
        called_at.clear();
        // Setting a divisor doesn't reset the countdown, so a rest from the previous row would
        // delay the first call. At 0 the callback runs on the very next tick, and then the reload
        // sets the spacing.
        mem_write32(player_timer_state::frame_countdown, 0);
        const u32 programmed = set_divisor(r.divisor);
        // The product needs 64 bits: 65536 * 1000000 is far beyond a u32.
        EXPECT_EQ(pit_period_us(), static_cast<u32>(u64{programmed} * 1000000 / pit_input_hz))
            << "the timer ticks at the halved divisor";
        set_callback(frame_tick_address);
        for (tick = 1; tick <= 16; ++tick) run_timer_interrupts(1);
        std::vector<u32> expected;
        // With a spacing of 4 the calls fall on ticks 1, 5, 9 and 13.
        for (u32 t = 1; t <= 16; t += r.every) expected.push_back(t);
        EXPECT_EQ(called_at, expected);
    }
    for (const recorded_call& call : callback.calls()) {
        EXPECT_EQ(call.return_address, player_timer_tick_address);
        EXPECT_EQ(call.registers.if_, 1) << "the callback runs with interrupts enabled";
        EXPECT_EQ(call.registers.ds, 0x178);
        EXPECT_EQ(call.registers.es, 0x178);
        EXPECT_EQ(call.registers.fs, 0x178);
        EXPECT_EQ(call.registers.df, 0);
    }

    // Without a callback the countdown stands still.
    set_callback(0);
    // Five ticks would carry a running countdown past zero, so an unchanged 3 shows that address 0
    // skips the counting as well as the call.
    mem_write32(player_timer_state::frame_countdown, 3);
    run_timer_interrupts(5);
    EXPECT_EQ(state(player_timer_state::frame_countdown), 3u);
    // The sum of the calls in the five rows above, 48; the five ticks without a callback add none.
    EXPECT_EQ(callback.count(), 16u + 8 + 4 + 4 + 16);
}

TEST_F(player_timer_test, a_long_frame_callback_is_not_interrupted_by_the_next_tick) {
    open();
    set_divisor(0x10000);  // a callback on every tick
    int depth = 0, deepest = 0;
    u32 runs = 0;
    recording_double callback(frame_tick, 0, [&](const recorded_call&) {
        // Entry and exit are counted so that a nested call would raise the deepest level to 2. The
        // callback runs with the interrupt flag set, so the flag alone would not keep the next
        // tick out.
        deepest = std::max(deepest, ++depth);
        // Three periods pass while the first frame decodes; its loops reach
        // the time slice, which delivers nothing inside an interrupt.
        if (runs++ == 0) {
            for (int i = 0; i < 3; ++i) {
                fake_clock_now += pit_period_us();
                time_slice();
            }
        }
        --depth;
    });
    set_callback(frame_tick_address);
    run_timer_interrupts(1);
    EXPECT_EQ(callback.count(), 1u);
    // Once the body has returned, the ticks that fell due come one a slice.
    for (int i = 0; i < 3; ++i) time_slice();
    // One call from the first tick and three from the ticks that fell due during it: they are held
    // back, not lost.
    EXPECT_EQ(callback.count(), 4u);
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(interrupt_depth, 0);
}

TEST_F(player_timer_test, the_interrupted_code_gets_every_register_back_on_both_paths) {
    open();
    regs.eax = register_marker(reg_eax);
    load_seg(seg_ds, flat_data2_selector);
    load_seg(seg_es, psp_selector);
    load_seg(seg_fs, environment_selector);
    load_seg(seg_gs, bios_data_selector);
    regs.cf = 1, regs.zf = 0, regs.sf = 1, regs.of = 1, regs.df = 1;
    const guest_registers before = regs;
    // Taken before the two setter calls below, so the comparison after each tick also requires
    // those calls to leave the flags as they were.
    const u32 flags_before = pushf_value();
    recording_double callback(frame_tick);
    set_divisor(47727);
    set_callback(frame_tick_address);
    // The setters take their argument in EAX, so the marker has to be put back before the first
    // tick.
    regs.eax = register_marker(reg_eax);
    for (u32 n = 1; n <= 4; ++n) {  // three passed on, the fourth ended here
        SCOPED_TRACE(n);
        run_timer_interrupts(1);
        EXPECT_TRUE(preserved({reg_eax, reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.esp, before.esp);
        EXPECT_EQ(pushf_value(), flags_before);
        EXPECT_EQ(regs.ds, flat_data2_selector);
        EXPECT_EQ(regs.es, psp_selector);
        EXPECT_EQ(regs.fs, environment_selector);
        EXPECT_EQ(regs.gs, bios_data_selector);
        EXPECT_EQ(regs.es_base, before.es_base);
        EXPECT_EQ(regs.gs_base, before.gs_base);
    }
    EXPECT_EQ(eoi_count(), 1u);
    // The divisor 47727 needs no halving, so the reload is 0 and the callback runs on every tick,
    // whichever way that tick ends.
    ASSERT_EQ(callback.count(), 4u);
    EXPECT_EQ(callback.calls()[0].registers.ds, 0x178);
    EXPECT_EQ(callback.calls()[0].registers.es, 0x178);
    EXPECT_EQ(callback.calls()[0].registers.fs, 0x178);
    // The handler loads its own data selector into DS, ES and FS only, so a callback can't count
    // on GS.
    EXPECT_EQ(callback.calls()[0].registers.gs, bios_data_selector) << "GS as the interrupted code had it";
    EXPECT_EQ(interrupt_jump_depth(), 0u);
}

TEST_F(player_timer_test, remove_gives_the_interrupt_flag_back_as_it_found_it) {
    for (u8 interrupt_flag : {0, 1}) {
        SCOPED_TRACE(int(interrupt_flag));
        open();
        // Set after the open, which leaves interrupts on. Programming the timer also ends with
        // them on, so the removal has to restore the flag itself for the 0 case to hold.
        regs.if_ = interrupt_flag;
        ASSERT_TRUE(call_guest(remove_player_timer));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.if_, interrupt_flag);
        EXPECT_EQ(recorded_port_writes, (std::vector<port_write>{{0x43, 0x34, 0}, {0x40, 0, 0}, {0x40, 0, 0}}));
        EXPECT_EQ(get_pm_vector(8), 0u);
        // The removal is called directly, past the close that does the counting. Without this
        // reset the second round's open would only raise the count and install nothing.
        mem_write32(player_timer_state::open_count, 0);
    }
}

TEST_F(player_timer_test, channel_0_programming_with_and_without_the_mode_byte) {
    struct row {
        recompiled_fn* function;
        u32 divisor;
        std::vector<port_write> writes;
        u32 pit_divisor;
    };
    // Only the low 16 bits are sent, low byte first: ABCD1234h goes out as 34h and 12h. The first
    // 34h in a row with three writes is the mode byte for port 43h, not part of the count.
    const row rows[] = {
        {&player_program_pit, 0xABCD1234, {{0x43, 0x34, 0}, {0x40, 0x34, 0}, {0x40, 0x12, 0}}, 0x1234},
        {&player_load_pit_count, 0x5678, {{0x40, 0x78, 0}, {0x40, 0x56, 0}}, 0x5678},
        {&player_program_pit, 0, {{0x43, 0x34, 0}, {0x40, 0, 0}, {0x40, 0, 0}}, 65536},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.divisor);
        recorded_port_writes.clear();
        // Starts with interrupts off to show that these two routines turn them on rather than
        // restore them, so a caller that needs them off must save the flag.
        regs.if_ = 0;
        regs.eax = r.divisor;
        const i32 budget = cycle_budget;
        ASSERT_TRUE(call_guest(*r.function));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, (r.divisor >> 8) & 0xFF) << "the high byte";
        EXPECT_EQ(regs.if_, 1) << "interrupts on afterwards";
        EXPECT_EQ(recorded_port_writes, r.writes);
        EXPECT_EQ(pit.divisor, r.pit_divisor);
        // Loading the count alone takes one unit from the cycle budget; programming with the mode
        // byte takes none.
        EXPECT_EQ(budget - cycle_budget, r.function == &player_load_pit_count ? 1 : 0);
    }
}

TEST_F(player_timer_test, rates_to_divisors) {
    struct row {
        u32 rate, divisor;
    };
    // An integer division that drops the remainder: 1193180 / 11 gives 108470. A rate above the
    // input clock gives 0, which the timer itself would take as 65536, its slowest rate.
    for (const row& r : {row{25, 47727}, row{1, 1193180}, row{11, 108470}, row{1193181, 0}, row{0xFFFFFFFF, 0}}) {
        SCOPED_TRACE(r.rate);
        regs.eax = r.rate;
        ASSERT_TRUE(call_guest(player_pit_divisor_for_hz));
        EXPECT_EQ(regs.eax, r.divisor);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }

    // From a frame rate as a double, against the image's input rate.
    const double input_rate = 1193180.0;
    // The rate is stored as the bits of a double in two dwords, the low one at the lower address.
    const u64 bits = std::bit_cast<u64>(input_rate);
    mem_write32(player_timer_image::input_clock_rate, static_cast<u32>(bits));
    mem_write32(player_timer_image::input_clock_rate + 4, static_cast<u32>(bits >> 32));
    struct frame_row {
        double rate;
        u32 divisor;
    };
    // The quotient is converted to a 64-bit integer and its low dword returned. For 1/4096 it is
    // 4887265280, which leaves 592297984 after 2^32 is taken off. Truncation turns -47727.2 into
    // -47727, not -47728. An infinity or a NaN gives 8000000000000000h, whose low dword is 0.
    const frame_row frame_rows[] = {
        {25.0, 47727},
        {11.0, 108470},  // 108470.9: toward zero whatever the rounding mode
        {29.97, 39812},
        {1.0 / 4096, static_cast<u32>(1193180ull * 4096)},  // the low dword of the 64-bit integer
        {-25.0, static_cast<u32>(-47727)},
        {0.0, 0},  // an infinite quotient: the integer indefinite
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const frame_row& r : frame_rows) {
        SCOPED_TRACE(r.rate);
        // A value already on the x87 stack, at a position other than the empty one, so that an
        // unbalanced push or pop or an overwritten slot would show.
        regs.fpu.top = 5;
        regs.fpu.slots[5] = 777.0;
        const u64 rate_bits = std::bit_cast<u64>(r.rate);
        // The high dword is pushed first, so that the double lies in memory with its low dword at
        // the lower address.
        push_arguments({static_cast<u32>(rate_bits >> 32), static_cast<u32>(rate_bits)});
        ASSERT_TRUE(call_guest(player_timer_divisor, 8));
        EXPECT_EQ(regs.eax, r.divisor);
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.fpu.top, 5u) << "the x87 stack as it was";
        EXPECT_EQ(regs.fpu.slots[5], 777.0);
        // 037Fh rounds to nearest, so truncating needs another mode for a moment; left in place,
        // that mode would change later floating-point results in the caller.
        EXPECT_EQ(regs.fpu.control, 0x037F) << "the rounding mode put back";
    }
}

// On Windows the fatal error waits in its message box, so the death test
// runs on the native side only.
#if !defined(_WIN32)
using player_timer_death_test = player_timer_test;

TEST_F(player_timer_death_test, a_rate_of_0_hz_is_a_divide_error) {
    // This style runs the test again from its start in a new process, so the child doesn't depend
    // on threads or locks copied by a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    regs.eax = 0;
    EXPECT_EXIT((void)call_guest(player_pit_divisor_for_hz), ::testing::ExitedWithCode(3), "divide error");
}
#endif

TEST_F(player_timer_test, the_callback_address_is_stored_and_every_register_kept) {
    // The address is only stored here: the timer is not open and no tick runs, so nothing calls
    // it.
    regs.eax = frame_tick_synced_address;
    ASSERT_TRUE(call_guest(set_player_timer_callback));
    EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    EXPECT_EQ(regs.eax, frame_tick_synced_address);
    EXPECT_EQ(state(player_timer_state::frame_callback), frame_tick_synced_address);
}

}  // namespace
