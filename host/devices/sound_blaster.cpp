/*
 * Turns guest port accesses into DMA controller and DSP state, and that state into DAC values for
 * the mixer. A port write goes through `port_out` to the controller, a page register or the card;
 * bytes for the DSP gather in `dsp_write` until `sb_command` can run them. Starting a block moves
 * no data: `sb_output` later pulls bytes through `dma_fetch` as the mixer advances, and flags the
 * interrupt on the block's last sample. Both halves must therefore be programmed, channel 1
 * unmasked and a block started, before sound flows. The globals `dma` and `sb_dsp` hold everything
 * that lasts between calls.
 */
#include "host/devices/sound_blaster.h"

#include "host/core/guest.h"
#include "host/core/log.h"
#include "host/devices/opl2.h"

dma_controller dma;
sb_dsp_state sb_dsp;

namespace {
constexpr u32 sb_channel = 1;
constexpr u32 irq_line = 7;

// ---- DMA controller --------------------------------------------------------------

u8 dma_in(u16 port) {
    // Each channel owns two ports, address on the even one and count on the odd: port 03h gives
    // channel 1 and its count. A single flip-flop serves all eight ports, so a lone byte access
    // leaves the next one, on whichever channel, at the high byte.
    if (port < 0x08) {
        dma_channel& c = dma.channels[port / 2];
        const u16 value = port & 1 ? c.current_count : c.current_address;
        const u8 byte = static_cast<u8>(dma.flip_flop ? value >> 8 : value);
        dma.flip_flop ^= 1;
        return byte;
    }
    if (port == 0x08) {
        u8 status = 0;
        for (u32 n = 0; n < 4; ++n) {
            // Reading the status consumes it: each channel's terminal count is reported once, then
            // cleared.
            if (dma.channels[n].terminal_count) status |= static_cast<u8>(1u << n);
            dma.channels[n].terminal_count = 0;
        }
        return status;
    }
    return 0xFF;
}

void dma_out(u16 port, u8 value) {
    if (port < 0x08) {
        dma_channel& c = dma.channels[port / 2];
        u16& base = port & 1 ? c.base_count : c.base_address;
        u16& current = port & 1 ? c.current_count : c.current_address;
        // The byte is merged into the base and the whole base is copied to the current register,
        // so even half a write restarts the running value. With the flip-flop at 0, writing 34h
        // then 12h gives 1234h in both.
        base =
            dma.flip_flop ? static_cast<u16>((base & 0x00FF) | value << 8) : static_cast<u16>((base & 0xFF00) | value);
        current = base;
        dma.flip_flop ^= 1;
        return;
    }
    switch (port) {
        case 0x0A: dma.channels[value & 3].masked = (value >> 2) & 1; return;
        case 0x0B: dma.channels[value & 3].mode = value; return;
        case 0x0C: dma.flip_flop = 0; return;
        // Master clear: masks all four channels and makes the next address or count byte a low
        // one; addresses, counts and pages stay.
        case 0x0D:
            dma.flip_flop = 0;
            for (dma_channel& c : dma.channels) c.masked = 1;
            return;
        case 0x0E:
            for (dma_channel& c : dma.channels) c.masked = 0;
            return;
        case 0x0F:
            for (u32 n = 0; n < 4; ++n) dma.channels[n].masked = (value >> n) & 1;
            return;
        default: return;  // 08h and 09h: no memory-to-memory transfers, no requests
    }
}

// Page registers: 87h, 83h, 81h and 82h belong to channels 0-3; -1 for the others.
int page_channel(u16 port) {
    switch (port) {
        case 0x87: return 0;
        case 0x83: return 1;
        case 0x81: return 2;
        case 0x82: return 3;
        default: return -1;
    }
}

// One byte of channel 1 from guest memory, moving the address and the count.
u8 dma_fetch() {
    dma_channel& c = dma.channels[sb_channel];
    // The page is not carried into: the 16-bit address wraps from FFFFh to 0000h inside the same
    // 64 KB. Without guest memory the byte is 80h, which `dac_value` turns into 0, silence.
    const u32 address = u32{c.page} << 16 | c.current_address;
    const u8 byte = guest_memory_base ? mem_read8(address) : 0x80;
    c.current_address = static_cast<u16>(c.mode & dma_mode_decrement ? c.current_address - 1 : c.current_address + 1);
    // The test comes before the decrement, so a count of N moves N + 1 bytes; a count of 0 moves
    // one.
    if (c.current_count-- == 0) {
        c.terminal_count = 1;
        // Auto-initialise rewinds to the base values and stays unmasked; otherwise the channel
        // masks itself and `sb_output` gets no more bytes until the guest unmasks it.
        if (c.mode & dma_mode_auto_init) {
            c.current_address = c.base_address;
            c.current_count = c.base_count;
        } else {
            c.masked = 1;
        }
    }
    return byte;
}

// ---- DSP ---------------------------------------------------------------------------

i16 dac_value(u8 byte) { return static_cast<i16>((byte << 8) - 0x8000); }

void fifo_push(u8 byte) {
    // A full FIFO drops the new byte and keeps the older ones.
    if (sb_dsp.fifo_count < static_cast<i32>(sb_fifo_size)) sb_dsp.fifo[sb_dsp.fifo_count++] = byte;
}

u8 fifo_pop() {
    if (sb_dsp.fifo_count == 0) return 0xFF;
    const u8 byte = sb_dsp.fifo[0];
    for (i32 i = 1; i < sb_dsp.fifo_count; ++i) sb_dsp.fifo[i - 1] = sb_dsp.fifo[i];
    --sb_dsp.fifo_count;
    return byte;
}

// Time constant, block length and test register survive a reset.
void reset_dsp() {
    sb_dsp.reset_armed = 0;
    sb_dsp.fifo_count = 0;
    // AAh is the DSP's ready answer, which the guest reads at 22Ah to detect the card. It has to
    // be pushed after the FIFO is emptied.
    fifo_push(0xAA);
    sb_dsp.command = 0;
    sb_dsp.parameters[0] = sb_dsp.parameters[1] = 0;
    sb_dsp.parameters_received = sb_dsp.parameters_expected = 0;
    sb_dsp.dma_active = sb_dsp.auto_init = sb_dsp.paused = 0;
    sb_dsp.speaker = 0;
    sb_dsp.current_sample = sb_dsp.previous_sample = 0;
}

// `samples` must be at least 1, because `sb_output` decrements before testing for 0; callers add 1
// to the guest's length.
void start_output(u32 samples, u8 auto_init) {
    sb_dsp.remaining = samples;
    sb_dsp.dma_active = 1;
    sb_dsp.auto_init = auto_init;
    sb_dsp.paused = 0;
    // The rate is fixed here, so a new time constant takes effect at the next start. The divisor
    // runs from 1 to 256 and cannot be 0; a constant of 156 gives 10000 Hz.
    sb_dsp.sample_rate = 1000000.0 / (256 - sb_dsp.time_constant);
}

// A command missing here runs at once with no parameters, and its following bytes would be taken
// as commands. The result may not exceed 2, the size of `parameters`.
i32 parameter_count(u8 command) {
    switch (command) {
        case 0x10:
        case 0x38:
        case 0x40:
        case 0xE0:
        case 0xE4: return 1;
        case 0x14:
        case 0x16:
        case 0x17:
        case 0x24:
        case 0x48:
        case 0x74:
        case 0x75:
        case 0x76:
        case 0x77:
        case 0x80: return 2;
        default: return 0;
    }
}

void dsp_write(u8 value) {
    // While parameters are owed, a byte is data whatever its value. 48h, FFh, 03h sets the block
    // length to 3FFh, and a following 1Ch then plays blocks of 1024 samples.
    if (sb_dsp.parameters_received < sb_dsp.parameters_expected) {
        sb_dsp.parameters[sb_dsp.parameters_received++] = value;
        if (sb_dsp.parameters_received == sb_dsp.parameters_expected) {
            sb_dsp.parameters_expected = 0;
            sb_command();
        }
        return;
    }
    sb_dsp.command = value;
    sb_dsp.parameters_received = 0;
    sb_dsp.parameters_expected = parameter_count(value);
    if (sb_dsp.parameters_expected == 0) sb_command();
}

// The Sound Blaster at 220h and the OPL2 ports; the other card bases read FFh.
u8 card_in(u16 port) {
    switch (port) {
        case 0x220:
        case 0x228:
        case 0x388: return opl_status();
        case 0x22A: return fifo_pop();
        case 0x22C: return 0x7F;  // ready for a command
        case 0x22E:
            sb_dsp.irq_pending = 0;  // interrupt acknowledge
            return sb_dsp.fifo_count > 0 ? 0xFF : 0x7F;
        default: return 0xFF;
    }
}

void card_out(u16 port, u8 value) {
    switch (port) {
        case 0x220:
        case 0x228:
        case 0x388: opl_address(value); return;
        case 0x221:
        case 0x229:
        case 0x389: opl_write(opl_latched_address(), value); return;
        case 0x226:
            // A reset takes two writes, bit 0 set and then clear; a clear bit without the earlier
            // set one does nothing.
            if (value & 1)
                sb_dsp.reset_armed = 1;
            else if (sb_dsp.reset_armed)
                reset_dsp();
            return;
        case 0x22C: dsp_write(value); return;
        default: return;
    }
}

u8 port_in(u16 port) {
    if (port <= 0x0F) return dma_in(port);
    if (port >= 0x80 && port <= 0x8F) {
        const int channel = page_channel(port);
        return channel < 0 ? 0xFF : dma.channels[channel].page;
    }
    return card_in(port);
}

void port_out(u16 port, u8 value) {
    if (port <= 0x0F) {
        dma_out(port, value);
    } else if (port >= 0x80 && port <= 0x8F) {
        const int channel = page_channel(port);
        if (channel >= 0) dma.channels[channel].page = value;
    } else {
        card_out(port, value);
    }
}
}  // namespace

