// DOS folders and names through int 21h: make, change and query folders,
// attributes, delete and rename over the overlay, with the game folder never
// changed. Portable.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "host/core/log.h"
#include "host/dos/dos_state.h"
#include "tests/support/dos_call_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using tree = std::map<std::string, std::string>;

// Each value is a DOS error code negated, as the call helpers return a failure, so a negative
// result can't be mistaken for a returned AX value. Code 15 in AX, for example, is compared as
// -15.
constexpr int file_not_found = -2, path_not_found = -3, access_denied = -5, invalid_drive = -15;

class dos_directories_test : public dos_call_test {
protected:
    // The base SetUp runs first because the paths below are built from `folders`. The snapshot
    // comes last so that it holds both files; anything a test adds to the game folder later makes
    // TearDown fail.
    void SetUp() override {
        dos_call_test::SetUp();
        make_folders(folders.game + "/Bin");
        write_file(folders.game + "/Bin/Krnx.exe", "program");
        write_file(folders.game + "/README.TXT", "game readme");
        game_before = snapshot_tree(folders.game);
    }
    // Checks after each test that no DOS call has added, changed or removed anything in the game
    // folder.
    void TearDown() override {
        EXPECT_EQ(snapshot_tree(folders.game), game_before);
        dos_call_test::TearDown();
    }
    // Takes the drive number as function 47h does: 0 is the current drive, 1 is A:, 3 is C:. The
    // path comes back without drive letter or leading backslash, so a root reads as an empty
    // string. With carry set the buffer is not read and the error code from AX is returned as
    // text.
    std::string current_directory(u8 drive) {
        regs.edx = drive;
        regs.esi = buffer_address;
        call(0x4700);
        return regs.cf ? "(error " + std::to_string(lo16(regs.eax)) + ")" : read_guest_string(buffer_address);
    }
    int rename(const std::string& from, const std::string& to) {
        write_guest_string(first_path_address, from);
        write_guest_string(second_path_address, to);
        regs.edx = first_path_address;
        regs.es_base = 0x400;  // ES:EDI, the base added
        // The offset is lowered by the same 0x400 that the ES base adds, so the sum is
        // second_path_address. A handler that ignored the base would read the new name 0x400 bytes
        // too low.
        regs.edi = second_path_address - 0x400;
        call(0x5600);
        return result();
    }
    // Returns the attribute word from CX, or the negative error. CX is cleared first so that a
    // value left by an earlier call can't pass for an answer.
    int attributes(const std::string& path) {
        regs.ecx = 0;
        const int r = call_with_path(0x4300, path);
        return r < 0 ? r : static_cast<int>(lo16(regs.ecx));
    }
    tree game_before;
};

TEST_F(dos_directories_test, make_directory_creates_in_the_save_folder) {
    // Success leaves AX as it was, so the call's own number comes back. SAVES doesn't exist yet
    // either: the missing parent is made along with SLOT1.
    EXPECT_EQ(call_with_path(0x3900, "C:\\SAVES\\SLOT1"), 0x3900);
    EXPECT_EQ(regs.cf, 0);
    EXPECT_EQ(call_with_path(0x3900, "C:\\SAVES\\SLOT1"), 0x3900);  // already there: fine
    EXPECT_EQ(regs.cf, 0);
    // Bin exists in the game folder, yet BIN is still made in the save folder. Folders of D: go
    // under CD there.
    EXPECT_EQ(call_with_path(0x3900, "C:\\BIN"), 0x3900);
    EXPECT_EQ(call_with_path(0x3900, "D:\\REPLAYS"), 0x3900);
    // AUX is a DOS device name, so it can't become a folder.
    EXPECT_EQ(call_with_path(0x3900, "C:\\AUX"), path_not_found);
    EXPECT_EQ(call_with_path(0x3900, "?:\\X"), invalid_drive);
    EXPECT_EQ(snapshot_tree(folders.save), (tree{{"BIN", "<folder>"},
                                                 {"CD", "<folder>"},
                                                 {"CD/REPLAYS", "<folder>"},
                                                 {"SAVES", "<folder>"},
                                                 {"SAVES/SLOT1", "<folder>"}}));
    // Nothing is ever removed.
    regs.cf = 1;
    // Carry was set just before, so the check below shows that the call itself clears it.
    EXPECT_EQ(call_with_path(0x3A00, "C:\\SAVES\\SLOT1"), 0x3A00);
    EXPECT_EQ(regs.cf, 0);
    EXPECT_TRUE(file_exists(folders.save + "/SAVES/SLOT1"));
}

