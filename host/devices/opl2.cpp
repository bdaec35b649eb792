// Stand-in until the synthesiser lands: a silent chip.
#include "host/devices/opl2.h"

namespace {
bool tables_built = false;

u8 latch = 0;
}

void opl_address(u8 value) { latch = value; }
void opl_write(u8, u8) {}
u8 opl_latched_address() { return latch; }
u8 opl_status() { return 0; }
i32 opl_generate() { return 0; }
void opl_reset() { tables_built = true; }
bool opl_tables_built() { return tables_built; }
