// Files by DOS handle: open, read, lseek, tell, close and stat.
// Handles take no text-mode translation: the player, their one user, reads
// binary files.
#include "runtime/entries.h"
#include "runtime/library.h"

namespace {
// Access flags of rt_open.
constexpr u32 open_access_mask = 0x0003;  // 0 read, 1 write, 2 both
constexpr u32 open_create = 0x0020;       // create the file when it is missing
constexpr u32 open_truncate = 0x0040;     // cut an existing file to 0 bytes
constexpr u32 open_exclusive = 0x0080;    // with open_create: fail when the file exists
constexpr u32 open_append = 0x0010;       // start at the end of the file

constexpr u32 stat_size = 22;  // u32 file size in bytes

i32 open_file(u32 name, u32 flags) {
    i32 handle = rt_dos_open(name, false, flags & open_access_mask);
    if (handle >= 0 && (flags & open_create) && (flags & open_exclusive)) {
        rt_dos_close(handle);
        return -1;
    }
    if (handle >= 0 && (flags & open_truncate)) {
        rt_dos_close(handle);
        handle = rt_dos_open(name, true, 0);
    } else if (handle == -2 && (flags & open_create)) {
        handle = rt_dos_open(name, true, 0);
    }
    if (handle < 0) return -1;
    if ((flags & open_append) && rt_dos_seek(handle, 0, 2) < 0) {
        rt_dos_close(handle);
        return -1;
    }
    return handle;
}

// The size of a file that opens for reading; -1 when it does not.
i32 stat_file(u32 name, u32 record) {
    const i32 handle = rt_dos_open(name, false, 0);
    if (handle < 0) return -1;
    const i64 size = rt_dos_seek(handle, 0, 2);
    rt_dos_close(handle);
    if (size < 0) return -1;
    mem_write32(record + stat_size, static_cast<u32>(size));
    return 0;
}
}  // namespace

// rt_open: file name and access flags on the guest stack (the caller removes
// them); EAX = the DOS handle, or -1. Every other register is kept.
GUEST_FUNCTION(rt_open) {
    regs.eax = static_cast<u32>(open_file(mem_read32(regs.esp + 4), mem_read32(regs.esp + 8)));
    guest_return();
}

// rt_read: EAX = handle, EDX = buffer, EBX = count; EAX = bytes read, or -1.
GUEST_FUNCTION(rt_read) {
    regs.eax = static_cast<u32>(rt_dos_read(static_cast<i32>(regs.eax), regs.edx, regs.ebx));
    guest_return();
}

// rt_lseek: EAX = handle, EDX = offset, EBX = origin (0 start, 1 current, 2 end); EAX = the new position, or -1.
GUEST_FUNCTION(rt_lseek) {
    regs.eax = static_cast<u32>(rt_dos_seek(static_cast<i32>(regs.eax), static_cast<i32>(regs.edx), regs.ebx));
    guest_return();
}

// rt_tell: EAX = handle; EAX = the current position, or -1.
GUEST_FUNCTION(rt_tell) {
    regs.eax = static_cast<u32>(rt_dos_seek(static_cast<i32>(regs.eax), 0, 1));
    guest_return();
}

// rt_close: EAX = handle; EAX = 0, or -1.
GUEST_FUNCTION(rt_close) {
    regs.eax = static_cast<u32>(rt_dos_close(static_cast<i32>(regs.eax)));
    guest_return();
}

// rt_stat: EAX = file name, EDX = status record; EAX = 0 with the file size
// stored at +22 (nothing else of the record is written), or -1.
GUEST_FUNCTION(rt_stat) {
    regs.eax = static_cast<u32>(stat_file(regs.eax, regs.edx));
    guest_return();
}
