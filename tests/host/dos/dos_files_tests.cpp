// DOS files by handle through int 21h: the handle table, the devices NUL and
// CON, opening and creating over the overlay, reading, writing, seeking,
// device information, and guest buffers at the end of guest memory. Portable.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/core/log.h"
#include "host/dos/dos_console.h"
#include "host/dos/dos_files.h"
#include "host/dos/dos_state.h"
#include "tests/support/dos_call_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using tree = std::map<std::string, std::string>;

// These are DOS error codes negated. A failing call returns with carry set and the code in AX, and
// the fixture's helpers hand that back as a negative number: AX = 6 becomes -6. Handles, byte
// counts and positions are zero or more, so one return value can carry either outcome.
constexpr int file_not_found = -2, path_not_found = -3, too_many_open_files = -4, access_denied = -5,
              invalid_handle = -6, invalid_drive = -15;

// Fixture with a small game folder and an empty save folder. The names on disk are in mixed case
// while the tests ask for them in other cases, so opening them also covers the lookup that ignores
// case. The game folder holds three entries (Data, Data/Level1.dat, README.TXT), a number that the
// device test counts on.
class dos_files_test : public dos_call_test {
protected:
    void SetUp() override {
        dos_call_test::SetUp();
        make_folders(folders.game + "/Data");
        write_file(folders.game + "/Data/Level1.dat", "0123456789");
        write_file(folders.game + "/README.TXT", "game readme");
    }
    // Reads at most count bytes from the current position through the guest buffer. An error gives
    // "(error)" and the end of the file gives "", so a test can tell the two apart. Files longer
    // than 100 bytes need a larger count or a second call.
    std::string read_all(int handle, u32 count = 100) {
        const long n = read(handle, buffer_address, count);
        return n < 0 ? "(error)" : read_guest_text(buffer_address, static_cast<u32>(n));
    }
};

TEST_F(dos_files_test, open_read_seek_and_close_a_game_folder_file) {
    log_level = 2;
    log_capture log;
    const int h = open("c:\\data\\level1.dat", 0x40);  // sharing bits ignored
    // Handles 0 to 4 are the standard ones, so the first open of a test gets 5.
    ASSERT_EQ(h, 5);
    EXPECT_TRUE(log.contains("dos open \"c:\\data\\level1.dat\" -> " + folders.game + "/Data/Level1.dat"));
    EXPECT_EQ(read_all(h, 4), "0123");
    EXPECT_EQ(read_all(h), "456789");
    EXPECT_EQ(read_all(h), "");  // at the end
    EXPECT_EQ(close(h), 0);
    // The closed handle must be gone from the table, or a stale handle would go on reading the
    // file.
    EXPECT_EQ(read(h, buffer_address, 1), invalid_handle);
    EXPECT_EQ(open("C:\\DATA\\MISSING.DAT", 0), file_not_found);
    EXPECT_TRUE(log.contains("dos open \"C:\\DATA\\MISSING.DAT\" -> (not found)"));
    EXPECT_EQ(open("C:\\DATA", 0), file_not_found);  // a folder is no file
    EXPECT_EQ(open("C:\\DATA", 2), file_not_found);
    // Neither reading a game file nor failing to open one may leave anything in the save folder.
    EXPECT_EQ(snapshot_tree(folders.save), tree{});
}

TEST_F(dos_files_test, seek_forms_and_the_position_in_dx_ax) {
    // The file is longer than 64 KB so that positions need both registers: 0x10002 comes back as
    // DX = 1 and AX = 2. A seek that filled only AX would pass on a small file.
    write_file(folders.save + "/BIG.DAT", std::string(0x12345, 'b'));
    const int h = open("C:\\BIG.DAT", 2);
    ASSERT_GE(h, 5);
    const struct {
        u8 whence;
        i32 offset;
        long position;
    } cases[] = {
        {0, 0x10002, 0x10002}, {1, 3, 0x10005},      {1, -5, 0x10000},
        {2, 0, 0x12345},       {2, -0x345, 0x12000}, {7, -1, 0x12344},  // any other AL seeks from the end
        {0, 0x20000, 0x20000},                                          // beyond the end is allowed
    };
    // The rows share one handle and must stay in this order, since whence 1 counts from where the
    // row before it ended: 0x10002 + 3 = 0x10005, then 0x10005 - 5 = 0x10000. Whence 2 counts from
    // the size: 0x12345 - 0x345 = 0x12000.
    for (const auto& c : cases) EXPECT_EQ(seek(h, c.whence, c.offset), c.position) << int(c.whence) << " " << c.offset;
    // Comes back from the position beyond the end. The file holds 0x12345 bytes, so five are left
    // to read from here.
    EXPECT_EQ(seek(h, 0, 0x12340), 0x12340);
    EXPECT_EQ(read_all(h), "bbbbb");
    EXPECT_EQ(seek(64, 0, 0), invalid_handle);
}

