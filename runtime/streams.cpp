// Streams over int 21h: fopen, fread, fwrite, fgetc, fseek, ftell, fflush,
// fclose, and the standard output stream. Every field of a stream lives in
// its `rt_stream` record in guest memory (the game reads some of them in line);
// the list of open streams runs through the records' links from the head kept
// in the program's library state.
//
// Text mode: on reading, CR is dropped and Ctrl-Z ends the data (the stream
// then stays at its end until a seek); on writing, LF goes out as CR LF. The
// buffer holds the file's own bytes, so positions are file positions.
#include "runtime/streams.h"

#include <cstdint>

#include "host/core/log.h"
#include "runtime/entries.h"
#include "runtime/library.h"

namespace {
constexpr u32 stream_buffer_size = 4096;
constexpr u32 longest_stream_list = 4096;  // a longer list is a damaged one

u16 flags_of(u32 s) { return mem_read16(s + rt_stream::flags); }
void set_flags(u32 s, u32 f) { mem_write16(s + rt_stream::flags, f); }
void add_flags(u32 s, u16 f) { set_flags(s, flags_of(s) | f); }
i32 handle_of(u32 s) { return static_cast<i32>(mem_read32(s + rt_stream::handle)); }
u32 buffer_of(u32 s) { return mem_read32(s + rt_stream::buffer); }
i32 count_of(u32 s) { return static_cast<i32>(mem_read32(s + rt_stream::count)); }
u32 next_of(u32 s) { return mem_read32(s + rt_stream::next_byte); }
void set_window(u32 s, u32 next, i32 count) {
    mem_write32(s + rt_stream::next_byte, next);
    mem_write32(s + rt_stream::count, static_cast<u32>(count));
}

bool is_listed(u32 s) {
    u32 steps = 0;
    for (u32 p = rt_state().open_streams; p && steps < longest_stream_list;
         p = mem_read32(p + rt_stream::link), ++steps)
        if (p == s) return true;
    return false;
}

void link_stream(u32 s) {
    rt_library_state& state = rt_state();
    mem_write32(s + rt_stream::link, state.open_streams);
    state.open_streams = s;
}

void unlink_stream(u32 s) {
    rt_library_state& state = rt_state();
    if (state.open_streams == s) {
        state.open_streams = mem_read32(s + rt_stream::link);
        return;
    }
    u32 steps = 0;
    for (u32 p = state.open_streams; p && steps < longest_stream_list; p = mem_read32(p + rt_stream::link), ++steps) {
        if (mem_read32(p + rt_stream::link) == s) {
            mem_write32(p + rt_stream::link, mem_read32(s + rt_stream::link));
            return;
        }
    }
}

// The standard output: DOS handle 1, text mode, unbuffered.
void open_stdout(u32 s) {
    set_window(s, 0, 0);
    set_flags(s, rt_stream_write);
    mem_write32(s + rt_stream::handle, 1);
    mem_write32(s + rt_stream::buffer, 0);
    mem_write32(s + rt_stream::buffer_size, 0);
    if (!is_listed(s)) link_stream(s);
}

// An open stream of the running program (the standard output set up on first use).
bool known(u32 s) {
    if (s && s == rt_layout().stdout_stream) {
        rt_stdout_stream();
        return true;
    }
    return s && is_listed(s) && (flags_of(s) & (rt_stream_read | rt_stream_write));
}

// Writes out the bytes a writing stream holds; 0, or -1 (error flag set).
i32 write_out(u32 s) {
    const u16 flags = flags_of(s);
    if (!(flags & rt_stream_writing)) return 0;
    const u32 buffer = buffer_of(s);
    const u32 pending = next_of(s) - buffer;
    set_flags(s, flags & ~rt_stream_writing);
    set_window(s, buffer, 0);
    if (pending == 0) return 0;
    if (rt_dos_write(handle_of(s), buffer, pending) != static_cast<i32>(pending)) {
        add_flags(s, rt_stream_error);
        return -1;
    }
    return 0;
}

// Ends a read burst: the bytes read ahead go back to the file.
bool stop_reading(u32 s) {
    const i32 left = count_of(s);
    if (left > 0 && rt_dos_seek(handle_of(s), -left, 1) < 0) return false;
    set_window(s, buffer_of(s), 0);
    return true;
}

bool start_writing(u32 s) {
    const u16 flags = flags_of(s);
    if (flags & rt_stream_writing) return true;
    if (!stop_reading(s)) return false;
    if ((flags & rt_stream_append) && rt_dos_seek(handle_of(s), 0, 2) < 0) return false;
    if (buffer_of(s)) {
        set_flags(s, flags | rt_stream_writing);
        set_window(s, buffer_of(s), 0);
    }
    return true;
}

// Host bytes onto the stream; the bytes taken, or -1 when none could be.
i32 put_bytes(u32 s, const u8* bytes, u32 n) {
    if (!known(s)) return -1;
    const u16 flags = flags_of(s);
    if (!(flags & rt_stream_write) || !start_writing(s)) {
        add_flags(s, rt_stream_error);
        return -1;
    }
    const bool text = !(flags & rt_stream_binary);
    const u32 buffer = buffer_of(s);
    if (!buffer) {
        u8 chunk[1024];
        u32 used = 0, taken = 0;
        for (u32 i = 0; i < n; ++i) {
            if (text && bytes[i] == '\n') chunk[used++] = '\r';
            chunk[used++] = bytes[i];
            if (used < sizeof chunk - 1 && i + 1 < n) continue;
            if (rt_dos_write_host(handle_of(s), chunk, used) != static_cast<i32>(used)) {
                add_flags(s, rt_stream_error);
                return taken ? static_cast<i32>(taken) : -1;
            }
            taken = i + 1;
            used = 0;
        }
        return static_cast<i32>(n);
    }
    const u32 size = mem_read32(s + rt_stream::buffer_size);
    u32 next = next_of(s);
    auto put = [&](u8 b) {
        mem_write8(next++, b);
        if (next - buffer < size) return true;
        set_window(s, next, 0);
        if (write_out(s) != 0) return false;
        set_flags(s, flags_of(s) | rt_stream_writing);
        next = buffer;
        return true;
    };
    for (u32 i = 0; i < n; ++i) {
        if ((text && bytes[i] == '\n' && !put('\r')) || !put(bytes[i])) return i ? static_cast<i32>(i) : -1;
    }
    set_window(s, next, 0);
    return static_cast<i32>(n);
}

bool start_reading(u32 s) {
    const u16 flags = flags_of(s);
    if (!(flags & rt_stream_read)) {
        add_flags(s, rt_stream_error);
        return false;
    }
    if ((flags & rt_stream_writing) && write_out(s) != 0) return false;
    return !(flags_of(s) & rt_stream_eof);
}

// The next byte of the file, refilling the buffer; -1 at the end or on failure (flag set).
i32 next_raw(u32 s) {
    i32 left = count_of(s);
    u32 next = next_of(s);
    if (left <= 0) {
        const u32 buffer = buffer_of(s);
        const i32 got = buffer ? rt_dos_read(handle_of(s), buffer, mem_read32(s + rt_stream::buffer_size)) : -1;
        if (got <= 0) {
            set_window(s, buffer, 0);
            add_flags(s, got < 0 ? rt_stream_error : rt_stream_eof);
            return -1;
        }
        left = got;
        next = buffer;
    }
    const u8 b = mem_read8(next);
    set_window(s, next + 1, left - 1);
    return b;
}

i32 get_char(u32 s) {
    if (!known(s) || !start_reading(s)) return -1;
    const bool text = !(flags_of(s) & rt_stream_binary);
    for (;;) {
        const i32 c = next_raw(s);
        if (c < 0 || !text) return c;
        if (c == '\r') continue;
        if (c == 0x1A) {
            add_flags(s, rt_stream_eof);
            return -1;
        }
        return c;
    }
}

u32 read_items(u32 destination, u32 item_size, u32 items, u32 s) {
    if (!item_size || !items || !known(s) || !start_reading(s)) return 0;
    u64 total = static_cast<u64>(item_size) * items;
    const u32 room = guest_memory_size - (destination & guest_address_mask);
    if (total > room) total = room;
    const bool text = !(flags_of(s) & rt_stream_binary);
    u64 got = 0;
    while (got < total) {
        if (text) {
            const i32 c = next_raw(s);
            if (c < 0) break;
            if (c == '\r') continue;
            if (c == 0x1A) {
                add_flags(s, rt_stream_eof);
                break;
            }
            mem_write8(destination + static_cast<u32>(got++), static_cast<u32>(c));
            continue;
        }
        const i32 left = count_of(s);
        if (left > 0) {
            const u32 n = total - got < static_cast<u64>(left) ? static_cast<u32>(total - got) : static_cast<u32>(left);
            const u32 next = next_of(s);
            for (u32 i = 0; i < n; ++i) mem_write8(destination + static_cast<u32>(got) + i, mem_read8(next + i));
            set_window(s, next + n, left - static_cast<i32>(n));
            got += n;
            continue;
        }
        const u32 wanted = static_cast<u32>(total - got);
        if (wanted >= mem_read32(s + rt_stream::buffer_size)) {
            // Large reads go straight to the caller's memory.
            const i32 r = rt_dos_read(handle_of(s), destination + static_cast<u32>(got), wanted);
            if (r < 0) add_flags(s, rt_stream_error);
            if (r > 0) got += static_cast<u32>(r);
            if (r < static_cast<i32>(wanted)) add_flags(s, rt_stream_eof);
            break;
        }
        const i32 c = next_raw(s);
        if (c < 0) break;
        mem_write8(destination + static_cast<u32>(got++), static_cast<u32>(c));
    }
    return static_cast<u32>(got / item_size);
}

u32 write_items(u32 source, u32 item_size, u32 items, u32 s) {
    if (!item_size || !items) return 0;
    u64 total = static_cast<u64>(item_size) * items;
    const u32 room = guest_memory_size - (source & guest_address_mask);
    if (total > room) total = room;
    u8 chunk[512];
    u64 taken = 0;
    while (taken < total) {
        const u32 n = total - taken < sizeof chunk ? static_cast<u32>(total - taken) : sizeof chunk;
        for (u32 i = 0; i < n; ++i) chunk[i] = mem_read8(source + static_cast<u32>(taken) + i);
        const i32 put = put_bytes(s, chunk, n);
        if (put > 0) taken += static_cast<u32>(put);
        if (put != static_cast<i32>(n)) break;
    }
    return static_cast<u32>(taken / item_size);
}

i32 flush_stream(u32 s) {
    if (!known(s)) return -1;
    if (flags_of(s) & rt_stream_writing) return write_out(s);
    return stop_reading(s) ? 0 : -1;
}

i32 seek_stream(u32 s, i32 offset, u32 origin) {
    if (!known(s) || origin > 2 || write_out(s) != 0) return -1;
    i64 target = offset;
    if (origin == 1 && count_of(s) > 0) target -= count_of(s);
    set_window(s, buffer_of(s), 0);
    if ((origin == 0 && target < 0) || target < INT32_MIN) return -1;
    if (rt_dos_seek(handle_of(s), static_cast<i32>(target), origin) < 0) return -1;
    set_flags(s, flags_of(s) & ~rt_stream_eof);
    return 0;
}

i32 tell_stream(u32 s) {
    if (!known(s)) return -1;
    const i64 position = rt_dos_seek(handle_of(s), 0, 1);
    if (position < 0) return -1;
    if (flags_of(s) & rt_stream_writing) return static_cast<i32>(position + (next_of(s) - buffer_of(s)));
    const i32 left = count_of(s);
    return static_cast<i32>(position - (left > 0 ? left : 0));
}

i32 close_stream(u32 s) {
    if (!known(s)) return -1;
    i32 result = write_out(s);
    if (rt_dos_close(handle_of(s)) != 0) result = -1;
    unlink_stream(s);
    const u16 flags = flags_of(s);
    set_flags(s, 0);
    if (flags & rt_stream_dynamic) {
        rt_heap_free(buffer_of(s));
        rt_heap_free(s);
    }
    return result;
}

u32 open_stream(u32 name, u32 mode_address) {
    char mode[8];
    read_guest_string(mode_address, mode, sizeof mode);
    bool update = false, binary = false;
    for (const char* m = mode + 1; *m; ++m) {
        if (*m == '+') update = true;
        if (*m == 'b') binary = true;
        if (*m == 't') binary = false;
    }
    u16 flags = update ? rt_stream_read | rt_stream_write : 0;
    i32 handle;
    switch (mode[0]) {
        case 'r':
            handle = rt_dos_open(name, false, update ? 2 : 0);
            flags |= rt_stream_read;
            break;
        case 'w':
            handle = rt_dos_open(name, true, 0);
            flags |= rt_stream_write;
            break;
        case 'a':
            handle = rt_dos_open(name, false, update ? 2 : 1);
            if (handle == -2) handle = rt_dos_open(name, true, 0);
            flags |= rt_stream_write | rt_stream_append;
            break;
        default: return 0;
    }
    if (handle < 0) return 0;
    const u32 s = rt_heap_alloc(rt_stream::size);
    const u32 buffer = s ? rt_heap_alloc(stream_buffer_size) : 0;
    if (!buffer) {
        rt_heap_free(s);
        rt_dos_close(handle);
        return 0;
    }
    set_window(s, buffer, 0);
    set_flags(s, flags | rt_stream_dynamic | (binary ? rt_stream_binary : 0));
    mem_write32(s + rt_stream::handle, static_cast<u32>(handle));
    mem_write32(s + rt_stream::buffer, buffer);
    mem_write32(s + rt_stream::buffer_size, stream_buffer_size);
    link_stream(s);
    if ((flags & rt_stream_append) && rt_dos_seek(handle, 0, 2) < 0) add_flags(s, rt_stream_error);
    return s;
}
}  // namespace

