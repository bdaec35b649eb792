// The CRT scanline filter's tables, horizontal resampling and rows. The
// transcendental functions are confined to the tables, built once; resampling
// runs once per source row and paint, and the rows, the expensive part, are
// integer table lookups (the beam products, no clamp, the mask weights as
// constants), split into bands for several threads.
#include "host/shell/crt_filter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

crt_paint_state crt_state{};

namespace {

constexpr u16 mask_weight_bright = 1146;
constexpr u16 mask_weight_dim = 963;
constexpr i32 missing_row = 65;  // beam_products entry of a row outside the picture

// Replaces the buffer by a larger one when it holds fewer than needed
// elements; the contents are not kept. false when memory runs out (the buffer
// is then empty).
template <typename T>
bool grow_buffer(std::unique_ptr<T[]>& buffer, std::size_t& capacity, std::size_t needed) {
    if (needed <= capacity) return true;
    buffer.reset();
    capacity = 0;
    if (needed > static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(T)) return false;
    buffer.reset(new (std::nothrow) T[needed]);
    if (!buffer) return false;
    capacity = needed;
    return true;
}

void build_columns(crt_scaler& s, i32 source_width, i32 output_width) {
    const double scale = static_cast<double>(output_width) / source_width;
    const double sharpness = std::max(1.0, scale / 2);
    for (i32 i = 0; i < output_width; ++i) {
        const double x = (i + 0.5) / scale - 0.5;
        const double e = std::floor(x);
        crt_column& column = s.columns[i];
        if (e < 0) {
            column.index = 0;
            column.weight = 0;
            continue;
        }
        const double f = std::clamp((x - e - 0.5) * sharpness + 0.5, 0.0, 1.0);
        const i32 index = static_cast<i32>(e);
        column.index = std::min(index, source_width - 1);
        column.weight = index < source_width - 1 ? static_cast<i16>(f * 256 + 0.5) : 0;
    }
}

// One colour of an output pixel from the sum of the two beams' products.
template <u32 weight>
inline u32 beam_colour(const u8* gamma, u32 sum) {
    if constexpr (weight == 1024)
        return gamma[sum >> 10];
    else
        return gamma[(static_cast<u64>(sum) * weight) >> 20];
}

// One output pixel from the linear pixels above and below it.
template <u32 red_weight, u32 green_weight, u32 blue_weight>
inline u32 beam_pixel(const u8* gamma, const u32* beam_upper, const u32* beam_lower, const crt_linear_pixel* a,
                      const crt_linear_pixel* b) {
    const u32 red = beam_upper[a->red] + beam_lower[b->red];
    const u32 green = beam_upper[a->green] + beam_lower[b->green];
    const u32 blue = beam_upper[a->blue] + beam_lower[b->blue];
    return beam_colour<red_weight>(gamma, red) << 16 | beam_colour<green_weight>(gamma, green) << 8 |
           beam_colour<blue_weight>(gamma, blue);
}

// One output row from the two resampled rows around it: upper and lower are
// rows of linear pixels, beam_upper and beam_lower their beam products (a
// missing row reads any row against the zero products). Each colour is
// (u x beam_upper[u / 64] + v x beam_lower[v / 64]) x the mask weight >> 20.
void render_row(const crt_scaler& s, const crt_linear_pixel* upper, const crt_linear_pixel* lower,
                const u32* beam_upper, const u32* beam_lower, u32* out, i32 width) {
    constexpr u32 bright = mask_weight_bright, dim = mask_weight_dim, off = 1024;
    const u8* gamma = s.output_gamma;
    if (!s.mask_on) {
        for (i32 c = 0; c < width; ++c)
            out[c] = beam_pixel<off, off, off>(gamma, beam_upper, beam_lower, upper + c, lower + c);
        return;
    }
    i32 c = 0;
    for (; c + 3 <= width; c += 3) {
        out[c] = beam_pixel<bright, dim, dim>(gamma, beam_upper, beam_lower, upper + c, lower + c);
        out[c + 1] = beam_pixel<dim, bright, dim>(gamma, beam_upper, beam_lower, upper + c + 1, lower + c + 1);
        out[c + 2] = beam_pixel<dim, dim, bright>(gamma, beam_upper, beam_lower, upper + c + 2, lower + c + 2);
    }
    if (c < width) out[c] = beam_pixel<bright, dim, dim>(gamma, beam_upper, beam_lower, upper + c, lower + c);
    if (c + 1 < width)
        out[c + 1] = beam_pixel<dim, bright, dim>(gamma, beam_upper, beam_lower, upper + c + 1, lower + c + 1);
}

}  // namespace

