#pragma once
// Movie files in the one layout the video player reads: the RIFF form "AVI ",
// the header list (main header, a video stream list, optionally a sound
// stream list), right after it the movie list of records of one fixed size,
// each a "rec " list holding the frame's video chunk, its sound chunk and a
// JUNK chunk that pads it to the record size, and an idx1 index after the
// movie list. Frames are any bytes (the codec's stream or not); sound is
// 8-bit PCM.
//
//   avi_movie movie;
//   movie.frames = {frame0, frame1};
//   movie.sound = {samples0, samples1};
//   const avi_file file = write_avi(movie);
//   save_bytes(path, file.bytes);
//   patch32(file.bytes, file.main_header + main_header_fields::width, 321);
#include <array>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "host/core/types.h"

struct avi_chunk {
    std::string id;  // four characters
    std::vector<u8> data;
};

struct avi_movie {
    u32 width = 64, height = 48;
    u32 frame_scale = 1, frame_rate = 15;  // the video stream's dwScale, dwRate
    std::string handler = "KRNX";          // fccHandler of the video stream
    std::string compression = "KRNX";      // biCompression of its bitmap header
    u32 skipped_word = 0xDDCCBBAA;         // the dword between the bitmap header and the codec header
    std::array<u16, 4> codec_header{0, 0, 0, 0};
    std::vector<std::vector<u8>> frames;  // one record each

    bool with_sound = false;              // a sound stream list after the video stream list
    std::vector<std::vector<u8>> sound;   // per record; missing entries are empty chunks
    std::set<u32> records_without_sound;  // records that get no sound chunk at all
    u32 sample_rate = 11025;              // the sound stream's dwRate and nSamplesPerSec
    u32 sound_scale = 1;                  // its dwScale
    u16 format_tag = 1, channels = 1, bits_per_sample = 8;

    // Chunks put into every record between the sound chunk and the padding.
    std::vector<avi_chunk> extra_chunks;
    // A stream list of this type ("txts") ahead of the video stream list; it
    // takes stream number 0.
    std::string leading_stream_type;
    bool stream_names = false;  // a strn chunk at the end of each stream list

    u32 record_size = 0;     // 0: the smallest that holds every record
    u32 total_frames = ~0u;  // dwTotalFrames; ~0u: the number of frames
    bool index = true;       // an idx1 chunk after the movie list
};

// The file and where its parts lie (file offsets).
struct avi_file {
    std::vector<u8> bytes;
    u32 header_list = 0;  // the header list's LIST
    u32 main_header = 0;  // the main header's data (after "avih" and its size)
    u32 video_stream_list = 0;
    u32 video_format = 0;       // the bitmap header's first byte
    u32 sound_stream_list = 0;  // 0 without sound
    u32 sound_format = 0;
    u32 movie_list = 0;    // the movie list's LIST
    u32 first_record = 0;  // right after the movie list's type
    u32 record_size = 0;
    u32 video_stream = 0, sound_stream = 0;  // stream numbers
    u32 record(u32 n) const { return first_record + n * record_size; }
};

avi_file write_avi(const avi_movie& movie);

// The chunk id of a stream's chunk: two digits and a two-letter suffix.
std::string stream_chunk_id(u32 stream, const char* suffix);

// Little-endian values written into a byte string.
void patch16(std::vector<u8>& bytes, u32 offset, u32 value);
void patch32(std::vector<u8>& bytes, u32 offset, u32 value);
void patch_code(std::vector<u8>& bytes, u32 offset, const std::string& code);
u32 read32(const std::vector<u8>& bytes, u32 offset);
// Bytes inserted at an offset, the sizes of the RIFF form and the lists
// that contain the offset grown to hold them (those starting before it).
void insert_bytes(std::vector<u8>& bytes, u32 offset, const std::vector<u8>& inserted,
                  std::initializer_list<u32> containing_lists);
// A chunk as bytes: id, size, data, a pad byte for an odd size.
std::vector<u8> chunk_bytes(const std::string& id, const std::vector<u8>& data);
