/*
 * Carries out the int 21h file functions on a table of handles, each either an open host file or a
 * device without one. dos_open sorts device names out first, passes other paths through the path
 * gate and the drive mapping, and stores the opened file in a free slot; the other calls find that
 * slot again by the number in BX. A null file is what marks a device, so reads, writes and seeks
 * test for it before touching a stream. last_transfers runs parallel to the handle table and must
 * be reset whenever a slot is filled or its file is repositioned.
 */
#include "host/dos/dos_files.h"

#include "host/dos/dos_console.h"

#include <cstdlib>
#include <cstring>

#include "host/core/guest.h"
#include "host/core/log.h"
#include "host/dos/dos_call.h"
#include "host/dos/drive_mapping.h"

namespace {

constexpr std::size_t normalized_capacity = 320;
constexpr std::size_t longest_device_name = 15;
constexpr u32 transfer_chunk = 4096;
constexpr u32 longest_logged_output = 255;

// What each handle did last, so that a switch between reading and writing
// seeks in between, as C streams require.
enum class last_transfer : u8 { none, read, write };
last_transfer last_transfers[dos_handle_count];

u16 bx() { return lo16(regs.ebx); }

void succeed() { regs.cf = 0; }

// The lowest free number wins, and the search starts above the standard handles, so those are
// never given out.
int first_free_handle() {
    for (u32 h = dos_standard_handles; h < dos_handle_count; ++h)
        if (!dos.handles[h].in_use) return static_cast<int>(h);
    return -1;
}

int alloc_device_handle() {
    const int h = first_free_handle();
    if (h < 0) return -1;
    dos_handle& slot = dos.handles[h];
    slot = dos_handle{};
    slot.in_use = 1;
    slot.device = 1;
    last_transfers[h] = last_transfer::none;
    return h;
}

// The seek by 0 from the current position moves nothing; it only lets the stream change direction.
// A handle that has transferred nothing since it was opened or last positioned needs none.
void switch_transfer(u32 number, dos_handle& handle, last_transfer next) {
    if (last_transfers[number] != next && last_transfers[number] != last_transfer::none) file_seek(handle.file, 0, 1);
    last_transfers[number] = next;
}

// Reads into guest memory byte by byte in ascending order, window bytes
// through the VGA; stops at the end of the file.
u32 read_through_accessors(file_object* file, u32 address, u32 count) {
    u8 chunk[transfer_chunk];
    u32 done = 0;
    while (done < count) {
        const u32 wanted = count - done < transfer_chunk ? count - done : transfer_chunk;
        const u32 got = static_cast<u32>(file_read(file, chunk, wanted));
        for (u32 i = 0; i < got; ++i) mem_write8(address + done + i, chunk[i]);
        done += got;
        // A short read means the data ran out: asked for 10000 bytes with 5000 left, the loop gets
        // 4096, then 904, and returns 5000.
        if (got < wanted) break;
    }
    return done;
}

// Writes from guest memory taking window bytes through the VGA.
u32 write_through_accessors(file_object* file, u32 address, u32 count) {
    u8 chunk[transfer_chunk];
    u32 done = 0;
    while (done < count) {
        const u32 wanted = count - done < transfer_chunk ? count - done : transfer_chunk;
        for (u32 i = 0; i < wanted; ++i) chunk[i] = mem_read8(address + done + i);
        const u32 put = static_cast<u32>(file_write(file, chunk, wanted));
        done += put;
        if (put < wanted) break;
    }
    return done;
}

// Only the first 255 bytes, or those before a zero byte, reach the log line.
void log_console_output(u32 address, u32 count) {
    char text[longest_logged_output + 1];
    const u32 n = count < longest_logged_output ? count : longest_logged_output;
    u32 length = 0;
    for (; length < n; ++length) {
        const u8 c = mem_read8(address + length);
        if (!c) break;
        text[length] = static_cast<char>(c);
    }
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) --length;
    text[length] = 0;
    log_line("dos out: %s", text);
}

}  // namespace

// On success the slot holds the file and dos_close closes it; on -1 the file still belongs to the
// caller.
int alloc_dos_handle(file_object* file) {
    const int h = first_free_handle();
    if (h < 0) return -1;
    dos_handle& slot = dos.handles[h];
    slot = dos_handle{};
    slot.file = file;
    slot.in_use = 1;
    last_transfers[h] = last_transfer::none;
    return h;
}

// The range test comes first because the number is whatever the guest put in BX.
dos_handle* get_dos_handle(u32 number) {
    if (number >= dos_handle_count || !dos.handles[number].in_use) return nullptr;
    return &dos.handles[number];
}

