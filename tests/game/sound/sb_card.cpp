/*
 * Simulates a Sound Blaster on the guest's I/O ports and sets the driver's words as if a card had
 * been found. The constructor plugs in a port device and a write observer, whose plain functions
 * reach the live object through one shared pointer, so only one card can exist at a time. Guest
 * accesses end in in8 and out8, which model reset, the DSP's reply queue, its busy state and the
 * mixer, while observed writes go to a log. The two setters at the end touch only guest memory and
 * work without a card.
 */
#include "tests/game/sound/sb_card.h"

#include "game/sound/sb_state.h"
#include "host/core/guest.h"
#include "host/core/ports.h"

namespace {
// The callbacks use this without a null check, so it is set before the device is plugged in and
// cleared only after it is unplugged.
sb_card* plugged_card;

bool card_claims(u16 port) { return plugged_card->claims(port); }
u8 card_in8(u16 port) { return plugged_card->in8(port); }
void card_out8(u16 port, u8 value) { plugged_card->out8(port, value); }
void card_observe(u32, u16 port, u32 value) { plugged_card->observe(port, static_cast<u8>(value)); }
constexpr port_device card_device = {card_claims, card_in8, card_out8};

constexpr u32 mixer_address = 0x04, mixer_data = 0x05, reset = 0x06, read_data = 0x0A, write_port = 0x0C,
              read_status = 0x0E, span = 0x10;
}  // namespace

sb_card::sb_card(u32 base, u8 major, u8 minor) : base_(base), version_{major, minor} {
    plugged_card = this;
    plug_port_device(&card_device);
    set_port_observer(card_observe);
}

sb_card::~sb_card() {
    set_port_observer(nullptr);
    plug_port_device(nullptr);
    plugged_card = nullptr;
}

bool sb_card::claims(u16 port) const { return port >= base_ && port < base_ + span; }

u8 sb_card::in8(u16 port) {
    ++reads_;
    switch (port - base_) {
        case read_data: {
            if (waiting_.empty()) return idle_data;
            const u8 byte = waiting_.front();
            waiting_.erase(waiting_.begin());
            return byte;
        }
        case write_port:
            ++write_status_reads_;
            if (always_busy) return 0xFF;
            // Each byte sent to the DSP restarts this count, and that many polls then read busy,
            // with bit 7 set, before 0x7F reports it ready.
            if (busy_left_ > 0) {
                --busy_left_;
                return 0xFF;
            }
            return 0x7F;
        // Bit 7 has the opposite sense here: set means a reply byte is waiting.
        case read_status: ++read_status_reads_; return waiting_.empty() ? 0x7F : 0xFF;
        case mixer_data: return mixer_index_ == 0x0E ? mixer_output : 0;
        default: return 0xFF;
    }
}

void sb_card::out8(u16 port, u8 value) {
    switch (port - base_) {
        case reset:
            // A reset is a 1 followed by a 0. The 1 only arms it, and a 0 that was not armed does
            // nothing.
            if (value & 1) {
                reset_armed_ = 1;
            } else if (reset_armed_) {
                reset_armed_ = 0;
                ++pulses_;
                waiting_.clear();
                // Pulses count from one and only the chosen one is answered with 0xAA, so a test
                // can make the first attempts fail.
                if (pulses_ == answering_pulse) waiting_.push_back(0xAA);
            }
            return;
        case write_port:
            dsp_bytes_.push_back(value);
            busy_left_ = busy_reads_per_byte;
            // The version command queues two bytes, major first, behind replies still unread.
            if (value == 0xE1) waiting_.insert(waiting_.end(), version_, version_ + 2);
            return;
        case mixer_address: mixer_index_ = value; return;
        case mixer_data:
            mixer_writes_.push_back({mixer_index_, value});
            if (mixer_index_ == 0x0E) mixer_output = value;
            return;
        default: return;
    }
}

void sb_card::observe(u16 port, u8 value) { port_writes_.push_back({port, value}); }

// Keeps the writes outside the card's own 16 ports, such as those to the interrupt and DMA
// controllers.
std::vector<sb_card::port_write> sb_card::machine_writes() const {
    std::vector<port_write> writes;
    for (const port_write& w : port_writes_)
        if (!claims(w.port)) writes.push_back(w);
    return writes;
}

// Clears only the records. Queued replies, the busy count, the pulse count and the mixer index
// stay, so a test can start logging in the middle of a session.
void sb_card::clear_log() {
    dsp_bytes_.clear();
    port_writes_.clear();
    mixer_writes_.clear();
    write_status_reads_ = read_status_reads_ = reads_ = 0;
}

void set_sb_port_words(u32 base, u32 irq, u32 channel) {
    // The PC's page registers are not in channel order, hence the table. It covers channels 0 to
    // 3, so the channel must not exceed 3.
    constexpr u32 page_ports[] = {0x87, 0x83, 0x81, 0x82};
    mem_write32(sb_state::sb_base_port, base);
    mem_write32(sb_state::sb_port_read_data, base + read_data);
    mem_write32(sb_state::sb_port_write, base + write_port);
    mem_write32(sb_state::sb_port_read_status, base + read_status);
    mem_write32(sb_state::sb_pic_command_port, irq < 8 ? 0x20 : 0xA0);
    mem_write32(sb_state::sb_pic_mask_port, irq < 8 ? 0x21 : 0xA1);
    // The two interrupt controllers use separate vector ranges: IRQ 5 gives 0x0D and IRQ 10 gives
    // 0x72.
    mem_write32(sb_state::sb_irq_vector, irq < 8 ? irq + 8 : irq + 0x68);
    mem_write32(sb_state::sb_dma_channel, channel);
    mem_write32(sb_state::sb_dma_page_port, page_ports[channel]);
    mem_write32(sb_state::sb_dma_address_port, 2 * channel);
    mem_write32(sb_state::sb_dma_count_port, 2 * channel + 1);
    mem_write32(sb_state::sb_dma_mask_port, 0x0A);
    mem_write32(sb_state::sb_dma_unmask_value, channel);
    // Bit 2 tells the DMA controller to mask the channel named in the low bits; without it the
    // same write unmasks.
    mem_write32(sb_state::sb_dma_mask_value, channel + 4);
    mem_write32(sb_state::sb_dma_mode_port, 0x0B);
    mem_write32(sb_state::sb_dma_flipflop_port, 0x0C);
    mem_write32(sb_state::sb_dma_mode, 0x48 + channel);
}

void set_sb_class(u32 version) {
    // The major number is in the high byte: 0x0405 gives 4, which sets the auto-init and 16-bit
    // words and clears the pro and mono words.
    const u32 major = version >> 8;
    mem_write32(sb_state::sb_dsp_version_word, version);
    mem_write32(sb_state::sb_auto_init, version >= 0x200 ? 1 : 0);
    mem_write32(sb_state::sb_pro, major == 3 ? 1 : 0);
    mem_write32(sb_state::sb_16, major == 4 ? 1 : 0);
    mem_write32(sb_state::sb_mono, major == 3 || major == 4 ? 0 : 1);
}
