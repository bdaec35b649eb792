// The CD audio tracks over Ogg Vorbis files made by sox and oggenc: the table
// of contents against the files' lengths as soxi reports them, and the mixed
// output against sox's own decoding of the files and its measurement of
// frequency and level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "host/dos/cd_audio.h"
#include "host/dos/cd_image.h"
#include "host/dos/dos_state.h"
#include "host/dos/game_pack.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/iso_fixtures.h"
#include "tests/support/log_capture.h"
#include "tests/support/ogg_fixtures.h"
#include "tests/support/sound_files.h"

namespace {

// The first audio track starts at this sector, so the expected positions below are 1000 plus an
// offset within the audio part.
constexpr u32 data_sectors = 1000;

// The tones the tests use, each encoded once per run.
const tone_spec stereo_tone{66150, 2, 440, 1000};     // 1.5 s: 112.5 sectors, so 113
const tone_spec mono_tone{588 * 10 + 1, 1, 2000, 0};  // one frame over 10 sectors: 11
// 44100 frames are exactly 75 sectors of 588, so this track has no silent remainder before the
// next one starts.
const tone_spec low_tone{44100, 2, 300, 300};
const tone_spec loud_tone{8820, 2, 500, 500, 0.9};

// The key is built from all five values of the tone, so two tones share a file only when they are
// equal. The returned reference stays valid as more tones are added, because a std::map does not
// move its elements.
const std::string& cached_tone(const tone_spec& tone) {
    static temp_folders cache;
    static std::map<std::string, std::string> made;
    const std::string key = std::to_string(tone.frames) + "-" + std::to_string(tone.channels) + "-" +
                            std::to_string(tone.left_hz) + "-" + std::to_string(tone.right_hz) + "-" +
                            std::to_string(tone.amplitude);
    auto found = made.find(key);
    if (found != made.end()) return found->second;
    const std::string path = cache.root + "/" + key + ".ogg";
    make_tone_ogg(path, tone);
    return made.emplace(key, path).first->second;
}

// Keyed by the cached file's path, so sox decodes a tone once however many tests compare against
// it. The reference stays valid for the same reason as in cached_tone.
const std::vector<i16>& decoded_tone(const tone_spec& tone) {
    static std::map<std::string, std::vector<i16>> decoded;
    const std::string& path = cached_tone(tone);
    auto found = decoded.find(path);
    if (found == decoded.end()) found = decoded.emplace(path, sox_decode(path)).first;
    return found->second;
}

// A frame's sides as they differ from a reference frame.
int difference(const std::vector<i16>& a, std::size_t frame_a, const std::vector<i16>& b, std::size_t frame_b) {
    // The larger of the left and right differences, so an error on one side alone still counts.
    // Frame indices are doubled because the samples are interleaved.
    return std::max(std::abs(a[2 * frame_a] - b[2 * frame_b]), std::abs(a[2 * frame_a + 1] - b[2 * frame_b + 1]));
}

// stb_vorbis and sox's libvorbis round a little differently.
constexpr int decoder_tolerance = 2;

// How many of count frames, from out's frame `from` and ref's frame `ref_from`
// on, differ by more than the decoders' tolerance.
u32 frames_off(const std::vector<i16>& out, std::size_t from, const std::vector<i16>& ref, std::size_t ref_from,
               std::size_t count, u32 ref_step = 1) {
    // A ref_step of 2 compares output frame i with reference frame 2 * i, which is what output at
    // half the file's rate should hold.
    u32 off = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (difference(out, from + i, ref, ref_from + i * ref_step) > decoder_tolerance) ++off;
    return off;
}

// Both bounds are frames, and `to` is exclusive: 0 and 2000 cover samples 0 to 3999.
bool silent(const std::vector<i16>& frames, std::size_t from, std::size_t to) {
    return std::all_of(frames.begin() + static_cast<long>(2 * from), frames.begin() + static_cast<long>(2 * to),
                       [](i16 s) { return s == 0; });
}

// Each test gets an opened image of exactly data_sectors and a fresh table of contents. Tests add
// their track files before the first cd_toc or play_track, because the table is built once and
// keeps what it found.
class cd_audio_test : public ::testing::Test {
protected:
    temp_folders folders;

