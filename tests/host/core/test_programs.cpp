/*
 * Plays a parent and a child guest program as hand-written C++ functions that reach the host as a
 * guest does, through registers, guest memory, ports and software interrupts. A test picks the
 * parent's part with `scenario` and the child's with `child_behaviour`, lets the entry functions
 * run, and then reads `observed`, `exec_results` or `handler_seen`. Parent and child write into
 * the same `observed`, so what the child finds can be compared with what the parent noted before
 * the spawn. Time is the fake clock: most loops here move it on and then give up a time slice, in
 * which timer interrupts arrive. The tables at the end tie guest addresses to functions and DOS
 * paths to program records.
 */
#include "tests/host/core/test_programs.h"

#include <cstring>

#include "host/core/descriptors.h"
#include "host/core/interrupts.h"
#include "host/core/ports.h"
#include "host/core/time_slice.h"
#include "host/devices/keyboard.h"
#include "host/dos/dos_state.h"
#include "host/shell/platform.h"
#include "programs/program_records.h"
#include "tests/support/fake_clock.h"
#include "tests/support/guest_calls.h"
#include "tests/support/guest_memory.h"

run_scenario scenario = run_scenario::exit_from_entry;
child_scenario child_behaviour = child_scenario::write_and_exit;
// The functions below mostly add to the counters in here and do not clear the structure as a
// whole, so a test that compares totals has to start from an empty one. The same holds for
// `exec_results`, which is only appended to, and for `handler_seen`.
run_observation observed;
std::vector<exec_request> exec_requests;
std::vector<exec_result> exec_results;
u32 chain_target = 0;
u32 nesting_target = 0;
bool quit_in_busy_handler = false;
handler_observation handler_seen;

