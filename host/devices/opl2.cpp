#include "host/devices/opl2.h"

#include <array>
#include <cmath>
#include <utility>

#include "host/shell/platform.h"

opl_state opl;
i16 opl_log_sine[256];
i16 opl_exponent[256];

namespace {

bool tables_built = false;

constexpr i8 none = -1;
// Operator of a register's low five bits (20h-35h, 40h-55h, 60h-75h, 80h-95h, E0h-F5h).
constexpr i8 slot_operator[32] = {
    0,  1,  2,  3,  4,  5,  none, none, 6,    7,    8,    9,    10,   11,   none, none,
    12, 13, 14, 15, 16, 17, none, none, none, none, none, none, none, none, none, none,
};
// The modulator of each channel; its carrier is the modulator + 3.
constexpr u8 channel_modulator[opl_channel_count] = {0, 1, 2, 6, 7, 8, 12, 13, 14};
constexpr u32 multiplier_x2[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};
// By F-number >> 6.
constexpr i32 key_scale_base[16] = {0, 32, 40, 45, 48, 51, 53, 55, 56, 58, 59, 60, 61, 62, 63, 64};
// By key scale level: none, 3, 1.5 and 6 dB per octave.
constexpr u32 key_scale_shift[4] = {8, 1, 2, 0};
constexpr i32 vibrato_steps[8] = {0, 1, 2, 1, 0, -1, -2, -1};

// The percussion instruments by their BDh bit, with the operators each keys.
struct drum {
    u8 bit;
    u8 first, second;  // second == first for a one-operator drum
};
constexpr drum drums[5] = {
    {0x10, 12, 15},  // bass drum
    {0x08, 16, 16},  // snare
    {0x04, 14, 14},  // tom-tom
    {0x02, 17, 17},  // cymbal
    {0x01, 13, 13},  // hi-hat
};
constexpr u8 percussion_mode = 0x20;

// An attenuation c = a x 8 + log-sine value of 3072 or more (a of 384 and
// above) leaves a magnitude of 0: only the sign of the sample is left.
constexpr u32 sign_only = 3072;
// The waveform entry of a point where the waveform is 0: past sign_only with
// any attenuation, and positive.
constexpr u16 zero_point = sign_only;
constexpr u16 negative_point = 0x8000;

// (exponent[c & FFh] x 2 + 800h) >> (c >> 8) for c = 0 ... sign_only (0 there).
u16 magnitude_of[sign_only + 1];
// By waveform and 10-bit index: the log-sine value of the point, with
// negative_point set in the negative half of the sine, or zero_point.
u16 waveform_points[4][1024];

void build_tables() {
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < 256; ++i) {
        const double log_sine = 0.5 - 256.0 * std::log(std::sin((i + 0.5) * pi / 512.0)) / std::log(2.0);
        opl_log_sine[i] = static_cast<i16>(std::floor(log_sine));
        const double exponent = (std::pow(2.0, (255 - i) / 256.0) - 1.0) * 1024.0 + 0.5;
        opl_exponent[i] = static_cast<i16>(std::floor(exponent));
    }
    for (u32 c = 0; c <= sign_only; ++c)
        magnitude_of[c] = c < sign_only ? static_cast<u16>((opl_exponent[c & 0xFF] * 2 + 0x800) >> (c >> 8)) : 0;
    for (u32 x = 0; x < 1024; ++x) {
        const u32 b = x & 0xFF;
        const bool quarter = x & 0x100;
        const bool half = x & 0x200;
        const u16 rising = static_cast<u16>(opl_log_sine[b]);
        const u16 mirrored = static_cast<u16>(opl_log_sine[quarter ? 255 - b : b]);
        waveform_points[0][x] = static_cast<u16>(mirrored | (half ? negative_point : 0));  // sine
        waveform_points[1][x] = half ? zero_point : mirrored;                              // half sine
        waveform_points[2][x] = mirrored;                                                  // absolute sine
        waveform_points[3][x] = quarter ? zero_point : rising;                             // pulse sine
    }
    tables_built = true;
}

