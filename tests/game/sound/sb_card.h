#pragma once
// A Sound Blaster DSP for the tests of the card routines, plugged into the
// port dispatch at a base port P for its lifetime, in front of the machine's
// own card: the reset at P + 6, read data at P + 0Ah, command and write
// status at P + 0Ch, read status at P + 0Eh and the mixer at P + 4/P + 5.
// Everything else (the 8237, its page registers, the interrupt controllers)
// stays with the machine's models; the card sees every port write as well.
//
// It answers the reset pulse that `answering_pulse` names (1 = the first,
// 0 = never) with AAh and command E1h with the version bytes; it can stay
// busy for a number of status reads before each command byte, or for good.
#include <vector>

#include "host/core/types.h"

class sb_card {
public:
    struct port_write {
        u16 port;
        u8 value;
        bool operator==(const port_write&) const = default;
    };

    sb_card(u32 base, u8 major, u8 minor);
    ~sb_card();
    sb_card(const sb_card&) = delete;
    sb_card& operator=(const sb_card&) = delete;

    u32 answering_pulse = 1;
    u32 busy_reads_per_byte = 0;  // write-status reads with bit 7 set before each byte is taken
    bool always_busy = false;
    u8 mixer_output = 0x11;  // mixer register 0Eh
    u8 idle_data = 0x5A;     // read data with nothing waiting

    // The bytes written to P + 0Ch, in order.
    const std::vector<u8>& dsp_bytes() const { return dsp_bytes_; }
    // Every port write while plugged in, the card's own and the machine's.
    const std::vector<port_write>& port_writes() const { return port_writes_; }
    // Writes to ports other than the card's.
    std::vector<port_write> machine_writes() const;
    u32 pulses() const { return pulses_; }
    u32 write_status_reads() const { return write_status_reads_; }
    u32 read_status_reads() const { return read_status_reads_; }
    u32 reads() const { return reads_; }
    // Mixer register writes as (register, value) pairs, in order.
    const std::vector<port_write>& mixer_writes() const { return mixer_writes_; }
    void clear_log();

    // Called from the dispatch.
    bool claims(u16 port) const;
    u8 in8(u16 port);
    void out8(u16 port, u8 value);
    void observe(u16 port, u8 value);

private:
    u32 base_;
    u8 version_[2];
    std::vector<u8> waiting_;
    std::vector<u8> dsp_bytes_;
    std::vector<port_write> port_writes_;
    std::vector<port_write> mixer_writes_;
    u8 reset_armed_ = 0, mixer_index_ = 0;
    u32 pulses_ = 0, busy_left_ = 0;
    u32 write_status_reads_ = 0, read_status_reads_ = 0, reads_ = 0;
};

// The port words, vector and DMA values as detection leaves them for a base
// port, an IRQ and an 8-bit channel, and the class flags of a DSP version.
void set_sb_port_words(u32 base, u32 irq, u32 channel);
void set_sb_class(u32 version);
