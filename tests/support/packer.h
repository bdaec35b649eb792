#pragma once
// A packer for the game's packed data files, written from the format: a
// 12-byte header (4-character magic, checksum, unpacked size) and a stream
// of literal runs and back references, found greedily through a hash of the
// next three bytes.
#include <string>
#include <vector>

#include "host/core/types.h"

// The game's checksum: c := rotate_left(c, 1) ^ byte, from 0.
u32 pack_checksum_of(const std::vector<u8>& bytes);

// The packed file of `data` with this magic (4 characters).
std::vector<u8> pack_bytes(const std::vector<u8>& data, const std::string& magic);

// A length token (kind 1: back reference) and an offset token for values
// 1 to 2^29 and 1 to 2^30.
void put_length_token(std::vector<u8>& out, u32 length, bool back_reference);
void put_offset_token(std::vector<u8>& out, u32 offset);