// What only register writes change, kept per operator by opl_write.
struct operator_cache {
    u32 increment[8];         // phase increment by vibrato position (all alike without vibrato)
    i32 key_scale_and_total;  // key scale term + total level x 4
    i32 total;                // total level x 4: the hi-hat, snare and cymbal
    u32 rate_increment[4];    // rate accumulator increment by envelope state; 0 when the rate does not move it
    bool instant_attack;      // attack rate 15
    i32 sustain_target;       // level where decay turns to sustain
    const u16* points = waveform_points[0];  // of the waveform played
    u32 sign_bit;                            // 1 when the waveform played has a negative half (the sine)
};

operator_cache caches[opl_operator_count];

// What an operator of a tone adds to its envelope level: key scale, total
// level and tremolo.
i32 tone_base(u32 index, i32 tremolo) {
    return caches[index].key_scale_and_total + (opl.operators[index].tremolo ? tremolo : 0);
}

u32 channel_of_operator(u32 op) { return op / 6 * 3 + op % 3; }

// The accumulator increment of one sample at an effective rate (4 and above).
u32 rate_increment(i32 rate) {
    const i32 r = rate < 63 ? rate : 63;
    const u32 base = static_cast<u32>(4 + (r & 3)) << 14;
    const i32 shift = 13 - (r >> 2);
    return shift >= 0 ? base >> shift : base << -shift;
}

void refresh_operator(u32 index) {
    const opl_operator& op = opl.operators[index];
    const opl_channel& ch = opl.channels[channel_of_operator(index)];
    operator_cache& k = caches[index];

    for (u32 position = 0; position < 8; ++position) {
        i32 f = ch.f_number;
        if (op.vibrato) {
            const i32 range = opl.vibrato_depth ? (f >> 7) & 7 : (f >> 8) & 3;
            f += vibrato_steps[position] * range / 2;
        }
        k.increment[position] = ((static_cast<u32>(f) << ch.block) * multiplier_x2[op.multiplier]) >> 1;
    }

    const i32 key_scale = (key_scale_base[ch.f_number >> 6] + ch.block * 8) * 4 - 256;
    k.total = op.total_level * 4;
    k.key_scale_and_total = ((key_scale > 0 ? key_scale : 0) >> key_scale_shift[op.key_scale_level]) + k.total;

    const i32 key_scale_number = ch.block * 2 + ((ch.f_number >> (opl.note_select ? 8 : 9)) & 1);
    const i32 offset = op.key_scale_rate ? key_scale_number : key_scale_number >> 2;
    k.instant_attack = op.attack_rate == 15;
    k.rate_increment[opl_attack] =
        op.attack_rate && op.attack_rate != 15 ? rate_increment(offset + op.attack_rate * 4) : 0;
    k.rate_increment[opl_decay] = op.decay_rate ? rate_increment(offset + op.decay_rate * 4) : 0;
    const u32 release = op.release_rate ? rate_increment(offset + op.release_rate * 4) : 0;
    k.rate_increment[opl_sustain] = op.sustain_type ? 0 : release;
    k.rate_increment[opl_release] = release;
    k.sustain_target = op.sustain_level == 15 ? 496 : op.sustain_level * 16;

    const u32 waveform = opl.waveform_select ? op.waveform : 0;
    k.points = waveform_points[waveform];
    k.sign_bit = waveform == 0 ? 1 : 0;
}

void refresh_channel(u32 c) {
    refresh_operator(channel_modulator[c]);
    refresh_operator(channel_modulator[c] + 3u);
}

void refresh_all() {
    for (u32 op = 0; op < opl_operator_count; ++op) refresh_operator(op);
}

void key_on(opl_operator& op) {
    op.phase = 0;
    op.envelope_state = opl_attack;  // from the level it has now
}

void key_off(opl_operator& op) { op.envelope_state = opl_release; }