    void SetUp() override {
        map_drives(folders.game, folders.save);
        const std::string disc = folders.root + "/disc";
        make_folders(disc);
        write_file(disc + "/README.TXT", "data track");
        const std::string image = folders.game + "/KRANX.ISO";
        make_iso_genisoimage(disc, image);
        // Fixes the length whatever genisoimage wrote, so the sector numbers in the tests do not
        // depend on the tool's padding.
        std::filesystem::resize_file(image, data_sectors * 2048);
        ASSERT_EQ(cd_image_open(image.c_str()), 1);
        ASSERT_EQ(cd_sector_count(), data_sectors);
        reset_cd_audio();
    }
    void TearDown() override {
        reset_cd_audio();
        unmap_drives();
    }

    void add_file(const std::string& name, const tone_spec& tone) {
        std::filesystem::copy_file(cached_tone(tone), folders.game + "/" + name);
    }

    // The mixer's way: chunks of at most 2048 frames added into the buffer.
    static std::vector<i16> mix(u32 frames, u32 rate = 44100, i16 fill = 0) {
        // The last chunk is shorter when the count is no multiple of 2048: 6518 frames go out as
        // three chunks of 2048 and one of 374. A non-zero fill shows how the mixer adds to sound
        // already in the buffer.
        std::vector<i16> out(2 * frames, fill);
        for (u32 done = 0; done < frames; done += 2048)
            mix_cd_audio(out.data() + 2 * done, std::min<u32>(2048, frames - done), rate);
        return out;
    }

    static void play_track(u32 track) {
        // The table must exist before its start and length are read for the call below.
        cd_toc();
        play_cd_audio(cd_table.tracks[track].start_sector, cd_table.tracks[track].length_sectors);
    }

    std::string wav(const std::vector<i16>& frames, u32 rate) {
        // Each call overwrites the same file, so take the measurements of one output before
        // writing the next.
        const std::string path = folders.root + "/out.wav";
        write_wav(path, frames, rate, 2);
        return path;
    }
};

TEST_F(cd_audio_test, table_of_contents_follows_the_data_track_and_the_file_lengths) {
    add_file("KRANX1.OGG", stereo_tone);
    add_file("kranx2.ogg", mono_tone);  // names are matched ignoring case
    add_file("KRANX4.OGG", low_tone);   // after the gap at KRANX3: not a track
    ASSERT_EQ(soxi_samples(folders.game + "/KRANX1.OGG"), stereo_tone.frames);
    ASSERT_EQ(soxi_samples(folders.game + "/kranx2.ogg"), mono_tone.frames);

    log_capture log;
    cd_toc();
    // KRANXn.OGG becomes track n + 1, since track 1 is the data track. The numbering ends at the
    // first absent file, which leaves KRANX4.OGG out here.
    EXPECT_EQ(cd_table.last_track, 3u);
    EXPECT_EQ(cd_table.data_sectors, data_sectors);
    EXPECT_EQ(cd_table.tracks[1].start_sector, 0u);
    EXPECT_EQ(cd_table.tracks[1].path[0], 0);
    EXPECT_EQ(cd_table.tracks[2].start_sector, 1000u);
    EXPECT_EQ(cd_table.tracks[2].length_sectors, 113u);
    EXPECT_EQ(cd_table.tracks[2].path, folders.game + "/KRANX1.OGG");
    EXPECT_EQ(cd_table.tracks[3].start_sector, 1113u);
    EXPECT_EQ(cd_table.tracks[3].length_sectors, 11u);
    EXPECT_EQ(cd_table.tracks[3].path, folders.game + "/kranx2.ogg");
    EXPECT_EQ(cd_table.total_sectors, 1124u);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"CD: 3 tracks, 1124 sectors"});

    // Built once, until the next reset.
    add_file("KRANX3.OGG", mono_tone);
    // The new file closes the gap, but the table still shows three tracks. After the reset
    // KRANX3.OGG adds 11 sectors as track 4 and KRANX4.OGG adds 75 as track 5, so 1124 becomes
    // 1210.
    cd_toc();
    EXPECT_EQ(cd_table.last_track, 3u);
    reset_cd_audio();
    cd_toc();
    EXPECT_EQ(cd_table.last_track, 5u);
    EXPECT_EQ(cd_table.total_sectors, 1124u + 11 + 75);
    EXPECT_TRUE(log.contains("CD: 5 tracks, 1210 sectors"));
}

