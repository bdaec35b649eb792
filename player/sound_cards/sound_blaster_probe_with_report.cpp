// Finding a Sound Blaster without the environment: the first candidate port
// whose DSP answers a reset, its version, and its line and 8-bit channel
// from the mixer's set-up registers on a 16-bit card, else by trial of each
// candidate line and channel under the test entry. A report goes to the
// standard output unless the quiet flag is set.
#include "host/core/string_ops.h"
#include "player/sound_cards/sb_card_access.h"
#include "player/sound_cards/sb_probe_data.h"
#include "runtime/entries.h"
#include "runtime/library.h"

namespace zuzi {

namespace {
using namespace sb_driver_state;
namespace report = sb_probe_report;
namespace candidates = sb_probe_candidates;
namespace irq_cases = sb_probe_irq_cases;

constexpr u32 caller = player_sb_detect_verbose_address;
constexpr u8 irq_setup_register = 0x80, dma_setup_register = 0x81;
constexpr u8 dma_setup_bits = 0x0B;  // channels 0, 1 and 3; the 16-bit channels take no part
constexpr u32 test_rate = 10000, test_block = 1000, wanted_interrupts = 4, trial_ticks = 18;

// The frame below EBP: the four arguments, then the three candidate lists.
constexpr u32 port_pointer = 0x10, dma_pointer = 0x0c, irq_pointer = 0x08, quiet_flag = 0x04;
constexpr u32 port_list = 0x24, irq_list = 0x38, dma_list = 0x48, frame_bytes = 0x48;

u32 frame(u32 slot) { return regs.ebp - slot; }

// The candidate n of a list in the frame, or -1 past its end.
i32 candidate(u32 list, u32 count, u32 n) { return n < count ? static_cast<i32>(mem_read32(frame(list) + 4 * n)) : -1; }

// rt_printf(format, values...) unless quiet; the caller removes them.
void print(u32 format, std::initializer_list<u32> values = {}) {
    if (mem_read32(frame(quiet_flag)) != 0) return;
    for (auto v = std::rbegin(values); v != std::rend(values); ++v) push32(*v);
    push32(format);
    guest_call(rt_printf, caller);
    regs.esp += 4 * static_cast<u32>(values.size() + 1);
}

// print, then rt_fflush of the standard output.
void print_and_flush(u32 format) {
    print(format);
    if (mem_read32(frame(quiet_flag)) != 0) return;
    regs.eax = rt_zuzi_stdout_stream;
    guest_call(rt_fflush, caller);
}

// The IRQ word's vector, the kept mask word and the end of interrupt put
// back after a trial.
void restore_line() {
    sb_restore_vector(caller);
    regs.eax = regs.edi & 0xFFFF;
    guest_call(player_set_pic_masks, caller);
    sb_end_of_interrupt();
}

// The mixer path: the line from register 80h, the channel from 81h. EAX =
// 1 when both were known. False when the switch went elsewhere (that code
// ends the routine).
bool read_from_mixer() {
    // 9.1.
    print_and_flush(report::reading_irq);
    regs.eax = irq_setup_register;
    guest_call(player_sb_read_mixer, caller);
    const u32 n = regs.eax & 0x0F;
    const u32 target = n - irq_cases::first_index <= irq_cases::last_index - irq_cases::first_index
                           ? mem_read32(irq_cases::table_base + 4 * n)
                           : irq_cases::not_recognised;
    u32 line = ~0u;
    for (const irq_cases::irq_case& c : irq_cases::cases)
        if (c.code == target) line = c.irq;
    if (line == ~0u) {
        if (target != irq_cases::not_recognised) {
            call_indirect(target);  // a jump, with the frame still on the stack
            return false;
        }
        print(report::unknown_irq);
        regs.eax = 0;
        return true;
    }
    // 9.2.
    mem_write32(mem_read32(frame(irq_pointer)), line);
    mem_write16(irq, lo16(mem_read32(mem_read32(frame(irq_pointer)))));
    print(report::irq_found, {mem_read16(irq)});
    // 9.3.
    print_and_flush(report::reading_dma);
    regs.eax = dma_setup_register;
    guest_call(player_sb_read_mixer, caller);
    u32 channel;
    switch (regs.eax & dma_setup_bits) {
        case 1: channel = 0; break;
        case 2: channel = 1; break;
        case 8: channel = 3; break;
        default:
            print(report::unknown_dma);
            regs.eax = 0;
            return true;
    }
    // 9.4.
    mem_write32(mem_read32(frame(dma_pointer)), channel);
    mem_write16(dma_channel, lo16(channel));
    print(report::dma_found, {mem_read16(dma_channel)});
    regs.eax = 1;
    return true;
}

// One trial of the IRQ and DMA words: the count after four interrupts or 18
// BIOS ticks.
i32 try_pair() {
    // 10.3.3.
    mem_write32(interrupt_count, 0);
    guest_call(player_sb_reset_dsp, caller);
    guest_call(player_sb_disable_speaker, caller);
    regs.eax = test_rate;
    guest_call(player_sb_set_sample_rate, caller);
    sb_start_block(mem_read32(sb_dma_buffer::first_half), test_block, caller);
    // 10.3.4.
    for (u32 ticks = 0; static_cast<i32>(mem_read32(interrupt_count)) < static_cast<i32>(wanted_interrupts);) {
        guest_call(player_wait_tick, caller);
        if (++ticks == trial_ticks) break;
        back_edge();
    }
    // 10.3.5.
    guest_call(player_sb_reset_dsp, caller);
    guest_call(player_sb_stop_dma, caller);
    return static_cast<i32>(mem_read32(interrupt_count));
}

// The trial path. EAX = 1 when a pair answered.
void find_by_trial() {
    print_and_flush(report::trying_pairs);
    for (u32 i = 0; candidate(irq_list, candidates::irq_count, i) >= 0; ++i) {
        // 10.1.
        mem_write16(irq, lo16(static_cast<u32>(candidate(irq_list, candidates::irq_count, i))));
        sb_hook_vector(player_sb_test_isr_address, caller);
        // 10.2.
        guest_call(player_get_pic_masks, caller);
        regs.edi = regs.eax;
        regs.eax = (regs.eax & ~(1u << (mem_read8(irq) & 31))) & 0xFFFF;
        guest_call(player_set_pic_masks, caller);
        // 10.3.
        for (u32 j = 0; candidate(dma_list, candidates::dma_count, j) >= 0; ++j) {
            sb_end_of_interrupt();
            mem_write16(dma_channel, lo16(static_cast<u32>(candidate(dma_list, candidates::dma_count, j))));
            print_and_flush(report::dma_mark);
            if (try_pair() >= static_cast<i32>(wanted_interrupts)) {
                // 11.
                print(report::pair_found, {mem_read16(irq), mem_read16(dma_channel)});
                restore_line();
                mem_write32(mem_read32(frame(dma_pointer)), mem_read16(dma_channel));
                mem_write32(mem_read32(frame(irq_pointer)), mem_read16(irq));
                regs.eax = 1;
                return;
            }
            back_edge();
        }
        // 10.4.
        restore_line();
        back_edge();
    }
    // 10.5.
    print(report::no_pair);
    regs.eax = 0;
}

// Steps 2-11; EAX = the result. False when a switch went elsewhere.
bool probe() {
    // 2.
    guest_call(player_sb_prepare_buffer, caller);
    if (regs.eax == 0) return true;
    // 3.
    for (const u32 pointer : {port_pointer, dma_pointer, irq_pointer}) mem_write32(mem_read32(frame(pointer)), ~0u);
    print_and_flush(report::searching_port);
    // 4.
    bool answered = false;
    for (u32 i = 0; !answered && candidate(port_list, candidates::port_count, i) >= 0; ++i) {
        mem_write16(base_port, lo16(static_cast<u32>(candidate(port_list, candidates::port_count, i))));
        print_and_flush(report::port_mark);
        guest_call(player_sb_reset_dsp, caller);
        answered = regs.eax != 0;
        back_edge();
    }
    // 5.
    if (!answered) {
        print(report::no_port);
        regs.eax = 0;
        return true;
    }
    // 6.
    print(report::port_found, {mem_read16(base_port)});
    mem_write32(mem_read32(frame(port_pointer)), mem_read16(base_port));
    // 7.
    print_and_flush(report::reading_version);
    guest_call(player_sb_read_version, caller);
    if (regs.eax == 0) {
        print(report::no_version);
        regs.eax = 0;
        return true;
    }
    print(report::version_found, {mem_read16(dsp_major), mem_read16(dsp_minor)});
    // 8.
    if (mem_read16(sb_capability_set::sixteen_bit) != 0) return read_from_mixer();
    find_by_trial();
    return true;
}
}  // namespace

// 0x4103f4 (the entry is the start of the routine's jump table; the code
// runs from behind it): EAX, EDX, EBX = addresses of the caller's port, DMA
// channel and IRQ dwords (set to -1 once the buffer is ready, then to what
// is found), ECX = quiet flag (non-zero prints nothing). EAX = 1 when port,
// line and channel were all found; 0 otherwise. Changes EBX, ECX, EDX;
// keeps ESI, EDI, EBP. Calls player_sb_prepare_buffer, rt_printf, rt_fflush,
// player_sb_reset_dsp, player_sb_read_version, player_sb_read_mixer,
// player_sound_get_vector, player_sound_set_vector, player_get_pic_masks,
// player_set_pic_masks, player_sb_disable_speaker,
// player_sb_set_sample_rate, player_sb_start_dma, player_wait_tick,
// player_sb_stop_dma.
GUEST_FUNCTION(player_sb_detect_verbose) {
    // 1.
    push32(regs.esi);
    push32(regs.edi);
    push32(regs.ebp);
    regs.ebp = regs.esp;
    regs.esp -= frame_bytes;
    mem_write32(frame(port_pointer), regs.eax);
    mem_write32(frame(dma_pointer), regs.edx);
    mem_write32(frame(irq_pointer), regs.ebx);
    mem_write32(frame(quiet_flag), regs.ecx);
    const struct {
        u32 list, from, count;
    } lists[] = {{port_list, candidates::ports, candidates::port_count},
                 {irq_list, candidates::irqs, candidates::irq_count},
                 {dma_list, candidates::dmas, candidates::dma_count}};
    for (const auto& l : lists) {
        regs.esi = l.from;
        regs.edi = frame(l.list);
        regs.ecx = l.count;
        movs(4, 1, 0);
    }
    if (!probe()) return;
    regs.esp = regs.ebp;
    regs.ebp = pop32();
    regs.edi = pop32();
    regs.esi = pop32();
    guest_return();
}

}  // namespace zuzi
