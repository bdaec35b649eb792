// File objects over host folders and the pack root. Portable: these also run
// on the Windows side, where the host half goes through the wide-character calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

#include "host/dos/file_objects.h"
#include "host/dos/game_pack.h"
#include "tests/support/dos_fixtures.h"

namespace {

// One directory entry copied out of a listing, so tests can compare whole listings in one step.
// The defaulted == compares the name, size, folder flag and both stamps, whereas < orders by name
// alone, so two entries can be unequal although neither sorts before the other.
struct listed {
    std::string name;
    u32 size;
    u32 folder;
    u16 fat_time;
    u16 fat_date;
    bool operator<(const listed& o) const { return name < o.name; }
    bool operator==(const listed& o) const = default;
};

// Copies each entry out before dir_next fills e again. A folder that cannot be opened and an empty
// one both give an empty vector, so a test that must tell them apart calls dir_open itself.
std::vector<listed> list_folder(const std::string& folder, bool skip_dots = true) {
    std::vector<listed> out;
    dir_listing* listing = dir_open(folder.c_str());
    if (!listing) return out;
    dir_entry_info e;
    while (dir_next(listing, &e)) {
        if (skip_dots && (std::strcmp(e.name, ".") == 0 || std::strcmp(e.name, "..") == 0)) continue;
        out.push_back({e.name, e.size, e.folder, e.fat_time, e.fat_date});
    }
    dir_close(listing);
    return out;
}

// Reads from the current position, not from the start of the file. A file longer than the buffer
// takes several reads: with full reads, the 3003 bytes of LOGO1.AVI come as 777 + 777 + 777 + 672,
// and the next read returns 0 and ends the loop.
std::string read_all(file_object* f) {
    std::string out;
    char buffer[777];
    std::size_t n;
    while ((n = file_read(f, buffer, sizeof buffer)) > 0) out.append(buffer, n);
    return out;
}

// Drive mappings are shared by the whole test program, so they are dropped before and after each
// test. The temporary folders belong to the fixture object, which GoogleTest builds afresh for
// each test.
class host_files_test : public ::testing::Test {
protected:
    void SetUp() override { unmap_drives(); }
    void TearDown() override { unmap_drives(); }
    temp_folders folders;
};

TEST_F(host_files_test, files_in_folders_with_accented_names_open_read_seek_and_write) {
    // The literal is split after the accented letter because a hex escape takes in as many hex
    // digits as follow it: the "e" of "es" would otherwise become part of \xA9.
    const std::string folder = folders.game +
                               "/Donn\xC3\xA9"
                               "es";
    make_folders(folder);
    write_file(folder + "/KRNX.EXE", "0123456789");
    file_object* f = file_open((folder + "/KRNX.EXE").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(file_size(f), 10);
    EXPECT_EQ(file_seek(f, 4, 0), 4);
    EXPECT_EQ(file_getc(f), '4');
    // The third argument chooses where the offset counts from: 0 the start, 1 the current
    // position, 2 the end. Here 10 - 2 = 8, whatever position the read before it left.
    EXPECT_EQ(file_seek(f, -2, 2), 8);
    // Zeroed so that the two bytes read are followed by a terminator for the string comparison.
    // The read asks for 4 bytes at position 8 of 10 and must report the 2 it got.
    char two[4] = {};
    EXPECT_EQ(file_read(f, two, 4), 2u);
    EXPECT_STREQ(two, "89");
    EXPECT_EQ(file_getc(f), -1);
    EXPECT_EQ(file_close(f), 0);

    const std::string created = folder + "/Neu-\xC3\xBC.TXT";
    f = file_open(created.c_str(), "w+b");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(file_write(f, "abc", 3), 3u);
    // The write leaves the position at 3, and read_all starts from the current position, so
    // without this rewind it would return nothing.
    EXPECT_EQ(file_seek(f, 0, 0), 0);
    EXPECT_EQ(read_all(f), "abc");
    // Closed before the bytes are checked through the host path, so the result does not depend on
    // when buffered writes reach the disk.
    file_close(f);
    EXPECT_EQ(read_file(created), "abc");
    EXPECT_EQ(file_open((folder + "/MISSING.TXT").c_str(), "rb"), nullptr);
    EXPECT_EQ(file_open("", "rb"), nullptr);
}

TEST_F(host_files_test, host_listing_shows_files_and_folders_with_dots_and_times) {
    write_file(folders.game + "/README.TXT", "hello");
    make_folders(folders.game + "/FMV");
    const std::vector<listed> all = list_folder(folders.game, false);
    // Collected in a set because the host may list a folder in any order; only the names
    // themselves are compared.
    std::set<std::string> names;
    for (const listed& e : all) names.insert(e.name);
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "FMV", "README.TXT"}));
    for (const listed& e : all) {
        if (e.name == "README.TXT") {
            EXPECT_EQ(e.size, 5u);
            EXPECT_EQ(e.folder, 0u);
            EXPECT_GE(e.fat_date >> 9, 40);  // written just now: 2020 or later
            // The low five bits of a FAT date hold the day of the month, which starts at 1, so a
            // date left at zero fails here. The year sits above bit 9 and counts from 1980, which
            // makes 40 the year 2020.
            EXPECT_GE(e.fat_date & 31, 1);
        }
        if (e.name == "FMV") {
            EXPECT_EQ(e.folder, 1u);
        }
    }
    EXPECT_EQ(dir_open((folders.game + "/NOPE").c_str()), nullptr);
    // Closing a null listing must do nothing, so a caller may close whatever dir_open returned.
    dir_close(nullptr);
}

