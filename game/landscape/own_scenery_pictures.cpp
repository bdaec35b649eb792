// Own scenery pictures of a picture landscape: two PCX pictures beside the
// landscape picture that replace the two scenery pictures behind it,
// converted into the scenery buffers with colours of their own (the first
// picture's colours 0-15 as the game's 16-31, the second's 0-47 as 128-175),
// and those colours put back into the work palette after the landscape
// picture's palette.
#include "game/landscape/entries.h"
#include "game/landscape/landscape_file_names.h"
#include "game/landscape/landscape_map.h"
#include "game/landscape/landscape_picture.h"
#include "game/main/game_options.h"
#include "game/main/landscape_name.h"
#include "game/main/palettes.h"
#include "game/main/scenery_buffers.h"
#include "game/system/entries.h"
#include "game/system/palettes.h"
#include "game/system/pcx_globals.h"
#include "host/core/saved_registers.h"
#include "host/core/string_ops.h"
#include "runtime/entries.h"

namespace krnx {

namespace {

// The scenery buffers: 256 rows of 324 bytes, a 320-pixel row and its first
// four bytes again; rows 199-254 hold one fill value.
constexpr u32 buffer_stride = scenery_buffers::backdrop_stride, picture_pitch = 320, picture_rows = 200;
constexpr u32 fill_row = 199, fill_source_row = 198, fill_bytes = 18144;

// One converter: rows 0-199 of the source, each byte mapped by adding
// `colour_offset`, rows 199-254 the fill, and the picture's first palette
// bytes kept.
void convert_scenery(u32 colour_offset, u32 kept_colours, u32 kept_bytes) {
    const u32 source = regs.eax, target = regs.edx;
    // 1.
    for (u32 r = 0; r < picture_rows; ++r) {
        const u32 row = target + r * buffer_stride;
        for (u32 c = 0; c < picture_pitch; ++c) {
            mem_write8(row + c, static_cast<u8>(mem_read8(source + r * picture_pitch + c) + colour_offset));
            back_edge();
        }
        mem_write32(row + picture_pitch, mem_read32(row));
        back_edge();
    }
    // 2.
    const u8 fill = mem_read8(target + fill_source_row * buffer_stride);
    for (u32 i = 0; i < fill_bytes; ++i) {
        mem_write8(target + fill_row * buffer_stride + i, fill);
        back_edge();
    }
    // 3.
    for (u32 i = 0; i < kept_bytes; i += 4) {
        mem_write32(kept_colours + i, mem_read32(work_palette + i));
        back_edge();
    }
}

void call(recompiled_fn callee) { guest_call(callee, load_own_scenery_address); }

// The size of the current file, 0 when it does not open.
u32 file_size() {
    regs.eax = level_file::name;
    call(get_file_size);
    return regs.eax;
}

// The file read into the load area with the limit of a scenery picture: true
// when the limit was reached (the file is too large to be taken).
bool read_reaches_limit() {
    regs.eax = level_file::name;
    regs.edx = landscape_picture::load_area;
    regs.ebx = landscape_picture::scenery_file_limit;
    call(read_file);
    return regs.eax == 1;
}

// Whether the file image of `size` bytes in the load area decodes into the
// landscape map: a picture that would unpack to more than the map holds is
// refused like one the decoder rejects.
bool decodes(u32 size) {
    if (size >= pcx_header::size) {
        const u64 bytes_per_line = mem_read16(landscape_picture::load_area + pcx_header::bytes_per_line);
        const u64 rows = u64{mem_read16(landscape_picture::load_area + pcx_header::ymax)} + 1;
        if (bytes_per_line * rows > landscape_map::size) return false;
    }
    regs.eax = landscape_picture::load_area;
    regs.edx = landscape_map::first;
    regs.ebx = work_palette;
    regs.ecx = size;
    call(decode_pcx_any_size);
    return regs.eax != 0;
}

void convert_into(recompiled_fn& converter, u32 buffer) {
    regs.eax = landscape_map::first;
    regs.edx = buffer;
    call(converter);
}

}  // namespace

void replace_landscape_extension(u32 extension, u32 caller_address) {
    push_registers({ecx, edi});
    regs.edi = level_file::name;
    regs.ecx = 0xffffffffu;
    regs.eax = 0;
    scas(1, string_prefix_repne, 0);
    const u32 length = ~regs.ecx - 1;
    push32(extension);
    push32(level_file::name + length - 3);
    guest_call(rt_sprintf, caller_address);
    regs.esp += 8;
    pop_registers({ecx, edi});
}

// convert_first_scenery (0x419471): EAX = source picture (rows of 320 bytes),
// EDX = target scenery buffer; colours + 16, palette entries 0-15 kept in
// saved_scenery_colours. EBX, ECX, ESI, EDI, EBP kept.
GUEST_FUNCTION(convert_first_scenery) {
    convert_scenery(16, saved_scenery_colours::first_picture, saved_scenery_colours::first_picture_bytes);
    guest_return();
}

// convert_second_scenery (0x4194e1): as convert_first_scenery with colours +
// 128 (mod 256) and palette entries 0-47 kept.
GUEST_FUNCTION(convert_second_scenery) {
    convert_scenery(128, saved_scenery_colours::second_picture, saved_scenery_colours::second_picture_bytes);
    guest_return();
}

// restore_scenery_colours (0x419574): work_palette entries 16-31 and 128-175
// := the kept colours of the first and the second picture. All registers but
// EAX kept.
GUEST_FUNCTION(restore_scenery_colours) {
    for (u32 i = 0; i < saved_scenery_colours::first_picture_bytes; i += 4) {
        mem_write32(work_palette + 16 * game_palette::entry_size + i,
                    mem_read32(saved_scenery_colours::first_picture + i));
        back_edge();
    }
    for (u32 i = 0; i < saved_scenery_colours::second_picture_bytes; i += 4) {
        mem_write32(work_palette + 128 * game_palette::entry_size + i,
                    mem_read32(saved_scenery_colours::second_picture + i));
        back_edge();
    }
    guest_return();
}

// load_own_scenery (0x4195a1): no arguments. Tries the two own scenery
// pictures (whole palettes taken while it runs): the first, when it decodes,
// goes into the first scenery buffer and picture_pair := 0x8888; then the
// second into the second buffer. A file of 64 KiB or more is not taken (the
// second one drops the pair again). Leaves the name with the landscape
// picture's extension. Calls get_file_size, read_file, decode_pcx_any_size,
// convert_first_scenery, convert_second_scenery, rt_sprintf. All registers
// but EAX kept.
//
// A picture larger than the landscape map is refused like one the decoder
// rejects, and a second file that does not exist is not decoded from the
// load area: the first picture stays, as with a rejected second picture.
GUEST_FUNCTION(load_own_scenery) {
    push_callee_saved();
    // 1.
    mem_write32(game_options_block::picture_pair, 0);
    mem_write32(game_options_block::scenery_pair_loaded, 0xffffffffu);
    mem_write32(pcx_full_palette_flag, 1);
    // 2.
    replace_landscape_extension(landscape_extensions::first_scenery, load_own_scenery_address);
    u32 size = file_size();
    // 3.-4.
    if (size != 0 && !read_reaches_limit() && decodes(size)) {
        convert_into(convert_first_scenery, scenery_buffers::near_backdrop);
        mem_write32(game_options_block::picture_pair, game_options_block::no_picture_pair);
        // 5.
        replace_landscape_extension(landscape_extensions::second_scenery, load_own_scenery_address);
        size = file_size();
        if (read_reaches_limit())
            mem_write32(game_options_block::picture_pair, 0);
        else if (size != 0 && decodes(size))
            convert_into(convert_second_scenery, scenery_buffers::far_backdrop);
    }
    // 6.
    replace_landscape_extension(landscape_extensions::picture, load_own_scenery_address);
    mem_write32(pcx_full_palette_flag, 0);
    pop_callee_saved();
    guest_return();
}

}  // namespace krnx
