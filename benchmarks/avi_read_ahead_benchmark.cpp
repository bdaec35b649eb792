// The player's read-ahead per record: read_chunks_ahead reading one 64 KiB
// movie record (65,520 bytes, the largest a DOS read returns whole after
// rounding to paragraphs) into a free slot through the real run-time library,
// DPMI and DOS, with the record tests; bytes per second of records. The movie
// is a file of the tests' AVI writer on a temporary C: drive; the slot is
// freed and the file rewound between records.
#include <benchmark/benchmark.h>

#include <random>

#include "benchmarks/guest_memory_scope.h"
#include "host/core/descriptors.h"
#include "host/core/process.h"
#include "player/main/avi_codes.h"
#include "player/main/avi_header_block.h"
#include "player/main/chunk_ring.h"
#include "player/main/entries.h"
#include "programs/program_records.h"
#include "runtime/entries.h"
#include "tests/player/main/avi_writer.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/guest_memory.h"

namespace {

using namespace zuzi;

constexpr u32 record_bytes = 65520, records = 8;
constexpr u32 slot_address = 0x20000, name_address = 0x3000, stack_top = 0x3f0000;

u32 library_call(recompiled_fn function, u32 eax, u32 edx = 0, u32 ebx = 0) {
    regs.eax = eax;
    regs.edx = edx;
    regs.ebx = ebx;
    push32(0);
    function();
    return regs.eax;
}

void BM_read_chunks_ahead(benchmark::State& state) {
    guest_memory_scope memory;
    process_record process{};
    process.program = &zuzi_program;
    process.memory = guest_memory_base;
    current_process = &process;
    temp_folders folders;
    map_drives(folders.game, folders.save);
    reset_descriptor_table();
    regs.cs = flat_code_selector;
    regs.ds = regs.es = regs.ss = flat_data_selector;
    regs.esp = stack_top;
    cycle_budget = 1 << 30;

    avi_movie movie;
    std::mt19937 random(5);
    for (u32 n = 0; n < records; ++n) {
        std::vector<u8> frame(40000), sound(20000);
        for (u8& b : frame) b = static_cast<u8>(random());
        for (u8& b : sound) b = static_cast<u8>(random());
        movie.frames.push_back(frame);
        movie.sound.push_back(sound);
    }
    movie.with_sound = true;
    movie.record_size = record_bytes;
    const avi_file file = write_avi(movie);
    save_bytes(folders.game + "/MOVIE.AVI", file.bytes);

    write_guest_string(avi_codes::record_list_id, "LIST");
    write_guest_string(avi_codes::record_list_type, "rec ");
    write_guest_string(name_address, "C:\\MOVIE.AVI");
    push32(0x200);
    push32(name_address);
    push32(0);
    rt_open();
    regs.esp += 8;
    const u32 handle = regs.eax;
    mem_write32(avi_header_block::avi_handle, handle);
    write_guest_bytes(avi_header_block::avi_main_header, file.bytes.data() + file.main_header, 56);
    mem_write32(avi_header_block::avi_main_header + main_header_fields::total_frames, ~0u);
    mem_write32(chunk_ring::slot_count, 1);
    mem_write32(chunk_ring::slot_address, slot_address);
    mem_write32(chunk_ring::fill_pattern, 3);

    u32 n = 0;
    for (auto _ : state) {
        if (n % records == 0) library_call(rt_lseek, handle, file.first_record, 0);
        mem_write8(chunk_ring::slot_flags, 0);
        if (library_call(read_chunks_ahead, 0) != 1) {
            state.SkipWithError("a record was refused");
            break;
        }
        ++n;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * record_bytes);
    library_call(rt_close, handle);
    unmap_drives();
    current_process = nullptr;
}
BENCHMARK(BM_read_chunks_ahead)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
