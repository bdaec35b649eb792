#pragma once
// The Sound Blaster 2.0 DSP at 220h (IRQ 7, DMA channel 1) and the first 8237
// DMA controller that feeds it, with the sound-port decoding of the OPL2 and
// the other card bases. Game thread only.
//
// The guest resets the DSP through 226h, talks to it through 22Ch (commands),
// 22Ah (data) and 22Eh (data available, interrupt acknowledge), programs
// channel 1 through ports 02h, 03h, 0Ah-0Ch and 83h, and starts 8-bit output
// blocks. The mixer asks for one DAC value per output frame (`sb_output`);
// that is when the DSP takes its bytes from guest memory and raises its
// interrupt at the end of a block.
#include "host/core/types.h"

struct dma_channel {
    u16 base_address;
    u16 base_count;
    u16 current_address;
    u16 current_count;
    u8 page;
    u8 mode;  // bit 4 auto-initialise, bit 5 address decrement
    u8 masked;
    u8 terminal_count;  // reached since the last status read
};

constexpr u8 dma_mode_auto_init = 0x10;
constexpr u8 dma_mode_decrement = 0x20;

struct dma_controller {
    dma_channel channels[4];
    u32 flip_flop;  // 0: the next address or count byte is the low one
};

extern dma_controller dma;

constexpr u32 sb_fifo_size = 16;

struct sb_dsp_state {
    u8 reset_armed;         // 1 written to 226h
    u8 fifo[sb_fifo_size];  // bytes for the guest to read at 22Ah, oldest first
    i32 fifo_count;
    u8 command;  // the last command byte received
    u8 parameters[2];
    i32 parameters_received;
    i32 parameters_expected;
    u8 test_register;  // E4h, E8h
    u8 time_constant;  // 40h
    u8 speaker;        // 1 after D1h
    u32 block_length;  // 48h
    u8 dma_active;
    u8 auto_init;
    u8 paused;
    u32 remaining;        // samples left in the current block
    double sample_rate;   // 1000000 / (256 - time constant), set when output starts
    double sample_phase;  // fraction of a DSP sample, 0 to 1
    i16 current_sample;   // DAC values: (byte << 8) - 8000h
    i16 previous_sample;
    u8 irq_pending;
};

extern sb_dsp_state sb_dsp;

// Clears and masks the four DMA channels and clears the whole DSP state
// (part of reset_sound).
void reset_sound_blaster();

// The DMA controllers 00h-0Fh and C0h-DFh, the page registers 80h-8Fh, the
// Sound Blaster bases 220h, 240h, 260h and 280h with their 16 ports, the MPU
// at 330h-331h and the OPL2 at 388h-38Bh.
bool is_audio_port(u16 port);
u8 audio_port_in(u16 port);
void audio_port_out(u16 port, u8 value);

// Runs the command byte in sb_dsp.command with its parameters.
void sb_command();
// The DAC value for one output frame, `step` DSP samples on from the last one.
i32 sb_output(double step);

// The DSP samples the running block still takes before its interrupt, the
// fraction of the sample under way counted off: above 0 while a block plays
// (not paused, its channel unmasked), else 0.
double sb_samples_before_irq();

// The interrupt line of the DSP (7) and its request.
u32 sb_irq_line();
bool sb_irq_pending();
// 1 and the request cleared when one was pending, else 0.
int take_sb_irq();
