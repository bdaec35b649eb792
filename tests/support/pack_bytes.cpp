/*
 * Lays out a pack in two passes over the files: first the entries with their absolute data
 * offsets, then the data in the same order.
 */
#include "tests/support/pack_bytes.h"

namespace {

void put16(std::vector<u8>& out, u32 v) {
    out.push_back(static_cast<u8>(v));
    out.push_back(static_cast<u8>(v >> 8));
}
void put32(std::vector<u8>& out, u32 v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

std::vector<u8> build_pack(const std::vector<pack_file>& files) {
    // Magic and count take 12 bytes, each entry 14 besides its name (2 + 4 + 4 + 2 + 2): a single
    // file with a 5-letter name has its data at 31.
    std::size_t table = 12;
    for (const pack_file& f : files) table += 14 + f.name.size();
    std::vector<u8> out = {'K', 'R', 'X', 'P', 'A', 'K', '0', '1'};
    put32(out, static_cast<u32>(files.size()));
    std::size_t data = table;
    for (const pack_file& f : files) {
        put16(out, static_cast<u32>(f.name.size()));
        out.insert(out.end(), f.name.begin(), f.name.end());
        put32(out, static_cast<u32>(data));
        put32(out, static_cast<u32>(f.bytes.size()));
        put16(out, f.fat_time);
        put16(out, f.fat_date);
        data += f.bytes.size();
    }
    for (const pack_file& f : files) out.insert(out.end(), f.bytes.begin(), f.bytes.end());
    return out;
}