std::unique_ptr<crt_scaler> create_crt_tables() {
    // Value-initialised: the products of a missing row stay 0.
    std::unique_ptr<crt_scaler> s(new (std::nothrow) crt_scaler{});
    if (!s) return s;
    for (i32 i = 0; i < 256; ++i) s->gamma_to_linear[i] = static_cast<u16>(std::pow(i / 255.0, 2.2) * 4095 + 0.5);
    for (i32 i = 0; i < 4096; ++i)
        s->linear_to_gamma[i] = static_cast<u8>(std::pow(i / 4095.0, 0.45454545454545453) * 255 + 0.5);
    for (i32 level = 0; level < 64; ++level) {
        const double a = (level + 0.5) / 64;
        const double sigma = 0.2 + 0.12 * std::sqrt(a);
        // The average brightness that rows at every integer distance give one point.
        double sum = 0;
        for (i32 j = 0; j < 256; ++j)
            for (i32 m = -2; m <= 3; ++m) {
                const double d = ((j + 0.5) / 256 - m) / sigma;
                sum += std::exp(-0.5 * d * d);
            }
        const double norm = std::pow(1 / (sum / 256), 0.8);
        for (i32 k = 0; k <= 64; ++k) {
            const double t = k / 64.0 / sigma;
            const double weight = std::exp(-0.5 * t * t) * norm * 1024 + 0.5;
            s->beam[k][level] = static_cast<u16>(std::min(weight, 65535.0));
        }
    }
    for (i32 phase = 0; phase < 3; ++phase)
        for (i32 c = 0; c < 3; ++c) s->mask_weights[phase][c] = phase == c ? mask_weight_bright : mask_weight_dim;
    u32 largest[65] = {};
    for (i32 k = 0; k <= 64; ++k)
        for (u32 v = 0; v < 4096; ++v) {
            s->beam_products[k][v] = v * s->beam[k][v / 64];
            largest[k] = std::max(largest[k], s->beam_products[k][v]);
        }
    // The rows look up at most (the largest sum x the brightest mask weight) >> 20
    // (about 5500 with these beams).
    u64 largest_sum = 0;
    for (i32 k = 0; k <= 64; ++k) largest_sum = std::max<u64>(largest_sum, u64{largest[k]} + largest[64 - k]);
    if (((largest_sum * mask_weight_bright) >> 20) >= sizeof s->output_gamma) return nullptr;
    for (std::size_t i = 0; i < sizeof s->output_gamma; ++i)
        s->output_gamma[i] = s->linear_to_gamma[std::min<std::size_t>(i, 4095)];
    return s;
}

int prepare_crt_scaler(crt_scaler& s, i32 source_width, i32 source_height, i32 output_width, i32 output_height) {
    if (source_width <= 0 || source_height <= 0 || output_width <= 0 || output_height <= 0) return 0;
    const std::size_t columns = static_cast<std::size_t>(output_width);
    if (columns > s.column_capacity) {
        // The new tables start empty: the next preparation must build them.
        s.source_width = s.output_width = 0;
        if (!grow_buffer(s.columns, s.column_capacity, columns)) return 0;
    }
    if (!grow_buffer(s.rows, s.row_capacity, columns * static_cast<std::size_t>(source_height))) return 0;
    if (source_width != s.source_width || output_width != s.output_width) build_columns(s, source_width, output_width);
    s.source_width = source_width;
    s.source_height = source_height;
    s.output_width = output_width;
    s.output_height = output_height;
    s.mask_on = output_width >= 3 * static_cast<i64>(source_width);
    return 1;
}