TEST_F(cd_audio_test, a_disc_without_audio_files_has_the_data_track_alone) {
    log_capture log;
    cd_toc();
    EXPECT_EQ(cd_table.last_track, 1u);
    EXPECT_EQ(cd_table.total_sectors, data_sectors);
    EXPECT_TRUE(log.contains("CD: 1 tracks, 1000 sectors"));
    // Asks for more than the disc holds; the end of the range is cut back to the disc's last
    // sector.
    play_cd_audio(0, 5000);
    EXPECT_EQ(cd_audio.play_end_sector, data_sectors);
    const std::vector<i16> out = mix(2000);
    EXPECT_TRUE(silent(out, 0, 2000));  // the data track plays silence
}

TEST_F(cd_audio_test, unusable_files_are_tracks_of_length_zero_that_never_hold_up_the_others) {
    add_file("KRANX1.OGG", low_tone);
    const std::string whole = read_file(cached_tone(stereo_tone));
    // The beginning of this stream is intact, so it takes more than a look at the start of the
    // file to find it unusable.
    write_file(folders.game + "/KRANX2.OGG", whole.substr(0, whole.size() * 2 / 3));  // cut off mid-stream
    write_file(folders.game + "/KRANX3.OGG", "");
    write_file(folders.game + "/KRANX4.OGG", "RIFF....WAVEfmt this is no Ogg stream at all");
    add_file("KRANX5.OGG", mono_tone);

    log_capture log;
    cd_toc();
    ASSERT_EQ(cd_table.last_track, 6u);
    // KRANX1.OGG fills sectors 1000 to 1074. Tracks 3 to 5 have no length, so they and track 6 all
    // start at 1075.
    const u32 after_first = 1000 + 75;
    for (u32 t = 3; t <= 6; ++t) EXPECT_EQ(cd_table.tracks[t].start_sector, after_first) << t;
    for (u32 t = 3; t <= 5; ++t) EXPECT_EQ(cd_table.tracks[t].length_sectors, 0u) << t;
    EXPECT_EQ(cd_table.tracks[6].length_sectors, 11u);
    // Each unusable file is named once.
    for (const char* name : {"KRANX2.OGG", "KRANX3.OGG", "KRANX4.OGG"}) {
        const auto n = std::count_if(log.lines().begin(), log.lines().end(),
                                     [&](const std::string& l) { return l.find(name) != std::string::npos; });
        EXPECT_EQ(n, 1) << name;
    }
    // One line for each of the three unusable files and one for the table itself.
    EXPECT_EQ(log.lines().size(), 4u);

    // Played through, the first track runs straight into KRANX5.OGG.
    play_cd_audio(1000, 100);
    const std::vector<i16> out = mix(86 * 588 + 100);
    EXPECT_EQ(cd_audio.playing, 0);
    const std::vector<i16>& first = decoded_tone(low_tone);
    const std::vector<i16>& last = decoded_tone(mono_tone);
    // Output lags by one frame, so frame i of the file is heard at i + 1. The count of 44099 stops
    // just before output frame 44100, where the last sample of this track meets the start of the
    // next.
    EXPECT_EQ(frames_off(out, 1, first, 0, 44099), 0u);
    EXPECT_EQ(frames_off(out, 75 * 588 + 1, last, 0, mono_tone.frames - 1), 0u);
    EXPECT_TRUE(silent(out, 86 * 588, 86 * 588 + 100));
}

TEST_F(cd_audio_test, a_track_file_gone_after_the_table_plays_silence_to_its_end) {
    add_file("KRANX1.OGG", mono_tone);
    cd_toc();
    // The table keeps the track's 11 sectors after the file is gone, so the position must still
    // advance through them and end at sector 1011.
    std::filesystem::remove(folders.game + "/KRANX1.OGG");
    play_track(2);
    const std::vector<i16> out = mix(11 * 588 + 50);
    EXPECT_TRUE(silent(out, 0, 11 * 588 + 50));
    EXPECT_EQ(cd_audio.playing, 0);
    EXPECT_EQ(cd_audio.position, u64{1011} * 588);
}

