// Unscaled row compositor: rows of 320 pixels merged from three layers, front
// to back, four pixels a step. The per-call set-up writes every step's three
// source columns (wrap applied) and its target offset into the steps'
// displacement fields in guest code memory; the steps read them back.
#include "game/compositors/compositor_frame.h"
#include "game/compositors/compositor_step_fields.h"
#include "game/compositors/entries.h"

namespace krnx {

namespace {

namespace arg = compositor_arguments;
namespace field = unscaled_step_fields;
using compositor_frame::merge_see_through;

constexpr u32 landscape_stride = 960;  // its own wrap limit
constexpr u32 see_through_bits = 0x80808080;

// Column c of a step moved on by 4, wrapped once at the limit in its slot.
u32 next_column(u32 column, u32 limit_slot) {
    column += 4;
    const u32 limit = mem_read32(limit_slot);
    if (static_cast<i32>(column) > static_cast<i32>(limit)) column -= limit;
    return column;
}

}  // namespace

// composite_playfield_rows (0x4302cc): twelve stack arguments through an EBP
// frame (layer1_row, layer2_row, layer3_row, target_row, the four strides,
// row_count, layer1_x, layer2_x, layer3_x), left for the caller to remove.
// Keeps every general register. Each target pixel is the first of its layer
// bytes below 0x80, else the layer-3 byte.
GUEST_FUNCTION(composite_playfield_rows) {
    push32(regs.ebp);  // 1.
    regs.ebp = regs.esp;
    push_all();
    const u32 frame = regs.ebp;
    if (static_cast<i32>(mem_read32(frame + arg::row_count)) > 0) {
        const u32 stride_slots[3] = {frame + arg::layer1_stride, frame + arg::layer2_stride,
                                     frame + arg::layer3_stride};
        u32 strides[3];
        for (u32 n = 0; n < 3; ++n) {  // 2. the strides become wrap limits
            strides[n] = mem_read32(stride_slots[n]);
            if (strides[n] != landscape_stride) mem_write32(stride_slots[n], strides[n] - 4);
        }
        regs.ebx = mem_read32(frame + arg::layer1_x);  // 3.
        regs.ecx = mem_read32(frame + arg::layer2_x);
        regs.edx = mem_read32(frame + arg::layer3_x);
        regs.eax = 0;
        regs.edi = 0;
        for (;;) {
            mem_write32(field::layer1_column + regs.edi, regs.ebx);
            regs.ebx = next_column(regs.ebx, stride_slots[0]);
            mem_write32(field::layer2_column + regs.edi, regs.ecx);
            regs.ecx = next_column(regs.ecx, stride_slots[1]);
            mem_write32(field::layer3_column + regs.edi, regs.edx);
            regs.edx = next_column(regs.edx, stride_slots[2]);
            mem_write32(field::target_offset + regs.edi, regs.eax);
            regs.eax += 4;
            if (regs.eax == 320) break;
            regs.edi += field::distance;
            back_edge();
        }
        for (u32 n = 0; n < 3; ++n) mem_write32(stride_slots[n], strides[n]);  // 4.
        regs.ecx = mem_read32(frame + arg::layer1_row);                        // 5.
        regs.ebx = mem_read32(frame + arg::layer2_row);
        regs.esi = mem_read32(frame + arg::layer3_row);
        regs.edi = mem_read32(frame + arg::target_row);
        for (;;) {  // 6.
            // The 80 steps are straight-line code in the guest: no back edge between
            // them.
            for (u32 step = 0; step < field::count * field::distance; step += field::distance) {
                u32 word = mem_read32(regs.ecx + mem_read32(field::layer1_column + step));
                if (word & see_through_bits) {
                    word = merge_see_through(word, mem_read32(regs.ebx + mem_read32(field::layer2_column + step)),
                                             see_through_bits);
                    if (word & see_through_bits)
                        word = merge_see_through(word, mem_read32(regs.esi + mem_read32(field::layer3_column + step)),
                                                 see_through_bits);
                }
                mem_write32(regs.edi + mem_read32(field::target_offset + step), word);
            }
            regs.ecx += mem_read32(frame + arg::layer1_stride);
            regs.ebx += mem_read32(frame + arg::layer2_stride);
            regs.esi += mem_read32(frame + arg::layer3_stride);
            regs.edi += mem_read32(frame + arg::target_stride);
            const u32 rows_left = mem_read32(frame + arg::row_count) - 1;
            mem_write32(frame + arg::row_count, rows_left);
            if (rows_left == 0) break;
            back_edge();
        }
    }
    pop_all();  // 7.
    regs.esp = regs.ebp;
    regs.ebp = pop32();
    guest_return();
}

}  // namespace krnx
