#include "tests/host/core/test_programs.h"

#include <cstring>

#include "host/core/descriptors.h"
#include "host/core/interrupts.h"
#include "host/core/ports.h"
#include "host/core/time_slice.h"
#include "host/dos/dos_state.h"
#include "host/shell/platform.h"
#include "tests/support/fake_clock.h"

run_scenario scenario = run_scenario::exit_from_entry;
child_scenario child_behaviour = child_scenario::write_and_exit;
run_observation observed;

namespace {
constexpr u32 timer_handler_address = 0x401200;
constexpr u32 child_timer_handler_address = 0x401300;
constexpr u32 bios_tick_count = 0x46C;

// int n as recompiled code issues it.
void guest_int(u8 number) { soft_int(number); }

void dos_exit(u8 code) {
    regs.eax = 0x4C00u | code;
    guest_int(0x21);
}

// Hooks a protected-mode vector with DPMI 0205h.
void hook_vector(u8 vector, u32 handler) {
    regs.eax = 0x0205;
    regs.ebx = vector;
    regs.ecx = 0x170;
    regs.edx = handler;
    guest_int(0x31);
}

// DPMI 0501h: a block of extended memory; its linear address.
u32 allocate_dpmi_block(u32 size) {
    regs.eax = 0x0501;
    regs.ebx = size >> 16;
    regs.ecx = size & 0xFFFF;
    guest_int(0x31);
    return (regs.ebx & 0xFFFF) << 16 | (regs.ecx & 0xFFFF);
}

void put_guest_string(u32 address, const char* text) {
    do mem_write8(address++, static_cast<u8>(*text));
    while (*text++);
}

// int 21h 4Bh of D:\FMV\CHILD.EXE with a tail, the way the run-time's spawn does it.
void spawn_child() {
    put_guest_string(0x410100, "D:\\FMV\\CHILD.EXE");
    const char tail[] = " /child";
    mem_write8(0x410200, sizeof tail - 1);
    for (u32 i = 0; i < sizeof tail - 1; ++i) mem_write8(0x410201 + i, static_cast<u8>(tail[i]));
    mem_write32(0x410300 + 0x06, 0x410200);
    mem_write16(0x410300 + 0x0A, 0x178);
    load_seg(0, 0x178);  // ES
    regs.eax = 0x4B00;
    regs.edx = 0x410100;
    regs.ebx = 0x410300;
    observed.before_child = regs;
    guest_int(0x21);
}

// A back-edge with the budget used up: one time slice.
void next_slice() {
    cycle_budget = 1;
    back_edge();
}

// One slice per step of the fake clock, until `done` says so.
template <typename done_test>
void spin(u64 step, done_test done) {
    while (!done()) {
        fake_clock_now += step;
        next_slice();
    }
}

void program_timer(u16 divisor) {
    port_out8(0x43, 0x36);
    port_out8(0x40, static_cast<u8>(divisor));
    port_out8(0x40, static_cast<u8>(divisor >> 8));
}

void full_run() {
    observed.fixed_pointer = mem_read32(0x400100);
    hook_vector(0x08, timer_handler_address);
    spin(1000, [] { return observed.timer_calls >= 5; });

    const u32 first_block = allocate_dpmi_block(0x10000);
    observed.dpmi_block_expected = first_block + 0x10000;
    regs.eax = 0x0000;  // DPMI: one descriptor of the parent's own
    regs.ecx = 1;
    guest_int(0x31);
    static descriptor_entry descriptors_before[descriptor_count];
    std::memcpy(descriptors_before, descriptor_table, sizeof descriptor_table);
    dos.dta = 0x410400;
    observed.dta_before = dos.dta;
    regs.esi = 0x51515151;
    regs.ebp = 0x0BB0;
    spawn_child();
    observed.dta_after = dos.dta;
    observed.descriptors_kept = std::memcmp(descriptors_before, descriptor_table, sizeof descriptor_table) == 0;
    observed.after_child = regs;
    observed.byte_1800 = mem_read8(0x1800);
    observed.byte_2200 = mem_read8(0x2200);
    regs.eax = 0x4D00;
    guest_int(0x21);
    observed.child_exit_code = regs.eax & 0xFFFF;
    observed.dpmi_block_after_child = allocate_dpmi_block(0x10000);
    dos_exit(42);
}

void timer_stall() {
    hook_vector(0x08, timer_handler_address);
    restart_time_slice_clocks();
    fake_clock_now += 1000000;
    for (int slice = 0; slice < 20; ++slice) {
        const u32 calls_before = observed.timer_calls;
        next_slice();
        const u32 delivered = observed.timer_calls - calls_before;
        if (delivered) ++observed.slices_with_delivery;
        if (delivered > observed.most_per_slice) observed.most_per_slice = delivered;
    }
    dos_exit(0);
}

void timer_rate() {
    program_timer(16546);  // 1193182 / 16546 = 72.113 Hz
    hook_vector(0x08, timer_handler_address);
    restart_time_slice_clocks();
    observed.timer_calls = 0;
    const u32 ticks_before = mem_read32(bios_tick_count);
    const u64 end = fake_clock_now + 10000000;
    while (fake_clock_now < end) {
        fake_clock_now += 100;
        next_slice();
    }
    observed.bios_ticks = mem_read32(bios_tick_count) - ticks_before;
    dos_exit(0);
}

void spin_on_clock() {
    hook_vector(0x08, timer_handler_address);
    const u64 end = fake_clock_now + 1000000;
    fake_clock_read_step = 2;  // the guest does nothing else between readings
    while (fake_clock_now < end) back_edge();
    dos_exit(0);
}
}  // namespace

