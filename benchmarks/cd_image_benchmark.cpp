// Opening a CD image with 50,000 files in one folder, and one whole int 21h
// 4Eh/4Fh listing of that folder through drive D:.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "benchmarks/guest_memory_scope.h"
#include "host/core/guest.h"
#include "host/dos/cd_image.h"
#include "host/dos/dos_search.h"
#include "host/dos/dos_state.h"
#include "tests/support/iso_bytes.h"

namespace {

constexpr u32 file_count = 50000;
constexpr u32 path_address = 0x3000;
// DOS fills 43 bytes here for each match, far short of 0x3000, so the results never overwrite the
// search pattern.
constexpr u32 dta_address = 0x2000;

// The image in a fresh temporary folder (with an empty save folder beside
// it), removed again at the end.
class disc_on_disk {
public:
    disc_on_disk() {
        // A writable array, because mkdtemp replaces the X's in place and the result is the
        // folder's name.
        char pattern[] = "/tmp/kranx-cd-benchmark-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        folder = pattern;
        std::filesystem::create_directory(folder + "/save");
        iso_folder data{"DATA", {}};
        for (u32 i = 0; i < file_count; ++i) {
            char name[16];
            // The index stays below 50000, so five digits make every name unique and 12 characters
            // long, such as F00042.DAT;1, which fits with its null.
            std::snprintf(name, sizeof name, "F%05u.DAT;1", i);
            data.files.push_back(name);
        }
        const std::vector<u8> bytes = build_iso_bytes({"README.TXT;1"}, {data});
        image = folder + "/KRANX.ISO";
        std::FILE* out = std::fopen(image.c_str(), "wb");
        // The close is checked too, since buffered bytes may reach the disk only then.
        if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0)
            std::abort();
        std::snprintf(save_folder_path, sizeof save_folder_path, "%s/save", folder.c_str());
    }
    ~disc_on_disk() {
        clear_dos_state();
        close_cd_image();
        // The path is global and would otherwise still name the deleted folder when the next
        // benchmark starts.
        save_folder_path[0] = 0;
        std::filesystem::remove_all(folder);
    }
    // A copy's destructor would remove the folder while the other object still uses it.
    disc_on_disk(const disc_on_disk&) = delete;
    disc_on_disk& operator=(const disc_on_disk&) = delete;
    std::string folder, image;
};

void open_cd_image_of_50000_files(benchmark::State& state) {
    disc_on_disk disc;
    for (auto _ : state) {
        // No close comes between passes, so each timed open starts with the previous image still
        // open.
        if (!cd_image_open(disc.image.c_str()) || cd_root.count != file_count + 1) std::abort();
    }
    state.SetItemsProcessed(state.iterations() * file_count);
}

void list_cd_folder_of_50000_files(benchmark::State& state) {
    disc_on_disk disc;
    if (!cd_image_open(disc.image.c_str())) std::abort();
    guest_memory_scope memory;
    const char pattern[] = "D:\\DATA\\*.*";
    std::memcpy(guest_ptr(path_address), pattern, sizeof pattern);
    dos.dta = dta_address;
    for (auto _ : state) {
        u32 found = 0;
        regs.edx = path_address;
        // Attribute 0 asks for plain files only, so directory entries stay out of the count.
        regs.ecx = 0;
        // Carry set ends the listing: 50000 matches take one first call and 50000 next calls, the
        // last of which fails.
        for (dos_findfirst(); regs.cf == 0; dos_findnext()) ++found;
        if (found != file_count) std::abort();
    }
    state.SetItemsProcessed(state.iterations() * file_count);
}

}  // namespace

BENCHMARK(open_cd_image_of_50000_files)->Unit(benchmark::kMillisecond);
BENCHMARK(list_cd_folder_of_50000_files)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