u32 rt_stdout_stream() {
    const u32 s = rt_layout().stdout_stream;
    if (!(flags_of(s) & rt_stream_write) || !is_listed(s)) open_stdout(s);
    return s;
}

i32 rt_stream_write_bytes(u32 stream, const u8* bytes, u32 n) {
    if (n == 0) return known(stream) ? 0 : -1;
    return put_bytes(stream, bytes, n);
}

i32 rt_flush_all_streams() {
    i32 result = 0;
    u32 steps = 0;
    for (u32 s = rt_state().open_streams; s && steps < longest_stream_list;
         s = mem_read32(s + rt_stream::link), ++steps)
        if (flush_stream(s) != 0) result = -1;
    return result;
}

void rt_close_all_streams() {
    for (u32 steps = 0; rt_state().open_streams && steps < longest_stream_list; ++steps) {
        const u32 s = rt_state().open_streams;
        if (close_stream(s) != 0 && rt_state().open_streams == s) unlink_stream(s);
    }
}

// rt_fopen: EAX = file name, EDX = mode string ("r", "w" or "a", then "+",
// "b" or "t"); EAX = the stream, or 0. Every other register is kept.
GUEST_FUNCTION(rt_fopen) {
    regs.eax = open_stream(regs.eax, regs.edx);
    guest_return();
}

