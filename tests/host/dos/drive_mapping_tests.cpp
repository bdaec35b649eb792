// Normalisation, the drive table, overlay precedence, case on disk and copy on write.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>

#include "host/core/log.h"
#include "host/dos/cd_image.h"
#include "host/dos/drive_mapping.h"
#include "host/dos/file_objects.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/iso_fixtures.h"
#include "tests/support/log_capture.h"

namespace {

// Every test gets fresh temporary game and save folders, mapped before it runs and unmapped after
// it. Tests compare host paths as strings, so both the folder chosen and the spelling on disk are
// checked.
class drive_mapping_test : public ::testing::Test {
protected:
    void SetUp() override { map_drives(folders.game, folders.save); }
    void TearDown() override {
        unmap_drives();
        log_level = 0;
    }
    // Gives the host path of something DOS can find, or "(none)", which no real path equals, so a
    // failure reads clearly in the test output.
    std::string resolve(const char* dos_path) {
        char out[1024];
        return dos_resolve(dos_path, out, sizeof out) ? std::string(out) : std::string("(none)");
    }
    // Unlike resolve, this gives the place in the save folder where the name would go, whether or
    // not anything exists there.
    std::string overlay(const char* dos_path) {
        char out[1024];
        return dos_overlay_path(dos_path, out, sizeof out) ? std::string(out) : std::string("(none)");
    }
    temp_folders folders;
};

// Works on the text alone: none of the paths given to it need to exist.
std::string normalize(const char* path) {
    char out[400];
    dos_normalize(path, out, sizeof out);
    return out;
}

// A path without a drive, or with a drive but no leading backslash, starts at that drive's current
// directory, so "C:" gives C:\BIN while "D:logo2.avi" starts at the root of D:. Leading spaces go,
// slashes turn into backslashes, repeated ones collapse, and ".." stops at the root. Drive
// characters that are not letters are kept as they are.
TEST_F(drive_mapping_test, normalisation_against_the_current_directory) {
    std::strcpy(dos.current_directory[2], "BIN");
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"krnx.exe", "C:\\BIN\\KRNX.EXE"},
        {"..\\X", "C:\\X"},
        {"\\..\\..\\A", "C:\\A"},
        {"..\\..\\..\\..\\A", "C:\\A"},
        {"  d:/fmv//logo1.avi", "D:\\FMV\\LOGO1.AVI"},
        {"D:logo2.avi", "D:\\LOGO2.AVI"},
        {"C:", "C:\\BIN"},
        {"C:\\", "C:\\"},
        {"c:\\a\\.\\b\\..\\c\\", "C:\\A\\C"},
        {"C:\\..\\..", "C:\\"},
        {".", "C:\\BIN"},
        {"", "C:\\BIN"},
        {"1:\\foo", "1:\\FOO"},
        {"@:x", "@:\\X"},
    };
    for (const auto& c : cases) EXPECT_EQ(normalize(c.path), c.expected) << c.path;

    // Builds C:\1\2 and so on up to 40, and the same path cut after 32, the number of components
    // that are kept.
    std::string forty = "C:";
    std::string thirty_two = "C:";
    for (int i = 1; i <= 40; ++i) {
        forty += "\\" + std::to_string(i);
        if (i <= 32) thirty_two += "\\" + std::to_string(i);
    }
    EXPECT_EQ(normalize(forty.c_str()), thirty_two);
    // "..": what is dropped past 32 components never comes back.
    EXPECT_EQ(normalize((forty + "\\..").c_str()), thirty_two.substr(0, thirty_two.rfind('\\')));

    const std::string long_path = "C:\\" + std::string(400, 'A');
    EXPECT_EQ(normalize(long_path.c_str()), "C:\\" + std::string(299, 'A'));  // 299 characters after "C:\\"
    // The result needs 15 characters and a null. When it does not fit, the output is empty, since
    // a cut path could name another file.
    char small[8];
    dos_normalize("C:\\LONGNAME.TXT", small, sizeof small);
    EXPECT_STREQ(small, "");  // never a shortened path
}

