#pragma once
// How the GUS driver reaches the card: a port from its word in
// gus_driver_state, a voice or register selected, a register's value moved
// through the 8-bit or the 16-bit data port, and the flags image saved around
// a sequence that the card's interrupt service must not split.
#include "host/core/interrupts.h"
#include "host/core/ports.h"
#include "player/sound_cards/gus_driver_state.h"

namespace zuzi::gus {

inline u16 port_of(u32 word) { return lo16(mem_read32(word)); }

inline void select_voice(u32 voice) { port_out8(port_of(gus_driver_state::voice_select_port), lo8(voice)); }
inline void select_register(u32 number) { port_out8(port_of(gus_driver_state::register_select_port), lo8(number)); }

inline void write8(u32 number, u32 value) {
    select_register(number);
    port_out8(port_of(gus_driver_state::data8_port), lo8(value));
}
inline void write16(u32 number, u32 value) {
    select_register(number);
    port_out16(port_of(gus_driver_state::data16_port), lo16(value));
}
inline u8 read8(u32 number) {
    select_register(number);
    return port_in8(port_of(gus_driver_state::data8_port));
}
inline u16 read16(u32 number) {
    select_register(number);
    return port_in16(port_of(gus_driver_state::data16_port));
}

// pushf, cli ... popf: the caller's interrupt flag comes back.
inline void interrupts_off() {
    push32(pushf_value());
    cli();
}
inline void interrupts_restored() { popf_value(pop32()); }

// The high and low register words of a card address (loop and position registers).
inline u32 address_high(u32 address) { return (address >> 7) & 0x1FFF; }
inline u32 address_low(u32 address) { return (address & 0x7F) << 9; }

// A card address as the card's 16-bit voices and DMA count it: the 256 KB bank
// kept, the offset within it halved.
inline u32 word_address(u32 address) { return (address & 0xC0000) | ((address >> 1) & 0x1FFFF); }

}  // namespace zuzi::gus