GUEST_FUNCTION(test_leaf) {
    regs.ebx = mem_read32(regs.esp);
    guest_return();
}

GUEST_FUNCTION(test_add_one) {
    regs.eax += 1;
    guest_call(test_leaf, 0x401008);
    guest_return(4);
}

GUEST_FUNCTION(test_shared) { regs.ecx = 0x5A5A; }

// TEST.EXE's start-up entry.
GUEST_FUNCTION(test_main) {
    observed.at_entry = regs;
    switch (scenario) {
        case run_scenario::exit_from_entry: regs.eax = 0x1234; return;
        case run_scenario::full_run: full_run(); return;
        case run_scenario::timer_stall: timer_stall(); return;
        case run_scenario::timer_rate: timer_rate(); return;
        case run_scenario::spin_on_clock: spin_on_clock(); return;
        case run_scenario::quit_in_child:
        case run_scenario::exit_in_handler:
            hook_vector(0x08, timer_handler_address);
            spawn_child();
            observed.timer_calls = 0;
            spin(1000, [] { return observed.timer_calls >= 3; });
            dos_exit(42);
            return;
    }
}

// TEST.EXE's timer handler: counts and acknowledges the interrupt controller.
GUEST_FUNCTION(test_timer_handler) {
    ++observed.timer_calls;
    port_out8(0x20, 0x20);
    iret();
}

// CHILD.EXE's start-up entry.
GUEST_FUNCTION(child_main) {
    switch (child_behaviour) {
        case child_scenario::write_and_exit:
            mem_write8(0x1800, 0xC1);
            mem_write8(0x2200, 0xC2);
            allocate_dpmi_block(0x20000);
            regs.eax = 0x0000;  // a descriptor of the child's
            regs.ecx = 4;
            guest_int(0x31);
            dos.dta = 0x2080 + 0x100;
            regs.esi = 0xDEAD;
            regs.ebp = 0xBEEF;
            dos_exit(3);
            return;
        case child_scenario::spin_until_quit:
            request_quit();
            for (;;) back_edge();
        case child_scenario::exit_in_timer_handler:
            hook_vector(0x08, child_timer_handler_address);
            for (;;) {
                fake_clock_now += 1000;
                next_slice();
            }
    }
}

// CHILD.EXE's timer handler: ends the child from inside the interrupt.
GUEST_FUNCTION(child_timer_handler) { dos_exit(5); }

namespace {
const entry_record test_entries[] = {
    {0x401000, &test_add_one}, {0x401100, &test_leaf},          {timer_handler_address, &test_timer_handler},
    {0x402000, &test_shared},  {0x43a564, &test_main},
};
const entry_record child_entries[] = {
    {0x400001, &test_shared},
    {child_timer_handler_address, &child_timer_handler},
    {0x4126f0, &child_main},
};
}  // namespace

char test_program_sha1[41] = "not computed";
char test_child_program_sha1[41] = "not computed";

program_record test_program = {"TEST.EXE", test_program_sha1, 0x43a564, 0x500000, test_entries,
                               sizeof test_entries / sizeof test_entries[0]};
program_record test_child_program = {"CHILD.EXE", test_child_program_sha1, 0x4126f0, 0x480000, child_entries,
                                     sizeof child_entries / sizeof child_entries[0]};

const dos_program_row dos_program_table[] = {
    {"C:\\BIN\\TEST.EXE", &test_program},
    {"D:\\FMV\\CHILD.EXE", &test_child_program},
};
const u32 dos_program_count = 2;