TEST_F(drive_mapping_test, the_overlay_wins_and_keeps_the_case_on_disk) {
    write_file(folders.game + "/KRNX.CFG", "game");
    write_file(folders.save + "/Krnx.Cfg", "save");
    make_folders(folders.game + "/Bin");
    write_file(folders.game + "/Bin/Krnx.Exe", "exe");
    // Both folders hold this file under different spellings; the save folder's copy is chosen and
    // its spelling on disk returned.
    EXPECT_EQ(resolve("C:\\KRNX.CFG"), folders.save + "/Krnx.Cfg");
    EXPECT_EQ(resolve("c:/krnx.cfg"), folders.save + "/Krnx.Cfg");
    EXPECT_EQ(resolve("C:\\BIN\\KRNX.EXE"), folders.game + "/Bin/Krnx.Exe");
    EXPECT_EQ(resolve("C:\\BIN"), folders.game + "/Bin");
    EXPECT_EQ(resolve("C:\\MISSING.TXT"), "(none)");
    EXPECT_EQ(resolve("C:\\BIN\\MISSING.TXT"), "(none)");
    // The root of C: exists in both folders and resolves to the save folder.
    EXPECT_EQ(resolve("C:\\"), folders.save);
    // A drive root resolves even before its folder has been made, unlike a file on that drive.
    EXPECT_EQ(resolve("E:\\"), folders.save + "/E");
    // Drives other than C: and D: have the overlay alone.
    EXPECT_EQ(resolve("E:\\KRNX.CFG"), "(none)");
    make_folders(folders.save + "/E");
    write_file(folders.save + "/E/Note.txt", "e");
    EXPECT_EQ(resolve("E:\\NOTE.TXT"), folders.save + "/E/Note.txt");
    // D: without a registered CD has only its overlay.
    EXPECT_EQ(resolve("D:\\README.TXT"), "(none)");

    // With no BIN in the save folder yet, the DOS spelling in capitals is used, not the game
    // folder's "Bin".
    EXPECT_EQ(overlay("C:\\BIN\\NEW.TXT"), folders.save + "/BIN/NEW.TXT");
    // Once the folder exists in the overlay, its own spelling is used for that component, and only
    // the new name stays in capitals.
    make_folders(folders.save + "/bin");
    EXPECT_EQ(overlay("C:\\BIN\\NEW.TXT"), folders.save + "/bin/NEW.TXT");
    EXPECT_EQ(overlay("C:\\KRNX.CFG"), folders.save + "/Krnx.Cfg");
    // The overlay of D: is the folder CD inside the save folder.
    EXPECT_EQ(overlay("D:\\FMV\\X.AVI"), folders.save + "/CD/FMV/X.AVI");
    // Asking for an overlay path creates no folders; that is left to dos_resolve_write.
    EXPECT_FALSE(file_exists(folders.save + "/BIN"));
}

TEST_F(drive_mapping_test, write_resolution_creates_the_parent_folders_in_the_overlay_only) {
    // A exists in the game folder only, so the save folder needs its own A before B can be made in
    // it.
    make_folders(folders.game + "/A");
    char out[1024];
    ASSERT_EQ(dos_resolve_write("C:\\A\\B\\F.TXT", out, sizeof out), 1);
    EXPECT_EQ(std::string(out), folders.save + "/A/B/F.TXT");
    EXPECT_TRUE(std::filesystem::is_directory(folders.save + "/A/B"));
    // Only the parents are created. The file itself is left to the caller's open.
    EXPECT_FALSE(file_exists(folders.save + "/A/B/F.TXT"));
    ASSERT_EQ(dos_resolve_write("d:\\x\\f", out, sizeof out), 1);
    EXPECT_EQ(std::string(out), folders.save + "/CD/X/F");
    EXPECT_TRUE(std::filesystem::is_directory(folders.save + "/CD/X"));
    ASSERT_EQ(dos_resolve_write("C:\\TOP.TXT", out, sizeof out), 1);
    EXPECT_EQ(std::string(out), folders.save + "/TOP.TXT");
    // The game folder still holds nothing but A.
    EXPECT_EQ(snapshot_tree(folders.game), (std::map<std::string, std::string>{{"A", "<folder>"}}));
    // A folder that is already there counts as success, but a plain file of that name is a
    // failure.
    EXPECT_EQ(create_host_dir((folders.save + "/A").c_str()), 0);  // already there
    write_file(folders.save + "/PLAIN", "");
    EXPECT_EQ(create_host_dir((folders.save + "/PLAIN").c_str()), -1);
}

