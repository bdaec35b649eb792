#pragma once
// The CRT scanline filter: every source row of the picture becomes a beam
// whose vertical profile is a Gaussian widening with brightness, the beams of
// neighbouring rows overlap, an RGB phosphor mask tints the columns when the
// picture is wide enough, and all of it is mixed in linear light. This is the
// portable part (tables, resampling, rows and the band loop); the painting
// with the Windows thread pool is in crt_filter_windows.cpp.
//
// A paint takes the frame in linear light once, while the caller holds it;
// after that each band resamples the source rows its output rows need (each
// row once per paint, whichever band claims it first) and renders them, so
// that no stage runs alone before the bands.
#include <atomic>
#include <cstddef>
#include <memory>

#include "host/core/types.h"

// One source or resampled pixel in 12-bit linear light.
struct crt_linear_pixel {
    u16 red, green, blue, unused;
};

// One output column's horizontal blend: the source column and the weight
// (0..256) of the column to its right.
struct crt_column {
    i32 index;
    i16 weight;
};

struct crt_scaler {
    u16 gamma_to_linear[256];  // 8-bit colour to 12-bit linear light
    u8 linear_to_gamma[4096];  // and back
    u16 beam[65][64];          // [distance k/64 of a row][brightness / 64], units of 1/1024
    u16 mask_weights[3][3];    // [output column mod 3][red, green, blue], units of 1/1024

    // The sizes of the last preparation (0 before the first).
    i32 source_width, source_height, output_width, output_height;
    int mask_on;  // output width at least 3 x the source width

    std::unique_ptr<crt_column[]> columns;  // one per output column
    std::size_t column_capacity;
    std::unique_ptr<crt_linear_pixel[]> rows;  // source height x output width
    std::size_t row_capacity;
    // The frame in linear light, source width x height, and one pixel more
    // that the column blend may read with weight 0 after the last.
    std::unique_ptr<crt_linear_pixel[]> source;
    std::size_t source_capacity;

    // The beam's contribution of one colour value v at distance k:
    // v x beam[k][v / 64], for every 12-bit v; k = 65 is a missing row (all 0).
    u32 beam_products[66][4096];
    // linear_to_gamma extended with 255 over every value the rows can reach,
    // so that the rows need no clamp.
    u8 output_gamma[8192];
};

// A new scaler with its tables built, or none when memory runs out.
std::unique_ptr<crt_scaler> create_crt_tables();

// Grows the horizontal tables, the resampled rows and the frame in linear
// light to the sizes, rebuilds the horizontal tables when the source or output
// width changed and records the sizes. 1, or 0 when memory runs out.
int prepare_crt_scaler(crt_scaler& scaler, i32 source_width, i32 source_height, i32 output_width, i32 output_height);

// Prepares the scaler, takes the frame (0x00RRGGBB pixels, rows of
// source_width) in linear light and resamples every source row to the output
// width. 0 unless the scaler exists, the source is at least 1 x 1, the output
// width is positive and the output height at least twice the source height,
// or when memory runs out.
int resample_crt_rows(crt_scaler* scaler, const u32* pixels, i32 source_width, i32 source_height, i32 output_width,
                      i32 output_height);

// Renders output rows first..end-1 (rows of output_width 0x00RRGGBB pixels,
// row 0 at output) from the resampled rows of the last resample_crt_rows.
void render_crt_rows(const crt_scaler& scaler, u32* output, i32 output_width, i32 first_row, i32 end_row);

constexpr i32 crt_band_rows = 32;
constexpr u32 crt_max_threads = 16;

// One CRT paint: the scaler, the output picture and the bands of rows that
// the UI thread and the thread-pool workers take in turn.
struct crt_paint_state {
    std::unique_ptr<crt_scaler> scaler;  // created at the first paint, then kept
    std::unique_ptr<u32[]> output;       // width x height, top row first
    std::size_t output_capacity;
    i32 width, height;  // of the current paint
    i32 band_count;
    std::atomic<i32> band_counter;
    // Per source row of the current paint: 0 not resampled yet, 1 being
    // resampled by the band that claimed it, 2 resampled.
    std::unique_ptr<std::atomic<u8>[]> row_states;
    std::size_t row_state_capacity;
};
extern crt_paint_state crt_state;

// The first step of a CRT paint, while the caller holds the frame shared:
// creates the scaler when there is none, grows the output picture to
// width x height, prepares the scaler for the sizes, takes the frame in linear
// light and sets up the bands. 1 when the bands can be rendered (the frame is
// no longer needed), 0 when the caller must stretch the frame itself.
int start_crt_paint(const u32* pixels, i32 source_width, i32 source_height, i32 width, i32 height);

// The band loop: takes band numbers from the band counter, resamples the
// source rows of each band that no other band has claimed, waits for those
// that others are resampling and renders the band's rows, until no band is
// left. Any number of threads may run it at once.
void run_crt_bands();

// Threads rendering one paint, the caller's included: min(processors, 16), at least 1.
u32 crt_thread_count(u32 processors);