TEST_F(dos_files_test, devices_nul_and_con_read_nothing_and_take_every_byte) {
    // The device is recognised by its base name alone. An extension, a folder, a drive or a final
    // colon in front of or behind it makes no difference, and the folder need not exist.
    for (const char* name : {"NUL", "nul.txt", "C:\\TEMP\\CON.TXT", "D:\\CON", "C:NUL", "CON:"}) {
        const int h = open(name, 2);
        ASSERT_GE(h, 5) << name;
        EXPECT_EQ(read(h, buffer_address, 100), 0) << name;
        EXPECT_EQ(write_text(h, "dropped"), 7) << name;
        // A device has no position, so even a seek to 100 past the end answers 0.
        EXPECT_EQ(seek(h, 2, 100), 0) << name;
        EXPECT_EQ(regs.eax, 0u) << name;
        regs.ebx = static_cast<u32>(h);
        call(0x4400);
        // Bit 7 marks a device; a disk file has it clear.
        EXPECT_EQ(regs.edx & 0xFFFF, 0x80u) << name;
        EXPECT_EQ(close(h), 0) << name;
    }
    const int h = create("C:\\NUL");
    EXPECT_EQ(h, 5);
    EXPECT_EQ(snapshot_tree(folders.save), tree{});
    // Still the three entries from SetUp, so creating NUL made no file in the game folder either.
    EXPECT_EQ(snapshot_tree(folders.game).size(), 3u);
}

TEST_F(dos_files_test, the_standard_output_keeps_its_last_lines_for_a_failing_program) {
    // Starts from an empty store, because the comparisons below are exact and earlier output would
    // spoil them.
    clear_console_output();
    EXPECT_STREQ(console_output(), "");
    // The count returned covers what the program passed, CR and LF included: 3 + 2 + 3 = 8. The
    // kept text drops the CR.
    EXPECT_EQ(write_text(1, "one\r\ntwo"), 8);
    EXPECT_EQ(write_text(2, " halves\r\n\r\n"), 11);
    write_text(0, "not shown\r\n");  // standard input
    // Handles 1 and 2 feed the same store, so "two" and " halves" join into one line. The blank
    // lines at the end are left out.
    EXPECT_STREQ(console_output(), "one\ntwo halves");
    std::string many;
    for (int i = 1; i <= 400; ++i) many += "line " + std::to_string(i) + "\r\n";
    // Writes 400 lines, 3892 bytes in all, in a single call, far more than the twelve lines that
    // are asked for afterwards.
    write_text(1, many);
    std::string last;
    for (int i = 389; i <= 400; ++i) last.append(i > 389 ? "\n" : "").append("line ").append(std::to_string(i));
    EXPECT_EQ(console_output(), last);  // the last 12 of them, after the store overflowed
    clear_console_output();
    EXPECT_STREQ(console_output(), "");
}

