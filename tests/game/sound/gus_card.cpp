/*
 * Models the sound card behind the port dispatch: writes select a voice and a register, complete
 * its value and are logged, while reads give the state back and may acknowledge an interrupt.
 * Registers set through the ports, or directly by a test, steer run, which moves the voices and
 * the DMA and leaves interrupts pending. status merges the pending sources, and deliver hands them
 * to the guest handler, which has to clear them by reading the card. A guest must therefore write
 * the selects first, then the low data byte, then the high one. The functions at the end prepare
 * guest memory for the routines under test.
 */
#include "tests/game/sound/gus_card.h"

#include <cstdio>

#include "host/core/descriptors.h"
#include "host/core/guest.h"
#include "host/core/interrupts.h"
#include "host/core/pic.h"
#include "host/core/ports.h"
#include "host/devices/sound_blaster.h"
#include "host/dos/program_exec.h"
#include "game/sound/gus_state.h"

namespace {
// The dispatch takes plain functions without a context argument, so they find the card here. That
// allows one plugged card at a time.
gus_card* plugged_card;

bool card_claims(u16 port) { return plugged_card->claims(port); }
u8 card_in8(u16 port) { return plugged_card->in8(port); }
void card_out8(u16 port, u8 value) { plugged_card->out8(port, value); }
void card_observe(u32 width, u16 port, u32 value) { plugged_card->observe(width, port, value); }
constexpr port_device card_device = {card_claims, card_in8, card_out8};

// Offsets from the base port.
constexpr u32 mix_port = 0x000, control_port = 0x00B, voice_port = 0x102, register_port = 0x103, data_low_port = 0x104,
              data_high_port = 0x105, dram_port = 0x107;
constexpr u32 status_port = 0x006, register_control_port = 0x00F, midi_control_port = 0x100, midi_data_port = 0x101;
constexpr u8 first_global = 0x0E;
constexpr u8 read_offset = 0x80, last_voice_read = 0x8D, voice_irq_source = 0x8F;
constexpr u8 dma_control_register = 0x41, dma_start = 0x42, timer_control = 0x45, sampling_control = 0x49, reset = 0x4C;
constexpr u8 no_voice_interrupt = 0xE0;
}  // namespace

// Members are initialised in the order the class declares them, so dram_bytes_ has to stay
// declared before dram_, which takes its size from it.
gus_card::gus_card(u32 base, u32 dram_kb) : base_(base), dram_bytes_(dram_kb * 1024), dram_(dram_bytes_, 0) {
    plugged_card = this;
    plug_port_device(&card_device);
    set_port_observer(card_observe);
}

gus_card::~gus_card() {
    // Unplugging comes before the pointer is cleared, because the callbacks use it without a
    // check.
    set_port_observer(nullptr);
    plug_port_device(nullptr);
    plugged_card = nullptr;
}

bool gus_card::is_16_bit(u8 number) {
    switch (number) {
        case 0x01:
        case 0x02:
        case 0x03:
        case 0x04:
        case 0x05:
        case 0x09:
        case 0x0A:
        case 0x0B:
        case 0x42:
        case 0x43: return true;
        default: return false;
    }
}

bool gus_card::claims(u16 port) const {
    // The subtraction is unsigned, so a port below the base wraps to a huge offset and matches
    // nothing: 23Fh with base 240h gives FFFFFFFFh.
    const u32 offset = static_cast<u32>(port) - base_;
    return offset == mix_port || offset == control_port || offset == status_port || offset == register_control_port ||
           offset == midi_control_port || offset == midi_data_port || (offset >= voice_port && offset <= dram_port);
}

// Register 44h supplies the bits from 16 up and 43h the low 16: 3 and 4567h give 34567h. Access to
// the DRAM port does not advance it, so a guest sets the address for every byte.
u32 gus_card::dram_address() const { return (globals_[0x44] & 0xFF) << 16 | globals_[0x43]; }

u8* gus_card::dram_byte(u32 address) {
    address &= 0xFFFFF;  // 20 address lines
    // Only a power of two passes this test. For 768 KB, C0000h & BFFFFh is 80000h, so the size
    // falls through to the range check below and can yield null, which callers must handle.
    if (dram_mirrors && (dram_bytes_ & (dram_bytes_ - 1)) == 0) return &dram_[address % dram_bytes_];
    return address < dram_bytes_ ? &dram_[address] : nullptr;
}

u8 gus_card::dram(u32 address) const {
    const u8* byte = const_cast<gus_card*>(this)->dram_byte(address);
    return byte ? *byte : 0xFF;
}

