// The per-tick update of the explosions: the delayed crate sound, then for
// each index the particle group, the effect group and the explosion record,
// which blasts at phase 2, runs its kind at phase 5 and is freed at phase 10.
// The kinds sample the ground's colours, throw the debris and the secondary
// effects and cut the crater, in that order.
#include "game/explosions/crater_call.h"
#include "game/explosions/effect_record.h"
#include "game/explosions/entries.h"
#include "game/explosions/explosion_arithmetic.h"
#include "game/explosions/explosion_record.h"
#include "game/explosions/particle_record.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/turn/turn_event_block.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

namespace er = explosion_record;
namespace ts = turn_state_block;
using namespace explosion_arithmetic;

constexpr u32 crate_sample = 17;
constexpr i32 landscape_middle = 0x3c000;  // 480 pixels
constexpr i32 blast_phase = 2, kind_phase = 5;
constexpr i32 held_ticks = 50;
constexpr i32 large_size = 50, medium_size = 32;

// The constants of one explosion kind.
struct explosion_kind {
    i32 scan_column, scan_rows;
    i32 spread_x;  // the debris and the effects start this far right of and 32 pixels below the point
    u32 particles, effects;
    const explosion_data::crater_shape& crater;
    i32 crater_left, crater_top;
    u32 return_address;
};

void run_kind(const explosion_kind& kind) {
    push_registers({ebx, ecx, edx, esi});
    const u32 g = regs.eax;
    regs.esi = g;
    // 1.
    const u32 record = er::at(g);
    const i32 x = read_i32(record + er::x), y = read_i32(record + er::y);
    const i32 px = pixel_of(x), py = pixel_of(y);
    // 2.
    regs.eax = static_cast<u32>(px + kind.scan_column);
    regs.edx = static_cast<u32>(py);
    regs.ebx = g;
    regs.ecx = static_cast<u32>(kind.scan_rows);
    guest_call(sample_debris_colours, kind.return_address);
    // 3. 4.
    const struct {
        recompiled_fn spawner;
        u32 count;
    } spawns[] = {{spawn_particles, kind.particles}, {start_secondary_effects, kind.effects}};
    for (const auto& spawn : spawns) {
        regs.eax = static_cast<u32>(add_wrapping(x, kind.spread_x));
        regs.edx = static_cast<u32>(add_wrapping(y, 16384));
        regs.ebx = g;
        regs.ecx = spawn.count;
        guest_call(spawn.spawner, kind.return_address);
    }
    // 5.
    cut_crater(kind.crater, px + kind.crater_left, py + kind.crater_top, kind.return_address);
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

// The blasts of a record reaching phase 2; the size read once.
void run_blasts(u32 record) {
    const i32 size = read_i32(record + er::blast_size);
    regs.edi = static_cast<u32>(size);
    const bool large_option = mem_read32(settings_image::big_explosion_option) != 0;
    const bool exempt = large_option ? size == 34 || size == 84 : size == 23 || size == 56;
    auto load = [&] {
        regs.eax = mem_read32(record + er::x);
        regs.edx = mem_read32(record + er::y);
        regs.ebx = regs.edi;
    };
    if (mem_read32(ts::strike_launched) == 0 && !exempt) {
        load();
        guest_call(blast_fragments, explosion_tick_address);
    }
    load();
    guest_call(blast_mines, explosion_tick_address);
    load();
    guest_call(blast_crates, explosion_tick_address);
    push32(mem_read32(record + er::lift));
    load();
    regs.ecx = mem_read32(record + er::strength);
    guest_call(blast_creatures, explosion_tick_address);
}

}  // namespace

// blow_crater_large (0x41fc28): EAX = explosion index g, size 50 and more.
// Colours from 32 pixels right of the point over 61 rows, 64 particles and
// 16 effects 32 pixels right of and below it, the 61 x 61 crater 4 pixels
// left of and above it. EAX changed; every other register kept.
GUEST_FUNCTION(blow_crater_large) {
    run_kind({32, 61, 16384, 64, 16, explosion_data::large_crater, -4, -4, blow_crater_large_address});
}

// blow_crater_medium (0x41fd0c): sizes 32 to 49. Colours from 24 pixels right
// over 47 rows, 64 particles and 12 effects 24 right of and 32 below the
// point, the 41 x 41 crater 2 pixels left of and 6 below it.
GUEST_FUNCTION(blow_crater_medium) {
    run_kind({24, 47, 12288, 64, 12, explosion_data::medium_crater, -2, 6, blow_crater_medium_address});
}

// blow_crater_small (0x41fdeb): sizes to 31. Colours from 12 pixels right
// over 21 rows, 32 particles and 8 effects 12 right of and 32 below the
// point, the 25 x 25 crater 2 pixels left of and 10 below it.
GUEST_FUNCTION(blow_crater_small) {
    run_kind({12, 21, 6144, 32, 8, explosion_data::small_crater, -2, 10, blow_crater_small_address});
}

// explosion_tick (0x41feca): the delayed crate sound (random_range, then
// sample 17 at the middle of the landscape one time in eight); then for g = 0
// to 7 update_particles and move_secondary_effects of the groups in use, and
// for a live record camera_hold := 50, phase + 1, freed from phase 10, the
// blasts on fragments (unless a strike was launched or the size is exempt),
// mines, crates and creatures at phase 2, the kind by the size at phase 5. EAX
// changed; every other register kept.
GUEST_FUNCTION(explosion_tick) {
    push_callee_saved();
    // 1.
    const u32 countdown = mem_read32(turn_event_block::crate_sound_countdown);
    if (countdown != 0) {
        mem_write32(turn_event_block::crate_sound_countdown, countdown - 1);
        if (countdown == 1 && draw_random(0, 7, explosion_tick_address) == 0)
            play_current(crate_sample, pan_at(landscape_middle, explosion_tick_address), 255, explosion_tick_address);
    }
    // 2.
    for (u32 g = 0; g < er::count; ++g) {
        back_edge();
        regs.esi = er::size * g;
        regs.ebp = 4 * g;
        // 3.
        if (mem_read32(particle_group_flags::at(g)) != 0) {
            regs.eax = particle_record::group_size * g;
            guest_call(update_particles, explosion_tick_address);
            mem_write32(particle_group_flags::at(g), regs.eax);
        }
        // 4.
        if (mem_read32(effect_group_flags::at(g)) != 0) {
            regs.eax = effect_record::group_size * g;
            guest_call(move_secondary_effects, explosion_tick_address);
            mem_write32(effect_group_flags::at(g), regs.eax);
        }
        // 5.
        const u32 record = er::at(g);
        if (mem_read32(record + er::x) == 0) continue;
        write_i32(ts::camera_hold, held_ticks);
        const i32 phase = read_i32(record + er::phase) + 1;
        write_i32(record + er::phase, phase);
        if (phase >= static_cast<i32>(er::phases)) mem_write32(record + er::x, 0);
        if (phase == blast_phase) run_blasts(record);
        if (phase == kind_phase) {
            const i32 size = read_i32(record + er::blast_size);
            regs.eax = g;
            guest_call(size >= large_size    ? blow_crater_large
                       : size >= medium_size ? blow_crater_medium
                                             : blow_crater_small,
                       explosion_tick_address);
        }
    }
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
