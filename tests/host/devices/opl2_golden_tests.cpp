// The synthesiser's exact output for a set of register scenes, as SHA-1
// digests of the samples (4 bytes each, little-endian). Each scene programs
// the chip through its ports and keeps writing to it while it plays (key-offs,
// new notes, level, rate and waveform changes, the chip-wide switches), so
// that any value kept across samples must follow every kind of write. The
// digests were taken from the straightforward per-sample synthesiser; a
// change to them is a change of the sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "host/core/sha1.h"
#include "host/devices/opl2.h"
#include "tests/host/devices/opl2_voices.h"

namespace {

// A register write before sample `at` is generated.
struct timed_write {
    u32 at;
    u8 reg, value;
};

struct scene {
    const char* name;
    u32 samples;
    std::vector<timed_write> writes;  // sorted by `at` (stable) before playing
    const char* digest;
};

// The five registers of operator op, at sample `at`.
void add_operator(std::vector<timed_write>& w, u32 at, u32 op, u8 characteristic, u8 levels, u8 attack_decay,
                  u8 sustain_release, u8 waveform) {
    const u8 offset = opl_operator_offset(op);
    w.push_back({at, static_cast<u8>(0x20 + offset), characteristic});
    w.push_back({at, static_cast<u8>(0x40 + offset), levels});
    w.push_back({at, static_cast<u8>(0x60 + offset), attack_decay});
    w.push_back({at, static_cast<u8>(0x80 + offset), sustain_release});
    w.push_back({at, static_cast<u8>(0xE0 + offset), waveform});
}

void add_key(std::vector<timed_write>& w, u32 at, u32 channel, u16 f_number, u8 block, bool on) {
    w.push_back({at, static_cast<u8>(0xA0 + channel), static_cast<u8>(f_number)});
    w.push_back(
        {at, static_cast<u8>(0xB0 + channel), static_cast<u8>((on ? 0x20 : 0) | (block << 2) | ((f_number >> 8) & 3))});
}

constexpr u8 modulator_of[9] = {0, 1, 2, 6, 7, 8, 12, 13, 14};

std::vector<scene> scenes() {
    std::vector<scene> all;
    {  // Two-operator FM: a new note while sounding, a total level change, key-off.
        std::vector<timed_write> w;
        add_operator(w, 0, 0, 0x21, 0x14, 0xF2, 0x35, 0);
        add_operator(w, 0, 3, 0x21, 0x00, 0xF1, 0x26, 0);
        w.push_back({0, 0xC0, 0x00});
        add_key(w, 0, 0, 0x1C5, 4, true);
        add_key(w, 1200, 0, 0x240, 4, true);  // new pitch, still keyed
        w.push_back({2000, 0x40, 0x08});      // modulator louder
        w.push_back({2600, 0x23, 0x24});      // carrier multiplier 4
        add_key(w, 3000, 0, 0x240, 4, false);
        w.push_back({3500, 0x83, 0x2A});  // faster release while releasing
        add_key(w, 4200, 0, 0x158, 3, true);
        all.push_back({"fm", 6000, w, "7a25ce3999ead916e5f645bc0118999e01217783"});
    }
    {  // Additive pairs with every multiplier on one side or the other.
        std::vector<timed_write> w;
        for (u32 c = 0; c < 4; ++c) {
            add_operator(w, 0, modulator_of[c], static_cast<u8>(0x20 | c * 4), 0x10, 0xF3, 0x44, 0);
            add_operator(w, 0, modulator_of[c] + 3u, static_cast<u8>(0x20 | (15 - c * 3)), 0x04, 0xE2, 0x33, 0);
            w.push_back({0, static_cast<u8>(0xC0 + c), 0x01});
            add_key(w, c * 300, c, static_cast<u16>(0x100 + c * 0x55), static_cast<u8>(2 + c), true);
        }
        w.push_back({2500, 0xC1, 0x00});  // channel 1 turns to FM while playing
        w.push_back({3100, 0x20, 0x2B});  // and a multiplier changes under a note
        add_key(w, 3600, 2, 0x12A, 4, false);
        all.push_back({"additive", 5000, w, "58e15095f751438f6cc3f2c8961889db5c3a474a"});
    }
    {  // Feedback 1-7 on seven channels, one changed while sounding.
        std::vector<timed_write> w;
        for (u32 c = 0; c < 7; ++c) {
            add_operator(w, 0, modulator_of[c], 0x21, static_cast<u8>(c * 3), 0xF4, 0x14, 0);
            add_operator(w, 0, modulator_of[c] + 3u, 0x21, 0x06, 0xF4, 0x14, 0);
            w.push_back({0, static_cast<u8>(0xC0 + c), static_cast<u8>((c + 1) << 1 | (c & 1))});
            add_key(w, 0, c, static_cast<u16>(0x150 + c * 0x21), 4, true);
        }
        w.push_back({2000, 0xC3, 0x02});  // feedback 7 down to 1
        w.push_back({2800, 0xC0, 0x0E});  // feedback 1 up to 7
        all.push_back({"feedback", 4000, w, "1046c6a300f9e93630805215390f2a91f42a415f"});
    }
    {  // Every waveform on both operators; waveform select switched off and on.
        std::vector<timed_write> w;
        w.push_back({0, 0x01, 0x20});
        for (u32 c = 0; c < 4; ++c) {
            add_operator(w, 0, modulator_of[c], 0x21, 0x18, 0xF0, 0x0F, static_cast<u8>(3 - c));
            add_operator(w, 0, modulator_of[c] + 3u, 0x21, 0x00, 0xF0, 0x0F, static_cast<u8>(c));
            w.push_back({0, static_cast<u8>(0xC0 + c), static_cast<u8>(c & 1)});
            add_key(w, 0, c, static_cast<u16>(0x180 + c * 0x40), 4, true);
        }
        w.push_back({1500, 0x01, 0x00});
        w.push_back({2500, 0x01, 0x20});
        w.push_back({3000, 0xE3, 0x01});  // a waveform change under a note
        w.push_back({3000, 0xE4, 0x07});  // bits above 1 are ignored
        all.push_back({"waveforms", 4000, w, "cd01e8f1c11718b9047408f4f02163df5508ebd3"});
    }
    {  // Slow attacks, held and decaying sustain, releases down to silence.
        std::vector<timed_write> w;
        const u8 attack_decay[4] = {0x35, 0x53, 0x72, 0x97};
        const u8 sustain_release[4] = {0x43, 0x25, 0x6F, 0xF4};
        for (u32 c = 0; c < 4; ++c) {
            add_operator(w, 0, modulator_of[c], 0x01, 0x3F, 0x00, 0x0F, 0);  // silent modulator
            add_operator(w, 0, modulator_of[c] + 3u, static_cast<u8>(c & 1 ? 0x21 : 0x01), 0x00, attack_decay[c],
                         sustain_release[c], 0);
            w.push_back({0, static_cast<u8>(0xC0 + c), 0x00});
            add_key(w, 0, c, static_cast<u16>(0x200 + c * 0x30), 4, true);
        }
        w.push_back({3000, 0x63, 0x24});  // a new attack rate mid-attack
        w.push_back({5000, 0x8B, 0x2A});  // sustain level and release while decaying
        for (u32 c = 0; c < 4; ++c) add_key(w, 6000 + c * 100, c, static_cast<u16>(0x200 + c * 0x30), 4, false);
        add_key(w, 7000, 1, 0x230, 4, true);  // attack from the level the release left
        all.push_back({"slow_attack", 8000, w, "0f2d5d8e461578e5cb15d68d51f1943b631e5510"});
    }
    {  // Tremolo and vibrato at both depths over whole cycles.
        std::vector<timed_write> w;
        for (u32 c = 0; c < 3; ++c) {
            const u8 characteristic = static_cast<u8>((c == 0 ? 0xC0 : c == 1 ? 0x80 : 0x40) | 0x21);
            add_operator(w, 0, modulator_of[c], characteristic, 0x1C, 0xF0, 0x0F, 0);
            add_operator(w, 0, modulator_of[c] + 3u, characteristic, 0x00, 0xF0, 0x0F, 0);
            w.push_back({0, static_cast<u8>(0xC0 + c), 0x00});
            add_key(w, 0, c, static_cast<u16>(0x2F0 + c * 0x31), static_cast<u8>(3 + c), true);
        }
        w.push_back({8000, 0xBD, 0x80});
        w.push_back({15000, 0xBD, 0x40});
        w.push_back({22000, 0xBD, 0xC0});
        w.push_back({26000, 0xA0, 0x90});  // F-number under vibrato
        all.push_back({"tremolo_vibrato", 30000, w, "cf4ce56155fcb417851d495b36a8d13ee4cfdbfe"});
    }
    {  // Key scale rate and level over the blocks, with note select switched.
        std::vector<timed_write> w;
        for (u32 c = 0; c < 8; ++c) {
            const u8 levels = static_cast<u8>((c & 3) << 6 | 0x04);
            add_operator(w, 0, modulator_of[c], static_cast<u8>(c & 1 ? 0x11 : 0x01), 0x3F, 0x00, 0x0F, 0);
            add_operator(w, 0, modulator_of[c] + 3u, static_cast<u8>(c & 1 ? 0x11 : 0x01), levels, 0x86, 0x57, 0);
            w.push_back({0, static_cast<u8>(0xC0 + c), 0x00});
            add_key(w, 0, c, static_cast<u16>(0x3FF - c * 0x61), static_cast<u8>(c), true);
        }
        w.push_back({2000, 0x08, 0x40});
        add_key(w, 2600, 5, 0x155, 7, true);  // block change under a note
        w.push_back({3300, 0x48, 0x80});      // key scale level under a note
        w.push_back({4000, 0x08, 0x00});
        for (u32 c = 0; c < 8; ++c) add_key(w, 4500, c, static_cast<u16>(0x3FF - c * 0x61), static_cast<u8>(c), false);
        all.push_back({"key_scale", 6000, w, "719000bcf66cad09419c7803225211a9f13b760e"});
    }
    {  // Envelopes that stand still: released to silence and left there for
       // odd lengths before slow attacks, attack rate 0, decay rate 0 above
       // the sustain level.
        std::vector<timed_write> w;
        const u8 attack_decay[4] = {0x5F, 0x40, 0x03, 0x70};
        const u8 sustain_release[4] = {0x1F, 0x3E, 0x0F, 0x8D};
        for (u32 c = 0; c < 4; ++c) {
            add_operator(w, 0, modulator_of[c], 0x01, 0x3F, 0x00, 0x0F, 0);
            add_operator(w, 0, modulator_of[c] + 3u, 0x01, 0x00, 0xF0, sustain_release[c], 0);
            w.push_back({0, static_cast<u8>(0xC0 + c), 0x00});
            add_key(w, 0, c, static_cast<u16>(0x1A0 + c * 0x44), 5, true);
            add_key(w, 200 + c * 37, c, static_cast<u16>(0x1A0 + c * 0x44), 5, false);
            w.push_back({1000, static_cast<u8>(0x60 + opl_operator_offset(modulator_of[c] + 3u)), attack_decay[c]});
            add_key(w, 2777 + c * 111, c, static_cast<u16>(0x1A0 + c * 0x44), 5, true);
        }
        w.push_back({5000, 0x66, 0x50});  // attack rate 0 turned into a slow one mid-note
        // Channel 4 keyed again at level 0 with attack rate 0: it moves on to
        // decay and sustain at once, where a release rate written later
        // fades it.
        add_operator(w, 0, 7, 0x01, 0x3F, 0x00, 0x0F, 0);
        add_operator(w, 0, 10, 0x01, 0x00, 0xF0, 0x00, 0);
        add_key(w, 0, 4, 0x2B0, 4, true);
        add_key(w, 300, 4, 0x2B0, 4, false);
        w.push_back({400, 0x6C, 0x00});
        add_key(w, 500, 4, 0x2B0, 4, true);
        w.push_back({1500, 0x8C, 0x05});
        all.push_back({"standing_envelopes", 7000, w, "135ed4686fce1239e51db8e03b391713264870c8"});
    }
    // Each drum alone in rhythm mode, keyed on, off and on again.
    struct drum_case {
        const char* name;
        u8 bit;
        const char* digest;
    };
    const drum_case drums[] = {
        {"bass_drum", 0x10, "3a031fc9c74e744cb9b847086e01664e1153216a"},
        {"snare", 0x08, "915cd12cc0364bb03b62e7426169cf4ede01a5f6"},
        {"tom_tom", 0x04, "c28b0695bfae5d07f8b4f9a3a08014866f182c6f"},
        {"cymbal", 0x02, "6b1c62ca353c6db2876ad6f42465296b8b4c85da"},
        {"hi_hat", 0x01, "67ab2e73b2e85027afb01dd06584db646d72d034"},
    };
    for (const drum_case& d : drums) {
        std::vector<timed_write> w;
        for (u32 op = 12; op < 18; ++op)
            add_operator(w, 0, op, static_cast<u8>(0x01 | (op & 1) << 1), static_cast<u8>(op == 12 ? 0x10 : 0x00),
                         static_cast<u8>(0xF0 | (op - 10)), static_cast<u8>(0x03 | (op & 3) << 4), 0);
        w.push_back({0, 0xC6, 0x0C});
        add_key(w, 0, 6, 0x158, 2, false);
        add_key(w, 0, 7, 0x1F0, 3, false);
        add_key(w, 0, 8, 0x2A7, 4, false);
        w.push_back({0, 0xBD, static_cast<u8>(0x20 | d.bit)});
        w.push_back({2000, 0xBD, 0x20});
        w.push_back({2500, 0xB7, 0x0E});  // the hi-hat and snare channel's pitch moves
        w.push_back({2600, 0xBD, static_cast<u8>(0x20 | d.bit)});
        all.push_back({d.name, 4000, w, d.digest});
    }
    {  // Melody and all drums, rhythm mode left and entered again.
        std::vector<timed_write> w;
        w.push_back({0, 0x01, 0x20});
        for (u32 c = 0; c < 9; ++c) {
            add_operator(w, 0, modulator_of[c], static_cast<u8>(0x21 | (c & 1) << 7), 0x20, 0xF4,
                         static_cast<u8>(0x24 + c), static_cast<u8>(c & 3));
            add_operator(w, 0, modulator_of[c] + 3u, static_cast<u8>(0x01 | (c & 2) << 5), 0x00, 0xF4, 0x24, 0);
            w.push_back({0, static_cast<u8>(0xC0 + c), static_cast<u8>(3 << 1 | (c == 4))});
            add_key(w, 0, c, static_cast<u16>(0x160 + c * 0x1B), 4, true);
        }
        w.push_back({1000, 0xBD, 0xFF});
        w.push_back({2200, 0xBD, 0xE0});
        w.push_back({2400, 0xBD, 0x1F});  // percussion mode off: channels 6-8 melodic again
        w.push_back({3200, 0xBD, 0x3F});
        all.push_back({"everything", 5000, w, "edcb672773eff1aeea0cf0371a942772c2048703"});
    }
    for (scene& s : all)
        std::stable_sort(s.writes.begin(), s.writes.end(),
                         [](const timed_write& a, const timed_write& b) { return a.at < b.at; });
    return all;
}

std::string digest_of(const std::vector<i32>& samples) {
    std::vector<u8> bytes;
    bytes.reserve(samples.size() * 4);
    for (i32 s : samples)
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<u8>(static_cast<u32>(s) >> shift));
    char hex[41];
    sha1_hex(bytes.data(), bytes.size(), hex);
    return hex;
}