TEST_F(drive_mapping_test, empty_roots_map_nothing) {
    write_file(folders.game + "/KRNX.CFG", "game");
    // The save folder is still mapped here but empty, so the file can no longer be found.
    game_folder_path[0] = 0;
    EXPECT_EQ(resolve("C:\\KRNX.CFG"), "(none)");
    save_folder_path[0] = 0;
    char out[1024];
    EXPECT_EQ(dos_resolve_write("C:\\NEW.TXT", out, sizeof out), 0);
    EXPECT_EQ(resolve("C:\\"), "(none)");
    // An empty root joined with "/NEW.TXT" would name a file in the root of the host's file
    // system; the empty root must map nothing instead.
    EXPECT_FALSE(file_exists("/NEW.TXT"));
}

// A base file opened for writing, as the open of int 21h leaves it.
dos_handle open_for_write(const char* dos_path) {
    // A handle with a null file is returned when the path does not resolve; callers check for that
    // before going on.
    dos_handle h{};
    char host[1024];
    if (!dos_resolve(dos_path, host, sizeof host)) return h;
    // The file is opened for reading only. The name stored in dos_name marks the copy as still to
    // be made, and copy_on_write clears it whether or not the copy succeeds.
    h.file = file_open(host, "rb");
    h.in_use = 1;
    h.dos_name = static_cast<char*>(std::malloc(std::strlen(dos_path) + 1));
    std::strcpy(h.dos_name, dos_path);
    return h;
}

// Repeats the letters a to w. Since the period is 23, a block misplaced by a power of two, such as
// 4096 or 8192, does not line up with the pattern and shows up in the comparison.
std::string patterned(std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 23);
    return s;
}

TEST_F(drive_mapping_test, first_write_copies_the_base_file_and_lands_at_the_same_position) {
    const std::string original = patterned(20000);  // more than two copy chunks
    make_folders(folders.game + "/Data");
    write_file(folders.game + "/Data/Scores.dat", original);
    log_level = 2;
    log_capture log;
    dos_handle h = open_for_write("C:\\DATA\\SCORES.DAT");
    ASSERT_NE(h.file, nullptr);
    char head[100];
    // Moves the position to 100, which the copy has to take over.
    ASSERT_EQ(file_read(h.file, head, sizeof head), 100u);
    file_object* base = h.file;
    copy_on_write(&h);
    EXPECT_EQ(h.dos_name, nullptr);
    EXPECT_NE(h.file, base);
    const std::string target = folders.save + "/DATA/SCORES.DAT";
    EXPECT_TRUE(log.contains("dos copy on write C:\\DATA\\SCORES.DAT -> " + target));
    // Seeking by 0 from the current position changes nothing and returns where the handle stands.
    EXPECT_EQ(file_seek(h.file, 0, 1), 100);
    EXPECT_EQ(file_write(h.file, "XYZ", 3), 3u);
    // The name is already cleared, so the second call does nothing; the single log line below
    // confirms it.
    copy_on_write(&h);  // nothing pending any more
    EXPECT_EQ(log.lines().size(), 1u);
    file_close(h.file);
    std::string expected = original;
    // Bytes 100 to 102 are replaced and everything around them must equal the original, which also
    // proves that the copy is complete.
    expected.replace(100, 3, "XYZ");
    EXPECT_EQ(read_file(target), expected);
    EXPECT_EQ(read_file(folders.game + "/Data/Scores.dat"), original);
    // From now on the path leads to the copy, so later opens see the written data.
    EXPECT_EQ(resolve("C:\\DATA\\SCORES.DAT"), target);
}

TEST_F(drive_mapping_test, a_copy_that_cannot_be_made_leaves_the_base_file_read_only_and_nothing_behind) {
    make_folders(folders.game + "/Data");
    write_file(folders.game + "/Data/Scores.dat", "scores");
    // A plain file named DATA prevents the folder of that name from being made, which makes the
    // copy fail.
    write_file(folders.save + "/DATA", "a file where the folder should go");
    log_level = 2;
    log_capture log;
    dos_handle h = open_for_write("C:\\DATA\\SCORES.DAT");
    ASSERT_NE(h.file, nullptr);
    file_object* base = h.file;
    EXPECT_EQ(file_seek(h.file, 2, 0), 2);
    copy_on_write(&h);
    EXPECT_TRUE(log.contains("dos copy on write C:\\DATA\\SCORES.DAT -> (failed)"));
    // The handle keeps its base file and its position, so the program can go on reading.
    EXPECT_EQ(h.file, base);
    EXPECT_EQ(h.dos_name, nullptr);
    EXPECT_EQ(file_seek(h.file, 0, 1), 2);
    // The base file is open for reading only, so nothing is written and the count is 0.
    EXPECT_EQ(file_write(h.file, "x", 1), 0u);
    copy_on_write(&h);  // not retried
    EXPECT_EQ(log.lines().size(), 1u);
    file_close(h.file);
    EXPECT_EQ(read_file(folders.game + "/Data/Scores.dat"), "scores");
    // The save folder holds just the obstacle: no folder and no partial file.
    EXPECT_EQ(snapshot_tree(folders.save),
              (std::map<std::string, std::string>{{"DATA", "a file where the folder should go"}}));
}

