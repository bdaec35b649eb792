#pragma once
// The DOS function call, int 21h.
#include "host/core/types.h"

void dos_int21();
// Clears the DOS state: current drive C:, the standard handles 0-4 open as devices.
void reset_dos();
