// Scaled playfield renderer: the view cut into bands at any zoom other than
// 1:1, each handed to the scaled row compositor with the zoom as its step.
// The top band is cut in two where the near backdrop stops; water bands are
// 0x80000 / zoom view rows high.
#include "game/landscape/landscape_map.h"
#include "game/main/round_globals.h"
#include "game/main/scenery_buffers.h"
#include "game/main/turn_state.h"
#include "game/renderer/entries.h"
#include "game/renderer/playfield_bands.h"
#include "game/renderer/zoom_division.h"
#include "game/system/timer_state.h"
#include "host/core/guest_arithmetic.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {

using playfield_bands::water_column;
namespace scenery = scenery_buffers;

// The call sites' return addresses.
constexpr u32 top_band_return = 0x4073fb, upper_cut_return = 0x407499, lower_cut_return = 0x407523,
              water_band0_return = 0x407644, water_band12_return = 0x407747, water_band3_return = 0x407853,
              water_band4_return = 0x407945, lower_band_return = 0x407a52;
constexpr u32 land_stride = landscape_map::width, backdrop = scenery::backdrop_stride, water = scenery::water_stride;
constexpr i32 view_rows = work_buffer::view_rows, water_line = 352;
// The land moves 8 landscape rows per water band at every zoom; only the number of view rows they
// fill changes.
constexpr u32 land_band = 8 * land_stride;

// What one water band hands to the next: its start in the work buffer, the view rows still to
// fill, the full band height in view rows and the compositor's step. The top bands already move
// target, but rows_left and band_height are valid only once they are done.
struct band_state {
    u32 target;
    i32 rows_left;
    i32 band_height;
    u32 zoom;
};

// One band's call and the three updates after it.
void compose_water_band(band_state& state, u32& land, const playfield_bands::layer& front,
                        const playfield_bands::layer& middle, const playfield_bands::layer& back, u32 return_address) {
    const i32 rows = state.rows_left < state.band_height ? state.rows_left : state.band_height;
    playfield_bands::compose_band_scaled(front, middle, back, state.target, rows, state.zoom, return_address);
    // Takes off the full height even when fewer rows were drawn, so the last band brings rows_left
    // to zero or below and ends the caller's loop. With height 16 and 10 rows left, 10 are drawn
    // and -6 remains.
    state.rows_left -= state.band_height;
    land += land_band;
    state.target += static_cast<u32>(rows) * work_buffer::width;
}

}  // namespace

