// The sound system's one entry for sound files: the chunks walked from the
// start of the file to its end, each handed to the loader of its kind by
// its signature: block chunks always, sample chunks to the mixer and GUS
// loaders of the running devices, PC speaker chunks while the speaker runs;
// an unknown chunk is named in a message and skipped.
#include "player/sound/entries.h"
#include "player/sound/sound_file_chunks.h"
#include "player/sound/sound_file_reading.h"
#include "player/sound/sound_interface_state.h"
#include "player/sound_cards/entries.h"
#include "runtime/entries.h"

namespace zuzi {

namespace {
using namespace sound_file_strings;
constexpr u32 locals = 8;  // the chunk's start, then the signature's count and the chunk's length
constexpr u32 from_start = 0;

// The signature read compared with an image text; true when equal.
bool signature_is(u32 text) { return signature_equals(sound_file_signature, text, load_sound_file_address); }

// The stream in ESI back at the chunk's start.
void seek_to(u32 position) {
    regs.eax = regs.esi;
    regs.edx = position;
    regs.ebx = from_start;
    guest_call(rt_fseek, load_sound_file_address);
}

// The loader on the stream in ESI at the chunk's start; its EAX.
u32 run_loader(recompiled_fn loader, u32 start, u32 packed) {
    seek_to(start);
    regs.eax = regs.esi;
    regs.edx = packed;
    guest_call(loader, load_sound_file_address);
    return regs.eax;
}
}  // namespace

// load_sound_file (0x40e820): EAX = file name. EAX = 0 when every chunk was
// handled and the file ends at a chunk's end (or the next chunk lies where
// the stream cannot go), -2 when it does not open, -3
// when it ends inside a chunk header or a chunk's length is below 8, or the
// first negative result of a loader (the file closed in each case). Keeps
// the rest. Calls player_sound_wait_timer, rt_fopen, rt_ftell, rt_fread,
// rt_fseek, rt_strncmp, rt_printf, rt_fclose, player_sound_load_block,
// player_mixer_load_sound_file, player_gus_load_sound_file,
// player_speaker_load_sound_file.
GUEST_FUNCTION(load_sound_file) {
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    push32(regs.esi);
    push32(regs.edi);
    push32(regs.ebp);
    regs.esp -= locals;
    const u32 start = regs.esp, length = regs.esp + 4;
    const auto leave = [](u32 result) {
        regs.eax = result;
        regs.esp += locals;
        regs.ebp = pop32();
        regs.edi = pop32();
        regs.esi = pop32();
        regs.edx = pop32();
        regs.ecx = pop32();
        regs.ebx = pop32();
        guest_return();
    };
    const auto close_and_leave = [&leave](u32 result) {
        regs.eax = regs.esi;
        guest_call(rt_fclose, load_sound_file_address);
        leave(result);
    };
    // 1.
    regs.edi = regs.eax;
    guest_call(player_sound_wait_timer, load_sound_file_address);
    // 2.
    regs.eax = regs.edi;
    regs.edx = open_mode;
    guest_call(rt_fopen, load_sound_file_address);
    if (regs.eax == 0) return leave(static_cast<u32>(-2));
    regs.esi = regs.eax;
    // 3.
    for (bool first_chunk = true;; first_chunk = false) {
        // 3.1. A seek that failed (a next chunk at 2^31 or beyond) leaves the
        // stream where it was: a walk that does not move forward ends as at
        // the end of the file.
        regs.eax = regs.esi;
        guest_call(rt_ftell, load_sound_file_address);
        if (!first_chunk && static_cast<i32>(regs.eax) <= static_cast<i32>(mem_read32(start)))
            return close_and_leave(0);
        mem_write32(start, regs.eax);
        // 3.2.
        regs.eax = sound_file_signature;
        regs.edx = 1;
        regs.ebx = sound_chunk_header::signature_size;
        regs.ecx = regs.esi;
        guest_call(rt_fread, load_sound_file_address);
        mem_write32(length, regs.eax);
        if (regs.eax != sound_chunk_header::signature_size)
            return close_and_leave(regs.eax == 0 ? 0 : static_cast<u32>(-3));
        // 3.3.
        if (!read_whole_item(length, 4, regs.esi, load_sound_file_address))
            return close_and_leave(static_cast<u32>(-3));
        if (static_cast<i32>(mem_read32(length)) < static_cast<i32>(sound_chunk_header::size))
            return close_and_leave(static_cast<u32>(-3));
        // 3.4.
        seek_to(mem_read32(start));
        // 3.5.
        const u32 active = mem_read8(sound_active_mask);
        u32 result = 0;
        if (signature_is(block_signature)) {
            regs.eax = regs.esi;
            guest_call(player_sound_load_block, load_sound_file_address);
            result = regs.eax;
        } else if (signature_is(sample_signature) || signature_is(packed_signature)) {
            const u32 packed = signature_is(raw_signature) ? 0 : 1;
            if ((active & (sound_device::gus_mixer | sound_device::sb_mixer)) != 0)
                result = run_loader(player_mixer_load_sound_file, mem_read32(start), packed);
            if (static_cast<i32>(result) >= 0 && (active & sound_device::gus_voices) != 0)
                result = run_loader(player_gus_load_sound_file, mem_read32(start), packed);
        } else if (signature_is(speaker_signature)) {
            if ((active & sound_device::speaker) != 0)
                result = run_loader(player_speaker_load_sound_file, mem_read32(start), 0);
        } else {
            push32(sound_file_signature);
            push32(unknown_chunk_format);
            guest_call(rt_printf, load_sound_file_address);
            regs.esp += 8;
        }
        if (static_cast<i32>(result) < 0) return close_and_leave(result);
        // 3.6.
        seek_to(mem_read32(start) + mem_read32(length));
        back_edge();
    }
}

}  // namespace zuzi
