/* stb_vorbis from the system's include path, compiled once for the CD audio. */
#define KRANX_VORBIS_IMPLEMENTATION 1
#include "host/dos/vorbis_decoder.h"
