#pragma once
// ISO 9660 images built byte by byte, for shapes no tool records (more files
// than a disc holds, folders of thousands of files) and for the benchmarks,
// which run without the tools: a primary volume descriptor at sector 16, the
// root directory after it, and one level of folders below the root. Files are
// recorded empty (extent 0, size 0). Needs nothing but the C++ library.
#include <string>
#include <vector>

#include "host/core/types.h"

// One folder below the root and the names of its files as recorded ("A.TXT;1").
struct iso_folder {
    std::string name;
    std::vector<std::string> files;
};

// The files of the root and the folders below it, each directory in as many
// sectors as its records need.
std::vector<u8> build_iso_bytes(const std::vector<std::string>& root_files, const std::vector<iso_folder>& folders);