// Folder, extension and letter case don't matter: "C:\DATA\nul.txt" comes down to "NUL" and
// matches, while "NULL" does not.
int is_dos_device_name(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    if (name == path && name[0] && name[1] == ':') name += 2;  // "NUL" on a drive: "C:NUL"
    char base[longest_device_name + 1];
    std::size_t n = 0;
    // Stopping at a colon makes "CON:" match as well. A name cut at 15 characters is still too
    // long to equal either device name.
    for (; name[n] && name[n] != ':' && name[n] != '.' && n < longest_device_name; ++n) {
        const char c = name[n];
        base[n] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    }
    base[n] = 0;
    return std::strcmp(base, "NUL") == 0 || std::strcmp(base, "CON") == 0 ? 1 : 0;
}

void dos_open(int create, u32 access) {
    const guest_path path = read_guest_path(regs.edx);
    // Device names are caught before the path gate and the drive mapping, so they get a handle
    // without a file and no host file is looked up or created.
    if (is_dos_device_name(path.text)) {
        const int h = alloc_device_handle();
        if (h < 0) return dos_error(dos_error_too_many_open_files);
        set_lo16(regs.eax, static_cast<u32>(h));
        return succeed();
    }
    const char* verb = create ? "create" : "open";
    if (const u32 refused = check_dos_path(path.text)) {
        log_verbose("dos %s \"%s\" -> %s", verb, path.text, "(not found)");
        return dos_error(refused);
    }
    // Checked before anything is created or emptied.
    if (first_free_handle() < 0) return dos_error(dos_error_too_many_open_files);

    char host[host_path_capacity];
    file_object* file = nullptr;
    char* kept_name = nullptr;
    if (create) {
        if (dos_resolve_write(path.text, host, sizeof host)) file = open_handle_file(host, "w+b");
    } else if (dos_resolve(path.text, host, sizeof host)) {
        char overlay[host_path_capacity];
        // When the resolved path equals the overlay path, the file already lies in the overlay and
        // can be opened for writing directly.
        if (dos_overlay_path(path.text, overlay, sizeof overlay) && std::strcmp(host, overlay) == 0) {
            file = open_handle_file(host, access == 0 ? "rb" : "r+b");
        } else {
            // A base file: read until the first write through a handle that may
            // write copies it into the overlay; every handle on the name, a
            // read-only one too, then goes on with that copy.
            file = open_handle_file(host, "rb");
            char normalized[normalized_capacity];
            dos_normalize(path.text, normalized, sizeof normalized);
            if (file) {
                // The handle owns this copy of the DOS name until dos_close frees it. It stays
                // null for created files and for files opened from the overlay.
                kept_name = static_cast<char*>(std::malloc(std::strlen(normalized) + 1));
                if (!kept_name) fatal("out of memory");
                std::strcpy(kept_name, normalized);
            }
        }
    }
    log_verbose("dos %s \"%s\" -> %s", verb, path.text, file ? host : "(not found)");
    if (!file) return dos_error(dos_error_file_not_found);
    // The result needs no check, since a free slot was found before the file was opened.
    const int h = alloc_dos_handle(file);
    dos.handles[h].dos_name = kept_name;
    dos.handles[h].read_only = access == 0 ? 1 : 0;
    set_lo16(regs.eax, static_cast<u32>(h));
    succeed();
}

void dos_close() {
    dos_handle* handle = get_dos_handle(bx());
    if (!handle) return dos_error(dos_error_invalid_handle);
    // Closing a standard handle reports success but leaves its slot in use, so later output to it
    // still works.
    if (bx() < dos_standard_handles) return succeed();
    // The result is held back until the name is freed and the slot cleared, so a failed close
    // gives up the handle too.
    const int closed = file_close(handle->file);
    std::free(handle->dos_name);
    *handle = dos_handle{};
    // Data the host could not write out is not reported as saved.
    if (closed != 0) return dos_error(dos_error_access_denied);
    succeed();
}

// The count is all of ECX and the result fills all of EAX. A device reads as 0 bytes, which a
// program takes for the end of the file.
void dos_read() {
    dos_handle* handle = get_dos_handle(bx());
    if (!handle) return dos_error(dos_error_invalid_handle);
    const u32 buffer = regs.edx;
    const u32 count = regs.ecx;
    u32 done = 0;
    if (handle->file && count) {
        switch_transfer(bx(), *handle, last_transfer::read);
        // The sum is taken in 64 bits because it could wrap in 32: FFFFF000h + 2000h would come
        // out as 1000h and pass the test below, though the buffer runs past guest memory.
        const u64 end = static_cast<u64>(buffer) + count;
        if (end <= guest_memory_size && !touches_vga_window(buffer, count))
            done = static_cast<u32>(file_read(handle->file, guest_ptr(buffer), count));
        else
            done = read_through_accessors(handle->file, buffer, count);
    }
    regs.eax = done;
    succeed();
}

