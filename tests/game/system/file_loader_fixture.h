#pragma once
// The file loader's tests: the game fixture on the fake clock with C: mapped
// onto temporary game and save folders, the run-time library's streams over
// DOS, its messages and exit recorded, and the loader's guest strings in
// place.
#include <string>
#include <vector>

#include "game/system/entries.h"
#include "host/core/types.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/runtime_doubles.h"
#include "tests/support/timed_game_fixture.h"

// Where the tests put the file name and the destination.
constexpr u32 file_name_address = 0x500000;
constexpr u32 load_destination = 0x700000;
// The stretch of guest memory the snapshots watch.
constexpr u32 watched_from = 0x400000, watched_end = 0x900000;

class file_loader_test : public timed_game_fixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The loader routine on the name (and EDX, EBX as given, else their
    // markers); EAX, and the status the program ended with in `ended`.
    u32 call(recompiled_fn function, const std::string& name, u32 edx = register_marker(reg_edx),
             u32 ebx = register_marker(reg_ebx));
    std::optional<u32> ended;

    temp_folders folders;
    stream_doubles streams;
    message_doubles messages;
    interrupt_doubles interrupts;
};

// The game's packed form of `data` (magic "PACK").
std::vector<u8> packed(const std::vector<u8>& data);
std::vector<u8> random_bytes(std::size_t n, u32 seed);
std::string as_text(const std::vector<u8>& bytes);