TEST_F(dos_files_test, device_information_and_drive_queries) {
    const int file = open("C:\\README.TXT", 0);
    const int nul = open("NUL", 0);
    const struct {
        u32 handle;
        int info;
    } cases[] = {{0, 0x81},
                 {1, 0x82},
                 {2, 0x80},
                 {4, 0x80},
                 {static_cast<u32>(nul), 0x80},
                 {static_cast<u32>(file), 0},
                 {63, invalid_handle},
                 {64, invalid_handle},
                 {0xFFFF, invalid_handle}};
    for (const auto& c : cases) {
        regs.ebx = c.handle;
        // The pattern in EDX shows which half a call touches. Success replaces DX and keeps the
        // upper 0xDDDD; an error leaves the whole register alone.
        regs.edx = 0xDDDD1234;
        call(0x4400);
        if (c.info < 0) {
            EXPECT_EQ(result(), c.info) << c.handle;
            EXPECT_EQ(regs.edx, 0xDDDD1234u) << c.handle;
        } else {
            EXPECT_EQ(regs.cf, 0) << c.handle;
            EXPECT_EQ(regs.edx, 0xDDDD0000u | c.info) << c.handle;
        }
    }
    // 08h removable, 09h remote: drive D: (BL = 4) is the CD.
    for (u32 drive : {3u, 4u}) {
        regs.ebx = drive;
        regs.edx = 0xDDDD1234;
        call(0x4408);
        // 08h answers 0 for a removable drive and 1 for a fixed one, so the CD gives 0 and drive
        // C: (BL = 3) gives 1.
        EXPECT_EQ(result(), drive == 4 ? 0 : 1);
        call(0x4409);
        // Bit 12 of DX marks a remote drive, which is how the CD is reported.
        EXPECT_EQ(regs.edx, 0xDDDD0000u | (drive == 4 ? 0x1000 : 0));
        EXPECT_EQ(regs.cf, 0);
    }
    // Carry is set beforehand, so the check below passes only if the call clears it.
    regs.cf = 1;
    call(0x4401);
    EXPECT_EQ(regs.cf, 0);
}

TEST_F(dos_files_test, handles_are_given_out_lowest_first_until_none_is_left) {
    std::vector<int> handles;
    // The table has 64 entries and the standard handles take five, which leaves 59. They run from
    // 5 to 63.
    for (int i = 0; i < 59; ++i) handles.push_back(open("C:\\README.TXT", 0));
    for (int i = 0; i < 59; ++i) ASSERT_EQ(handles[i], 5 + i);
    EXPECT_EQ(open("C:\\README.TXT", 0), too_many_open_files);
    EXPECT_EQ(open("NUL", 0), too_many_open_files);
    regs.ebx = 1;
    // Duplicating needs a free entry too, even for a standard handle that is open.
    call(0x4500);
    EXPECT_EQ(result(), too_many_open_files);
    // A create with no handle left empties nothing.
    write_file(folders.save + "/SCORES.DAT", "kept");
    // Creating empties an existing file, so the handle has to be secured first. In the other order
    // a full table would cost the player the old contents while the call reports failure.
    EXPECT_EQ(create("C:\\SCORES.DAT"), too_many_open_files);
    EXPECT_EQ(read_file(folders.save + "/SCORES.DAT"), "kept");

    EXPECT_EQ(close(20), 0);
    EXPECT_EQ(close(7), 0);
    // Handle 20 was closed first and 7 last, and 7 is given out before 20. This open alone would
    // also suit a table that reuses the latest closed entry; the full order rests on the 59 opens
    // above as well.
    EXPECT_EQ(open("C:\\README.TXT", 0), 7);
    EXPECT_EQ(open("NUL", 0), 20);
}

TEST_F(dos_files_test, invalid_handles_are_error_6_and_standard_handles_stay_open) {
    for (u32 function : {0x3E00u, 0x3F00u, 0x4000u, 0x4200u, 0x4500u}) {
        // 5 and 63 are inside the table but not open, 64 is the first number past its end, and
        // 0x1005 lies far beyond it. All four must be refused without touching memory outside the
        // table.
        for (u32 handle : {5u, 63u, 64u, 0x1005u}) {
            regs.ebx = handle;
            regs.ecx = 1;
            regs.edx = buffer_address;
            call(0x55550000u | function);
            EXPECT_EQ(regs.cf, 1) << std::hex << function << " " << handle;
            // Only AX takes the error code; the upper half of EAX keeps the 0x5555 it came with.
            EXPECT_EQ(regs.eax, 0x55550006u) << std::hex << function << " " << handle;
        }
    }
    for (u32 handle = 0; handle < dos_standard_handles; ++handle) EXPECT_EQ(close(handle), 0);
    // Closing a standard handle reports success but keeps its entry, so a program that closes its
    // standard handles at exit can still write to them, and numbers 0 to 4 are not given out to
    // files.
    for (u32 handle = 0; handle < dos_standard_handles; ++handle) EXPECT_NE(get_dos_handle(handle), nullptr);
    EXPECT_EQ(read(0, buffer_address, 10), 0);
}

