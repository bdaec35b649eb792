// The PCX decoder: 8-bit run-length pictures (version 5) with the 256-colour
// palette at their end, unpacked into one byte per pixel and the game's 4-byte
// palette entries. Unless pcx_full_palette_flag is set, entries 0-15 and
// 176-255 keep the game's own colours from source_palette.
//
// Reads stay inside the file (ECX bytes) and writes inside (ymax + 1) x bytes
// per line: a short header, data that ends early or runs past the end of the
// picture stop the decoding there.
#include "game/main/palettes.h"
#include "game/system/entries.h"
#include "game/system/palettes.h"
#include "game/system/pcx_globals.h"

namespace krnx {

namespace {

constexpr u32 landscape_bytes_per_line = 960, landscape_ymax = 399;
constexpr u32 fixed_low_entries = 16, fixed_high_first = 176;

// Both entry points: EAX = file image, EDX = pixel destination, EBX = palette
// destination, ECX = file length. EAX = 1 when the picture was decoded, 0 when
// it was rejected (both destinations untouched).
void decode_checked_picture(bool landscape_size_only, u32 return_address) {
    const u32 image = regs.eax, pixels = regs.edx, palette = regs.ebx, length = regs.ecx;
    regs.eax = 0;
    if (length < pcx_header::size) return;
    const u32 bytes_per_line = mem_read16(image + pcx_header::bytes_per_line);  // 1.
    const u32 ymax = mem_read16(image + pcx_header::ymax);
    mem_write32(pcx_bytes_per_line, bytes_per_line);
    mem_write32(pcx_ymax, ymax);
    if (mem_read8(image + pcx_header::manufacturer) != pcx_manufacturer) return;  // 2.
    if (mem_read8(image + pcx_header::version) != pcx_version) return;
    if (landscape_size_only && (bytes_per_line != landscape_bytes_per_line || ymax != landscape_ymax)) return;
    regs.eax = image;
    regs.ebx = length;
    regs.edx = palette;
    guest_call(read_pcx_palette, return_address);
    regs.eax = image;
    regs.edx = pixels;
    regs.ecx = length;
    guest_call(decode_pcx_rows, return_address);
    regs.eax = 1;  // 3.
}

}  // namespace

// read_pcx_palette (0x406b3b): EAX = file image, EBX = file length, EDX =
// palette destination. Without the marker byte 12 at 769 bytes before the end
// the destination is left as it was. EAX, EBX, EDX may change.
GUEST_FUNCTION(read_pcx_palette) {
    const u32 image = regs.eax, length = regs.ebx, palette = regs.edx;
    if (length >= pcx_palette_bytes + 1 && mem_read8(image + length - (pcx_palette_bytes + 1)) == pcx_palette_marker) {
        const u32 colours = image + length - pcx_palette_bytes;  // 1.
        for (u32 i = 0; i < game_palette::entry_count; ++i) {
            const u32 red = mem_read8(colours + 3 * i);
            const u32 green = mem_read8(colours + 3 * i + 1);
            const u32 blue = mem_read8(colours + 3 * i + 2);
            mem_write32(palette + game_palette::entry_size * i, red << 8 | green << 16 | blue << 24);
            back_edge();
        }
        if (mem_read32(pcx_full_palette_flag) == 0) {  // 2.
            for (u32 i = 0; i < game_palette::entry_count; ++i) {
                if (i == fixed_low_entries) i = fixed_high_first;
                const u32 offset = game_palette::entry_size * i;
                mem_write32(palette + offset, mem_read32(source_palette + offset));
                back_edge();
            }
        }
    }
    guest_return();
}

// decode_pcx_rows (0x406bbf): EAX = file image, EDX = pixel destination, ECX =
// file length; pcx_ymax and pcx_bytes_per_line set. Rows of
// pcx_bytes_per_line columns from offset 128; a byte above C0h is a run of
// (byte - C0h) copies of the next byte, which may run on past the row's end.
// EDX ends behind the last byte written; EAX may change.
GUEST_FUNCTION(decode_pcx_rows) {
    const u32 image = regs.eax, length = regs.ecx;
    const u64 bytes_per_line = mem_read32(pcx_bytes_per_line);
    const u64 rows = u64{mem_read32(pcx_ymax)} + 1;
    const u64 capacity = rows * bytes_per_line;
    u32 source = pcx_header::size;  // 1.
    u32 output = regs.edx;
    u64 written = 0;
    bool stopped = false;
    for (u64 row = 0; row < rows && !stopped; ++row) {  // 2.
        u64 column = 0;
        while (column < bytes_per_line) {
            if (source >= length) {
                stopped = true;
                break;
            }
            const u8 b = mem_read8(image + source);
            u32 count = 1;
            u8 value = b;
            if (b > 0xc0) {
                if (length - source < 2) {
                    stopped = true;
                    break;
                }
                count = b - 0xc0u;
                value = mem_read8(image + source + 1);
                source += 2;
            } else {
                source += 1;
            }
            for (u32 k = 0; k < count; ++k) {  // 3. a run may end beyond the row
                if (written == capacity) break;
                mem_write8(output++, value);
                ++written;
                back_edge();
            }
            if (written == capacity) {
                stopped = true;
                break;
            }
            column += count;
            back_edge();
        }
        back_edge();
    }
    regs.edx = output;
    guest_return();
}

// decode_pcx (0x406c1f): EAX = file image, EDX = pixel destination, EBX =
// palette destination, ECX = file length. Only 960 x 400 pictures (the
// landscape) are decoded. EAX = 1 when decoded, 0 when rejected; EBX, ECX,
// EDX may change. Calls read_pcx_palette, decode_pcx_rows.
GUEST_FUNCTION(decode_pcx) {
    decode_checked_picture(true, decode_pcx_address);
    guest_return();
}

// decode_pcx_any_size (0x406c8f): decode_pcx for pictures of any size.
GUEST_FUNCTION(decode_pcx_any_size) {
    decode_checked_picture(false, decode_pcx_any_size_address);
    guest_return();
}

}  // namespace krnx
