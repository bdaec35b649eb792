// The CRT filter's tables, horizontal blend and rows against a plain
// double-precision rendering of the same formulas, and the band loop.
#include "host/shell/crt_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "host/core/sha1.h"

namespace {

// The filter's formulas written out directly, one pixel at a time.
struct reference_filter {
    int gamma_to_linear[256];
    int linear_to_gamma[4096];
    int beam[65][64];

    reference_filter() {
        for (int i = 0; i < 256; ++i) gamma_to_linear[i] = (int)(std::pow(i / 255.0, 2.2) * 4095 + 0.5);
        for (int i = 0; i < 4096; ++i) linear_to_gamma[i] = (int)(std::pow(i / 4095.0, 1 / 2.2) * 255 + 0.5);
        for (int l = 0; l < 64; ++l) {
            const double sigma = 0.2 + 0.12 * std::sqrt((l + 0.5) / 64);
            double sum = 0;
            for (int j = 0; j < 256; ++j)
                for (int m = -2; m <= 3; ++m) sum += std::exp(-0.5 * std::pow(((j + 0.5) / 256 - m) / sigma, 2));
            const double norm = std::pow(256 / sum, 0.8);
            for (int k = 0; k <= 64; ++k)
                beam[k][l] = std::min(65535, (int)(std::exp(-0.5 * std::pow(k / 64.0 / sigma, 2)) * norm * 1024 + 0.5));
        }
    }

    // Source column and weight of output column i.
    static void column(int source_width, int output_width, int i, int& index, int& weight) {
        const double scale = (double)output_width / source_width;
        const double s = std::max(1.0, scale / 2);
        const double x = (i + 0.5) / scale - 0.5;
        const int e = (int)std::floor(x);
        index = 0;
        weight = 0;
        if (e < 0) return;
        const double f = std::min(1.0, std::max(0.0, (x - e - 0.5) * s + 0.5));
        index = std::min(e, source_width - 1);
        if (e < source_width - 1) weight = (int)(f * 256 + 0.5);
    }

    // Linear value of channel (16 red, 8 green, 0 blue) at source row y, output column i.
    int linear(const std::vector<u32>& src, int sw, int ow, int y, int i, int shift) const {
        int index, weight;
        column(sw, ow, i, index, weight);
        const u32 a = src[y * sw + index];
        const u32 b = index + 1 < sw ? src[y * sw + index + 1] : a;
        return (gamma_to_linear[a >> shift & 255] * (256 - weight) + gamma_to_linear[b >> shift & 255] * weight) >> 8;
    }

