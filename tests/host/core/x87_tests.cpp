// The x87 host operations, checked against the host's own x87: on x86-64 (glibc
// and mingw-w64 alike) long double is the 80-bit extended format, conversions
// between it and double are done by the FPU, and <cfenv> rounding modes drive
// nearbyint and llrint.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "host/core/x87.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/vga_recorder.h"

// The reference images are copied straight out of a long double. A host where that type is a plain
// double or a 113-bit quad would give images that mean nothing here, so the build stops instead.
static_assert(LDBL_MANT_DIG == 64, "the reference needs the 80-bit extended long double");
// Ten bytes carry the value. host_extended and host_double copy exactly that many, so a smaller
// type would be read and written past its end; a larger one only has padding after them.
static_assert(sizeof(long double) >= 10);

namespace {

using extended_bytes = std::array<u8, 10>;

// Lies above the VGA window at A0000h, so stores here land in plain guest memory and can be
// inspected through guest_ptr.
constexpr u32 work_address = 0x100000;

double from_bits(u64 bits) { return std::bit_cast<double>(bits); }
u64 to_bits(double value) { return std::bit_cast<u64>(value); }

// Gives the exact hexadecimal float and the raw bits, since two NaNs or two neighbouring doubles
// can print alike in decimal.
std::string describe(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%a (%016llx)", value, static_cast<unsigned long long>(to_bits(value)));
    return text;
}

// Lays out an image in memory order: mantissa first, low byte first, then the word with sign and
// exponent. The mantissa has an explicit integer bit at the top, so 1.0 is (3FFFh,
// 8000000000000000h), stored as seven zero bytes, then 80h, FFh, 3Fh.
extended_bytes make_extended(u16 sign_exponent, u64 mantissa) {
    extended_bytes bytes{};
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<u8>(mantissa >> (8 * i));
    bytes[8] = static_cast<u8>(sign_exponent);
    bytes[9] = static_cast<u8>(sign_exponent >> 8);
    return bytes;
}

// The host FPU's extended image of a double (the conversion is exact).
extended_bytes host_extended(double value) {
    // volatile keeps the compiler from folding the conversion, so that the FPU really does it.
    volatile double source = value;
    long double wide = source;
    extended_bytes bytes;
    // Copies the ten value bytes and leaves out the padding, whose content is unspecified and
    // would make equal values compare unequal.
    std::memcpy(bytes.data(), &wide, bytes.size());
    return bytes;
}

// The host FPU's double of an extended image, rounded to nearest.
double host_double(const extended_bytes& bytes) {
    long double wide = 0;
    std::memcpy(&wide, bytes.data(), bytes.size());
    // The narrowing must happen at run time. It follows the host rounding mode in force, so
    // callers have to be in the default round-to-nearest mode.
    volatile long double source = wide;
    return static_cast<double>(source);
}

// Goes through mem_read8 for each byte, so the check does not depend on any wider guest access.
extended_bytes guest_extended(u32 address) {
    extended_bytes bytes;
    for (u32 i = 0; i < bytes.size(); ++i) bytes[i] = mem_read8(address + i);
    return bytes;
}

void put_guest_extended(u32 address, const extended_bytes& bytes) {
    for (u32 i = 0; i < bytes.size(); ++i) mem_write8(address + i, bytes[i]);
}

const double quiet_nan = std::numeric_limits<double>::quiet_NaN();
const double infinity = std::numeric_limits<double>::infinity();
const double denorm_min = std::numeric_limits<double>::denorm_min();

// Doubles with their exact extended forms checked against the host.
const std::vector<double> store_values = {
    1.0,
    -1.0,
    0.5,
    2.0,
    3.0,
    0.1,
    -123.456,
    3.141592653589793,
    1e300,
    -1e-300,
    0.0,
    -0.0,
    infinity,
    -infinity,
    quiet_nan,
    -quiet_nan,
    DBL_MAX,
    -DBL_MAX,
    DBL_MIN,
    -DBL_MIN,
    denorm_min,
    -denorm_min,
    DBL_MIN - denorm_min,
    3e-310,
    -4.9406564584124654e-322,
    1.0 + DBL_EPSILON,
    1.0 - DBL_EPSILON / 2,
    4503599627370496.5,
    9007199254740993.0,
    9223372036854775808.0,
    65535.99999999999,
    std::ldexp(1.0, 1023),
    std::ldexp(1.0, -1022),
};

// Rounding modes, each with its control-word value and host counterpart.
struct rounding_case {
    const char* name;
    // Bits 10 and 11 select the rounding: 037Fh has 00, 077Fh 01, 0B7Fh 10 and 0F7Fh 11. The other
    // bits are the same in all four rows.
    u16 control;
    int host_mode;
};
const rounding_case rounding_cases[] = {
    {"nearest", 0x037F, FE_TONEAREST},
    {"down", 0x077F, FE_DOWNWARD},
    {"up", 0x0B7F, FE_UPWARD},
    {"toward zero", 0x0F7F, FE_TOWARDZERO},
};

// Values for rounding: halfway cases, both signs, the edges of each integer
// size, tiny and huge values, infinities and NaN.
const std::vector<double> rounding_values = {
    0.0,
    -0.0,
    0.3,
    -0.3,
    0.5,
    -0.5,
    0.7,
    -0.7,
    1.5,
    -1.5,
    2.5,
    -2.5,
    3.5,
    -3.5,
    4.5,
    0.49999999999999994,
    -0.49999999999999994,
    1e-300,
    -1e-300,
    denorm_min,
    -denorm_min,
    123456.789,
    -98765.4321,
    4503599627370495.5,
    -4503599627370495.5,
    4503599627370497.0,
    9007199254740994.0,
    -9007199254740994.0,
    32766.5,
    32767.0,
    32767.4,
    32767.5,
    -32767.5,
    -32768.0,
    -32768.4,
    -32768.5,
    -32768.6,
    -32769.0,
    40000.0,
    65535.0,
    65536.0,
    -65536.0,
    2147483646.5,
    2147483647.0,
    2147483647.4,
    2147483647.5,
    -2147483648.0,
    -2147483648.5,
    -2147483648.6,
    -2147483649.0,
    4294967296.0,
    9223372036854774784.0,
    -9223372036854774784.0,
    9223372036854775808.0,
    -9223372036854775808.0,
    -9223372036854777856.0,
    1e300,
    -1e300,
    infinity,
    -infinity,
    quiet_nan,
    -quiet_nan,
};

// Sets the host rounding mode for the references and puts it back afterwards.
class host_rounding {
public:
    // saved_ is initialised before the body runs, so it holds the caller's mode and not the new
    // one.
    explicit host_rounding(int mode) : saved_(std::fegetround()) { EXPECT_EQ(std::fesetround(mode), 0); }
    // Runs at the end of the enclosing block. The tests use that to have the host mode back before
    // they call the guest operation.
    ~host_rounding() { std::fesetround(saved_); }

private:
    int saved_;
};

// nearbyint obeys the current host mode, so the result depends on the host_rounding object alive
// in the caller. volatile keeps the call from being evaluated at compile time in the default mode.
double host_nearbyint(double value) {
    volatile double source = value;
    return std::nearbyint(source);
}

// What fist stores, by the host: llrint in range, else the integer indefinite.
u64 host_store_int(double value, u32 size) {
    // Rounding comes before the range check, because it decides the outcome at the edges: 32767.5
    // as a 16-bit store is 32767 when rounding down, but 32768 and out of range when rounding to
    // nearest.
    const double rounded = host_nearbyint(value);
    // Two to the power of the width minus one, which a double holds exactly. The range includes
    // -limit and excludes +limit, as two's complement does.
    const double limit = size == 2 ? 32768.0 : size == 4 ? 2147483648.0 : 9223372036854775808.0;
    // The indefinite has the same bits as the most negative integer, so a 16-bit store of -32768.0
    // and one of a NaN both give 8000h.
    const u64 indefinite = size == 2 ? 0x8000 : size == 4 ? 0x80000000u : 0x8000000000000000ull;
    // Written as a negated test so that a NaN, for which both comparisons are false, also takes
    // this path.
    if (!(rounded >= -limit && rounded < limit)) return indefinite;
    volatile double source = value;
    const long long integer = std::llrint(source);
    // Checks the reference against itself: llrint and nearbyint must have rounded alike.
    EXPECT_EQ(static_cast<double>(integer), rounded);
    // Size 8 is handled apart because shifting a 64-bit value by 64 is undefined. For size 2 the
    // mask is FFFFh, which turns -2 into FFFEh.
    const u64 mask = size == 8 ? ~0ull : (u64{1} << (8 * size)) - 1;
    return static_cast<u64>(integer) & mask;
}

// Zero-extends the stored integer to match the masked reference. The 8-byte form joins two dwords,
// low one first, and widens the high one before the shift so that its bits are not lost.
u64 guest_integer(u32 address, u32 size) {
    if (size == 2) return mem_read16(address);
    if (size == 4) return mem_read32(address);
    return mem_read32(address) | static_cast<u64>(mem_read32(address + 4)) << 32;
}

class x87_test : public guest_fixture {
protected:
    void SetUp() override {
        guest_fixture::SetUp();
        reset_vga_recorder();
        fninit();
    }
};

// ---- extended images -------------------------------------------------------

TEST_F(x87_test, stores_of_doubles_give_the_host_extended_images) {
    for (double value : store_values) {
        SCOPED_TRACE(describe(value));
        f80_store(work_address, value);
        // Comparing all ten bytes also checks the sign of zero and the NaN images, which a
        // comparison of values would miss.
        EXPECT_EQ(guest_extended(work_address), host_extended(value));
    }
}

// Literal images that do not come from the host's conversion, so they pin down the format
// independently of host_extended.
TEST_F(x87_test, known_extended_images) {
    f80_store(work_address, 1.0);
    EXPECT_EQ(guest_extended(work_address), make_extended(0x3FFF, 0x8000000000000000ull));
    f80_store(work_address, -0.0);
    EXPECT_EQ(guest_extended(work_address), make_extended(0x8000, 0));
    // Every NaN, whatever its payload, is stored as the quiet NaN C000000000000000h.
    for (u64 nan_bits : {0x7FF8000000000000ull, 0x7FF0000000000001ull, 0x7FFDEADBEEF00001ull}) {
        f80_store(work_address, from_bits(nan_bits));
        EXPECT_EQ(guest_extended(work_address), make_extended(0x7FFF, 0xC000000000000000ull));
        // The same NaN with the sign bit set: the payload is dropped but the sign survives.
        f80_store(work_address, from_bits(nan_bits | 0x8000000000000000ull));
        EXPECT_EQ(guest_extended(work_address), make_extended(0xFFFF, 0xC000000000000000ull));
    }
    f80_store(work_address, -infinity);
    EXPECT_EQ(guest_extended(work_address), make_extended(0xFFFF, 0x8000000000000000ull));
    f80_store(work_address, denorm_min);  // 2^-1074, normalised
    // The wider exponent range makes the smallest double denormal a normal number here: the
    // exponent is 3FFFh - 1074 = 3BCDh and the integer bit is set.
    EXPECT_EQ(guest_extended(work_address), make_extended(0x3FFF - 1074, 0x8000000000000000ull));
}

TEST_F(x87_test, loads_give_back_every_double_exactly) {
    for (double value : store_values) {
        SCOPED_TRACE(describe(value));
        // The image comes from the host and not from f80_store, so a matching error in store and
        // load cannot cancel out.
        put_guest_extended(work_address, host_extended(value));
        // The NaNs here are the default quiet NaN, which comes back with its sign.
        EXPECT_EQ(to_bits(f80_load(work_address)), to_bits(value));
    }
}

TEST_F(x87_test, loads_round_to_nearest_like_the_host) {
    // A double keeps 53 of the 64 mantissa bits, so for normal results the low 11 bits are rounded
    // off and 400h is exactly half. In the second row, ...C00h is a tie whose last kept bit (800h)
    // is odd, so it goes up to ...1000h, which is 1 + 2 x DBL_EPSILON. Exponents below 3C01h give
    // denormal doubles, which keep fewer bits and move the rounding point up.
    const extended_bytes cases[] = {
        make_extended(0x3FFF, 0x8000000000000400ull),  // 1 + half an ulp: tie, stays even
        make_extended(0x3FFF, 0x8000000000000C00ull),  // tie, rounds up to even
        make_extended(0x3FFF, 0x8000000000000401ull),  // just above the tie
        make_extended(0xBFFF, 0x80000000000003FFull),  // just below the tie, negative
        make_extended(0x3FFF, 0xFFFFFFFFFFFFFC00ull),  // rounds up into the next binade
        make_extended(0x3FFF, 0xC90FDAA22168C235ull),  // pi at extended precision
        make_extended(0x43FE, 0xFFFFFFFFFFFFFBFFull),  // just below DBL_MAX + half an ulp
        make_extended(0x43FE, 0xFFFFFFFFFFFFFC00ull),  // DBL_MAX + half an ulp: overflows
        make_extended(0xC3FE, 0xFFFFFFFFFFFFFC00ull),
        make_extended(0x43FF, 0x8000000000000000ull),  // 2^1024
        make_extended(0x43FF, 0xC000000000000000ull),
        make_extended(0x7FFE, 0xFFFFFFFFFFFFFFFFull),  // largest extended
        make_extended(0xFFFE, 0x8000000000000000ull),
        make_extended(0x3C00, 0xFFFFFFFFFFFFF800ull),  // largest denormal + half: up to DBL_MIN
        make_extended(0x3C00, 0xFFFFFFFFFFFFF7FFull),  // just below: largest denormal
        make_extended(0x3C00, 0x8000000000000001ull),  // in the denormal range
        make_extended(0x3BCD, 0xC000000000000000ull),  // 1.5 x 2^-1074: tie, to 2 x 2^-1074
        make_extended(0x3BCE, 0xA000000000000000ull),  // 2.5 x 2^-1074: tie, to 2 x 2^-1074
        make_extended(0x3BCC, 0x8000000000000000ull),  // 2^-1075: tie, to zero
        make_extended(0xBBCC, 0x8000000000000001ull),  // just above: -2^-1074
        make_extended(0x3BCB, 0xFFFFFFFFFFFFFFFFull),  // just below half of 2^-1074: zero
        make_extended(0x0001, 0x8000000000000000ull),  // smallest normal extended
        make_extended(0x0000, 0x0000000000000001ull),  // extended denormals
        make_extended(0x8000, 0x4000000000000000ull),
        make_extended(0x0000, 0x8000000000000000ull),  // pseudo-denormal
        make_extended(0x0000, 0x0000000000000000ull),
        make_extended(0x8000, 0x0000000000000000ull),
        make_extended(0x7FFF, 0x8000000000000000ull),  // infinities
        make_extended(0xFFFF, 0x8000000000000000ull),
        make_extended(0x7FFF, 0xC000000000000000ull),  // default quiet NaNs
        make_extended(0xFFFF, 0xC000000000000000ull),
    };
    for (const extended_bytes& image : cases) {
        SCOPED_TRACE(::testing::PrintToString(image));
        put_guest_extended(work_address, image);
        const double expected = host_double(image);
        // Bits are compared because several rows differ only in the sign of zero, and the last two
        // are NaNs.
        EXPECT_EQ(to_bits(f80_load(work_address)), to_bits(expected)) << describe(expected);
    }
}

TEST_F(x87_test, loads_of_forms_the_fpu_rejects_take_their_numeric_value) {
    // The expected values are written out because the host FPU treats unnormals and pseudo forms
    // as invalid operands and cannot serve as reference.
    struct case_row {
        extended_bytes image;
        u64 expected_bits;
    };
    // The value is mantissa / 2^63 x 2^(exponent - 3FFFh). In the second row the exponent is
    // 4000h, so the mantissa 1 gives 2^-63 x 2 = 2^-62, negative by the sign bit. The third row
    // has an exponent past the range of double, yet its half-sized mantissa brings it back to
    // 2^1023.
    const case_row cases[] = {
        {make_extended(0x3FFF, 0x4000000000000000ull), to_bits(0.5)},                    // unnormal
        {make_extended(0xC000, 0x0000000000000001ull), to_bits(-std::ldexp(1.0, -62))},  // unnormal
        {make_extended(0x43FF, 0x4000000000000000ull), to_bits(std::ldexp(1.0, 1023))},  // unnormal in range
        {make_extended(0x3FFF, 0x0000000000000000ull), to_bits(0.0)},                    // pseudo-zero
        {make_extended(0xBFFF, 0x0000000000000000ull), to_bits(-0.0)},
        {make_extended(0x7FFF, 0x0000000000000000ull), to_bits(infinity)},  // pseudo-infinity
        {make_extended(0xFFFF, 0x0000000000000000ull), to_bits(-infinity)},
        {make_extended(0x7FFF, 0x0000000000000001ull), 0x7FF8000000000000ull},  // pseudo-NaN
        {make_extended(0x7FFF, 0x8000000000000001ull), 0x7FF8000000000000ull},  // signalling NaN
        {make_extended(0xFFFF, 0xDEADBEEF12345678ull), 0xFFF8000000000000ull},  // payload dropped
    };
    for (const case_row& row : cases) {
        SCOPED_TRACE(::testing::PrintToString(row.image));
        put_guest_extended(work_address, row.image);
        EXPECT_EQ(to_bits(f80_load(work_address)), row.expected_bits);
    }
}

TEST_F(x87_test, extended_images_follow_the_access_rule_at_the_vga_window) {
    // The ten bytes start four below A0000h, so the image straddles the boundary: four bytes go to
    // memory and six to the adapter, one access each in ascending order. Byte 7 (80h) falls on
    // A0003h and byte 9 (C0h) on A0005h.
    f80_store(0x9FFFC, -2.0);  // C000 8000000000000000
    EXPECT_EQ(mem_read32(0x9FFFC), 0u);
    const std::vector<vga_access> expected = {{true, 0xA0000, 0x00}, {true, 0xA0001, 0x00}, {true, 0xA0002, 0x00},
                                              {true, 0xA0003, 0x80}, {true, 0xA0004, 0x00}, {true, 0xA0005, 0xC0}};
    EXPECT_EQ(vga_accesses, expected);
    reset_vga_recorder();
    // Supplies the two non-zero bytes that the load reads from the window. The low four bytes are
    // still in memory from the store above.
    vga_recorder_bytes[3] = 0x80;
    vga_recorder_bytes[5] = 0xC0;
    EXPECT_EQ(f80_load(0x9FFFC), -2.0);
    // Stops the test on a wrong count, since the loop below indexes six entries.
    ASSERT_EQ(vga_accesses.size(), 6u);
    for (u32 i = 0; i < 6; ++i) EXPECT_EQ(vga_accesses[i].address, 0xA0000 + i);
}

// ---- rounding ----------------------------------------------------------------

TEST_F(x87_test, integer_stores_round_like_the_host_in_every_mode_and_size) {
    for (const rounding_case& mode : rounding_cases) {
        SCOPED_TRACE(mode.name);
        // Selects the guest's rounding; the host's is set separately, and only around the
        // reference.
        regs.fpu.control = mode.control;
        for (u32 size : {2u, 4u, 8u}) {
            SCOPED_TRACE(size);
            for (double value : rounding_values) {
                SCOPED_TRACE(describe(value));
                u64 expected;
                {
                    // The inner block ends before fpu_store_int runs, so the guest operation gets
                    // no help from the host mode.
                    host_rounding host(mode.host_mode);
                    expected = host_store_int(value, size);
                }
                // Refilled for each value, so that a correct result left by the previous pass
                // cannot hide a missing store.
                std::memset(guest_ptr(work_address), 0xAA, 16);
                fpu_store_int(work_address, size, value);
                EXPECT_EQ(guest_integer(work_address, size), expected);
                EXPECT_EQ(*guest_ptr(work_address + size), 0xAA);  // nothing past the destination
            }
        }
    }
}

TEST_F(x87_test, integer_store_examples) {
    struct example {
        u16 control;
        double value;
        u32 size;
        u64 stored;
    };
    // Fixed results that do not rely on the host. Ties go to even, so 2.5 gives 2 and 3.5 gives 4,
    // while 32767.5 becomes 32768 and no longer fits. The last row is no overflow: rounding
    // -32768.9 up gives -32768, whose bits are 8000h.
    const example examples[] = {
        {0x037F, 2.5, 4, 2},
        {0x037F, 3.5, 4, 4},
        {0x037F, -2.5, 4, 0xFFFFFFFEu},
        {0x077F, -1.5, 2, 0xFFFE},
        {0x0F7F, -1.5, 2, 0xFFFF},
        {0x037F, 32767.5, 2, 0x8000},
        {0x037F, quiet_nan, 2, 0x8000},
        {0x037F, quiet_nan, 4, 0x80000000u},
        {0x037F, -quiet_nan, 8, 0x8000000000000000ull},
        {0x0B7F, 9223372036854775808.0, 8, 0x8000000000000000ull},
        {0x037F, -9223372036854775808.0, 8, 0x8000000000000000ull},
        {0x0B7F, -32768.9, 2, 0x8000},
    };
    for (const example& e : examples) {
        SCOPED_TRACE(describe(e.value));
        regs.fpu.control = e.control;
        fpu_store_int(work_address, e.size, e.value);
        EXPECT_EQ(guest_integer(work_address, e.size), e.stored);
    }
}

TEST_F(x87_test, frndint_rounds_like_the_host_in_every_mode) {
    for (const rounding_case& mode : rounding_cases) {
        SCOPED_TRACE(mode.name);
        regs.fpu.control = mode.control;
        for (double value : rounding_values) {
            SCOPED_TRACE(describe(value));
            double expected;
            {
                host_rounding host(mode.host_mode);
                expected = host_nearbyint(value);
            }
            // There is no integer range here, so 1e300 and the infinities come back as they are. A
            // value of -0.3 gives -0.0 when rounding to nearest or up and -1.0 when rounding down,
            // hence the comparison of bits.
            const double rounded = frndint(value);
            if (std::isnan(value))
                EXPECT_TRUE(std::isnan(rounded));
            else
                EXPECT_EQ(to_bits(rounded), to_bits(expected)) << describe(rounded);  // sign of zero too
        }
    }
}

TEST_F(x87_test, rounding_ignores_the_host_rounding_mode) {
    regs.fpu.control = 0x037F;
    // Stays in force to the end of the test, while the guest control word asks for nearest.
    // Rounding upward would make 3.0 of the 2.5 below.
    host_rounding host(FE_UPWARD);
    EXPECT_EQ(frndint(2.5), 2.0);
    EXPECT_EQ(frndint(-0.3), -0.0);
    fpu_store_int(work_address, 4, -2.5);
    EXPECT_EQ(mem_read32(work_address), 0xFFFFFFFEu);
    put_guest_extended(work_address, make_extended(0x3FFF, 0x8000000000000401ull));
    EXPECT_EQ(f80_load(work_address), 1.0 + DBL_EPSILON);
}

// ---- compare -------------------------------------------------------------------

TEST_F(x87_test, compare_sets_the_condition_bits) {
    struct case_row {
        double a, b;
        u16 bits;
    };
    // Less sets C0 (0100h), equal sets C3 (4000h), greater sets none, and a NaN on either side
    // sets C0, C2 and C3 together (4500h). Zeros of opposite sign are equal.
    const case_row cases[] = {
        {1.0, 2.0, 0x0100},
        {2.0, 1.0, 0x0000},
        {1.0, 1.0, 0x4000},
        {0.0, -0.0, 0x4000},
        {-infinity, -DBL_MAX, 0x0100},
        {infinity, DBL_MAX, 0x0000},
        {denorm_min, 0.0, 0x0000},
        {quiet_nan, 1.0, 0x4500},
        {1.0, -quiet_nan, 0x4500},
        {quiet_nan, quiet_nan, 0x4500},
    };
    for (const case_row& row : cases) {
        SCOPED_TRACE(describe(row.a) + " vs " + describe(row.b));
        // Starts with the status word clear, full and mixed, to show that old condition bits are
        // removed and the others kept.
        for (u16 before : {u16{0x0000}, u16{0xFFFF}, u16{0x3A27}}) {
            regs.fpu.status = before;
            EXPECT_EQ(fpu_compare(row.a, row.b), row.bits);
            // From FFFFh, a less-than result clears 4500h to leave BAFFh and then sets 0100h,
            // giving BBFFh.
            EXPECT_EQ(regs.fpu.status, (before & ~0x4500) | row.bits);
        }
    }
}

// ---- state images --------------------------------------------------------------

TEST_F(x87_test, fninit_initialises_everything) {
    // Every field gets a value that fninit does not leave behind, so a field it skipped would show
    // up.
    for (double& slot : regs.fpu.slots) slot = -1.25;
    regs.fpu.top = 6;
    regs.fpu.control = 0x0C00;
    regs.fpu.status = 0xFFFF;
    fninit();
    for (double slot : regs.fpu.slots) EXPECT_EQ(to_bits(slot), 0u);
    EXPECT_EQ(regs.fpu.top, 0u);
    EXPECT_EQ(regs.fpu.control, 0x037F);
    EXPECT_EQ(regs.fpu.status, 0);
}

TEST_F(x87_test, fstenv_writes_the_environment_with_top_in_the_status_word) {
    // The pattern reveals both a zero byte that was not written and a write beyond the 28 bytes of
    // the environment.
    std::memset(guest_ptr(work_address), 0xAA, 32);
    regs.fpu.top = 2;
    regs.fpu.control = 0x0B7F;
    regs.fpu.status = 0x3800 | 0x4100;  // stale TOP bits are replaced
    fstenv(work_address);
    EXPECT_EQ(mem_read32(work_address), 0xFFFF0B7Fu);
    // TOP takes bits 11 to 13 of the stored status word: 2 << 11 is 1000h and replaces the stale
    // 3800h, while the condition bits 4100h stay.
    EXPECT_EQ(mem_read32(work_address + 4), 0xFFFF1000u | 0x4100u);
    EXPECT_EQ(mem_read32(work_address + 8), 0xFFFF0000u);
    for (u32 offset = 12; offset < 28; ++offset) EXPECT_EQ(*guest_ptr(work_address + offset), 0) << offset;
    EXPECT_EQ(*guest_ptr(work_address + 28), 0xAA);
    EXPECT_EQ(regs.fpu.status, 0x3800 | 0x4100);  // the register itself is untouched
}

TEST_F(x87_test, fsave_writes_the_state_and_initialises_and_frstor_restores_it) {
    const double values[8] = {1.5, -0.0, infinity, quiet_nan, denorm_min, -DBL_MAX, 0.1, -3e-310};
    // The slots are filled by physical index; which one is ST(0) depends on top.
    for (u32 i = 0; i < 8; ++i) regs.fpu.slots[i] = values[i];
    regs.fpu.top = 5;
    regs.fpu.control = 0x0F7F;
    regs.fpu.status = 0x4500;
    std::memset(guest_ptr(work_address), 0xAA, 120);

    fsave(work_address);
    EXPECT_EQ(mem_read32(work_address), 0xFFFF0F7Fu);
    EXPECT_EQ(mem_read32(work_address + 4), 0xFFFF0000u | 0x4500u | (5u << 11));
    EXPECT_EQ(mem_read32(work_address + 8), 0xFFFF0000u);
    for (u32 i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        // Registers are saved in stack order, ten bytes each after the 28-byte environment. With
        // top at 5, ST(0) is slot 5 and ST(3) wraps round to slot 0.
        EXPECT_EQ(guest_extended(work_address + 28 + 10 * i), host_extended(values[(5 + i) & 7]));
    }
    // The image ends at 28 + 8 x 10 = 108 bytes.
    EXPECT_EQ(*guest_ptr(work_address + 108), 0xAA);
    // The image is complete before the state is reset: it holds the old values, while the
    // registers now match what fninit leaves.
    EXPECT_EQ(regs.fpu.control, 0x037F);
    EXPECT_EQ(regs.fpu.status, 0);
    EXPECT_EQ(regs.fpu.top, 0u);
    for (double slot : regs.fpu.slots) EXPECT_EQ(to_bits(slot), 0u);

    frstor(work_address);
    EXPECT_EQ(regs.fpu.top, 5u);
    EXPECT_EQ(regs.fpu.control, 0x0F7F);
    // The status was 4500h before the save and is 6D00h now, because the image carries TOP as
    // 2800h. Code that compares the register must allow for those bits.
    EXPECT_EQ(regs.fpu.status, 0x4500 | (5 << 11));  // kept as read, TOP bits included
    // Every double fits the extended format exactly, so even the denormals and -0.0 return bit for
    // bit.
    for (u32 i = 0; i < 8; ++i) EXPECT_EQ(to_bits(regs.fpu.slots[i]), to_bits(values[i])) << i;
}

TEST_F(x87_test, frstor_takes_top_from_the_status_word) {
    std::memset(guest_ptr(work_address), 0, 108);
    // Only the low words are set. The upper halves stay zero, unlike the FFFFh that fsave writes,
    // and the load must work all the same.
    mem_write16(work_address, 0x077F);
    mem_write16(work_address + 4, 0x3800);
    for (u32 i = 0; i < 8; ++i) put_guest_extended(work_address + 28 + 10 * i, host_extended(10.0 + i));
    frstor(work_address);
    EXPECT_EQ(regs.fpu.top, 7u);
    EXPECT_EQ(regs.fpu.control, 0x077F);
    EXPECT_EQ(regs.fpu.status, 0x3800);
    // 3800h >> 11 is 7, so register i of the image goes to slot (7 + i) & 7: the first lands in
    // slot 7 and the second wraps to slot 0.
    EXPECT_EQ(regs.fpu.slots[7], 10.0);  // ST(0)
    EXPECT_EQ(regs.fpu.slots[0], 11.0);  // ST(1)
    EXPECT_EQ(regs.fpu.slots[6], 17.0);  // ST(7)
}

}  // namespace
