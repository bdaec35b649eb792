#pragma once
// A Sound Blaster of any DSP version and with a mixer, plugged into the port
// dispatch at a base port for its lifetime, in front of the machine's own
// card: the reset at base + 6, read data and read status at + 0Ah and + 0Eh,
// commands and write status at + 0Ch, the mixer's index and data at + 4 and
// + 5; and port 0, whose reads (the driver's delays) it counts. The rest of
// the 8237 and the interrupt controllers stay the machine's.
#include <vector>

#include "host/core/types.h"

class sb_test_card {
public:
    struct mixer_write {
        u8 index, value;
        bool operator==(const mixer_write&) const = default;
    };

    sb_test_card(u32 base, u8 major, u8 minor);
    ~sb_test_card();
    sb_test_card(const sb_test_card&) = delete;
    sb_test_card& operator=(const sb_test_card&) = delete;

    // What a reset pulse queues (empty: the card does not answer).
    std::vector<u8> reset_answer{0xAA};
    u32 busy_reads_per_byte = 0;   // write-status reads with bit 7 set before each byte is taken
    u32 empty_reads_per_byte = 0;  // read-status reads with bit 7 clear before a waiting byte shows
    u8 mixer[256] = {};

    const std::vector<u8>& dsp_bytes() const { return dsp_bytes_; }
    const std::vector<mixer_write>& mixer_writes() const { return mixer_writes_; }
    u32 pulses() const { return pulses_; }
    u32 reads() const { return reads_; }
    u32 delay_reads() const { return delay_reads_; }  // reads of port 0 while plugged in

    bool claims(u16 port) const;
    u8 in8(u16 port);
    void out8(u16 port, u8 value);

private:
    u32 base_;
    u8 version_[2];
    std::vector<u8> waiting_, dsp_bytes_;
    std::vector<mixer_write> mixer_writes_;
    u8 reset_armed_ = 0, index_ = 0;
    u32 pulses_ = 0, busy_left_ = 0, empty_left_ = 0, reads_ = 0, delay_reads_ = 0;
};
