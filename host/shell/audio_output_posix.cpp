// POSIX side of the wave output: no device is opened, so native runs and the
// tests run silent while the mixer keeps filling the ring.
#include "host/shell/audio_output.h"

#include "host/shell/platform.h"

void open_audio_output() { log_write("sound: no output device"); }

void close_audio_output() {}
