#pragma once
// The declarations of Debian's stb_vorbis, configured the one way this
// program uses it: decoders opened on files held in memory, no stdio and no
// push interface. vorbis_decoder.c compiles the decoder itself.
#define STB_VORBIS_NO_STDIO 1
#define STB_VORBIS_NO_PUSHDATA_API 1
#ifndef KRANX_VORBIS_IMPLEMENTATION
#define STB_VORBIS_HEADER_ONLY 1
#endif
// The build names the header by its full path, so that the cross build finds
// the system's copy too.
#include KRANX_STB_VORBIS_HEADER