TEST_F(dos_directories_test, change_directory_and_the_current_directory) {
    log_level = 2;
    log_capture log;
    EXPECT_EQ(call_with_path(0x3B00, "c:\\bin"), 0x3B00);
    EXPECT_EQ(regs.cf, 0);
    EXPECT_TRUE(log.contains("dos chdir C:\\BIN"));
    EXPECT_EQ(current_directory(0), "BIN");
    EXPECT_EQ(current_directory(3), "BIN");
    // Handles 0 to 4 are the standard DOS ones, so the first file opened gets 5 or more.
    EXPECT_GE(open("krnx.exe", 0), 5);  // relative to it
    EXPECT_EQ(call_with_path(0x3B00, ".."), 0x3B00);
    EXPECT_EQ(current_directory(0), "");

    EXPECT_EQ(call_with_path(0x3B00, "C:\\MISSING"), path_not_found);
    EXPECT_EQ(call_with_path(0x3B00, "C:\\README.TXT"), path_not_found);  // a file
    EXPECT_EQ(call_with_path(0x3B00, "C:\\COM1"), path_not_found);
    // A folder deeper than the table of current directories holds is refused, not cut.
    std::string deep = "C:";
    std::string host = folders.save;
    for (int level = 0; level < 12; ++level) {
        deep += "\\FOLDER" + std::to_string(1000 + level);
        host += "/FOLDER" + std::to_string(1000 + level);
    }
    make_folders(host);
    EXPECT_EQ(call_with_path(0x3B00, deep), path_not_found);
    // Each level adds 11 characters, a backslash and FOLDER1000 to FOLDER1011. Without "C:\" the
    // full path has 131 characters and is refused although its folders exist; one level less gives
    // 120, which must fit.
    const std::string fits = deep.substr(0, deep.size() - 11);
    EXPECT_EQ(call_with_path(0x3B00, fits), 0x3B00);
    EXPECT_EQ(current_directory(0), fits.substr(3));
    EXPECT_EQ(call_with_path(0x3B00, "\\"), 0x3B00);
    // '[' follows 'Z' in ASCII, so this tests the upper edge of the drive letters. The failed call
    // must leave the current directory alone.
    EXPECT_EQ(call_with_path(0x3B00, "[:\\"), invalid_drive);
    EXPECT_EQ(current_directory(0), "");
    // A drive's root needs nothing to exist (there is no CD here); the drive stays C:.
    EXPECT_EQ(call_with_path(0x3B00, "D:\\"), 0x3B00);
    EXPECT_EQ(regs.cf, 0);
    // current_drive counts from 0, so C: is 2 here but 3 in function 47h.
    EXPECT_EQ(dos.current_drive, 2);
    // A folder of the save folder counts as well.
    make_folders(folders.save + "/CD/Fmv");
    EXPECT_EQ(call_with_path(0x3B00, "D:\\FMV"), 0x3B00);
    EXPECT_EQ(current_directory(4), "FMV");
}

TEST_F(dos_directories_test, current_directory_of_each_drive_number) {
    // The table is indexed from 0 for A:, so entry 25 is Z:, asked for as drive 26. Filling it
    // directly means that no such folders have to exist.
    std::snprintf(dos.current_directory[25], dos_directory_capacity, "LAST");
    std::snprintf(dos.current_directory[2], dos_directory_capacity, "BIN\\SUB");
    EXPECT_EQ(current_directory(0), "BIN\\SUB");
    EXPECT_EQ(current_directory(1), "");
    EXPECT_EQ(current_directory(26), "LAST");
    EXPECT_EQ(current_directory(27), "(error 15)");
    EXPECT_EQ(current_directory(255), "(error 15)");
}

TEST_F(dos_directories_test, attributes_tell_folders_from_files) {
    EXPECT_EQ(attributes("C:\\BIN"), 0x10);
    EXPECT_EQ(attributes("C:\\BIN\\KRNX.EXE"), 0x20);
    EXPECT_EQ(attributes("C:\\"), 0x10);
    EXPECT_EQ(attributes("C:\\NOTHING"), file_not_found);
    // A bad character in the last part of a path gives file not found; in a folder part, as on the
    // next line, it gives path not found.
    EXPECT_EQ(attributes("C:\\A|B"), file_not_found);
    EXPECT_EQ(attributes("C:\\A|B\\C"), path_not_found);
    regs.cf = 1;
    EXPECT_EQ(call_with_path(0x4301, "C:\\NOTHING"), 0x4301);  // setting them does nothing
    EXPECT_EQ(regs.cf, 0);
}

