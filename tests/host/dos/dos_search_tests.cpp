// Wildcard matching and the DOS file search over the overlay and the base.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/core/log.h"
#include "host/dos/dos_search.h"
#include "host/dos/dos_state.h"
#include "host/dos/game_pack.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/log_capture.h"

namespace {

// The name and the extension are compared apart and without regard to case. A "?" takes one
// character, or none once its part has ended: "AB?" fits AB, but in "A?C" against AC the "?" takes
// the C and leaves the pattern's own C unmatched. A pattern without an extension, "*" or "*.",
// asks for an empty one, so README fits and README.TXT does not.
TEST(match_wildcard, name_part_and_extension_match_apart) {
    const struct {
        const char* pattern;
        const char* name;
        int expected;
    } cases[] = {
        {"*.CFG", "SETUP.CFG", 1},
        {"*.CFG", "SETUP.CFGX", 0},
        {"AB?.*", "AB.TXT", 1},
        {"AB?.*", "ABC.TXT", 1},
        {"A?C.*", "AC.TXT", 0},
        {"A?C.*", "ABC.TXT", 1},
        {"*", "README", 1},
        {"*", "README.TXT", 0},
        {"*.*", "README", 1},
        {"*.*", "README.TXT", 1},
        {"????????.???", "KRNX.EXE", 1},
        {"????????.???", "LONGNAMES.EXE", 0},
        {"krnx.exe", "KRNX.EXE", 1},
        {"KRNX.EXE", "KRNX.EX", 0},
        {"KRNX", "KRNX.EXE", 0},
        {"*.", "README", 1},
        {"*.", "README.TXT", 0},
        {"K*.E*", "KRNX.EXE", 1},
        {"K*X.EXE", "KQQQ.EXE", 1},  // "*" ends the comparison of its part
        {"", "", 1},
        {"", "A", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(match_wildcard(c.pattern, c.name), c.expected) << c.pattern << " " << c.name;
}

// Guest address at which findfirst places the path that EDX points to.
constexpr u32 path_address = 0x3000;
constexpr u32 dta_address = 0x2080;

// Calls the two search functions directly, with registers and guest memory set up as a program
// would leave them. A search lives between calls in the slot its DTA address selects, so findnext
// takes no path and goes on with whatever dos.dta selects.
class dos_search_test : public guest_fixture {
protected:
    void SetUp() override {
        guest_fixture::SetUp();
        map_drives(folders.game, folders.save);
        dos.dta = dta_address;
    }
    void TearDown() override {
        unmap_drives();
        // The level is global and some tests raise it to 2, so it is put back for the next test.
        log_level = 0;
        guest_fixture::TearDown();
    }

    bool findfirst(const char* path, u32 attributes) {
        // The bound includes i == strlen(path), which writes the terminating null as well.
        for (u32 i = 0; i <= std::strlen(path); ++i) mem_write8(path_address + i, static_cast<u8>(path[i]));
        regs.edx = path_address;
        // The upper halves of ECX and EAX hold junk: only CX may count as the attributes, and the
        // 0x1234 above AX must come back unchanged.
        regs.ecx = 0xABCD0000u | attributes;
        regs.eax = 0x12344E00u;
        dos_findfirst();
        return regs.cf == 0;
    }
    bool findnext() {
        regs.eax = 0x12344F00u;
        dos_findnext();
        return regs.cf == 0;
    }
    // The name starts at offset 30 of the DTA and has room for 12 characters and a null; the limit
    // of 13 ends the loop even if no null was written.
    std::string dta_name() const {
        std::string name;
        for (u32 i = 0; i < 13 && mem_read8(dos.dta + 30 + i); ++i)
            name += static_cast<char>(mem_read8(dos.dta + 30 + i));
        return name;
    }
    // Collects names until carry is set, then checks that the search ended with error 18 in AX and
    // the upper half of EAX intact. A search that finds nothing takes the same path and gives an
    // empty list.
    std::vector<std::string> search_all(const char* path, u32 attributes) {
        std::vector<std::string> names;
        for (bool found = findfirst(path, attributes); found; found = findnext()) names.push_back(dta_name());
        EXPECT_EQ(regs.cf, 1);
        EXPECT_EQ(regs.eax, 0x12340000u | 18);
        return names;
    }
    temp_folders folders;
};

TEST_F(dos_search_test, overlay_entries_come_first_and_a_name_in_both_appears_once) {
    write_file(folders.save + "/Common.txt", "save copy");
    write_file(folders.save + "/SAVED.DAT", "1");
    write_file(folders.game + "/COMMON.TXT", "game copy");
    write_file(folders.game + "/KRNX.EXE", "2");
    write_file(folders.game + "/LONGFILENAME.TXT", "skipped: more than 12 characters");
    make_folders(folders.game + "/BIN");
    // Without 0x10 in the attributes the folder BIN is left out, which leaves three names.
    std::vector<std::string> names = search_all("C:\\*.*", 0x20);
    ASSERT_EQ(names.size(), 3u);
    // The order inside one host folder is not fixed, so the two overlay names are sorted before
    // the comparison. Only their place ahead of the game folder's names is part of the rule.
    std::vector<std::string> overlay_part(names.begin(), names.begin() + 2);
    std::sort(overlay_part.begin(), overlay_part.end());
    EXPECT_EQ(overlay_part, (std::vector<std::string>{"COMMON.TXT", "SAVED.DAT"}));
    EXPECT_EQ(names[2], "KRNX.EXE");

    // Attribute 0x10 adds folders to the files rather than selecting folders alone: three files
    // and BIN make four.
    names = search_all("C:\\*.*", 0x10);
    EXPECT_EQ(names.size(), 4u);
    EXPECT_NE(std::find(names.begin(), names.end(), "BIN"), names.end());
    EXPECT_EQ(search_all("c:\\*.txt", 0), (std::vector<std::string>{"COMMON.TXT"}));
}

TEST_F(dos_search_test, the_dta_receives_the_entry_in_the_standard_layout) {
    // 70000 does not fit in 16 bits, so a size stored as a single word would show.
    write_file(folders.game + "/Krnx.Exe", std::string(70000, 'x'));
    make_folders(folders.game + "/Fmv");
    // The filler makes any byte that the search leaves alone recognisable afterwards.
    for (u32 i = 0; i < 43; ++i) mem_write8(dos.dta + i, 0xEE);
    log_level = 2;
    log_capture log;
    ASSERT_TRUE(findfirst("c:\\krnx.*", 0x10));
    EXPECT_TRUE(log.contains("dos findfirst c:\\krnx.*"));
    EXPECT_EQ(mem_read8(dos.dta), (dta_address >> 4) & 7);
    EXPECT_EQ(mem_read8(dos.dta + 21), 0x20);
    EXPECT_EQ(mem_read32(dos.dta + 26), 70000u);
    // The top seven bits of a DOS date count years from 1980, so 40 means 2020 or later.
    EXPECT_GE(mem_read16(dos.dta + 24) >> 9, 40);  // written just now
    EXPECT_EQ(dta_name(), "KRNX.EXE");
    // KRNX.EXE fills offsets 30 to 37 and its null is at 38; offset 39 must still hold the filler.
    EXPECT_EQ(mem_read8(dos.dta + 38), 0);
    EXPECT_EQ(mem_read8(dos.dta + 39), 0xEE);
    ASSERT_TRUE(findfirst("C:\\F*", 0x10));
    EXPECT_EQ(mem_read8(dos.dta + 21), 0x10);
    EXPECT_EQ(mem_read32(dos.dta + 26), 0u);
    EXPECT_EQ(dta_name(), "FMV");
}

TEST_F(dos_search_test, a_search_that_finds_nothing_changes_only_the_slot_number) {
    for (u32 i = 0; i < 43; ++i) mem_write8(dos.dta + i, 0xEE);
    EXPECT_FALSE(findfirst("C:\\NOTHING.*", 0x10));
    EXPECT_EQ(regs.eax, 0x12340000u | 18);
    EXPECT_EQ(mem_read8(dos.dta), (dta_address >> 4) & 7);
    for (u32 i = 1; i < 43; ++i) EXPECT_EQ(mem_read8(dos.dta + i), 0xEE) << i;
    // A missing folder answers 18 as well, like a pattern without a match, and not with a separate
    // path error.
    EXPECT_FALSE(findfirst("C:\\NOFOLDER\\*.*", 0x10));
    EXPECT_EQ(regs.eax, 0x12340000u | 18);
}

TEST_F(dos_search_test, searches_in_subfolders_and_relative_to_the_current_directory) {
    // The folder is spelled Bin on one side and BIN on the other, yet both are searched as one DOS
    // folder, the overlay's part first.
    make_folders(folders.game + "/Bin");
    write_file(folders.game + "/Bin/KRNX.EXE", "g");
    make_folders(folders.save + "/BIN");
    write_file(folders.save + "/BIN/SETUP.EXE", "s");
    EXPECT_EQ(search_all("C:\\BIN\\*.EXE", 0), (std::vector<std::string>{"SETUP.EXE", "KRNX.EXE"}));
    // Index 2 is drive C:, counting from A: as 0.
    std::strcpy(dos.current_directory[2], "BIN");
    EXPECT_EQ(search_all("K*.*", 0), (std::vector<std::string>{"KRNX.EXE"}));
    EXPECT_EQ(search_all("..\\BIN\\S*.*", 0), (std::vector<std::string>{"SETUP.EXE"}));
}

// The slot is (address >> 4) & 7, so 0x2000 and 0x2100 both give 0, 0x2010 gives 1 and 0x2020
// gives 2.
TEST_F(dos_search_test, searches_whose_dta_addresses_agree_in_bits_4_to_6_share_a_slot) {
    for (const char* name : {"A.TXT", "B.TXT", "C.DAT", "D.DAT", "E.DAT"}) write_file(folders.game + "/" + name, "x");
    // The host may list the three .DAT files in any order, so the extension is checked and not the
    // exact name.
    auto is_dat = [this] { return dta_name().size() == 5 && dta_name().substr(1) == ".DAT"; };
    dos.dta = 0x2000;
    ASSERT_TRUE(findfirst("C:\\*.TXT", 0));
    dos.dta = 0x2100;  // slot 0 as well: this search restarts the first
    ASSERT_TRUE(findfirst("C:\\*.DAT", 0));
    dos.dta = 0x2010;  // slot 1: a search of its own
    ASSERT_TRUE(findfirst("C:\\*.TXT", 0));
    EXPECT_EQ(mem_read8(0x2010), 1);
    // Slot 0 now belongs to the *.DAT search. Its findfirst delivered one of three names, so two
    // more follow before it ends.
    dos.dta = 0x2000;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(findnext());
        EXPECT_TRUE(is_dat()) << dta_name();
    }
    EXPECT_FALSE(findnext());
    // Slot 1 was not disturbed by the calls on slot 0: one of its two .TXT names is still to come.
    dos.dta = 0x2010;
    ASSERT_TRUE(findnext());
    EXPECT_EQ(dta_name().substr(1), ".TXT");
    EXPECT_FALSE(findnext());
    // A slot that no search has used answers 4Fh with no more files.
    dos.dta = 0x2020;
    // Neither slot 2, which the address gives, nor slot 5, which this byte names, has been used in
    // this test.
    mem_write8(0x2020, 5);
    EXPECT_FALSE(findnext());
}

TEST_F(dos_search_test, the_pack_root_serves_as_the_game_folder) {
    const std::vector<u8> pack = build_pack({{"BIN\\KRNX.EXE", "game", 0x1234, 0x5678}, {"KRANX.QDV", "cd", 0, 0}});
    ASSERT_EQ(pack_open(pack.data(), pack.size()), 1);
    // This name in place of a host path makes the drive table read the game folder from the opened
    // pack.
    std::strcpy(game_folder_path, "<built-in>");
    // The pack has no entry for BIN itself; the folder follows from the path BIN\KRNX.EXE.
    EXPECT_EQ(search_all("C:\\*.*", 0x10), (std::vector<std::string>{"BIN", "KRANX.QDV"}));
    ASSERT_TRUE(findfirst("C:\\BIN\\*.EXE", 0));
    EXPECT_EQ(dta_name(), "KRNX.EXE");
    // Time and date come unchanged from the pack entry, and the size of 4 is the length of "game".
    EXPECT_EQ(mem_read16(dos.dta + 22), 0x1234);
    EXPECT_EQ(mem_read16(dos.dta + 24), 0x5678);
    EXPECT_EQ(mem_read32(dos.dta + 26), 4u);
}

}  // namespace
