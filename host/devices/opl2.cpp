#include "host/devices/opl2.h"

#include <cmath>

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

// Of the sample being generated.
u32 tremolo_value = 0;
u32 vibrato_position = 0;

void build_tables() {
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < 256; ++i) {
        const double log_sine = 0.5 - 256.0 * std::log(std::sin((i + 0.5) * pi / 512.0)) / std::log(2.0);
        opl_log_sine[i] = static_cast<i16>(std::floor(log_sine));
        const double exponent = (std::pow(2.0, (255 - i) / 256.0) - 1.0) * 1024.0 + 0.5;
        opl_exponent[i] = static_cast<i16>(std::floor(exponent));
    }
    tables_built = true;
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

// Whole envelope steps due this sample at an effective rate (0-63 and above).
i32 envelope_steps(opl_operator& op, i32 rate) {
    if (rate <= 0) return 0;
    const i32 r = rate < 63 ? rate : 63;
    const u32 base = static_cast<u32>(4 + (r & 3)) << 14;
    const i32 shift = 13 - (r >> 2);
    op.rate_accumulator += shift >= 0 ? base >> shift : base << -shift;
    const i32 steps = static_cast<i32>(op.rate_accumulator >> 16);
    op.rate_accumulator &= 0xFFFFu;
    return steps;
}

void step_envelope(opl_operator& op, const opl_channel& ch) {
    const i32 key_scale = ch.block * 2 + ((ch.f_number >> (opl.note_select ? 8 : 9)) & 1);
    const i32 offset = op.key_scale_rate ? key_scale : key_scale >> 2;
    i32 level = op.envelope_level;
    switch (op.envelope_state) {
        case opl_attack:
            if (op.attack_rate == 15) {
                level = 0;
            } else if (op.attack_rate) {
                for (i32 n = envelope_steps(op, offset + op.attack_rate * 4); n > 0 && level > 0; --n)
                    level -= (level >> 3) + 1;
            }
            if (level <= 0) {
                level = 0;
                op.envelope_state = opl_decay;
            }
            break;
        case opl_decay: {
            if (op.decay_rate) level += envelope_steps(op, offset + op.decay_rate * 4);
            const i32 target = op.sustain_level == 15 ? 496 : op.sustain_level * 16;
            if (level >= target) {
                level = target;
                op.envelope_state = opl_sustain;
            }
            break;
        }
        case opl_sustain:
            if (!op.sustain_type && op.release_rate) level += envelope_steps(op, offset + op.release_rate * 4);
            break;
        default:
            if (op.release_rate) level += envelope_steps(op, offset + op.release_rate * 4);
            break;
    }
    op.envelope_level = level < opl_silent_level ? level : opl_silent_level;
}

void advance_phase(opl_operator& op, const opl_channel& ch) {
    i32 f = ch.f_number;
    if (op.vibrato) {
        const i32 range = opl.vibrato_depth ? (f >> 7) & 7 : (f >> 8) & 3;
        f += vibrato_steps[vibrato_position] * range / 2;
    }
    op.phase += ((static_cast<u32>(f) << ch.block) * multiplier_x2[op.multiplier]) >> 1;
}

// A sample from its logarithmic attenuation c (1/256 octave units).
i32 exponential(u32 c, bool negative) {
    const i32 magnitude = c < 0x1FFF ? (opl_exponent[c & 0xFF] * 2 + 0x800) >> (c >> 8) : 0;
    return negative ? ~magnitude : magnitude;
}

i32 waveform_value(u32 waveform, u32 index, u32 attenuation) {
    u32 b = index & 0xFF;
    const bool quarter = index & 0x100;
    const bool half = index & 0x200;
    bool negative = false;
    switch (waveform) {
        case 0:  // sine
            if (quarter) b = 255 - b;
            negative = half;
            break;
        case 1:  // half sine
            if (half) return 0;
            if (quarter) b = 255 - b;
            break;
        case 2:  // absolute sine
            if (quarter) b = 255 - b;
            break;
        default:  // pulse sine: the rising quarters only
            if (quarter) return 0;
            break;
    }
    return exponential(attenuation * 8 + static_cast<u32>(opl_log_sine[b]), negative);
}

i32 operator_output(opl_operator& op, const opl_channel& ch, i32 modulation) {
    advance_phase(op, ch);
    step_envelope(op, ch);
    const i32 key_scale = (key_scale_base[ch.f_number >> 6] + ch.block * 8) * 4 - 256;
    i32 attenuation = op.envelope_level + ((key_scale > 0 ? key_scale : 0) >> key_scale_shift[op.key_scale_level]) +
                      (op.tremolo ? static_cast<i32>(tremolo_value) : 0) + op.total_level * 4;
    if (attenuation > opl_silent_level) attenuation = opl_silent_level;
    const u32 waveform = opl.waveform_select ? op.waveform : 0;
    return waveform_value(waveform, (op.phase >> 10) + static_cast<u32>(modulation), static_cast<u32>(attenuation));
}

