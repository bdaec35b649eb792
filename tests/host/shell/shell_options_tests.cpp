// The start-up's portable decisions: options, the start command, the client
// size and the settings file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/shell/shell_options.h"
#include "tests/support/dos_fixtures.h"

namespace {

TEST(shell_options, every_option_of_the_table_is_read) {
    const shell_options o = parse_shell_options(
        {"--game-dir", "D:\\Games\\Kranx", "--user-dir", "saves", "--start", "C:\\BIN\\KRNX.EXE /x", "--log", "k.log",
         "--verbose", "3", "--fullscreen", "--crt", "on", "--aspect", "square", "--no-activate", "--no-intro"});
    EXPECT_TRUE(o.has_game_dir);
    EXPECT_EQ(o.game_dir, "D:\\Games\\Kranx");
    EXPECT_TRUE(o.has_user_dir);
    EXPECT_EQ(o.user_dir, "saves");
    EXPECT_TRUE(o.has_start);
    EXPECT_EQ(o.start_command, "C:\\BIN\\KRNX.EXE /x");
    EXPECT_TRUE(o.has_log);
    EXPECT_EQ(o.log_path, "k.log");
    EXPECT_EQ(o.verbose, 3u);
    EXPECT_TRUE(o.fullscreen);
    // Both crt and aspect have three states: 1, 0 and -1 for an option that was not given.
    EXPECT_EQ(o.crt, 1);
    EXPECT_EQ(o.aspect, 0);
    EXPECT_TRUE(o.no_activate);
    EXPECT_TRUE(o.no_intro);

    // With no arguments the -1 stays, so a caller can tell a missing option from an explicit "off"
    // or "square".
    const shell_options none = parse_shell_options({});
    EXPECT_FALSE(none.has_game_dir || none.has_user_dir || none.has_start || none.has_log);
    EXPECT_EQ(none.crt, -1);
    EXPECT_EQ(none.aspect, -1);
    EXPECT_FALSE(none.fullscreen || none.no_activate || none.no_intro);
    // The full command line above left nothing over: each argument was an option or the value of
    // one.
    EXPECT_TRUE(o.ignored.empty());
}

TEST(shell_options, options_are_exact_and_values_are_taken_whole) {
    // Case matters, unknown arguments are skipped, a value may look like an option.
    const shell_options o =
        parse_shell_options({"--Fullscreen", "--help", "stray", "--log", "--no-intro", "--game-dir"});
    EXPECT_FALSE(o.fullscreen);
    EXPECT_TRUE(o.has_log);
    EXPECT_EQ(o.log_path, "--no-intro");
    // The flag was consumed as the log path, so it must not take effect a second time as an
    // option.
    EXPECT_FALSE(o.no_intro);
    // A value option at the end takes the empty value.
    EXPECT_TRUE(o.has_game_dir);
    // An empty value still sets has_game_dir, so that flag alone does not promise a usable folder.
    EXPECT_EQ(o.game_dir, "");
    // Text that does not start with a number counts as 0.
    EXPECT_EQ(parse_shell_options({"--verbose", "x2"}).verbose, 0u);
    // The skipped arguments are kept in order for the log; taken values are not among them.
    EXPECT_EQ(o.ignored, (std::vector<std::string>{"--Fullscreen", "--help", "stray"}));
    // The misspelt name and the value after it are both left over. The second "--gamedir" is the
    // value of "--crt", so it is not listed again.
    EXPECT_EQ(parse_shell_options({"--gamedir", "/g", "--crt", "--gamedir"}).ignored,
              (std::vector<std::string>{"--gamedir", "/g"}));
}

// The two options lean opposite ways. For crt just "on", in either case, and "1" give 1, and other
// text gives 0. For aspect just "square", in either case, gives 0, and other text, even an empty
// value, gives 1.
TEST(shell_options, crt_and_aspect_values) {
    struct {
        const char* value;
        int crt;
        int aspect;
    } const cases[] = {{"on", 1, 1}, {"ON", 1, 1},     {"1", 1, 1},          {"yes", 0, 1}, {"off", 0, 1},
                       {"", 0, 1},   {"Square", 0, 0}, {"SQUARE", 1 - 1, 0}, {"4:3", 0, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(parse_shell_options({"--crt", c.value}).crt, c.crt) << c.value;
        EXPECT_EQ(parse_shell_options({"--aspect", c.value}).aspect, c.aspect) << c.value;
    }
}

// The space after the program path is the border: slashes before it become backslashes, and
// backslashes after it become slashes. In the first case "/x\y" turns into "/x/y" while the path
// stays as it is.
TEST(shell_options, start_command_has_a_backslash_path_and_forward_slash_arguments) {
    EXPECT_EQ(parse_shell_options({"--start", "C:\\BIN\\KRNX.EXE /x\\y"}).start_command, "C:\\BIN\\KRNX.EXE /x/y");
    EXPECT_EQ(start_command_form("D:/FMV/ZUZI.EXE /modex D:\\FMV\\LOGO1.AVI"),
              "D:\\FMV\\ZUZI.EXE /modex D:/FMV/LOGO1.AVI");
    EXPECT_EQ(start_command_form("C:/BIN/KRNX.EXE"), "C:\\BIN\\KRNX.EXE");
    // At most 511 bytes, never half a character.
    EXPECT_EQ(start_command_form(std::string(600, 'a')).size(), 511u);
    // A plain cut at 511 would keep the first byte of the two-byte character, so the cut moves
    // back to 510.
    const std::string accented = std::string(510, 'a') + "\xC3\xA9";  // 512 bytes, the last character two
    EXPECT_EQ(start_command_form(accented), std::string(510, 'a'));
}

// The cases fit steps of 320 x 240. From 800 x 600, 85 percent leaves 680 x 510, which holds 640 x
// 480; 800 x 560 leaves only 476 lines, so the scale falls to 1. 3840 x 2160 leaves 3264 x 1836,
// room for 7 steps, yet the result is 6. At 100 x 100 not even one step fits, and the scale is
// still 1.
TEST(shell_options, client_scale_fits_85_percent_of_the_work_area) {
    struct {
        i32 width, height, scale;
    } const cases[] = {{1920, 1040, 3}, {3840, 2160, 6}, {800, 600, 2}, {800, 560, 1},
                       {1280, 1024, 3}, {2560, 1400, 4}, {640, 480, 1}, {100, 100, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(client_scale_for_work_area(c.width, c.height), c.scale) << c.width << "x" << c.height;
}

// Googletest builds a new fixture for each test, so each starts with its own folders and no
// settings file.
class settings_file_test : public ::testing::Test {
protected:
    temp_folders folders;
    // Returns a temporary: path().c_str() is valid only until the end of the call it is passed to,
    // so the pointer must not be kept.
    std::string path() const { return folders.root + "/Kranx64.ini"; }
};

TEST_F(settings_file_test, missing_file_or_key_gives_the_default) {
    EXPECT_EQ(read_setting_int(path().c_str(), "video", "aspect43", 1), 1);
    // A failed read leaves the output string alone, so a caller can put its default there first.
    std::string value = "untouched";
    EXPECT_FALSE(read_setting(path().c_str(), "game", "folder", value));
    EXPECT_EQ(value, "untouched");
    write_file(path(), "[video]\r\ncrt=1\r\n");
    EXPECT_EQ(read_setting_int(path().c_str(), "video", "aspect43", 1), 1);
    EXPECT_EQ(read_setting_int(path().c_str(), "game", "crt", 7), 7);  // another section's key
}

// Covers a byte order mark before a comment, a section and a key in another case, blanks around
// key and value, and mixed line ends. Blanks inside a value stay, as the folder shows.
TEST_F(settings_file_test, reads_as_an_ini_file) {
    write_file(path(),
               "\xEF\xBB\xBF; Kranx settings\r\n[Video]\r\n  CRT = 2 \r\naspect43=zero\r\n\n[game]\nfolder = "
               "C:\\Spiele\\Kranx Medley\n");
    EXPECT_EQ(read_setting_int(path().c_str(), "video", "crt", 0), 2);
    // The key is there, so its text is converted and gives 0; the default of 1 is for a missing
    // key only.
    EXPECT_EQ(read_setting_int(path().c_str(), "video", "aspect43", 1), 0);  // text without a number
    std::string folder;
    ASSERT_TRUE(read_setting(path().c_str(), "game", "folder", folder));
    EXPECT_EQ(folder, "C:\\Spiele\\Kranx Medley");
}

// An existing key is replaced in its place. "Other" finds [other], whose spelling in the file
// stays, and the new key goes to the end of that section. A missing section is added at the end of
// the file after a blank line.
TEST_F(settings_file_test, writing_keeps_the_other_lines) {
    write_file(path(), "; mine\r\n[video]\r\ncrt=0\r\naspect43=1\r\n\r\n[other]\r\nx=y\r\n");
    ASSERT_TRUE(write_setting(path().c_str(), "video", "crt", "1"));
    ASSERT_TRUE(write_setting(path().c_str(), "Other", "new", "v"));
    ASSERT_TRUE(write_setting(path().c_str(), "game", "folder", "D:\\Kranx \xC3\xA9"));
    EXPECT_EQ(
        read_file(path()),
        "; mine\r\n[video]\r\ncrt=1\r\naspect43=1\r\n\r\n[other]\r\nx=y\r\nnew=v\r\n\r\n[game]\r\nfolder=D:\\Kranx "
        "\xC3\xA9\r\n");
    std::string folder;
    ASSERT_TRUE(read_setting(path().c_str(), "game", "folder", folder));
    EXPECT_EQ(folder, "D:\\Kranx \xC3\xA9");
    // The write goes through a temporary file beside the settings, which must be gone after
    // success.
    EXPECT_FALSE(file_exists(path() + ".new"));
}

TEST_F(settings_file_test, a_new_file_is_made_and_a_failed_write_loses_nothing) {
    ASSERT_TRUE(write_setting(path().c_str(), "video", "aspect43", "0"));
    // In a new file no blank line comes before the first section.
    EXPECT_EQ(read_file(path()), "[video]\r\naspect43=0\r\n");
    // A folder that does not exist: the write fails and reports it.
    const std::string missing = folders.root + "/no such folder/Kranx64.ini";
    EXPECT_FALSE(write_setting(missing.c_str(), "video", "crt", "1"));
    // The temporary name taken by a folder: the old file stays as it was.
    make_folders(path() + ".new");
    EXPECT_FALSE(write_setting(path().c_str(), "video", "crt", "1"));
    EXPECT_EQ(read_file(path()), "[video]\r\naspect43=0\r\n");
}

}  // namespace
