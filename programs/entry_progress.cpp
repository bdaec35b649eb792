// Prints, per folder of recompiled code, the rows written and the rows still
// pending, and the entry-table sizes of both programs.
#include <cstdio>

#include "programs/entry_tables.h"

int main() {
    u32 written = 0, pending = 0;
    for (u32 i = 0; i < entry_progress_count; ++i) {
        const folder_progress& folder = entry_progress[i];
        std::printf("%-22s %4u written %4u pending\n", folder.folder, folder.counts.written, folder.counts.pending);
        written += folder.counts.written;
        pending += folder.counts.pending;
    }
    std::printf("%-22s %4u written %4u pending\n", "all", written, pending);
    std::printf("entry rows: KRNX.EXE %u, ZUZI.EXE %u\n", krnx_entry_count, zuzi_entry_count);
    return 0;
}