void key_operators(u32 first, u32 second, bool on) {
    opl_operator& a = opl.operators[first];
    opl_operator& b = opl.operators[second];
    if (on) {
        key_on(a);
        key_on(b);
    } else {
        key_off(a);
        key_off(b);
    }
}

// Samples are made in runs within one 64-sample step of the tremolo (and so
// of the vibrato, which steps every 1024): through a run every operator's
// phase increment and attenuation base stay the same.
constexpr u32 run_length = 64;

// The attenuation of each sample of a run, x 8, after the envelope steps.
struct attenuation_run {
    u16 times8[run_length];
    bool sign_only;  // every one of them leaves only the sign
};

// True when the envelope cannot move through the run: the level stays and
// only the rate accumulator may advance.
bool envelope_holds(const opl_operator& op, const operator_cache& k) {
    const i32 level = op.envelope_level;
    switch (op.envelope_state) {
        case opl_attack: return !k.instant_attack && k.rate_increment[opl_attack] == 0 && level > 0;
        case opl_decay: return k.rate_increment[opl_decay] == 0 && level < k.sustain_target;
        case opl_sustain: return k.rate_increment[opl_sustain] == 0 || level >= opl_silent_level;
        default: return k.rate_increment[opl_release] == 0 || level >= opl_silent_level;
    }
}

// One sample's envelope step.
inline void step_envelope(i32& level, i32& state, u32& accumulator, const operator_cache& k) {
    auto steps = [&accumulator](u32 increment) {
        accumulator += increment;
        const i32 whole = static_cast<i32>(accumulator >> 16);
        accumulator &= 0xFFFFu;
        return whole;
    };
    switch (state) {
        case opl_attack:
            if (k.instant_attack) {
                level = 0;
            } else if (k.rate_increment[opl_attack]) {
                for (i32 count = steps(k.rate_increment[opl_attack]); count > 0 && level > 0; --count)
                    level -= (level >> 3) + 1;
            }
            if (level <= 0) {
                level = 0;
                state = opl_decay;
            }
            break;
        case opl_decay:
            level += steps(k.rate_increment[opl_decay]);
            if (level >= k.sustain_target) {
                level = k.sustain_target;
                state = opl_sustain;
            }
            break;
        default:  // sustain and release
            level += steps(k.rate_increment[state]);
            break;
    }
    if (level > opl_silent_level) level = opl_silent_level;
}

// The attenuation x 8 of a level with what is added to it.
inline u32 attenuation_times8(i32 level, i32 base) {
    const i32 a = level + base;
    return static_cast<u32>(a < opl_silent_level ? a : opl_silent_level) * 8;
}

// A sample from an attenuation x 8 and a waveform point.
inline i32 point_output(u32 times8, u32 point) {
    const u32 c = times8 + (point & 0x7FFF);
    return magnitude_of[c < sign_only ? c : sign_only] ^ -static_cast<i32>(point >> 15);
}

// Steps the envelope through n samples of a run (base: what is added to the
// level) and records the attenuation of each.
void run_envelope(opl_operator& op, const operator_cache& k, i32 base, u32 n, attenuation_run& out) {
    if (envelope_holds(op, k)) {
        // The accumulator still counts (it decides when a later attack steps);
        // it keeps only its low 16 bits, so n increments at once are exact.
        op.rate_accumulator = (op.rate_accumulator + n * k.rate_increment[op.envelope_state]) & 0xFFFFu;
        const u16 times8 = static_cast<u16>(attenuation_times8(op.envelope_level, base));
        for (u32 s = 0; s < n; ++s) out.times8[s] = times8;
        out.sign_only = times8 >= sign_only;
        return;
    }
    i32 level = op.envelope_level;
    i32 state = op.envelope_state;
    u32 accumulator = op.rate_accumulator;
    u32 smallest = sign_only;
    for (u32 s = 0; s < n; ++s) {
        step_envelope(level, state, accumulator, k);
        const u32 times8 = attenuation_times8(level, base);
        out.times8[s] = static_cast<u16>(times8);
        smallest = times8 < smallest ? times8 : smallest;
    }
    op.envelope_level = level;
    op.envelope_state = state;
    op.rate_accumulator = accumulator;
    out.sign_only = smallest >= sign_only;
}

