/*
 * Stands in for a sound card behind the port dispatch: the constructor stores the object in a
 * pointer and registers three free functions that forward to it, and the destructor undoes both. A
 * reset pulse or the command E1h fills one queue of bytes, which reads at base + 0Ah drain. Two
 * countdowns, reloaded by those events and by each byte sent, make the status ports report busy or
 * empty for a chosen number of reads.
 */
#include "tests/player/sound_cards/sb_test_card.h"

#include "host/core/ports.h"

namespace {
// One card at a time: a second would take over this pointer, and either destructor would clear it.
sb_test_card* plugged;
constexpr u16 delay_port = 0;

bool claims(u16 port) { return plugged->claims(port); }
u8 in8(u16 port) { return plugged->in8(port); }
void out8(u16 port, u8 value) { plugged->out8(port, value); }
constexpr port_device device = {claims, in8, out8};
}  // namespace

sb_test_card::sb_test_card(u32 base, u8 major, u8 minor) : base_(base), version_{major, minor} {
    plugged = this;
    plug_port_device(&device);
}

sb_test_card::~sb_test_card() {
    plug_port_device(nullptr);
    plugged = nullptr;
}

bool sb_test_card::claims(u16 port) const { return port == delay_port || (port >= base_ && port < base_ + 16); }

u8 sb_test_card::in8(u16 port) {
    if (port == delay_port) {
        ++delay_reads_;
        return 0x5A;
    }
    ++reads_;
    switch (port - base_) {
        case 0x5: return mixer[index_];
        case 0xA: {
            if (waiting_.empty()) return 0xFF;
            const u8 byte = waiting_.front();
            waiting_.erase(waiting_.begin());
            // The next byte hides again: with 2, the status reads 7Fh, 7Fh, then FFh.
            empty_left_ = empty_reads_per_byte;
            return byte;
        }
        case 0xC:
            if (busy_left_ == 0) return 0x7F;
            --busy_left_;
            return 0xFF;
        case 0xE:
            if (empty_left_ > 0) {
                --empty_left_;
                return 0x7F;
            }
            return waiting_.empty() ? 0x7F : 0xFF;
        default: return 0xFF;
    }
}

void sb_test_card::out8(u16 port, u8 value) {
    if (port == delay_port) return;
    switch (port - base_) {
        case 0x4: index_ = value; return;
        case 0x5:
            mixer_writes_.push_back({index_, value});
            mixer[index_] = value;
            return;
        case 0x6:
            if (value == 1) {
                reset_armed_ = 1;
            } else if (value == 0 && reset_armed_) {
                reset_armed_ = 0;
                ++pulses_;
                // A reset drops bytes still waiting, while the version below is appended.
                waiting_ = reset_answer;
                empty_left_ = empty_reads_per_byte;
            }
            return;
        case 0xC:
            dsp_bytes_.push_back(value);
            busy_left_ = busy_reads_per_byte;
            if (value == 0xE1) {
                waiting_.insert(waiting_.end(), version_, version_ + 2);
                empty_left_ = empty_reads_per_byte;
            }
            return;
        default: return;
    }
}
