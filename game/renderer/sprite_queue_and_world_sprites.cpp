// Sprite queue and world sprites: the draw routines queue their sprites in
// landscape pixels; the queue is drawn last entry first, each sprite placed by
// the view origin and the zoom, clipped to the view and copied see-through.
#include "game/main/frame_globals.h"
#include "game/main/turn_state.h"
#include "game/renderer/work_buffer.h"
#include "game/renderer/entries.h"
#include "game/renderer/sprite_clip.h"
#include "game/renderer/sprite_queue.h"
#include "game/renderer/zoom_division.h"
#include "game/video_primitives/entries.h"
#include "host/core/guest_arithmetic.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace turn = turn_state_block;
using sprite_clip::clip_to_view;
using sprite_clip::rectangle;

constexpr u32 image_stride = 320;
constexpr i32 queue_room = static_cast<i32>(sprite_queue_entry::count);

bool fits_in_16_bits(i32 v) { return v >= -32768 && v <= 32767; }

}  // namespace

// queue_sprite (0x408076): EAX = image, EDX = x, EBX = y, ECX = width, the
// height on the stack (removed). A full queue of 255 drops further sprites
// and keeps its count at 255. EAX and EDX change.
GUEST_FUNCTION(queue_sprite) {
    const i32 n = static_cast<i32>(mem_read32(frame_globals_block::sprite_queue_count));  // 1.
    if (n >= 0 && n < queue_room) {
        const u32 entry = sprite_queue_entry::at(static_cast<u32>(n));
        mem_write32(entry + sprite_queue_entry::sprite, regs.eax);
        mem_write32(entry + sprite_queue_entry::x, regs.edx);
        mem_write32(entry + sprite_queue_entry::y, regs.ebx);
        mem_write32(entry + sprite_queue_entry::width, regs.ecx);
        mem_write32(entry + sprite_queue_entry::height, mem_read32(regs.esp + 4));
        regs.eax = static_cast<u32>(n + 1);  // 2.
    } else {
        regs.eax = static_cast<u32>(n < 0 ? n : queue_room);
    }
    mem_write32(frame_globals_block::sprite_queue_count, regs.eax);
    regs.edx = sprite_queue_entry::at(static_cast<u32>(n));
    guest_return(4);
}

// draw_sprite_queue (0x4080c2): draws the queue from the last entry to the
// first with draw_world_sprite and leaves the count at 0. Keeps all but EAX.
GUEST_FUNCTION(draw_sprite_queue) {
    push_registers({ebx, ecx, edx});
    for (;;) {  // 1.
        const i32 n = static_cast<i32>(mem_read32(frame_globals_block::sprite_queue_count)) - 1;
        if (n < 0) break;
        mem_write32(frame_globals_block::sprite_queue_count, static_cast<u32>(n));
        const u32 entry = sprite_queue_entry::at(static_cast<u32>(n));
        push32(mem_read32(entry + sprite_queue_entry::height));
        push32(mem_read32(entry + sprite_queue_entry::width));
        regs.eax = mem_read32(entry + sprite_queue_entry::sprite);
        regs.edx = work_buffer::first;
        regs.ebx = mem_read32(entry + sprite_queue_entry::x);
        regs.ecx = mem_read32(entry + sprite_queue_entry::y);
        guest_call(draw_world_sprite, draw_sprite_queue_address);
        back_edge();
    }
    mem_write32(frame_globals_block::sprite_queue_count, 0);  // 2.
    pop_registers({ebx, ecx, edx});
    guest_return();
}

// draw_world_sprite (0x407a77): EAX = image, EDX = target, EBX = x, ECX = y
// (landscape pixels), width and height on the stack (removed). At 1:1 through
// copy_rect_see_through, else scaled through copy_rect_scaled_see_through; a
// sprite whose offset or size lies outside -32768..32767 cannot be scaled and
// is dropped. Keeps ESI, EDI, EBP.
GUEST_FUNCTION(draw_world_sprite) {
    u32 source = regs.eax;
    const u32 target = regs.edx;
    rectangle r{static_cast<i32>(regs.ebx - mem_read32(turn::view_origin_x)),  // 1.
                static_cast<i32>(regs.ecx - mem_read32(turn::view_origin_y)),
                static_cast<i32>(mem_read32(regs.esp + 4)), static_cast<i32>(mem_read32(regs.esp + 8))};
    const i32 zoom = static_cast<i32>(mem_read32(turn::zoom));
    if (zoom == 0x10000) {                // 2.
        const bool drawn = clip_to_view(  // 3., 4.
            r, [&](i32 cut) { source -= static_cast<u32>(cut); },
            [&](i32 cut) { source += image_stride * static_cast<u32>(-cut); });
        if (drawn) {
            regs.eax = source;  // 5.
            regs.edx = target + work_buffer::width * static_cast<u32>(r.y) + static_cast<u32>(r.x);
            regs.ebx = static_cast<u32>(r.width);
            regs.ecx = static_cast<u32>(r.height);
            guest_call(copy_rect_see_through, draw_world_sprite_address);
        }
    } else if (fits_in_16_bits(r.x) && fits_in_16_bits(r.y) && fits_in_16_bits(r.width) && fits_in_16_bits(r.height)) {
        r = {divide_by_zoom(r.x, zoom), divide_by_zoom(r.y, zoom), divide_by_zoom(r.width, zoom),  // 6.
             divide_by_zoom(r.height, zoom)};
        const auto skipped = [zoom](i32 cut) { return static_cast<u32>(neg_wrapping(mul_wrapping(zoom, cut) >> 16)); };
        const bool drawn = clip_to_view(  // 7., 8.
            r, [&](i32 cut) { source += skipped(cut); }, [&](i32 cut) { source += image_stride * skipped(cut); });
        if (drawn) {
            push32(static_cast<u32>(zoom));  // 9.
            push32(static_cast<u32>(r.height));
            push32(static_cast<u32>(r.width));
            push32(target + work_buffer::width * static_cast<u32>(r.y) + static_cast<u32>(r.x));
            push32(source);
            guest_call(copy_rect_scaled_see_through, draw_world_sprite_address);
            regs.esp += 20;
        }
    }
    guest_return(8);
}

}  // namespace krnx
