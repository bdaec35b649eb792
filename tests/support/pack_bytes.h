#pragma once
// Game-file packs built in memory, for the tests and the fuzz targets (needs
// nothing but the C++ library).
#include <string>
#include <vector>

#include "host/core/types.h"

// One file of a game-file pack.
struct pack_file {
    std::string name;  // as stored
    std::string bytes;
    u16 fat_time;
    u16 fat_date;
};
// Magic, count, the entries and then the data of every file in order.
std::vector<u8> build_pack(const std::vector<pack_file>& files);
