#include "tests/game/sound/gus_card.h"

#include <cstdio>

#include "host/core/descriptors.h"
#include "host/core/guest.h"
#include "host/core/ports.h"
#include "host/dos/program_exec.h"
#include "game/sound/gus_state.h"

namespace {
gus_card* plugged_card;

bool card_claims(u16 port) { return plugged_card->claims(port); }
u8 card_in8(u16 port) { return plugged_card->in8(port); }
void card_out8(u16 port, u8 value) { plugged_card->out8(port, value); }
void card_observe(u32 width, u16 port, u32 value) { plugged_card->observe(width, port, value); }
constexpr port_device card_device = {card_claims, card_in8, card_out8};

// Offsets from the base port.
constexpr u32 mix_port = 0x000, control_port = 0x00B, voice_port = 0x102, register_port = 0x103, data_low_port = 0x104,
              data_high_port = 0x105, dram_port = 0x107;
constexpr u8 first_global = 0x0E;
}  // namespace

gus_card::gus_card(u32 base, u32 dram_kb) : base_(base), dram_bytes_(dram_kb * 1024), dram_(dram_bytes_, 0) {
    plugged_card = this;
    plug_port_device(&card_device);
    set_port_observer(card_observe);
}

gus_card::~gus_card() {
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
        case 0x43: return true;
        default: return false;
    }
}

bool gus_card::claims(u16 port) const {
    const u32 offset = static_cast<u32>(port) - base_;
    return offset == mix_port || offset == control_port || (offset >= voice_port && offset <= dram_port);
}

u32 gus_card::dram_address() const { return (globals_[0x44] & 0xFF) << 16 | globals_[0x43]; }

u8* gus_card::dram_byte(u32 address) {
    address &= 0xFFFFF;  // 20 address lines
    if ((dram_bytes_ & (dram_bytes_ - 1)) == 0) return &dram_[address % dram_bytes_];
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
    const u16 value =
        register_select_ < first_global ? voices_[voice_select_ & 31][register_select_] : globals_[register_select_];
    switch (offset) {
        case data_low_port: return static_cast<u8>(value);
        case data_high_port: return static_cast<u8>(is_16_bit(register_select_) ? value >> 8 : value);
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
            const u16 full = is_16_bit(number) ? static_cast<u16>(value << 8 | latch_) : value;
            if (number < first_global) {
                voices_[voice_select_ & 31][number] = full;
                writes_.push_back({write::voice_register, voice_select_, number, full});
            } else {
                globals_[number] = full;
                writes_.push_back({write::global_register, 0, number, full});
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

void gus_card::observe(u32 width, u16 port, u32 value) { port_writes_.push_back({width, port, value}); }

void gus_card::clear_log() {
    writes_.clear();
    port_writes_.clear();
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
    mem_write8(at, 0);
}