TEST_F(dos_directories_test, delete_removes_save_folder_files_only) {
    write_file(folders.save + "/Old.sav", "old");
    // The name matches Old.sav whatever its case, also on a host whose file names are
    // case-sensitive.
    EXPECT_EQ(call_with_path(0x4100, "C:\\OLD.SAV"), 0x4100);
    EXPECT_EQ(regs.cf, 0);
    EXPECT_FALSE(file_exists(folders.save + "/Old.sav"));
    EXPECT_EQ(call_with_path(0x4100, "C:\\OLD.SAV"), file_not_found);
    EXPECT_EQ(call_with_path(0x4100, "C:\\README.TXT"), file_not_found);  // in the game folder only
    EXPECT_EQ(call_with_path(0x4100, "C:\\BIN\\KRNX.EXE"), file_not_found);
    EXPECT_EQ(call_with_path(0x4100, "C:\\"), file_not_found);
    EXPECT_EQ(call_with_path(0x4100, "C:\\BIN"), file_not_found);
    EXPECT_EQ(call_with_path(0x4100, "C:\\LPT1"), file_not_found);
    EXPECT_EQ(call_with_path(0x4100, "C:\\LPT1\\X"), path_not_found);
}

TEST_F(dos_directories_test, rename_moves_save_folder_files_and_copies_game_files) {
    write_file(folders.save + "/SLOT1.SAV", "slot 1");
    // The target folder SAVES doesn't exist beforehand; rename makes it, and DOCS below as well.
    EXPECT_EQ(rename("C:\\SLOT1.SAV", "C:\\SAVES\\SLOT2.SAV"), 0x5600);
    EXPECT_EQ(regs.cf, 0);
    EXPECT_EQ(rename("C:\\README.TXT", "C:\\DOCS\\READ.ME"), 0x5600);
    EXPECT_EQ(regs.cf, 0);
    EXPECT_EQ(snapshot_tree(folders.save), (tree{{"DOCS", "<folder>"},
                                                 {"DOCS/READ.ME", "game readme"},
                                                 {"SAVES", "<folder>"},
                                                 {"SAVES/SLOT2.SAV", "slot 1"}}));
    // The game file still shows under its old name.
    const int h = open("C:\\README.TXT", 0);
    // "game readme" is 11 bytes long, so a read of 100 stops at the end of the file.
    EXPECT_EQ(read(h, buffer_address, 100), 11);

    make_folders(folders.save + "/Bin");
    write_file(folders.save + "/Bin/New.dat", "new");
    // The new name must land in the existing Bin, not in a second folder spelled BIN.
    EXPECT_EQ(rename("C:\\BIN\\NEW.DAT", "C:\\BIN\\NEWER.DAT"), 0x5600);
    EXPECT_EQ(read_file(folders.save + "/Bin/NEWER.DAT"), "new");
}

TEST_F(dos_directories_test, rename_never_replaces_an_existing_name) {
    write_file(folders.save + "/A.SAV", "a");
    write_file(folders.save + "/B.SAV", "b");
    const tree save_before = snapshot_tree(folders.save);
    // An existing target is refused wherever it lies, even when it is the source itself. Device
    // names on either side give file not found, and a bad character in a folder part gives path
    // not found. '@' comes just before 'A' in ASCII, the lower edge of the drive letters.
    const struct {
        const char* from;
        const char* to;
        int error;
    } cases[] = {
        {"C:\\A.SAV", "C:\\B.SAV", access_denied},       // in the save folder
        {"C:\\A.SAV", "c:\\b.sav", access_denied},       // whatever the case
        {"C:\\A.SAV", "C:\\README.TXT", access_denied},  // in the game folder only
        {"C:\\A.SAV", "C:\\BIN", access_denied},         // a folder
        {"C:\\README.TXT", "C:\\A.SAV", access_denied},
        {"C:\\A.SAV", "C:\\A.SAV", access_denied},
        {"C:\\", "C:\\ROOT", access_denied},
        {"C:\\MISSING.SAV", "C:\\C.SAV", file_not_found},
        {"C:\\A.SAV", "C:\\CON", file_not_found},
        {"C:\\A.SAV", "C:\\X<Y\\C.SAV", path_not_found},
        {"C:\\A.SAV", "@:\\C.SAV", invalid_drive},
        {"C:\\PRN", "C:\\C.SAV", file_not_found},
    };
    // The cases can share one set of files because each must fail and change nothing, which the
    // snapshot confirms afterwards.
    for (const auto& c : cases) EXPECT_EQ(rename(c.from, c.to), c.error) << c.from << " " << c.to;
    EXPECT_EQ(snapshot_tree(folders.save), save_before);
}

}  // namespace