TEST_F(host_files_test, lookup_finds_names_ignoring_case_and_refuses_wildcards) {
    write_file(folders.game + "/KRNX.EXE", "x");
    make_folders(folders.game + "/Bin");
    char out[260];
    EXPECT_EQ(lookup_dir_entry(folders.game.c_str(), "krnx.exe", out, sizeof out), 1);
    EXPECT_STREQ(out, "KRNX.EXE");
    EXPECT_EQ(lookup_dir_entry(folders.game.c_str(), "BIN", out, sizeof out), 1);
    EXPECT_STREQ(out, "Bin");
    // The first three would match KRNX.EXE if they were taken as patterns; a lookup accepts one
    // literal name. The empty name must not match the folder itself.
    for (const char* name : {"KRNX.*", "KRNX.EX?", "*", "MISSING", "", "Bin/KRNX.EXE"})
        EXPECT_EQ(lookup_dir_entry(folders.game.c_str(), name, out, sizeof out), 0) << name;
    char tiny[4];
    // KRNX.EXE needs 9 bytes with its terminator. A buffer of 4 makes the lookup fail instead of
    // returning a shortened name.
    EXPECT_EQ(lookup_dir_entry(folders.game.c_str(), "krnx.exe", tiny, sizeof tiny), 0);
    EXPECT_EQ(is_directory((folders.game + "/Bin").c_str()), 1);
    EXPECT_EQ(is_directory((folders.game + "/KRNX.EXE").c_str()), 0);
    EXPECT_EQ(is_directory((folders.game + "/NOPE").c_str()), 0);
}

// The pack bytes are a member, not a local of SetUp, because the registered root refers to this
// buffer instead of a copy. The vector must stay alive and unmoved while a test uses the root.
class pack_root_test : public ::testing::Test {
protected:
    void SetUp() override {
        unmap_drives();
        // Each entry is a path, its bytes, a FAT time and a FAT date. The stamps differ from entry
        // to entry, so a listing shows which entry its values came from.
        pack = build_pack({{"FMV\\LOGO1.AVI", std::string(3000, 'a') + "end", 0x1111, 0x2222},
                           {"FMV\\LOGO2.AVI", "logo2", 0x3333, 0x4444},
                           {"README.TXT", "read me", 0x5555, 0x6666},
                           {std::string(300, 'L'), "long name", 0, 0}});
        ASSERT_EQ(pack_open(pack.data(), pack.size()), 1);
    }
    void TearDown() override { unmap_drives(); }
    std::vector<u8> pack;
};

