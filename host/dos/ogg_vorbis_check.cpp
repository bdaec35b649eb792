/*
 * Walks a whole file page by page, checks each page's framing and checksum, and joins the lacing
 * segments of the first pages into three header packets. Those packets are then parsed in stream
 * order: the identification check supplies the channel count, and the setup check uses it along
 * with the counts of codebooks, floors, residues and mappings it has read so far. Each check
 * returns nullptr or a phrase, and the first phrase found is normally the answer. The setup header
 * is read through a bit reader that remembers running out of data, and that outcome overrides the
 * other verdicts on it.
 */
#include "host/dos/ogg_vorbis_check.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Entry i is what a checksum register holding i in its top byte becomes after eight shifts. For i
// = 1 the bit reaches the top after seven shifts and the eighth pushes it out, leaving 0x04c11db7.
constexpr std::array<u32, 256> crc_table = [] {
    std::array<u32, 256> table{};
    for (u32 i = 0; i < 256; ++i) {
        u32 r = i << 24;
        for (int bit = 0; bit < 8; ++bit) r = (r << 1) ^ ((r & 0x80000000u) ? 0x04c11db7u : 0);
        table[i] = r;
    }
    return table;
}();

u32 le32(const u8* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24; }

constexpr u8 page_continued = 0x01;
constexpr u8 page_first = 0x02;

// The header packets wanted from the start of the stream, put together from
// the pages' lacing.
constexpr std::size_t header_packets = 3;

// The bits of a packet, least significant bit of each byte first. Reading past
// the end gives 0 and marks the reader.
class bit_reader {
public:
    // Only a pointer to the packet is kept, so the vector must outlive the reader and stay
    // unchanged. from_byte must not exceed the packet size, since skip subtracts the position from
    // the end.
    bit_reader(const std::vector<u8>& packet, std::size_t from_byte)
        : bytes_(packet.data()), end_(u64{packet.size()} * 8), at_(u64{from_byte} * 8) {}

    u32 bits(unsigned n) {
        u32 value = 0;
        for (unsigned i = 0; i < n; ++i) {
            // A field that is only partly there gives 0, not the bits already read. Callers may
            // therefore go on parsing and ask past_end() later; a field of zero bits gives 0
            // without marking the reader.
            if (at_ >= end_) {
                past_end_ = true;
                return 0;
            }
            value |= static_cast<u32>((bytes_[at_ >> 3] >> (at_ & 7)) & 1) << i;
            ++at_;
        }
        return value;
    }
    bool flag() { return bits(1) != 0; }
    // Passes over count fields of n bits; false when they are not all there.
    bool skip(u64 count, unsigned n) {
        // Dividing the bits left avoids forming count * n before it is known to fit, so a huge
        // count cannot wrap around and move the position backwards.
        if (n != 0 && count > (end_ - at_) / n) {
            past_end_ = true;
            at_ = end_;
            return false;
        }
        at_ += count * n;
        return true;
    }
    bool past_end() const { return past_end_; }

private:
    const u8* bytes_;
    u64 end_, at_;
    bool past_end_ = false;
};

// Bits needed for values up to v (0 for 0).
unsigned ilog(u32 v) {
    // For example 7 gives 3 and 8 gives 4, so a field of this width can also hold values above v,
    // and callers still have to compare what they read.
    unsigned n = 0;
    for (; v; v >>= 1) ++n;
    return n;
}

// Whether base to the power exponent is at most limit.
bool power_at_most(u64 base, u32 exponent, u64 limit) {
    u64 product = 1;
    for (u32 i = 0; i < exponent; ++i) {
        // The test comes before the multiplication, so product stays at or below limit and cannot
        // overflow. It also ends the loop early for large exponents when base is 2 or more.
        if (base != 0 && product > limit / base) return false;
        product *= base;
    }
    return product <= limit;
}

// The largest r with r to the power dimensions at most entries: the values of
// a lookup table of type 1 (0 when there is none).
u64 lookup1_values(u32 entries, u32 dimensions) {
    if (entries == 0 || dimensions == 0) return 0;
    // The floating-point root is only a first guess and may land one off. For 1000 entries and 3
    // dimensions a guess of 9 is raised to 10, since 10 cubed is 1000, and stops there because 11
    // cubed is 1331.
    u64 r = static_cast<u64>(std::floor(std::pow(static_cast<double>(entries), 1.0 / dimensions)));
    while (r > 1 && !power_at_most(r, dimensions, entries)) --r;
    while (power_at_most(r + 1, dimensions, entries)) ++r;
    return r;
}

