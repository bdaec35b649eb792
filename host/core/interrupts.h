#pragma once
// Software interrupts, interrupt delivery and vectors.
#include "host/core/types.h"

// Depth of guest interrupt handlers currently running.
extern u32 interrupt_depth;

// int n from recompiled code.
void soft_int(u8 number);
