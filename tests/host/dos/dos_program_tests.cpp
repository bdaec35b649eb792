// A whole program through int 21h: FILES.EXE, a real LE file in a game
// folder, found through the drive mapping and verified by its digest, opens,
// reads, creates, writes, seeks, finds, renames, deletes, spawns KID.EXE from
// a CD image made with genisoimage, and exits; afterwards the game folder is
// byte for byte as it was and everything created lies in the save folder.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/core/process.h"
#include "host/core/programs.h"
#include "tests/host/dos/dos_test_programs.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/iso_fixtures.h"
#include "tests/support/le_builder.h"
#include "tests/support/log_capture.h"

namespace {

using tree = std::map<std::string, std::string>;

// Everything under the temporary root but the save folder.
tree outside_the_save_folder(const temp_folders& folders) {
    tree all = snapshot_tree(folders.root);
    // The snapshot's names are relative to the root, so the root and its slash (the + 1) are cut
    // off the save folder's path.
    const std::string save = folders.save.substr(folders.root.size() + 1);
    for (auto i = all.begin(); i != all.end();) {
        // Matches the folder itself or anything below it. The added slash keeps a neighbour whose
        // name merely begins the same way. erase returns the next entry, which is why the loop
        // advances only when nothing was removed.
        if (i->first == save || i->first.rfind(save + "/", 0) == 0)
            i = all.erase(i);
        else
            ++i;
    }
    return all;
}

// Builds a game folder with programs, data and a CD image, then starts the run over it. Its order
// matters: the disc folder is filled before the image is made from it, and the digests are set
// before the run starts.
class dos_program_test : public ::testing::Test {
protected:
    temp_folders folders;

