#pragma once
// What the object kinds share: a word moved by a signed step, pixels of
// 1/512-pixel positions, and the calls they make to queue a sprite, start an
// explosion and play a sample at a position.
#include "game/explosions/entries.h"
#include "game/main/creature_record.h"
#include "game/main/turn_state.h"
#include "game/physics/physics_pixels.h"
#include "game/renderer/entries.h"
#include "game/sound/entries.h"
#include "game/turn/entries.h"
#include "host/core/guest_arithmetic.h"
#include "host/core/recompiled.h"

namespace krnx::objects {

using physics_pixels::pixel_of;

inline void add_to_word(u32 address, i32 delta) { mem_write32(address, mem_read32(address) + static_cast<u32>(delta)); }

inline u32 current_creature() { return mem_read32(turn_state_block::current_creature); }
inline u32 current_record() { return creature_record::at(current_creature()); }

// queue_sprite with the height on the stack.
inline void queue(u32 image, i32 left, i32 top, u32 width, u32 height, u32 from) {
    push32(height);
    regs.eax = image;
    regs.edx = static_cast<u32>(left);
    regs.ebx = static_cast<u32>(top);
    regs.ecx = width;
    guest_call(queue_sprite, from);
}

// start_explosion at (x, y) in 1/512 pixel with its stack dword.
inline void explode(i32 x, i32 y, u32 size, i32 strength, u32 stack_word, u32 from) {
    push32(stack_word);
    regs.eax = static_cast<u32>(x);
    regs.edx = static_cast<u32>(y);
    regs.ebx = size;
    regs.ecx = static_cast<u32>(strength);
    guest_call(start_explosion, from);
}

// play_sound of sample at the stereo position in EAX, full volume unless
// given, from creature's team bank.
inline void play_at_pan(u32 sample, u32 volume, u32 creature, u32 from) {
    regs.edx = regs.eax;
    regs.eax = sample;
    regs.ebx = volume;
    regs.ecx = creature;
    guest_call(play_sound, from);
}

// The sample at x_pan of x (1/512 pixel), from the current creature's bank.
inline void play_at_x(u32 sample, i32 x, u32 volume, u32 from) {
    regs.eax = static_cast<u32>(x);
    guest_call(x_pan, from);
    play_at_pan(sample, volume, current_creature(), from);
}

// The sample at creature_pan of the current creature, from its bank.
inline void play_at_current(u32 sample, u32 from) {
    regs.eax = current_creature();
    guest_call(creature_pan, from);
    play_at_pan(sample, 255, current_creature(), from);
}

}  // namespace krnx::objects
