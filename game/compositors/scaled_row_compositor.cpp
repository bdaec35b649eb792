// Scaled row compositor: rows of 320 pixels merged from three layers, front
// to back, sampled through one 16.16 step across and down, two pixels a step.
// The per-call set-up writes the source column of every target pixel in every
// layer (zoom and wrap applied) into the steps' displacement fields in guest
// code memory; the steps read them back. The source rows advance through a
// 16.16 row accumulator in the routine's frame.
#include "game/compositors/compositor_frame.h"
#include "game/compositors/compositor_step_fields.h"
#include "game/compositors/entries.h"

namespace krnx {

namespace {

namespace arg = compositor_arguments;
namespace field = scaled_step_fields;
using compositor_frame::merge_see_through;

constexpr u32 landscape_stride = 960;  // its own wrap limit
constexpr u32 see_through_bits = 0x8080;
constexpr u32 accumulator = 4;  // below the saved EBP

// A running column slot moved on by the increment, wrapped once at the limit in
// its slot.
void advance_column(u32 column_slot, u32 limit_slot, u32 increment) {
    u32 column = mem_read32(column_slot) + increment;
    const u32 limit = mem_read32(limit_slot);
    if (static_cast<i32>(column) > static_cast<i32>(limit)) column -= limit;
    mem_write32(column_slot, column);
}

// A pair of one layer: the bytes at row + the fields a and b, in the low 16
// bits.
u32 read_pair(u32 row, u32 fields, u32 field_a, u32 field_b) {
    const u32 left = mem_read8(row + mem_read32(fields + field_a));
    const u32 right = mem_read8(row + mem_read32(fields + field_b));
    return left | right << 8;
}

}  // namespace

// composite_playfield_rows_scaled (0x432cf0): thirteen stack arguments
// through an EBP frame (layer1_row, layer2_row, layer3_row, target_row, the
// four strides, row_count, zoom_step, layer1_x, layer2_x, layer3_x), left for
// the caller to remove. Keeps every general register; the column slots are
// left advanced by 320 pixels.
GUEST_FUNCTION(composite_playfield_rows_scaled) {
    push32(regs.ebp);  // 1.
    regs.ebp = regs.esp;
    regs.esp -= 4;
    push_all();
    const u32 frame = regs.ebp;
    const u32 stride_slots[3] = {frame + arg::layer1_stride, frame + arg::layer2_stride, frame + arg::layer3_stride};
    const u32 column_slots[3] = {frame + arg::scaled_layer1_x, frame + arg::scaled_layer2_x,
                                 frame + arg::scaled_layer3_x};
    const u32 fields_a[3] = {field::layer1_a, field::layer2_a, field::layer3_a};
    const u32 fields_b[3] = {field::layer1_b, field::layer2_b, field::layer3_b};
    u32 strides[3];
    for (u32 n = 0; n < 3; ++n) {  // 2. the strides become wrap limits
        strides[n] = mem_read32(stride_slots[n]);
        if (strides[n] != landscape_stride) mem_write32(stride_slots[n], strides[n] - 4);
    }
    regs.eax = regs.ebx = regs.ecx = regs.edx = regs.esi = regs.edi = 0;  // 3.
    const u32 zoom = mem_read32(frame + arg::zoom_step);
    for (;;) {
        for (const u32* pixel_fields : {fields_a, fields_b}) {
            for (u32 n = 0; n < 3; ++n)
                mem_write32(field::first + regs.esi + pixel_fields[n], mem_read32(column_slots[n]));
            const u32 fraction = lo16(regs.ebx) + lo16(zoom);
            set_lo16(regs.ebx, fraction);
            regs.edx = ((zoom >> 16) + (fraction >> 16)) & 0x3ff;
            for (u32 n = 0; n < 3; ++n) advance_column(column_slots[n], stride_slots[n], regs.edx);
            regs.edx = 0;
        }
        regs.esi += field::distance;
        regs.ecx += 2;
        if (regs.ecx == 320) break;
        back_edge();
    }
    for (u32 n = 0; n < 3; ++n) mem_write32(stride_slots[n], strides[n]);  // 4.
    regs.ecx = mem_read32(frame + arg::layer1_row);                        // 5.
    regs.ebx = mem_read32(frame + arg::layer2_row);
    regs.esi = mem_read32(frame + arg::layer3_row);
    regs.edi = mem_read32(frame + arg::target_row);
    mem_write32(frame - accumulator, 0);
    if (static_cast<i32>(mem_read32(frame + arg::row_count)) > 0) {  // 6.
        for (;;) {                                                   // 7.
            // The 160 steps are straight-line code in the guest: no back edge between
            // them.
            for (u32 k = 0; k < field::count; ++k) {
                const u32 fields = field::at(k);
                u32 pair = read_pair(regs.ecx, fields, field::layer1_a, field::layer1_b);
                if (pair & see_through_bits) {
                    pair = merge_see_through(pair, read_pair(regs.ebx, fields, field::layer2_a, field::layer2_b),
                                             see_through_bits);
                    if (pair & see_through_bits)
                        pair = merge_see_through(pair, read_pair(regs.esi, fields, field::layer3_a, field::layer3_b),
                                                 see_through_bits);
                }
                mem_write16(regs.edi + 2 * k, pair);
            }
            mem_write32(frame - accumulator,
                        mem_read32(frame - accumulator) + zoom);  // 7.1
            for (;;) {                                            // 7.2
                const u32 rows = mem_read32(frame - accumulator);
                if ((rows >> 16) == 0) break;
                mem_write32(frame - accumulator, rows - 0x10000);
                regs.ecx += mem_read32(frame + arg::layer1_stride);
                regs.ebx += mem_read32(frame + arg::layer2_stride);
                regs.esi += mem_read32(frame + arg::layer3_stride);
                back_edge();
            }
            regs.edi += mem_read32(frame + arg::target_stride);            // 7.3
            const u32 rows_left = mem_read32(frame + arg::row_count) - 1;  // 7.4
            mem_write32(frame + arg::row_count, rows_left);
            if (rows_left == 0) break;
            back_edge();
        }
    }
    pop_all();  // 8.
    regs.esp = regs.ebp;
    regs.ebp = pop32();
    guest_return();
}

}  // namespace krnx
