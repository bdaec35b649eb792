#pragma once
// Doubles of game/main's callees that the folder's tests share: a trace of the
// callees in call order, the clock freeze stack, the CD audio player with its
// volume (a model, or the real player watched), and load_file reading whole files through int 21h.
#include <memory>
#include <string>
#include <vector>

#include "tests/support/dos_fixtures.h"
#include "tests/support/game_fixture.h"

// Recording doubles that also note their names, in call order, in one list.
class call_trace {
public:
    // The double's behaviour runs after the name is noted.
    recording_double& watch(recompiled_fn& slot, const std::string& name, u32 stack_argument_bytes = 0,
                            recording_double::behaviour run = {});
    // Notes the name and runs the real function of the slot (a pass_through),
    // then `after` with the registers the function left.
    pass_through& pass(recompiled_fn& slot, const std::string& name, recording_double::behaviour after = {});
    const std::vector<std::string>& names() const { return names_; }
    // The names noted since the given count, and the count of one name.
    std::vector<std::string> names_from(std::size_t first) const;
    u32 count(const std::string& name) const;
    void note(const std::string& name) { names_.push_back(name); }
    // Every double taken off its slot again, the real functions back.
    void clear() {
        doubles_.clear();
        passes_.clear();
    }

private:
    std::vector<std::unique_ptr<recording_double>> doubles_;
    std::vector<std::unique_ptr<pass_through>> passes_;
    std::vector<std::string> names_;
};

// freeze_game_clock and resume_game_clock over the game clock at 0x6335e4:
// a freeze keeps the clock, a resume puts the kept value back.
struct clock_freeze_model {
    std::vector<u32> stack;
    u32 deepest = 0;
    u32 unbalanced_resumes = 0;
};
void watch_clock_freeze(call_trace& trace, clock_freeze_model& model);

// What the tests see of the CD audio player of the sound driver: one volume
// for both channels (0..255), the tracks played, paused and halted.
struct cd_player_model {
    u32 volume = 255;
    std::vector<u32> volumes_set;
    std::vector<u32> tracks_played;
    bool playing = false;
    bool paused = false;
};
// The real player watched: its operations noted in the trace and run; the
// volume is the drive's (output channel 0), the tracks those the player
// started, playing while the drive plays, paused the player's flag.
void watch_real_cd_player(call_trace& trace, cd_player_model& model);
// The real player set up over the real CD-ROM extension as the game's start
// does (cd_init on fresh CD audio and DPMI memory), for tests that need no
// audio tracks: the drive answers, keeps its volume and pauses.
void start_real_cd_player();
// The drive's volume of both front channels, as a reset or a drive keeps it.
void set_drive_volume(cd_player_model& model, u32 volume);

// load_file (EAX = name, EDX = destination) as the real one does for a plain
// file: int 21h open, one read of the whole file, close; a file that does not
// open fails the test. Drive C: must be mapped. Each load is noted with the
// guest address of its name and its destination.
struct file_load {
    u32 name;
    u32 buffer;
    bool operator==(const file_load&) const = default;
};
void watch_load_file(call_trace& trace, std::vector<file_load>& loads);

// The game fixture with C: mapped onto a temporary game folder: add_file puts
// a synthetic file there and its DOS name into guest memory at the address
// the game keeps the name at.
class game_folder_test : public game_fixture {
protected:
    void SetUp() override;
    void TearDown() override;
    void add_file(u32 name_address, const std::string& bytes);
    // The DOS name add_file gives the file named at an address.
    static std::string file_name(u32 name_address);

    temp_folders folders;
};
