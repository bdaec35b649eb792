#pragma once
// The pair of 8259 interrupt controllers, modelled by the port dispatch.
#include "host/core/types.h"

struct pic_state {
    u8 mask[2];             // port 21h (master), A1h (slave)
    u8 read_isr_select[2];  // 1: a read of 20h/A0h returns the in-service bits
    u8 in_service[2];
};

// Zero at start, shared by all processes, never reset.
extern pic_state pic;

// The request bits a read of 20h (0) or A0h (1) returns.
u8 pic_request_bits(int controller);
