/*
 * Stores the driver's port words straight into guest memory, so that its routines can be called
 * without an init run. Each is the base plus a fixed offset: base 240h puts register select at
 * 343h.
 */
#pragma once
// The port words of gus_driver_state for a base port, as player_gus_init
// derives them.
#include "host/core/guest.h"
#include "player/sound_cards/gus_driver_state.h"

inline void set_gus_ports(u32 base) {
    using namespace gus_driver_state;
    mem_write32(base_port, base);
    mem_write32(midi_data_port, base + 0x101);
    mem_write32(midi_control_port, base + 0x100);
    mem_write32(voice_select_port, base + 0x102);
    mem_write32(register_select_port, base + 0x103);
    mem_write32(data16_port, base + 0x104);
    mem_write32(data8_port, base + 0x105);
    mem_write32(irq_status_port, base + 6);
    // This is the same port as dram_port.
    mem_write32(delay_port, base + 0x107);
    mem_write32(mix_control_port, base);
    mem_write32(latch_port, base + 0xB);
    mem_write32(dram_port, base + 0x107);
}
