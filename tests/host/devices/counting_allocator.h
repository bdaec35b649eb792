#pragma once
// The test program's operator new counts every allocation it serves.
#include "host/core/types.h"

u64 allocation_count();