TEST_F(cd_audio_test, tracks_play_from_a_built_in_pack) {
    static std::vector<u8> pack;  // the pack's bytes stay alive while it is registered
    pack = build_pack({{"KRANX1.OGG", read_file(cached_tone(mono_tone)), 0, 0}});
    ASSERT_EQ(pack_open(pack.data(), pack.size()), 1);
    // Track paths are built from the game folder, so this name sends the search for KRANX1.OGG
    // into the registered pack.
    std::snprintf(game_folder_path, sizeof game_folder_path, "<built-in>");
    cd_toc();
    ASSERT_EQ(cd_table.last_track, 2u);
    EXPECT_STREQ(cd_table.tracks[2].path, "<built-in>/KRANX1.OGG");
    EXPECT_EQ(cd_table.tracks[2].length_sectors, 11u);
    play_track(2);
    const std::vector<i16> out = mix(mono_tone.frames + 1);
    EXPECT_EQ(frames_off(out, 1, decoded_tone(mono_tone), 0, mono_tone.frames), 0u);
}

TEST_F(cd_audio_test, output_at_44100_is_the_decoded_stream_one_frame_late) {
    add_file("KRANX1.OGG", stereo_tone);
    play_track(2);
    // One frame more than the file holds, because the delay pushes the file's last frame to output
    // index 66150.
    const std::vector<i16> out = mix(stereo_tone.frames + 1);
    const std::vector<i16>& ref = decoded_tone(stereo_tone);
    ASSERT_EQ(ref.size(), 2u * stereo_tone.frames);
    EXPECT_EQ(difference(out, 0, std::vector<i16>{0, 0}, 0), 0);
    EXPECT_EQ(frames_off(out, 1, ref, 0, stereo_tone.frames), 0u);

    const std::string file = wav(out, 44100);
    const sox_stats left = sox_stat(file, 1), right = sox_stat(file, 2);
    EXPECT_NEAR(left.rough_frequency, 440, 10);
    EXPECT_NEAR(right.rough_frequency, 1000, 20);
    // A sine of amplitude 0.5 has an RMS level of 0.5 / sqrt(2), about 0.354.
    EXPECT_NEAR(left.rms_amplitude, 0.5 / std::sqrt(2.0), 0.02);
    EXPECT_NEAR(right.rms_amplitude, 0.5 / std::sqrt(2.0), 0.02);
}

TEST_F(cd_audio_test, a_mono_track_sounds_on_both_sides) {
    add_file("KRANX1.OGG", mono_tone);
    play_track(2);
    const std::vector<i16> out = mix(mono_tone.frames + 1);
    for (u32 i = 0; i < mono_tone.frames; ++i) ASSERT_EQ(out[2 * i], out[2 * i + 1]) << i;
    const sox_stats m = sox_stat(wav(out, 44100), 2);
    EXPECT_NEAR(m.rough_frequency, 2000, 40);
    EXPECT_NEAR(m.rms_amplitude, 0.5 / std::sqrt(2.0), 0.02);
}

TEST_F(cd_audio_test, output_at_22050_takes_every_second_frame) {
    add_file("KRANX1.OGG", stereo_tone);
    play_track(2);
    const u32 frames = stereo_tone.frames / 2;
    const std::vector<i16> out = mix(frames, 22050);
    // The comparison starts at output frame 0: at this rate the first frame heard is already the
    // file's first, without the delay seen at 44100.
    EXPECT_EQ(frames_off(out, 0, decoded_tone(stereo_tone), 0, frames, 2), 0u);
    const sox_stats left = sox_stat(wav(out, 22050), 1);
    EXPECT_NEAR(left.rough_frequency, 440, 10);
}

TEST_F(cd_audio_test, playing_from_the_middle_of_a_track_seeks_into_its_file) {
    add_file("KRANX1.OGG", stereo_tone);
    cd_toc();
    // Sector 1050 lies 50 sectors into the track, so the sound must start at frame 50 * 588 =
    // 29400 of the file.
    play_cd_audio(1000 + 50, 20);
    const std::vector<i16> out = mix(20 * 588 + 1);
    // The range's last frame would be heard one frame later, after its end.
    EXPECT_EQ(frames_off(out, 1, decoded_tone(stereo_tone), 50 * 588, 20 * 588 - 1), 0u);
    EXPECT_TRUE(silent(out, 20 * 588, 20 * 588 + 1));
}