// One operator through a run: phase, waveform and attenuations.
struct voice {
    u32 phase;
    u32 increment;
    const u16* points;
    u32 sign_bit;
    const u16* times8;
};

voice voice_of(u32 index, u32 vibrato_position, const attenuation_run& run) {
    const operator_cache& k = caches[index];
    return {opl.operators[index].phase, k.increment[vibrato_position], k.points, k.sign_bit, run.times8};
}

template <bool sign_only_left>
inline i32 voice_output(const voice& v, u32 index, u32 s) {
    if constexpr (sign_only_left) {
        return -static_cast<i32>((index >> 9) & v.sign_bit);
    } else {
        return point_output(v.times8[s], v.points[index & 0x3FF]);
    }
}

// A two-operator channel through n samples added into out: with feedback on
// the modulator, FM or additive, doubled for the bass drum.
struct channel_run {
    voice modulator, carrier;
    i32 last_output, output_before;
    u32 feedback_shift;
    i32 feedback_mask;   // 0 without feedback
    i32 fm_mask;         // -1: the modulator drives the carrier; 0: additive
    i32 modulator_mask;  // -1: the modulator is heard
    u32 doubled;         // 1 for the bass drum
};

// What a channel carries from sample to sample.
struct channel_registers {
    u32 m_phase, c_phase;
    i32 last, before;
};

channel_registers registers_of(const channel_run& r) {
    return {r.modulator.phase, r.carrier.phase, r.last_output, r.output_before};
}

void keep_registers(channel_run& r, const channel_registers& g) {
    r.modulator.phase = g.m_phase;
    r.carrier.phase = g.c_phase;
    r.last_output = g.last;
    r.output_before = g.before;
}

// Sample s of a channel: what it adds to the output.
template <bool modulator_sign_only, bool carrier_sign_only>
inline i32 channel_sample(const channel_run& r, channel_registers& g, u32 s) {
    const i32 feedback = ((g.last + g.before) >> r.feedback_shift) & r.feedback_mask;
    g.m_phase += r.modulator.increment;
    const i32 mod = voice_output<modulator_sign_only>(r.modulator, (g.m_phase >> 10) + static_cast<u32>(feedback), s);
    g.before = g.last;
    g.last = mod;
    g.c_phase += r.carrier.increment;
    const i32 car =
        voice_output<carrier_sign_only>(r.carrier, (g.c_phase >> 10) + static_cast<u32>(mod & r.fm_mask), s);
    return (car + (mod & r.modulator_mask)) << r.doubled;
}

// Bit 0: the modulator leaves only the sign, bit 1: the carrier does.
u32 sign_only_kind(const attenuation_run& modulator, const attenuation_run& carrier) {
    return (modulator.sign_only ? 1u : 0u) | (carrier.sign_only ? 2u : 0u);
}

template <u32 kind>
void run_channel(channel_run& r, i32* out, u32 n) {
    channel_registers g = registers_of(r);
    for (u32 s = 0; s < n; ++s) out[s] += channel_sample<(kind & 1) != 0, (kind & 2) != 0>(r, g, s);
    keep_registers(r, g);
}

// Two channels in one pass: the feedback of each modulator waits on its last
// output, and two such chains side by side keep the processor busy.
template <u32 kinds>
void run_channel_pair(channel_run& a, channel_run& b, i32* out, u32 n) {
    channel_registers ga = registers_of(a), gb = registers_of(b);
    for (u32 s = 0; s < n; ++s)
        out[s] += channel_sample<(kinds & 1) != 0, (kinds & 2) != 0>(a, ga, s) +
                  channel_sample<(kinds & 4) != 0, (kinds & 8) != 0>(b, gb, s);
    keep_registers(a, ga);
    keep_registers(b, gb);
}

using channel_pass = void (*)(channel_run&, i32*, u32);
using channel_pair_pass = void (*)(channel_run&, channel_run&, i32*, u32);

