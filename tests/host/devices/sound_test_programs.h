#pragma once
// The program the sound tests link in place of the game's: SOUND.EXE
// (C:\BIN\SOUND.EXE in the game folder) finds the Sound Blaster and the OPL2
// the way a DOS game does, plays DMA blocks with its own IRQ 7 handler and
// notes what it saw. It runs on the fake clock, one time slice per
// millisecond while it waits.
#include <vector>

#include "host/core/programs.h"

extern program_record sound_program;
extern char sound_program_sha1[41];

constexpr u32 sound_program_entry = 0x401000;
constexpr u32 sound_irq_handler_address = 0x401100;

enum class sound_scenario {
    play_blocks,    // detection, a single-cycle tone block, auto-init blocks, a masked request
    opl_detection,  // the timer test of an AdLib detection through 388h and 389h
    observe_reset,  // notes the sound state it starts with and exits
};
extern sound_scenario sound_behaviour;

// The tone of the single-cycle block: a 1 kHz sine of amplitude 100 around
// 80h, at time constant D3h (1000000 / 45 = 22222 samples a second); 4000
// bytes are exactly 180 cycles.
constexpr u32 tone_bytes = 4000;
constexpr u8 tone_time_constant = 0xD3;
// The auto-init DMA buffer holds four DSP blocks of this many samples.
constexpr u32 auto_init_block = 1000;

// What SOUND.EXE saw; plain data only, since 4Ch leaves its frames by a jump.
struct sound_observation {
    bool ran;
    // Detection: 22Eh and 22Ah after the reset, then once more each; E1h's answer.
    u8 reset_status, reset_data, empty_data, empty_status;
    u8 version_major, version_minor;
    u32 dma_buffer;  // linear address of the DOS memory it played from
    // Single cycle: slices until the IRQ, IRQs in all (also 100 ms later).
    u32 single_cycle_slices;
    u32 single_cycle_irqs;
    // Auto-init: IRQs until DAh; the DMA status (08h) after the third, after
    // the fourth (the buffer's end) and read again; IRQs after DAh.
    u32 auto_init_irqs;
    u8 dma_status_before_wrap, dma_status_at_wrap, dma_status_read_again;
    u32 irqs_after_exit_command;
    // A request while IRQ 7 is masked at 21h: port 20h's request bits, and
    // IRQs delivered while masked and after the unmask.
    u8 masked_request_bits;
    u32 masked_irqs;
    // Handler calls: IF, interrupt depth and the master's in-service bits inside.
    u32 handler_calls;
    u8 handler_if;
    i32 handler_depth;
    u8 handler_in_service;
    // OPL2 status after the timers are reset and after timer 1 ran out.
    u8 opl_status_reset, opl_status_expired;
    // observe_reset: the state at the program's start.
    bool all_dma_masked;
    u8 speaker, dma_active, time_constant;
    u64 mixing_start_us, mixing_produced;
};
extern sound_observation sound_seen;
// Left channel of the frames the ring took while the tone block played.
extern std::vector<i16> tone_frames;
