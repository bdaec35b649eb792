#pragma once
// While this is non-zero the sound interrupt handlers, the retrace wait and
// the mixer sample loader colour DAC entry 0 around their work, which shows
// the length of the work on screen. A u32 of ZUZI.EXE's zero-initialised
// data; nothing in the player sets it.
#include "host/core/types.h"

constexpr u32 raster_colour_flag = 0x42cd50;
