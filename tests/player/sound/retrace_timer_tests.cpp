// The retrace timer on the real interval timer, interrupt controller, DOS
// vectors and time slice with the fake clock: install and removal, the
// chained handler at the BIOS rate, clients at their own periods, removal
// moving the last client, rates, the inhibit flag, the re-phase step, and a
// close too many.
#include <vector>

#include "host/core/interrupts.h"
#include "host/devices/pit.h"
#include "player/main/entries.h"
#include "player/sound/entries.h"
#include "player/sound/retrace_timer_state.h"
#include "player/sound_cards/entries.h"
#include "tests/player/player_image.h"
#include "tests/player/screen/player_interrupts_fixture.h"
#include "tests/player/sound/register_checks.h"
#include "tests/support/runtime_doubles.h"

namespace {

using namespace zuzi;
using namespace retrace_timer_state;
namespace client = retrace_timer_client;

u32 state(u32 field) { return mem_read32(field); }
// `n` is the slot in the client table, not the order of adding: a removal can move a client to
// another slot, so the tests read by the slot they expect.
u32 countdown(u32 n) { return mem_read32(client::at(n) + client::countdown); }
u32 routine(u32 n) { return mem_read32(client::at(n) + client::routine); }

// A client on a slot of the program: each run noted with the interrupt it
// came in and the registers it was given; returns its period.
struct test_client {
    // The lambda captures `this` and keeps a reference to the fixture's counter, so the object
    // must stay where it was built and must not outlive the fixture. The period goes back in EAX,
    // where the timer's handler takes it to push the client's countdown forward.
    test_client(recompiled_fn& slot, u32 address, u32 period, const u32& interrupt)
        : address(address), calls(slot, 0, [this, period, &interrupt](const recorded_call& call) {
              runs.push_back(interrupt);
              seen.push_back(call.registers);
              regs.eax = period;
          }) {}
    u32 address;
    std::vector<u32> runs;
    std::vector<guest_registers> seen;
    // Declared last, so that `runs` and `seen` exist before the double is installed and are
    // destroyed after it.
    recording_double calls;
};

class retrace_timer_test : public player_interrupts_fixture {
protected:
    void SetUp() override {
        player_interrupts_fixture::SetUp();
        write_player_image_data();
    }
    // EAX is missing from the kept list, so the open may change it. A failed call ends this helper
    // but not the test that called it.
    void open() {
        const guest_registers before = regs;
        ASSERT_TRUE(call_guest(retrace_timer_open));
        EXPECT_TRUE(kept(before, {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    void close() {
        const guest_registers before = regs;
        ASSERT_TRUE(call_guest(retrace_timer_close));
        EXPECT_TRUE(kept(before, {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    // The address goes in and the answer comes out in EAX: 1 when the client was entered, 0 when
    // the table is full. `before` is taken after EAX is set, as part of the call's input.
    u32 add(u32 address) {
        regs.eax = address;
        const guest_registers before = regs;
        EXPECT_TRUE(call_guest(retrace_timer_add_client));
        EXPECT_TRUE(kept(before, {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
    // Answers 1 when the address was found and taken out, 0 when no slot holds it.
    u32 remove(u32 address) {
        regs.eax = address;
        const guest_registers before = regs;
        EXPECT_TRUE(call_guest(retrace_timer_remove_client));
        EXPECT_TRUE(kept(before, {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        return regs.eax;
    }
    // n interrupts, counted in `interrupt` (1 for the first after the open).
    void interrupts(u32 n) {
        // The counter moves before the interrupt runs, so a double called inside it notes the
        // number of the interrupt it is in. Running them one at a time keeps the two in step.
        for (u32 i = 0; i < n; ++i) {
            ++interrupt;
            run_timer_interrupts(1);
        }
    }
    static u32 eoi_count() {
        u32 n = 0;
        for (const port_write& w : writes_to(0x20)) n += w.value == 0x60;
        return n;
    }
    u32 interrupt = 0;
};

TEST_F(retrace_timer_test, the_first_open_installs_at_200_hz_and_the_last_close_restores_the_bios_rate) {
    open();
    EXPECT_EQ(get_pm_vector(8), retrace_timer_isr_address);
    EXPECT_EQ(mem_read32(saved_retrace_vector::offset), 0xFFFFFE08u) << "the host's default handler";
    // 1193181 / 200 = 5965.9, cut to 5965. That is 0x174D, sent to the PIT below as 4Dh and then
    // 17h after the mode byte 34h, which announces low byte first.
    EXPECT_EQ(state(divisor), 5965u);
    EXPECT_EQ(state(period), 5965u);
    EXPECT_EQ(state(restore_count), 0x10000u);
    EXPECT_EQ(state(client_count), 1u);
    EXPECT_EQ(routine(0), retrace_timer_chain_client_address);
    EXPECT_EQ(countdown(0), 0u);
    EXPECT_EQ(pit.divisor, 5965u);
    EXPECT_EQ(recorded_port_writes, (std::vector<port_write>{{0x43, 0x34, 0}, {0x40, 0x4d, 0}, {0x40, 0x17, 0}}));
    EXPECT_EQ(regs.if_, 1);

    // A second open and its close only count; the table stays.
    EXPECT_EQ(add(player_speaker_tick_address), 1u);
    recorded_port_writes.clear();
    open();
    EXPECT_EQ(state(open_count), 2u);
    EXPECT_EQ(state(client_count), 2u);
    close();
    EXPECT_TRUE(recorded_port_writes.empty());
    EXPECT_EQ(get_pm_vector(8), retrace_timer_isr_address);

    close();
    EXPECT_EQ(state(open_count), 0u);
    EXPECT_EQ(get_pm_vector(8), 0u) << "unhooked again";
    EXPECT_EQ(pit.divisor, 65536u);
    // The restore count of 65536 does not fit 16 bits; its low 16 bits are 0, which the PIT takes
    // as 65536, so both data bytes are 0.
    EXPECT_EQ(recorded_port_writes, (std::vector<port_write>{{0x43, 0x34, 0}, {0x40, 0, 0}, {0x40, 0, 0}}));
    EXPECT_EQ(regs.if_, 1);
    EXPECT_EQ(state(client_count), 2u) << "the removal keeps the table; the next install empties it";
    // Two clients were left over from the closed timer. The count of 1 afterwards shows the
    // install starting again with the chain client alone.
    open();
    EXPECT_EQ(state(client_count), 1u);
}

TEST_F(retrace_timer_test, a_close_below_0_prints_the_message_and_ends_the_program_with_minus_1) {
    message_doubles messages;
    // No open comes before this, so the close takes the count from 0 to -1. The message has to be
    // printed before the exit, and the exit code is that same -1.
    EXPECT_EQ(run_until_exit(retrace_timer_close), 0xFFFFFFFFu);
    ASSERT_EQ(messages.printf.count(), 1u);
    EXPECT_EQ(messages.printf.calls()[0].arguments[0], retrace_timer_close_message);
    EXPECT_EQ(player_image_text(retrace_timer_close_message), player_image::retrace_close_message);
    ASSERT_EQ(messages.exit.count(), 1u);
    EXPECT_EQ(messages.exit.calls()[0].registers.eax, 0xFFFFFFFFu);
    EXPECT_TRUE(recorded_port_writes.empty()) << "nothing removed";
}

TEST_F(retrace_timer_test, the_chained_handler_runs_at_once_and_then_once_per_65536_clocks_ending_its_interrupts) {
    // Any entry of the program stands for the handler vector 8 held.
    std::vector<u32> chained_at;
    // The handler is entered as if by an interrupt: above the return address lie CS and the flags,
    // the 8 bytes the double drops. Restoring argument 1 to the flags does the rest of what an
    // iret does.
    recording_double previous(print_usage, 8, [&](const recorded_call& call) {
        chained_at.push_back(interrupt);
        EXPECT_EQ(call.registers.if_, 0);
        EXPECT_EQ(call.return_address, retrace_timer_chain_client_address);
        popf_value(call.arguments[1]);  // its iret
    });
    // This must come before the open, which saves whatever vector 8 holds at that moment for
    // chaining and for the last close.
    set_pm_vector(8, print_usage_address);
    open();
    recorded_port_writes.clear();
    interrupts(1);
    // A client runs while its countdown is below 0. The chain client starts at 0, so the first
    // interrupt gives 0 - 5965 = -5965, one run, and 65536 added back leaves 59571.
    EXPECT_EQ(countdown(0), 59571u);
    EXPECT_EQ(eoi_count(), 0u) << "the chained handler ends the first interrupt";
    interrupts(1);
    EXPECT_EQ(eoi_count(), 1u);
    interrupts(38);
    // From 59571, nine more interrupts leave 5886 and the tenth gives -79, so number 11 chains and
    // 65457 is left. The shortfall is carried on, which puts the next ones at 22 and 33 with no
    // drift.
    EXPECT_EQ(chained_at, (std::vector<u32>{1, 11, 22, 33}));
    // The double sends no end-of-interrupt, so the 4 chained interrupts show none. Were the timer
    // to acknowledge those too, a real handler's interrupts would be ended twice.
    EXPECT_EQ(eoi_count(), 40u - 4u);
    close();
    EXPECT_EQ(get_pm_vector(8), print_usage_address) << "vector 8 as found";
}

TEST_F(retrace_timer_test, clients_run_at_their_own_periods_with_the_remainder_carried) {
    open();
    // The doubles have to be in place before the first interrupt, or the handler would run the
    // real routines. Which routine lends its slot does not matter, since the double replaces its
    // work and sets its period.
    test_client speaker(player_speaker_tick, player_speaker_tick_address, 5965, interrupt);
    test_client gus(player_gus_timer_tick, player_gus_timer_tick_address, 23850, interrupt);
    test_client fast(player_gus_convert_address16, player_gus_convert_address16_address, 2000, interrupt);
    EXPECT_EQ(add(speaker.address), 1u);
    EXPECT_EQ(add(gus.address), 1u);
    interrupts(12);
    std::vector<u32> every;
    for (u32 n = 1; n <= 12; ++n) every.push_back(n);
    EXPECT_EQ(speaker.runs, every) << "once per interrupt";
    // 23850 is 10 short of four timer periods. After the first run 17885 is left, interrupt 4
    // brings it to -10 and runs the client, and 23840 remains. The next runs come at -20 and -30,
    // still four interrupts apart.
    EXPECT_EQ(gus.runs, (std::vector<u32>{1, 4, 8, 12}));
    // Clients 1 and up get their index and 8 times it.
    EXPECT_EQ(speaker.seen[0].ecx, 1u);
    EXPECT_EQ(speaker.seen[0].eax, 8u);
    EXPECT_EQ(speaker.seen[0].ebx, 8u);
    EXPECT_EQ(gus.seen[0].edx, 16u);
    EXPECT_EQ(speaker.seen[0].if_, 0);
    EXPECT_EQ(speaker.seen[0].ds, 0x178);

    // A period below the timer's runs several times in one interrupt.
    EXPECT_EQ(add(fast.address), 1u);
    interrupts(2);
    // Interrupt 13 takes 0 to -5965; three runs of 2000 bring it to 35. Interrupt 14 takes that to
    // -5930, and three more runs leave the 70 checked in slot 3.
    EXPECT_EQ(fast.runs, (std::vector<u32>{13, 13, 13, 14, 14, 14}));
    EXPECT_EQ(countdown(3), 70u);
}

TEST_F(retrace_timer_test, removal_moves_the_last_client_with_its_countdown_and_a_full_table_refuses) {
    open();
    const u32 a = player_speaker_tick_address, b = player_gus_timer_tick_address, c = print_usage_address;
    for (const u32 r : {a, b, c}) EXPECT_EQ(add(r), 1u);
    mem_write32(client::at(3) + client::countdown, 1234);
    // The slots are now chain, a, b, c. Taking b out of slot 2 copies c there from slot 3 with its
    // 1234, so c keeps its phase; the order of the clients is not kept.
    EXPECT_EQ(remove(b), 1u);
    EXPECT_EQ(state(client_count), 3u);
    EXPECT_EQ(routine(1), a);
    EXPECT_EQ(routine(2), c);
    EXPECT_EQ(countdown(2), 1234u);
    EXPECT_EQ(remove(b), 0u) << "no longer there";
    // With c in the last slot, source and target of the move are the same. Only the count may
    // change.
    EXPECT_EQ(remove(c), 1u) << "the last one copied onto itself";
    EXPECT_EQ(state(client_count), 2u);
    // The first of two taken out: the second moves into its place.
    mem_write32(client::at(1) + client::countdown, 4321);
    // Slot 0 has no special standing: the chain client can be removed like the others, and when
    // added again it goes in behind a.
    EXPECT_EQ(remove(retrace_timer_chain_client_address), 1u);
    EXPECT_EQ(state(client_count), 1u);
    EXPECT_EQ(routine(0), a);
    EXPECT_EQ(countdown(0), 4321u);
    EXPECT_EQ(add(retrace_timer_chain_client_address), 1u);
    EXPECT_EQ(regs.if_, 1);
    // A caller may already have interrupts off. Turning them on at the end of the removal would
    // break that caller's protected stretch, even when nothing was found.
    regs.if_ = 0;
    EXPECT_EQ(remove(0x12345678), 0u);
    EXPECT_EQ(regs.if_, 0) << "the caller's flags come back";
    regs.if_ = 1;

    // 16 entries with the chain client: 14 more fit, the 15th does not.
    for (u32 i = 0; i < 14; ++i) EXPECT_EQ(add(a), 1u);
    guest_memory_snapshot snapshot;
    EXPECT_EQ(add(b), 0u);
    // A refused add must leave the table and the count as they were; just the stack may be
    // written.
    EXPECT_EQ(snapshot.writes_outside({guest_stack_area}), "");
    EXPECT_EQ(state(client_count), 16u);
}

// The inhibit flag keeps the timer as it stands: an open while it is set
// installs nothing, and the last close of an installed timer removes nothing.
TEST_F(retrace_timer_test, while_inhibited_the_opens_and_closes_only_count) {
    const auto set_inhibit = [](u32 value) {
        regs.eax = value;
        ASSERT_TRUE(call_guest(retrace_timer_set_inhibit));
    };
    // The flag is up before the first open, so the count goes 0, 1, 0 while the vector and the PIT
    // see nothing.
    set_inhibit(1);
    open();
    EXPECT_EQ(state(open_count), 1u);
    EXPECT_EQ(get_pm_vector(8), 0u) << "not installed";
    EXPECT_TRUE(recorded_port_writes.empty());
    close();
    EXPECT_EQ(state(open_count), 0u);
    EXPECT_EQ(get_pm_vector(8), 0u);
    EXPECT_TRUE(recorded_port_writes.empty()) << "nothing removed";

    set_inhibit(0);
    open();
    ASSERT_EQ(get_pm_vector(8), retrace_timer_isr_address);
    // Here the flag goes up after the install. The count still falls to 0, but the hook and the
    // 5965 divisor stay, so a count of 0 does not by itself mean that the timer is off.
    set_inhibit(1);
    recorded_port_writes.clear();
    close();
    EXPECT_EQ(state(open_count), 0u);
    EXPECT_EQ(get_pm_vector(8), retrace_timer_isr_address) << "still installed";
    EXPECT_EQ(pit.divisor, 5965u);
    EXPECT_TRUE(recorded_port_writes.empty());
}

TEST_F(retrace_timer_test, without_clients_every_interrupt_is_acknowledged) {
    open();
    // With the chain client gone no one else acknowledges the timer, and an unacknowledged
    // interrupt would block the ones after it. The handler has to do it even with an empty table.
    EXPECT_EQ(remove(retrace_timer_chain_client_address), 1u);
    recorded_port_writes.clear();
    interrupts(3);
    EXPECT_EQ(eoi_count(), 3u);
}

TEST_F(retrace_timer_test, the_handler_keeps_every_register_of_the_interrupted_code) {
    open();
    // Different values in the registers make a swapped pair show up, and the set direction flag
    // must come back as well.
    regs.eax = 0x11111111, regs.ebx = 0x22222222, regs.ecx = 0x33333333, regs.edx = 0x44444444;
    regs.esi = 0x55555555, regs.edi = 0x66666666, regs.ebp = 0x77777777, regs.df = 1;
    const guest_registers before = regs;
    // The first interrupt goes through the chained handler and the second does not, so both ways
    // out of the interrupt are covered.
    interrupts(2);
    EXPECT_EQ(regs.eax, before.eax);
    EXPECT_EQ(regs.ebx, before.ebx);
    EXPECT_EQ(regs.ecx, before.ecx);
    EXPECT_EQ(regs.edx, before.edx);
    EXPECT_EQ(regs.esi, before.esi);
    EXPECT_EQ(regs.edi, before.edi);
    EXPECT_EQ(regs.ebp, before.ebp);
    EXPECT_EQ(regs.esp, before.esp);
    EXPECT_EQ(regs.ds, before.ds);
    EXPECT_EQ(regs.es, before.es);
    EXPECT_EQ(regs.df, 1);
    EXPECT_EQ(regs.if_, 1);
}

TEST_F(retrace_timer_test, rates_set_divisor_and_period_unless_inhibited) {
    open();
    struct row {
        u32 rate, count, pit_divisor;
    };
    // 1193181 / 10 = 119318 is more than 16 bits hold, so the count becomes 0 and the PIT runs at
    // its slowest, 65536. `count` is what the timer stores, `pit_divisor` what the device makes of
    // it.
    for (const row& r : {row{200, 5965, 5965}, row{1193181, 1, 1}, row{10, 0, 65536}}) {
        SCOPED_TRACE(r.rate);
        recorded_port_writes.clear();
        regs.eax = r.rate;
        const guest_registers before = regs;
        ASSERT_TRUE(call_guest(retrace_timer_set_rate));
        EXPECT_TRUE(kept(before, {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(state(divisor), r.count);
        EXPECT_EQ(state(period), r.count);
        EXPECT_EQ(pit.divisor, r.pit_divisor);
        EXPECT_EQ(recorded_port_writes.size(), 3u);
        EXPECT_EQ(regs.if_, 1);
    }
    // With period 0 no countdown moves.
    mem_write32(client::at(0) + client::countdown, 100);
    recorded_port_writes.clear();
    interrupts(3);
    EXPECT_EQ(countdown(0), 100u);
    EXPECT_EQ(eoi_count(), 3u);

    // Negative values are stored as 0 and others as given, with the stored value returned in EAX.
    // The order matters: 3 comes last and leaves the flag set for the rate call below.
    for (const i32 value : {-5, 0, 3}) {
        regs.eax = static_cast<u32>(value);
        const guest_registers before = regs;
        ASSERT_TRUE(call_guest(retrace_timer_set_inhibit));
        EXPECT_TRUE(kept(before, {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        EXPECT_EQ(regs.eax, static_cast<u32>(value < 0 ? 0 : value));
        EXPECT_EQ(state(inhibit), regs.eax);
    }
    recorded_port_writes.clear();
    regs.eax = 200;
    ASSERT_TRUE(call_guest(retrace_timer_set_rate));
    // The divisor still holds the 0 from the rate of 10; a rate of 200 taken up would have made it
    // 5965.
    EXPECT_EQ(state(divisor), 0u) << "inhibited";
    EXPECT_TRUE(recorded_port_writes.empty());
}

TEST_F(retrace_timer_test, the_rephase_step_parks_the_pit_and_restarts_it_after_the_callback) {
    open();
    std::vector<std::string> order;
    recording_double before(player_gus_convert_address16, 0, [&](const recorded_call& call) {
        order.push_back("before");
        EXPECT_EQ(call.registers.if_, 0);
    });
    recording_double after(print_usage, 0, [&](const recorded_call&) { order.push_back("after"); });
    // One step in every 2 interrupts, so the four below give two steps and leave the counter back
    // at 0.
    mem_write32(resync_interval, 2);
    mem_write32(before_callback, player_gus_convert_address16_address);
    mem_write32(after_callback, print_usage_address);
    recorded_port_writes.clear();
    interrupts(4);
    EXPECT_EQ(order, (std::vector<std::string>{"before", "after", "before", "after"}));
    EXPECT_EQ(state(resync_counter), 0u);
    std::vector<port_write> pit_writes;
    // The end-of-interrupt writes to port 20h are recorded too and would stand between the PIT's
    // own, so they are left out.
    for (const port_write& w : recorded_port_writes)
        if (w.port == 0x40 || w.port == 0x43) pit_writes.push_back(w);
    // First count 0, the longest period, which holds off the next interrupt during the step; then
    // 5965 again, which starts a fresh period from that moment.
    const std::vector<port_write> one = {{0x43, 0x34, 0}, {0x40, 0, 0},    {0x40, 0, 0},
                                         {0x43, 0x34, 0}, {0x40, 0x4d, 0}, {0x40, 0x17, 0}};
    std::vector<port_write> two = one;
    two.insert(two.end(), one.begin(), one.end());
    EXPECT_EQ(pit_writes, two);
    EXPECT_EQ(pit.divisor, 5965u);

    // Without a before-callback the step waits for the retrace on port 3DAh.
    mem_write32(before_callback, 0);
    // The wait polls the status port until the retrace shows. If the clock stood still between
    // reads, the status would not change and the loop would not end.
    fake_clock_read_step = 100;  // the host clock moves on while the guest polls
    recorded_port_writes.clear();
    interrupts(2);
    // Two more interrupts make one more step. It adds just "after" to the four entries, since
    // there is no before-callback now.
    EXPECT_EQ(order.size(), 5u);
    EXPECT_EQ(order.back(), "after");
}

TEST_F(retrace_timer_test, the_retrace_wait_returns_in_the_retrace_and_colours_entry_0_when_asked) {
    fake_clock_read_step = 100;
    for (const u32 flag : {0u, 1u}) {
        SCOPED_TRACE(flag);
        mem_write32(raster_colour_flag, flag);
        recorded_port_writes.clear();
        // The marker fills the upper bytes of EAX, so the check below also shows that the status
        // byte comes back with them cleared.
        regs.eax = register_marker(reg_eax);
        const guest_registers before = regs;
        ASSERT_TRUE(call_guest(retrace_timer_wait_retrace));
        EXPECT_TRUE(kept(before, {reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
        // Bit 3 of the status on port 3DAh is the vertical retrace. The mask leaves the other low
        // bits free, as they may differ from read to read.
        EXPECT_EQ(regs.eax & 0xFFFFFF08u, 8u) << "the last status read, in the retrace";
        if (flag == 0) {
            EXPECT_TRUE(recorded_port_writes.empty());
        } else {
            // Port 3C8h selects palette entry 0 and three writes to 3C9h give red, green and blue
            // from 0 to 63: magenta first, then black again. The stretch shows on the screen as a
            // coloured band.
            EXPECT_EQ(recorded_port_writes, (std::vector<port_write>{{0x3c8, 0, 1},
                                                                     {0x3c9, 63, 1},
                                                                     {0x3c9, 0, 1},
                                                                     {0x3c9, 63, 1},
                                                                     {0x3c8, 0, 1},
                                                                     {0x3c9, 0, 1},
                                                                     {0x3c9, 0, 1},
                                                                     {0x3c9, 0, 1}}));
        }
    }
}

}  // namespace