template <u32... kinds>
constexpr std::array<channel_pass, sizeof...(kinds)> channel_passes(std::integer_sequence<u32, kinds...>) {
    return {run_channel<kinds>...};
}
template <u32... kinds>
constexpr std::array<channel_pair_pass, sizeof...(kinds)> channel_pair_passes(std::integer_sequence<u32, kinds...>) {
    return {run_channel_pair<kinds>...};
}
// By sign_only_kind (of the second channel x 4 for a pair).
constexpr auto single_passes = channel_passes(std::make_integer_sequence<u32, 4>{});
constexpr auto pair_passes = channel_pair_passes(std::make_integer_sequence<u32, 16>{});

// One operator alone (the tom-tom) added into out, doubled.
template <bool sign_only_left>
void run_single(voice& v, i32* out, u32 n) {
    u32 phase = v.phase;
    for (u32 s = 0; s < n; ++s) {
        phase += v.increment;
        out[s] += 2 * voice_output<sign_only_left>(v, phase >> 10, s);
    }
    v.phase = phase;
}

// The envelopes of channel c through the run, and the channel ready to play
// it. Returns its sign_only_kind.
u32 prepare_channel(u32 c, bool bass_drum, i32 tremolo, u32 vibrato_position, u32 n, attenuation_run& m_run,
                    attenuation_run& c_run, channel_run& r) {
    const opl_channel& ch = opl.channels[c];
    const u32 m = channel_modulator[c];
    const u32 k = m + 3;
    opl_operator& modulator = opl.operators[m];
    opl_operator& carrier = opl.operators[k];
    run_envelope(modulator, caches[m], tone_base(m, tremolo), n, m_run);
    run_envelope(carrier, caches[k], tone_base(k, tremolo), n, c_run);
    r = {voice_of(m, vibrato_position, m_run),
         voice_of(k, vibrato_position, c_run),
         modulator.last_output,
         modulator.output_before,
         ch.feedback ? 9u - ch.feedback : 0u,
         ch.feedback ? -1 : 0,
         ch.connection ? 0 : -1,
         ch.connection && !bass_drum ? -1 : 0,
         bass_drum ? 1u : 0u};
    return sign_only_kind(m_run, c_run);
}

void finish_channel(u32 c, const channel_run& r) {
    opl_operator& modulator = opl.operators[channel_modulator[c]];
    modulator.phase = r.modulator.phase;
    opl.operators[channel_modulator[c] + 3u].phase = r.carrier.phase;
    modulator.last_output = r.last_output;
    modulator.output_before = r.output_before;
}

// Channels 0 to count - 1 (the last of them the bass drum in percussion
// mode) added into out.
void melodic_channels(u32 count, bool percussion, i32 tremolo, u32 vibrato_position, i32* out, u32 n) {
    attenuation_run runs[2 * opl_channel_count];
    channel_run channels[opl_channel_count];
    u32 kinds[opl_channel_count];
    for (u32 c = 0; c < count; ++c)
        kinds[c] = prepare_channel(c, percussion && c == 6, tremolo, vibrato_position, n, runs[2 * c], runs[2 * c + 1],
                                   channels[c]);
    u32 c = 0;
    for (; c + 1 < count; c += 2) pair_passes[kinds[c] | kinds[c + 1] << 2](channels[c], channels[c + 1], out, n);
    if (c < count) single_passes[kinds[c]](channels[c], out, n);
    for (c = 0; c < count; ++c) finish_channel(c, channels[c]);
}