// Rounds up to a multiple of eight: 13 becomes 16, and 16 stays 16.
u64 round8(u64 n) { return (n + 7) & ~u64{7}; }

// Carries what the later setup check needs from the first header; check_mapping relies on channels
// not being zero.
struct identification {
    u32 channels;
};

const char* check_identification(const std::vector<u8>& p, identification& id) {
    // The fixed fields take 30 bytes, so this one test covers each index used below, up to p[29].
    if (p.size() < 30) return "its identification header is cut short";
    if (p[0] != 1 || std::memcmp(&p[1], "vorbis", 6) != 0) return "its first packet is no Vorbis identification header";
    if (le32(&p[7]) != 0) return "its Vorbis version is unknown";
    id.channels = p[11];
    if (id.channels == 0) return "its identification header gives no channels";
    if (le32(&p[12]) == 0) return "its identification header gives no sample rate";
    // Both block sizes are stored as powers of two in one byte: 0xB8 means a short block of 256 (2
    // to the 8th) and a long one of 2048 (2 to the 11th).
    const unsigned short_block = p[28] & 15, long_block = p[28] >> 4;
    if (short_block < 6 || short_block > 13 || long_block < 6 || long_block > 13 || short_block > long_block)
        return "its identification header gives impossible block sizes";
    if (!(p[29] & 1)) return "its identification header has no framing bit";
    return nullptr;
}

const char* check_comments(const std::vector<u8>& p, u64 arena_bytes) {
    if (p.size() < 7 || p[0] != 3 || std::memcmp(&p[1], "vorbis", 6) != 0)
        return "its second packet is no Vorbis comment header";
    // From here on at stays at or below size, so size - at cannot wrap. Each length is compared
    // with the bytes left before at moves over it.
    u64 at = 7;
    const u64 size = p.size();
    if (size - at < 4) return "its comment header is cut short";
    const u64 vendor = le32(&p[at]);
    at += 4;
    if (vendor > size - at) return "its vendor string runs past the comment header";
    at += vendor;
    // Adds up the arena space for the strings: each is counted with one extra byte and rounded up
    // to eight, and the list itself with eight bytes per comment.
    u64 memory = round8(vendor + 1);
    if (size - at < 4) return "its comment header is cut short";
    const u64 count = le32(&p[at]);
    at += 4;
    // Each comment takes at least its four length bytes.
    if (count > (size - at) / 4) return "its comment count is more than the comment header holds";
    memory += round8(count * 8);
    for (u64 i = 0; i < count; ++i) {
        const u64 length = le32(&p[at]);
        at += 4;
        if (length > size - at) return "a comment runs past the comment header";
        at += length;
        memory += round8(length + 1);
        // The next turn reads four length bytes straight away. The count test above guarantees
        // them only for the first comment, because the text of this one may have used up the rest.
        if (i + 1 < count && size - at < 4) return "its comment header is cut short";
    }
    if (at >= size || !(p[at] & 1)) return "its comment header has no framing bit";
    if (memory > arena_bytes) return "its comments do not fit in the decoder's memory";
    return nullptr;
}

