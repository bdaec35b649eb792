/*
 * Hooks record() into the port dispatch during static initialisation; port_writes is defined first
 * so that it exists before watching starts.
 */
#include "tests/host/core/port_recorder.h"

#include "host/core/ports.h"

std::vector<port_write> port_writes;

namespace {
void record(u32 width, u16 port, u32 value) { port_writes.push_back({width, port, value}); }

// Watching starts with the test program.
struct start_watching {
    start_watching() { set_port_observer(record); }
} watching;
}  // namespace

void reset_port_recorder() { port_writes.clear(); }