TEST_F(dos_files_test, duplicates_are_device_handles_of_their_own) {
    const int file = open("C:\\README.TXT", 0);
    regs.ebx = static_cast<u32>(file);
    call(0x4500);
    const int copy = result();
    EXPECT_EQ(copy, 6);
    // The file has 11 bytes, yet the copy reads none. It is a device and does not share the file
    // or its position.
    EXPECT_EQ(read(copy, buffer_address, 10), 0);
    EXPECT_EQ(close(copy), 0);  // the committing idiom: the original stays usable
    // The whole text from its first byte shows that reading and closing the copy neither moved nor
    // closed the original.
    EXPECT_EQ(read_all(file), "game readme");
}

TEST_F(dos_files_test, create_lands_in_the_save_folder_and_hides_the_game_file) {
    log_level = 2;
    log_capture log;
    const int h = create("C:\\README.TXT");
    ASSERT_EQ(h, 5);
    EXPECT_TRUE(log.contains("dos create \"C:\\README.TXT\" -> " + folders.save + "/README.TXT"));
    EXPECT_EQ(write_text(h, "saved"), 5);
    EXPECT_EQ(seek(h, 0, 0), 0);
    EXPECT_EQ(read_all(h), "saved");  // created for reading and writing
    EXPECT_EQ(close(h), 0);
    // The save folder is searched before the game folder, so the name now leads to the new file.
    const int again = open("C:\\README.TXT", 0);
    EXPECT_EQ(read_all(again), "saved");
    EXPECT_EQ(read_file(folders.game + "/README.TXT"), "game readme");

    // Folders on the way are made in the save folder, on D: below its CD folder.
    EXPECT_GE(create("C:\\NEW\\DEEP\\FILE.DAT"), 5);
    // D: maps to the CD folder inside the save folder, which keeps its files apart from those of
    // C: that have the same name.
    EXPECT_GE(create("D:\\SAVES\\GAME.SAV"), 5);
    EXPECT_EQ(snapshot_tree(folders.save), (tree{{"CD", "<folder>"},
                                                 {"CD/SAVES", "<folder>"},
                                                 {"CD/SAVES/GAME.SAV", ""},
                                                 {"NEW", "<folder>"},
                                                 {"NEW/DEEP", "<folder>"},
                                                 {"NEW/DEEP/FILE.DAT", ""},
                                                 {"README.TXT", "saved"}}));
}

TEST_F(dos_files_test, a_game_file_opened_for_writing_is_copied_on_its_first_write) {
    const tree game_before = snapshot_tree(folders.game);
    const int h = open("C:\\DATA\\LEVEL1.DAT", 2);
    ASSERT_GE(h, 5);
    // Moves the position to 3 before any copy exists. The switch to the copy has to carry that
    // position over.
    EXPECT_EQ(read_all(h, 3), "012");
    EXPECT_EQ(write_text(h, ""), 0);  // nothing written: nothing copied
    EXPECT_EQ(snapshot_tree(folders.save), tree{});
    EXPECT_EQ(write_text(h, "ab"), 2);
    // "ab" went to offsets 3 and 4 of the copy, so reading resumes at 5. Had the copy started at
    // position 0, the text would begin with "ab2" instead.
    EXPECT_EQ(read_all(h), "56789");
    EXPECT_EQ(close(h), 0);
    EXPECT_EQ(read_file(folders.save + "/DATA/LEVEL1.DAT"), "012ab56789");
    EXPECT_EQ(snapshot_tree(folders.game), game_before);

    // Write-only access behaves the same; the copy is now the file.
    const int w = open("C:\\DATA\\LEVEL1.DAT", 1);
    // The copy is as long as the original, 10 bytes, since the write replaced bytes and added
    // none.
    EXPECT_EQ(seek(w, 2, 0), 10);
    EXPECT_EQ(write_text(w, "!"), 1);
    EXPECT_EQ(close(w), 0);
    EXPECT_EQ(read_file(folders.save + "/DATA/LEVEL1.DAT"), "012ab56789!");
    EXPECT_EQ(snapshot_tree(folders.game), game_before);
}