const char* check_codebook(bit_reader& in, u64 arena_bytes) {
    // On success the reader must stand exactly behind this codebook, as the next one follows
    // without alignment. Fields of no interest are therefore still read.
    if (in.bits(24) != 0x564342) return "a codebook of its setup header has no sync pattern";
    const u32 dimensions = in.bits(16);
    const u32 entries = in.bits(24);
    if (dimensions == 0 && entries != 0) return "a codebook of its setup header has no dimensions";
    // The decoder's vector tables hold entries x dimensions four-byte values.
    if (u64{entries} * dimensions * 4 > arena_bytes) return "a codebook of its setup header is too large";
    const bool ordered = in.flag();
    if (ordered) {
        // Ordered lengths come as runs: each number says how many entries share the current
        // length, which then grows by one. With 8 entries left the run takes ilog(8) = 4 bits,
        // which can hold up to 15, hence the comparison with what is left. The growing length also
        // ends a series of empty runs.
        u32 entry = 0, length = in.bits(5) + 1;
        while (entry < entries && !in.past_end()) {
            const u32 n = in.bits(ilog(entries - entry));
            if (length >= 32 || n > entries - entry) return "a codebook of its setup header has bad lengths";
            entry += n;
            ++length;
        }
    } else {
        const bool sparse = in.flag();
        // The entry count can reach 2^24 - 1, so the loop stops once the packet is used up. Five
        // bits hold the length minus one, so 31 stands for 32, which the ordered branch refuses
        // too.
        for (u32 j = 0; j < entries && !in.past_end(); ++j)
            if (!sparse || in.flag())
                if (in.bits(5) == 31) return "a codebook of its setup header has bad lengths";
    }
    const u32 lookup = in.bits(4);
    if (lookup > 2) return "a codebook of its setup header has an unknown lookup type";
    if (lookup == 0) return nullptr;
    in.bits(32);  // minimum value
    in.bits(32);  // delta value
    const unsigned value_bits = in.bits(4) + 1;
    in.flag();  // sequence flag
    // Type 1 stores one short list of values shared by all dimensions, while type 2 stores a value
    // for each dimension of each entry.
    const u64 values = lookup == 1 ? lookup1_values(entries, dimensions) : u64{entries} * dimensions;
    if (values == 0) return "a codebook of its setup header has an empty lookup table";
    // The result can be ignored: a table that is not all there marks the reader, and check_setup
    // reports that.
    in.skip(values, value_bits);
    return nullptr;
}

const char* check_floor(bit_reader& in, u32 codebooks) {
    const u32 type = in.bits(16);
    if (type > 1) return "a floor of its setup header has an unknown type";
    if (type == 0) {
        in.bits(8);   // order
        in.bits(16);  // rate
        in.bits(16);  // bark map size
        in.bits(6);   // amplitude bits
        in.bits(8);   // amplitude offset
        const u32 books = in.bits(4) + 1;
        for (u32 i = 0; i < books; ++i)
            if (in.bits(8) >= codebooks) return "a floor of its setup header names a missing codebook";
        return nullptr;
    }
    // Five bits allow at most 31 partitions and four bits at most 16 classes, so both fixed arrays
    // are large enough.
    u32 partition_class[32];
    const u32 partitions = in.bits(5);
    // Stays -1 without partitions, and then no class is read. Otherwise the stream describes each
    // class from 0 to the highest, including those no partition uses.
    int highest_class = -1;
    for (u32 i = 0; i < partitions; ++i) {
        partition_class[i] = in.bits(4);
        if (static_cast<int>(partition_class[i]) > highest_class) highest_class = static_cast<int>(partition_class[i]);
    }
    u32 class_dimensions[16];
    for (int c = 0; c <= highest_class; ++c) {
        class_dimensions[c] = in.bits(3) + 1;
        const u32 subclasses = in.bits(2);
        if (subclasses && in.bits(8) >= codebooks) return "a floor of its setup header names a missing codebook";
        // Book numbers are stored plus one, with 0 for no book. With 10 codebooks a stored 10
        // means book 9 and passes, while 11 is refused.
        for (u32 k = 0; k < (1u << subclasses); ++k)
            if (static_cast<int>(in.bits(8)) - 1 >= static_cast<int>(codebooks))
                return "a floor of its setup header names a missing codebook";
    }
    in.bits(2);  // multiplier
    const unsigned range_bits = in.bits(4);
    // The two end positions are implied, not stored. Values read have range_bits bits, so they can
    // repeat 0 or each other but not the upper end.
    std::vector<u32> x{0, 1u << range_bits};
    for (u32 i = 0; i < partitions; ++i)
        for (u32 k = 0; k < class_dimensions[partition_class[i]]; ++k) x.push_back(in.bits(range_bits));
    // Sorting a copy puts equal positions side by side. Two equal positions would leave a distance
    // of zero between neighbours, by which the curve's interpolation divides.
    std::vector<u32> sorted = x;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
        return "a floor of its setup header repeats a position";
    return nullptr;
}