// The hi-hat, snare and cymbal of one sample from the hi-hat and cymbal
// phases after their step, the noise bit and their attenuations x 8.
inline i32 noise_drums_sample(u32 h, u32 cy, u32 noise, u32 hi_hat8, u32 snare8, u32 cymbal8) {
    const u32 p = (((((cy ^ (cy >> 2)) | h) >> 1) | (h ^ (h >> 5))) >> 12) & 1;
    const u32 bit18 = (h >> 18) & 1;
    // The hi-hat's point is at index 34h or D0h in either half; the snare's
    // at the top or the foot of the sine; the cymbal's at the top.
    const u32 hi_hat_point = static_cast<u16>(opl_log_sine[(p ^ noise) ? 0x34 : 0xD0]);
    const u32 snare_point = static_cast<u16>(opl_log_sine[(noise ^ bit18) ? 255 : 0]);
    const u32 cymbal_point = static_cast<u16>(opl_log_sine[255]);
    return point_output(hi_hat8, hi_hat_point | p << 15) + point_output(snare8, snare_point | bit18 << 15) +
           point_output(cymbal8, cymbal_point | p << 15);
}

// The tom-tom and the three drums of channels 7 and 8 that run on noise and
// phase bits, doubled, added into out.
void rhythm_drums(i32 tremolo, u32 vibrato_position, const u8* noise_bits, i32* out, u32 n) {
    opl_operator& tom_tom = opl.operators[14];
    attenuation_run tom_run;
    run_envelope(tom_tom, caches[14], tone_base(14, tremolo), n, tom_run);
    voice tom = voice_of(14, vibrato_position, tom_run);
    if (tom_run.sign_only)
        run_single<true>(tom, out, n);
    else
        run_single<false>(tom, out, n);
    tom_tom.phase = tom.phase;

    opl_operator& hi_hat = opl.operators[13];
    opl_operator& snare = opl.operators[16];
    opl_operator& cymbal = opl.operators[17];
    attenuation_run h_run, s_run, c_run;
    run_envelope(hi_hat, caches[13], caches[13].total, n, h_run);
    run_envelope(snare, caches[16], caches[16].total, n, s_run);
    run_envelope(cymbal, caches[17], caches[17].total, n, c_run);
    const u32 h_increment = caches[13].increment[vibrato_position];
    const u32 s_increment = caches[16].increment[vibrato_position];
    const u32 c_increment = caches[17].increment[vibrato_position];
    u32 h = hi_hat.phase, sn = snare.phase, cy = cymbal.phase;
    for (u32 s = 0; s < n; ++s) {
        h += h_increment;
        cy += c_increment;
        sn += s_increment;
        out[s] += 2 * noise_drums_sample(h, cy, noise_bits[s], h_run.times8[s], s_run.times8[s], c_run.times8[s]);
    }
    hi_hat.phase = h;
    snare.phase = sn;
    cymbal.phase = cy;
}

i32 tremolo_at(u32 sample) {
    u32 t = (sample >> 6) % 210;
    if (t >= 105) t = 210 - t;
    return static_cast<i32>(opl.tremolo_depth ? t >> 2 : t >> 4);
}

u32 next_noise(u32 noise) {
    noise = (noise >> 1) | (((noise ^ (noise >> 14)) & 1) << 22);
    return noise ? noise : 1;
}

// n samples (1 to run_length, within one tremolo step) into out.
void generate_run(i32* out, u32 n) {
    const u32 first = opl.sample_counter;
    opl.sample_counter += n;
    const i32 tremolo = tremolo_at(first);
    const u32 vibrato_position = (first >> 10) & 7;
    u8 noise_bits[run_length];
    u32 noise = opl.noise;
    for (u32 s = 0; s < n; ++s) {
        noise = next_noise(noise);
        noise_bits[s] = static_cast<u8>(noise & 1);
    }
    opl.noise = noise;

    for (u32 s = 0; s < n; ++s) out[s] = 0;
    const bool percussion = opl.rhythm & percussion_mode;
    const u32 melodic = percussion ? 7u : opl_channel_count;
    melodic_channels(melodic, percussion, tremolo, vibrato_position, out, n);
    if (percussion) rhythm_drums(tremolo, vibrato_position, noise_bits, out, n);
}