// The same on both sides (FILES.EXE runs it natively): the host's streams on
// the one copy must not keep what they read or write to themselves.
TEST_F(dos_files_test, two_handles_on_a_game_file_write_and_read_its_one_copy) {
    const tree game_before = snapshot_tree(folders.game);
    const int first = open("C:\\DATA\\LEVEL1.DAT", 2);
    // Both handles are opened while only the game file exists. The first write makes the copy, and
    // the other handle has to move to it as well.
    const int second = open("C:\\DATA\\LEVEL1.DAT", 2);
    EXPECT_EQ(read_all(second, 2), "01");
    EXPECT_EQ(write_text(first, "AB"), 2);
    // Goes to offset 2, where this handle's read left it. It must land in the copy that already
    // holds "AB"; copying the game file afresh here would lose those two bytes.
    EXPECT_EQ(write_text(second, "cd"), 2);
    // The first handle stands at 2 after its own write and must see the "c" that the other handle
    // has just written there.
    EXPECT_EQ(read_all(first, 1), "c");
    EXPECT_EQ(write_text(second, "EF"), 2);
    // Reads offsets 3 to 5: "d" from the earlier write, then "EF", which was written at 4 after
    // this handle had already read from the file.
    EXPECT_EQ(read_all(first, 3), "dEF");
    EXPECT_EQ(seek(second, 0, 0), 0);
    EXPECT_EQ(read_all(second), "ABcdEF6789");
    EXPECT_EQ(close(first), 0);
    EXPECT_EQ(close(second), 0);
    EXPECT_EQ(read_file(folders.save + "/DATA/LEVEL1.DAT"), "ABcdEF6789");
    EXPECT_EQ(snapshot_tree(folders.game), game_before);
}

TEST_F(dos_files_test, a_write_that_reaches_no_file_is_refused) {
    const tree game_before = snapshot_tree(folders.game);
    // A file where the save folder's DATA folder would go: no copy can be made.
    write_file(folders.save + "/DATA", "in the way");
    const int h = open("C:\\DATA\\LEVEL1.DAT", 2);
    ASSERT_GE(h, 5);
    EXPECT_EQ(write_text(h, "ab"), access_denied);
    EXPECT_EQ(write_text(h, "ab"), access_denied);  // not retried, and still refused
    EXPECT_EQ(seek(h, 0, 0), 0);
    // A refused write leaves the handle usable for reading, still on the game file and with its
    // contents whole.
    EXPECT_EQ(read_all(h), "0123456789");
    EXPECT_EQ(close(h), 0);

    // A file opened for reading only takes no writes either.
    const int reader = open("C:\\README.TXT", 0);
    EXPECT_EQ(write_text(reader, "x"), access_denied);
    EXPECT_EQ(read_all(reader), "game readme");
    EXPECT_EQ(close(reader), 0);
    EXPECT_EQ(snapshot_tree(folders.game), game_before);
    EXPECT_EQ(snapshot_tree(folders.save), (tree{{"DATA", "in the way"}}));
}

TEST_F(dos_files_test, trailing_dots_and_blanks_are_no_part_of_a_name) {
    write_file(folders.game + "/README", "plain readme");
    for (const char* name : {"C:\\README.", "c:\\readme...", "C:\\README . ", "C:\\DATA.\\LEVEL1.DAT."}) {
        const int h = open(name, 0);
        ASSERT_GE(h, 5) << name;
        // name[3] is the first character after the drive and backslash, so 'D' picks out the path
        // through DATA.
        EXPECT_EQ(read_all(h), name[3] == 'D' ? "0123456789" : "plain readme") << name;
        EXPECT_EQ(close(h), 0) << name;
    }
    const int h = create("C:\\README.");
    ASSERT_GE(h, 5);
    EXPECT_EQ(write_text(h, "saved"), 5);
    EXPECT_EQ(close(h), 0);
    const int again = open("C:\\README", 0);
    EXPECT_EQ(read_all(again), "saved");
    EXPECT_EQ(read_file(folders.game + "/README"), "plain readme");
    // The file is stored without the dot, so creating "README." and opening "README" meet in the
    // same file.
    EXPECT_EQ(snapshot_tree(folders.save), (tree{{"README", "saved"}}));
}