const char* check_residue(bit_reader& in, u32 codebooks) {
    if (in.bits(16) > 2) return "a residue of its setup header has an unknown type";
    const u32 begin = in.bits(24), end = in.bits(24);
    if (end < begin) return "a residue of its setup header ends before it begins";
    in.bits(24);  // partition size
    const u32 classifications = in.bits(6) + 1;
    if (in.bits(8) >= codebooks) return "a residue of its setup header names a missing codebook";
    u32 cascade[64];
    for (u32 j = 0; j < classifications; ++j) {
        const u32 low = in.bits(3);
        // The low three bits come first in the stream, then a flag and perhaps five high bits. Low
        // 5 with high 2 gives 21, whose set bits 0, 2 and 4 mean three book numbers follow. All
        // cascades precede the first book number, hence the separate loops.
        cascade[j] = (in.flag() ? in.bits(5) : 0) * 8 + low;
    }
    for (u32 j = 0; j < classifications; ++j)
        for (u32 k = 0; k < 8; ++k)
            if ((cascade[j] & (1u << k)) && in.bits(8) >= codebooks)
                return "a residue of its setup header names a missing codebook";
    return nullptr;
}

const char* check_mapping(bit_reader& in, u32 channels, u32 floors, u32 residues) {
    if (in.bits(16) != 0) return "a mapping of its setup header has an unknown type";
    const u32 submaps = in.flag() ? in.bits(4) + 1 : 1;
    if (in.flag()) {
        const u32 steps = in.bits(8) + 1;
        if (steps > channels) return "a mapping of its setup header couples more channels than there are";
        for (u32 k = 0; k < steps; ++k) {
            // Six channels take ilog(5) = 3 bits, which can also say 6 or 7, so the range is
            // tested. With one channel both fields are zero bits wide and equal, so any coupling
            // is refused.
            const u32 magnitude = in.bits(ilog(channels - 1)), angle = in.bits(ilog(channels - 1));
            if (magnitude >= channels || angle >= channels || magnitude == angle)
                return "a mapping of its setup header couples channels wrongly";
        }
    }
    if (in.bits(2) != 0) return "a mapping of its setup header sets reserved bits";
    // With a single submap the stream has no per-channel numbers, and reading them would shift
    // everything after.
    if (submaps > 1)
        for (u32 j = 0; j < channels; ++j)
            if (in.bits(4) >= submaps) return "a mapping of its setup header names a missing submap";
    for (u32 j = 0; j < submaps; ++j) {
        in.bits(8);  // unused time configuration
        if (in.bits(8) >= floors) return "a mapping of its setup header names a missing floor";
        if (in.bits(8) >= residues) return "a mapping of its setup header names a missing residue";
    }
    return nullptr;
}

const char* check_setup(const std::vector<u8>& p, const identification& id, u64 arena_bytes) {
    if (p.size() < 7 || p[0] != 5 || std::memcmp(&p[1], "vorbis", 6) != 0)
        return "its third packet is no Vorbis setup header";
    bit_reader in(p, 7);
    // The first fault stops the remaining loops, since the reader's position means nothing after
    // it. The order of the sections is the stream's, and each count read becomes a limit for the
    // references in later sections.
    const char* why = nullptr;
    const u32 codebooks = in.bits(8) + 1;
    for (u32 i = 0; i < codebooks && !why; ++i) why = check_codebook(in, arena_bytes);
    const u32 times = in.bits(6) + 1;
    for (u32 i = 0; i < times && !why; ++i)
        if (in.bits(16) != 0) why = "its setup header has an unknown time configuration";
    const u32 floors = in.bits(6) + 1;
    for (u32 i = 0; i < floors && !why; ++i) why = check_floor(in, codebooks);
    const u32 residues = in.bits(6) + 1;
    for (u32 i = 0; i < residues && !why; ++i) why = check_residue(in, codebooks);
    const u32 mappings = in.bits(6) + 1;
    for (u32 i = 0; i < mappings && !why; ++i) why = check_mapping(in, id.channels, floors, residues);
    const u32 modes = in.bits(6) + 1;
    for (u32 i = 0; i < modes && !why; ++i) {
        in.flag();  // block flag
        const u32 window = in.bits(16), transform = in.bits(16), mapping = in.bits(8);
        if (window != 0 || transform != 0)
            why = "a mode of its setup header has an unknown window or transform";
        else if (mapping >= mappings)
            why = "a mode of its setup header names a missing mapping";
    }
    if (!why && !in.flag()) why = "its setup header has no framing bit";
    // Everything read past the end was taken as zero bits: the verdicts on
    // it do not count, the short packet does.
    if (in.past_end()) return "its setup header is cut short";
    return why;
}

}  // namespace

