#pragma once
// The silent movie of the player's end-to-end scene: 30 frames of 160 x 100
// at 15 per second, made by the codec's reference encoder from pictures of
// palette indices 1 to 100. It uses all four frame types with blocks of 8 and
// of 4 pixels, a palette in every fifth frame, the split DAC and two frame
// buffers. Beside the file it keeps what the viewer should see: each frame's
// picture and the palette in effect when it is shown.
//
//   const scene_movie movie = make_scene_movie();
//   save_bytes(path, movie.file.bytes);
//   const std::vector<u32> screen = expected_screen(movie, 7);
#include <map>
#include <string>
#include <vector>

#include "host/core/types.h"
#include "tests/player/main/avi_writer.h"

struct scene_movie {
    static constexpr u32 frames = 30, width = 160, height = 100, colours = 100;
    static constexpr u32 frames_per_second = 15;
    avi_movie avi;  // what the file is written from
    avi_file file;
    std::vector<std::vector<u8>> pictures;  // per frame: 320-byte rows, the picture at the top left
    std::vector<std::vector<u8>> palettes;  // per frame: the palette shown, 3 bytes of 0-255 per colour
    std::vector<u32> types, block_sizes;    // per frame
    std::vector<bool> has_palette;          // per frame
};

scene_movie make_scene_movie();

// The files of the scene's CD beside FMV/ZUZI.EXE, by their path on the
// disc: the movie as TEST.AVI, copies refused for their headers (a picture
// wider or taller than the screen, no frames, a record size of 0 or above
// 65535, a stream list of 3 bytes, a JUNK chunk before the movie list, a
// RIFX form) and CUT.AVI, which ends after its twelfth record.
std::map<std::string, std::string> scene_disc_files(const scene_movie& movie);

// The 320 x 200 screen (0x00RRGGBB, rows top first) that frame k should
// give: the picture centred, each index n shown in colour n - 1 of its
// palette through the gamma table of exponent 1 (a component c reaches the
// DAC as c / 4), black around it; six-bit DAC values widen as the VGA's
// output does (v << 2 | v >> 4).
std::vector<u32> expected_screen(const scene_movie& movie, u32 k);

// The movie of the scene with sound: the silent movie's frames over 40
// records (frames 30-39 are frames 0-9 again, which decode alike), each with
// 1470 bytes of 8-bit mono sound at 22050 Hz, a tone of 500 Hz made by sox
// (the command line below; the Windows side runs the same one in
// make_player_scene_cd.sh). On the disc as FMV/SOUND.AVI, and as SOUND16.AVI
// and STEREO.AVI with the tone's bytes declared as 16-bit mono and as 8-bit
// stereo sound, twice the bytes a record.
namespace sound_scene {
constexpr u32 frames = 40, sample_rate = 22050, record_bytes = 1470, tone_hz = 500;
}
// The tone of a number of records.
std::string sound_scene_tone_command(const std::string& raw_path, u32 frames = sound_scene::frames);
// A movie of the frames over that many records, the tone cut into their
// sound chunks (repeated if short), declared with the sound format given.
avi_movie sound_scene_avi(const scene_movie& movie, const std::vector<u8>& tone, u32 frames, u16 bits = 8,
                          u16 channels = 1);
std::map<std::string, std::string> sound_scene_disc_files(const scene_movie& movie, const std::vector<u8>& tone);
