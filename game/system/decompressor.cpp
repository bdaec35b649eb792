// The game's unpacker: a packed image (12-byte header, then literal runs and
// back references) into the caller's destination, checked against the
// stored checksum; a mismatch ends the program.
//
// A damaged stream is contained: the writes stop at the unpacked size and
// the stream is read no further than the largest packed image the loader
// takes (the staging buffer). A token that would pass that end stops the
// unpacking, and the checksum then decides as for any other damage. An
// unpacked size that would carry the output past the end of guest memory is
// not unpacked at all. load_file checks first that the stream it read yields
// the whole unpacked size (packed_stream_complete).
#include <algorithm>

#include "game/system/entries.h"
#include "game/system/packed_file.h"
#include "game/system/packed_stream.h"
#include "game/system/staging_buffer.h"
#include "runtime/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {
inline u32 rotate_left(u32 v, u32 n) { return (v << n) | (v >> (32 - n)); }

// Further bytes of a token whose first byte is b.
inline u32 length_token_tail(u32 b) { return (b >> 5) & 3; }
inline u32 offset_token_tail(u32 b) { return b >> 6; }

// Whether the token at the source pointer lies wholly below the stream end.
bool token_fits(u32 source, u32 stream_end, u32 (*tail)(u32)) {
    if (source >= stream_end) return false;
    return stream_end - source > tail(mem_read8(source));
}

// The value of the token at `source` (its first byte's bits under
// `value_mask`, then the further bytes, most significant first); `source`
// moved past it.
u32 token_value(u32& source, u32 (*tail)(u32), u32 value_mask) {
    const u32 b = mem_read8(source++);
    u32 value = b & value_mask;
    for (u32 n = tail(b); n != 0; --n) value = (value << 8) + mem_read8(source++);
    return value;
}

// Whether `size` bytes from `destination` stay below the end of guest memory.
bool output_fits(u32 destination, u32 size) { return u64{destination} + size <= guest_memory_size; }
}  // namespace

bool packed_stream_complete(u32 image, u32 image_bytes) {
    if (image_bytes < packed_file::stream) return false;
    const u32 stream_end = image + image_bytes;
    const u32 size = mem_read32(image + packed_file::unpacked_size);
    u32 source = image + packed_file::stream, produced = 0;
    while (produced < size) {
        if (!token_fits(source, stream_end, length_token_tail)) return false;
        const u32 kind = mem_read8(source) >> 7;
        u32 count = (token_value(source, length_token_tail, 0x1F) + 1) | (kind << 31);
        if (kind) {
            if (!token_fits(source, stream_end, offset_token_tail)) return false;
            token_value(source, offset_token_tail, 0x3F);
            count &= mem_read32(packed_file::back_reference_mask);
            produced += std::min(count, size - produced);
        } else {
            count = std::min(count, size - produced);
            if (count > stream_end - source) return false;
            source += count;
            produced += count;
        }
    }
    return true;
}

namespace {
// Both token readers after their register saves: EAX the address of the
// source pointer. EBX := the token's first byte b, EAX := the value (b &
// value_mask and the further bytes, most significant first), the pointer
// moved past the token. ECX, EDX and ESI are used.
void read_token(u32 (*tail)(u32), u32 value_mask) {
    regs.esi = regs.eax;
    regs.edx = mem_read32(regs.esi);
    regs.ebx = mem_read8(regs.edx);
    ++regs.edx;
    regs.ecx = tail(regs.ebx);
    regs.eax = regs.ebx & value_mask;
    while (regs.ecx != 0) {
        regs.eax = (regs.eax << 8) + mem_read8(regs.edx);
        ++regs.edx;
        --regs.ecx;
        back_edge();
    }
    mem_write32(regs.esi, regs.edx);
}
}  // namespace

// 0x4060a9. EAX: address of the source pointer. EAX = length, bit 31 set for
// a back reference; the pointer moved past the token. Keeps EBX, ECX, EDX,
// ESI, EDI.
GUEST_FUNCTION(read_length_token) {
    // 1.
    push_registers({ebx, ecx, edx, esi, edi});
    // 2.-4.
    read_token(length_token_tail, 0x1F);
    // 5.
    regs.eax = (regs.eax + 1) | ((regs.ebx >> 7) << 31);
    pop_registers({ebx, ecx, edx, esi, edi});
    guest_return();
}