// One operator through one sample, straight: phase, envelope, output.
inline i32 operator_sample(u32 index, i32 base, u32 vibrato_position, i32 modulation) {
    opl_operator& op = opl.operators[index];
    const operator_cache& k = caches[index];
    op.phase += k.increment[vibrato_position];
    step_envelope(op.envelope_level, op.envelope_state, op.rate_accumulator, k);
    const u32 at = (op.phase >> 10) + static_cast<u32>(modulation);
    const u32 times8 = attenuation_times8(op.envelope_level, base);
    if (times8 >= sign_only) return -static_cast<i32>((at >> 9) & k.sign_bit);
    return point_output(times8, k.points[at & 0x3FF]);
}

// The next sample alone, without the set-up of a run.
i32 generate_sample() {
    const u32 n = opl.sample_counter++;
    const i32 tremolo = tremolo_at(n);
    opl.noise = next_noise(opl.noise);
    const u32 vibrato_position = (n >> 10) & 7;

    const bool percussion = opl.rhythm & percussion_mode;
    i32 sum = 0;
    for (u32 c = 0; c < (percussion ? 7u : opl_channel_count); ++c) {
        const opl_channel& ch = opl.channels[c];
        const u32 m = channel_modulator[c];
        opl_operator& modulator = opl.operators[m];
        const i32 feedback = ch.feedback ? (modulator.last_output + modulator.output_before) >> (9 - ch.feedback) : 0;
        const i32 mod = operator_sample(m, tone_base(m, tremolo), vibrato_position, feedback);
        modulator.output_before = modulator.last_output;
        modulator.last_output = mod;
        const i32 out = operator_sample(m + 3, tone_base(m + 3, tremolo), vibrato_position, ch.connection ? 0 : mod);
        if (percussion && c == 6) {
            sum += 2 * out;  // the bass drum
            break;
        }
        sum += ch.connection ? out + mod : out;
    }
    if (!percussion) return sum;
    const i32 tom_tom = operator_sample(14, tone_base(14, tremolo), vibrato_position, 0);
    opl_operator& hi_hat = opl.operators[13];
    opl_operator& snare = opl.operators[16];
    opl_operator& cymbal = opl.operators[17];
    hi_hat.phase += caches[13].increment[vibrato_position];
    snare.phase += caches[16].increment[vibrato_position];
    cymbal.phase += caches[17].increment[vibrato_position];
    step_envelope(hi_hat.envelope_level, hi_hat.envelope_state, hi_hat.rate_accumulator, caches[13]);
    step_envelope(snare.envelope_level, snare.envelope_state, snare.rate_accumulator, caches[16]);
    step_envelope(cymbal.envelope_level, cymbal.envelope_state, cymbal.rate_accumulator, caches[17]);
    const i32 drums = noise_drums_sample(hi_hat.phase, cymbal.phase, opl.noise & 1,
                                         attenuation_times8(hi_hat.envelope_level, caches[13].total),
                                         attenuation_times8(snare.envelope_level, caches[16].total),
                                         attenuation_times8(cymbal.envelope_level, caches[17].total));
    return sum + 2 * (tom_tom + drums);
}

void write_operator(opl_operator& op, u8 group, u8 value) {
    switch (group) {
        case 0x20:
            op.tremolo = (value >> 7) & 1;
            op.vibrato = (value >> 6) & 1;
            op.sustain_type = (value >> 5) & 1;
            op.key_scale_rate = (value >> 4) & 1;
            op.multiplier = value & 0x0F;
            break;
        case 0x40:
            op.key_scale_level = value >> 6;
            op.total_level = value & 0x3F;
            break;
        case 0x60:
            op.attack_rate = value >> 4;
            op.decay_rate = value & 0x0F;
            break;
        case 0x80:
            op.sustain_level = value >> 4;
            op.release_rate = value & 0x0F;
            break;
        default:  // E0h
            op.waveform = value & 0x03;
            break;
    }
}