void gus_card::fill_dram(u8 byte) {
    for (u8& b : dram_) b = byte;
}

u8 gus_card::in8(u16 port) {
    ++reads_;
    const u32 offset = static_cast<u32>(port) - base_;
    const u8 number = register_select_;
    const bool voice_read = number >= read_offset && number <= last_voice_read;
    // Read numbers 80h to 8Dh are brought back to the register they mirror before the width is
    // looked up: 8Ah is as wide as 0Ah.
    const bool wide = is_16_bit(voice_read ? number & 0x0F : number);
    switch (offset) {
        case data_low_port:
            // The low half is read without side effects. Pending interrupts are taken only through
            // the data-high port, so reading both halves acknowledges once.
            return static_cast<u8>(number < first_global || voice_read ? voices_[voice_select_ & 31][number & 15]
                                                                       : globals_[number]);
        case data_high_port: {
            const u16 value = register_value(number);
            return static_cast<u8>(wide ? value >> 8 : value);
        }
        case status_port: return status();
        case midi_control_port: {
            const u8 value = midi_status;
            // The bit is cleared after the value was copied, so this read still reports it and the
            // next one does not.
            midi_status &= ~1;  // the transmit interrupt taken
            return value;
        }
        case midi_data_port: midi_status &= ~2; return midi_data;
        case dram_port: {
            const u8* byte = dram_byte(dram_address());
            return byte ? *byte : 0xFF;
        }
        default: return 0xFF;
    }
}

void gus_card::out8(u16 port, u8 value) {
    const u32 offset = static_cast<u32>(port) - base_;
    switch (offset) {
        case mix_port:
            mix_control_ = value;
            writes_.push_back({write::mix_control, 0, 0, value});
            return;
        case control_port:
            // Bit 6 of the mix control sends this write to the IRQ control.
            if (mix_control_ & 0x40) {
                irq_control_ = value;
                writes_.push_back({write::irq_control, 0, 0, value});
            } else {
                dma_control_ = value;
                writes_.push_back({write::dma_control, 0, 0, value});
            }
            return;
        case voice_port: voice_select_ = value; return;
        case register_port: register_select_ = value; return;
        case data_low_port: latch_ = value; return;
        case data_high_port: {
            const u8 number = register_select_;
            // A low byte of 34h followed by 12h here gives 1234h. The latch is not cleared, so a
            // further 16-bit write without a new low byte uses 34h again.
            const u16 full = is_16_bit(number) ? static_cast<u16>(value << 8 | latch_) : value;
            if (number < first_global) {
                voices_[voice_select_ & 31][number] = full;
                // The log keeps the voice number as selected while storage uses its low five bits:
                // selecting 21h changes voice 1 but is logged as v21.
                writes_.push_back({write::voice_register, voice_select_, number, full});
            } else {
                globals_[number] = full;
                writes_.push_back({write::global_register, 0, number, full});
                after_register_write(number);
            }
            return;
        }
        case dram_port: {
            const u32 address = dram_address();
            if (u8* byte = dram_byte(address)) *byte = value;
            writes_.push_back({write::dram, 0, 0, value, address});
            return;
        }
        default: return;
    }
}

// The register a read of the 8-bit data port answers, with its side effects.
u16 gus_card::register_value(u8 number) {
    if (number < first_global) return voices_[voice_select_ & 31][number];
    if (number >= read_offset && number <= last_voice_read) return voices_[voice_select_ & 31][number & 15];
    switch (number) {
        case dma_control_register: {
            // Bit 6 comes from the pending flag, not from what was last written, and reading takes
            // it: with 21h stored and an interrupt pending, the first read gives 61h and the next
            // 21h.
            const u16 value = static_cast<u16>((globals_[dma_control_register] & ~0x40) | (dma_irq_ ? 0x40 : 0));
            dma_irq_ = false;
            return value;
        }
        case sampling_control: {
            const u16 value = static_cast<u16>((globals_[sampling_control] & ~0x40) | (sampling_irq_ ? 0x40 : 0));
            sampling_irq_ = false;
            return value;
        }
        case voice_irq_source: {
            if (voice_interrupts_.empty()) return no_voice_interrupt;
            const u8 entry = voice_interrupts_.front();
            voice_interrupts_.pop_front();
            // The cause bits in an entry are active low, so a clear bit 7 means a wavetable
            // interrupt. Taking the entry also clears the pending bit in that voice's control
            // register.
            if (!(entry & 0x80)) voices_[entry & 31][0] &= ~0x80;
            return entry;
        }
        default: return globals_[number];
    }
}