TEST_F(cd_audio_test, a_play_range_runs_across_tracks_and_ends_by_itself) {
    add_file("KRANX1.OGG", stereo_tone);
    add_file("KRANX2.OGG", mono_tone);
    cd_toc();
    play_cd_audio(1000 + 100, 20);  // the last 13 sectors of track 2, then 7 of track 3
    const std::vector<i16> out = mix(20 * 588 + 500);
    EXPECT_EQ(cd_audio.playing, 0);
    // 66150 - 58800 leaves 7350 frames of track 2, which is 12.5 sectors of the 13 that the table
    // gives it.
    EXPECT_EQ(frames_off(out, 1, decoded_tone(stereo_tone), 100 * 588, stereo_tone.frames - 100 * 588), 0u);
    // Track 2 ends half a sector before track 3 begins: silence between.
    const u32 gap_start = 1 + stereo_tone.frames - 100 * 588, track3 = 13 * 588 + 1;
    // Silence runs from output frame 7351 up to 7645, 294 frames or half a sector. Track 3 must
    // wait for its own sector and not follow the last sample directly.
    EXPECT_TRUE(silent(out, gap_start, track3));
    EXPECT_EQ(frames_off(out, track3, decoded_tone(mono_tone), 0, 7 * 588 - 1), 0u);
    EXPECT_TRUE(silent(out, 20 * 588, 20 * 588 + 500));  // nothing from the end on
}

TEST_F(cd_audio_test, pause_holds_the_position_and_resume_goes_on_from_it) {
    add_file("KRANX1.OGG", stereo_tone);
    play_track(2);
    std::vector<i16> heard = mix(1000);
    pause_cd_audio();
    const u64 held = cd_audio.position;
    EXPECT_TRUE(silent(mix(3000), 0, 3000));
    EXPECT_EQ(cd_audio.position, held);
    resume_cd_audio();
    const std::vector<i16> rest = mix(1000);
    heard.insert(heard.end(), rest.begin(), rest.end());
    // The two pieces are joined and compared as one run, so a frame lost or repeated at the pause
    // would shift the rest. 1999 is the 2000 frames mixed less the silent first one.
    EXPECT_EQ(frames_off(heard, 1, decoded_tone(stereo_tone), 0, 1999), 0u);

    // Unlike a pause, a stop gives up the range: the resume below must leave playback off.
    stop_cd_audio();
    EXPECT_TRUE(silent(mix(500), 0, 500));
    resume_cd_audio();
    EXPECT_EQ(cd_audio.playing, 0);
}

TEST_F(cd_audio_test, volumes_scale_each_side) {
    add_file("KRANX1.OGG", stereo_tone);
    play_track(2);
    const std::vector<i16> full = mix(stereo_tone.frames);
    // Starts the track over so that both mixes cover the same frames and can be compared sample by
    // sample.
    play_track(2);
    cd_audio.cd_volume_levels[0] = 0;
    cd_audio.cd_volume_levels[1] = 128;
    const std::vector<i16> scaled = mix(stereo_tone.frames);
    for (u32 i = 0; i < stereo_tone.frames; ++i) {
        ASSERT_EQ(scaled[2 * i], 0) << i;
        // No tolerance is needed, since both sides come from the same decoder. The division
        // truncates toward zero: 1000 becomes 501 and -1000 becomes -501.
        ASSERT_EQ(scaled[2 * i + 1], full[2 * i + 1] * 128 / 255) << i;
    }
    const sox_stats right = sox_stat(wav(scaled, 44100), 2);
    EXPECT_NEAR(right.rms_amplitude, 0.5 / std::sqrt(2.0) * 128 / 255, 0.01);
    EXPECT_NEAR(right.rough_frequency, 1000, 20);
}

TEST_F(cd_audio_test, the_sum_with_the_buffer_is_clipped_not_wrapped) {
    add_file("KRANX1.OGG", loud_tone);
    play_track(2);
    const std::vector<i16> alone = mix(loud_tone.frames);
    play_track(2);
    // With 20000 already in the buffer, a sample above 12767 passes the 16-bit limit. The tone
    // peaks near 29490, so the lowest sums stay around -9490 and the upper bound alone is put to
    // the test.
    const std::vector<i16> added = mix(loud_tone.frames, 44100, 20000);
    u32 clipped = 0;
    for (std::size_t i = 0; i < alone.size(); ++i) {
        const int sum = 20000 + alone[i];
        ASSERT_EQ(added[i], std::min(sum, 32767)) << i;
        if (sum > 32767) ++clipped;
    }
    // Makes sure that the limit was really reached often; without this a quiet tone would pass the
    // loop above.
    EXPECT_GT(clipped, 1000u);
}

}  // namespace
