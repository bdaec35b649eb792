// The immediate explosions at a steered projectile's impact: within the call
// a crater, debris thrown back against the projectile's motion when it struck
// ground, and the blasts on creatures, mines and crates a little above the
// impact. No explosion record, animation or sound of their own.
#include "game/explosions/crater_call.h"
#include "game/explosions/entries.h"
#include "game/explosions/explosion_arithmetic.h"
#include "game/explosions/particle_fill.h"
#include "game/main/creature_record.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace pr = particle_record;
namespace cr = creature_record;
namespace ts = turn_state_block;
using namespace explosion_arithmetic;

constexpr particle_throw impact_throw{-512, 1536, -1024, 1024};

// The point of an impact and the projectile's speeds, with the throwing
// direction (+1 unless the projectile moves right) and the blast x.
struct impact {
    i32 x, y, speed_x, speed_y, direction, blast_x;
    bool debris;
};

impact read_impact() {
    impact hit{static_cast<i32>(regs.eax),
               static_cast<i32>(regs.edx),
               static_cast<i32>(regs.ebx),
               static_cast<i32>(regs.ecx),
               1,
               0,
               mem_read32(regs.esp + 4) != 0};
    hit.direction = hit.speed_x <= 0 ? 1 : -1;
    hit.blast_x = hit.direction == 1 ? hit.x : sub_wrapping(hit.x, 5120);
    return hit;
}

// The three blasts: creatures at (blast x, creatures_y) with the current
// creature's tool parameter as the strength, mines and crates at (blast x,
// objects_y).
void impact_blasts(const impact& hit, i32 creatures_y, i32 objects_y, i32 size, u32 return_address) {
    push32(0);
    regs.eax = static_cast<u32>(hit.blast_x);
    regs.edx = static_cast<u32>(creatures_y);
    regs.ebx = static_cast<u32>(size);
    regs.ecx = mem_read32(cr::at(mem_read32(ts::current_creature)) + cr::tool_parameter);
    guest_call(blast_creatures_at_impact, return_address);
    regs.eax = static_cast<u32>(hit.blast_x);
    regs.edx = static_cast<u32>(objects_y);
    regs.ebx = static_cast<u32>(size);
    guest_call(blast_mines, return_address);
    regs.eax = static_cast<u32>(hit.blast_x);
    regs.edx = static_cast<u32>(objects_y);
    regs.ebx = 32;
    guest_call(blast_crates, return_address);
}

// Debris of an impact: count particles of group g from its first record.
void throw_debris(const impact& hit, u32 g, u32 count, i32 x, i32 y, u32 return_address) {
    mem_write32(particle_group_flags::at(g), 1);
    for (u32 i = 0; i < count; ++i) {
        fill_particle(pr::group_size * g + i, static_cast<u32>(x), static_cast<u32>(y), impact_throw, hit.direction, g,
                      return_address);
        back_edge();
    }
}

}  // namespace

// explode_at_impact (0x42009b): EAX = x, EDX = y (1/512 pixel), EBX and ECX =
// the projectile's speeds; stack: the debris flag, removed. The 21 x 21
// crater centred on the impact; with debris all 128 particles of group 0
// from 6 pixels right and 2 down less the y speed / 1024; the blasts of size
// 20 (crates 32) 14 pixels up, 10 pixels left of it for a projectile moving
// right. EAX, EBX, ECX, EDX changed; ESI, EDI, EBP kept.
GUEST_FUNCTION(explode_at_impact) {
    const impact hit = read_impact();
    // 1.
    cut_crater(explosion_data::impact_crater, pixel_of(hit.x) - 10, pixel_of(hit.y) - 10, explode_at_impact_address);
    // 2.
    if (hit.debris)
        throw_debris(hit, 0, pr::group_size, add_wrapping(hit.x, 3072),
                     sub_wrapping(add_wrapping(hit.y, 1024), hit.speed_y / 1024), explode_at_impact_address);
    // 3. to 6.
    const i32 blast_y = sub_wrapping(hit.y, 7168);
    impact_blasts(hit, blast_y, blast_y, 20, explode_at_impact_address);
    guest_return(4);
}

// explode_at_impact_small (0x42020c): as explode_at_impact with the 9 x 9
// crater set back against the motion by 1/4096 of each speed, 64 particles
// from 2 pixels below the impact into the first free group (else group 0),
// the creatures' blast of size 16 6 pixels up and the mines' (16) and the
// crates' (32) 12 pixels up.
GUEST_FUNCTION(explode_at_impact_small) {
    const impact hit = read_impact();
    // 1.
    cut_crater(explosion_data::small_impact_crater, pixel_of(hit.x) - hit.speed_x / 4096 - 4,
               pixel_of(hit.y) - hit.speed_y / 4096 - 4, explode_at_impact_small_address);
    // 2.
    u32 g = 0;
    for (u32 n = 0; n < particle_group_flags::count; ++n) {
        if (mem_read32(particle_group_flags::at(n)) == 0) {
            g = n;
            break;
        }
        back_edge();
    }
    // 3.
    if (hit.debris)
        throw_debris(hit, g, pr::group_size / 2, hit.x, add_wrapping(hit.y, 1024), explode_at_impact_small_address);
    // 4. to 7.
    impact_blasts(hit, sub_wrapping(hit.y, 3072), sub_wrapping(hit.y, 6144), 16, explode_at_impact_small_address);
    guest_return(4);
}

}  // namespace krnx
