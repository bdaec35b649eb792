// The sound banks: one bank file loaded whole into one of the four sample
// buffers (on a Gravis UltraSound converted into buffer 1 and uploaded), the
// banks of the coming round's teams reloaded where their name's hash changed,
// the buffers freed, and a loader that resamples a bank file of another rate
// linearly on the way in.
#include "game/link/entries.h"
#include "game/menu_pages_a/chosen_teams.h"
#include "game/menu_pages_a/settings_image.h"
#include "game/menu_pages_b/menu_state.h"
#include "game/sound/entries.h"
#include "host/core/guest_arithmetic.h"
#include "game/sound/gus_state.h"
#include "game/sound/sb_state.h"
#include "game/sound/sound_bank.h"
#include "game/sound/sound_driver_state.h"
#include "game/sound/sound_driver_strings.h"
#include "game/system/entries.h"
#include "game/system/file_loader_strings.h"
#include "game/system/staging_buffer.h"
#include "host/core/saved_registers.h"
#include "host/core/string_ops.h"
#include "runtime/entries.h"

namespace krnx {

namespace {
constexpr u32 file_name_bytes = 128;
constexpr u32 locals_bytes = 140;  // the file name, then the bank name and its NUL
constexpr u32 bank_name_local = file_name_bytes;
constexpr u32 chunk_bytes = 32768;
constexpr u32 tail_bytes = 255;
constexpr u32 position_unit = 1024;  // resample_linear's positions, 1/1024 of a source sample

bool ends_name(u8 c) { return c == 0 || c == ' '; }

// The bank name's hash: h = (h XOR c) x 2 over its characters up to the
// first space or NUL, at most 8.
u32 bank_name_hash(u32 name) {
    u32 hash = 0;
    for (u32 i = 0; i < sound_bank::name_length; ++i) {
        const u8 c = mem_read8(name + i);
        if (ends_name(c)) break;
        hash = (hash ^ c) << 1;
        back_edge();
    }
    return hash;
}

// Appends the zero-terminated text at `text` to the one at `buffer`: repne
// scasb finds the buffer's zero, the text follows there with its own zero.
void append_text(u32 buffer, u32 text) {
    regs.edi = buffer;
    set_lo8(regs.eax, 0);
    regs.ecx = 0xFFFFFFFFu;
    scas(1, string_prefix_repne, 0);
    u32 to = regs.edi - 1;
    for (u32 from = text;; ++from, ++to) {
        const u8 c = mem_read8(from);
        mem_write8(to, c);
        if (c == 0) break;
        back_edge();
    }
}

// rt_printf(message, argument), then rt_exit(1); does not come back.
void exit_with_message(u32 message, u32 argument, u32 caller) {
    push32(argument);
    push32(message);
    guest_call(rt_printf, caller);
    regs.esp += 8;
    regs.eax = 1;
    guest_call(rt_exit, caller);
}

// load_sound_bank(EAX buffer, EDX name) for one buffer, when the name's hash
// differs from the one kept for it.
void reload_if_changed(u32 buffer, u32 name) {
    const u32 hash = bank_name_hash(name);
    const u32 kept = sound_driver_state::bank_name_hashes + 4 * buffer;
    if (hash == mem_read32(kept)) return;
    mem_write32(kept, hash);
    regs.eax = buffer;
    regs.edx = name;
    guest_call(load_sound_bank, load_sound_banks_address);
}
}  // namespace

// 0x42b13f. EAX signed 8-bit source, EDX destination, EBX source bytes, ECX
// source rate; stack: destination rate, removed on return. Linear steps of
// (source rate x 1024) / destination rate; the last outputs may read the byte
// after the source. EAX = bytes written. Keeps ESI, EDI, EBP; EBX, ECX, EDX
// changed.
GUEST_FUNCTION(resample_linear) {
    const u32 source = regs.eax, destination = regs.edx;
    // 1.
    const i32 step = guest_idiv(static_cast<i32>(regs.ecx * position_unit), static_cast<i32>(mem_read32(regs.esp + 4)));
    // 2.
    const u32 count = guest_div(regs.ebx * position_unit, static_cast<u32>(step));
    // 3.
    for (u32 i = 0; i < count; ++i) {
        const u32 position = i * static_cast<u32>(step);
        const u32 n = position / position_unit, f = position % position_unit;
        const i32 a = static_cast<i8>(mem_read8(source + n));
        const i32 b = static_cast<i8>(mem_read8(source + n + 1));
        const i32 blend = static_cast<i32>(f * static_cast<u32>(b - a)) >> 10;
        mem_write8(destination + i, static_cast<u32>(a + blend));
        back_edge();
    }
    // 4.
    regs.eax = count;
    regs.ebx = count;
    regs.ecx = static_cast<u32>(step);
    regs.edx = destination + count;
    guest_return(4);
}

// 0x42b1b7. EAX file name, EDX the file's sample rate, EBX the rate wanted.
// Reads the header into the bank at gus_sample_base (current_bank) and
// resamples the data in chunks of 32768 bytes behind it, each from position
// 0, adds 255 zero bytes and rebuilds the offset tables from the sample
// lengths. EAX = bytes written. Keeps ECX, ESI, EDI, EBP. A file that does
// not open prints 0x4519f4 and ends the program. The file is read as it
// lies, so no more of it is taken than it holds (a packed one's header may
// claim more); one that holds less than a header is refused as a missing
// one. Callees: get_unpacked_size, get_file_size_or_exit, rt_fopen,
// rt_fread, resample_linear, rt_fclose, rt_printf and rt_exit.
GUEST_FUNCTION(load_sound_bank_resampled) {
    push_registers({ecx, esi, edi, ebp});
    const u32 name = regs.eax;
    const u32 file_rate = regs.edx, wanted_rate = regs.ebx;
    // 1.
    guest_call(get_unpacked_size, load_sound_bank_resampled_address);
    u32 size = regs.eax;
    // The chunks are read from the file itself: a header that claims more
    // than the file holds would resample stale chunks past the bank.
    regs.eax = name;
    guest_call(get_file_size_or_exit, load_sound_bank_resampled_address);
    if (regs.eax < size) size = regs.eax;
    // A file shorter than a header holds no bank: refused as a missing one.
    if (size < sound_bank::data) {
        exit_with_message(file_loader_strings::cannot_open, name, load_sound_bank_resampled_address);
        return;  // not reached
    }
    // 2.
    regs.eax = name;
    regs.edx = sound_driver_strings::resampled_read_mode;
    guest_call(rt_fopen, load_sound_bank_resampled_address);
    if (regs.eax == 0) {
        exit_with_message(sound_driver_strings::resampled_cannot_open, name, load_sound_bank_resampled_address);
        return;  // not reached
    }
    const u32 stream = regs.eax;
    // 3.
    const u32 bank = mem_read32(gus_state::gus_sample_base);
    regs.eax = bank;
    regs.edx = sound_bank::data;
    regs.ebx = 1;
    regs.ecx = stream;
    guest_call(rt_fread, load_sound_bank_resampled_address);
    u32 remaining = size - sound_bank::data;
    u32 out = bank + sound_bank::data;
    // 4.
    while (remaining != 0) {
        const u32 n = static_cast<i32>(remaining) > static_cast<i32>(chunk_bytes) ? chunk_bytes : remaining;
        regs.eax = staging_buffer::first;
        regs.edx = n;
        regs.ebx = 1;
        regs.ecx = stream;
        guest_call(rt_fread, load_sound_bank_resampled_address);
        push32(wanted_rate);
        regs.eax = staging_buffer::first;
        regs.edx = out;
        regs.ebx = n;
        regs.ecx = file_rate;
        guest_call(resample_linear, load_sound_bank_resampled_address);
        out += regs.eax;
        remaining -= n;
        back_edge();
    }
    // 5.
    for (u32 i = 0; i < tail_bytes; ++i) {
        mem_write8(out + i, 0);
        back_edge();
    }
    out += tail_bytes;
    // 6.
    regs.eax = stream;
    guest_call(rt_fclose, load_sound_bank_resampled_address);
    // 7.
    const u32 ratio = static_cast<u32>(guest_idiv(static_cast<i32>(3 * wanted_rate), static_cast<i32>(file_rate)));
    // 8.
    u32 total = 0;
    for (u32 i = 0; i < sound_bank::sample_count; ++i) {
        const u32 start = bank + sound_bank::start_table + 4 * i, end = bank + sound_bank::end_table + 4 * i;
        const u32 length = mem_read32(end) - mem_read32(start);
        mem_write32(start, total * ratio / 3);
        total += length;
        mem_write32(end, total * ratio / 3);
        back_edge();
    }
    // 9.
    regs.eax = out - bank;
    regs.edx = ratio;
    regs.ebx = total;
    pop_registers({ecx, esi, edi, ebp});
    guest_return();
}

// 0x42b5d4. The banks of the coming round: on a GUS sound_bank_team's bank
// into buffer 0, on a Sound Blaster each playing team's into its own buffer,
// each only when its name's hash changed. The game clock is held. Keeps EBX,
// EDX, ESI, EDI, EBP. Callees: freeze_game_clock, load_sound_bank,
// resume_game_clock.
GUEST_FUNCTION(load_sound_banks) {
    push_registers({ebx, edx, esi, edi, ebp});
    // 1.
    guest_call(freeze_game_clock, load_sound_banks_address);
    // 2.
    if (mem_read32(gus_state::gus_dram_kb) != 0)
        reload_if_changed(0, bank_name_record::at(mem_read32(menu_state_block::sound_bank_team)));
    // 3.
    if (mem_read32(sb_state::sb_in_use) != 0) {
        for (u32 team = 0; static_cast<i32>(team) < static_cast<i32>(mem_read32(chosen_teams::chosen_team_count));
             ++team) {
            reload_if_changed(team, bank_name_record::at(mem_read32(menu_state_block::slot_team_table + 4 * team)));
            back_edge();
        }
    }
    // 4.
    guest_call(resume_game_clock, load_sound_banks_address);
    pop_registers({ebx, edx, esi, edi, ebp});
    guest_return();
}

// 0x42b6c0. EAX sample buffer 0-3, EDX bank name (up to a space or NUL, at
// most 8 characters). Loads the file whole into the buffer; on a GUS
// converts buffer 0 into buffer 1 and uploads that. Nothing is loaded with
// no card in use. A file whose image would not fit in a sample buffer is
// refused as a missing one. The game clock is held. Keeps EBX, ECX, ESI,
// EDI, EBP. Callees: freeze_game_clock, rt_sprintf, get_unpacked_size,
// rt_printf and rt_exit, load_file, convert_sound_bank, gus_upload,
// resume_game_clock.
GUEST_FUNCTION(load_sound_bank) {
    push_registers({ebx, ecx, esi, edi, ebp});
    const u32 buffer = regs.eax, name = regs.edx;
    regs.esp -= locals_bytes;
    const u32 file_name = regs.esp, bank_name = regs.esp + bank_name_local;
    // 1.
    guest_call(freeze_game_clock, load_sound_bank_address);
    // 2.
    if (mem_read32(sb_state::sb_in_use) != 0 || mem_read32(gus_state::gus_dram_kb) != 0) {
        // 3.
        u32 length = 0;
        for (; length < sound_bank::name_length; ++length) {
            const u8 c = mem_read8(name + length);
            if (ends_name(c)) break;
            mem_write8(bank_name + length, c);
            back_edge();
        }
        mem_write8(bank_name + length, 0);
        // 4.
        push32(sound_driver_strings::bank_file_prefix);
        push32(file_name);
        guest_call(rt_sprintf, load_sound_bank_address);
        regs.esp += 8;
        append_text(file_name, bank_name);
        append_text(file_name, sound_driver_strings::bank_file_suffix);
        // A bank larger than a sample buffer would run over the heap behind it.
        regs.eax = file_name;
        guest_call(get_unpacked_size, load_sound_bank_address);
        if (regs.eax > sound_driver_state::sample_buffer_size) {
            exit_with_message(file_loader_strings::cannot_open, file_name, load_sound_bank_address);
            return;  // not reached
        }
        // 5.
        regs.eax = file_name;
        regs.edx = mem_read32(sound_driver_state::sample_buffer_table + 4 * buffer);
        guest_call(load_file, load_sound_bank_address);
        // 6.
        const u32 card_kb = mem_read32(gus_state::gus_dram_kb);
        if (card_kb != 0) {
            push32(sound_bank::converted_rate);
            regs.eax = mem_read32(sound_driver_state::sample_buffer_table);
            regs.edx = mem_read32(sound_driver_state::sample_buffer_table + 4);
            regs.ebx = sound_bank::converted_source_bytes;
            regs.ecx = sound_bank::file_rate;
            guest_call(convert_sound_bank, load_sound_bank_address);
            regs.eax = mem_read32(sound_driver_state::sample_buffer_table + 4);
            regs.edx = card_kb * 1024;
            regs.ebx = 0;
            guest_call(gus_upload, load_sound_bank_address);
        }
    }
    // 7.
    guest_call(resume_game_clock, load_sound_bank_address);
    regs.esp += locals_bytes;
    pop_registers({ebx, ecx, esi, edi, ebp});
    guest_return();
}

// 0x42b94f. rt_free of the four sample buffers, buffer 0 first. Keeps EDX.
GUEST_FUNCTION(free_sound_banks) {
    for (u32 buffer = 0; buffer < sound_driver_state::sample_buffer_count; ++buffer) {
        regs.eax = mem_read32(sound_driver_state::sample_buffer_table + 4 * buffer);
        guest_call(rt_free, free_sound_banks_address);
        back_edge();
    }
    guest_return();
}

}  // namespace krnx
