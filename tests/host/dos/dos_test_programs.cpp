/*
 * Plays two guest programs against the DOS layer: a long scenario of file, folder, search and
 * spawn calls, and a short one that the first starts near its end. Small helpers put arguments
 * into guest memory and registers, and one common function issues each interrupt and records its
 * outcome. Results go into files_seen, which both programs share and which outlives them. The
 * steps of the scenario build on one another, so a file must be created before it is renamed,
 * searched for or used as an obstacle. Both programs end through dos_exit, and the tables at the
 * bottom tie DOS paths and entry addresses to the code.
 */
#include "tests/host/dos/dos_test_programs.h"

#include <cstring>

#include "host/core/descriptors.h"
#include "host/core/interrupts.h"
#include "tests/support/guest_calls.h"
#include "tests/support/guest_memory.h"

// Both counters in it must be zero when a run starts, as static storage makes them at first; the
// helpers only ever add to them.
files_observation files_seen;

namespace {

// Fixed guest areas that do not overlap as long as a path stays below 0x400 bytes and a transfer
// below 64 KB.
constexpr u32 path_area = 0x600000;
constexpr u32 second_path_area = 0x600400;
constexpr u32 buffer_area = 0x610000;
constexpr u32 dta_area = 0x620000;
constexpr u32 parameter_block = 0x630000;
constexpr u32 tail_area = 0x630100;

// Copies count bytes (at most capacity - 1) out of guest memory as a string.
void get_string(u32 address, u32 count, char* out, u32 capacity) {
    u32 i = 0;
    // Room for the null is kept back, so 32 bytes of capacity take at most 31 characters even if
    // count is larger. The capacity must be at least 1.
    for (; i < count && i + 1 < capacity; ++i) out[i] = static_cast<char>(mem_read8(address + i));
    out[i] = 0;
}

// int 21h with this EAX and the other registers as set (CF clear, for the
// functions that leave it as it was); recorded.
u32 int21(const char* what, u32 expected_error, u32 eax) {
    regs.eax = eax;
    regs.cf = 0;
    soft_int(0x21);
    // Calls past the 64th are still made but not recorded. The text is kept as a pointer, so
    // callers must pass string literals or others that live as long.
    if (files_seen.call_count < sizeof files_seen.calls / sizeof files_seen.calls[0])
        files_seen.calls[files_seen.call_count++] = {what, expected_error, regs.eax, regs.cf};
    return regs.eax;
}

// Sets EDX and EAX only; any other register the function reads, such as ECX for a create or a
// search, must be loaded before this call.
u32 with_path(const char* what, u32 expected_error, u32 eax, const char* path) {
    write_guest_string(path_area, path);
    regs.edx = path_area;
    return int21(what, expected_error, eax);
}

// The handle comes back in AX. After a failed open the value is the error code instead, and the
// recorded carry flag tells the two apart.
u32 open_file(const char* what, const char* path, u32 access) {
    return with_path(what, 0, 0x3D00 | access, path) & 0xFFFF;
}

u32 create_file(const char* what, const char* path) {
    regs.ecx = 0x20;
    return with_path(what, 0, 0x3C00, path) & 0xFFFF;
}

void read_file(const char* what, u32 handle, u32 count, char* out, u32 capacity) {
    regs.ebx = handle;
    regs.ecx = count;
    regs.edx = buffer_area;
    // The count DOS reports, not the count asked for, decides how much is copied, so a read that
    // meets the end of the file gives a shorter string.
    const u32 got = int21(what, 0, 0x3F00);
    get_string(buffer_area, got, out, capacity);
}

u32 write_text(const char* what, u32 handle, const char* text) {
    write_guest_string(buffer_area, text);
    regs.ebx = handle;
    // The terminating null is not counted and so does not reach the file.
    regs.ecx = static_cast<u32>(std::strlen(text));
    regs.edx = buffer_area;
    return int21(what, 0, 0x4000);
}

// The offset travels as CX:DX and the new position returns as DX:AX. An offset of 70000 goes out
// as 1 and 4464, and the same halves are joined again from the result.
u32 seek(const char* what, u32 handle, u8 whence, i32 offset) {
    regs.ebx = handle;
    regs.ecx = static_cast<u32>(offset) >> 16;
    regs.edx = static_cast<u32>(offset) & 0xFFFF;
    int21(what, 0, 0x4200u | whence);
    return (regs.edx & 0xFFFF) << 16 | (regs.eax & 0xFFFF);
}

void close_file(const char* what, u32 handle) {
    regs.ebx = handle;
    int21(what, 0, 0x3E00);
}

void rename_file(const char* what, u32 expected_error, const char* from, const char* to) {
    write_guest_string(path_area, from);
    // Both names must be in guest memory at the same time, hence the second area. The new one is
    // addressed through ES:EDI, so ES is loaded first.
    write_guest_string(second_path_area, to);
    load_seg(seg_es, flat_data_selector);
    regs.edx = path_area;
    regs.edi = second_path_area;
    int21(what, expected_error, 0x5600);
}

void remember_found_name() {
    // Must directly follow a successful search, because the next one overwrites the DTA. Twelve
    // bytes are copied in any case; a shorter name ends at its own null.
    if (files_seen.found_count < 4) get_string(dta_area + 30, 12, files_seen.found[files_seen.found_count++], 13);
}

// int 21h 4Bh the way the run-time's spawn issues it.
void spawn(const char* what, const char* path, const char* tail) {
    write_guest_string(path_area, path);
    const u32 length = static_cast<u32>(std::strlen(tail));
    // The command tail is a length byte followed by the text, so " /kid" is stored as 5 and five
    // characters. The length must fit in that byte.
    mem_write8(tail_area, length);
    for (u32 i = 0; i < length; ++i) mem_write8(tail_area + 1 + i, static_cast<u8>(tail[i]));
    // The tail is passed as a far pointer: a 32-bit offset at 6 and the selector at 0x0A.
    mem_write32(parameter_block + 0x06, tail_area);
    mem_write16(parameter_block + 0x0A, flat_data_selector);
    load_seg(seg_es, flat_data_selector);
    regs.edx = path_area;
    regs.ebx = parameter_block;
    // The call is recorded only after the child has ended, so the child's own calls stand before
    // the spawn in files_seen.calls.
    int21(what, 0, 0x4B00);
}

void run_files_scenario() {
    files_seen.ran = true;
    u32 h = open_file("open a game-folder file", "C:\\DATA\\LEVEL1.DAT", 0);
    read_file("read it", h, 31, files_seen.game_file, sizeof files_seen.game_file);
    close_file("close it", h);

    h = open_file("open a CD file", "d:\\data\\intro.txt", 0);
    read_file("read the CD file", h, 31, files_seen.cd_file, sizeof files_seen.cd_file);
    // Whence 2 with offset 0 moves to the end, and the position returned is the file's size.
    files_seen.cd_file_size = seek("seek to its end", h, 2, 0);
    close_file("close the CD file", h);

    with_path("make a folder", 0, 0x3900, "C:\\SAVES");
    h = create_file("create a file", "C:\\SAVES\\SLOT1.SAV");
    write_text("write it", h, "slot one");
    // Writing left the position at 8, behind "slot one"; without the seek the read would return
    // nothing.
    seek("seek back to its start", h, 0, 0);
    read_file("read it back", h, 31, files_seen.read_back, sizeof files_seen.read_back);
    close_file("close the new file", h);

    h = open_file("open a game-folder file for writing", "C:\\KRANX.CFG", 2);
    seek("seek into it", h, 0, 4);
    write_text("write into it", h, "XX");
    close_file("close the written file", h);

    // One game-folder file open twice for writing: the first write copies it
    // into the save folder, and both handles go on with that one copy.
    const u32 first = open_file("open a game-folder file for writing", "C:\\DATA\\SHARED.DAT", 2);
    const u32 second = open_file("open it again for writing", "c:\\data\\shared.dat", 2);
    // A read-only handle on the same file reads what the others wrote.
    const u32 reader = open_file("open it read-only", "C:\\DATA\\SHARED.DAT", 0);
    auto& seen = files_seen.shared_reads;
    // Moves only the second handle, to position 2, before any copy exists.
    read_file("read through the second handle", second, 2, seen[0], sizeof seen[0]);
    // Each handle keeps its own position: "AB" goes to 0 and "cd" to 2, the first handle reads the
    // "c" at 2, and "EF" goes to 4.
    files_seen.shared_written[0] = write_text("write through the first handle", first, "AB");
    files_seen.shared_written[1] = write_text("write through the second handle", second, "cd");
    read_file("read one byte through the first handle", first, 1, seen[1], sizeof seen[1]);
    files_seen.shared_written[2] = write_text("write past it through the second handle", second, "EF");
    // Appends behind the byte read before, over its null: "c" and then "dEF" make "cdEF". That
    // shows the first handle seeing writes made through the second after its last read.
    read_file("read on through the first handle", first, 3, seen[1] + 1, sizeof seen[1] - 1);
    seek("seek the second handle to the start", second, 0, 0);
    read_file("read the whole file through the second handle", second, 15, seen[2], sizeof seen[2]);
    read_file("read the whole file through the read-only handle", reader, 15, seen[3], sizeof seen[3]);
    // Issued by hand because write_text expects success, while this write must answer error 5.
    regs.ebx = reader;
    regs.ecx = 1;
    regs.edx = buffer_area;
    int21("a write through the read-only handle is refused", 5, 0x4000);
    close_file("close the first handle", first);
    close_file("close the second handle", second);
    close_file("close the read-only handle", reader);

    // This file was only read, so the save folder has no copy to delete and the answer is 2, file
    // not found.
    with_path("delete a game-folder file", 2, 0x4100, "C:\\DATA\\LEVEL1.DAT");

    rename_file("rename a save-folder file", 0, "C:\\SAVES\\SLOT1.SAV", "C:\\SAVES\\SLOT2.SAV");
    rename_file("rename a game-folder file", 0, "C:\\README.TXT", "C:\\README.OLD");
    // README.OLD exists only because of the rename just before, so these two must keep their
    // order.
    rename_file("rename onto an existing name", 5, "C:\\SAVES\\SLOT2.SAV", "C:\\README.OLD");

    // The searches below deliver their names here, where remember_found_name reads them.
    regs.edx = dta_area;
    int21("set the DTA", 0, 0x1A00);
    regs.ecx = 0;
    with_path("find the first save", 0, 0x4E00, "C:\\SAVES\\*.SAV");
    remember_found_name();
    // SLOT2.SAV is the only save at this point; GONE.TMP is created later and has another
    // extension.
    int21("find no further save", 18, 0x4F00);
    // Without the folder attribute the search would pass over SAVES.
    regs.ecx = 0x10;
    with_path("find the SAVES folder", 0, 0x4E00, "C:\\SAVES");
    remember_found_name();

    h = create_file("create a file on the CD drive", "D:\\REPLAY.DAT");
    write_text("write the replay", h, "replay");
    close_file("close the replay", h);
    h = create_file("create a file to delete", "C:\\SAVES\\GONE.TMP");
    close_file("close the file to delete", h);
    with_path("delete it", 0, 0x4100, "C:\\SAVES\\GONE.TMP");

    with_path("change directory", 0, 0x3B00, "C:\\SAVES");
    // Drive 0 in DL stands for the current drive.
    regs.edx = 0;
    regs.esi = buffer_area;
    int21("get the current directory", 0, 0x4700);
    get_string(buffer_area, 63, files_seen.current_directory, sizeof files_seen.current_directory);

    spawn("spawn the kid", "D:\\FMV\\KID.EXE", " /kid");
    // AL holds the exit code and AH the way the program ended, so a normal end with 7 reads as
    // 0x0007.
    files_seen.kid_exit_code = int21("get its return code", 0, 0x4D00) & 0xFFFF;
    // Does not return, so no object here may rely on a destructor.
    dos_exit(42);
}

void run_kid() {
    files_seen.kid_ran = true;
    // The full path matters: the parent changed to C:\SAVES before the spawn.
    const u32 h = create_file("the kid creates its log", "C:\\KID.LOG");
    write_text("the kid writes its log", h, "kid was here");
    close_file("the kid closes its log", h);
    dos_exit(7);
}

}  // namespace

GUEST_FUNCTION(files_main) { run_files_scenario(); }
GUEST_FUNCTION(kid_main) { run_kid(); }

namespace {
// Ties the entry address in the program image to the function run for it; the final 1 in each
// program record is the number of these rows.
const entry_record files_entries[] = {{files_program_entry, &files_main}};
const entry_record kid_entries[] = {{kid_program_entry, &kid_main}};
}  // namespace

// Room for 40 hexadecimal digits and a null, writable so that a test can fill in the digest of the
// image it builds.
char files_program_sha1[41] = "not computed";
char kid_program_sha1[41] = "not computed";

program_record files_program = {"FILES.EXE", files_program_sha1, files_program_entry, 0x500000, files_entries, 1};
program_record kid_program = {"KID.EXE", kid_program_sha1, kid_program_entry, 0x500000, kid_entries, 1};

const dos_program_row dos_program_table[] = {
    {"C:\\BIN\\FILES.EXE", &files_program},
    {"D:\\FMV\\KID.EXE", &kid_program},
};
// Must be kept equal to the number of rows above.
const u32 dos_program_count = 2;