// 0x4060ed. EAX: address of the source pointer. EAX = offset; the pointer
// moved past the token. Keeps EBX, ECX, EDX, ESI.
GUEST_FUNCTION(read_offset_token) {
    push_registers({ebx, ecx, edx, esi});
    read_token(offset_token_tail, 0x3F);
    regs.eax += 1;
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

// 0x406122. EAX: start, EDX: byte count. EAX = EDX = the checksum. Keeps EBX
// and ECX.
GUEST_FUNCTION(pack_checksum) {
    // 1.
    push_registers({ebx, ecx});
    regs.ebx = regs.edx;
    regs.edx = 0;
    regs.ecx = regs.eax + regs.ebx;
    // 2.
    while (regs.eax < regs.ecx) {
        regs.ebx = rotate_left(regs.edx, 1);
        regs.edx = mem_read8(regs.eax);
        ++regs.eax;
        regs.edx ^= regs.ebx;
        back_edge();
    }
    // 3.
    regs.eax = regs.edx;
    pop_registers({ebx, ecx});
    guest_return();
}

// 0x40614b. EAX: packed image (header first), EDX: destination. EAX = the
// unpacked size, 0 when the output would pass the end of guest memory
// (nothing written then). Keeps EBX, ECX, ESI, EDI, EBP. Callees: read_length_token,
// read_offset_token, pack_checksum; on a checksum mismatch rt_printf (the
// message at 0x45058c with the stored and the computed checksum) and
// rt_exit(1).
GUEST_FUNCTION(decompress) {
    // 1.
    push_registers({ebx, ecx, esi, edi, ebp});
    if (!output_fits(regs.edx, mem_read32(regs.eax + packed_file::unpacked_size))) {
        regs.eax = 0;
        pop_registers({ebx, ecx, esi, edi, ebp});
        guest_return();
        return;
    }
    push32(regs.eax);
    const u32 source_pointer = regs.esp;
    const u32 stream_end = regs.eax + staging_buffer::size;
    // 2. The stored checksum is taken as a value before its low byte is cleared.
    regs.esi = regs.edx;
    regs.ebp = mem_read32(regs.eax + packed_file::checksum);
    mem_write8(regs.eax + packed_file::checksum, 0);
    // 3.
    regs.edi = mem_read32(regs.eax + packed_file::unpacked_size);
    regs.esi = regs.edx + regs.edi;
    mem_write32(source_pointer, regs.eax + packed_file::stream);
    // 4.
    while (regs.edx < regs.esi) {
        // 4.1
        if (!token_fits(mem_read32(source_pointer), stream_end, length_token_tail)) break;
        regs.eax = source_pointer;
        guest_call(read_length_token, decompress_address);
        regs.ebx = regs.eax;
        bool cut = false;
        if (regs.eax & packed_file::kind_back_reference) {
            // 4.2
            regs.ecx = regs.edx;
            if (!token_fits(mem_read32(source_pointer), stream_end, offset_token_tail)) break;
            regs.eax = source_pointer;
            guest_call(read_offset_token, decompress_address);
            regs.ecx -= regs.eax;
            regs.ebx &= mem_read32(packed_file::back_reference_mask);
            if (regs.ebx > regs.esi - regs.edx) {
                regs.ebx = regs.esi - regs.edx;
                cut = true;
            }
            while (regs.ebx != 0) {
                mem_write8(regs.edx, mem_read8(regs.ecx));
                ++regs.ecx;
                ++regs.edx;
                --regs.ebx;
                back_edge();
            }
        } else if (regs.eax != 0) {
            // 4.3
            regs.ecx = mem_read32(source_pointer);
            if (regs.ebx > regs.esi - regs.edx) {
                regs.ebx = regs.esi - regs.edx;
                cut = true;
            }
            if (regs.ebx > stream_end - regs.ecx) {
                regs.ebx = stream_end - regs.ecx;
                cut = true;
            }
            while (regs.ebx != 0) {
                mem_write8(regs.edx, mem_read8(regs.ecx));
                ++regs.ecx;
                ++regs.edx;
                --regs.ebx;
                back_edge();
            }
            mem_write32(source_pointer, regs.ecx);
        }
        // 4.4
        if (cut) break;
        back_edge();
    }
    // 5.
    regs.eax = regs.esi - regs.edi;
    regs.edx = regs.edi;
    guest_call(pack_checksum, decompress_address);
    // 6.
    if (regs.eax != regs.ebp) {
        push32(regs.eax);
        push32(regs.ebp);
        push32(packed_file::checksum_message);
        guest_call(rt_printf, decompress_address);
        regs.esp += 12;
        regs.eax = 1;
        guest_call(rt_exit, decompress_address);
        return;  // not reached
    }
    // 7.
    regs.eax = regs.edi;
    regs.esp += 4;
    pop_registers({ebx, ecx, esi, edi, ebp});
    guest_return();
}

}  // namespace krnx
