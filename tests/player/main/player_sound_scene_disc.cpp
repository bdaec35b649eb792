/*
 * Builds the CD that the sound scene plays and supplies the reference for what the sound card
 * received. The constructor makes a tone, puts it into the disc's movie and keeps a copy of that
 * movie outside the image. start_run checks those results before it opens the CD, so a failed
 * build shows up there and not in the constructor. After the run, file_audio gives the movie's
 * sound for comparison with the played bytes.
 */
#include "tests/player/main/player_sound_scene_disc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "tests/player/main/scene_movie.h"
#include "tests/player/player_image.h"
#if !defined(_WIN32)
#include "tests/player/player_image_cd.h"
#endif
#include "tests/support/picture_files.h"
#include "tests/support/shell_commands.h"

player_sound_scene_disc::player_sound_scene_disc(const std::string& name) : folder(make_test_folder(name)) {
#if defined(_WIN32)
    const char* tone_path = std::getenv("KRANX_PLAYER_SCENE_TONE");
    const char* image_path = std::getenv("KRANX_PLAYER_SCENE_CD");
    if (tone_path) tone = load_bytes(tone_path);
    if (image_path) save_bytes(image(), load_bytes(image_path));
#else
    const std::string tone_path = folder + "/tone.raw";
    if (run_command(sound_scene_tone_command(tone_path)) == 0) tone = load_bytes(tone_path);
    const std::map<std::string, std::string> files = sound_scene_disc_files(make_scene_movie(), tone);
    write_file(folder + "/movie.avi", files.at("FMV/SOUND.AVI"));
    make_player_cd(folders.game, files);
#endif
}

// ffmpeg decodes the copied movie to unsigned 8-bit samples, a reading of the file independent of
// the player's. A failed command gives an empty vector.
std::vector<u8> player_sound_scene_disc::file_audio() const {
#if defined(_WIN32)
    return tone;
#else
    const std::string out = folder + "/audio.u8";
    if (run_command("ffmpeg -v error -y -i " + shell_quote(folder + "/movie.avi") + " -map 0:a -f u8 " +
                    shell_quote(out)) != 0)
        return {};
    return load_bytes(out);
#endif
}

::testing::AssertionResult player_sound_scene_disc::start_run() const {
    if (!file_exists(image())) return ::testing::AssertionFailure() << "no CD image of the scene";
    if (tone.size() != sound_scene::frames * sound_scene::record_bytes)
        return ::testing::AssertionFailure() << "sox made no tone";
    if (!start_player_run(folders.game, folders.save))
        return ::testing::AssertionFailure() << "the CD image does not open";
    return ::testing::AssertionSuccess();
}

void expect_file_audio_after_silence(const std::vector<u8>& played, const std::vector<u8>& audio) {
    // 0x80 is the zero level of unsigned 8-bit sound, so the audio itself must not begin with it.
    const auto first_sound = std::find_if(played.begin(), played.end(), [](u8 b) { return b != 0x80; });
    ASSERT_NE(first_sound, played.end()) << "the card got no sound";
    const std::vector<u8> sound(first_sound, played.end());
    // The tail may be missing up to a quarter: of 1000 bytes, 750 are enough.
    EXPECT_GE(sound.size(), audio.size() * 3 / 4);
    const std::size_t compared = std::min(sound.size(), audio.size());
    EXPECT_TRUE(std::equal(audio.begin(), audio.begin() + static_cast<long>(compared), sound.begin()))
        << "the first " << compared << " bytes after the silence are the file's";
}