void dos_write() {
    dos_handle* handle = get_dos_handle(bx());
    if (!handle) return dos_error(dos_error_invalid_handle);
    const u32 buffer = regs.edx;
    const u32 count = regs.ecx;
    if (!handle->file) {
        // Output on handles 1 and 2 is logged and kept; other devices swallow theirs. Either way
        // the full count is reported as written.
        if (bx() == 1 || bx() == 2) {
            log_console_output(buffer, count);
            note_console_output(buffer, count);
        }
        regs.eax = count;
        return succeed();
    }
    // A write of nothing neither copies a base file nor cuts the file.
    if (count == 0) {
        regs.eax = 0;
        return succeed();
    }
    // This must come before the switch below, which may seek: the copy can put another file behind
    // the handle, and the seek has to act on the one that is written.
    copy_on_write(handle);
    switch_transfer(bx(), *handle, last_transfer::write);
    // The data end where guest memory ends.
    const u32 available = buffer < guest_memory_size ? guest_memory_size - buffer : 0;
    const u32 n = count < available ? count : available;
    if (n == 0) {
        regs.eax = 0;
        return succeed();
    }
    const u32 written = touches_vga_window(buffer, n)
                            ? write_through_accessors(handle->file, buffer, n)
                            : static_cast<u32>(file_write(handle->file, guest_ptr(buffer), n));
    // A write nothing of which reached the file (a read-only file, a host
    // failure) is refused, never reported as done.
    if (written == 0) {
        log_verbose("dos write to handle %u failed", static_cast<u32>(bx()));
        return dos_error(dos_error_access_denied);
    }
    if (written < n) log_verbose("dos write to handle %u: %u of %u bytes written", static_cast<u32>(bx()), written, n);
    regs.eax = written;
    succeed();
}

void dos_seek() {
    dos_handle* handle = get_dos_handle(bx());
    if (!handle) return dos_error(dos_error_invalid_handle);
    if (!handle->file) {
        regs.eax = 0;
        set_lo16(regs.edx, 0);
        return succeed();
    }
    // CX:DX is a signed distance: CX = FFFFh with DX = FFFCh is -4, which with AL = 2 lands four
    // bytes before the end of the file.
    const i32 offset = static_cast<i32>(static_cast<u32>(lo16(regs.ecx)) << 16 | lo16(regs.edx));
    const u8 al = lo8(regs.eax);
    const i32 position = file_seek(handle->file, offset, al == 0 ? 0 : al == 1 ? 1 : 2);
    // The seek just made already allows either direction, so the next transfer needs no extra one.
    last_transfers[bx()] = last_transfer::none;
    // The new position goes back split over DX:AX; 12345h gives DX = 1 and AX = 2345h.
    set_lo16(regs.eax, static_cast<u32>(position));
    set_lo16(regs.edx, static_cast<u32>(position) >> 16);
    succeed();
}

void dos_ioctl() {
    switch (lo8(regs.eax)) {
        case 0x00: {
            const dos_handle* handle = get_dos_handle(bx());
            if (!handle) return dos_error(dos_error_invalid_handle);
            u32 info = 0;
            // Bit 7 marks a device, bit 0 the standard input and bit 1 the standard output. A file
            // leaves all of them clear.
            if (!handle->file) info = bx() == 0 ? 0x81 : bx() == 1 ? 0x82 : 0x80;
            set_lo16(regs.edx, info);
            return succeed();
        }
        // Drives count from 1 for A:, so 4 is D:. It alone is reported as removable here (AX = 0)
        // and as remote by the next function (bit 12 of DX).
        case 0x08: set_lo16(regs.eax, lo8(regs.ebx) == 4 ? 0 : 1); return succeed();
        case 0x09: set_lo16(regs.edx, lo8(regs.ebx) == 4 ? 0x1000 : 0); return succeed();
        default: return succeed();
    }
}

void dos_duplicate() {
    if (!get_dos_handle(bx())) return dos_error(dos_error_invalid_handle);
    const int h = alloc_device_handle();
    if (h < 0) return dos_error(dos_error_too_many_open_files);
    set_lo16(regs.eax, static_cast<u32>(h));
    succeed();
}

void dos_file_time() {
    set_lo16(regs.ecx, 0);       // 00:00:00
    // A DOS date packs the years since 1980 from bit 9, the month from bit 5 and the day below: 13
    // * 512 + 9 * 32 + 1 = 1B21h.
    set_lo16(regs.edx, 0x1B21);  // 1 September 1993
    succeed();
}