TEST_F(drive_mapping_test, a_name_created_in_the_overlay_meanwhile_is_never_overwritten_but_written) {
    write_file(folders.game + "/HIGH.SCR", "from the game");
    log_level = 2;
    log_capture log;
    dos_handle h = open_for_write("C:\\HIGH.SCR");
    ASSERT_NE(h.file, nullptr);
    // Position 8 is just behind "created " in the file that appears below, and inside the game's
    // own text as well.
    EXPECT_EQ(file_seek(h.file, 8, 0), 8);
    char out[1024];
    ASSERT_EQ(dos_resolve_write("C:\\HIGH.SCR", out, sizeof out), 1);
    // Stands for another handle that creates the name between this handle's open and its first
    // write. Copying over it would lose that file's content.
    write_file(out, "created since");
    copy_on_write(&h);
    // The handle now writes into the created file, at its own position.
    EXPECT_TRUE(log.contains("dos copy on write C:\\HIGH.SCR -> " + folders.save + "/HIGH.SCR"));
    EXPECT_EQ(h.dos_name, nullptr);
    EXPECT_EQ(file_seek(h.file, 0, 1), 8);
    EXPECT_EQ(file_write(h.file, "SINCE", 5), 5u);
    file_close(h.file);
    // The first eight bytes come from the created file and SINCE replaces "since", so no byte of
    // the game's text was copied in.
    EXPECT_EQ(read_file(folders.save + "/HIGH.SCR"), "created SINCE");
    EXPECT_EQ(read_file(folders.game + "/HIGH.SCR"), "from the game");
}

TEST_F(drive_mapping_test, a_short_read_of_the_base_file_deletes_the_partial_copy) {
    // A CD whose image ends inside a file: the copy would come out short.
    const std::string tree = folders.root + "/disc";
    make_folders(tree);
    write_file(tree + "/BIG.DAT", patterned(10000));
    const std::string iso = folders.root + "/kranx.iso";
    make_iso_genisoimage(tree, iso);
    std::vector<u8> image = load_bytes(iso);
    // The record is found in the intact image, and its extent tells where the file's data starts.
    const long record = find_record(image, root_extent(image), "BIG.DAT;1");
    ASSERT_GT(record, 0);
    // Bytes 2 to 4 are the low three bytes of the little-endian sector number, enough for an image
    // this small.
    const u32 extent = image[record + 2] | (image[record + 3] << 8) | (image[record + 4] << 16);
    // Sectors are 2048 bytes long. The image is cut 5000 bytes into the file, while its directory
    // still promises 10000, so opening works and reading comes up short.
    image.resize(static_cast<std::size_t>(extent) * 2048 + 5000);
    save_bytes(iso, image);
    ASSERT_EQ(cd_image_open(iso.c_str()), 1);

    log_level = 2;
    log_capture log;
    dos_handle h = open_for_write("D:\\BIG.DAT");
    ASSERT_NE(h.file, nullptr);
    copy_on_write(&h);
    EXPECT_TRUE(log.contains("dos copy on write D:\\BIG.DAT -> (failed)"));
    // The handle still reads from the CD, as it did before the attempt.
    EXPECT_TRUE(h.file->cd);
    file_close(h.file);
    // A partial copy left here would hide the complete entry on the CD from every later open,
    // since the overlay wins.
    EXPECT_FALSE(file_exists(folders.save + "/CD/BIG.DAT"));
    EXPECT_EQ(resolve("D:\\BIG.DAT"), "<cd>/BIG.DAT");
}

