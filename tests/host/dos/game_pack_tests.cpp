/*
 * Checks which byte layouts pack_open accepts as a file root, and what stays registered when it
 * refuses one. Packs are built in memory and then damaged by patching single fields at computed
 * offsets: a 12-byte header with the entry count at 8, then for each entry a 2-byte name length,
 * the name, a 4-byte data offset, a 4-byte size and two 2-byte stamps. The root is global and
 * refers to the caller's bytes, so a buffer must outlive its use and the fixture unmaps drives
 * around each test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "host/dos/drive_mapping.h"
#include "host/dos/file_objects.h"
#include "host/dos/game_pack.h"
#include "tests/support/dos_fixtures.h"

namespace {

class game_pack_test : public ::testing::Test {
protected:
    void SetUp() override { unmap_drives(); }
    void TearDown() override { unmap_drives(); }
};

// Writes v with its low byte first, so 3 becomes 03 00 00 00. There is no bounds check: at + 3
// must lie inside the pack.
void set_u32(std::vector<u8>& pack, std::size_t at, u32 v) {
    for (int i = 0; i < 4; ++i) pack[at + i] = static_cast<u8>(v >> (8 * i));
}

TEST_F(game_pack_test, header_alone_with_no_entries_is_an_empty_root) {
    const std::vector<u8> pack = build_pack({});
    ASSERT_EQ(pack.size(), 12u);
    ASSERT_EQ(pack_open(pack.data(), pack.size()), 1);
    EXPECT_EQ(pack_root_registered, 1u);
    EXPECT_EQ(pack_root.count, 0u);
    EXPECT_EQ(is_directory("<built-in>"), 1);
    dir_listing* listing = dir_open("<built-in>");
    ASSERT_NE(listing, nullptr);
    dir_entry_info e;
    EXPECT_EQ(dir_next(listing, &e), 0);
    dir_close(listing);
}

TEST_F(game_pack_test, short_foreign_and_overrunning_packs_are_refused_whole) {
    const std::vector<u8> good = build_pack({{"A.TXT", "aaaa", 0, 0}, {"B.TXT", "bb", 0, 0}});
    // Pins the layout that the offsets below rely on. A five-letter name gives an entry of 2 + 5 +
    // 4 + 4 + 2 + 2 = 19 bytes, and the 4 + 2 data bytes bring the pack to 56.
    ASSERT_EQ(good.size(), 12u + 19 + 19 + 6);
    struct refusal {
        const char* what;
        std::vector<u8> pack;
    };
    std::vector<refusal> cases;
    cases.push_back({"shorter than the header", std::vector<u8>(good.begin(), good.begin() + 11)});
    std::vector<u8> magic = good;
    magic[7] = '2';
    cases.push_back({"another magic", magic});
    std::vector<u8> data_past = good;
    set_u32(data_past, 12 + 19 + 2 + 5 + 4, 3);  // B.TXT: 3 bytes where 2 remain
    cases.push_back({"last data one byte beyond the end", data_past});
    std::vector<u8> offset_past = good;
    set_u32(offset_past, 12 + 2 + 5, 0xFFFFFFF0u);  // offset + size needs more than 32 bits
    cases.push_back({"offset far beyond the end", offset_past});
    std::vector<u8> count_past = good;
    set_u32(count_past, 8, 3);
    cases.push_back({"one entry more than the table holds", count_past});
    std::vector<u8> huge_count = good;
    set_u32(huge_count, 8, 0xFFFFFFFFu);
    cases.push_back({"a count no pack could hold", huge_count});
    std::vector<u8> name_past = good;
    // The length becomes 0x00FF = 255, so the name would run from byte 33 to 288 in a pack of 56.
    name_past[12 + 19] = 0xFF;  // B.TXT's name length runs past the end
    name_past[12 + 19 + 1] = 0x00;
    cases.push_back({"a name beyond the end", name_past});
    // A long first name, so that the count alone passes; the pack then ends
    // one byte into the second entry's name length.
    std::vector<u8> cut_entry = build_pack({{std::string(20, 'N'), "", 0, 0}, {"B", "", 0, 0}});
    cut_entry.resize(12 + 34 + 1);
    // The cut leaves 47 bytes, and the offset written by build_pack would point past them. Zero
    // keeps the first entry valid, so the refusal comes from the second.
    set_u32(cut_entry, 12 + 2 + 20, 0);  // the first entry's (empty) data at offset 0
    cases.push_back({"the name length cut in half", cut_entry});
    std::vector<u8> cut_fields = cut_entry;
    // The second entry needs 2 + 1 + 12 = 15 bytes and gets 12. The resize lengthens the copy here
    // and fills it with zeros.
    cut_fields.resize(12 + 34 + 12);  // the second entry without its date
    set_u32(cut_fields, 8, 2);
    cut_fields[12 + 34] = 1;
    cut_fields[12 + 34 + 1] = 0;
    cases.push_back({"the fixed fields cut short", cut_fields});

    // A pack registered before stays registered and unchanged through every refusal.
    ASSERT_EQ(pack_open(good.data(), good.size()), 1);
    for (const refusal& r : cases) {
        EXPECT_EQ(pack_open(r.pack.data(), r.pack.size()), 0) << r.what;
        EXPECT_EQ(pack_root_registered, 1u) << r.what;
        EXPECT_EQ(pack_root.count, 2u) << r.what;
        // The same pointer shows that the root still refers to the good pack, so a refused one is
        // checked before anything is replaced.
        EXPECT_EQ(pack_root.pack_data, good.data()) << r.what;
    }
    EXPECT_EQ(pack_open(nullptr, 100), 0);
    // The second round starts with nothing registered, to show that a refusal does not leave a
    // partly filled root behind.
    close_pack();
    for (const refusal& r : cases) {
        EXPECT_EQ(pack_open(r.pack.data(), r.pack.size()), 0) << r.what;
        EXPECT_EQ(pack_root_registered, 0u) << r.what;
    }
}

TEST_F(game_pack_test, data_ending_exactly_at_the_end_is_accepted_and_read) {
    const std::vector<u8> pack = build_pack({{"A.TXT", "aaaa", 0, 0}, {"B.TXT", "bb", 0, 0}});
    ASSERT_EQ(pack_open(pack.data(), pack.size()), 1);
    // The 2 bytes of B.TXT end at byte 56, exactly the pack size, which is the last end allowed.
    file_object* f = file_open("<built-in>/b.txt", "rb");
    ASSERT_NE(f, nullptr);
    char buffer[4];
    EXPECT_EQ(file_read(f, buffer, sizeof buffer), 2u);
    EXPECT_EQ(std::string(buffer, 2), "bb");
    file_close(f);
}

TEST_F(game_pack_test, dos_lookups_find_only_names_stored_upper_case) {
    temp_folders folders;
    const std::vector<u8> pack = build_pack({{"BIN\\KRNX.EXE", "game", 0, 0}, {"bin\\zuzi.exe", "player", 0, 0}});
    map_drives("<built-in>", folders.save);
    ASSERT_EQ(pack_open(pack.data(), pack.size()), 1);
    char out[1024];
    ASSERT_EQ(dos_resolve("C:\\BIN\\KRNX.EXE", out, sizeof out), 1);
    EXPECT_STREQ(out, "<built-in>/BIN/KRNX.EXE");
    file_object* f = file_open(out, "rb");
    ASSERT_NE(f, nullptr);
    file_close(f);
    // The entry exists, but stored in lower case, so neither spelling of the DOS path finds it.
    EXPECT_EQ(dos_resolve("C:\\bin\\zuzi.exe", out, sizeof out), 0);
    EXPECT_EQ(dos_resolve("C:\\BIN\\ZUZI.EXE", out, sizeof out), 0);
}

}  // namespace
