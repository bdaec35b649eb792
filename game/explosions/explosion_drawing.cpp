// The explosions' draw routine: one frame of the animation per live record,
// chosen by its phase from the large or the small frame set.
#include "game/explosions/entries.h"
#include "game/explosions/explosion_arithmetic.h"
#include "game/explosions/explosion_data.h"
#include "game/explosions/explosion_record.h"
#include "game/renderer/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace er = explosion_record;
namespace ft = explosion_data::explosion_frame_table;
using namespace explosion_arithmetic;

constexpr i32 small_size = 32, large_frames_size = 45;
constexpr i32 small_offset = -12;

}  // namespace

// draw_explosions (0x4203cb): for each live record in index order
// queue_sprite of its frame (the phase's frame of the large set from size
// 45, of the small set below), at its point, 12 pixels further left below
// size 32. EAX changed; every other register kept.
GUEST_FUNCTION(draw_explosions) {
    push_registers({ebx, ecx, edx});
    for (u32 g = 0; g < er::count; ++g) {
        back_edge();
        const u32 record = er::at(g);
        const i32 x = read_i32(record + er::x);
        // 1.
        if (x == 0) continue;
        const i32 size = read_i32(record + er::blast_size), phase = read_i32(record + er::phase);
        // 2.
        const i32 offset = size < small_size ? small_offset : 0;
        // 3.
        const u32 frame = static_cast<u32>(size >= large_frames_size ? phase : phase + ft::small_frames);
        // 4.
        const u32 entry = ft::at(frame);
        // 5.
        push32(mem_read32(entry + ft::height));
        regs.eax = sprite_files::sprite_sheet + explosion_data::sheet_pitch * mem_read32(entry + ft::top) +
                   mem_read32(entry + ft::left);
        regs.edx = static_cast<u32>(pixel_of(x) + offset);
        regs.ebx = static_cast<u32>(pixel_of(read_i32(record + er::y)));
        regs.ecx = mem_read32(entry + ft::width);
        guest_call(queue_sprite, draw_explosions_address);
    }
    pop_registers({ebx, ecx, edx});
    guest_return();
}

}  // namespace krnx
