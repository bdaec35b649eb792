#pragma once
// Records every out of the port dispatch in order, from the start of the test program.
#include <vector>

#include "host/core/types.h"

struct port_write {
    u32 width;  // 1, 2 or 4 bytes
    u16 port;
    u32 value;
    bool operator==(const port_write&) const = default;
};

extern std::vector<port_write> port_writes;
void reset_port_recorder();
