// The program table of the intro tests: the video player as the test image
// of ZUZI.EXE over the real entry table (its record filled in by the test,
// under the image's digest) and a small test program as the game.
#include "tests/player/intros/intro_programs.h"

#include "host/core/sha1.h"
#include "tests/support/le_builder.h"

u32 game_double_runs = 0;
program_record intro_player_record = {};

namespace {
constexpr u32 entry_address = 0x401000;
char game_digest[41] = "not computed";

// The game's main: counts its run and ends with status 0.
GUEST_FUNCTION(game_double_main) {
    ++game_double_runs;
    regs.eax = 0;
    guest_return();
}

const entry_record game_double_entries[] = {{entry_address, &game_double_main}};
}  // namespace

program_record game_double_record = {"KRNX.EXE", game_digest, entry_address, 0x500000, game_double_entries, 1};

const dos_program_row dos_program_table[] = {
    {"C:\\BIN\\KRNX.EXE", &game_double_record},
    {"D:\\FMV\\ZUZI.EXE", &intro_player_record},
};
const u32 dos_program_count = sizeof dos_program_table / sizeof dos_program_table[0];

std::vector<u8> build_game_double() {
    le_builder module;
    const u32 code = module.add_object(0x10000, 0x1000, le_object_code);
    module.add_page(code, std::vector<u8>(64, 0xC3));
    std::vector<u8> file = module.build();
    sha1_hex(file.data(), file.size(), game_digest);
    return file;
}
