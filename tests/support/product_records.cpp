// The records of the two programs as the product has them (entry points,
// stacks, the real entry tables) but with no digest, for test programs with a
// program table of their own that start a record of theirs from one of them.
#include "programs/entry_tables.h"
#include "programs/program_records.h"

const program_record krnx_program = {
    "KRNX.EXE", "none", krnx_entry_eip, krnx_initial_esp, krnx_entries, krnx_entry_count,
};
const program_record zuzi_program = {
    "ZUZI.EXE", "none", zuzi_entry_eip, zuzi_initial_esp, zuzi_entries, zuzi_entry_count,
};
