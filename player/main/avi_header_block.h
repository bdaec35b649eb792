#pragma once
// avi_header_block: the open movie's DOS handle and the headers kept from
// its file, guest 0x4240cc to 0x4241c8. The published structures lie in
// their file layout, so their fields sit at the offsets the AVI format gives
// them.
#include "host/core/types.h"

namespace avi_header_block {
constexpr u32 avi_handle = 0x4240cc;           // i32, DOS handle of the movie file
constexpr u32 video_stream_number = 0x424170;  // i32, stream number of the video stream, -1 none
constexpr u32 movie_data_start = 0x4241c4;     // u32, file offset of the first record
}  // namespace avi_header_block

// The AVI main header (56 bytes from 0x4240d0).
namespace avi_main_header {
constexpr u32 dwTotalFrames = 0x4240e0;          // u32, frames of the movie
constexpr u32 dwSuggestedBufferSize = 0x4240ec;  // u32, bytes of every record
constexpr u32 dwWidth = 0x4240f0;                // u32, frame width in pixels
constexpr u32 dwHeight = 0x4240f4;               // u32, frame height in pixels
}  // namespace avi_main_header

// The video stream's stream header (56 bytes from 0x424108): the frame rate
// is dwRate / dwScale frames per second.
namespace video_stream_header {
constexpr u32 dwScale = 0x42411c;  // u32
constexpr u32 dwRate = 0x424120;   // u32
}  // namespace video_stream_header

// The codec header (four u16 from 0x424168).
namespace codec_header {
constexpr u32 flags = 0x42416a;         // u16, flags word
constexpr u32 third_word = 0x42416c;    // u16, 0 in every file the player accepts
constexpr u32 colour_count = 0x42416e;  // u16, colours of a movie palette
}  // namespace codec_header

// Set while the movie's sound runs (by the file's opening and closing).
namespace avi_sound {
constexpr u32 audio_active = 0x4246d4;  // u32, nonzero: the movie's sound is running
}  // namespace avi_sound
