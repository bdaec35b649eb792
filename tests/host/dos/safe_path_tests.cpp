// Guest paths that must never reach a host file: names the host treats
// specially, characters it reserves, drives outside A-Z. Portable: the same
// table runs natively and on the Windows side.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/dos/dos_search.h"
#include "host/dos/drive_mapping.h"
#include "host/dos/file_objects.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/guest_fixture.h"

namespace {

// One guest path and the DOS code that check_dos_path must give for it: 2 when the bad name is the
// last component, 3 when it is a folder on the way, 15 when the drive itself is invalid.
struct unsafe_path {
    const char* path;
    u32 error;
};

// The code also steers the test that walks these rows. C:\AUX gives 2 but C:\AUX\FILE.TXT gives 3,
// so moving a name into a folder position changes the expected value, and rows with 15 skip the
// walk without a drive.
const unsafe_path unsafe_paths[] = {
    // devices, with or without an extension, in any case
    {"C:\\AUX", 2},
    {"C:\\aux.txt", 2},
    {"C:\\AUX .TXT", 2},
    {"C:\\PRN", 2},
    {"C:\\COM1", 2},
    {"C:\\com9.dat", 2},
    {"C:\\COM0", 2},
    {"C:\\LPT1", 2},
    {"D:\\LPT9.TXT", 2},
    {"C:\\CONIN$", 2},
    {"C:\\conout$.log", 2},
    {"C:\\COM\xC2\xB9", 2},  // COM followed by a superscript one
    {"C:\\NUL", 2},          // NUL and CON are devices of the DOS layer, never host names
    {"C:\\CON.TXT", 2},
    // reserved characters
    {"C:\\A<B", 2},
    {"C:\\A>B.TXT", 2},
    {"C:\\A\"B", 2},
    {"C:\\A|B", 2},
    {"C:\\A?B", 2},
    {"C:\\*.TXT", 2},
    {"C:\\FILE.TXT:STREAM", 2},
    {"C:\\TAB\tNAME", 2},
    {"C:\\BELL\x07", 2},
    {"C:\\\x1F", 2},
    // devices once the trailing dots and blanks DOS ignores are gone
    {"C:\\NUL.", 2},
    {"C:\\COM1 .", 2},
    {"C:\\con. . .", 2},
    {"C:\\AUX.TXT.", 2},
    // nothing left but dots and blanks
    {"C:\\...", 2},
    {"C:\\ ", 2},
    {"C:\\. .", 2},
    // the same in a folder component
    {"C:\\AUX\\FILE.TXT", 3},
    {"C:\\PRN.\\FILE.TXT", 3},
    {"C:\\LPT1 \\FILE.TXT", 3},
    {"C:\\...\\FILE.TXT", 3},
    {"C:\\ \\FILE.TXT", 3},
    {"C:\\A<B\\FILE.TXT", 3},
    {"D:\\COM1\\FILE.TXT", 3},
    {"E:\\LPT1.X\\Y\\Z", 3},
    {"C:\\NUL\\FILE.TXT", 3},
    // drives outside A-Z
    {"1:\\FILE.TXT", 15},
    {"@:\\FILE.TXT", 15},
    {"[:FILE.TXT", 15},
    {"\\:\\FILE.TXT", 15},
    {"\xC3:\\FILE.TXT", 15},
};

class safe_path_test : public guest_fixture {
protected:
    // The snapshot comes last, so it holds the known files. Anything a test creates afterwards, in
    // the game or the save folder, shows up as a difference from it.
    void SetUp() override {
        guest_fixture::SetUp();
        map_drives(folders.game, folders.save);
        write_file(folders.game + "/KNOWN.TXT", "game");
        make_folders(folders.game + "/DIR");
        write_file(folders.game + "/DIR/FILE.TXT", "game");
        before = snapshot_tree(folders.root);
    }
    // The drives are unmapped while the folders they point to still exist, since the folders
    // member is destroyed only after TearDown returns.
    void TearDown() override {
        unmap_drives();
        guest_fixture::TearDown();
    }
    temp_folders folders;
    // Maps each path below the root to its file's content, or to "<folder>" for a folder, so a
    // changed file is noticed as well as a new one.
    std::map<std::string, std::string> before;
};

TEST_F(safe_path_test, unsafe_paths_are_refused_with_dos_codes_and_nothing_is_created) {
    for (const unsafe_path& p : unsafe_paths) {
        // Starts non-empty so that the first check for "" shows a refusal clears the buffer and
        // does not merely leave it alone.
        char out[1024] = "untouched";
        EXPECT_EQ(check_dos_path(p.path), p.error) << p.path;
        EXPECT_EQ(dos_resolve(p.path, out, sizeof out), 0) << p.path;
        EXPECT_EQ(dos_overlay_path(p.path, out, sizeof out), 0) << p.path;
        EXPECT_STREQ(out, "") << p.path;
        EXPECT_EQ(dos_resolve_write(p.path, out, sizeof out), 0) << p.path;
        EXPECT_STREQ(out, "") << p.path;
        // Walked under a root directly, past the DOS layer.
        const char* relative = std::strchr(p.path, '\\');
        // Without its drive, a row with code 15 may be an ordinary name such as FILE.TXT, so those
        // rows are left out. "[:FILE.TXT" has no backslash at all, hence the null test before
        // adding 1.
        if (relative && p.error != 15) {
            EXPECT_EQ(resolve_under_root(folders.game.c_str(), relative + 1, out, sizeof out), 0) << p.path;
        }
    }
    EXPECT_EQ(snapshot_tree(folders.root), before);
}

// Climbing stops at the drive's root: in C:\DIR\..\..\..\OUT3.TXT the first ".." leaves DIR and
// the others change nothing, giving OUT3.TXT in the save folder. Names that only resemble devices,
// such as COM10 or NULL.DAT, must be accepted.
TEST_F(safe_path_test, paths_that_climb_or_wander_stay_inside_their_roots) {
    const struct {
        const char* path;
        std::string expected;
    } cases[] = {
        {"C:\\..\\..\\OUT.TXT", folders.save + "/OUT.TXT"},
        {"C:..\\..\\..\\OUT2.TXT", folders.save + "/OUT2.TXT"},
        {"C:\\DIR\\..\\..\\..\\OUT3.TXT", folders.save + "/OUT3.TXT"},
        {"E:\\..\\X.TXT", folders.save + "/E/X.TXT"},
        {"D:\\..\\..\\Y.TXT", folders.save + "/CD/Y.TXT"},
        {"C:/./DIR//./NEW.TXT", folders.save + "/DIR/NEW.TXT"},
        {"C:\\A.B.C", folders.save + "/A.B.C"},
        {"C:\\CONFIG.SYS", folders.save + "/CONFIG.SYS"},
        {"C:\\COMMAND.COM", folders.save + "/COMMAND.COM"},
        {"C:\\AUXFILE.TXT", folders.save + "/AUXFILE.TXT"},
        {"C:\\COM10", folders.save + "/COM10"},
        {"C:\\NULL.DAT", folders.save + "/NULL.DAT"},
        // trailing dots and blanks are no part of a name, as in DOS
        {"C:\\FILE.", folders.save + "/FILE"},
        {"C:\\FILE...", folders.save + "/FILE"},
        {"C:\\FILE . ", folders.save + "/FILE"},
        {"C:\\A.B.C.", folders.save + "/A.B.C"},
        {"C:\\DIR.\\NEW.TXT", folders.save + "/DIR/NEW.TXT"},
        {"C:\\DIR \\NEW.TXT", folders.save + "/DIR/NEW.TXT"},
        {"C:\\NEW.\\..\\OTHER.TXT", folders.save + "/OTHER.TXT"},
        {"C:\\COM1X.", folders.save + "/COM1X"},
    };
    for (const auto& c : cases) {
        char out[1024];
        EXPECT_EQ(check_dos_path(c.path), 0u) << c.path;
        // An assertion, because out is uninitialised and must not be read if resolving fails.
        ASSERT_EQ(dos_resolve_write(c.path, out, sizeof out), 1) << c.path;
        EXPECT_EQ(std::string(out), c.expected) << c.path;
    }
    // Resolving for writing must leave the game folder as SetUp made it, even for names below DIR,
    // which exists there.
    EXPECT_EQ(snapshot_tree(folders.game), (std::map<std::string, std::string>{
                                               {"DIR", "<folder>"}, {"DIR/FILE.TXT", "game"}, {"KNOWN.TXT", "game"}}));
    char out[1024];
    // Resolving for reading finds the existing file in the game folder, whereas the write paths
    // above all lead to the save folder.
    ASSERT_EQ(dos_resolve("C:\\..\\DIR\\..\\KNOWN.TXT", out, sizeof out), 1);
    EXPECT_EQ(std::string(out), folders.game + "/KNOWN.TXT");
    ASSERT_EQ(dos_resolve("C:\\DIR.\\FILE.TXT . ", out, sizeof out), 1);
    EXPECT_EQ(std::string(out), folders.game + "/DIR/FILE.TXT");
    // Walked under a root directly, the same.
    ASSERT_EQ(resolve_under_root(folders.game.c_str(), "DIR \\FILE.TXT..", out, sizeof out), 1);
    EXPECT_EQ(std::string(out), folders.game + "/DIR/FILE.TXT");
}

TEST_F(safe_path_test, searches_refuse_unsafe_folders_but_take_wildcards) {
    const u32 path_address = 0x3000;
    // The search record is written here, well below the path at 0x3000, so neither overwrites the
    // other.
    dos.dta = 0x2000;
    // Makes the call as a guest program would, through memory and registers, and returns 0 for a
    // match or the DOS error code.
    auto findfirst = [&](const char* path) {
        // The bound is inclusive so that the terminating zero is copied too; otherwise the tail of
        // a longer earlier path would remain.
        for (u32 i = 0; i <= std::strlen(path); ++i) mem_write8(path_address + i, static_cast<u8>(path[i]));
        regs.edx = path_address;
        // The directory attribute lets the search return folders, which the patterns meant to
        // match DIR depend on.
        regs.ecx = 0x10;
        regs.eax = 0x4E00;
        // Cleared first, so a carry left by the previous search is not taken for a failure of this
        // one.
        regs.cf = 0;
        dos_findfirst();
        return regs.cf ? lo16(regs.eax) : 0u;
    };
    EXPECT_EQ(findfirst("C:\\*.TXT"), 0u);
    EXPECT_EQ(findfirst("C:\\DIR\\F???.*"), 0u);
    EXPECT_EQ(findfirst("C:\\KNOWN.*"), 0u);
    EXPECT_EQ(findfirst("C:\\*."), 0u);  // DIR: no extension
    EXPECT_EQ(findfirst("C:\\AUX\\*.*"), 3u);
    EXPECT_EQ(findfirst("C:\\DIR.\\*.*"), 0u);  // DIR
    EXPECT_EQ(findfirst("C:\\NUL.\\*.*"), 3u);
    EXPECT_EQ(findfirst("C:\\A|B\\*.*"), 3u);
    EXPECT_EQ(findfirst("C:\\*.<"), 2u);
    EXPECT_EQ(findfirst("C:\\A:B"), 2u);
    EXPECT_EQ(findfirst("1:\\*.*"), 15u);
    // A valid pattern that matches nothing gives 18, no more files, which keeps it distinct from
    // the refusals with 2, 3 and 15.
    EXPECT_EQ(findfirst("C:\\NOTHING.*"), 18u);
    EXPECT_EQ(snapshot_tree(folders.root), before);
}

}  // namespace
