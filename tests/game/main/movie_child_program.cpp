/*
 * Supplies the program records and the DOS program table for a movie test, with a small child
 * program under the video player's path. The child enters through the real start-up, and its main
 * leaves what it observes in movie_child_seen, which the test can read after the child has ended.
 * build_movie_child_file makes the matching executable image.
 */
#include "tests/game/main/movie_child_program.h"

#include "host/core/process.h"
#include "host/devices/vga.h"
#include "host/dos/cd_audio.h"
#include "programs/entry_tables.h"
#include "programs/program_records.h"
#include "runtime/entries.h"
#include "tests/support/guest_memory.h"
#include "tests/support/le_builder.h"

movie_child_observation movie_child_seen;
// Room for the 40 hex digits of a SHA-1 and the closing zero.
char movie_child_sha1[41] = "not computed";

namespace {
// A DOS PSP holds its command tail from offset 0x80, so this belongs to a PSP at 0x2000.
constexpr u32 psp_tail = 0x2080;

// The child's main: EAX = argc, EDX = argv; exit status 0.
GUEST_FUNCTION(movie_child_main) {
    movie_child_observation& seen = movie_child_seen;
    ++seen.runs;
    const u32 count = mem_read8(psp_tail);
    // The 2 extra bytes are the count byte in front and the CR behind: a tail of 3 characters
    // copies 5 bytes.
    for (u32 i = 0; i < count + 2; ++i) mem_write8(movie_child_tail + i, mem_read8(psp_tail + i));
    seen.arguments.clear();
    for (u32 i = 0; i < regs.eax; ++i) seen.arguments.push_back(read_guest_string(mem_read32(regs.edx + 4 * i)));
    // Without a parent both vector fields keep their former values, which are 1 until a run
    // changes them.
    if (current_process->parent) {
        seen.parent_timer_vector = current_process->parent->vectors[8];
        seen.parent_keyboard_vector = current_process->parent->vectors[9];
    }
    seen.cd_busy = cd_audio_busy();
    seen.lit_page_bytes = 0;
    for (const auto& plane : vga.planes)
        for (u32 i = 0; i < 0x10000; ++i)
            if (plane[i] != 0) ++seen.lit_page_bytes;
    regs.eax = 0;
    guest_return();
}

const entry_record child_entries[] = {
    {0x400690, &movie_child_main},
    {zuzi_entry_eip, &rt_startup},
};
}  // namespace

program_record movie_child_program = {"ZUZI.EXE",     movie_child_sha1,
                                      zuzi_entry_eip, zuzi_initial_esp,
                                      child_entries,  sizeof child_entries / sizeof child_entries[0]};

// The game's record as the product has it; its executable is never run here.
const program_record krnx_program = {
    "KRNX.EXE", "none", krnx_entry_eip, krnx_initial_esp, krnx_entries, krnx_entry_count,
};
const program_record zuzi_program = {
    "ZUZI.EXE", "none", zuzi_entry_eip, zuzi_initial_esp, zuzi_entries, zuzi_entry_count,
};

const dos_program_row dos_program_table[] = {
    {"C:\\BIN\\KRNX.EXE", &krnx_program},
    {"D:\\FMV\\ZUZI.EXE", &movie_child_program},
};
const u32 dos_program_count = sizeof dos_program_table / sizeof dos_program_table[0];

// The pages hold only filler bytes; the child's behaviour comes from the functions in
// child_entries.
std::vector<unsigned char> build_movie_child_file() {
    le_builder module;
    const u32 code = module.add_object(0x3F0000, 0x1000, le_object_code);
    const u32 data = module.add_object(0x400000, 0x80000, le_object_data);
    module.add_page(code, std::vector<u8>(64, 0x90));
    module.add_page(data, std::vector<u8>(16, 0x5A));
    return module.build();
}