// render_playfield_scaled (0x407290): EAX = view x, EDX = view y, EBX = zoom.
// Fills view rows 0-167 of the work buffer in bands; keeps ECX, ESI, EDI, EBP.
GUEST_FUNCTION(render_playfield_scaled) {
    // EBX, which brings in the zoom, is not saved here; draw_playfield keeps its own copy on the
    // stack.
    push32(regs.ecx);  // 1.
    push_registers({esi, edi, ebp});
    const i32 vx = static_cast<i32>(regs.eax), vy = static_cast<i32>(regs.edx), zoom = static_cast<i32>(regs.ebx);
    u32 land = landscape_map::first + land_stride * vy;  // 2.
    u32 near = scenery::near_backdrop +
               backdrop * (vy / 4 + static_cast<i32>(mem_read32(round_globals_block::near_backdrop_top_row)));
    u32 near_stride = backdrop;
    const u32 far = scenery::far_backdrop +
                    backdrop * (vy / 12 + static_cast<i32>(mem_read32(round_globals_block::far_backdrop_top_row)));
    // Turns the landscape rows down to the water line into view rows. At zoom 0x8000 a view y of
    // 312 leaves 40 landscape rows, which fill 80 view rows.
    i32 top = divide_by_zoom(water_line - vy, zoom);
    if (top > view_rows) top = view_rows;
    // A view below the water line would move the target above the work
    // buffer and leave more than 168 rows to fill: its top band is empty.
    if (top < 0) top = 0;
    // The cut is worked out with the stored zoom, not the one in EBX. draw_playfield passes that
    // same value, so the two agree; a caller with a different zoom would get a cut that does not
    // match the drawn rows.
    const i32 view_zoom = static_cast<i32>(mem_read32(turn_state_block::zoom));
    // The landscape rows the top band covers, plus a ninth of view y, against the limit of 200.
    // With zoom 0x20000 and view y 54, top is 149 and the test gives 298 + 6 = 304, so the band is
    // cut.
    const i32 cut_test = ((view_zoom * top) >> 16) + vy / 9;
    const u32 near_x = static_cast<u32>(vx >> 1), far_x = static_cast<u32>(vx / 3), land_x = static_cast<u32>(vx);
    band_state state{work_buffer::first, 0, 0, static_cast<u32>(zoom)};
    if (cut_test < 200) {  // 3.
        playfield_bands::compose_band_scaled({land, land_stride, land_x}, {near, backdrop, near_x},
                                             {far, backdrop, far_x}, state.target, top, state.zoom, top_band_return);
        // land and near advance in landscape rows, target in view rows. Using the distance to the
        // water line instead of top puts land exactly on row 352, free of any rounding in the
        // division.
        land += land_stride * (water_line - vy);
        near += backdrop * (water_line - vy);
        state.target += work_buffer::width * top;
    } else {
        // Continuing with view y 54 at zoom 0x20000: cut is 200 - 6 = 194 landscape rows, or 97
        // view rows, which leaves 149 - 97 = 52 for the lower part.
        const i32 cut = 200 - vy / 9;
        const i32 cut_rows = divide_by_zoom(cut, view_zoom);
        playfield_bands::compose_band_scaled({land, land_stride, land_x}, {near, backdrop, near_x},
                                             {far, backdrop, far_x}, state.target, cut_rows, state.zoom,
                                             upper_cut_return);
        land += land_stride * cut;
        near += backdrop * cut;
        state.target += work_buffer::width * cut_rows;
        // A stride of 0 makes the compositor read the same near row for every row of the lower
        // part. The value is kept for the first water band, whose back layer is still the near
        // backdrop.
        near_stride = 0;
        playfield_bands::compose_band_scaled({land, land_stride, land_x}, {near, near_stride, near_x},
                                             {far, backdrop, far_x}, state.target, top - cut_rows, state.zoom,
                                             lower_cut_return);
        // The rest of the way to row 352: 352 - 54 - 194 = 104 in the example, matching 52 view
        // rows at two landscape rows each.
        land += land_stride * (water_line - vy - cut);
        state.target += work_buffer::width * (top - cut_rows);
    }
    state.rows_left = view_rows - top;
    // Eight landscape rows in view rows: 4 at zoom 0x20000, 16 at 0x8000.
    state.band_height = divide_by_zoom(8, zoom);  // 4.
    // A phase lasts four clock counts here but three in render_playfield, so the two can show
    // different frames at the same clock: 24 gives phase 6 here and phase 0 there.
    const u32 phase_frame = static_cast<u32>(static_cast<i32>(mem_read32(timer_state::game_clock)) >> 2) & 7;
    i32 product = vx * 184;  // 5.
    u32 column = water_column(product);
    u32 frame = scenery::water_frame(0, phase_frame);
    // Neighbouring bands are two phases apart, wrapping at eight: a start at 6 goes on with 0, 2
    // and 4.
    u32 next_frame = (phase_frame + 2) & 7;
    compose_water_band(state, land, {land, land_stride, land_x}, {frame, water, column}, {near, near_stride, near_x},
                       water_band0_return);
    for (u32 set = 1; set <= 2; ++set) {  // 6.
        // Saved before frame and column change, because the previous band's water becomes this
        // band's back layer.
        const u32 back = frame + scenery::water_frame_back_rows, back_column = column;
        frame = scenery::water_frame(set, next_frame);
        next_frame = (next_frame + 2) & 7;
        product += vx * 24;
        column = water_column(product);
        back_edge();
        compose_water_band(state, land, {land, land_stride, land_x}, {frame, water, column}, {back, water, back_column},
                           water_band12_return);
    }
    u32 back = frame + scenery::water_frame_back_rows, back_column = column;  // 7.
    frame = scenery::water_frame(3, next_frame);
    next_frame = (next_frame + 2) & 7;
    product += vx * 24;
    column = water_column(product);
    compose_water_band(state, land, {frame, water, column}, {land, land_stride, land_x}, {back, water, back_column},
                       water_band3_return);
    u32 middle = frame + scenery::water_frame_back_rows,
        middle_column = column;  // 8.
    frame = scenery::water_frame(3, next_frame);
    next_frame = (next_frame + 2) & 7;
    product += vx * 24;
    column = water_column(product);
    // The land is now the rearmost layer, behind this band's water and the back rows of the band
    // above.
    compose_water_band(state, land, {frame, water, column}, {middle, water, middle_column}, {land, land_stride, land_x},
                       water_band4_return);
    // Ends only because band_height is positive; update_view_origin caps the stored zoom at
    // 0x20000, which keeps the height at 4 or more.
    while (state.rows_left > 0) {  // 9., 10.
        back_column = middle_column;
        middle_column = column;
        product += vx * 24;
        column = water_column(product);
        middle = frame + scenery::water_frame_back_rows;
        frame = scenery::water_frame(4, next_frame);
        next_frame = (next_frame + 2) & 7;
        compose_water_band(state, land, {frame, water, column}, {middle, water, middle_column},
                           {land, land_stride, back_column}, lower_band_return);
        back_edge();
    }
    // EBP was pushed last, so it has to come off before the group.
    regs.ebp = pop32();  // 11.
    pop_registers({ecx, esi, edi});
    guest_return();
}

}  // namespace krnx
