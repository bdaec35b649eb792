// The program table of Kranx64.exe as a build with digests has it: the game's
// and the video player's records as programs/program_tables.cpp gives them
// (entry points, stacks, the real entry tables), with the digests taken at
// start from the build settings' names KRANX_KRNX_SHA1 and KRANX_ZUZI_SHA1 in
// the environment ("none", as a build without them, when they are not set).
// Linked with the product's own libraries and resources, it stands for a
// Kranx64.exe built with a copy's digests without rewriting the build's cache.
#include <cstdio>
#include <cstdlib>

#include "host/core/programs.h"
#include "programs/entry_tables.h"
#include "programs/program_records.h"

namespace {
char krnx_digest[41];
char zuzi_digest[41];

program_record krnx_record = {"KRNX.EXE", krnx_digest, krnx_entry_eip, krnx_initial_esp, nullptr, 0};
program_record zuzi_record = {"ZUZI.EXE", zuzi_digest, zuzi_entry_eip, zuzi_initial_esp, nullptr, 0};

void take_build_setting(const char* name, char* digest) {
    const char* value = std::getenv(name);
    std::snprintf(digest, 41, "%s", value != nullptr && *value != '\0' ? value : no_digest);
}

// The entry tables are constant data, so they may be read while the program starts.
struct product_setup {
    product_setup() {
        take_build_setting("KRANX_KRNX_SHA1", krnx_digest);
        take_build_setting("KRANX_ZUZI_SHA1", zuzi_digest);
        krnx_record.entries = krnx_entries;
        krnx_record.entry_count = krnx_entry_count;
        zuzi_record.entries = zuzi_entries;
        zuzi_record.entry_count = zuzi_entry_count;
    }
} product_setup_at_start;
}  // namespace

const dos_program_row dos_program_table[] = {
    {"C:\\BIN\\KRNX.EXE", &krnx_record},
    {"D:\\FMV\\ZUZI.EXE", &zuzi_record},
};
const u32 dos_program_count = 2;
