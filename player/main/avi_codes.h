#pragma once
// The four-character codes the AVI engine compares with, and its two debug
// texts: strings in the constants of ZUZI.EXE, compared four bytes at a time.
// Several hold the same characters; each comparison has its own.
#include "host/core/types.h"

namespace avi_codes {
constexpr u32 riff_id = 0x420770;            // RIFF
constexpr u32 avi_form = 0x420775;           // the form type, AVI
constexpr u32 header_list_id = 0x42077a;     // LIST
constexpr u32 header_list_type = 0x42077f;   // hdrl
constexpr u32 main_header_id = 0x420784;     // avih
constexpr u32 stream_list_id = 0x420789;     // LIST
constexpr u32 stream_list_type = 0x42078e;   // strl
constexpr u32 stream_header_id = 0x420793;   // strh
constexpr u32 video_type = 0x420798;         // vids
constexpr u32 video_format_id = 0x42079d;    // strf
constexpr u32 video_handler = 0x4207a2;      // the codec's stream handler
constexpr u32 video_compression = 0x4207a7;  // the codec's compression code
constexpr u32 audio_type = 0x4207ac;         // auds
constexpr u32 audio_format_id = 0x4207b1;    // strf
constexpr u32 movie_list_id = 0x4207b6;      // LIST
constexpr u32 movie_list_type = 0x4207bb;    // movi
constexpr u32 reading_text = 0x4207ef;       // debug text before a record read
constexpr u32 read_text = 0x4207f4;          // debug text after it
constexpr u32 record_list_id = 0x4207f9;     // LIST
constexpr u32 record_list_type = 0x4207fe;   // rec
}  // namespace avi_codes