void gus_card::after_register_write(u8 number) {
    switch (number) {
        // The register counts in units of 16 bytes: 1000h means DRAM 10000h. The running address
        // is loaded only here, so a second transfer without a new write to 42h continues where the
        // last one ended.
        case dma_start: dma_address_ = static_cast<u32>(globals_[dma_start]) << 4; return;
        case timer_control: timer_status &= globals_[timer_control] & 0x0C; return;
        case reset:
            // Clearing bit 0 drops the voice, DMA and sampling interrupts. Voice registers, DRAM
            // and the timer and MIDI status bits stay as they are.
            if (!(globals_[reset] & 1)) {
                voice_interrupts_.clear();
                dma_irq_ = sampling_irq_ = false;
            }
            return;
        default: return;
    }
}

u8 gus_card::status() const {
    u8 bits = static_cast<u8>((dma_irq_ || sampling_irq_ ? 0x80 : 0) | (timer_status & 0x0C) | (midi_status & 0x03));
    for (u8 entry : voice_interrupts_) {
        if (!(entry & 0x80)) bits |= 0x20;
        if (!(entry & 0x40)) bits |= 0x40;
    }
    return bits;
}

void gus_card::raise_dma_interrupt(bool sampling) { (sampling ? sampling_irq_ : dma_irq_) = true; }

void gus_card::queue_voice_interrupt(u8 voice, bool wavetable, bool ramp) {
    // Voice 3 with a wavetable interrupt alone is queued as 43h, with a ramp interrupt alone as
    // 83h.
    voice_interrupts_.push_back(static_cast<u8>((voice & 31) | (wavetable ? 0 : 0x80) | (ramp ? 0 : 0x40)));
    if (wavetable) voices_[voice & 31][0] |= 0x80;
}

u32 gus_card::voice_position(u32 voice) const {
    const u16* r = voices_[voice & 31];
    // The result is the DRAM address shifted left by 9: address 80h is held as 1 and 0 and gives
    // 10000h.
    return static_cast<u32>(r[0x0A] & 0x1FFF) << 16 | r[0x0B];
}

// One output sample of a running voice, forward: the wavetable interrupt
// when it reaches its loop end, then a jump back to the loop start, a roll
// on past the end, or a stop there.
void gus_card::advance_voice(u32 voice) {
    u16* r = voices_[voice];
    if (r[0x00] & 0x03) return;
    const auto at = [r](u8 high) { return static_cast<u32>(r[high] & 0x1FFF) << 16 | (r[high + 1] & 0xFE00); };
    const u32 position = voice_position(voice), end = at(0x04);
    // Dropping bit 0 leaves the step in 1/512 of an address, so a control of 400h moves 200h,
    // exactly one byte per output sample.
    u32 next = position + (r[0x01] >> 1);
    // Only the sample that crosses the end counts. A voice already at or past it runs on without
    // another interrupt.
    if (position < end && next >= end) {
        if (r[0x00] & 0x20) queue_voice_interrupt(static_cast<u8>(voice), true, false);
        if (r[0x00] & 0x08) {
            // The overshoot is carried into the loop, so its length stays exact when the step does
            // not divide it evenly.
            next = at(0x02) + (next - end);
        } else if (!(r[0x0D] & 0x04)) {
            next = end;
            r[0x00] |= 0x01;
        }
    }
    r[0x0A] = static_cast<u16>((next >> 16) & 0x1FFF);
    r[0x0B] = static_cast<u16>(next);
}

// The card's DMA on an 8-bit channel of the 8237: every byte the channel
// gives until its terminal count.
void gus_card::run_dma() {
    const u16 control = globals_[dma_control_register];
    if (!(control & 0x01) || dma_channel > 3) return;
    ::dma_channel& c = dma.channels[dma_channel];
    // A masked channel leaves the enable bit in register 41h set, so a later run can still do the
    // transfer.
    if (c.masked) return;
    for (;;) {
        // The page stays fixed while the 16-bit address wraps, so a transfer that passes FFFFh
        // continues at the start of the same 64 KB page.
        u8 byte = mem_read8(u32{c.page} << 16 | c.current_address);
        c.current_address = static_cast<u16>(c.current_address + 1);
        if (control & 0x80) byte ^= 0x80;
        if (u8* to = dram_byte(dma_address_)) *to = byte;
        ++dma_address_;
        ++dma_bytes_;
        // The count is one less than the number of bytes: 0 moves one byte and 1FFh moves 512.
        if (c.current_count-- == 0) break;
    }
    c.terminal_count = 1;
    if (c.mode & dma_mode_auto_init) {
        c.current_address = c.base_address;
        c.current_count = c.base_count;
    } else {
        c.masked = 1;
    }
    globals_[dma_control_register] &= ~0x01;
    if (control & 0x20) dma_irq_ = true;
}