namespace {
constexpr u32 timer_handler_address = test_timer_handler_address;
constexpr u32 child_timer_handler_address = 0x401300;
constexpr u32 bios_tick_count = 0x46C;

// DPMI 0501h: a block of extended memory; its linear address.
u32 allocate_dpmi_block(u32 size) {
    regs.eax = 0x0501;
    // DPMI passes 32-bit sizes and addresses as two 16-bit halves, BX high and CX low: a size of
    // 20000h goes in as BX = 2, CX = 0, and the address comes back the same way.
    regs.ebx = size >> 16;
    regs.ecx = size & 0xFFFF;
    guest_int(0x31);
    return (regs.ebx & 0xFFFF) << 16 | (regs.ecx & 0xFFFF);
}

// The registers and memory of int 21h 4Bh the way the run-time's spawn sets
// them: the path at 410100h, the tail (count byte and characters, at most 255)
// at 410200h, the parameter block at 410300h reached through ES:EBX. Notes the
// BIOS data area as the child should find it.
void prepare_exec(const char* path, const std::string& tail, int count) {
    write_guest_string(0x410100, path);
    mem_write8(0x410200, static_cast<u32>(count < 0 ? tail.size() : count));
    // The limit of 255 keeps a long tail out of the parameter block: the last character lands at
    // 410201h + 254 = 4102FFh, just below 410300h. A `count` that differs from the tail's length
    // changes only the count byte, not the characters written.
    for (u32 i = 0; i < tail.size() && i < 255; ++i) mem_write8(0x410201 + i, static_cast<u8>(tail[i]));
    mem_write32(0x410300 + 0x06, 0x410200);
    mem_write16(0x410300 + 0x0A, 0x178);
    load_seg(0, 0x178);  // ES
    regs.eax = 0x4B00;
    regs.edx = 0x410100;
    regs.ebx = 0x410300;
    for (u32 i = 0; i < 256; ++i) observed.parent_bios_area[i] = static_cast<u8>(mem_read8(0x400 + i));
}

// int 21h 4Bh of D:\FMV\CHILD.EXE with a tail.
void spawn_child() {
    prepare_exec("D:\\FMV\\CHILD.EXE", " /child", -1);
    observed.before_child = regs;
    guest_int(0x21);
}

void run_exec_requests() {
    hook_vector(0x08, timer_handler_address);  // so that the children's unhooked vectors mean something
    observed.parent_block_before = read_guest_text(0x1000, 0x1100);
    for (const exec_request& request : exec_requests) {
        // Cleared for each request, because a refused 4Bh runs no child and would otherwise report
        // what the previous child left here.
        observed.child_ran = false;
        observed.child_tail.clear();
        observed.child_path.clear();
        prepare_exec(request.path.c_str(), request.tail, request.count);
        guest_int(0x21);
        exec_result result{};
        // Carry and AX have to be saved before 4Dh is called, which returns its own result in AX.
        // 4Dh is called even when the spawn was refused.
        result.cf = regs.cf;
        result.ax = lo16(regs.eax);
        regs.eax = 0x4D00;
        guest_int(0x21);
        result.return_code = lo16(regs.eax);
        result.child_ran = observed.child_ran;
        result.child_tail = observed.child_tail;
        result.child_tail_ends_in_cr = observed.child_tail_ends_in_cr;
        result.child_path = observed.child_path;
        exec_results.push_back(result);
    }
    observed.parent_block_after = read_guest_text(0x1000, 0x1100);
    dos_exit(0);
}

// What CHILD.EXE finds when it starts.
void note_child_start() {
    observed.child_ran = true;
    const u32 length = mem_read8(0x2080);
    observed.child_tail = read_guest_text(0x2081, length);
    observed.child_tail_ends_in_cr = mem_read8(0x2081 + length) == 0x0D;
    // The environment strings are taken to fill exactly 66h bytes, so that the program path starts
    // at 1000h + 66h = 1066h. A change in the environment given to the child moves both numbers.
    observed.child_environment = read_guest_text(0x1000, 0x66);
    observed.child_path = read_guest_string(0x1066);
    observed.child_vector_08 = get_pm_vector(0x08);
    bool same = true;
    for (u32 i = 0; i < 256; ++i) same = same && mem_read8(0x400 + i) == observed.parent_bios_area[i];
    observed.child_bios_area_as_parent = same;
}

// DPMI 0100h: a DOS block of this many paragraphs filled with a byte; its
// linear address, 0 when refused.
u32 allocate_dos_block(u32 paragraphs, u8 fill) {
    regs.eax = 0x0100;
    regs.ebx = paragraphs;
    guest_int(0x31);
    if (regs.cf) return 0;
    // AX is a real-mode segment, so its linear address is 16 times as large: segment 0250h starts
    // at 2500h. A refused request has already left, since AX then holds an error code.
    const u32 start = lo16(regs.eax) * 16u;
    for (u32 i = 0; i < paragraphs * 16; ++i) mem_write8(start + i, fill);
    return start;
}

// A back-edge with the budget used up: one time slice.
void next_slice() {
    cycle_budget = 1;
    back_edge();
}

// One slice per step of the fake clock, until `done` says so.
template <typename done_test>
void spin(u64 step, done_test done) {
    // The condition is tested before the clock moves, so one that already holds costs no slice.
    // Nothing else ends the loop: `done` has to wait for something that a slice brings about.
    while (!done()) {
        fake_clock_now += step;
        next_slice();
    }
}

void program_timer(u16 divisor) {
    // Command 36h selects channel 0 with the low byte of the divisor first, then the high byte.
    // 16546 is 40A2h and goes out as A2h, then 40h.
    port_out8(0x43, 0x36);
    port_out8(0x40, static_cast<u8>(divisor));
    port_out8(0x40, static_cast<u8>(divisor >> 8));
}

void full_run() {
    observed.fixed_pointer = mem_read32(0x400100);
    hook_vector(0x08, timer_handler_address);
    spin(1000, [] { return observed.timer_calls >= 5; });

    const u32 first_block = allocate_dpmi_block(0x10000);
    // The next block should follow this one directly. The child allocates 20000h bytes of its own,
    // so the parent's next block lands here only if the child's memory was given back when it
    // ended.
    observed.dpmi_block_expected = first_block + 0x10000;
    const u32 dos_block = allocate_dos_block(0x100, 0xA5);
    regs.eax = 0x0000;  // DPMI: one descriptor of the parent's own
    regs.ecx = 1;
    guest_int(0x31);
    static descriptor_entry descriptors_before[descriptor_count];
    // The copy is taken after the parent has allocated its own descriptor and before the child
    // allocates four, so the comparison afterwards shows both a lost parent descriptor and one the
    // child left behind.
    std::memcpy(descriptors_before, descriptor_table, sizeof descriptor_table);
    dos.dta = 0x410400;
    observed.dta_before = dos.dta;
    // Marker values: the child leaves DEADh in ESI and BEEFh in EBP, so registers that were not
    // restored show up in `after_child`.
    regs.esi = 0x51515151;
    regs.ebp = 0x0BB0;
    spawn_child();
    observed.dta_after = dos.dta;
    observed.descriptors_kept = std::memcmp(descriptors_before, descriptor_table, sizeof descriptor_table) == 0;
    // Saved before the 4Dh call below changes the registers. `before_child` was taken after the
    // spawn's own registers were set, so it includes those.
    observed.after_child = regs;
    observed.byte_1800 = mem_read8(0x1800);
    observed.byte_2200 = mem_read8(0x2200);
    regs.eax = 0x4D00;
    guest_int(0x21);
    observed.child_exit_code = regs.eax & 0xFFFF;
    observed.dpmi_block_after_child = allocate_dpmi_block(0x10000);
    // True only if the block was granted; the loop can only turn it false. The block is 100h
    // paragraphs, or 1000h bytes, and the child fills the DOS memory it gets with C3h, so any
    // overlap breaks the A5h pattern.
    observed.dos_block_kept = dos_block != 0;
    for (u32 i = 0; i < 0x1000; ++i)
        if (mem_read8(dos_block + i) != 0xA5) observed.dos_block_kept = false;
    dos_exit(42);
}

void timer_stall() {
    hook_vector(0x08, timer_handler_address);
    restart_time_slice_clocks();
    // The clock jumps once, by a second, and the loop does not move it again, so the deliveries it
    // counts come from the backlog.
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
    // Restarted after the divisor is written, so that the first interrupt is timed with the new
    // period. In 10 s about 721 timer interrupts fall due, but only about 182 BIOS ticks of 54925
    // us, as those do not follow the divisor.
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

void print_and_fail() {
    const char text[] = "Kranx Medley\r\nno mouse driver found\r\n";
    write_guest_string(0x410100, text);
    regs.eax = 0x4000;
    regs.ebx = 1;
    // The terminating zero is not part of the output: the array has 38 bytes and 37 are written.
    regs.ecx = sizeof text - 1;
    regs.edx = 0x410100;
    guest_int(0x21);
    dos_exit(2);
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
    // 401008h is the return address left on the guest stack, which `test_leaf` reads from [ESP]
    // before it returns; EBX therefore ends up as 401008h.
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
            // Counting starts again after the child, so the parent goes on to exit 42 only once
            // its own handler has been reached three more times, although the child may have put
            // its handler in the same vector.
            observed.timer_calls = 0;
            spin(1000, [] { return observed.timer_calls >= 3; });
            dos_exit(42);
            return;
        case run_scenario::exec_requests: run_exec_requests(); return;
        case run_scenario::print_and_fail: print_and_fail(); return;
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
            // Has to come first: the writes, allocations and DTA change below would alter what the
            // child is meant to report about its start.
            note_child_start();
            mem_write8(0x1800, 0xC1);
            mem_write8(0x2200, 0xC2);
            allocate_dpmi_block(0x20000);
            // All the DOS memory it can get, filled.
            regs.eax = 0x0100;
            // FFFFh paragraphs is more than DOS memory can hold, so the call fails and returns the
            // largest free block in BX. The second request asks for exactly that many.
            regs.ebx = 0xFFFF;
            guest_int(0x31);
            observed.child_dos_block = allocate_dos_block(lo16(regs.ebx), 0xC3);
            observed.child_dos_bytes = lo16(regs.ebx) * 16u;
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
            // The loop has no exit of its own. It ends when a slice delivers the timer interrupt
            // and `child_timer_handler` calls `dos_exit` without an iret; at divisor 65536 that
            // takes about 55 rounds of 1 ms.
            for (;;) {
                fake_clock_now += 1000;
                next_slice();
            }
    }
}

// CHILD.EXE's timer handler: ends the child from inside the interrupt.
GUEST_FUNCTION(child_timer_handler) { dos_exit(5); }

// Chains to `chain_target` the way the game's handlers do: push the selector
// and the saved vector, far return.
GUEST_FUNCTION(test_chaining_handler) {
    ++handler_seen.calls;
    handler_seen.port60 = port_in8(0x60);
    // The selector goes first so that the offset is on top for the far return. The interrupt frame
    // stays beneath the two, so an iret in the chained handler goes straight back to the
    // interrupted code.
    push32(0x170);
    push32(chain_target);
    far_return(0);
    ++handler_seen.ran_past_chain;
    iret();
}

// Calls `chain_target` as a saved vector (pushf, far call), then acknowledges
// the interrupt and returns itself.
GUEST_FUNCTION(test_calling_handler) {
    ++handler_seen.calls;
    handler_seen.port60 = port_in8(0x60);
    // Flags, selector and return address (401220h + 18h = 401238h) form the frame that an iret
    // takes off, so the called handler can end as if it had been interrupted into.
    push32(pushf_value());
    push32(0x170);
    push32(test_calling_handler_address + 0x18);
    call_indirect_int(chain_target);
    ++handler_seen.returned_from_call;
    port_out8(0x20, 0x20);
    iret();
}

// Delivers itself again until `nesting_target` deliveries are in progress.
GUEST_FUNCTION(test_nesting_handler) {
    ++handler_seen.calls;
    if (interrupt_jump_depth() > handler_seen.deepest_jump_points)
        handler_seen.deepest_jump_points = interrupt_jump_depth();
    // The call is counted before this test: with a target of 3, calls 1 and 2 deliver again and
    // call 3 does not, then all three return in turn. A target of 0 or 1 gives a single call.
    if (handler_seen.calls < nesting_target) deliver_int(test_nesting_handler_address);
    iret();
}

// A timer handler whose loop uses up the cycle budget three times over 120 ms
// of the fake clock.
GUEST_FUNCTION(test_busy_timer_handler) {
    static bool busy = false;
    ++handler_seen.calls;
    if (busy) ++handler_seen.nested_while_busy;
    busy = true;
    handler_seen.depth_inside = interrupt_depth;
    if (quit_in_busy_handler) request_quit();
    // The loop lasts many frame periods of 14286 us, so a due time that has not changed afterwards
    // means that no slice inside the handler built a frame.
    const u64 frame_due = slice_clocks.next_video_frame;
    for (i32 i = 0; i < 3 * cycles_per_slice; ++i) {
        fake_clock_now += 10;
        back_edge();
    }
    handler_seen.frame_built_while_busy = slice_clocks.next_video_frame != frame_due;
    // An empty ring counts as a key taken, so this says something only when the test queued a key
    // beforehand.
    handler_seen.key_taken_while_busy = keyboard.ring_read == keyboard.ring_write;
    handler_seen.busy_completed = true;
    busy = false;
    port_out8(0x20, 0x20);
    iret();
}

namespace {
// A guest address can be hooked or called only if it has a row here, so a new handler needs both
// its address constant and a row.
const entry_record test_entries[] = {
    {0x401000, &test_add_one},
    {0x401100, &test_leaf},
    {test_timer_handler_address, &test_timer_handler},
    {test_chaining_handler_address, &test_chaining_handler},
    {test_calling_handler_address, &test_calling_handler},
    {test_nesting_handler_address, &test_nesting_handler},
    {test_busy_timer_handler_address, &test_busy_timer_handler},
    {0x402000, &test_shared},
    {krnx_entry_eip, &test_main},
};
const entry_record child_entries[] = {
    {0x400001, &test_shared},
    {child_timer_handler_address, &child_timer_handler},
    {zuzi_entry_eip, &child_main},
};
}  // namespace

// Room for 40 hex digits and the terminating zero. The initial text is no digest, so it matches no
// file until a fixture writes the real one.
char test_program_sha1[41] = "not computed";
char test_child_program_sha1[41] = "not computed";

program_record test_program = {"TEST.EXE", test_program_sha1, krnx_entry_eip,
                               0x500000,   test_entries,      sizeof test_entries / sizeof test_entries[0]};
program_record test_child_program = {"CHILD.EXE",    test_child_program_sha1,
                                     zuzi_entry_eip, 0x480000,
                                     child_entries,  sizeof child_entries / sizeof child_entries[0]};

const dos_program_row dos_program_table[] = {
    {"C:\\BIN\\TEST.EXE", &test_program},
    {"D:\\FMV\\CHILD.EXE", &test_child_program},
    {"C:\\BIN\\KRNX.EXE", &test_program},
    {"D:\\FMV\\ZUZI.EXE", &test_child_program},
};
const u32 dos_program_count = sizeof dos_program_table / sizeof dos_program_table[0];