void reset_sound_blaster() {
    dma = dma_controller{};
    // Masked channels make a block started too early wait in `sb_output` instead of reading from
    // address 0.
    for (dma_channel& c : dma.channels) c.masked = 1;
    sb_dsp = sb_dsp_state{};
}

bool is_audio_port(u16 port) {
    if (port <= 0x0F || (port >= 0x80 && port <= 0x8F) || (port >= 0xC0 && port <= 0xDF)) return true;
    // Bit 4 separates the bases from the gaps between them: 22Ch passes, 23Ch does not.
    if (port >= 0x220 && port <= 0x28F) return (port & 0x10) == 0;  // 220h, 240h, 260h, 280h
    return port == 0x330 || port == 0x331 || (port >= 0x388 && port <= 0x38B);
}

u8 audio_port_in(u16 port) {
    const u8 value = port_in(port);
    if (log_level > 2) log_line("audio in  %03x -> %02x", port, value);
    return value;
}

void audio_port_out(u16 port, u8 value) {
    // Logged before the write acts, so that messages from the command it triggers come after it.
    if (log_level > 2) log_line("audio out %03x <- %02x", port, value);
    port_out(port, value);
}

void sb_command() {
    const u8 p0 = sb_dsp.parameters[0];
    const u8 p1 = sb_dsp.parameters[1];
    switch (sb_dsp.command) {
        case 0x10: sb_dsp.current_sample = dac_value(p0); break;
        case 0x14:
        case 0x16:
        case 0x17:
        case 0x74:
        case 0x75:
        case 0x76:
        case 0x77:  // the ADPCM variants play as 8-bit samples
            // The length arrives low byte first and means samples minus one: FFh, 03h plays 1024.
            start_output((u32{p1} << 8 | p0) + 1, 0);
            break;
        case 0x1C:
        case 0x1F:
        case 0x7D:
        case 0x7F:
        case 0x90: start_output(sb_dsp.block_length + 1, 1); break;
        case 0x91: start_output(sb_dsp.block_length + 1, 0); break;
        case 0x20: fifo_push(0x80); break;
        case 0x24:
        case 0x80:
        case 0xF2: sb_dsp.irq_pending = 1; break;
        case 0x40: sb_dsp.time_constant = p0; break;
        case 0x48: sb_dsp.block_length = u32{p1} << 8 | p0; break;
        // Pausing leaves `dma_active` and `remaining` alone, so D4h resumes the block where it
        // stopped.
        case 0xD0: sb_dsp.paused = 1; break;
        case 0xD1: sb_dsp.speaker = 1; break;
        case 0xD3: sb_dsp.speaker = 0; break;
        case 0xD4: sb_dsp.paused = 0; break;
        case 0xD8: fifo_push(sb_dsp.speaker ? 0xFF : 0x00); break;
        // The block under way still plays to its end and raises its interrupt; then output stops.
        case 0xDA: sb_dsp.auto_init = 0; break;
        case 0xE0: fifo_push(p0 ^ 0xFF); break;
        case 0xE1:
            fifo_push(0x02);  // DSP version 2.01
            fifo_push(0x01);
            break;
        case 0xE4: sb_dsp.test_register = p0; break;
        case 0xE8: fifo_push(sb_dsp.test_register); break;
        case 0xF8: fifo_push(0x00); break;
        default: log_verbose("sb: command %02x", sb_dsp.command); break;
    }
}