// rt_fseek: EAX = stream, EDX = offset, EBX = origin (0 start, 1 current, 2 end); EAX = 0 or -1.
GUEST_FUNCTION(rt_fseek) {
    regs.eax = static_cast<u32>(seek_stream(regs.eax, static_cast<i32>(regs.edx), regs.ebx));
    guest_return();
}

// rt_ftell: EAX = stream; EAX = the position in bytes from the start of the file, or -1.
GUEST_FUNCTION(rt_ftell) {
    regs.eax = static_cast<u32>(tell_stream(regs.eax));
    guest_return();
}

// rt_fread: EAX = buffer, EDX = item size, EBX = item count, ECX = stream; EAX = whole items read.
GUEST_FUNCTION(rt_fread) {
    regs.eax = read_items(regs.eax, regs.edx, regs.ebx, regs.ecx);
    guest_return();
}

// rt_fwrite: EAX = buffer, EDX = item size, EBX = item count, ECX = stream; EAX = whole items written.
GUEST_FUNCTION(rt_fwrite) {
    regs.eax = write_items(regs.eax, regs.edx, regs.ebx, regs.ecx);
    guest_return();
}

// rt_fclose: EAX = stream; flushes and closes it; EAX = 0 or -1.
GUEST_FUNCTION(rt_fclose) {
    regs.eax = static_cast<u32>(close_stream(regs.eax));
    guest_return();
}

// rt_fflush: EAX = stream, 0 for every open stream; EAX = 0 or -1.
GUEST_FUNCTION(rt_fflush) {
    regs.eax = static_cast<u32>(regs.eax ? flush_stream(regs.eax) : rt_flush_all_streams());
    guest_return();
}

// rt_fgetc: EAX = stream; EAX = the next character 0-255, or -1 at the end.
GUEST_FUNCTION(rt_fgetc) {
    regs.eax = static_cast<u32>(get_char(regs.eax));
    guest_return();
}
