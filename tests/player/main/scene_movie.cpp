/*
 * Makes the player's test movies in memory and works out what the screen should show for them.
 * make_scene_movie draws pictures from a seeded generator, encodes them against a model of the
 * decoder's two buffers, and keeps pictures and palettes beside the written file. The disc
 * functions derive further files from that result, by patching bytes or by giving the same encoded
 * frames a sound stream. expected_screen works from the kept pictures and palettes, not from the
 * file. Pictures are rows frame_row bytes apart with palette indices from 1 up.
 */
#include "tests/player/main/scene_movie.h"

#include <random>
#include <utility>

#include "player/main/avi_header_block.h"
#include "tests/player/codec/reference_encoder.h"
#include "tests/player/player_image.h"

namespace {

// Flags or'ed together into the second word of the codec header in make_scene_movie.
constexpr u32 split_dac = 0x10, two_buffers = 0x04;
// The centred picture starts at column (320 - 160) / 2 = 80 and row (200 - 100) / 2 = 50.
constexpr u32 picture_x = (320 - scene_movie::width) / 2, picture_y = (200 - scene_movie::height) / 2;

// Built from a pair of iterators, so zero bytes in the file do not end the string.
std::string text_of(const std::vector<u8>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Works on a copy, so one movie can give many files that differ from it in a single value. The
// offset counts from the start of the file.
std::string patched(const avi_file& file, u32 offset, u32 value) {
    std::vector<u8> bytes = file.bytes;
    patch32(bytes, offset, value);
    return text_of(bytes);
}

// Folds a value into 1 to 100: 0 gives 1, 99 gives 100, 100 gives 1 again and 255 gives 56. Index
// 0 must not occur, because expected_screen looks up colour n - 1.
u8 index_of(u32 value) { return static_cast<u8>(1 + value % scene_movie::colours); }

// Uniform rectangles of random colours over the picture.
void add_patches(std::mt19937& random, std::vector<u8>& picture, u32 count) {
    // Patches may overlap, a later one covering an earlier one. The draws come from the generator
    // shared by the whole movie, so one draw more or less here changes what follows it.
    std::uniform_int_distribution<u32> x_of(0, scene_movie::width - 1), y_of(0, scene_movie::height - 1),
        size_of(3, 30), colour_of(1, scene_movie::colours);
    for (u32 n = 0; n < count; ++n) {
        const u32 x0 = x_of(random), y0 = y_of(random), w = size_of(random), h = size_of(random);
        const u8 colour = static_cast<u8>(colour_of(random));
        // Cut off at the picture's edges: a patch 30 wide at column 150 ends at column 159 and
        // does not run on into the unused part of the row.
        for (u32 y = y0; y < std::min(y0 + h, scene_movie::height); ++y)
            for (u32 x = x0; x < std::min(x0 + w, scene_movie::width); ++x) picture[y * frame_row + x] = colour;
    }
}

// A picture of fills, noise and repeated areas, in palette indices.
std::vector<u8> fresh_picture(std::mt19937& random) {
    // Equal values stay equal under index_of, so the fills and repeated areas of the random
    // picture survive the folding.
    std::vector<u8> picture = random_picture(random, scene_movie::width, scene_movie::height);
    for (u32 y = 0; y < scene_movie::height; ++y)
        for (u32 x = 0; x < scene_movie::width; ++x) picture[y * frame_row + x] = index_of(picture[y * frame_row + x]);
    return picture;
}

// The picture moved one pixel right, the new first column fresh.
std::vector<u8> moved_picture(std::mt19937& random, const std::vector<u8>& from) {
    // Column 0 has no left neighbour, and reading x - 1 there would reach into the row above, or
    // before the buffer in row 0. It therefore takes one random colour per row.
    std::uniform_int_distribution<u32> colour_of(1, scene_movie::colours);
    std::vector<u8> picture(frame_bytes, 0);
    for (u32 y = 0; y < scene_movie::height; ++y)
        for (u32 x = 0; x < scene_movie::width; ++x)
            picture[y * frame_row + x] = x == 0 ? static_cast<u8>(colour_of(random)) : from[y * frame_row + x - 1];
    return picture;
}

}  // namespace

scene_movie make_scene_movie() {
    scene_movie movie;
    // The fixed seed makes the movie the same from run to run with the same standard library; the
    // distributions may give other numbers in another one.
    std::mt19937 random(34);
    std::uniform_int_distribution<u32> byte_of(0, 255);
    // The decoder's two buffers as it sees them: frame k is written into
    // buffer k mod 2, the other holding frame k - 1.
    std::vector<u8> buffers[2] = {std::vector<u8>(frame_bytes, 0), std::vector<u8>(frame_bytes, 0)};
    // Lives across the loop, so a frame without a palette records the one last set. Frame 0 brings
    // a palette, so there is one from the start.
    std::vector<u8> palette;
    avi_movie avi;
    avi.width = scene_movie::width;
    avi.height = scene_movie::height;
    avi.frame_scale = 1;
    avi.frame_rate = scene_movie::frames_per_second;
    avi.handler = player_image::codec_handler;
    avi.compression = player_image::codec_compression;
    avi.codec_header = {0, split_dac | two_buffers, 0, scene_movie::colours};
    for (u32 k = 0; k < scene_movie::frames; ++k) {
        // Both buffers are filled whole first; then the four types in turn,
        // with blocks of 4 on every third frame and of 8 on the others.
        const u32 type = k < 2 ? 1 : 1 + k % 4;
        // Types repeat every 4 frames and sizes every 3, so 12 frames in a row after the first two
        // pair each type with both sizes. Frame 6, for example, has type 3 and blocks of 4.
        const u32 side = k < 2 || k % 3 == 0 ? 4 : 8;
        const bool with_palette = k % 5 == 0;
        std::vector<u8>& current = buffers[k % 2];
        // k + 1 has the same parity as k - 1 and does not wrap below zero at frame 0.
        const std::vector<u8>& previous = buffers[(k + 1) % 2];
        std::vector<u8> picture;
        block_kind kind = block_kind::fill;
        switch (type) {
            case 1: picture = fresh_picture(random); break;
            case 2:  // what the buffer holds from two frames before, partly kept
                kind = block_kind::fill_or_keep;
                // Starting from the buffer's own content leaves the blocks that no patch touches
                // equal to it, which gives the encoder something to keep.
                picture = current;
                add_patches(random, picture, 6);
                break;
            case 3:
                kind = block_kind::copy_current;
                picture = fresh_picture(random);
                break;
            // Type 4, the one value of 1 + k % 4 left over.
            default:
                kind = block_kind::copy_previous;
                picture = moved_picture(random, previous);
                add_patches(random, picture, 2);
                break;
        }
        // Blocks of 8 cover 96 of the 100 rows: the last four keep what the
        // buffer holds.
        for (u32 y = scene_movie::height / side * side; y < scene_movie::height; ++y)
            for (u32 x = 0; x < scene_movie::width; ++x) picture[y * frame_row + x] = current[y * frame_row + x];
        // Has to follow the copying of the last rows, so that the picture kept for comparison
        // agrees with the buffer there. No other statement in the loop changes the buffers, so
        // carrying a frame over to later ones rests on this call.
        const std::vector<u8> blocks =
            encode_blocks(kind, side, scene_movie::width, scene_movie::height, picture, current, &previous);
        std::vector<u8> frame_palette;
        if (with_palette) {
            for (u32 i = 0; i < 3 * scene_movie::colours; ++i)
                frame_palette.push_back(static_cast<u8>(byte_of(random)));
            palette = frame_palette;
        }
        avi.frames.push_back(frame_bytes_of(type, with_palette ? &frame_palette : nullptr, side, blocks));
        movie.pictures.push_back(picture);
        movie.palettes.push_back(palette);
        movie.types.push_back(type);
        movie.block_sizes.push_back(side);
        movie.has_palette.push_back(with_palette);
    }
    // Written before the move below empties avi, which sound_scene_avi later takes its frames
    // from.
    movie.file = write_avi(avi);
    movie.avi = std::move(avi);
    return movie;
}

std::map<std::string, std::string> scene_disc_files(const scene_movie& movie) {
    const avi_file& file = movie.file;
    const u32 header = file.main_header;
    std::vector<u8> junk = file.bytes;
    insert_bytes(junk, file.movie_list, chunk_bytes("JUNK", std::vector<u8>(24, 0)), {0});
    std::vector<u8> rifx = file.bytes;
    patch_code(rifx, 0, "RIFX");
    // The refused sizes are the first ones past the limit: 321, 201 and 10000h. CUT.AVI stops
    // where record 12 begins, so records 0 to 11 are whole.
    return {{"FMV/TEST.AVI", text_of(file.bytes)},
            {"FMV/WIDE.AVI", patched(file, header + main_header_fields::width, 321)},
            {"FMV/TALL.AVI", patched(file, header + main_header_fields::height, 201)},
            {"FMV/NOFRAME.AVI", patched(file, header + main_header_fields::total_frames, 0)},
            {"FMV/NOREC.AVI", patched(file, header + main_header_fields::suggested_buffer_size, 0)},
            {"FMV/BIGREC.AVI", patched(file, header + main_header_fields::suggested_buffer_size, 0x10000)},
            {"FMV/SHORTSTR.AVI", patched(file, file.video_stream_list + 4, 3)},
            {"FMV/JUNK.AVI", text_of(junk)},
            {"FMV/RIFX.AVI", text_of(rifx)},
            {"FMV/CUT.AVI", std::string(file.bytes.begin(), file.bytes.begin() + file.record(12))}};
}

std::vector<u32> expected_screen(const scene_movie& movie, u32 k) {
    const auto widen = [](u32 v) { return v << 2 | v >> 4; };
    std::vector<u32> screen(320 * 200, 0);
    const std::vector<u8>& palette = movie.palettes.at(k);
    for (u32 y = 0; y < scene_movie::height; ++y)
        for (u32 x = 0; x < scene_movie::width; ++x) {
            const u32 n = movie.pictures.at(k)[y * frame_row + x];
            u32 colour = 0;
            // Red comes first and ends in the highest byte. A component of 200 becomes 50 in six
            // bits and widens to 200 | 3 = 203; 255 becomes 63 and widens to 255.
            for (u32 c = 0; c < 3; ++c) colour = colour << 8 | widen(palette.at(3 * (n - 1) + c) >> 2);
            screen[(picture_y + y) * 320 + picture_x + x] = colour;
        }
    return screen;
}

// One byte per sample, so the length is 40 * 1470 = 58800 samples by default. Dithering is off
// (-D) to keep the bytes the same from run to run.
std::string sound_scene_tone_command(const std::string& raw_path, u32 frames) {
    const std::string rate = std::to_string(sound_scene::sample_rate);
    // Started a quarter period in, so that the first byte is not silence.
    return "sox -D -r " + rate + " -n -r " + rate + " -b 8 -e unsigned-integer -c 1 -t raw '" + raw_path + "' synth " +
           std::to_string(frames * sound_scene::record_bytes) + "s sine " + std::to_string(sound_scene::tone_hz) +
           " 0 25 vol 0.8";
}

avi_movie sound_scene_avi(const scene_movie& movie, const std::vector<u8>& tone, u32 frames, u16 bits, u16 channels) {
    avi_movie avi = movie.avi;
    avi.frames.clear();
    // Starting over works because frames 0 and 1 fill both buffers and frame 0 has a palette. As
    // 30 is even, frame 30 also goes into the same buffer as frame 0.
    for (u32 k = 0; k < frames; ++k) avi.frames.push_back(movie.avi.frames[k % scene_movie::frames]);
    avi.with_sound = true;
    avi.sample_rate = sound_scene::sample_rate;
    avi.bits_per_sample = bits;
    avi.channels = channels;
    // 1470 bytes for 8-bit mono, 2940 for 16-bit mono or 8-bit stereo.
    const u32 bytes = sound_scene::record_bytes * bits / 8 * channels;
    for (u32 k = 0; k < frames; ++k) {
        std::vector<u8> part(bytes, 0x80);
        // Record k goes on where record k - 1 stopped, so the tone has no break between records.
        // At 2940 bytes a record, the 58800 bytes start again at record 20. An empty tone leaves
        // the 80h silence, and the test for it also keeps the remainder from dividing by zero.
        for (u32 i = 0; i < bytes && !tone.empty(); ++i) part[i] = tone[(k * bytes + i) % tone.size()];
        avi.sound.push_back(part);
    }
    return avi;
}

std::map<std::string, std::string> sound_scene_disc_files(const scene_movie& movie, const std::vector<u8>& tone) {
    const auto file = [&](u16 bits, u16 channels) {
        return text_of(write_avi(sound_scene_avi(movie, tone, sound_scene::frames, bits, channels)).bytes);
    };
    return {{"FMV/SOUND.AVI", file(8, 1)}, {"FMV/SOUND16.AVI", file(16, 1)}, {"FMV/STEREO.AVI", file(8, 2)}};
}
