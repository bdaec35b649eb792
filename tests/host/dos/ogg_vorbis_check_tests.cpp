// The check of Ogg Vorbis files made before the decoder sees them: files of
// oggenc and sox pass, damaged copies of them fail for the damage done, and a
// copy with one bit of its comment header flipped (its page checksums made
// right again) is refused or plays, never taking the program down.
#include "host/dos/ogg_vorbis_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/dos/cd_audio.h"
#include "host/dos/dos_state.h"
#include "host/dos/game_pack.h"
#include "tests/support/dos_fixtures.h"
#include "tests/support/log_capture.h"
#include "tests/support/ogg_fixtures.h"
#include "tests/support/pack_bytes.h"
#include "tests/support/shell_commands.h"

namespace {

constexpr u64 arena = 4 << 20;  // what the CD audio gives its decoder

const char* check(const std::string& file, u64 arena_bytes = arena) {
    return check_ogg_vorbis(reinterpret_cast<const u8*>(file.data()), file.size(), arena_bytes);
}

u8 byte(const std::string& s, std::size_t at) { return static_cast<u8>(s[at]); }

void put_le32(std::string& s, std::size_t at, u32 v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

std::size_t page_length(const std::string& file, std::size_t at) {
    const std::size_t segments = byte(file, at + ogg_page_segments_offset);
    std::size_t length = ogg_page_header_bytes + segments;
    for (std::size_t i = 0; i < segments; ++i) length += byte(file, at + ogg_page_header_bytes + i);
    return length;
}

// Gives every page of a file of whole pages the checksum of its bytes.
void mend_checksums(std::string& file) {
    for (std::size_t at = 0; at < file.size(); at += page_length(file, at)) {
        put_le32(file, at + ogg_page_crc_offset, 0);
        put_le32(file, at + ogg_page_crc_offset,
                 ogg_crc(0, reinterpret_cast<const u8*>(file.data()) + at, page_length(file, at)));
    }
}

// A file of the encoders cut at its header packets: the three headers, put
// together from the lacing, and the audio pages after them as they stand.
struct split_file {
    std::string serial;  // the stream's serial number, 4 bytes
    std::string headers[3];
    std::string audio_pages;
};

split_file split(const std::string& file) {
    split_file s;
    s.serial = file.substr(14, 4);
    std::size_t packet = 0, at = 0;
    while (packet < 3) {
        const std::size_t segments = byte(file, at + ogg_page_segments_offset);
        std::size_t data = at + ogg_page_header_bytes + segments;
        for (std::size_t i = 0; i < segments; ++i) {
            const std::size_t n = byte(file, at + ogg_page_header_bytes + i);
            EXPECT_LT(packet, 3u) << "an audio packet shares a page with the headers";
            if (packet < 3) s.headers[packet] += file.substr(data, n);
            data += n;
            if (n < 255) ++packet;
        }
        at += page_length(file, at);
    }
    s.audio_pages = file.substr(at);
    return s;
}

// Pages of the given packets, laced the way the encoders lace them: at most
// 255 segments a page, a packet going on over pages marked as continued.
std::string pages_of(const std::vector<std::string>& packets, const std::string& serial, u8 first_flags,
                     u32& sequence) {
    std::vector<std::pair<u8, std::string>> segments;
    for (const std::string& p : packets) {
        std::size_t at = 0;
        for (; p.size() - at >= 255; at += 255) segments.emplace_back(255, p.substr(at, 255));
        segments.emplace_back(static_cast<u8>(p.size() - at), p.substr(at));
    }
    std::string out;
    bool continued = false;
    for (std::size_t first = 0; first < segments.size(); first += 255) {
        const std::size_t n = std::min<std::size_t>(255, segments.size() - first);
        std::string page = "OggS";
        page += '\0';
        page += static_cast<char>((first == 0 ? first_flags : 0) | (continued ? 1 : 0));
        page += std::string(8, '\0');  // granule position
        page += serial;
        page += std::string(4, '\0');
        put_le32(page, 18, sequence++);
        page += std::string(4, '\0');  // checksum
        page += static_cast<char>(n);
        std::string body;
        for (std::size_t i = first; i < first + n; ++i) {
            page += static_cast<char>(segments[i].first);
            body += segments[i].second;
        }
        out += page + body;
        continued = segments[first + n - 1].first == 255;
    }
    return out;
}

// The file again from (changed) headers: the identification header on a page
// of its own, the other two after it, then the audio pages.
std::string join(const split_file& s) {
    u32 sequence = 0;
    std::string file = pages_of({s.headers[0]}, s.serial, 2, sequence);
    file += pages_of({s.headers[1], s.headers[2]}, s.serial, 0, sequence);
    mend_checksums(file);
    return file + s.audio_pages;
}

std::string le32_bytes(u32 v) {
    std::string s(4, '\0');
    put_le32(s, 0, v);
    return s;
}

std::string comment_header(const std::string& vendor, const std::vector<std::string>& comments) {
    std::string h = "\3vorbis" + le32_bytes(static_cast<u32>(vendor.size())) + vendor +
                    le32_bytes(static_cast<u32>(comments.size()));
    for (const std::string& c : comments) h += le32_bytes(static_cast<u32>(c.size())) + c;
    return h + '\1';
}

// The bits of a setup header, least significant first.
class bit_writer {
public:
    bit_writer& put(u32 value, unsigned bits) {
        for (unsigned i = 0; i < bits; ++i, ++at_) {
            if (at_ % 8 == 0) bytes_ += '\0';
            if ((value >> i) & 1) bytes_.back() = static_cast<char>(bytes_.back() | (1 << (at_ % 8)));
        }
        return *this;
    }
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
    unsigned at_ = 0;
};

// The smallest setup header the format has: one codebook of two one-bit
// codes, one floor of type 1, one residue, one mapping and one mode, each
// naming the one before by the number given.
struct setup_spec {
    u32 lookup = 0;
    u32 classbook = 0, floor = 0, residue = 0, mapping = 0;
    bool couple_channel_with_itself = false;
    bool framing = true;
};

std::string setup_header(const setup_spec& s) {
    bit_writer w;
    w.put(0, 8);  // one codebook: 1 dimension, 2 entries, not ordered or sparse, both lengths 1
    w.put(0x564342, 24).put(1, 16).put(2, 24).put(0, 1).put(0, 1).put(0, 5).put(0, 5).put(s.lookup, 4);
    w.put(0, 6).put(0, 16);                                   // one time configuration
    w.put(0, 6).put(1, 16).put(0, 5).put(0, 2).put(8, 4);     // one floor of type 1
    w.put(0, 6).put(0, 16).put(0, 24).put(0, 24).put(0, 24);  // one residue
    w.put(0, 6).put(s.classbook, 8).put(0, 3).put(0, 1);      // one classification
    w.put(0, 6).put(0, 16).put(0, 1);                         // one mapping, one submap
    if (s.couple_channel_with_itself)
        w.put(1, 1).put(0, 8).put(1, 1).put(1, 1);  // channels 2: 1 bit each
    else
        w.put(0, 1);
    w.put(0, 2).put(0, 8).put(s.floor, 8).put(s.residue, 8);
    w.put(0, 6).put(0, 1).put(0, 16).put(0, 16).put(s.mapping, 8);  // one mode
    w.put(s.framing ? 1 : 0, 1);
    return std::string("\5vorbis") + w.bytes();
}

class ogg_vorbis_check_test : public ::testing::Test {
protected:
    static const std::string& tone() {
        static temp_folders folder;
        static const std::string bytes = [] {
            const std::string path = folder.root + "/tone.ogg";
            make_tone_ogg(path, tone_spec{22050, 2, 440, 660});
            return read_file(path);
        }();
        return bytes;
    }
};

TEST_F(ogg_vorbis_check_test, files_of_oggenc_and_sox_pass) {
    temp_folders folder;
    const std::string wav = shell_quote(folder.root + "/in.wav");
    ASSERT_EQ(run_command("sox -r 44100 -c 2 -n -b 16 " + wav + " synth 0.5 pinknoise sine 300 vol 0.5 2>/dev/null"),
              0);
    const std::string comments = " -c 'ARTIST=Someone' -c 'TITLE=" + std::string(300, 'x') + "'";
    const std::vector<std::string> makers = {
        "oggenc -Q -q -1 -o %",   "oggenc -Q -q 10" + comments + " -o %", "oggenc -Q --resample 8000 -o %",
        "sox " + wav + " -C 5 %", "sox " + wav + " -c 1 -r 22050 %",
    };
    for (const std::string& maker : makers) {
        const std::string out = folder.root + "/out.ogg";
        std::string command = maker.substr(0, maker.find('%')) + shell_quote(out);
        if (maker.rfind("oggenc", 0) == 0) command += " " + wav;
        ASSERT_EQ(run_command(command + " 2>/dev/null"), 0) << command;
        EXPECT_EQ(check(read_file(out)), nullptr) << command;
    }
    EXPECT_EQ(check(tone()), nullptr);
    // Put together again from its packets, with a comment long enough to run
    // over several pages...
    split_file s = split(tone());
    s.headers[1] = comment_header("a vendor", {"DESCRIPTION=" + std::string(70000, 'y'), "TITLE=t"});
    EXPECT_EQ(check(join(s)), nullptr);
    // ... which is more than a small arena holds.
    EXPECT_STREQ(check(join(s), 64 << 10), "its comments do not fit in the decoder's memory");
}

TEST(ogg_crc, is_the_crc_of_the_ogg_pages) {
    // The catalogue's check value of CRC-32 over 0x04c11db7 with no reflection,
    // initial value 0 and no final inversion.
    const std::string digits = "123456789";
    EXPECT_EQ(ogg_crc(0, reinterpret_cast<const u8*>(digits.data()), digits.size()), 0x89A1897Fu);
    EXPECT_EQ(ogg_crc(ogg_crc(0, reinterpret_cast<const u8*>(digits.data()), 4),
                      reinterpret_cast<const u8*>(digits.data()) + 4, 5),
              0x89A1897Fu);
}

TEST_F(ogg_vorbis_check_test, damaged_files_fail_for_their_damage) {
    const std::string& good = tone();
    const split_file parts = split(good);
    const std::size_t second_page = page_length(good, 0);
    const std::size_t third_page = second_page + page_length(good, second_page);
    ASSERT_LT(third_page, good.size());
    const std::size_t comment = parts.headers[1].size();
    struct damage {
        const char* what;
        std::function<void(std::string& file)> to_file;       // then the checksums stand as they are
        std::function<void(split_file& headers)> to_headers;  // then the file is made again
        const char* expected;
    };
    const std::vector<damage> cases = {
        {"capture pattern of the first page", [](std::string& f) { f[3] = 'X'; }, nullptr, "no Ogg page at its start"},
        {"capture pattern of a later page", [&](std::string& f) { f[third_page] = 'o'; }, nullptr,
         "something other than an Ogg page between its pages"},
        {"bytes after the last page", [](std::string& f) { f += "TAG"; }, nullptr,
         "something other than an Ogg page between its pages"},
        {"page version",
         [&](std::string& f) {
             f[second_page + 4] = 1;
             mend_checksums(f);
         },
         nullptr, "an Ogg page of an unknown version"},
        {"stream position past 32 bits",
         [](std::string& f) {
             std::size_t last = 0;
             for (std::size_t at = 0; at < f.size(); at += page_length(f, at)) last = at;
             f[last + 10] = 1;
             mend_checksums(f);
         },
         nullptr, "an Ogg page gives a stream position beyond 32 bits"},
        {"a byte of the setup header", [&](std::string& f) { f[third_page - 100] ^= 0x10; }, nullptr,
         "an Ogg page fails its checksum"},
        {"a checksum", [&](std::string& f) { f[third_page + ogg_page_crc_offset] ^= 1; }, nullptr,
         "an Ogg page fails its checksum"},
        {"segment table cut off", [&](std::string& f) { f.resize(third_page + ogg_page_header_bytes + 1); }, nullptr,
         "an Ogg page's segment table runs past the end"},
        {"page cut off", [](std::string& f) { f.resize(f.size() - 10); }, nullptr, "an Ogg page runs past the end"},
        {"first page not marked as such",
         [](std::string& f) {
             f[5] = 0;
             mend_checksums(f);
         },
         nullptr, "its first page does not begin a stream"},
        {"second page marked as going on with the first packet",
         [&](std::string& f) {
             f[second_page + 5] = 1;
             mend_checksums(f);
         },
         nullptr, "the packets of its header pages do not join up"},
        {"no setup header", [&](std::string& f) { f.resize(second_page); }, nullptr,
         "it ends before its three Vorbis headers"},
        {"identification header cut short", nullptr, [](split_file& s) { s.headers[0].resize(20); },
         "its identification header is cut short"},
        {"no channels", nullptr, [](split_file& s) { s.headers[0][11] = 0; },
         "its identification header gives no channels"},
        {"block sizes", nullptr, [](split_file& s) { s.headers[0][28] = 0x5B; },
         "its identification header gives impossible block sizes"},
        {"comment header cut short", nullptr, [](split_file& s) { s.headers[1].resize(20); },
         "its vendor string runs past the comment header"},
        {"vendor length past the packet", nullptr,
         [&](split_file& s) { put_le32(s.headers[1], 7, static_cast<u32>(comment - 10)); },
         "its vendor string runs past the comment header"},
        {"vendor length of all ones", nullptr, [](split_file& s) { put_le32(s.headers[1], 7, 0xFFFFFFFF); },
         "its vendor string runs past the comment header"},
        {"comment count too large", nullptr, [&](split_file& s) { put_le32(s.headers[1], comment - 5, 0x40000000); },
         "its comment count is more than the comment header holds"},
        {"comment count just too large", nullptr, [&](split_file& s) { put_le32(s.headers[1], comment - 5, 1); },
         "its comment count is more than the comment header holds"},
        {"comment length past the packet", nullptr,
         [](split_file& s) {
             s.headers[1] = comment_header("v", {"ARTIST=a", "TITLE=b"});
             // The second comment's length: its 7 bytes, the framing byte and one more.
             put_le32(s.headers[1], 7 + 4 + 1 + 4 + 4 + 8, 9);
         },
         "a comment runs past the comment header"},
        {"comment header without its framing bit", nullptr, [&](split_file& s) { s.headers[1][comment - 1] = 0; },
         "its comment header has no framing bit"},
        {"setup header cut short", nullptr, [](split_file& s) { s.headers[2].resize(s.headers[2].size() / 2); },
         "its setup header is cut short"},
        {"setup header of another type", nullptr, [](split_file& s) { s.headers[2][0] = 3; },
         "its third packet is no Vorbis setup header"},
        {"codebook sync pattern", nullptr, [](split_file& s) { s.headers[2][8] ^= 1; },
         "a codebook of its setup header has no sync pattern"},
        {"codebook entries x dimensions too large", nullptr,
         [](split_file& s) {
             s.headers[2][11] = s.headers[2][12] = '\xFF';  // 65535 dimensions
             s.headers[2][13] = s.headers[2][14] = s.headers[2][15] = '\xFF';
         },
         "a codebook of its setup header is too large"},
        {"codebook dimensions just too large for the arena", nullptr,
         [](split_file& s) {
             // entries x dimensions x 4 bytes: 256 bytes over 4 MiB
             put_le32(s.headers[2], 11, 0x4001);  // 16385 dimensions, low bytes of entries 0
             s.headers[2][13] = 64;               // 64 entries
             s.headers[2][14] = s.headers[2][15] = 0;
         },
         "a codebook of its setup header is too large"},
    };
    for (const damage& d : cases) {
        std::string file = good;
        if (d.to_file) {
            d.to_file(file);
        } else {
            split_file s = parts;
            d.to_headers(s);
            file = join(s);
        }
        const char* why = check(file);
        EXPECT_STREQ(why, d.expected) << d.what;
    }
    EXPECT_EQ(check(join(parts)), nullptr);  // the way the file is made again is sound
}

TEST_F(ogg_vorbis_check_test, setup_headers_may_name_only_what_they_hold) {
    split_file s = split(tone());
    const auto with_setup = [&](const setup_spec& spec) {
        s.headers[2] = setup_header(spec);
        return check(join(s));
    };
    EXPECT_EQ(with_setup({}), nullptr);
    const std::vector<std::pair<setup_spec, const char*>> cases = {
        {{.lookup = 3}, "a codebook of its setup header has an unknown lookup type"},
        {{.classbook = 1}, "a residue of its setup header names a missing codebook"},
        {{.floor = 1}, "a mapping of its setup header names a missing floor"},
        {{.residue = 1}, "a mapping of its setup header names a missing residue"},
        {{.mapping = 1}, "a mode of its setup header names a missing mapping"},
        {{.couple_channel_with_itself = true}, "a mapping of its setup header couples channels wrongly"},
        {{.framing = false}, "its setup header has no framing bit"},
    };
    for (const auto& [spec, expected] : cases) EXPECT_STREQ(with_setup(spec), expected) << expected;
}

// One bit of the comment header flipped, the checksums made right: the track
// is refused (silent, of length 0), or it is measured and plays; when the bit
// lies in the vendor text, it sounds as the file it was made from.
TEST_F(ogg_vorbis_check_test, a_flipped_comment_bit_is_refused_or_plays) {
    const split_file parts = split(tone());
    const std::string& comment = parts.headers[1];
    const u32 vendor = byte(comment, 7) | byte(comment, 8) << 8;
    ASSERT_GT(vendor, 10u);
    static std::vector<u8> pack;
    const auto play = [&](const std::string& file, u32& sectors) {
        pack = build_pack({{"KRANX1.OGG", file, 0, 0}});
        EXPECT_EQ(pack_open(pack.data(), pack.size()), 1);
        std::snprintf(game_folder_path, sizeof game_folder_path, "<built-in>");
        reset_cd_audio();
        cd_toc();
        sectors = cd_table.tracks[2].length_sectors;
        std::vector<i16> out(2 * 4000);
        play_cd_audio(cd_table.tracks[2].start_sector, 10);
        mix_cd_audio(out.data(), 4000, 44100);
        reset_cd_audio();
        close_pack();
        game_folder_path[0] = 0;
        return out;
    };
    u32 sectors = 0;
    const std::vector<i16> heard = play(tone(), sectors);
    ASSERT_EQ(sectors, (22050u + 587) / 588);
    ASSERT_NE(heard, std::vector<i16>(heard.size()));
    const std::size_t count_at = 11 + vendor;
    u32 refused = 0;
    for (std::size_t bit = 0; bit < comment.size() * 8; ++bit) {
        const std::size_t at = bit / 8;
        const bool vendor_text = at >= 11 && at < count_at;
        if (vendor_text && bit % 8 != at % 8) continue;  // one bit of each byte of it
        split_file s = parts;
        s.headers[1][at] = static_cast<char>(s.headers[1][at] ^ (1 << (bit % 8)));
        const std::string file = join(s);
        const bool passed = check(file) == nullptr;
        u32 length = 0;
        const std::vector<i16> out = play(file, length);
        if (!passed) {
            ++refused;
            EXPECT_EQ(length, 0u) << bit;
        }
        if (vendor_text) {
            EXPECT_TRUE(passed) << bit;
            EXPECT_EQ(length, sectors) << bit;
            EXPECT_EQ(out, heard) << bit;
        }
        // More vendor text than the packet holds, comments where there is
        // no room for them, or no framing bit.
        const bool vendor_length_high = at >= 8 && at < 11;
        const bool comment_count = at >= count_at && at < count_at + 4;
        const bool framing_bit = bit == comment.size() * 8 - 8;
        if (vendor_length_high || comment_count || framing_bit) {
            EXPECT_FALSE(passed) << bit;
        }
    }
    EXPECT_GT(refused, 0u);
}

TEST_F(ogg_vorbis_check_test, a_damaged_track_is_named_once_and_the_disc_plays_on) {
    split_file s = split(tone());
    put_le32(s.headers[1], s.headers[1].size() - 5, 0x40000000);  // the comment count
    static std::vector<u8> pack;
    const auto play_first_track = [&](const std::vector<pack_file>& files) {
        pack = build_pack(files);
        EXPECT_EQ(pack_open(pack.data(), pack.size()), 1);
        std::snprintf(game_folder_path, sizeof game_folder_path, "<built-in>");
        reset_cd_audio();
        cd_toc();
        std::vector<i16> out(2 * 6000);
        play_cd_audio(cd_table.tracks[2].start_sector, 10);
        mix_cd_audio(out.data(), 6000, 44100);
        return out;
    };
    const std::vector<i16> alone = play_first_track({{"KRANX1.OGG", tone(), 0, 0}});
    log_capture log;
    const std::vector<i16> after_damaged =
        play_first_track({{"KRANX1.OGG", join(s), 0, 0}, {"KRANX2.OGG", tone(), 0, 0}});
    EXPECT_EQ(cd_table.last_track, 3u);
    EXPECT_EQ(cd_table.tracks[2].length_sectors, 0u);
    EXPECT_EQ(cd_table.tracks[3].start_sector, cd_table.tracks[2].start_sector);
    EXPECT_EQ(cd_table.tracks[3].length_sectors, (22050u + 587) / 588);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "CD: <built-in>/KRANX1.OGG is not a sound Ogg Vorbis file (its comment count is more "
                               "than the comment header holds); track 2 is silent",
                               "CD: 3 tracks, " + std::to_string(cd_table.total_sectors) + " sectors"}));
    // Playing from the damaged track's place is playing the next one.
    EXPECT_EQ(after_damaged, alone);
    EXPECT_NE(alone, std::vector<i16>(alone.size()));
    reset_cd_audio();
    close_pack();
    game_folder_path[0] = 0;
}

}  // namespace
