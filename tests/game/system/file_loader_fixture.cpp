/*
 * Sets up the drives and the guest strings the file loader reads, then runs loader routines by
 * file name. Each call writes the name to one fixed guest address, passes that address in EAX and
 * hands back EAX.
 */
#include "tests/game/system/file_loader_fixture.h"

#include <random>

#include "game/system/file_loader_strings.h"
#include "game/system/packed_file.h"
#include "tests/support/packer.h"

void file_loader_test::SetUp() {
    timed_game_fixture::SetUp();
    map_drives(folders.game, folders.save);
    write_guest_string(file_loader_strings::read_mode, "rb");
    write_guest_string(file_loader_strings::write_mode, "wb");
    write_guest_string(packed_file::magic_string, "PACK");
    mem_write32(packed_file::back_reference_mask, 0x7FFFFFFF);
}

void file_loader_test::TearDown() {
    unmap_drives();
    timed_game_fixture::TearDown();
}

u32 file_loader_test::call(recompiled_fn function, const std::string& name, u32 edx, u32 ebx) {
    write_guest_string(file_name_address, name);
    regs.eax = file_name_address;
    regs.edx = edx;
    regs.ebx = ebx;
    // Empty when the routine returned normally, so a test must check it before trusting EAX as an
    // answer.
    ended = run_until_exit(function);
    return regs.eax;
}

std::vector<u8> packed(const std::vector<u8>& data) { return pack_bytes(data, "PACK"); }

std::vector<u8> random_bytes(std::size_t n, u32 seed) {
    // A fixed seed gives the same bytes on every run.
    std::mt19937 random(seed);
    std::vector<u8> v(n);
    for (u8& b : v) b = static_cast<u8>(random());
    return v;
}

std::string as_text(const std::vector<u8>& bytes) { return std::string(bytes.begin(), bytes.end()); }