void gus_card::run(u32 output_samples) {
    // Register 0Eh holds the number of active voices less one in its low five bits. While it is 0,
    // only voice 0 moves.
    const u32 active = (globals_[first_global] & 0x1F) + 1;
    for (u32 n = 0; n < output_samples; ++n)
        for (u32 v = 0; v < active; ++v) advance_voice(v);
    // The transfer is done in one go after the samples, so run(0) performs just the DMA.
    run_dma();
}

bool gus_card::deliver() {
    if (status() == 0 || !regs.if_ || interrupt_depth > 0) return false;
    const int controller = irq_line >= 8 ? 1 : 0;
    const u8 bit = static_cast<u8>(1u << (irq_line & 7));
    if ((pic.mask[controller] & bit) || (pic.in_service[controller] & bit)) return false;
    const u32 handler = get_pm_vector(static_cast<u8>(irq_line < 8 ? 0x08 + irq_line : 0x70 + (irq_line - 8)));
    if (!handler) return false;
    pic.in_service[controller] |= bit;
    if (controller == 1) pic.in_service[0] |= 0x04;
    ++interrupt_depth;
    deliver_int(handler);
    --interrupt_depth;
    return true;
}

void gus_card::observe(u32 width, u16 port, u32 value) { port_writes_.push_back({width, port, value}); }

void gus_card::clear_log() {
    writes_.clear();
    port_writes_.clear();
    // Only the logs and the read count start afresh; registers, DRAM and pending interrupts keep
    // their state.
    reads_ = 0;
}

std::string gus_card::text(const write& w) {
    char line[32];
    switch (w.kind) {
        case write::voice_register:
            std::snprintf(line, sizeof line, "v%02x %02x=%04x", w.voice, w.number, w.value);
            break;
        case write::global_register: std::snprintf(line, sizeof line, "%02x=%04x", w.number, w.value); break;
        case write::mix_control: std::snprintf(line, sizeof line, "mix=%02x", w.value); break;
        case write::irq_control: std::snprintf(line, sizeof line, "irq=%02x", w.value); break;
        case write::dma_control: std::snprintf(line, sizeof line, "dma=%02x", w.value); break;
        case write::dram: std::snprintf(line, sizeof line, "[%05x]=%02x", w.address, w.value); break;
    }
    return line;
}

std::vector<std::string> gus_card::register_log() const {
    std::vector<std::string> lines;
    for (const write& w : writes_)
        if (w.kind != write::dram) lines.push_back(text(w));
    return lines;
}

std::vector<u32> gus_card::values_written(u8 number, u32 voice) const {
    std::vector<u32> values;
    for (const write& w : writes_) {
        if (w.number != number) continue;
        // Control and DRAM writes are logged with number 0, so the kind has to be checked as well
        // or they would pass for voice register 0.
        if (w.kind == write::global_register || (w.kind == write::voice_register && w.voice == voice))
            values.push_back(w.value);
    }
    return values;
}

void set_gus_port_words(u32 base) {
    mem_write32(gus_state::gus_upper_port_base, base + 0x100);
    mem_write32(gus_state::gus_port_voice_select, base + voice_port);
    mem_write32(gus_state::gus_port_register_select, base + register_port);
    mem_write32(gus_state::gus_port_data_low, base + data_low_port);
    mem_write32(gus_state::gus_port_data_high, base + data_high_port);
    mem_write32(gus_state::gus_port_dram, base + dram_port);
}

void write_guest_text(u32 address, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) mem_write8(address + static_cast<u32>(i), static_cast<u8>(text[i]));
    mem_write8(address + static_cast<u32>(text.size()), 0);
}

void set_guest_environment(const std::vector<std::string>& strings) {
    constexpr u32 psp = 0x2000;
    build_psp(psp, "", "C:\\BIN\\KRNX.EXE");
    u32 at = selector_base(environment_selector);
    for (const std::string& s : strings) {
        write_guest_text(at, s);
        at += static_cast<u32>(s.size()) + 1;
    }
    // Each string already has its own zero; this extra one ends the list. "A=1" and "B=2" take
    // offsets 0 to 7, and the final zero goes to offset 8.
    mem_write8(at, 0);
}
