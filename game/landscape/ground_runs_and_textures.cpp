// Ground runs and textures: the column passes that turn the outline of a new
// landscape into solid runs (outline pixels taken alternately as start and
// end markers), record the top of the ground, fill the runs with the scenery
// sheet's fill tile and fringe their tops and undersides with its edge strips.
#include "game/landscape/entries.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/landscape_tables.h"
#include "game/landscape/surface_heights.h"

namespace krnx {

namespace {

constexpr u32 columns = landscape_map::width, rows = landscape_map::height;
constexpr u32 fill_period = 128, strip_period = 32, strip_rows = 8;

u32 pixel_address(u32 x, u32 y) { return landscape_map::at(x, y); }

}  // namespace

// clear_landscape_map (0x4186a7): every byte of landscape_map := 0x80. EAX =
// 384000 on return; every other register kept.
GUEST_FUNCTION(clear_landscape_map) {
    for (regs.eax = 0; regs.eax < landscape_map::size; ++regs.eax) {
        mem_write8(landscape_map::first + regs.eax, landscape_map::empty);
        back_edge();
    }
    guest_return();
}

// mark_ground_runs (0x418496): per column from the top, every pixel that is
// not 0x80 flips the parity: it becomes 0x81 (a run starts) when the parity is
// then 1, else 0x82 (the run ends). surface_heights[x] := the row of the first
// start marker (0 when there is none, or when it lies on row 0 and no other
// follows). Keeps every register but EAX.
GUEST_FUNCTION(mark_ground_runs) {
    for (u32 x = 0; x < columns; ++x) {
        // 1.
        mem_write32(surface_heights::at(x), 0);
        u32 parity = 0;
        // 2.
        for (u32 y = 0; y < rows; ++y) {
            const u32 at = pixel_address(x, y);
            if (mem_read8(at) != landscape_map::empty) {
                parity ^= 1;
                if (parity == 1) {
                    mem_write8(at, landscape_map::run_start);
                    if (mem_read32(surface_heights::at(x)) == 0) mem_write32(surface_heights::at(x), y);
                } else {
                    mem_write8(at, landscape_map::run_end);
                }
            }
            back_edge();
        }
        back_edge();
    }
    guest_return();
}

// fill_ground_runs (0x418517): EAX = the fill tile (rows of 320 bytes). The
// pixels strictly between a start marker and its end marker (or the bottom of
// the map) := tile (x mod 128, y mod 128); the markers stay. Keeps every
// register but EAX.
GUEST_FUNCTION(fill_ground_runs) {
    const u32 tile = regs.eax;
    for (u32 x = 0; x < columns; ++x) {
        u32 y = 0;
        while (y < rows) {
            if (mem_read8(pixel_address(x, y)) == landscape_map::run_start) {
                // 1.
                ++y;
                while (y < rows && mem_read8(pixel_address(x, y)) != landscape_map::run_end) {
                    mem_write8(pixel_address(x, y),
                               mem_read8(tile + scenery_sheet::pitch * (y % fill_period) + x % fill_period));
                    ++y;
                    back_edge();
                }
                ++y;
            } else {
                // 2.
                ++y;
            }
            back_edge();
        }
        back_edge();
    }
    guest_return();
}

namespace {

// The column walk of both edge passes: from each pixel equal to the marker
// down, up to 8 pixels := strip rows 0-7 at column x mod 32, stopping at the
// bottom of the map and, where asked, at a pixel of 0x82; the row after them
// is passed over.
void paint_edge_runs(u32 strip, u32 marker, bool stop_at_run_end) {
    for (u32 x = 0; x < columns; ++x) {
        const u32 column = strip + x % strip_period;
        u32 y = 0;
        while (y < rows) {
            if (mem_read8(pixel_address(x, y)) == marker) {
                // 1.
                for (u32 k = 0; k < strip_rows; ++k) {
                    if (y >= rows || (stop_at_run_end && mem_read8(pixel_address(x, y)) == landscape_map::run_end))
                        break;
                    mem_write8(pixel_address(x, y), mem_read8(column + scenery_sheet::pitch * k));
                    ++y;
                    back_edge();
                }
            }
            // 1. and 2.
            ++y;
            back_edge();
        }
        back_edge();
    }
}

}  // namespace

// edge_run_tops (0x418598): EAX = an edge strip (rows of 320 bytes), EDX = the
// marker looked for (compared with the zero-extended map byte). From each
// marker down, up to 8 pixels that are not 0x82 := strip rows 0-7 at column
// x mod 32; the row after them is passed over. Keeps EBX, ECX, ESI, EDI, EBP.
GUEST_FUNCTION(edge_run_tops) {
    paint_edge_runs(regs.eax, regs.edx, true);
    guest_return();
}

// edge_run_bottoms (0x41862b): EAX = an edge strip, EDX = the marker looked
// for. From each marker down, 8 pixels whatever they hold (stopping at the
// bottom of the map) := strip rows 0-7 at column x mod 32; the row after them
// is passed over. Keeps EBX, ECX, ESI, EDI, EBP.
GUEST_FUNCTION(edge_run_bottoms) {
    paint_edge_runs(regs.eax, regs.edx, false);
    guest_return();
}

}  // namespace krnx
