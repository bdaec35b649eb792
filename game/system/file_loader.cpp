// The game's file loading on the run-time library's streams: size queries,
// a presence test, load_file (which unpacks packed files through the
// staging buffer), a plain reader and a writer. The three that read data
// hold the game clock while they work. A failure the game cannot live with
// prints its message with the file name and ends the program with status 1.
#include "game/link/entries.h"
#include "game/system/entries.h"
#include "game/system/file_loader_strings.h"
#include "game/system/packed_file.h"
#include "game/system/packed_stream.h"
#include "game/system/staging_buffer.h"
#include "runtime/entries.h"
#include "host/core/saved_registers.h"

namespace krnx {

namespace {
constexpr u32 seek_start = 0, seek_end = 2;
constexpr u32 magic_length = 4;
constexpr u32 header_field_bytes = 8;  // the 5-byte field, dword-aligned

// rt_printf(message, name), then rt_exit(1); does not come back.
void exit_with_message(u32 message, u32 name, u32 caller_address) {
    push32(name);
    push32(message);
    guest_call(rt_printf, caller_address);
    regs.esp += 8;
    regs.eax = 1;
    guest_call(rt_exit, caller_address);
}

// rt_fopen(name in ESI, mode); the stream or 0 in EAX.
void open_stream(u32 mode, u32 caller_address) {
    regs.eax = regs.esi;
    regs.edx = mode;
    guest_call(rt_fopen, caller_address);
}

// The size of the open stream in ECX: seek to its end and tell. EAX = size.
void stream_size(u32 caller_address) {
    regs.eax = regs.ecx;
    regs.edx = 0;
    regs.ebx = seek_end;
    guest_call(rt_fseek, caller_address);
    regs.eax = regs.ecx;
    guest_call(rt_ftell, caller_address);
}

void close_stream(u32 caller_address) {
    regs.eax = regs.ecx;
    guest_call(rt_fclose, caller_address);
}

// get_file_size_or_exit and get_file_size: EAX = name; EAX = size, or the
// message and exit (exit_message != 0) or 0 when the file does not open.
void file_size(u32 exit_message, u32 caller_address) {
    push_registers({ebx, ecx, edx, esi});
    regs.esi = regs.eax;
    // 1.
    open_stream(file_loader_strings::read_mode, caller_address);
    if (regs.eax == 0) {
        if (exit_message) {
            exit_with_message(exit_message, regs.esi, caller_address);
            return;  // not reached
        }
    } else {
        // 2.
        regs.ecx = regs.eax;
        stream_size(caller_address);
        regs.ebx = regs.eax;
        close_stream(caller_address);
        regs.eax = regs.ebx;
    }
    pop_registers({ebx, ecx, edx, esi});
}
}  // namespace

// 0x40650a. EAX: file name. EAX = its size; a file that does not open prints
// the message at 0x4505b8 and ends the program (status 1).
GUEST_FUNCTION(get_file_size_or_exit) {
    file_size(file_loader_strings::cannot_open, get_file_size_or_exit_address);
    guest_return();
}

// 0x40655b. EAX: file name. EAX = its size, 0 when it does not open.
GUEST_FUNCTION(get_file_size) {
    file_size(0, get_file_size_address);
    guest_return();
}

// 0x406590. EAX: file name. EAX = 1 when it opens for reading, else 0; the
// game clock held around the test.
GUEST_FUNCTION(data_file_exists) {
    push_registers({ebx, ecx, edx, esi});
    regs.esi = regs.eax;
    // 1.
    guest_call(freeze_game_clock, data_file_exists_address);
    // 2.
    open_stream(file_loader_strings::read_mode, data_file_exists_address);
    regs.ebx = regs.eax;
    if (regs.eax != 0) {
        regs.ecx = regs.eax;
        close_stream(data_file_exists_address);
    }
    // 3.
    guest_call(resume_game_clock, data_file_exists_address);
    regs.eax = regs.ebx != 0 ? 1 : 0;
    pop_registers({ebx, ecx, edx, esi});
    guest_return();
}

// 0x4065c5. EAX: file name. EAX = the unpacked size from the header of a
// packed file, else the file size. Ends the program on a missing file
// (0x4505b8 through get_file_size_or_exit, 0x4505cf at the second open).
// Only the bytes read take part in the magic test, and the header's size
// stands only when it was read whole.
GUEST_FUNCTION(get_unpacked_size) {
    push_registers({ebx, ecx, edx, esi, edi});
    regs.esp -= header_field_bytes;
    regs.esi = regs.eax;
    // 1.
    guest_call(get_file_size_or_exit, get_unpacked_size_address);
    regs.edi = regs.eax;
    // 2.
    open_stream(file_loader_strings::read_mode, get_unpacked_size_address);
    if (regs.eax == 0) {
        exit_with_message(file_loader_strings::cannot_open_header, regs.esi, get_unpacked_size_address);
        return;  // not reached
    }
    regs.ecx = regs.eax;
    // 3.
    regs.eax = regs.esp;
    regs.edx = 1;
    regs.ebx = magic_length;
    guest_call(rt_fread, get_unpacked_size_address);
    mem_write8(regs.esp + regs.eax, 0);
    // 4.
    regs.eax = regs.esp;
    regs.edx = packed_file::magic_string;
    guest_call(rt_stricmp, get_unpacked_size_address);
    if (regs.eax == 0) {
        regs.eax = regs.ecx;
        regs.edx = packed_file::unpacked_size;
        regs.ebx = seek_start;
        guest_call(rt_fseek, get_unpacked_size_address);
        regs.eax = regs.esp;
        regs.edx = 4;
        regs.ebx = 1;
        guest_call(rt_fread, get_unpacked_size_address);
        if (regs.eax == 1) regs.edi = mem_read32(regs.esp);
    }
    // 5.
    close_stream(get_unpacked_size_address);
    regs.eax = regs.edi;
    regs.esp += header_field_bytes;
    pop_registers({ebx, ecx, edx, esi, edi});
    guest_return();
}

// 0x40666b. EAX: file name, EDX: destination. Reads the file into the
// destination, a packed one (sizes differ) through the staging buffer and
// decompress. EAX = 1 when the whole file was read, else 0; EDX changed.
// The game clock is held throughout. Ends the program on a missing file,
// a failed open (0x4505eb) or a packed image above 40960 bytes (0x450602).
// A packed image whose stream ends before its unpacked size, or whose
// unpacked size would pass the end of guest memory, is not unpacked and
// gives 0.
GUEST_FUNCTION(load_file) {
    push_registers({ebx, ecx, esi, edi, ebp});
    regs.esi = regs.eax;
    regs.edi = regs.edx;
    // 1.
    guest_call(freeze_game_clock, load_file_address);
    // 2.
    regs.eax = regs.esi;
    guest_call(get_unpacked_size, load_file_address);
    regs.ebp = regs.eax;
    regs.eax = regs.esi;
    guest_call(get_file_size_or_exit, load_file_address);
    regs.ebx = regs.eax;
    // 3.
    open_stream(file_loader_strings::read_mode, load_file_address);
    if (regs.eax == 0) {
        exit_with_message(file_loader_strings::cannot_open_for_load, regs.esi, load_file_address);
        return;  // not reached
    }
    regs.ecx = regs.eax;
    if (regs.ebx == regs.ebp) {
        // 4.
        regs.eax = regs.edi;
        regs.edx = regs.ebx;
        regs.ebx = 1;
        guest_call(rt_fread, load_file_address);
        regs.ebx = regs.eax;
        close_stream(load_file_address);
    } else {
        // 5.
        if (regs.ebx > staging_buffer::size) {
            exit_with_message(file_loader_strings::packed_too_large, regs.esi, load_file_address);
            return;  // not reached
        }
        const u32 image_bytes = regs.ebx;
        regs.eax = staging_buffer::first;
        regs.edx = regs.ebx;
        regs.ebx = 1;
        guest_call(rt_fread, load_file_address);
        regs.ebx = regs.eax;
        close_stream(load_file_address);
        // A damaged image fails the load as a short read does, with nothing
        // written: a stream that ends before the unpacked size, or an output
        // that would pass the end of guest memory (decompress refuses it).
        if (!packed_stream_complete(staging_buffer::first, image_bytes)) {
            regs.ebx = 0;
        } else {
            regs.eax = staging_buffer::first;
            regs.edx = regs.edi;
            guest_call(decompress, load_file_address);
            if (regs.eax != regs.ebp) regs.ebx = 0;
        }
    }
    // 6.
    guest_call(resume_game_clock, load_file_address);
    regs.eax = regs.ebx;
    pop_registers({ebx, ecx, esi, edi, ebp});
    guest_return();
}

// 0x406752. EAX: file name, EDX: destination, EBX: byte count. Reads that
// many bytes, no unpacking. EAX = 1 when all were read, 0 on a short read or
// when the file does not open; EBX and EDX changed. The game clock is held.
GUEST_FUNCTION(read_file) {
    push_registers({ecx, esi, edi});
    regs.esi = regs.eax;
    regs.edi = regs.edx;
    // 1.
    guest_call(freeze_game_clock, read_file_address);
    // 2.
    open_stream(file_loader_strings::read_mode, read_file_address);
    if (regs.eax != 0) {
        // 3.
        regs.ecx = regs.eax;
        regs.eax = regs.edi;
        regs.edx = regs.ebx;
        regs.ebx = 1;
        guest_call(rt_fread, read_file_address);
        regs.ebx = regs.eax;
        close_stream(read_file_address);
    } else {
        regs.ebx = 0;
    }
    guest_call(resume_game_clock, read_file_address);
    regs.eax = regs.ebx;
    pop_registers({ecx, esi, edi});
    guest_return();
}

// 0x4067a4. EAX: file name, EDX: source, EBX: byte count. Writes the file
// whole. EAX = 1 when all bytes were written, else 0; EBX and EDX changed.
// A file that cannot be created prints 0x450626 and ends the program. The
// game clock keeps running.
GUEST_FUNCTION(save_file) {
    push_registers({ecx, esi, edi});
    regs.esi = regs.eax;
    regs.edi = regs.edx;
    // 1.
    open_stream(file_loader_strings::write_mode, save_file_address);
    if (regs.eax == 0) {
        exit_with_message(file_loader_strings::cannot_create, regs.esi, save_file_address);
        return;  // not reached
    }
    // 2.
    regs.ecx = regs.eax;
    regs.eax = regs.edi;
    regs.edx = regs.ebx;
    regs.ebx = 1;
    guest_call(rt_fwrite, save_file_address);
    regs.ebx = regs.eax;
    close_stream(save_file_address);
    regs.eax = regs.ebx;
    pop_registers({ecx, esi, edi});
    guest_return();
}

}  // namespace krnx
