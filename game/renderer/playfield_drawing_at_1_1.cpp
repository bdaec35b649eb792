// Playfield drawing at 1:1: the view cut into a top band, where the landscape
// lies in front of the two backdrops, and water bands of 8 rows below
// landscape row 352, each handed to the unscaled row compositor.
#include "game/landscape/landscape_map.h"
#include "game/main/round_globals.h"
#include "game/main/scenery_buffers.h"
#include "game/renderer/entries.h"
#include "game/renderer/playfield_bands.h"
#include "game/system/timer_state.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using playfield_bands::compose_band;
using playfield_bands::water_column;
namespace scenery = scenery_buffers;

// The call sites' return addresses.
constexpr u32 top_band_return = 0x406e68, water_band0_return = 0x406f2f, water_band12_return = 0x407002,
              water_band3_return = 0x4070d5, water_band4_return = 0x40719e, lower_band_return = 0x407270;
constexpr u32 land_stride = landscape_map::width, backdrop = scenery::backdrop_stride, water = scenery::water_stride;
constexpr i32 band_rows = 8, view_rows = work_buffer::view_rows;
// Byte steps for one full band: 8 rows of land and 8 rows of the work buffer, whose rows differ in
// length.
constexpr u32 land_band = band_rows * land_stride, target_band = band_rows * work_buffer::width;

// Rows of the next band: 8, or whatever is left when that is less. Zero and negative counts pass
// through unchanged. Bands 0 to 4 are composed without a test, so a view that ends at or above the
// water line (rows_left 0) hands on 0, -8, -16, -24 and -32.
i32 band_row_count(i32 rows_left) { return rows_left <= 7 ? rows_left : band_rows; }

}  // namespace

// render_playfield (0x406d51): EAX = view x, EDX = view y. Fills view rows
// 0-167 of the work buffer in bands; keeps EBX, ECX, ESI, EDI, EBP.
GUEST_FUNCTION(render_playfield) {
    // The pushes run EBX, ECX, ESI, EDI, EBP, and the pops at the end have to undo exactly this
    // order.
    push32(regs.ebx);  // 1.
    push_registers({ecx, esi, edi, ebp});
    const i32 vx = static_cast<i32>(regs.eax), vy = static_cast<i32>(regs.edx);
    // The water moves one phase for every three counts of the clock and wraps after eight: clock
    // 25 gives 25 / 3 = 8, phase 0.
    const u32 phase = static_cast<u32>(static_cast<i32>(mem_read32(timer_state::game_clock)) / 3) & 7;  // 2.
    u32 land = landscape_map::first + land_stride * vy;                                                 // 3.
    // The backdrops scroll more slowly than the land, which gives depth: view y is divided by 4
    // and 12 here, view x by 2 and 3 below.
    u32 near = scenery::near_backdrop +
               backdrop * (static_cast<i32>(mem_read32(round_globals_block::near_backdrop_top_row)) + vy / 4);
    const u32 far = scenery::far_backdrop +
                    backdrop * (static_cast<i32>(mem_read32(round_globals_block::far_backdrop_top_row)) + vy / 12);
    // View rows above the water, at most the whole view: view y 184 still gives 168, view y 200
    // gives 152 and leaves 16. There is no lower bound here. At this zoom update_view_origin
    // stores a view y of at most 231, which keeps top at 121 or more.
    i32 top = 352 - vy;
    if (top > view_rows) top = view_rows;
    const u32 near_x = static_cast<u32>(vx >> 1), far_x = static_cast<u32>(vx / 3), land_x = static_cast<u32>(vx);
    u32 target = work_buffer::first;
    compose_band({land, land_stride, land_x}, {near, backdrop, near_x}, {far, backdrop, far_x}, target, top,
                 top_band_return);  // 4.
    // near moves on with land because it is also the back layer of the first water band; far is
    // not needed again.
    land += land_stride * top;      // 5.
    near += backdrop * top;
    target += work_buffer::width * top;
    i32 rows_left = view_rows - top;
    // Each water band slides faster than the one above: 184/256 of view x, then 24/256 more per
    // band. For view x 200 that is 36800 / 256 = 143, wrapped to column 15, then 41600 / 256 =
    // 162, column 34.
    i32 product = vx * 184;
    u32 column = water_column(product);
    u32 frame = scenery::water_frame(0, phase);
    u32 next_frame = (phase + 2) & 7;
    compose_band({land, land_stride, land_x}, {frame, water, column}, {near, backdrop, near_x}, target,
                 band_row_count(rows_left), water_band0_return);
    for (u32 set = 1; set <= 2; ++set) {  // 6.
        land += land_band;
        target += target_band;
        rows_left -= band_rows;
        // The back rows of the previous band's frame, still at that band's column, go behind the
        // new water. Both values must be taken before frame and column are replaced.
        const u32 back = frame + scenery::water_frame_back_rows, back_column = column;
        frame = scenery::water_frame(set, next_frame);
        next_frame = (next_frame + 2) & 7;
        product += vx * 24;
        column = water_column(product);
        compose_band({land, land_stride, land_x}, {frame, water, column}, {back, water, back_column}, target,
                     band_row_count(rows_left), water_band12_return);
        back_edge();
    }
    land += land_band;  // 7.
    target += target_band;
    rows_left -= band_rows;
    u32 back = frame + scenery::water_frame_back_rows, back_column = column;
    frame = scenery::water_frame(3, next_frame);
    next_frame = (next_frame + 2) & 7;
    product += vx * 24;
    column = water_column(product);
    // From this band on the water is the front layer and covers the land, which moves to the
    // middle.
    compose_band({frame, water, column}, {land, land_stride, land_x}, {back, water, back_column}, target,
                 band_row_count(rows_left), water_band3_return);
    land += land_band;  // 8.
    target += target_band;
    rows_left -= band_rows;
    u32 middle = frame + scenery::water_frame_back_rows, middle_column = column;
    frame = scenery::water_frame(3, next_frame);
    next_frame = (next_frame + 2) & 7;
    product += vx * 24;
    column = water_column(product);
    compose_band({frame, water, column}, {middle, water, middle_column}, {land, land_stride, land_x}, target,
                 band_row_count(rows_left), water_band4_return);
    land += land_band;  // 9.
    target += target_band;
    rows_left -= band_rows;
    // Entered only when more than 40 rows lie below the water line. View y 231 leaves 47, so one
    // last band of 7 rows is drawn.
    while (rows_left > 0) {  // 10.
        back_column = middle_column;
        middle_column = column;
        product += vx * 24;
        column = water_column(product);
        middle = frame + scenery::water_frame_back_rows;
        frame = scenery::water_frame(4, next_frame);
        next_frame = (next_frame + 2) & 7;
        compose_band({frame, water, column}, {middle, water, middle_column}, {land, land_stride, back_column}, target,
                     band_row_count(rows_left), lower_band_return);
        land += land_band;
        target += target_band;
        rows_left -= band_rows;
        back_edge();
    }
    regs.ebp = pop32();  // 11.
    pop_registers({ebx, ecx, esi, edi});
    guest_return();
}

}  // namespace krnx
