/*
 * Builds small AVI movies for the intros and works out the screen each one ends on. make_intro
 * does the work: frame by frame it draws a picture, encodes it against models of two alternating
 * frame buffers and adds palettes and sound, then write_avi turns the result into a file. Pictures
 * and palettes come from a fixed seed, so a movie is the same on each run. The last picture and
 * palette stay in the movie, and intro_last_screen computes the expected pixels from them.
 */
#include "tests/player/intros/intro_movies.h"

#include <algorithm>
#include <random>

#include "tests/player/codec/reference_encoder.h"
#include "tests/player/player_image.h"

namespace {

constexpr u16 two_buffers = 0x04, own_palettes = 0x08, split_dac = 0x10;

// A picture of fills, noise and repeated areas in palette indices 1-100.
std::vector<u8> fresh_picture(std::mt19937& random, u32 width, u32 height) {
    std::vector<u8> picture = random_picture(random, width, height);
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x)
            picture[y * frame_row + x] = static_cast<u8>(1 + picture[y * frame_row + x] % intro_movie::colours);
    return picture;
}

// The picture moved one pixel right and down, with a bar of one colour
// across it.
std::vector<u8> moved_picture(std::mt19937& random, const std::vector<u8>& from, u32 width, u32 height) {
    std::uniform_int_distribution<u32> colour_of(1, intro_movie::colours);
    std::vector<u8> picture(frame_bytes, 0);
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x)
            picture[y * frame_row + x] =
                x == 0 || y == 0 ? static_cast<u8>(colour_of(random)) : from[(y - 1) * frame_row + x - 1];
    const u8 bar = static_cast<u8>(colour_of(random));
    // Six rows from a third of the height, 66 to 71 of 200. They are drawn after the move, so the
    // one-pixel shift alone does not give them.
    for (u32 y = height / 3; y < height / 3 + 6; ++y)
        for (u32 x = 0; x < width; ++x) picture[y * frame_row + x] = bar;
    return picture;
}

intro_movie make_intro(const char* name, u32 width, u32 height, u32 side, bool split, const std::vector<u8>* tone,
                       u32 seed, u32 held_seconds) {
    intro_movie movie;
    movie.name = name;
    const u32 frames = intro_movie::frames_holding(held_seconds);
    movie.held = frames - intro_movie::changing_frames;
    movie.width = width;
    movie.height = height;
    movie.side = side;
    movie.split_dac = split;
    movie.with_sound = tone != nullptr;
    std::mt19937 random(seed);
    std::uniform_int_distribution<u32> byte_of(0, 255);
    avi_movie avi;
    avi.width = width;
    avi.height = height;
    avi.frame_scale = 1;
    avi.frame_rate = intro_movie::frames_per_second;
    avi.handler = player_image::codec_handler;
    avi.compression = player_image::codec_compression;
    // The second word is 14h with a split DAC and 0Ch without.
    avi.codec_header = {0, static_cast<u16>(two_buffers | (split ? split_dac : own_palettes)), 0, intro_movie::colours};
    // Frame k is written into buffer k mod 2, the other holding frame k - 1.
    std::vector<u8> buffers[2] = {std::vector<u8>(frame_bytes, 0), std::vector<u8>(frame_bytes, 0)};
    std::vector<u8> picture;
    for (u32 k = 0; k < frames; ++k) {
        std::vector<u8>& current = buffers[k % 2];
        const std::vector<u8>& previous = buffers[(k + 1) % 2];
        // Both buffers filled whole first (in blocks that cover the picture),
        // then a copy within the frame and a move from the one before; then
        // the last picture kept.
        const u32 type = k < 2 ? 1 : k < intro_movie::changing_frames ? k + 1 : 2;
        // 100 rows at side 8 leave 4 over, so the first two frames of such a movie use side 4,
        // which divides 100. The later frames write rows 0 to 95.
        const u32 frame_side = k < 2 && height % side != 0 ? 4 : side;
        // Held frames draw no new picture. The first of them may still have to fill, because its
        // buffer holds the picture of two frames back; after it both buffers agree and blocks can
        // be kept.
        block_kind kind = block_kind::fill_or_keep;
        if (type == 1) {
            kind = block_kind::fill;
            picture = fresh_picture(random, width, height);
        } else if (type == 3) {
            kind = block_kind::copy_current;
            picture = fresh_picture(random, width, height);
        } else if (type == 4) {
            kind = block_kind::copy_previous;
            picture = moved_picture(random, previous, width, height);
        }
        // Rows below the last whole block keep what the buffer holds; the
        // second frame gives them the first one's pixels, so that both
        // buffers show them alike from then on.
        for (u32 y = height / frame_side * frame_side; y < height; ++y)
            for (u32 x = 0; x < width; ++x) picture[y * frame_row + x] = current[y * frame_row + x];
        if (k == 1)
            for (u32 y = height / side * side; y < height; ++y)
                for (u32 x = 0; x < width; ++x) picture[y * frame_row + x] = previous[y * frame_row + x];
        // The encoder applies the blocks to current, which the next pass then reads as the frame
        // before. The leftover rows must be settled in picture by now.
        const std::vector<u8> blocks = encode_blocks(kind, frame_side, width, height, picture, current, &previous);
        std::vector<u8> palette;
        // Frame 2 brings new colours, and its palette is the one that stays for the rest of the
        // movie.
        if (k == 0 || k == 2) {
            for (u32 i = 0; i < 3 * intro_movie::colours; ++i) palette.push_back(static_cast<u8>(byte_of(random)));
            movie.last_palette = palette;
        }
        avi.frames.push_back(frame_bytes_of(type, palette.empty() ? nullptr : &palette, frame_side, blocks));
    }
    movie.last_picture = picture;
    if (tone) {
        avi.with_sound = true;
        avi.sample_rate = intro_sample_rate;
        for (u32 k = 0; k < frames; ++k) {
            // 80h is silence in unsigned 8-bit sound. It fills the records after the end of the
            // tone, so each frame has one of full length.
            std::vector<u8> part(intro_record_sound, 0x80);
            for (u32 i = 0; i < intro_record_sound && k * intro_record_sound + i < tone->size(); ++i)
                part[i] = (*tone)[k * intro_record_sound + i];
            avi.sound.push_back(part);
        }
    }
    movie.file = write_avi(avi);
    return movie;
}

}  // namespace

