// The directory scan over a test game folder through the real DOS find-first
// and find-next (int 21h 4Eh/4Fh).
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/system/directory_names.h"
#include "game/system/entries.h"
#include "host/dos/dos_int21.h"
#include "runtime/entries.h"
#include "tests/game/system/system_doubles.h"
#include "tests/support/dos_fixtures.h"

namespace {

using namespace krnx;

constexpr u32 pattern_address = 0x450000;

class directory_scan_test : public system_fixture {
protected:
    // The base fixture goes up first and comes down last, so the drive mapping is made and undone
    // while the base is in place.
    void SetUp() override {
        system_fixture::SetUp();
        map_drives(folders.game, folders.save);
        reset_dos();
    }
    void TearDown() override {
        unmap_drives();
        system_fixture::TearDown();
    }
    void add(const std::string& name) { write_file(folders.game + "/" + name, "x"); }
    // The pattern's guest address goes in EAX. A failed ASSERT_TRUE leaves only this helper, and
    // the calling test still runs its own expectations.
    void scan(const std::string& pattern) {
        write_guest_string(pattern_address, pattern);
        regs.eax = pattern_address;
        ASSERT_TRUE(call_guest(scan_directory));
        EXPECT_TRUE(preserved({reg_ebx, reg_ecx, reg_edx, reg_esi, reg_edi, reg_ebp}));
    }
    static u32 count() { return mem_read32(directory_names::directory_count); }
    // Takes the whole fixed-width entry, padding included, so a comparison with "AB      " also
    // checks the spaces.
    static std::string entry(u32 n) {
        const std::vector<u8> bytes = read_guest_bytes(directory_names::at(n), directory_names::entry_size);
        return std::string(bytes.begin(), bytes.end());
    }
    // The order in which the folder's files are found is not part of the tests, so names are
    // compared unordered. A multiset still shows a name that was stored twice, which a set would
    // hide.
    static std::multiset<std::string> entries() {
        std::multiset<std::string> names;
        for (u32 n = 0; n < count(); ++n) names.insert(entry(n));
        return names;
    }
    // Checks from entry n to the end of the whole list, not just that entry. With n equal to the
    // count it covers the unused tail.
    static bool spaces_from(u32 n) {
        for (u32 a = directory_names::at(n); a < directory_names::first + directory_names::size; ++a)
            if (mem_read8(a) != ' ') return false;
        return true;
    }

    temp_folders folders;
    // Find-first and find-next are recorded and still carried out for real, so the tests can check
    // both the names stored and the calls that produced them.
    recording_double first{rt_find_first, 0, find_first_for_real};
    recording_double next{rt_find_next, 0, find_next_for_real};
    recording_double ended{rt_return_zero};
};

TEST_F(directory_scan_test, base_names_are_padded_with_spaces_to_eight_characters) {
    add("ABCDEFGH.LEV");
    add("AB.LEV");
    add("ISLAND.LEV");
    add("OTHER.TXT");
    make_folders(folders.game + "/CAVES.LEV");  // a folder: not an ordinary file
    // Taken before the scan helper writes the pattern, which is why the pattern's 9 bytes (8
    // characters and the closing zero) are among the allowed writes below.
    guest_memory_snapshot snapshot(0x400000, 0x700000);
    scan("C:\\*.LEV");
    EXPECT_EQ(count(), 3u);
    EXPECT_EQ(entries(), (std::multiset<std::string>{"ABCDEFGH", "AB      ", "ISLAND  "}));
    EXPECT_TRUE(spaces_from(3));
    // The search: mask 0, one record on the stack for all calls, ended once.
    ASSERT_EQ(first.count(), 1u);
    EXPECT_EQ(first.calls()[0].registers.edx, 0u);
    EXPECT_EQ(read_guest_string(first.calls()[0].registers.eax), "C:\\*.LEV");
    const u32 record = first.calls()[0].registers.ebx;
    // Three matches take three calls: find-first gives the first name, two find-next calls give
    // the others, and the third finds nothing more.
    EXPECT_EQ(next.count(), 3u);
    for (const recorded_call& call : next.calls()) EXPECT_EQ(call.registers.eax, record);
    ASSERT_EQ(ended.count(), 1u);
    EXPECT_EQ(ended.calls()[0].registers.eax, record);
    EXPECT_EQ(snapshot.writes_outside({{directory_names::first, directory_names::size},
                                       {directory_names::directory_count, 4},
                                       {pattern_address, 9},
                                       {regs.esp - 128, 128}}),
              "");
}

TEST_F(directory_scan_test, a_name_without_a_dot_is_copied_whole) {
    add("README");
    add("LONGNAME");
    scan("C:\\*");
    EXPECT_EQ(entries(), (std::multiset<std::string>{"README  ", "LONGNAME"}));
}

TEST_F(directory_scan_test, no_matching_file_leaves_only_spaces) {
    add("ONE.TXT");
    // Old contents and a count of 7 make sure that the blanks and the zero come from the scan
    // itself and not from fresh memory.
    fill_guest_memory('Q', directory_names::first, directory_names::size);
    mem_write32(directory_names::directory_count, 7);
    scan("C:\\*.LEV");
    EXPECT_EQ(count(), 0u);
    EXPECT_TRUE(spaces_from(0));
    EXPECT_EQ(next.count(), 0u);
    EXPECT_EQ(ended.count(), 1u);
}

TEST_F(directory_scan_test, at_most_256_names_are_kept) {
    // The base names F0 to F259 fit in eight characters, so they stay distinct once stored. Which
    // 256 of them are kept depends on the search order, so only their number, distinctness and
    // first letter are checked.
    for (u32 n = 0; n < 260; ++n) add(std::string("F").append(std::to_string(n)).append(".DAT"));
    scan("C:\\*.DAT");
    EXPECT_EQ(count(), 256u);
    const std::multiset<std::string> names = entries();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 256u);
    for (const std::string& name : names) EXPECT_EQ(name[0], 'F') << name;
    // Find-first supplies file 1 and the 256 find-next calls supply files 2 to 257; the last three
    // are not asked for.
    EXPECT_EQ(next.count(), 256u);  // the 257th file is found but not stored
}

TEST_F(directory_scan_test, a_second_scan_replaces_every_entry) {
    for (const char* name : {"A1.LEV", "A2.LEV", "A3.LEV", "A4.LEV", "B1.SND"}) add(name);
    scan("C:\\*.LEV");
    ASSERT_EQ(count(), 4u);
    // One match after four: entries 1 to 3 would still hold names of the first scan if the list
    // were not blanked again.
    scan("C:\\*.SND");
    EXPECT_EQ(count(), 1u);
    EXPECT_EQ(entry(0), "B1      ");
    EXPECT_TRUE(spaces_from(1));
}

}  // namespace