TEST_F(dos_files_test, reads_and_writes_alternate_on_one_handle) {
    write_file(folders.save + "/MIXED.DAT", "abcdefghij");
    const int h = open("C:\\MIXED.DAT", 2);
    // A C stream opened for both needs a reposition between a read and a write. The calls below
    // switch direction four times, and a missing one could misplace or lose bytes.
    EXPECT_EQ(read_all(h, 2), "ab");
    EXPECT_EQ(write_text(h, "XY"), 2);
    EXPECT_EQ(write_text(h, ""), 0);  // the file is not cut here
    // The writes covered offsets 2 and 3, so this reads 4 and 5. "Z" then replaces the "g" at 6
    // and the last read starts at 7.
    EXPECT_EQ(read_all(h, 2), "ef");
    EXPECT_EQ(write_text(h, "Z"), 1);
    EXPECT_EQ(read_all(h), "hij");
    EXPECT_EQ(close(h), 0);
    EXPECT_EQ(read_file(folders.save + "/MIXED.DAT"), "abXYefZhij");
}

TEST_F(dos_files_test, buffers_at_the_end_of_guest_memory) {
    write_file(folders.save + "/DATA.BIN", "0123456789abcdefghijklmnopqrstuv");
    const int h = open("C:\\DATA.BIN", 2);
    // A read running past the end of guest memory stays inside it.
    EXPECT_EQ(read(h, guest_memory_size - 8, 32), 32);
    EXPECT_EQ(read_guest_text(guest_memory_size - 8, 8), "01234567");
    // Eight bytes fit before the end and the other 24 continue at address 0. The call still
    // reports all 32.
    EXPECT_EQ(read_guest_text(0, 24), "89abcdefghijklmnopqrstuv");
    EXPECT_EQ(seek(h, 0, 0), 0);
    EXPECT_EQ(read(h, 0xFFFFFFF0u, 32), 32);  // wrapping the address space
    // The address is reduced to the size of guest memory: 0xFFFFFFF0 lands 16 bytes before the
    // end, and the second half of the data goes to address 0.
    EXPECT_EQ(read_guest_text(guest_memory_size - 16, 16), "0123456789abcdef");
    EXPECT_EQ(seek(h, 0, 0), 0);
    EXPECT_EQ(read(h, guest_memory_size - 32, 32), 32);  // ends exactly at the end
    EXPECT_EQ(read_guest_text(guest_memory_size - 32, 32), "0123456789abcdefghijklmnopqrstuv");

    // A write takes the data up to the end of guest memory and no further.
    const int out = create("C:\\OUT.BIN");
    write_guest_bytes(guest_memory_size - 4, "TAIL");
    EXPECT_EQ(write(out, guest_memory_size - 4, 100), 4);
    // Writing does not wrap as reading does. A start at or past the end has no data to give, so
    // the count is 0 and not an error.
    EXPECT_EQ(write(out, guest_memory_size, 100), 0);
    EXPECT_EQ(write(out, 0xFFFFFFFFu, 100), 0);
    EXPECT_EQ(close(out), 0);
    EXPECT_EQ(read_file(folders.save + "/OUT.BIN"), "TAIL");
}

TEST_F(dos_files_test, unsafe_paths_are_refused_before_anything_is_created) {
    // Takes in the whole temporary root, so a file or folder made in the game folder, the save
    // folder or beside them would show up.
    const tree before = snapshot_tree(folders.root);
    const struct {
        const char* path;
        int error;
    } cases[] = {{"C:\\AUX", file_not_found},        {"C:\\A<B.TXT", file_not_found}, {"C:\\COM1\\X", path_not_found},
                 {"C:\\...\\X.TXT", path_not_found}, {"1:\\X.TXT", invalid_drive},    {"C:\\NUL\\X", path_not_found},
                 {"C:\\COM1 .", file_not_found},     {"C:\\AUX.\\X", path_not_found}};
    // The error tells which part of the path was bad: the last name gives file not found, a folder
    // on the way gives path not found, and a drive that is no letter gives invalid drive. Creating
    // and both ways of opening must agree on it.
    for (const auto& c : cases) {
        EXPECT_EQ(create(c.path), c.error) << c.path;
        EXPECT_EQ(open(c.path, 0), c.error) << c.path;
        EXPECT_EQ(open(c.path, 2), c.error) << c.path;
    }
    EXPECT_EQ(snapshot_tree(folders.root), before);
}

}  // namespace