    void SetUp() override {
        make_folders(folders.game + "/BIN");
        make_folders(folders.game + "/DATA");
        save_bytes(folders.game + "/BIN/FILES.EXE", build_plain_program(4096));
        write_file(folders.game + "/DATA/LEVEL1.DAT", "level one data");
        write_file(folders.game + "/DATA/SHARED.DAT", "0123456789");
        write_file(folders.game + "/KRANX.CFG", "abcdefghij");
        write_file(folders.game + "/README.TXT", "game readme");
        // The disc's source lies under the temporary root, so the check of everything outside the
        // save folder covers it as well.
        const std::string disc = folders.root + "/disc";
        make_folders(disc + "/FMV");
        make_folders(disc + "/DATA");
        save_bytes(disc + "/FMV/KID.EXE", build_plain_program(300));
        write_file(disc + "/DATA/INTRO.TXT", "Welcome to the CD");
        make_iso_genisoimage(disc, folders.game + "/KRANX.ISO");
        // Programs are recognised by their digest. These two are built on the spot, so their
        // digests are computed here and stored where the lookup reads them; with other values they
        // would not be taken for the test programs.
        std::snprintf(files_program_sha1, sizeof files_program_sha1, "%s",
                      sha1_of(folders.game + "/BIN/FILES.EXE").c_str());
        std::snprintf(kid_program_sha1, sizeof kid_program_sha1, "%s", sha1_of(disc + "/FMV/KID.EXE").c_str());

        // If this fails, the test body is skipped, but TearDown still runs.
        ASSERT_TRUE(start_program_run(folders.game, folders.save, folders.game + "/KRANX.ISO"));
        // The program reports through this shared record, so the results of an earlier run are
        // cleared first.
        files_seen = files_observation{};
    }
    void TearDown() override { end_program_run(); }
};

TEST_F(dos_program_test, every_file_function_runs_over_the_overlay_and_the_game_folder_stays_unchanged) {
    // All three reference values must be taken before the program runs, or they would record its
    // changes as the expected state.
    const tree game_before = snapshot_tree(folders.game);
    const tree outside_before = outside_the_save_folder(folders);
    const std::string shared_digest = sha1_of(folders.game + "/DATA/SHARED.DAT");
    log_capture log;
    // The exit code of the program comes back as the result of the command, and the steps it
    // recorded are examined afterwards.
    EXPECT_EQ(exec_command("C:\\BIN\\FILES.EXE"), 42u);
    ASSERT_TRUE(files_seen.ran);
    EXPECT_TRUE(files_seen.kid_ran);
    EXPECT_TRUE(log.contains("run D:\\FMV\\KID.EXE  /kid"));
    EXPECT_TRUE(log.contains("D:\\FMV\\KID.EXE exited with 7"));
    EXPECT_TRUE(log.contains("C:\\BIN\\FILES.EXE exited with 42"));

    // These stop the test before the loop if too few calls were made or the count reached 64, so
    // the loop stays within the records that were written.
    ASSERT_GE(files_seen.call_count, 35u);
    ASSERT_LT(files_seen.call_count, 64u);  // every call recorded
    for (u32 i = 0; i < files_seen.call_count; ++i) {
        const dos_call_record& c = files_seen.calls[i];
        // Some of the calls are meant to fail. For those the carry must be set and AX must hold
        // exactly the expected code; a call that succeeds by mistake is a failure here.
        if (c.expected_error == 0) {
            EXPECT_EQ(c.cf, 0) << c.what << ": error " << (c.eax & 0xFFFF);
        } else {
            EXPECT_EQ(c.cf, 1) << c.what;
            EXPECT_EQ(c.eax & 0xFFFF, c.expected_error) << c.what;
        }
    }
    EXPECT_STREQ(files_seen.game_file, "level one data");
    EXPECT_STREQ(files_seen.cd_file, "Welcome to the CD");
    // The length of "Welcome to the CD", reported apart from the text that was read.
    EXPECT_EQ(files_seen.cd_file_size, 17u);
    EXPECT_STREQ(files_seen.read_back, "slot one");
    ASSERT_EQ(files_seen.found_count, 2u);
    EXPECT_STREQ(files_seen.found[0], "SLOT2.SAV");
    EXPECT_STREQ(files_seen.found[1], "SAVES");
    EXPECT_STREQ(files_seen.current_directory, "SAVES");
    // The child's exit code as its parent obtained it, the same 7 that the log shows above.
    EXPECT_EQ(files_seen.kid_exit_code, 7u);
    // Both handles on the shared file wrote into the one copy and read it back.
    EXPECT_EQ(files_seen.shared_written[0], 2u);
    EXPECT_EQ(files_seen.shared_written[1], 2u);
    EXPECT_EQ(files_seen.shared_written[2], 2u);
    EXPECT_STREQ(files_seen.shared_reads[0], "01");
    // Four bytes from offset 2, made of two separate writes, so the reading handle saw both.
    EXPECT_STREQ(files_seen.shared_reads[1], "cdEF");
    EXPECT_STREQ(files_seen.shared_reads[2], "ABcdEF6789");
    EXPECT_STREQ(files_seen.shared_reads[3], "ABcdEF6789");
    EXPECT_EQ(sha1_of(folders.game + "/DATA/SHARED.DAT"), shared_digest);

    EXPECT_EQ(snapshot_tree(folders.game), game_before);
    // Catches files written beside the two folders, and changes to the source of the disc.
    EXPECT_EQ(outside_the_save_folder(folders), outside_before);
    // The complete result. README.OLD has the game's text although README.TXT is still in the game
    // folder, so the rename worked on a copy. KRANX.CFG is a full copy with two bytes replaced at
    // offset 4, and what was written to D: lies under CD. A leftover temporary file would fail the
    // comparison.
    EXPECT_EQ(snapshot_tree(folders.save), (tree{{"CD", "<folder>"},
                                                 {"CD/REPLAY.DAT", "replay"},
                                                 {"DATA", "<folder>"},
                                                 {"DATA/SHARED.DAT", "ABcdEF6789"},
                                                 {"KID.LOG", "kid was here"},
                                                 {"KRANX.CFG", "abcdXXghij"},
                                                 {"README.OLD", "game readme"},
                                                 {"SAVES", "<folder>"},
                                                 {"SAVES/SLOT2.SAV", "slot one"}}));
}

}  // namespace