u32 ogg_crc(u32 crc, const u8* bytes, std::size_t length) {
    // The register's top byte and the input byte select the table entry. As the whole state is in
    // crc, a buffer may be fed in pieces, as the page check below does.
    for (std::size_t i = 0; i < length; ++i) crc = (crc << 8) ^ crc_table[(crc >> 24) ^ bytes[i]];
    return crc;
}

const char* check_ogg_vorbis(const u8* bytes, u64 length, u64 arena_bytes) {
    if (length == 0) return "no Ogg page at its start";
    std::vector<u8> packets[header_packets];
    std::size_t packets_done = 0;
    bool packet_open = false;  // the last packet goes on in the next page
    for (u64 at = 0; at < length;) {
        const u8* page = bytes + at;
        const u64 left = length - at;
        // The fixed header has to be there in full before its fields, up to the segment count at
        // byte 26, are read.
        if (left < ogg_page_header_bytes || std::memcmp(page, "OggS", 4) != 0)
            return at == 0 ? "no Ogg page at its start" : "something other than an Ogg page between its pages";
        if (page[4] != 0) return "an Ogg page of an unknown version";
        // The decoder keeps stream positions in 32 bits; all ones means that
        // no packet ends in the page.
        const u32 position_high = le32(page + 10);
        if (position_high != 0 && (position_high != 0xFFFFFFFF || le32(page + 6) != 0xFFFFFFFF))
            return "an Ogg page gives a stream position beyond 32 bits";
        const std::size_t segments = page[ogg_page_segments_offset];
        if (left < ogg_page_header_bytes + segments) return "an Ogg page's segment table runs past the end";
        const u8* lacing = page + ogg_page_header_bytes;
        u64 body = 0;
        for (std::size_t i = 0; i < segments; ++i) body += lacing[i];
        const u64 page_bytes = ogg_page_header_bytes + segments + body;
        if (left < page_bytes) return "an Ogg page runs past the end";
        static const u8 no_crc[4] = {0, 0, 0, 0};
        // The checksum is defined with its own field taken as zero, so the page is fed as bytes 0
        // to 21, four zero bytes, then everything from byte 26 on.
        u32 crc = ogg_crc(0, page, ogg_page_crc_offset);
        crc = ogg_crc(crc, no_crc, 4);
        crc = ogg_crc(crc, page + ogg_page_crc_offset + 4, static_cast<std::size_t>(page_bytes - 26));
        if (crc != le32(page + ogg_page_crc_offset)) return "an Ogg page fails its checksum";

        if (packets_done < header_packets) {
            const u8 flags = page[5];
            if (at == 0 && !(flags & page_first)) return "its first page does not begin a stream";
            // A page must be marked as continued exactly when the previous page left a header
            // packet open. Otherwise pieces of different packets would be joined.
            if (((flags & page_continued) != 0) != packet_open) return "the packets of its header pages do not join up";
            const u8* data = lacing + segments;
            for (std::size_t i = 0; i < segments && packets_done < header_packets; ++i) {
                packets[packets_done].insert(packets[packets_done].end(), data, data + lacing[i]);
                data += lacing[i];
                // A segment of 255 bytes means the packet goes on; a shorter one ends it. A packet
                // of 600 bytes is laced 255, 255, 90, and one of 510 bytes needs a closing 0.
                // Audio segments after the third header are not collected.
                packet_open = lacing[i] == 255;
                if (!packet_open) ++packets_done;
            }
        }
        // A page has at least 27 bytes and was found to fit, so at advances on each turn and ends
        // exactly at length.
        at += page_bytes;
    }
    if (packets_done < header_packets) return "it ends before its three Vorbis headers";
    identification id{};
    // This has to come first, as it fills in the channel count that check_setup passes on.
    if (const char* why = check_identification(packets[0], id)) return why;
    if (const char* why = check_comments(packets[1], arena_bytes)) return why;
    return check_setup(packets[2], id, arena_bytes);
}