    std::vector<u32> render(const std::vector<u32>& src, int sw, int sh, int ow, int oh) const {
        const bool mask = ow >= 3 * sw;
        std::vector<u32> out(ow * oh);
        for (int r = 0; r < oh; ++r) {
            const double y = (r + 0.5) * sh / oh - 0.5;
            const int d = (int)std::floor(y);
            const int e = (int)((y - d) * 64 + 0.5);
            for (int c = 0; c < ow; ++c) {
                u32 pixel = 0;
                for (int channel = 0; channel < 3; ++channel) {
                    const int shift = 16 - 8 * channel;
                    long long sum = 0;
                    if (d >= 0) {
                        const int u = linear(src, sw, ow, d, c, shift);
                        sum += (long long)u * beam[e][u / 64];
                    }
                    if (d + 1 < sh) {
                        const int v = linear(src, sw, ow, d + 1, c, shift);
                        sum += (long long)v * beam[64 - e][v / 64];
                    }
                    const int weight = !mask ? 1024 : c % 3 == channel ? 1146 : 963;
                    const long long value = (sum * weight) >> 20;
                    pixel |= (u32)linear_to_gamma[std::min(value, 4095LL)] << shift;
                }
                out[c + r * ow] = pixel;
            }
        }
        return out;
    }
};

const reference_filter& reference() {
    static const reference_filter r;
    return r;
}

std::vector<u32> test_picture(int width, int height, u32 seed) {
    std::vector<u32> p(width * height);
    for (u32& v : p) {
        seed = seed * 1664525u + 1013904223u;
        v = seed >> 8;
    }
    // The extremes of every channel too.
    if (p.size() > 2) {
        p[0] = 0xFFFFFF;
        p[1] = 0;
        p[p.size() - 1] = 0xFF00FF;
    }
    return p;
}

std::vector<u32> render_all(const crt_scaler& s, int ow, int oh) {
    std::vector<u32> out(ow * oh, 0xDEADBEEF);
    render_crt_rows(s, out.data(), ow, 0, oh);
    return out;
}

TEST(crt_filter, gamma_tables_follow_the_2_2_curve) {
    auto s = create_crt_tables();
    ASSERT_TRUE(s);
    struct {
        int index, value;
    } const to_linear[] = {{0, 0}, {1, 0}, {10, 3}, {64, 196}, {128, 899}, {200, 2400}, {255, 4095}};
    for (const auto& c : to_linear) EXPECT_EQ(s->gamma_to_linear[c.index], c.value) << c.index;
    struct {
        int index, value;
    } const to_gamma[] = {{0, 0}, {1, 6}, {100, 47}, {2048, 186}, {4000, 252}, {4095, 255}};
    for (const auto& c : to_gamma) EXPECT_EQ(s->linear_to_gamma[c.index], c.value) << c.index;
    for (int i = 0; i < 256; ++i) ASSERT_EQ(s->gamma_to_linear[i], reference().gamma_to_linear[i]) << i;
    for (int i = 0; i < 4096; ++i) ASSERT_EQ(s->linear_to_gamma[i], reference().linear_to_gamma[i]) << i;
}

TEST(crt_filter, beam_profile_widens_with_brightness_and_is_normalised) {
    auto s = create_crt_tables();
    ASSERT_TRUE(s);
    // [k][level]: the centre weight is the normalisation x 1024 (1.667 for the
    // darkest level, 1.194 for the brightest); bright beams reach further.
    struct {
        int k, level, value;
    } const cases[] = {
        {0, 0, 1707},  {0, 1, 1658},  {0, 31, 1343}, {0, 63, 1223}, {16, 0, 844}, {16, 63, 901}, {32, 0, 102},
        {32, 31, 286}, {32, 63, 360}, {48, 0, 3},    {48, 63, 78},  {64, 0, 0},   {64, 31, 3},   {64, 63, 9},
    };
    for (const auto& c : cases) EXPECT_EQ(s->beam[c.k][c.level], c.value) << c.k << " " << c.level;
    for (int k = 0; k <= 64; ++k)
        for (int l = 0; l < 64; ++l) ASSERT_EQ(s->beam[k][l], reference().beam[k][l]) << k << " " << l;
    const u16 expected_mask[3][3] = {{1146, 963, 963}, {963, 1146, 963}, {963, 963, 1146}};
    for (int p = 0; p < 3; ++p)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(s->mask_weights[p][c], expected_mask[p][c]) << p << " " << c;
}

TEST(crt_filter, mask_is_on_from_three_output_columns_per_source_column) {
    auto s = create_crt_tables();
    ASSERT_TRUE(s);
    struct {
        int sw, sh, ow, oh, mask;
    } const cases[] = {
        {320, 200, 1280, 960, 1}, {320, 200, 640, 480, 0}, {640, 480, 1280, 960, 0},
        {320, 200, 960, 400, 1},  {320, 200, 959, 400, 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(prepare_crt_scaler(*s, c.sw, c.sh, c.ow, c.oh), 1);
        EXPECT_EQ(s->mask_on, c.mask) << c.sw << "x" << c.sh << " to " << c.ow << "x" << c.oh;
    }
}

TEST(crt_filter, horizontal_tables_blend_with_a_ramp_that_sharpens_with_scale) {
    auto s = create_crt_tables();
    ASSERT_TRUE(s);
    struct {
        int sw, ow, column, index, weight;
    } const cases[] = {
        // Scale 4, sharpness 2: a seam of two columns between source pixels.
        {320, 1280, 0, 0, 0},
        {320, 1280, 2, 0, 0},
        {320, 1280, 3, 0, 64},
        {320, 1280, 4, 0, 192},
        {320, 1280, 5, 0, 256},
        {320, 1280, 6, 1, 0},
        {320, 1280, 1279, 319, 0},
        // Scale 1 copies, scale 1/2 averages pairs.
        {320, 320, 17, 17, 0},
        {640, 320, 10, 20, 128},
        {640, 320, 319, 638, 128},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(prepare_crt_scaler(*s, c.sw, 200, c.ow, 400), 1);
        EXPECT_EQ(s->columns[c.column].index, c.index) << c.sw << " to " << c.ow << " column " << c.column;
        EXPECT_EQ(s->columns[c.column].weight, c.weight) << c.sw << " to " << c.ow << " column " << c.column;
    }
    for (int sw : {3, 7, 320}) {
        const int ow = 1000;
        ASSERT_EQ(prepare_crt_scaler(*s, sw, 2, ow, 4), 1);
        for (int i = 0; i < ow; ++i) {
            int index, weight;
            reference_filter::column(sw, ow, i, index, weight);
            ASSERT_EQ(s->columns[i].index, index) << sw << " column " << i;
            ASSERT_EQ(s->columns[i].weight, weight) << sw << " column " << i;
        }
    }
}

TEST(crt_filter, horizontal_tables_are_rebuilt_only_when_a_width_changes) {
    auto s = create_crt_tables();
    ASSERT_TRUE(s);
    ASSERT_EQ(prepare_crt_scaler(*s, 320, 200, 1280, 960), 1);
    const i16 built = s->columns[3].weight;
    s->columns[3].weight = -7;  // marks the table as the last build left it
    ASSERT_EQ(prepare_crt_scaler(*s, 320, 200, 1280, 960), 1);
    EXPECT_EQ(s->columns[3].weight, -7);
    ASSERT_EQ(prepare_crt_scaler(*s, 320, 240, 1280, 1000), 1);  // heights only
    EXPECT_EQ(s->columns[3].weight, -7);
    ASSERT_EQ(prepare_crt_scaler(*s, 320, 200, 1200, 960), 1);  // a narrower window
    s->columns[3].weight = -7;
    ASSERT_EQ(prepare_crt_scaler(*s, 320, 200, 1280, 960), 1);
    EXPECT_EQ(s->columns[3].weight, built);
    ASSERT_EQ(prepare_crt_scaler(*s, 320, 200, 1280, 960), 1);
    s->columns[3].weight = -7;
    ASSERT_EQ(prepare_crt_scaler(*s, 640, 200, 1280, 960), 1);  // another video mode
    EXPECT_EQ(s->columns[3].weight, 64);
    // A wider window grows the tables, which are then built in full.
    ASSERT_EQ(prepare_crt_scaler(*s, 320, 200, 2000, 960), 1);
    EXPECT_GE(s->column_capacity, 2000u);
    EXPECT_GE(s->row_capacity, 2000u * 200);
    int index, weight;
    reference_filter::column(320, 2000, 1999, index, weight);
    EXPECT_EQ(s->columns[1999].index, index);
    EXPECT_EQ(s->columns[1999].weight, weight);
}

TEST(crt_filter, rows_match_the_formulas_for_small_pictures) {
    auto s = create_crt_tables();
    ASSERT_TRUE(s);
    struct {
        int sw, sh, ow, oh;
    } const cases[] = {
        {4, 3, 13, 7},  // mask on, columns not a multiple of 3
        {5, 2, 9, 4},   // mask off
        {3, 2, 3, 5},   // the source width kept
        {7, 3, 5, 6},   // narrower than the source
        {1, 1, 1, 2},  {1, 1, 4, 9}, {6, 4, 25, 17}, {8, 5, 24, 40},
    };
    u32 seed = 1;
    for (const auto& c : cases) {
        const std::vector<u32> picture = test_picture(c.sw, c.sh, seed++);
        ASSERT_EQ(resample_crt_rows(s.get(), picture.data(), c.sw, c.sh, c.ow, c.oh), 1);
        for (int y = 0; y < c.sh; ++y)
            for (int i = 0; i < c.ow; ++i) {
                const crt_linear_pixel& p = s->rows[y * c.ow + i];
                ASSERT_EQ(p.red, reference().linear(picture, c.sw, c.ow, y, i, 16)) << y << " " << i;
                ASSERT_EQ(p.green, reference().linear(picture, c.sw, c.ow, y, i, 8)) << y << " " << i;
                ASSERT_EQ(p.blue, reference().linear(picture, c.sw, c.ow, y, i, 0)) << y << " " << i;
            }
        EXPECT_EQ(render_all(*s, c.ow, c.oh), reference().render(picture, c.sw, c.sh, c.ow, c.oh))
            << c.sw << "x" << c.sh << " to " << c.ow << "x" << c.oh;
    }
}

// The first output row at the distance e from a source row with rows on both sides.
int row_at_distance(int sh, int oh, int wanted) {
    for (int r = 0; r < oh; ++r) {
        const double y = (r + 0.5) * sh / oh - 0.5;
        const int d = (int)std::floor(y);
        if (d >= 0 && d + 1 < sh && (int)((y - d) * 64 + 0.5) == wanted) return r;
    }
    return -1;
}

TEST(crt_filter, flat_fields_keep_their_brightness_on_the_beams) {
    auto s = create_crt_tables();
    ASSERT_TRUE(s);
    const int sw = 4, sh = 4, ow = 8, oh = 260;  // mask off
    struct {
        u32 grey, at0, at16, at32;
    } const cases[] = {{255, 255, 250, 217}, {128, 150, 122, 87}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        const std::vector<u32> picture(sw * sh, c.grey * 0x010101);
        ASSERT_EQ(resample_crt_rows(s.get(), picture.data(), sw, sh, ow, oh), 1);
        ASSERT_EQ(s->mask_on, 0);
        const std::vector<u32> out = render_all(*s, ow, oh);
        const u32 expected[] = {c.at0, c.at16, c.at32};
        const int distances[] = {0, 16, 32};
        for (int i = 0; i < 3; ++i) {
            const int r = row_at_distance(sh, oh, distances[i]);
            ASSERT_GE(r, 0);
            EXPECT_EQ(out[r * ow + 5], expected[i] * 0x010101) << c.grey << " at " << distances[i];
        }
    }
    // Black stays black with the mask on too.
    const std::vector<u32> black(sw * sh, 0);
    ASSERT_EQ(resample_crt_rows(s.get(), black.data(), sw, sh, 40, 9), 1);
    ASSERT_EQ(s->mask_on, 1);
    EXPECT_EQ(render_all(*s, 40, 9), std::vector<u32>(40 * 9, 0));
}

TEST(crt_filter, paint_falls_back_for_small_or_empty_pictures) {
    const std::vector<u32> picture = test_picture(320, 200, 7);
    struct {
        int sw, sh, w, h, result;
    } const cases[] = {
        {320, 200, 0, 960, 0},   {320, 200, 1280, 0, 0},  {320, 200, -5, 960, 0},
        {320, 200, 1280, -1, 0}, {320, 200, 600, 390, 0},  // less than twice the frame's height
        {320, 200, 640, 399, 0}, {0, 0, 1280, 960, 0},     // before the first frame
        {320, 200, 640, 400, 1}, {320, 200, 100, 400, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(start_crt_paint(picture.data(), c.sw, c.sh, c.w, c.h), c.result)
            << c.sw << "x" << c.sh << " in " << c.w << "x" << c.h;
    EXPECT_EQ(resample_crt_rows(nullptr, picture.data(), 320, 200, 1280, 960), 0);
}

TEST(crt_filter, bands_cover_every_row_once_on_any_number_of_threads) {
    const int sw = 40, sh = 30, w = 97, h = 250;  // 8 bands, the last of 26 rows
    u32 seed = 11;
    for (u32 threads : {1u, 4u, 16u}) {
        // Another picture each time, so that a source row left from the last
        // paint instead of resampled for this one shows.
        const std::vector<u32> picture = test_picture(sw, sh, seed++);
        ASSERT_EQ(start_crt_paint(picture.data(), sw, sh, w, h), 1);
        ASSERT_EQ(crt_state.band_count, 8);
        std::fill(crt_state.output.get(), crt_state.output.get() + w * h, 0xDEADBEEF);
        std::vector<std::thread> workers;
        for (u32 i = 1; i < threads; ++i) workers.emplace_back(run_crt_bands);
        run_crt_bands();
        for (std::thread& t : workers) t.join();
        // Each band number was taken once, and each thread stopped at its first number past the end.
        EXPECT_EQ(crt_state.band_counter.load(), 8 + static_cast<int>(threads)) << threads;
        const std::vector<u32> out(crt_state.output.get(), crt_state.output.get() + w * h);
        EXPECT_EQ(out, reference().render(picture, sw, sh, w, h)) << threads;
    }
}

TEST(crt_filter, bands_started_anywhere_resample_the_source_rows_they_need) {
    // Scales of 2, 3.4 and 7.2 output rows per source row; the paints start at
    // a later band (as when other threads took the first ones and have not
    // resampled their rows yet), on a picture other than the last paint's.
    struct {
        int sw, sh, w, h;
    } const cases[] = {{40, 30, 97, 60}, {40, 30, 150, 103}, {20, 10, 75, 72}};
    u32 seed = 21;
    for (const auto& c : cases) {
        const int bands = (c.h + 31) / 32;
        for (int first_band = 0; first_band < bands; ++first_band) {
            const std::vector<u32> picture = test_picture(c.sw, c.sh, seed++);
            ASSERT_EQ(start_crt_paint(picture.data(), c.sw, c.sh, c.w, c.h), 1);
            crt_state.band_counter.store(first_band);
            run_crt_bands();
            const std::vector<u32> expected = reference().render(picture, c.sw, c.sh, c.w, c.h);
            const std::size_t from = static_cast<std::size_t>(first_band) * 32 * c.w;
            EXPECT_TRUE(std::equal(expected.begin() + from, expected.end(), crt_state.output.get() + from))
                << c.sw << "x" << c.sh << " to " << c.w << "x" << c.h << " from band " << first_band;
        }
    }
}

// A frame as the hand-off makes it: random palette indices through a random
// palette with black and white in it.
std::vector<u32> golden_picture(int width, int height) {
    u32 seed = 0x4B52414Eu;
    u32 palette[256];
    for (u32& c : palette) {
        seed = seed * 1664525u + 1013904223u;
        c = seed >> 8;
    }
    palette[0] = 0;
    palette[255] = 0xFFFFFF;
    std::vector<u32> p(static_cast<std::size_t>(width) * height);
    for (u32& v : p) {
        seed = seed * 1664525u + 1013904223u;
        v = palette[seed >> 24];
    }
    return p;
}

std::string digest(const u32* pixels, std::size_t count) {
    char hex[41];
    sha1_hex(pixels, count * sizeof(u32), hex);
    return hex;
}

// The output rows of whole pictures, as sha1sum gives them for the raw
// little-endian pixels, through the single-threaded rows and through the
// paint's bands on several threads. The paints run in the table's order on
// the one paint state, so its buffers and tables also go from size to size.
TEST(crt_filter, output_rows_keep_their_digests_at_every_size) {
    struct {
        int sw, sh, ow, oh;
        const char* sha1;
    } const cases[] = {
        {320, 200, 640, 480, "f0d42b3070e01838e0bd5b45c8ad61d7b3144561"},   // mask off
        {320, 200, 1280, 960, "d98299562fba326374dc993c255c806ce6025728"},  // mask on
        {320, 200, 1920, 1440, "4910a222348ea2692126b158013259ffb7788a67"},
        {320, 200, 1024, 768, "ff2872971872f3dd2a1b0b79e72b9c1d6ccd21b6"},   // 4:3 on a 1366 x 768 screen
        {320, 200, 1228, 768, "f22b4190f2fa45a9dee5fd9c13a1d1c6fa161503"},   // the frame's own shape there
        {320, 200, 1366, 768, "7075669487006a1555f3ee280b4f59f3c2a7c15b"},   // a width of 3n + 1
        {320, 240, 1280, 960, "5ba56662b0402ddc54aed307cf8769576f848b15"},   // mode X
        {640, 480, 1280, 960, "a67d3b1f93d780e8dd40e38b05d9283a69e61c56"},   // mask off
        {640, 480, 1920, 1440, "38590ddcdca679544d29e82e3f8415b6d577fd6a"},  // mask on at exactly 3 x
        {640, 350, 1000, 701, "c219b6e38a1de382fa23a47fb7281720ffe53894"},
        {7, 5, 23, 11, "91d6c878a484382a03d2112caa9950a94d1e28ef"},
        {1, 1, 2, 2, "6999654d7a6e6e25e10d1c251972fc0bb9f949e1"},
        {3, 2, 10, 4, "e0d3e1effbe4f619f2bd0a44af0749e4506e5e7e"},
    };
    auto s = create_crt_tables();
    ASSERT_TRUE(s);
    for (const auto& c : cases) {
        const std::vector<u32> picture = golden_picture(c.sw, c.sh);
        const std::size_t count = static_cast<std::size_t>(c.ow) * c.oh;
        ASSERT_EQ(resample_crt_rows(s.get(), picture.data(), c.sw, c.sh, c.ow, c.oh), 1);
        std::vector<u32> out(count, 0xDEADBEEF);
        render_crt_rows(*s, out.data(), c.ow, 0, c.oh);
        EXPECT_EQ(digest(out.data(), count), c.sha1) << c.sw << "x" << c.sh << " to " << c.ow << "x" << c.oh;

        ASSERT_EQ(start_crt_paint(picture.data(), c.sw, c.sh, c.ow, c.oh), 1);
        std::fill(crt_state.output.get(), crt_state.output.get() + count, 0xDEADBEEF);
        std::vector<std::thread> workers;
        for (int i = 1; i < 3; ++i) workers.emplace_back(run_crt_bands);
        run_crt_bands();
        for (std::thread& t : workers) t.join();
        EXPECT_EQ(digest(crt_state.output.get(), count), c.sha1)
            << "bands, " << c.sw << "x" << c.sh << " to " << c.ow << "x" << c.oh;
    }
}

TEST(crt_filter, thread_count_is_the_processors_up_to_sixteen) {
    struct {
        u32 processors, threads;
    } const cases[] = {{0, 1}, {1, 1}, {2, 2}, {8, 8}, {16, 16}, {17, 16}, {64, 16}};
    for (const auto& c : cases) EXPECT_EQ(crt_thread_count(c.processors), c.threads) << c.processors;
}

}  // namespace