// Plays a scene from a reset chip, one sample at a time.
std::vector<i32> play(const scene& s) {
    opl_reset();
    std::vector<i32> out;
    out.reserve(s.samples);
    std::size_t next = 0;
    for (u32 n = 0; n < s.samples; ++n) {
        for (; next < s.writes.size() && s.writes[next].at == n; ++next)
            opl_register(s.writes[next].reg, s.writes[next].value);
        out.push_back(opl_generate());
    }
    return out;
}

// The same through opl_generate_block, in blocks of changing length between
// the writes (single samples, parts of a tremolo step, whole mixer chunks).
std::vector<i32> play_in_blocks(const scene& s) {
    static constexpr u32 lengths[] = {1, 7, 64, 300, 2309, 63, 129};
    opl_reset();
    std::vector<i32> out(s.samples);
    std::size_t next = 0;
    u32 n = 0;
    for (u32 turn = 0; n < s.samples; ++turn) {
        for (; next < s.writes.size() && s.writes[next].at == n; ++next)
            opl_register(s.writes[next].reg, s.writes[next].value);
        const u32 until = next < s.writes.size() ? s.writes[next].at : s.samples;
        const u32 length = std::min(lengths[turn % std::size(lengths)], until - n);
        opl_generate_block(out.data() + n, length);
        n += length;
    }
    return out;
}

TEST(opl2_golden, every_scene_plays_its_recorded_samples) {
    for (const scene& s : scenes()) {
        const std::vector<i32> out = play(s);
        std::size_t sounding = 0;
        for (i32 v : out) sounding += v != 0 && v != -1;
        EXPECT_GT(sounding, out.size() / 4) << s.name << ": the scene should be heard for most of its length";
        EXPECT_EQ(digest_of(out), s.digest) << s.name;
        EXPECT_EQ(digest_of(play_in_blocks(s)), s.digest) << s.name << " in blocks";
    }
}

}  // namespace
