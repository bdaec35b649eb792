// Files by handle, the status record, and the file search over the
// `rt_find_record`.
#include <set>
#include <string>

#include "runtime/entries.h"
#include "tests/runtime/runtime_test_programs.h"
#include "tests/support/dos_fixtures.h"

namespace {

// The name lies below the 0x300000 to 0x400000 range that the stat test watches, while the record
// lies inside it.
constexpr u32 name_address = 0x3000;
constexpr u32 data_address = 0x300000;
constexpr u32 record_address = 0x310000;

using files_test = runtime_fixture;

i32 open_file(const std::string& name, u32 flags) {
    write_guest_string(name_address, name);
    // The last value pushed is the first argument, so the name goes after the flags.
    push_arguments({flags, name_address});
    // A junk EAX shows that the arguments are read from the stack, and that a result of -1 was
    // really set by the call.
    regs.eax = 0xDEAD;
    EXPECT_TRUE(call_guest(rt_open));  // the caller removes the arguments
    regs.esp += 8;
    return static_cast<i32>(regs.eax);
}

TEST_F(files_test, handles_open_read_seek_tell_and_close) {
    write_file(folders.game + "/MOVIE.AVI", "RIFF0123456789");
    const i32 h = open_file("C:\\MOVIE.AVI", 0x200);
    // DOS keeps handles 0 to 4 for its standard devices, so the first file gets 5 or more.
    ASSERT_GE(h, 5);
    EXPECT_EQ(rt_call(rt_read, h, data_address, 4), 4u);
    EXPECT_EQ(read_guest_string(data_address, 4), "RIFF");
    EXPECT_EQ(rt_call(rt_tell, h), 4u);
    EXPECT_EQ(rt_call(rt_lseek, h, 10, 0), 10u);
    // The file has 14 bytes, so a read of 100 from offset 10 gives the 4 that are left.
    EXPECT_EQ(rt_call(rt_read, h, data_address, 100), 4u);
    // Origin 2 counts from the end: 14 - 2 = 12.
    EXPECT_EQ(rt_call(rt_lseek, h, static_cast<u32>(-2), 2), 12u);
    EXPECT_EQ(rt_call(rt_close, h), 0u);
    EXPECT_EQ(rt_call(rt_close, h), 0xFFFFFFFFu);
    EXPECT_EQ(rt_call(rt_read, h, data_address, 4), 0xFFFFFFFFu);
    EXPECT_EQ(open_file("C:\\NONE.AVI", 0x200), -1);
    // Create and truncate.
    const i32 created = open_file("C:\\OUT.DAT", 0x20 | 0x40 | 2);
    ASSERT_GE(created, 5);
    rt_call(rt_close, created);
    // New files land in the save folder, though the same drive's MOVIE.AVI was read from the game
    // folder.
    EXPECT_TRUE(file_exists(folders.save + "/OUT.DAT"));
    EXPECT_EQ(open_file("C:\\OUT.DAT", 0x20 | 0x80 | 2), -1);  // exclusive: it exists
}

TEST_F(files_test, stat_writes_only_the_size_of_a_file_that_exists) {
    write_file(folders.game + "/PAL.PAL", std::string(765, 'p'));
    write_guest_string(name_address, "C:\\PAL.PAL");
    fill_guest_memory(0xEE, record_address, 64);
    // Taken after the fill, or the fill itself would count as stray writes. The size is a dword at
    // offset 22, and its zero high bytes must replace the 0xEE there.
    guest_memory_snapshot snapshot(0x300000, 0x400000);
    EXPECT_EQ(rt_call(rt_stat, name_address, record_address), 0u);
    EXPECT_EQ(mem_read32(record_address + 22), 765u);
    EXPECT_EQ(snapshot.writes_outside({{record_address + 22, 4}}), "");
    write_guest_string(name_address, "C:\\NONE.PAL");
    EXPECT_EQ(static_cast<i32>(rt_call(rt_stat, name_address, record_address)), -1);
}

TEST_F(files_test, a_search_lists_a_folder_through_the_find_record) {
    make_folders(folders.game + "/LEVELS");
    write_file(folders.game + "/LEVELS/HILL.LEV", "12345");
    write_file(folders.game + "/LEVELS/CAVE.LEV", "1");
    write_file(folders.game + "/LEVELS/NOTE.TXT", "x");
    write_guest_string(name_address, "C:\\LEVELS\\*.LEV");
    // A set, since the order in which the search gives the files is not fixed here.
    std::set<std::string> names;
    u32 result = rt_call(rt_find_first, name_address, 0, record_address);
    EXPECT_TRUE(preserved({reg_esi, reg_edi, reg_ebp}));
    while (result == 0) {
        // The name sits at offset 30 and takes up to 13 bytes: 8, a dot, 3 and the ending zero. It
        // must be read before rt_find_next reuses the record.
        const std::string name = read_guest_string(record_address + 30, 13);
        names.insert(name);
        EXPECT_EQ(mem_read32(record_address + 26), name == "HILL.LEV" ? 5u : 1u);
        result = rt_call(rt_find_next, record_address);
    }
    EXPECT_EQ(result, 18u);  // no more files
    EXPECT_EQ(names, (std::set<std::string>{"CAVE.LEV", "HILL.LEV"}));
    write_guest_string(name_address, "C:\\NOWHERE\\*.*");
    // A missing folder fails on the first call; the test asks only for a nonzero result, not for a
    // certain code.
    EXPECT_NE(rt_call(rt_find_first, name_address, 0, record_address), 0u);
}

}  // namespace
