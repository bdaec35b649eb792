#include "tests/game/system/system_doubles.h"

#include "host/core/interrupts.h"
#include "host/core/process.h"
#include "host/devices/mouse.h"
#include "host/devices/vga.h"
#include "runtime/rt_register_block.h"
#include "tests/support/fake_clock.h"

namespace {

// Runs an interrupt on the given registers and returns with every register
// but EAX as it was.
template <typename Issue>
void with_registers_kept(Issue issue) {
    const guest_registers saved = regs;
    issue();
    const u32 eax = regs.eax;
    const u8 cf = regs.cf;
    regs = saved;
    regs.eax = eax;
    regs.cf = cf;
}

u32 dos_result() { return regs.cf ? lo16(regs.eax) : 0; }

void set_dta(u32 record) {
    regs.eax = 0x1a00;
    regs.edx = record;
    soft_int(0x21);
}

}  // namespace

void call_interrupt_for_real(const recorded_call&) {
    const u8 number = lo8(regs.eax);
    const u32 in = regs.edx, out = regs.ebx;
    with_registers_kept([&] {
        namespace block = rt_register_block;
        regs.eax = mem_read32(in + block::eax);
        regs.ebx = mem_read32(in + block::ebx);
        regs.ecx = mem_read32(in + block::ecx);
        regs.edx = mem_read32(in + block::edx);
        regs.esi = mem_read32(in + block::esi);
        regs.edi = mem_read32(in + block::edi);
        regs.cf = 0;
        soft_int(number);
        mem_write32(out + block::eax, regs.eax);
        mem_write32(out + block::ebx, regs.ebx);
        mem_write32(out + block::ecx, regs.ecx);
        mem_write32(out + block::edx, regs.edx);
        mem_write32(out + block::esi, regs.esi);
        mem_write32(out + block::edi, regs.edi);
        mem_write32(out + block::carry, regs.cf);
    });
}

void find_first_for_real(const recorded_call&) {
    const u32 pattern = regs.eax, attributes = regs.edx, record = regs.ebx;
    with_registers_kept([&] {
        set_dta(record);
        regs.eax = 0x4e00;
        regs.ecx = attributes;
        regs.edx = pattern;
        soft_int(0x21);
        regs.eax = dos_result();
    });
}

void find_next_for_real(const recorded_call&) {
    const u32 record = regs.eax;
    with_registers_kept([&] {
        set_dta(record);
        regs.eax = 0x4f00;
        soft_int(0x21);
        regs.eax = dos_result();
    });
}

void exit_the_program(const recorded_call&) { exit_process(regs.eax); }

void system_fixture::SetUp() {
    game_fixture::SetUp();
    reset_vga();
    reset_mouse_state();
    install_fake_clock(1000000);
    fake_clock_read_step = clock_step_us;
}

void system_fixture::TearDown() {
    remove_fake_clock();
    reset_mouse_state();
    game_fixture::TearDown();
}
