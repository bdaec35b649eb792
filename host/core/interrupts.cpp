#include "host/core/interrupts.h"

u32 interrupt_depth = 0;
