// The GUS driver's interrupt side: both lines' vectors pointed at two entry
// routines and unmasked at the interrupt controllers, each interrupt
// acknowledged at its controller and then every pending source of the card
// served until its status reads 0 (DMA ends, the second piece of a split
// transfer started, MIDI, the two timers, the voices' wavetable and ramp
// interrupts, each reaching its hook), and at shut-down the lines masked
// and the vectors put back. Both service loops wait on the card without a
// bound.
#include "host/core/interrupt_frame.h"
#include "player/sound/dma_channel_record.h"
#include "player/sound/entries.h"
#include "player/sound_cards/entries.h"
#include "player/sound_cards/gus_irq_record.h"
#include "player/sound_cards/gus_ports.h"

namespace zuzi {

namespace {

using namespace gus_driver_state;
namespace dma_record = dma_channel_record;

constexpr u16 data_selector = 0x178;
constexpr u8 dma_control_read = 0x41, sampling_control_read = 0x49, timer_control = 0x45, voice_irq_source = 0x8F;
constexpr u8 voice_control_read = 0x80, volume_control_read = 0x8D;
constexpr u8 status_dma = 0x80, status_midi_transmit = 0x01, status_midi_receive = 0x02, status_timer1 = 0x04,
             status_timer2 = 0x08, status_voices = 0x60;
constexpr u8 dma_irq_pending = 0x40;
constexpr u16 master_command_port = 0x20;
constexpr u8 end_of_interrupt = 0x20;

u32 vector_of(u32 line) { return static_cast<i32>(line) > 7 ? line + 0x68 : line + 8; }
u8 line_byte(u32 line, u32 field) { return mem_read8(gus_irq_record::at(line) + field); }
u32 hook(u32 word) { return mem_read32(word); }

// The entry routines: registers and DS, ES, FS, GS saved, DS and ES loaded
// with the data selector, DF cleared; the service; all restored and iret.
void enter_line(recompiled_fn& service, u32 caller) {
    push_all_and_segments();
    load_seg(seg_ds, data_selector);
    load_seg(seg_es, data_selector);
    regs.df = 0;
    guest_call(service, caller);
    pop_segments_and_all();
    iret();
}

// The line's end of interrupt at its controller (and the master's for a
// slave line), then the dispatcher. EAX changed; keeps the rest.
void acknowledge_line(u32 line_word, u32 caller) {
    const u32 line = mem_read32(line_word);
    port_out8(line_byte(line, gus_irq_record::eoi_port), line_byte(line, gus_irq_record::eoi));
    if (static_cast<i32>(line) > 7) port_out8(master_command_port, end_of_interrupt);
    guest_call(player_gus_dispatch_irq, caller);
}

// A register read of the card between a flags save and restore.
u8 read_register_guarded(u8 number) {
    gus::interrupts_off();
    const u8 value = gus::read8(number);
    gus::interrupts_restored();
    return value;
}

// The end of one DMA piece on a channel: the second piece started, or the
// transfer ended with its busy bits cleared and its hook called.
void end_dma_piece(u32 channel_word, u32 path, u32 busy_bit, u32 hook_word) {
    const u32 record = dma_record::at(mem_read32(channel_word));
    if (mem_read8(record + dma_record::state_flags) & 0x04) {
        regs.eax = record;
        regs.edx = path;
        guest_call(player_gus_continue_dma, player_gus_service_dma_address);
        return;
    }
    mem_write8(record + dma_record::state_flags, mem_read8(record + dma_record::state_flags) & ~0x02);
    mem_write32(dma_state, mem_read32(dma_state) & ~busy_bit);
    mem_write32(record + dma_record::done_length,
                mem_read32(record + dma_record::done_length) + mem_read32(record + dma_record::part_length));
    if (const u32 routine = hook(hook_word)) {
        regs.eax = record;
        guest_call_indirect(routine, player_gus_service_dma_address);
    }
}

// A timer source acknowledged (its enable bit dropped and put back in
// register 45h) and its hook called, all with interrupts off.
void serve_timer(u8 enable_bit, u32 hook_word) {
    gus::interrupts_off();
    const u8 shadow = lo8(mem_read32(timer_control_image));
    gus::write8(timer_control, shadow & ~enable_bit);
    gus::write8(timer_control, shadow);
    if (const u32 routine = hook(hook_word)) guest_call_indirect(routine, player_gus_dispatch_irq_address);
    gus::interrupts_restored();
}

void call_voice_hook(u32 hook_word, u32 voice) {
    if (const u32 routine = hook(hook_word)) {
        regs.eax = voice;
        guest_call_indirect(routine, player_gus_service_voices_address);
    }
}

void stop_voice(u32 voice) {
    regs.eax = voice;
    guest_call(player_gus_stop_voice, player_gus_service_voices_address);
}

// The vector of a line to a handler through player_gus_set_vector.
void set_line_vector(u32 line, u32 offset, u32 selector, u32 caller) {
    regs.eax = vector_of(line);
    regs.ebx = offset;
    regs.ecx = selector;
    guest_call(player_gus_set_vector, caller);
}

// A line's vector saved and pointed at an entry routine.
void hook_line(u32 line, u32 offset_word, u32 selector_word, u32 entry) {
    regs.eax = vector_of(line);
    guest_call(player_gus_get_vector, player_gus_hook_vectors_address);
    mem_write32(offset_word, regs.eax);
    mem_write16(selector_word, lo16(regs.edx));
    set_line_vector(line, entry, regs.cs, player_gus_hook_vectors_address);
}

// A line unmasked at its controller and sent its end of interrupt.
void unmask_line(u32 record) {
    const u16 mask_port = mem_read8(record + gus_irq_record::mask_port);
    port_out8(mask_port, port_in8(mask_port) & mem_read8(record + gus_irq_record::unmask));
    port_out8(mem_read8(record + gus_irq_record::eoi_port), mem_read8(record + gus_irq_record::eoi));
}

void mask_line(u32 line) {
    if ((line & ~2u) == 0) return;
    const u32 record = gus_irq_record::at(line);
    const u16 mask_port = mem_read8(record + gus_irq_record::mask_port);
    port_out8(mask_port, port_in8(mask_port) | static_cast<u8>(~mem_read8(record + gus_irq_record::unmask)));
}

}  // namespace

// player_gus_enter_irq1 (0x40b198), player_gus_enter_irq2 (0x40b1b5): the
// entries of the two lines' vectors; everything restored, interrupt return.
GUEST_FUNCTION(player_gus_enter_irq1) { enter_line(player_gus_service_irq1, player_gus_enter_irq1_address); }
GUEST_FUNCTION(player_gus_enter_irq2) { enter_line(player_gus_service_irq2, player_gus_enter_irq2_address); }

// player_gus_service_irq1 (0x40ce30), player_gus_service_irq2 (0x40ce70):
// the first or second line acknowledged at its controller before the card
// is served. EAX changed; keeps EBX, EDX.
GUEST_FUNCTION(player_gus_service_irq1) {
    acknowledge_line(first_line, player_gus_service_irq1_address);
    guest_return();
}
GUEST_FUNCTION(player_gus_service_irq2) {
    acknowledge_line(second_line, player_gus_service_irq2_address);
    guest_return();
}

// player_gus_dispatch_irq (0x40cce0): the interrupt status at base + 6
// served bit by bit (DMA, MIDI transmit and receive, timers 1 and 2, the
// voices) until it reads 0, then the end-of-service hook. EAX changed;
// keeps EBX, ECX, EDX, ESI.
GUEST_FUNCTION(player_gus_dispatch_irq) {
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    push32(regs.esi);
    for (;;) {
        // 1.
        const u8 status = port_in8(gus::port_of(irq_status_port));
        if (status == 0) break;
        // 2.
        if (status & status_dma) guest_call(player_gus_service_dma, player_gus_dispatch_irq_address);
        // 3.
        if (status & (status_midi_transmit | status_midi_receive)) {
            const u8 midi_status = port_in8(gus::port_of(midi_control_port));
            if ((status & status_midi_transmit) && hook(midi_transmit_hook)) {
                regs.eax = midi_status;
                guest_call_indirect(hook(midi_transmit_hook), player_gus_dispatch_irq_address);
            }
            if (status & status_midi_receive) {
                const u8 data = port_in8(gus::port_of(midi_data_port));
                if (hook(midi_receive_hook)) {
                    regs.eax = midi_status;
                    regs.edx = data;
                    guest_call_indirect(hook(midi_receive_hook), player_gus_dispatch_irq_address);
                }
            }
        }
        // 4.-5.
        if (status & status_timer1) serve_timer(0x04, timer1_hook);
        if (status & status_timer2) serve_timer(0x08, timer2_hook);
        // 6.
        if (status & status_voices) guest_call(player_gus_service_voices, player_gus_dispatch_irq_address);
        // 7.
        back_edge();
    }
    // 8.
    if (hook(service_end_hook)) guest_call_indirect(hook(service_end_hook), player_gus_dispatch_irq_address);
    regs.esi = pop32();
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// player_gus_service_dma (0x40cad0): registers 41h and 49h read (which
// acknowledges them); for each with its interrupt bit set, the end of a
// piece on the transfer or the sampling channel. EAX changed; keeps EBX, EDX.
GUEST_FUNCTION(player_gus_service_dma) {
    push32(regs.ebx);
    push32(regs.edx);
    // 1.-2.
    if (read_register_guarded(dma_control_read) & dma_irq_pending)
        end_dma_piece(transfer_channel, 0, upload_running, dma_done_hook);
    // 3.-4.
    if (read_register_guarded(sampling_control_read) & dma_irq_pending)
        end_dma_piece(sampling_channel, 1, sampling_running, sampling_done_hook);
    regs.edx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// player_gus_continue_dma (0x40c680): EAX = DMA channel record, EDX = 0 for
// the transfer channel, else the sampling channel. The 8237 programmed for
// the second piece from the record and the card's DMA restarted with the
// record's control byte. EAX, EDX changed; keeps EBX, ECX, ESI.
GUEST_FUNCTION(player_gus_continue_dma) {
    const u32 record = regs.eax;
    const u32 path = regs.edx;
    auto port = [record](u32 field) { return lo16(mem_read32(record + field)); };
    // 1.
    mem_write8(record + dma_record::state_flags, mem_read8(record + dma_record::state_flags) & ~0x04);
    // 2.
    mem_write32(record + dma_record::done_length, mem_read32(record + dma_record::part_length));
    const u32 count = mem_read32(record + dma_record::next_count);
    mem_write32(record + dma_record::part_length, count + 1);
    // 3.
    const u32 address = mem_read32(record + dma_record::next_address);
    port_out8(port(dma_record::mask_port), lo8(mem_read32(record + dma_record::mask_value)));
    port_out8(port(dma_record::flip_flop_port), 0);
    port_out8(port(dma_record::address_port), lo8(address));
    port_out8(port(dma_record::address_port), hi8(address));
    port_out8(port(dma_record::page_port), lo8(mem_read32(record + dma_record::next_page)));
    port_out8(port(dma_record::mode_port), mem_read8(record + dma_record::mode));
    port_out8(port(dma_record::flip_flop_port), 0);
    port_out8(port(dma_record::count_port), lo8(count));
    port_out8(port(dma_record::count_port), hi8(count));
    port_out8(port(dma_record::mask_port), lo8(mem_read32(record + dma_record::unmask_value)));
    // 4.
    regs.eax = mem_read8(record + dma_record::gus_dma_control);
    regs.edx = port(dma_record::mask_port);
    if (path == 0)
        guest_call(player_gus_set_dma_control, player_gus_continue_dma_address);
    else
        guest_call(player_gus_set_sampling_control, player_gus_continue_dma_address);
    guest_return();
}

// player_gus_service_voices (0x40cbb0): register 8Fh read until it reports
// nothing pending; each voice's wavetable and ramp interrupt handled at most
// once per call: a voice that neither loops nor rolls over is stopped, and
// the hook of the kind is called with the voice. EAX changed; keeps the rest.
GUEST_FUNCTION(player_gus_service_voices) {
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    push32(regs.esi);
    push32(regs.edi);
    push32(regs.ebp);
    u32 wave_done = 0, ramp_done = 0;
    for (;;) {
        // 1.-2.
        const u8 source = read_register_guarded(voice_irq_source);
        if ((source & 0xC0) == 0xC0) break;
        const u32 voice = source & 0x1F;
        const u32 bit = 1u << voice;
        // 3.
        if (!(source & 0x80) && !(wave_done & bit)) {
            wave_done |= bit;
            gus::select_voice(voice);
            const u8 voice_control = gus::read8(voice_control_read);
            const u8 volume_control = gus::read8(volume_control_read);
            if (!(voice_control & 0x08) && !(volume_control & 0x04)) stop_voice(voice);
            call_voice_hook(wavetable_hook, voice);
        }
        // 4.
        if (!(source & 0x40) && !(ramp_done & bit)) {
            ramp_done |= bit;
            gus::select_voice(voice);
            const u8 volume_control = gus::read8(volume_control_read);
            if (!(volume_control & 0x08)) stop_voice(voice);
            call_voice_hook(ramp_hook, voice);
        }
        // 5.
        back_edge();
    }
    regs.ebp = pop32();
    regs.edi = pop32();
    regs.esi = pop32();
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// player_gus_get_vector (0x40c8d0): EAX = vector. EAX = its handler's
// offset, DX = its selector; keeps EBX. Calls player_sound_get_vector.
GUEST_FUNCTION(player_gus_get_vector) {
    push32(regs.ebx);
    regs.esp -= 8;
    regs.edx = regs.esp;
    regs.ebx = regs.esp + 4;
    guest_call(player_sound_get_vector, player_gus_get_vector_address);
    regs.eax = mem_read32(regs.esp);
    set_lo16(regs.edx, mem_read16(regs.esp + 4));
    regs.esp += 8;
    regs.ebx = pop32();
    guest_return();
}

// player_gus_set_vector (0x40c8b0): EAX = vector, EBX = handler offset, CX =
// handler selector. EBX = the selector, ECX = the offset afterwards; keeps
// EDX, ESI. Calls player_sound_set_vector.
GUEST_FUNCTION(player_gus_set_vector) {
    push32(regs.edx);
    const u32 offset = regs.ebx, selector = lo16(regs.ecx);
    regs.edx = offset;
    regs.ebx = selector;
    regs.ecx = offset;
    guest_call(player_sound_set_vector, player_gus_set_vector_address);
    regs.ebx = selector;
    regs.ecx = offset;
    regs.edx = pop32();
    guest_return();
}

// player_gus_hook_vectors (0x40ceb0): EAX = first line, EDX = second line
// (0 = none). Each line's vector saved and pointed at its entry routine; a
// second line equal to the first is left alone. EAX, EDX changed; keeps
// EBX, ECX, ESI, EDI, EBP.
GUEST_FUNCTION(player_gus_hook_vectors) {
    push32(regs.ebx);
    push32(regs.ecx);
    const u32 first = regs.eax, second = regs.edx;
    // 1.
    if (first != 0) hook_line(first, first_saved_offset, first_saved_selector, player_gus_enter_irq1_address);
    // 2.
    if (second != 0 && second != first)
        hook_line(second, second_saved_offset, second_saved_selector, player_gus_enter_irq2_address);
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

// player_gus_unmask_irqs (0x40c940): EAX = first line, EDX = second line, as
// tests; the records are those of the lines in gus_driver_state. Each line
// unmasked and sent its end of interrupt; a line above 7 also unmasks the
// cascade line 2. EAX, EDX changed; keeps EBX, ECX.
GUEST_FUNCTION(player_gus_unmask_irqs) {
    const u32 first = regs.eax, second = regs.edx;
    // 1.
    if (first != 0) unmask_line(gus_irq_record::at(mem_read32(first_line)));
    // 2.
    if (second != first && second != 0) unmask_line(gus_irq_record::at(mem_read32(second_line)));
    // 3.
    if (static_cast<i32>(second) > 7 || static_cast<i32>(first) > 7)
        unmask_line(gus_irq_record::at(gus_irq_record::cascade_line));
    guest_return();
}

// player_gus_mask_irqs (0x40ca60): EAX = first line, EDX = second line: each
// line other than 0 and 2 masked at its controller, no end of interrupt.
// EAX, EDX changed; keeps EBX, ECX.
GUEST_FUNCTION(player_gus_mask_irqs) {
    const u32 second = regs.edx;
    mask_line(regs.eax);
    mask_line(second);
    guest_return();
}

// player_gus_restore_vectors (0x40c8f0): EAX = first line, EDX = second line,
// as tests: the saved vectors of the lines in gus_driver_state put back.
// Keeps EBX, ECX, ESI.
GUEST_FUNCTION(player_gus_restore_vectors) {
    push32(regs.ebx);
    push32(regs.ecx);
    const u32 first = regs.eax, second = regs.edx;
    // 1.
    if (first != 0)
        set_line_vector(mem_read32(first_line), mem_read32(first_saved_offset), mem_read16(first_saved_selector),
                        player_gus_restore_vectors_address);
    // 2.
    if (second != first && second != 0)
        set_line_vector(mem_read32(second_line), mem_read32(second_saved_offset), mem_read16(second_saved_selector),
                        player_gus_restore_vectors_address);
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

}  // namespace zuzi