void write_rhythm(u8 value) {
    opl.tremolo_depth = (value >> 7) & 1;
    opl.vibrato_depth = (value >> 6) & 1;
    const u8 previous = opl.rhythm;
    opl.rhythm = value & 0x3F;
    if (!(value & percussion_mode)) return;
    const u8 were_on = (previous & percussion_mode) ? previous : 0;
    for (const drum& d : drums)
        if ((value ^ were_on) & d.bit) key_operators(d.first, d.second, value & d.bit);
}

void write_timer_control(u8 value) {
    if (value & 0x80) {
        opl.status = 0;
        return;
    }
    const u64 now = clock_us() + opl.access_counter;
    if ((value & 0x01) && !(opl.timer_control & 0x01)) opl.timer1_start = now;
    if ((value & 0x02) && !(opl.timer_control & 0x02)) opl.timer2_start = now;
    opl.timer_control = value;
}

}  // namespace

void opl_address(u8 value) {
    opl.address_latch = value;
    ++opl.access_counter;
}

u8 opl_latched_address() { return opl.address_latch; }

void opl_write(u8 reg, u8 value) {
    const u8 group = reg & 0xE0;
    if (group == 0x20 || group == 0x40 || group == 0x60 || group == 0x80 || group == 0xE0) {
        const i8 index = slot_operator[reg & 0x1F];
        if (index != none) {
            write_operator(opl.operators[index], group, value);
            refresh_operator(static_cast<u32>(index));
        }
        return;
    }
    if (reg >= 0xA0 && reg <= 0xA8) {
        opl_channel& ch = opl.channels[reg - 0xA0];
        ch.f_number = static_cast<u16>((ch.f_number & 0x300) | value);
        refresh_channel(reg - 0xA0u);
        return;
    }
    if (reg >= 0xB0 && reg <= 0xB8) {
        const u32 c = reg - 0xB0u;
        opl_channel& ch = opl.channels[c];
        ch.f_number = static_cast<u16>((ch.f_number & 0xFF) | ((value & 0x03) << 8));
        ch.block = (value >> 2) & 0x07;
        const u8 on = (value >> 5) & 1;
        if (on != ch.key_on) key_operators(channel_modulator[c], channel_modulator[c] + 3u, on);
        ch.key_on = on;
        refresh_channel(c);
        return;
    }
    if (reg >= 0xC0 && reg <= 0xC8) {
        opl_channel& ch = opl.channels[reg - 0xC0];
        ch.feedback = (value >> 1) & 0x07;
        ch.connection = value & 1;
        return;
    }
    switch (reg) {
        case 0x01:
            opl.waveform_select = (value >> 5) & 1;
            refresh_all();
            break;
        case 0x02: opl.timer1_value = value; break;
        case 0x03: opl.timer2_value = value; break;
        case 0x04: write_timer_control(value); break;
        case 0x08:
            opl.note_select = (value >> 6) & 1;
            refresh_all();
            break;
        case 0xBD:
            write_rhythm(value);
            refresh_all();
            break;
        default: break;
    }
}

u8 opl_status() {
    ++opl.access_counter;
    const u64 t = clock_us() + opl.access_counter;
    if ((opl.timer_control & 0x41) == 0x01 && t - opl.timer1_start >= (256u - opl.timer1_value) * 80u)
        opl.status |= 0xC0;
    if ((opl.timer_control & 0x22) == 0x02 && t - opl.timer2_start >= (256u - opl.timer2_value) * 320u)
        opl.status |= 0xA0;
    return opl.status | 0x06;
}

i32 opl_generate() { return generate_sample(); }

void opl_generate_block(i32* out, u32 n) {
    while (n > 0) {
        const u32 left_in_step = run_length - (opl.sample_counter & (run_length - 1));
        const u32 count = n < left_in_step ? n : left_in_step;
        generate_run(out, count);
        out += count;
        n -= count;
    }
}

void opl_reset() {
    if (!tables_built) build_tables();
    opl = opl_state{};
    for (opl_operator& op : opl.operators) {
        op.envelope_level = opl_silent_level;
        op.envelope_state = opl_release;
    }
    opl.noise = 1;
    refresh_all();
}

bool opl_tables_built() { return tables_built; }
