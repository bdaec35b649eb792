/*
 * Builds the sound scene's disc and the child program on it. The child is an LE module whose code
 * page holds return opcodes; its record ties the entry address to fill_dos_memory, which does the
 * work. The disc's copy and the record's digest both come from film_child_file, so they agree. A
 * test sets film_child.marker_address before the run and reads the other fields after it.
 */
#include "tests/game/sound/sound_scene_disc.h"

#include "host/core/guest.h"
#include "host/core/interrupts.h"
#include "host/core/memory_pools.h"
#include "host/core/sha1.h"
#include "programs/program_records.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/le_builder.h"

const tone_spec scene_cd_tone = {44100 * 3, 2, 250, 250, 0.5};
const disc_track scene_disc_tracks[1] = {{"KRANX1.OGG", scene_cd_tone}};
film_child_run film_child;

namespace {
constexpr u32 child_code_base = 0x400000, child_stack = zuzi_initial_esp;

// The child's entry: DPMI 0100h for the largest free block, again and again
// until none is left, each block filled.
void fill_dos_memory() {
    film_child.extended_blocks = extended_pool.block_count;
    // Read before the loop, since the fill can overwrite the marker.
    film_child.marker_seen = mem_read32(film_child.marker_address);
    for (;;) {
        regs.eax = 0x0100;
        // FFFFh paragraphs is more than DOS memory holds: the call fails with carry set and BX
        // gives the largest free block, which the second call then asks for.
        regs.ebx = 0xFFFF;
        soft_int(0x31);
        const u32 largest = lo16(regs.ebx);
        if (!regs.cf || largest == 0) break;
        regs.eax = 0x0100;
        regs.ebx = largest;
        soft_int(0x31);
        if (regs.cf) break;
        // AX is a real-mode segment: 2000h stands for address 20000h.
        const u32 start = lo16(regs.eax) * 16;
        for (u32 i = 0; i < largest * 16; ++i) mem_write8(start + i, film_child_fill);
        ++film_child.blocks;
        film_child.bytes += largest * 16;
    }
    regs.eax = 0;
}
recompiled_fn child_entry = fill_dos_memory;
const entry_record child_entries[] = {{child_code_base, &child_entry}};
}  // namespace

std::vector<u8> film_child_file() {
    le_builder module;
    const u32 code = module.add_object(child_code_base, 0x1000, le_object_code);
    module.add_page(code, std::vector<u8>(64, 0xC3));
    return module.build();
}

const program_record& film_child_record() {
    // Static because the record points at it; an empty string means the digest is still to be
    // computed.
    static char digest[41] = {};
    static const program_record record = {"ZUZI.EXE", digest, child_code_base, child_stack, child_entries, 1};
    if (!digest[0]) {
        const std::vector<u8> file = film_child_file();
        sha1_hex(file.data(), file.size(), digest);
    }
    return record;
}

void write_scene_disc_tree(const std::string& tree) {
    make_folders(tree + "/DATA");
    write_file(tree + "/DATA/README.TXT", "the data track of the scene's disc");
    make_folders(tree + "/FMV");
    save_bytes(tree + "/FMV/ZUZI.EXE", film_child_file());
}
