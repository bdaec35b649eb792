// The two recompiled programs: their records, DOS names and entry tables.
#include "digests.h"
#include "host/core/programs.h"
#include "programs/entry_tables.h"
#include "programs/program_records.h"

// Only the declarations of krnx_entries and krnx_entry_count are visible here, so this initializer
// is no constant expression.
const program_record krnx_program = {
    "KRNX.EXE", KRNX_EXE_SHA1, krnx_entry_eip, krnx_initial_esp, krnx_entries, krnx_entry_count,
};

const program_record zuzi_program = {
    "ZUZI.EXE", ZUZI_EXE_SHA1, zuzi_entry_eip, zuzi_initial_esp, zuzi_entries, zuzi_entry_count,
};

const dos_program_row dos_program_table[] = {
    {"C:\\BIN\\KRNX.EXE", &krnx_program},
    {"D:\\FMV\\ZUZI.EXE", &zuzi_program},
};
// Kept by hand: it must equal the number of rows above, so a third row needs 3 here.
const u32 dos_program_count = 2;
