// The palette file of the command line: raw red, green and blue bytes, 1 to
// 255 colours, stored reduced to the DAC's six bits in palette_table. Any
// fault ends the player with status 1, with a message unless it runs quietly.
#include "player/main/entries.h"
#include "player/main/player_display_state.h"
#include "player/main/player_main_strings.h"
#include "runtime/entries.h"
#include "runtime/streams.h"

namespace zuzi {

namespace {

constexpr u32 status_record_bytes = 48;
constexpr u32 status_size = 22;  // u32, the file size in bytes
constexpr u8 carriage_return = 13, end_of_file_mark = 26;
constexpr u32 most_colours = 255;

// Unless quiet: rt_printf(message); then rt_exit(1). Does not come back.
void exit_with(u32 message) {
    if (mem_read32(player_display_state::quiet_flag) == 0) {
        push32(message);
        guest_call(rt_printf, load_palette_file_address);
        regs.esp += 4;
    }
    regs.eax = 1;
    guest_call(rt_exit, load_palette_file_address);
}

// The stream's getc: a plain byte straight from the buffer, every other case
// (buffer empty, the stream writing, a CR or Ctrl-Z byte) through rt_fgetc.
i32 next_character(u32 stream) {
    const i32 left = static_cast<i32>(mem_read32(stream + rt_stream::count));
    if (left > 0 && (mem_read8(stream + rt_stream::flags) & rt_stream_writing) == 0) {
        const u32 next = mem_read32(stream + rt_stream::next_byte);
        const u8 c = mem_read8(next);
        if (c != carriage_return && c != end_of_file_mark) {
            mem_write32(stream + rt_stream::count, static_cast<u32>(left - 1));
            mem_write32(stream + rt_stream::next_byte, next + 1);
            return c;
        }
    }
    regs.eax = stream;
    guest_call(rt_fgetc, load_palette_file_address);
    return static_cast<i32>(regs.eax);
}

}  // namespace

// load_palette_file (0x4004c0): EAX = file name. Opens it, takes its size
// from rt_stat, stores size / 3 in palette_file_count, refuses a size that is
// not 3 to 765 bytes in whole colours, then stores each byte shifted right by
// 2 in palette_table. EAX = the result of rt_fclose; keeps EBX, ECX, EDX,
// ESI, EDI, EBP. Calls rt_fopen, rt_stat, rt_fgetc, rt_fclose, and rt_printf
// and rt_exit on a fault (no return then).
GUEST_FUNCTION(load_palette_file) {
    push32(regs.ebx);
    push32(regs.ecx);
    push32(regs.edx);
    push32(regs.esi);
    push32(regs.edi);
    push32(regs.ebp);
    regs.esp -= status_record_bytes;
    const u32 status = regs.esp;
    regs.esi = regs.eax;
    regs.edx = player_main_strings::palette_open_mode;  // 1.
    guest_call(rt_fopen, load_palette_file_address);
    regs.edi = regs.eax;
    if (regs.edi == 0) return exit_with(player_main_strings::palette_open_failed);
    regs.eax = regs.esi;  // 2.
    regs.edx = status;
    guest_call(rt_stat, load_palette_file_address);
    if (static_cast<i32>(regs.eax) < 0) return exit_with(player_main_strings::palette_status_failed);
    const i32 size = static_cast<i32>(mem_read32(status + status_size));  // 3.
    const i32 count = size / 3;
    mem_write32(player_display_state::palette_file_count, static_cast<u32>(count));
    if (size % 3 != 0 || static_cast<u32>(count - 1) > most_colours - 1)  // 4.
        return exit_with(player_main_strings::palette_size_wrong);
    for (i32 i = 0; i < count; ++i) {  // 5.
        const u32 entry = player_display_state::palette_table + player_display_state::palette_entry_size * i;
        for (u32 component = 0; component < player_display_state::palette_entry_size; ++component)
            mem_write8(entry + component, static_cast<u32>(next_character(regs.edi) >> 2));
        back_edge();
    }
    regs.eax = regs.edi;  // 6.
    guest_call(rt_fclose, load_palette_file_address);
    regs.esp = status + status_record_bytes;
    regs.ebp = pop32();
    regs.edi = pop32();
    regs.esi = pop32();
    regs.edx = pop32();
    regs.ecx = pop32();
    regs.ebx = pop32();
    guest_return();
}

}  // namespace zuzi
