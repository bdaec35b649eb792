#pragma once
// What both playfield renderers share: a band handed to a row compositor as
// three layers, front to back, and the water column of a band.
#include "game/compositors/entries.h"
#include "game/renderer/work_buffer.h"
#include "host/core/recompiled.h"

namespace krnx::playfield_bands {

struct layer {
    u32 row;     // guest address of the layer's first row of the band
    u32 stride;  // bytes from row to row
    u32 x;       // start column
};

// Pushes the compositor's arguments, layer3_x first and layer1_row last (the
// scaled one takes the zoom between the row count and the start columns),
// calls it and removes them again.
inline void compose(recompiled_fn compositor, const layer& front, const layer& middle, const layer& back, u32 target,
                    i32 rows, const u32* zoom, u32 return_address) {
    const u32 esp = regs.esp;
    push32(back.x);
    push32(middle.x);
    push32(front.x);
    if (zoom) push32(*zoom);
    push32(static_cast<u32>(rows));
    push32(work_buffer::width);
    push32(back.stride);
    push32(middle.stride);
    push32(front.stride);
    push32(target);
    push32(back.row);
    push32(middle.row);
    push32(front.row);
    guest_call(compositor, return_address);
    regs.esp = esp;
}

inline void compose_band(const layer& front, const layer& middle, const layer& back, u32 target, i32 rows,
                         u32 return_address) {
    compose(composite_playfield_rows, front, middle, back, target, rows, nullptr, return_address);
}

inline void compose_band_scaled(const layer& front, const layer& middle, const layer& back, u32 target, i32 rows,
                                u32 zoom, u32 return_address) {
    compose(composite_playfield_rows_scaled, front, middle, back, target, rows, &zoom, return_address);
}

// The water column of a band from the running product view x * factor.
inline u32 water_column(i32 product) { return static_cast<u32>(product / 256) & 127; }

}  // namespace krnx::playfield_bands
