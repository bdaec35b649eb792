#pragma once
// The test base of the AVI engine's reading side: the player fixture with C:
// mapped onto temporary folders (the real run-time library and DOS read the
// movie files), the engine's four-character codes in guest memory as the
// program holds them, a slot memory budget, and doubles for the callees that
// live elsewhere: player_alloc_conventional (paragraphs handed out upwards
// from conventional_base up to the VGA window), seek_to_frame (as the playback loop positions the
// engine), mono_print, and the main program's two audio callbacks.
#include <string>
#include <vector>

#include "player/main/entries.h"
#include "player/screen/entries.h"
#include "tests/player/main/avi_writer.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/game_fixture.h"

constexpr u32 conventional_base = 0x20000, conventional_end = 0xA0000;
constexpr u32 movie_name_address = 0x3000;
constexpr u32 default_slot_budget = 1000000;

class avi_read_fixture : public player_fixture {
protected:
    avi_read_fixture();
    void SetUp() override;
    void TearDown() override;

    // Saves the movie as C:\MOVIE.AVI (or the name given) and returns the path's DOS form.
    std::string save_movie(const std::vector<u8>& bytes, const std::string& name = "MOVIE.AVI");
    // open_avi on the DOS path; EAX.
    u32 open_movie(const std::string& dos_path = "C:\\MOVIE.AVI");
    // True when the DOS handle names an open file.
    bool handle_open(u32 handle);
    // rt_tell on the handle.
    u32 position(u32 handle);

    // The ring as open_avi leaves it, without open_avi: the file opened and
    // standing at its first record, the main header copied, `slots` slots of
    // the record size and the fill pattern set.
    void set_up_ring(const avi_file& file, u32 slots, u32 fill_pattern);
    u32 slot(u32 s) const;
    u32 slot_stride = 0;

    temp_folders folders;
    // Allocations fail from this call on (counted from 0).
    u32 failing_allocation = ~0u;
    std::vector<u32> allocation_sizes;
    u32 next_conventional = conventional_base;
    u32 conventional_limit = conventional_end;
    u32 open_callback_result = 1;
    recording_double alloc_conventional;
    recording_double seek;
    recording_double mono;
    recording_double open_callback;
    recording_double close_callback;
};

// The guest's four-character codes; the codec's handler and compression
// codes are the writer's defaults unless given.
void write_avi_codes(const std::string& handler = "KRNX", const std::string& compression = "KRNX");