TEST_F(pack_root_test, files_open_only_for_reading_and_folders_not_at_all) {
    file_object* f = file_open("<built-in>/FMV/LOGO2.AVI", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(read_all(f), "logo2");
    EXPECT_EQ(file_write(f, "x", 1), 0u);
    file_close(f);
    for (const char* mode : {"r+b", "wb", "w+b"})
        EXPECT_EQ(file_open("<built-in>/FMV/LOGO2.AVI", mode), nullptr) << mode;
    // FMV is no entry of its own, only the front part of two paths, so there is nothing to open.
    // FMV/LOGO fails as well: a path must match in full, not just as the beginning of a longer
    // one.
    EXPECT_EQ(file_open("<built-in>/FMV", "rb"), nullptr);
    EXPECT_EQ(file_open("<built-in>", "rb"), nullptr);
    EXPECT_EQ(file_open("<built-in>/FMV/LOGO", "rb"), nullptr);
}

TEST_F(pack_root_test, paths_match_whatever_their_case_and_separators) {
    char relative[64];
    // The doubled slash collapses, the trailing backslash is dropped, and the rest comes out in
    // upper case with backslashes. The return value is the root that the prefix names, or null for
    // an ordinary host path.
    EXPECT_EQ(split_virtual_path("<built-in>//fmv/logo1.avi\\", relative, sizeof relative), &pack_root);
    EXPECT_STREQ(relative, "FMV\\LOGO1.AVI");
    EXPECT_EQ(split_virtual_path("/home/user/game", relative, sizeof relative), nullptr);
    EXPECT_EQ(split_virtual_path("<cd>/X", relative, sizeof relative), nullptr);  // not registered
    file_object* a = file_open("<built-in>/fmv/logo1.avi", "rb");
    file_object* b = file_open("<built-in>\\FMV\\LOGO1.AVI", "rb");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Both objects are open on the same entry at once, so this also needs each to keep its own
    // position: reading one to the end must not move the other.
    EXPECT_EQ(read_all(a), read_all(b));
    file_close(a);
    file_close(b);
}

TEST_F(pack_root_test, seeks_clamp_below_zero_and_may_pass_the_end) {
    file_object* f = file_open("<built-in>/README.TXT", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(file_size(f), 7);
    EXPECT_EQ(file_seek(f, -10, 0), 0);
    EXPECT_EQ(file_seek(f, 3, 1), 3);
    EXPECT_EQ(file_getc(f), 'd');
    // 7 + 100 = 107 is kept as the position. Reads there return nothing, and a later seek back
    // from the end works as usual: 7 - 3 = 4, which leaves " me".
    EXPECT_EQ(file_seek(f, 100, 2), 107);
    char buffer[8];
    EXPECT_EQ(file_read(f, buffer, sizeof buffer), 0u);
    EXPECT_EQ(file_getc(f), -1);
    EXPECT_EQ(file_seek(f, -3, 2), 4);
    EXPECT_EQ(file_read(f, buffer, sizeof buffer), 3u);
    EXPECT_EQ(std::string(buffer, 3), " me");
    file_close(f);
}

TEST_F(pack_root_test, listing_shows_each_folder_once_in_first_seen_order) {
    const std::vector<listed> root = list_folder("<built-in>");
    // FMV has size 0 and takes its stamps from LOGO1.AVI, the first entry below it, not from
    // LOGO2.AVI. The vectors are compared element by element, so the order counts too.
    const std::vector<listed> expected_root = {{"FMV", 0, 1, 0x1111, 0x2222}, {"README.TXT", 7, 0, 0x5555, 0x6666}};
    EXPECT_EQ(root, expected_root);  // the 300-character name is skipped
    const std::vector<listed> fmv = list_folder("<built-in>/fmv");
    const std::vector<listed> expected_fmv = {{"LOGO1.AVI", 3003, 0, 0x1111, 0x2222},
                                              {"LOGO2.AVI", 5, 0, 0x3333, 0x4444}};
    EXPECT_EQ(fmv, expected_fmv);
    EXPECT_EQ(dir_open("<built-in>/NOPE"), nullptr);
    EXPECT_EQ(dir_open("<built-in>/README.TXT"), nullptr);
}

TEST_F(pack_root_test, lookup_and_folder_tests_on_the_virtual_root) {
    char out[64];
    EXPECT_EQ(lookup_dir_entry("<built-in>", "fmv", out, sizeof out), 1);
    EXPECT_STREQ(out, "FMV");
    EXPECT_EQ(lookup_dir_entry("<built-in>/Fmv", "logo1.avi", out, sizeof out), 1);
    EXPECT_STREQ(out, "LOGO1.AVI");
    EXPECT_EQ(lookup_dir_entry("<built-in>/FMV", "LOGO", out, sizeof out), 0);
    EXPECT_EQ(lookup_dir_entry("<built-in>", "FM", out, sizeof out), 0);
    // The path exists, but a lookup takes a single component within the given folder, so a name
    // with a separator in it is refused.
    EXPECT_EQ(lookup_dir_entry("<built-in>", "FMV\\LOGO1.AVI", out, sizeof out), 0);
    EXPECT_EQ(is_directory("<built-in>"), 1);
    EXPECT_EQ(is_directory("<built-in>/fmv"), 1);
    EXPECT_EQ(is_directory("<built-in>/README.TXT"), 0);
    EXPECT_EQ(is_directory("<built-in>/NOPE"), 0);
}

// Lists whose names clash: a name first seen as a folder and later as a file
// (and the reverse), a path recorded twice, empty components and a leading
// "\". Each name is listed once, as it first appears; lookups take the first
// entry of a path.
TEST(pack_root_index, clashing_names_list_as_they_first_appear) {
    unmap_drives();
    // The stamps number the entries, so an expected listing shows which of two clashing entries
    // won. "X" is first seen as a folder and "B" as a file; "D", "F" and "\LEAD" bring in the
    // empty components.
    const std::vector<u8> pack = build_pack({{"X\\A.TXT", "first", 1, 10},
                                             {"X", "file", 2, 20},
                                             {"B", "b", 3, 30},
                                             {"B\\C", "c", 4, 40},
                                             {"X\\A.TXT", "second", 5, 50},
                                             {"D\\\\E", "e", 6, 60},
                                             {"\\LEAD", "lead", 7, 70},
                                             {"F\\", "f", 8, 80}});
    ASSERT_EQ(pack_open(pack.data(), pack.size()), 1);
    const std::vector<listed> root = {{"X", 0, 1, 1, 10}, {"B", 1, 0, 3, 30}, {"D", 0, 1, 6, 60}, {"F", 0, 1, 8, 80}};
    EXPECT_EQ(list_folder("<built-in>"), root);
    // Size 5 and stamps 1 and 10 belong to "first"; the later entry for the same path would give
    // 6, 5 and 50.
    EXPECT_EQ(list_folder("<built-in>/X"), (std::vector<listed>{{"A.TXT", 5, 0, 1, 10}}));
    EXPECT_EQ(list_folder("<built-in>/B"), (std::vector<listed>{{"C", 1, 0, 4, 40}}));
    for (const char* empty : {"<built-in>/D", "<built-in>/F"}) {
        // Opened directly, since list_folder would return the same empty vector for a folder that
        // failed to open. The first dir_next already gives 0, so a pack folder has no "." or ".."
        // entries either.
        dir_listing* listing = dir_open(empty);
        ASSERT_NE(listing, nullptr) << empty;
        dir_entry_info e;
        EXPECT_EQ(dir_next(listing, &e), 0) << empty;
        dir_close(listing);
    }
    // B is listed as a file, yet it counts as a folder as well because B\C lies below it.
    for (const char* folder : {"<built-in>/X", "<built-in>/B", "<built-in>/D", "<built-in>/F"})
        EXPECT_EQ(is_directory(folder), 1) << folder;
    EXPECT_EQ(is_directory("<built-in>/LEAD"), 0);
    EXPECT_EQ(dir_open("<built-in>/A.TXT"), nullptr);
    char out[16];
    EXPECT_EQ(lookup_dir_entry("<built-in>", "b", out, sizeof out), 1);
    EXPECT_EQ(lookup_dir_entry("<built-in>", "LEAD", out, sizeof out), 0);
    // X and B each work as a folder and as a file: opening them reads the entry stored under
    // exactly that path, however the listing shows them.
    for (const auto& [path, bytes] : std::vector<std::pair<const char*, const char*>>{
             {"<built-in>/x/a.txt", "first"}, {"<built-in>/X", "file"}, {"<built-in>/B", "b"}}) {
        file_object* f = file_open(path, "rb");
        ASSERT_NE(f, nullptr) << path;
        EXPECT_EQ(read_all(f), bytes) << path;
        file_close(f);
    }
    // A listing open while the root is indexed again ends there.
    dir_listing* listing = dir_open("<built-in>");
    ASSERT_NE(listing, nullptr);
    dir_entry_info e;
    // One of the four root entries is taken first, so the 0 after the second pack_open cannot be
    // the normal end of the list. The same bytes are registered again, so indexing alone is enough
    // to end the listing, which still has to be closed.
    ASSERT_EQ(dir_next(listing, &e), 1);
    ASSERT_EQ(pack_open(pack.data(), pack.size()), 1);
    EXPECT_EQ(dir_next(listing, &e), 0);
    dir_close(listing);
    // This test has no fixture, so it unmaps by itself, while the local pack still exists.
    unmap_drives();
}

}  // namespace
