// The records of the two programs as the product has them (entry points,
// stacks, the real entry tables) but with no digest, for test programs with a
// program table of their own that start a record of theirs from one of them.
#include "programs/entry_tables.h"
#include "programs/program_records.h"

const program_record krnx_program = {
    "KRNX.EXE", "none", 0x43a564, 0x671200, krnx_entries, krnx_entry_count,
};
const program_record zuzi_program = {
    "ZUZI.EXE", "none", 0x4126f0, 0x4311e0, zuzi_entries, zuzi_entry_count,
};