TEST_F(drive_mapping_test, game_folder_digests_survive_a_run_of_writes_through_the_overlay) {
    // The spellings mix capitals and small letters, and one file lies two folders deep, so the
    // writes below also have to match case and create parents.
    const std::map<std::string, std::string> game_files = {{"BIN/KRNX.EXE", patterned(30000)},
                                                           {"KRNX.CFG", "config"},
                                                           {"Data/Levels/One.lev", patterned(777)},
                                                           {"Data/Scores.dat", "scores"}};
    for (const auto& [path, bytes] : game_files) {
        // Parent folders come first, because writing a file does not create them.
        make_folders(std::filesystem::path(folders.game + "/" + path).parent_path().string());
        write_file(folders.game + "/" + path, bytes);
    }
    // Hashes the files by their fixed host paths in the game folder, so the overlay copies cannot
    // stand in for them.
    auto digests = [&] {
        std::map<std::string, std::string> out;
        for (const auto& [path, bytes] : game_files) out[path] = sha1_of(folders.game + "/" + path);
        return out;
    };
    const std::map<std::string, std::string> before = digests();

    for (const char* name :
         {"C:\\KRNX.CFG", "C:\\DATA\\LEVELS\\ONE.LEV", "c:\\data\\scores.dat", "C:\\BIN\\KRNX.EXE"}) {
        dos_handle h = open_for_write(name);
        ASSERT_NE(h.file, nullptr) << name;
        // The write starts at 3, so the first three original bytes must survive in the copy: the
        // level file begins "abc" and becomes "abcwritten".
        file_seek(h.file, 3, 0);
        copy_on_write(&h);
        EXPECT_EQ(file_write(h.file, "written", 7), 7u) << name;
        // Appending makes the copy longer than its source, which the base file must not follow.
        file_seek(h.file, 0, 2);
        EXPECT_EQ(file_write(h.file, "appended", 8), 8u) << name;
        file_close(h.file);
    }
    // The second round creates files through dos_resolve_write, without any base handle. KRNX.CFG
    // is among them although the first round already copied it: "w+b" empties that copy, so it
    // ends up as "fresh" alone.
    for (const char* name : {"C:\\NEW.TXT", "C:\\DATA\\NEW.DAT", "C:\\BIN\\SUB\\NEW.BIN", "C:\\KRNX.CFG"}) {
        char host[1024];
        ASSERT_EQ(dos_resolve_write(name, host, sizeof host), 1) << name;
        file_object* f = file_open(host, "w+b");
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(file_write(f, "fresh", 5), 5u);
        file_close(f);
    }
    EXPECT_EQ(digests(), before);
    // The three folders are BIN, Data and Data/Levels.
    EXPECT_EQ(snapshot_tree(folders.game).size(), 7u);  // four files, three folders: nothing added
    EXPECT_EQ(read_file(folders.save + "/DATA/LEVELS/ONE.LEV").substr(0, 10), "abcwritten");
    EXPECT_EQ(read_file(folders.save + "/KRNX.CFG"), "fresh");
    EXPECT_EQ(read_file(folders.save + "/DATA/NEW.DAT"), "fresh");
    EXPECT_EQ(read_file(folders.save + "/BIN/SUB/NEW.BIN"), "fresh");
}

// Names the host file system would treat specially are never followed, even
// when the game folder holds them (possible on POSIX only).
TEST_F(drive_mapping_test, host_names_that_are_devices_on_windows_are_not_reached) {
    // These are names Windows reserves for devices, with and without an extension, and names
    // ending in a dot or a blank, which Windows strips.
    for (const char* name : {"aux", "con", "nul.txt", "com1.dat", "lpt9", "CONIN$", "trailing.", "blank "})
        write_file(folders.game + "/" + name, "host");
    for (const char* path :
         {"C:\\AUX", "C:\\CON", "C:\\NUL.TXT", "C:\\COM1.DAT", "C:\\LPT9", "C:\\CONIN$", "C:\\TRAILING.", "C:\\BLANK "})
        EXPECT_EQ(resolve(path), "(none)") << path;
    // An ordinary file in the same folder is found, so the refusals above come from the names and
    // not from an unmapped folder.
    write_file(folders.game + "/PLAIN.TXT", "plain");
    EXPECT_EQ(resolve("C:\\PLAIN.TXT"), folders.game + "/PLAIN.TXT");
}

}  // namespace
