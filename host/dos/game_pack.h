#pragma once
// The game-file pack: the user's game files carried as one block of bytes
// ("KRXPAK01", a count, then the entries) and served as the virtual root
// "<built-in>". The bytes must stay in memory for the life of the process.
#include <cstddef>

#include "host/core/types.h"

// 1 when the pack was registered. A pack that is short, has another magic, or
// holds an entry or data beyond its end is refused whole, and the root
// registered before (if any) stays as it was.
int pack_open(const u8* data, std::size_t length);
// Unregisters the pack root and frees its list (the bytes are the caller's).
void close_pack();
