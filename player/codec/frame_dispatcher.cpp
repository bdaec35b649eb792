// The frame dispatcher: one frame's header (flags byte, optional palette
// block, block-size byte), the type test against the resynchronisation flag,
// one of eight decoder cases chosen through the program's two frame-type
// tables, the buffer swap and the two post-frame callbacks.
#include "player/codec/codec_state.h"
#include "player/codec/dispatch_tables.h"
#include "player/codec/entries.h"
#include "player/codec_fast/entries.h"
#include "player/main/entries.h"

namespace zuzi {

namespace {

constexpr u32 palette_flag = 0x40;
constexpr u32 type_mask = 0x0F;
constexpr u32 mono_last_column = 79;

// The case blocks: the height, then the width divided by the block size
// (signed), the argument registers of the case, the call. The generic cases
// of types 3 and 4 take the unrolled 320-row decoders themselves for block
// size 8 with row length 320. False when the address names no case.
bool run_case(u32 entry, u32 width, u32 height, u32 block_size) {
    const i32 down = static_cast<i32>(height) / static_cast<i32>(block_size);
    const i32 across = static_cast<i32>(width) / static_cast<i32>(block_size);
    const u32 current = mem_read32(codec_state::current_frame);
    const u32 previous = mem_read32(codec_state::previous_frame);
    const auto fast_registers = [&] {
        regs.eax = regs.ecx = current;
        regs.edx = static_cast<u32>(across);
        regs.ebx = static_cast<u32>(down);
    };
    const auto generic_registers = [&](u32 ebx) {
        regs.eax = static_cast<u32>(across);
        regs.edx = regs.esi = static_cast<u32>(down);
        regs.ebx = ebx;
        regs.ecx = block_size;
    };
    const bool unrolled = block_size == 8 && mem_read32(codec_state::row_length) == 320;
    switch (entry) {
        case frame_dispatch::fast_fill_case:
            fast_registers();
            guest_call(decode_fast_fill, decode_frame_address);
            return true;
        case frame_dispatch::fast_fill_flagged_case:
            fast_registers();
            guest_call(decode_fast_fill_flagged, decode_frame_address);
            return true;
        case frame_dispatch::fast_copy_current_case:
            fast_registers();
            guest_call(decode_fast_copy_current, decode_frame_address);
            return true;
        case frame_dispatch::fast_copy_previous_case:
            regs.eax = regs.esi = current;
            regs.edx = previous;
            regs.ebx = static_cast<u32>(across);
            regs.ecx = static_cast<u32>(down);
            guest_call(decode_fast_copy_previous, decode_frame_address);
            return true;
        case frame_dispatch::generic_fill_case:
            generic_registers(1);
            guest_call(decode_blocks_fill, decode_frame_address);
            return true;
        case frame_dispatch::generic_fill_or_keep_case:
            generic_registers(1);
            guest_call(decode_blocks_fill_or_keep, decode_frame_address);
            return true;
        case frame_dispatch::generic_copy_current_case:
            generic_registers(block_size);
            if (unrolled) {
                fast_registers();
                guest_call(decode_fast_320_copy_current, decode_frame_address);
            } else {
                guest_call(decode_blocks_copy_current, decode_frame_address);
            }
            return true;
        case frame_dispatch::generic_copy_previous_case:
            generic_registers(block_size);
            if (unrolled) {
                regs.eax = current;
                regs.edx = previous;
                regs.ebx = static_cast<u32>(across);
                regs.ecx = static_cast<u32>(down);
                guest_call(decode_fast_320_copy_previous, decode_frame_address);
            } else {
                guest_call(decode_blocks_copy_previous, decode_frame_address);
            }
            return true;
        default: return false;
    }
}

}  // namespace

// request_key_frame (0x403990): resynchronisation flag := 1. Keeps all.
GUEST_FUNCTION(request_key_frame) {
    mem_write32(codec_state::resync_flag, 1);
    guest_return();
}

// set_frame_palette_callback (0x4039a0): EAX = guest code address (0 =
// none) of the palette callback. Keeps all.
GUEST_FUNCTION(set_frame_palette_callback) {
    mem_write32(codec_state::palette_callback, regs.eax);
    guest_return();
}

// set_frame_present_callback (0x4039b0): EAX = guest code address (0 =
// none) of the present callback. Keeps all.
GUEST_FUNCTION(set_frame_present_callback) {
    mem_write32(codec_state::present_callback, regs.eax);
    guest_return();
}

// decode_frame (0x403a00): EAX = the frame's first byte, EDX = width, EBX =
// height, ECX = entries of a palette block. Keeps ESI, EDI, EBP; no result.
// Nothing happens without both frame buffers; type 0, types 2 and 4 while
// resynchronising, and types 1-4 with block size 0 (which no decoder can
// take) are ignored: nothing swapped or called. Every other frame clears the
// flag, starts the bit reader behind the block-size byte, is decoded when its
// type is 1-4, swaps the buffers and runs the palette callback (when the
// frame has a palette block) and the present callback (EAX = the picture).
// Calls bits_next_byte, bits_init, mono_put_char (debug flag), a decoder,
// then the callbacks through the entry table.
GUEST_FUNCTION(decode_frame) {
    push32(regs.esi);  // 1.
    push32(regs.edi);
    push32(regs.ebp);
    regs.edi = regs.edx;
    regs.esi = regs.ebx;
    regs.ebp = regs.esp;
    regs.esp -= 8;
    const u32 palette_slot = regs.ebp - 8, flags_slot = regs.ebp - 4;
    mem_write32(palette_slot, 0);
    const auto leave = [] {  // 12.
        regs.esp = regs.ebp;
        regs.ebp = pop32();
        regs.edi = pop32();
        regs.esi = pop32();
    };
    if (mem_read32(codec_state::previous_frame) == 0 || mem_read32(codec_state::current_frame) == 0) {  // 2.
        leave();
        guest_return();
        return;
    }
    mem_write32(codec_state::next_byte, regs.eax);  // 3.
    guest_call(bits_next_byte, decode_frame_address);
    const u32 flags = lo8(regs.eax);
    mem_write32(flags_slot, flags);
    if (flags & palette_flag) {  // 4.
        const u32 palette = mem_read32(codec_state::next_byte);
        mem_write32(palette_slot, palette);
        mem_write32(codec_state::next_byte, palette + 3 * regs.ecx);
    }
    const u32 type = flags & type_mask;  // 5.
    const bool builds_on_earlier = type == 2 || type == 4;
    if (type == 0 || (builds_on_earlier && mem_read32(codec_state::resync_flag) != 0)) {
        leave();
        guest_return();
        return;
    }
    guest_call(bits_next_byte, decode_frame_address);  // 6.
    regs.ecx = lo8(regs.eax);
    const u32 block_size = regs.ecx;
    const bool decoded = type >= 1 && type <= frame_dispatch::entry_count;
    if (decoded && block_size == 0) {
        leave();
        guest_return();
        return;
    }
    mem_write32(codec_state::resync_flag, 0);
    regs.eax = mem_read32(codec_state::next_byte);
    guest_call(bits_init, decode_frame_address);
    if (mem_read32(codec_state::debug_flag) != 0) {  // 7.
        regs.eax = mono_last_column;
        regs.edx = 0;
        set_lo8(regs.ebx, 0x30 + type);
        guest_call(mono_put_char, decode_frame_address);
    }
    if (decoded) {  // 8.
        const bool fast = block_size == 8 && mem_read32(codec_state::row_length) == 320;
        const u32 table = fast ? frame_dispatch::fast_table : frame_dispatch::generic_table;
        const u32 entry = mem_read32(table + 4 * (type - 1));  // 9.
        if (!run_case(entry, regs.edi, regs.esi, block_size)) {
            // Not a case of this function: the guest jumps there and its
            // return is this function's return.
            leave();
            call_indirect(entry);
            return;
        }
    }
    const u32 decoded_frame = mem_read32(codec_state::current_frame);  // 10.
    mem_write32(codec_state::current_frame, mem_read32(codec_state::previous_frame));
    mem_write32(codec_state::previous_frame, decoded_frame);
    const u32 palette = mem_read32(palette_slot);  // 11.
    const u32 palette_callback = mem_read32(codec_state::palette_callback);
    if (palette != 0 && palette_callback != 0) {
        regs.eax = regs.edx = palette;
        guest_call_indirect(palette_callback, decode_frame_address);
    }
    const u32 present_callback = mem_read32(codec_state::present_callback);
    if (present_callback != 0) {
        regs.eax = mem_read32(codec_state::previous_frame);
        guest_call_indirect(present_callback, decode_frame_address);
    }
    leave();
    guest_return();
}

}  // namespace zuzi
