#pragma once
// A Gravis UltraSound for the tests of the card routines, plugged into the
// port dispatch at a base port P for its lifetime (the machine itself has
// none): the mix control at P, the IRQ/DMA control at P + 0Bh, and the
// synthesiser at P + 102h-107h with 32 voices of registers 00h-0Dh, the
// global registers and DRAM of 256 KB to 1 MB.
//
// The synthesiser latches the byte written to the data-low port; a write to
// the data-high port completes the selected register: a 16-bit register
// takes the latched byte as its low half, an 8-bit register the byte alone.
// A 256 or 1024 KB card decodes DRAM addresses modulo its size (so a marker
// written past 256 KB lands on a lower bank); on a 768 KB card the bank
// from C0000h on is missing: its writes are lost and its reads give FFh.
// With `dram_mirrors` off no size decodes modulo: DRAM past the size is
// missing like that bank.
//
// The rest of the card, for drivers that use it: the interrupt status at P
// + 6, the register control at P + 0Fh, MIDI control and data at P + 100h
// and P + 101h. Register reads 80h-8Dh give the voice registers 00h-0Dh;
// 41h and 49h report (bit 6) and take a pending DMA or sampling interrupt;
// 8Fh takes the next voice interrupt off the card's queue (E0h when none).
// `run` lets output samples pass: running voices advance at their frequency
// control and raise their wavetable interrupt at the loop end (looping,
// rolling over or stopping), and a DMA enabled in register 41h takes bytes
// from the machine's 8237 channel `dma_channel` (0-3) into DRAM from
// register 42h on, their top bit inverted when bit 7 asks for it, until the
// channel's terminal count. `deliver` brings a pending interrupt to the
// guest through the machine's interrupt controller on `irq_line`.
#include <deque>
#include <string>
#include <vector>

#include "host/core/types.h"

class gus_card {
public:
    // One write the card received: to a synthesiser register (the voice as
    // selected), a control port, or a DRAM byte.
    struct write {
        enum kind_t : u8 { voice_register, global_register, mix_control, irq_control, dma_control, dram } kind;
        u8 voice;
        u8 number;        // register
        u32 value;        // a register's value, a control byte, or a DRAM byte
        u32 address = 0;  // dram only
        bool operator==(const write&) const = default;
    };
    // A port write as the port dispatch saw it, 1 or 2 bytes wide: every
    // one while the card is plugged in, to its ports or not.
    struct port_write {
        u32 width;
        u32 port;
        u32 value;
        bool operator==(const port_write&) const = default;
    };

    gus_card(u32 base, u32 dram_kb);
    ~gus_card();
    gus_card(const gus_card&) = delete;
    gus_card& operator=(const gus_card&) = delete;

    u32 base() const { return base_; }
    u16 voice_register(u32 voice, u8 number) const { return voices_[voice & 31][number & 15]; }
    u16 global_register(u8 number) const { return globals_[number]; }
    void set_voice_register(u32 voice, u8 number, u16 value) { voices_[voice & 31][number & 15] = value; }
    void set_global_register(u8 number, u16 value) { globals_[number] = value; }
    u8 selected_register() const { return register_select_; }
    u8 mix_control() const { return mix_control_; }
    u8 irq_control() const { return irq_control_; }
    u8 dma_control() const { return dma_control_; }

    // DRAM as a program on the card would see it at an address.
    u8 dram(u32 address) const;
    void fill_dram(u8 byte);

    const std::vector<write>& writes() const { return writes_; }
    const std::vector<port_write>& port_writes() const { return port_writes_; }
    void clear_log();
    // The register and control writes, one text per write ("v03 0c=000f",
    // "43=1234", "mix=43", "irq=00", "dma=00"), DRAM bytes left out.
    std::vector<std::string> register_log() const;
    // The writes to one register of one voice (voice ignored for globals), in order.
    std::vector<u32> values_written(u8 number, u32 voice = 0) const;
    // The port reads the card answered.
    u32 reads() const { return reads_; }

    // The rest of the card (see above).
    bool dram_mirrors = true;
    u32 dma_channel = 1;
    u32 irq_line = 5;
    u8 timer_status = 0;  // status bits 2 and 3, cleared by their enable bits in register 45h
    u8 midi_status = 0;   // read at P + 100h (which clears bit 0); bits 0 and 1 also in the status
    u8 midi_data = 0;     // read at P + 101h, which clears bit 1 of midi_status
    void run(u32 output_samples);
    // A pending interrupt to the handler on the line's vector: 1 when delivered
    // (interrupts allowed, the line unmasked and not in service, a handler set).
    bool deliver();
    u8 status() const;
    void queue_voice_interrupt(u8 voice, bool wavetable, bool ramp);
    // A DMA terminal count made pending without a transfer: the card-memory
    // DMA's (reported in 41h) or, with `sampling`, the sampling DMA's (49h).
    void raise_dma_interrupt(bool sampling);
    // A voice's position as a 20-bit DRAM address with its 9-bit fraction.
    u32 voice_position(u32 voice) const;
    // Bytes the card's DMA took from the 8237 so far.
    u32 dma_bytes() const { return dma_bytes_; }

    static bool is_16_bit(u8 number);
    static std::string text(const write& w);

    // Called from the dispatch.
    bool claims(u16 port) const;
    u8 in8(u16 port);
    void out8(u16 port, u8 value);
    void observe(u32 width, u16 port, u32 value);

private:
    u32 dram_address() const;
    u8* dram_byte(u32 address);
    u16 register_value(u8 number);
    void advance_voice(u32 voice);
    void run_dma();
    void after_register_write(u8 number);

    u32 base_;
    u32 dram_bytes_;
    std::vector<u8> dram_;
    u16 voices_[32][16] = {};
    u16 globals_[256] = {};
    u8 voice_select_ = 0, register_select_ = 0, latch_ = 0;
    u8 mix_control_ = 0, irq_control_ = 0, dma_control_ = 0;
    std::vector<write> writes_;
    std::vector<port_write> port_writes_;
    u32 reads_ = 0;
    std::deque<u8> voice_interrupts_;
    bool dma_irq_ = false;
    bool sampling_irq_ = false;
    u32 dma_bytes_ = 0;
    u32 dma_address_ = 0;
};

// The port words and gus_upper_port_base as detection leaves them for a base port.
void set_gus_port_words(u32 base);

// Writes a text into guest memory with its terminating zero.
void write_guest_text(u32 address, const std::string& text);

// The environment block of the running program made of these strings, with
// a PSP that points at it, as a program finds them at start.
void set_guest_environment(const std::vector<std::string>& strings);
