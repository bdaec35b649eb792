#pragma once
// The host services the interrupts, ports and time slice of the core reach.
#include "host/core/dpmi.h"
#include "host/core/ports.h"
#include "host/devices/bios.h"
#include "host/devices/keyboard.h"
#include "host/devices/mouse.h"
#include "host/devices/pit.h"
#include "host/devices/sound_blaster.h"
#include "host/devices/sound_mixer.h"
#include "host/devices/vga.h"
#include "host/devices/vga_frame.h"
#include "host/dos/dos_int21.h"
#include "host/dos/mscdex.h"
