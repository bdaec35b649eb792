// The CRT scanline filter's tables, horizontal resampling and rows. The
// transcendental functions are confined to the tables, built once; the frame
// is taken in linear light once per paint, resampling runs once per source row
// and paint inside the bands that need the row, and the rows, the expensive
// part, are integer table lookups (the beam products, no clamp, the mask
// weights as constants), split into bands for several threads.
#include "host/shell/crt_filter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>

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

// The frame in linear light, and the pixel after it that the blend reads
// with weight 0.
void take_linear_frame(crt_scaler& s, const u32* pixels) {
    const std::size_t count = static_cast<std::size_t>(s.source_width) * static_cast<std::size_t>(s.source_height);
    const u16* lin = s.gamma_to_linear;
    crt_linear_pixel* source = s.source.get();
    for (std::size_t i = 0; i < count; ++i) {
        const u32 p = pixels[i];
        source[i] = {lin[p >> 16 & 0xFF], lin[p >> 8 & 0xFF], lin[p & 0xFF], 0};
    }
    source[count] = {};
}

// Source row y resampled to the output width. Each colour is
// (a x (256 - w) + b x w) >> 8 for the column's pixel a, the one to its right b
// and the weight w; the weight is 0 wherever there is no pixel to the right,
// where b is then the next row's first pixel (or the one after the frame)
// and adds nothing. The four colours of a pixel are worked in one 64-bit word,
// two at a time in 32-bit lanes: no lane carries into the next, as every sum
// stays below 65536 x 256.
void resample_row(crt_scaler& s, i32 y) {
    constexpr u64 lanes = 0x0000FFFF0000FFFFull;
    const crt_linear_pixel* source = s.source.get() + static_cast<std::size_t>(y) * s.source_width;
    crt_linear_pixel* row = s.rows.get() + static_cast<std::size_t>(y) * s.output_width;
    const crt_column* columns = s.columns.get();
    for (i32 i = 0, width = s.output_width; i < width; ++i) {
        const crt_column column = columns[i];
        u64 a, b;
        std::memcpy(&a, source + column.index, sizeof a);
        std::memcpy(&b, source + column.index + 1, sizeof b);
        const u64 wb = static_cast<u32>(column.weight);
        const u64 wa = 256 - wb;
        const u64 even = (((a & lanes) * wa + (b & lanes) * wb) >> 8) & lanes;
        const u64 odd = ((((a >> 16) & lanes) * wa + ((b >> 16) & lanes) * wb) >> 8) & lanes;
        const u64 pixel = even | odd << 16;
        std::memcpy(row + i, &pixel, sizeof pixel);
    }
}

// Where output row r falls between the source rows: the source row above it
// (d, -1 above the first) and its distance below that row in 64ths (0..64).
// d never decreases from one output row to the next.
struct crt_row_position {
    i32 d, e;
};
inline crt_row_position row_position(const crt_scaler& s, i32 r) {
    const double y = (r + 0.5) * s.source_height / s.output_height - 0.5;
    const double floor_y = std::floor(y);
    return {static_cast<i32>(floor_y), static_cast<i32>((y - floor_y) * 64 + 0.5)};
}

// The checks of a paint's sizes, the preparation and the frame in linear light.
int begin_crt_frame(crt_scaler* s, const u32* pixels, i32 source_width, i32 source_height, i32 output_width,
                    i32 output_height) {
    if (!s || source_width < 1 || source_height < 1 || output_width < 1 ||
        output_height < 2 * static_cast<i64>(source_height))
        return 0;
    if (!prepare_crt_scaler(*s, source_width, source_height, output_width, output_height)) return 0;
    take_linear_frame(*s, pixels);
    return 1;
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
    if (!grow_buffer(s.source, s.source_capacity,
                     static_cast<std::size_t>(source_width) * static_cast<std::size_t>(source_height) + 1))
        return 0;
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
    if (!begin_crt_frame(s, pixels, source_width, source_height, output_width, output_height)) return 0;
    for (i32 y = 0; y < source_height; ++y) resample_row(*s, y);
    return 1;
}

void render_crt_rows(const crt_scaler& s, u32* output, i32 output_width, i32 first_row, i32 end_row) {
    const i32 source_height = s.source_height;
    const std::size_t stride = static_cast<std::size_t>(s.output_width);
    const i32 width = std::min(output_width, s.output_width);
    for (i32 r = first_row; r < end_row; ++r) {
        const auto [d, e] = row_position(s, r);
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
    if (!begin_crt_frame(crt_state.scaler.get(), pixels, source_width, source_height, width, height)) return 0;
    if (!grow_buffer(crt_state.row_states, crt_state.row_state_capacity, static_cast<std::size_t>(source_height)))
        return 0;
    for (i32 y = 0; y < source_height; ++y) crt_state.row_states[y].store(0, std::memory_order_relaxed);
    crt_state.width = width;
    crt_state.height = height;
    crt_state.band_count = static_cast<i32>((static_cast<i64>(height) + crt_band_rows - 1) / crt_band_rows);
    crt_state.band_counter.store(0);
    return 1;
}

void run_crt_bands() {
    crt_scaler& s = *crt_state.scaler;
    std::atomic<u8>* states = crt_state.row_states.get();
    for (i32 band = crt_state.band_counter.fetch_add(1); band < crt_state.band_count;
         band = crt_state.band_counter.fetch_add(1)) {
        const i32 first = band * crt_band_rows;
        const i32 end = static_cast<i32>(std::min<i64>(static_cast<i64>(first) + crt_band_rows, crt_state.height));
        // The source rows that the band's output rows blend, from the upper
        // row of its first to the lower row of its last.
        const i32 top = std::max(row_position(s, first).d, 0);
        const i32 bottom = std::min(row_position(s, end - 1).d + 1, s.source_height - 1);
        for (i32 y = top; y <= bottom; ++y) {
            u8 pending = 0;
            if (states[y].compare_exchange_strong(pending, 1, std::memory_order_relaxed)) {
                resample_row(s, y);
                states[y].store(2, std::memory_order_release);
            }
        }
        // Rows that another band claimed are only at the band's edges: the
        // output rows that need them come after the others, by when they are
        // most likely resampled.
        const auto ready = [&s, states](i32 y) {
            return y < 0 || y >= s.source_height || states[y].load(std::memory_order_acquire) == 2;
        };
        i32 deferred[crt_band_rows];
        i32 deferred_count = 0;
        for (i32 r = first; r < end; ++r) {
            const i32 d = row_position(s, r).d;
            if (ready(d) && ready(d + 1))
                render_crt_rows(s, crt_state.output.get(), crt_state.width, r, r + 1);
            else
                deferred[deferred_count++] = r;
        }
        for (i32 i = 0; i < deferred_count; ++i) {
            const i32 r = deferred[i];
            const i32 d = row_position(s, r).d;
            while (!ready(d) || !ready(d + 1)) std::this_thread::yield();
            render_crt_rows(s, crt_state.output.get(), crt_state.width, r, r + 1);
        }
    }
}

u32 crt_thread_count(u32 processors) { return std::clamp<u32>(processors, 1, crt_max_threads); }