// Of the hi-hat, snare and cymbal: envelope and total level only.
u32 drum_attenuation(const opl_operator& op) {
    const i32 a = op.envelope_level + op.total_level * 4;
    return static_cast<u32>(a < opl_silent_level ? a : opl_silent_level);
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

// The three drums of channels 7 and 8 that run on noise and phase bits.
i32 noise_drums() {
    const opl_channel& ch7 = opl.channels[7];
    const opl_channel& ch8 = opl.channels[8];
    opl_operator& hi_hat = opl.operators[13];
    opl_operator& snare = opl.operators[16];
    opl_operator& cymbal = opl.operators[17];
    advance_phase(hi_hat, ch7);
    advance_phase(cymbal, ch8);
    const u32 h = hi_hat.phase;
    const u32 c = cymbal.phase;
    const bool p = ((((((c ^ (c >> 2)) | h) >> 1) | (h ^ (h >> 5))) >> 12) & 1) != 0;
    const bool noise = opl.noise & 1;

    step_envelope(hi_hat, ch7);
    const u32 index = p ? (noise ? 0x2D0 : 0x234) : (noise ? 0x34 : 0xD0);
    const i32 hi_hat_out =
        exponential(drum_attenuation(hi_hat) * 8 + static_cast<u32>(opl_log_sine[index & 0xFF]), index >= 0x200);

    advance_phase(snare, ch7);
    step_envelope(snare, ch7);
    const bool bit18 = (h >> 18) & 1;
    const i32 snare_out =
        exponential(drum_attenuation(snare) * 8 + static_cast<u32>(opl_log_sine[(noise != bit18) ? 255 : 0]), bit18);

    step_envelope(cymbal, ch8);
    const i32 cymbal_out = exponential(drum_attenuation(cymbal) * 8 + static_cast<u32>(opl_log_sine[255]), p);
    return hi_hat_out + snare_out + cymbal_out;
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
        if (index != none) write_operator(opl.operators[index], group, value);
        return;
    }
    if (reg >= 0xA0 && reg <= 0xA8) {
        opl_channel& ch = opl.channels[reg - 0xA0];
        ch.f_number = static_cast<u16>((ch.f_number & 0x300) | value);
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
        return;
    }
    if (reg >= 0xC0 && reg <= 0xC8) {
        opl_channel& ch = opl.channels[reg - 0xC0];
        ch.feedback = (value >> 1) & 0x07;
        ch.connection = value & 1;
        return;
    }
    switch (reg) {
        case 0x01: opl.waveform_select = (value >> 5) & 1; break;
        case 0x02: opl.timer1_value = value; break;
        case 0x03: opl.timer2_value = value; break;
        case 0x04: write_timer_control(value); break;
        case 0x08: opl.note_select = (value >> 6) & 1; break;
        case 0xBD: write_rhythm(value); break;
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

i32 opl_generate() {
    const u32 n = opl.sample_counter++;
    u32 t = (n >> 6) % 210;
    if (t >= 105) t = 210 - t;
    tremolo_value = opl.tremolo_depth ? t >> 2 : t >> 4;
    const u32 r = opl.noise;
    opl.noise = (r >> 1) | (((r ^ (r >> 14)) & 1) << 22);
    if (!opl.noise) opl.noise = 1;
    vibrato_position = (n >> 10) & 7;

    const bool percussion = opl.rhythm & percussion_mode;
    i32 sum = 0;
    for (u32 c = 0; c < (percussion ? 7u : opl_channel_count); ++c) {
        const opl_channel& ch = opl.channels[c];
        opl_operator& modulator = opl.operators[channel_modulator[c]];
        opl_operator& carrier = opl.operators[channel_modulator[c] + 3];
        const i32 feedback = ch.feedback ? (modulator.last_output + modulator.output_before) >> (9 - ch.feedback) : 0;
        const i32 mod = operator_output(modulator, ch, feedback);
        modulator.output_before = modulator.last_output;
        modulator.last_output = mod;
        const i32 out = operator_output(carrier, ch, ch.connection ? 0 : mod);
        if (percussion && c == 6) {
            sum += 2 * out;  // the bass drum
            break;
        }
        sum += ch.connection ? out + mod : out;
    }
    if (!percussion) return sum;
    const i32 tom_tom = operator_output(opl.operators[14], opl.channels[8], 0);
    return sum + 2 * (tom_tom + noise_drums());
}

void opl_generate_block(i32* out, u32 n) {
    for (u32 i = 0; i < n; ++i) out[i] = opl_generate();
}

void opl_reset() {
    if (!tables_built) build_tables();
    opl = opl_state{};
    for (opl_operator& op : opl.operators) {
        op.envelope_level = opl_silent_level;
        op.envelope_state = opl_release;
    }
    opl.noise = 1;
    tremolo_value = 0;
    vibrato_position = 0;
}

bool opl_tables_built() { return tables_built; }
