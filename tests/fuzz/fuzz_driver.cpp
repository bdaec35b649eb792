// Runs a fuzz target without libFuzzer, for the normal test build: every seed
// given (files, or folders of files), then a fixed number of inputs made by
// mutating them with a seeded generator, so that every run tries the same
// inputs. A finding aborts the run like a crash under libFuzzer; the input
// that caused it is written to "fuzz-finding" in the working folder first.
//
//   <program> [--runs=N] [--seed=S] [--max-len=L] seed-file-or-folder...
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>
#include "tests/support/sanitizers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

#if KRANX_ADDRESS_SANITIZER
// The sanitizers call this before they end the program over a finding.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void));
#endif

namespace {

using bytes = std::vector<uint8_t>;

bytes load(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The input about to run, kept for the report of a finding.
const bytes* running = nullptr;

void save_finding() {
    if (!running) return;
    std::ofstream out("fuzz-finding", std::ios::binary);
    out.write(reinterpret_cast<const char*>(running->data()), static_cast<std::streamsize>(running->size()));
    std::fprintf(stderr, "fuzz driver: the input of this finding is in fuzz-finding (%zu bytes)\n", running->size());
}

void run(const bytes& input) {
    running = &input;
    LLVMFuzzerTestOneInput(input.data(), input.size());
    running = nullptr;
}

// Values that sit on the edges of the formats fuzzed: record lengths, flags,
// sector numbers and sizes, path characters.
const uint32_t interesting[] = {0,    1,      2,          16,         17,   18,  33,  34,  0x7F, 0x80, 0xFF, 2048,
                                4096, 0xFFFF, 0x7FFFFFFF, 0xFFFFFFFF, '\\', '/', '.', ':', '*',  '?',  ' ',  '\n'};

void mutate(bytes& input, const std::vector<bytes>& seeds, std::mt19937_64& random, std::size_t max_length) {
    auto below = [&](std::size_t n) { return n ? static_cast<std::size_t>(random() % n) : 0; };
    const int steps = 1 + static_cast<int>(below(8));
    for (int s = 0; s < steps; ++s) {
        switch (below(7)) {
            case 0:  // flip one bit
                if (!input.empty()) input[below(input.size())] ^= static_cast<uint8_t>(1u << below(8));
                break;
            case 1:  // one byte set at random
                if (!input.empty()) input[below(input.size())] = static_cast<uint8_t>(random());
                break;
            case 2: {  // an edge value written as 1, 2 or 4 little-endian bytes
                if (input.empty()) break;
                const uint32_t value = interesting[below(sizeof interesting / sizeof interesting[0])];
                const std::size_t width = std::size_t{1} << below(3), at = below(input.size());
                for (std::size_t i = 0; i < width && at + i < input.size(); ++i)
                    input[at + i] = static_cast<uint8_t>(value >> (8 * i));
                break;
            }
            case 3: {  // a range removed
                if (input.empty()) break;
                const std::size_t at = below(input.size()), n = 1 + below(std::min<std::size_t>(64, input.size() - at));
                input.erase(input.begin() + static_cast<long>(at), input.begin() + static_cast<long>(at + n));
                break;
            }
            case 4: {  // random bytes inserted
                const std::size_t at = below(input.size() + 1), n = 1 + below(16);
                bytes inserted(n);
                for (uint8_t& b : inserted) b = static_cast<uint8_t>(random());
                input.insert(input.begin() + static_cast<long>(at), inserted.begin(), inserted.end());
                break;
            }
            case 5: {  // a piece of the input copied over another place of it
                if (input.size() < 2) break;
                const std::size_t from = below(input.size()), to = below(input.size());
                const std::size_t n = 1 + below(std::min<std::size_t>(256, input.size() - std::max(from, to)));
                std::memmove(input.data() + to, input.data() + from, n);
                break;
            }
            case 6: {  // a piece of another seed spliced in
                const bytes& other = seeds[below(seeds.size())];
                if (other.empty()) break;
                const std::size_t from = below(other.size()),
                                  n = 1 + below(std::min<std::size_t>(512, other.size() - from));
                const std::size_t to = below(input.size() + 1);
                input.insert(input.begin() + static_cast<long>(to), other.begin() + static_cast<long>(from),
                             other.begin() + static_cast<long>(from + n));
                break;
            }
        }
    }
    if (input.size() > max_length) input.resize(max_length);
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long long runs = 1000, seed = 1;
    std::size_t max_length = 1 << 20;
    std::vector<bytes> seeds;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--runs=", 0) == 0) {
            runs = std::strtoull(arg.c_str() + 7, nullptr, 10);
        } else if (arg.rfind("--seed=", 0) == 0) {
            seed = std::strtoull(arg.c_str() + 7, nullptr, 10);
        } else if (arg.rfind("--max-len=", 0) == 0) {
            max_length = std::strtoull(arg.c_str() + 10, nullptr, 10);
        } else if (std::filesystem::is_directory(arg)) {
            std::vector<std::filesystem::path> files;
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file()) files.push_back(entry.path());
            std::sort(files.begin(), files.end());  // the same order on every machine
            for (const auto& file : files) seeds.push_back(load(file));
        } else if (std::filesystem::is_regular_file(arg)) {
            seeds.push_back(load(arg));
        } else {
            std::fprintf(stderr, "fuzz driver: no seed file or folder %s\n", arg.c_str());
            return 2;
        }
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "fuzz driver: no seeds given\n");
        return 2;
    }
#if KRANX_ADDRESS_SANITIZER
    __sanitizer_set_death_callback(save_finding);
#endif
    std::signal(SIGABRT, [](int) {
        save_finding();
        std::_Exit(1);
    });
    for (const bytes& s : seeds) run(s);
    std::mt19937_64 random(seed);
    for (unsigned long long r = 0; r < runs; ++r) {
        bytes input = seeds[static_cast<std::size_t>(random() % seeds.size())];
        mutate(input, seeds, random, max_length);
        run(input);
    }
    std::printf("fuzz driver: %zu seeds and %llu mutations ran\n", seeds.size(), runs);
    return 0;
}
