#include "host/core/guest.h"

// Pacing of the guest. For now a slice only renews the budget; the clocks,
// timer interrupts and frame schedule join it with the running of programs.
void time_slice() { cycle_budget = cycles_per_slice; }