int resample_crt_rows(crt_scaler* s, const u32* pixels, i32 source_width, i32 source_height, i32 output_width,
                      i32 output_height) {
    if (!s || source_width < 1 || source_height < 1 || output_width < 1 ||
        output_height < 2 * static_cast<i64>(source_height))
        return 0;
    if (!prepare_crt_scaler(*s, source_width, source_height, output_width, output_height)) return 0;
    const u16* lin = s->gamma_to_linear;
    for (i32 y = 0; y < source_height; ++y) {
        const u32* source = pixels + static_cast<std::size_t>(y) * source_width;
        crt_linear_pixel* row = s->rows.get() + static_cast<std::size_t>(y) * output_width;
        for (i32 i = 0; i < output_width; ++i) {
            const crt_column column = s->columns[i];
            const u32 a = source[column.index];
            const u32 b = column.index + 1 < source_width ? source[column.index + 1] : a;
            const u32 wb = static_cast<u32>(column.weight);
            const u32 wa = 256 - wb;
            row[i].red = static_cast<u16>((lin[a >> 16 & 0xFF] * wa + lin[b >> 16 & 0xFF] * wb) >> 8);
            row[i].green = static_cast<u16>((lin[a >> 8 & 0xFF] * wa + lin[b >> 8 & 0xFF] * wb) >> 8);
            row[i].blue = static_cast<u16>((lin[a & 0xFF] * wa + lin[b & 0xFF] * wb) >> 8);
            row[i].unused = 0;
        }
    }
    return 1;
}

void render_crt_rows(const crt_scaler& s, u32* output, i32 output_width, i32 first_row, i32 end_row) {
    const i32 source_height = s.source_height;
    const std::size_t stride = static_cast<std::size_t>(s.output_width);
    const i32 width = std::min(output_width, s.output_width);
    for (i32 r = first_row; r < end_row; ++r) {
        const double y = (r + 0.5) * source_height / s.output_height - 0.5;
        const double floor_y = std::floor(y);
        const i32 d = static_cast<i32>(floor_y);
        const i32 e = static_cast<i32>((y - floor_y) * 64 + 0.5);
        const bool has_upper = d >= 0;
        const bool has_lower = d + 1 < source_height;
        const crt_linear_pixel* upper = s.rows.get() + static_cast<std::size_t>(has_upper ? d : d + 1) * stride;
        const crt_linear_pixel* lower = s.rows.get() + static_cast<std::size_t>(has_lower ? d + 1 : d) * stride;
        const u32* beam_upper = s.beam_products[has_upper ? e : missing_row];
        const u32* beam_lower = s.beam_products[has_lower ? 64 - e : missing_row];
        u32* out = output + static_cast<std::size_t>(r) * output_width;
        render_row(s, upper, lower, beam_upper, beam_lower, out, width);
    }
}

int start_crt_paint(const u32* pixels, i32 source_width, i32 source_height, i32 width, i32 height) {
    if (width <= 0 || height <= 0) return 0;
    if (!crt_state.scaler) {
        crt_state.scaler = create_crt_tables();
        if (!crt_state.scaler) return 0;
    }
    if (!grow_buffer(crt_state.output, crt_state.output_capacity,
                     static_cast<std::size_t>(width) * static_cast<std::size_t>(height)))
        return 0;
    if (!resample_crt_rows(crt_state.scaler.get(), pixels, source_width, source_height, width, height)) return 0;
    crt_state.width = width;
    crt_state.height = height;
    crt_state.band_count = static_cast<i32>((static_cast<i64>(height) + crt_band_rows - 1) / crt_band_rows);
    crt_state.band_counter.store(0);
    return 1;
}

void run_crt_bands() {
    const crt_scaler& s = *crt_state.scaler;
    for (i32 band = crt_state.band_counter.fetch_add(1); band < crt_state.band_count;
         band = crt_state.band_counter.fetch_add(1)) {
        const i32 first = band * crt_band_rows;
        const i32 end = static_cast<i32>(std::min<i64>(static_cast<i64>(first) + crt_band_rows, crt_state.height));
        render_crt_rows(s, crt_state.output.get(), crt_state.width, first, end);
    }
}

u32 crt_thread_count(u32 processors) { return std::clamp<u32>(processors, 1, crt_max_threads); }