i32 sb_output(double step) {
    // With no block running, a directly written sample sounds for as long as 10h stays the last
    // command; otherwise the output is silent.
    if (!sb_dsp.dma_active) return sb_dsp.command == 0x10 ? sb_dsp.current_sample : 0;
    if (sb_dsp.paused || step <= 0) return sb_dsp.current_sample;
    sb_dsp.sample_phase += step;
    while (sb_dsp.sample_phase >= 1) {
        sb_dsp.previous_sample = sb_dsp.current_sample;
        // A masked channel delivers nothing: the DAC holds and the block waits.
        if (sb_dsp.dma_active && !sb_dsp.paused && !dma.channels[sb_channel].masked) {
            sb_dsp.current_sample = dac_value(dma_fetch());
            // The DSP counts its block apart from the DMA count, so a 2048-byte DMA buffer with
            // 1024-sample blocks raises two interrupts per pass.
            if (--sb_dsp.remaining == 0) {
                sb_dsp.irq_pending = 1;
                if (log_level > 2) log_line("sb: block done, irq");
                // The next block takes the length set at this moment, so a 48h sent during
                // playback applies from here on.
                if (sb_dsp.auto_init)
                    sb_dsp.remaining = sb_dsp.block_length + 1;
                else
                    sb_dsp.dma_active = 0;
            }
        }
        sb_dsp.sample_phase -= 1;
    }
    // Interpolates between the last two samples, which puts the output up to one sample behind.
    // From 0 to 1000 at phase 0.5 it returns 500.
    return sb_dsp.previous_sample +
           static_cast<i32>((sb_dsp.current_sample - sb_dsp.previous_sample) * sb_dsp.sample_phase);
}

double sb_samples_before_irq() {
    if (!sb_dsp.dma_active || sb_dsp.paused || sb_dsp.remaining == 0 || dma.channels[sb_channel].masked) return 0;
    // The phase stays below 1 between calls, so this is above 0 for a running block: 1 sample left
    // at phase 0.75 gives 0.25.
    return sb_dsp.remaining - sb_dsp.sample_phase;
}

u32 sb_irq_line() { return irq_line; }

bool sb_irq_pending() { return sb_dsp.irq_pending != 0; }

// Clearing on take hands each request over once; a guest read of 22Eh before that withdraws it.
int take_sb_irq() {
    if (!sb_dsp.irq_pending) return 0;
    sb_dsp.irq_pending = 0;
    return 1;
}