std::string intro_tone_command(const std::string& raw_path) {
    const std::string rate = std::to_string(intro_sample_rate);
    // The s after the number makes the length a count of samples. It covers intro_movie::frames
    // frames whatever the hold, and make_intro pads a longer movie. The phase of 25 percent starts
    // the sine at its peak.
    return "sox -D -r " + rate + " -n -r " + rate + " -b 8 -e unsigned-integer -c 1 -t raw '" + raw_path + "' synth " +
           std::to_string(intro_movie::frames * intro_record_sound) + "s sine 440 0 25 vol 0.8";
}

intro_movie make_first_intro(const std::vector<u8>& tone, u32 held_seconds) {
    return make_intro("LOGO2", 320, 200, 8, false, &tone, 2, held_seconds);
}

std::vector<intro_movie> make_intro_movies(const std::vector<u8>& tone, const intro_holds& held_seconds) {
    return {make_first_intro(tone, held_seconds[0]),
            make_intro("LOGO1", 320, 200, 8, true, nullptr, 1, held_seconds[1]),
            make_intro("CINADD", 320, 200, 4, false, nullptr, 3, held_seconds[2]),
            make_intro("ARMUP", 160, 100, 8, false, nullptr, 4, held_seconds[3])};
}

std::map<std::string, std::string> intro_disc_files(const std::vector<intro_movie>& intros) {
    std::map<std::string, std::string> files;
    for (const intro_movie& intro : intros)
        files["FMV/" + intro.name + ".AVI"] = std::string(intro.file.bytes.begin(), intro.file.bytes.end());
    return files;
}

std::vector<u32> intro_last_screen(const intro_movie& movie) {
    // Widens a 6-bit DAC value to 8 bits by repeating its top bits below: a palette byte 81h is
    // cut to 32 and comes back as 130, FFh to 63 and then 255.
    const auto widen = [](u32 v) { return v << 2 | v >> 4; };
    // Centres the picture: 160 x 100 starts at column 80, row 50, and the border around it stays
    // 0.
    const u32 left = (320 - movie.width) / 2, top = (200 - movie.height) / 2;
    std::vector<u32> screen(320 * 200, 0);
    for (u32 y = 0; y < movie.height; ++y)
        for (u32 x = 0; x < movie.width; ++x) {
            const u32 n = movie.last_picture.at(y * frame_row + x);
            u32 colour = 0;
            // Index n reads entry n - 1. An index of 0 would wrap far beyond the palette and make
            // at() throw.
            for (u32 c = 0; c < 3; ++c) colour = colour << 8 | widen(movie.last_palette.at(3 * (n - 1) + c) >> 2);
            screen[(top + y) * 320 + left + x] = colour;
        }
    return screen;
}
