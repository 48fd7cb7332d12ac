// The brightness curves over their whole domain, every offset -64..64 and every
// component 0..255, against the defining arithmetic: q = s / M and the exponent
// in double, D = M q^e - s (or s q^e - s), rounded half away from zero. D is
// taken in long double from q and e, and also in double from q^e rounded to
// double; both must round alike, which holds because no D lies near a half:
// the test measures how near any comes, the margin that makes every accurate
// power function give these components.
#include <cfloat>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

#include "correction/curves.h"
#include "correction/power.h"
#include "tests/x87/curve_digest.h"

static_assert(LDBL_MANT_DIG == 64, "the reference needs the x87 80-bit long double");

namespace {

constexpr int kMax = 255;

double Exponent(int b) {
    int steps = b > 0 ? 65 - b : 1 - b;
    return (steps * (1.0 / 13)) * (45.0 / 256);
}

int RoundHalfAwayFromZero(long double x) {
    return static_cast<int>(x >= 0 ? std::floor(x + 0.5L) : -std::floor(-x + 0.5L));
}

// The defined component, and the distance of the exact D from the nearest half.
int DefinedComponent(int b, int s, long double* distanceFromHalf) {
    *distanceFromHalf = 1;
    if (s == 0 || s == kMax) {
        return s;
    }
    double q = static_cast<double>(s) / kMax;
    double e = Exponent(b);
    long double power = powl(q, e);
    long double exact = (b > 0 ? kMax : s) * power - s;
    double p = static_cast<double>(power);
    double d = (b > 0 ? kMax * p : s * p) - s;
    *distanceFromHalf = std::fabs(exact - std::floor(exact) - 0.5L);
    EXPECT_EQ(RoundHalfAwayFromZero(d), RoundHalfAwayFromZero(exact))
        << "b = " << b << ", s = " << s;
    int result = RoundHalfAwayFromZero(exact) + s;
    return result > kMax ? kMax : result;
}

class CurveDomainTest : public ::testing::Test {
  protected:
    void SetUp() override { paletteMax = kMax; }
};

TEST_F(CurveDomainTest, EveryOffsetAndComponentGivesTheDefinedComponent) {
    long double nearest = 1;
    int nearestB = 0;
    int nearestS = 0;
    for (int b = -64; b <= 64; b++) {
        if (b == 0) {
            continue;
        }
        for (int s = 0; s <= kMax; s++) {
            long double distance;
            int expected = DefinedComponent(b, s, &distance);
            int got = b > 0 ? BrightenComponent(b, s) : DarkenComponent(b, s);
            ASSERT_EQ(got, expected) << "b = " << b << ", s = " << s;
            if (distance < nearest) {
                nearest = distance;
                nearestB = b;
                nearestS = s;
            }
        }
    }
    // No D comes within 1e-9 of a half, so a power function accurate to far
    // less than that cannot change a component.
    EXPECT_GT(nearest, 1e-9L);
    std::printf("nearest D to a half: %.3Le away (b = %d, s = %d)\n", nearest, nearestB, nearestS);
    RecordProperty("nearest_distance_from_half", std::to_string(static_cast<double>(nearest)));
}

// The i686 check under Wine (tests/x87) compares the same digest: the curve
// functions of both builds give the same values over the whole domain.
TEST_F(CurveDomainTest, TheCurveFunctionsGiveTheDigestTheI686CheckExpects) {
    unsigned long long digest = CurveDomainDigest();
    EXPECT_EQ(digest, kCurveDomainDigest) << std::hex << "digest 0x" << digest;
}

TEST(PowerOfTest, IsWithinOneUnitOfTheExactPowerOverTheCurveArguments) {
    for (int b = -64; b <= 64; b++) {
        for (int s = 1; s < kMax; s++) {
            double q = static_cast<double>(s) / kMax;
            double e = Exponent(b == 0 ? 1 : b);
            long double exact = powl(q, e);
            double got = PowerOf(q, e);
            ASSERT_LE(std::fabs(got - exact), std::nextafter(got, 2.0) - got)
                << "q = " << q << ", e = " << e;
        }
    }
    // Values the curves never reach still come out right.
    EXPECT_EQ(PowerOf(1.0, 0.5), 1.0);
    EXPECT_EQ(PowerOf(0.25, 0.5), 0.5);
    EXPECT_EQ(PowerOf(2.0, 10.0), 1024.0);
    EXPECT_EQ(PowerOf(0.5, 3.0), 0.125);
}

// The Windows build runs the curves with the x87 unit at 53-bit precision and
// may leave any rounding mode; PowerOf must give the same bits whatever the
// caller set, as on Linux where the unit stays at 64 bits.
TEST(PowerOfTest, GivesTheSameBitsWhateverPrecisionAndRoundingTheCallerSet) {
    unsigned short saved;
    __asm__ __volatile__("fnstcw %0" : "=m"(saved));
    const unsigned short settings[] = {
        static_cast<unsigned short>((saved & ~0x0F00) | 0x0200), // 53 bits, nearest
        static_cast<unsigned short>((saved & ~0x0F00) | 0x0000), // 24 bits, nearest
        static_cast<unsigned short>((saved & ~0x0F00) | 0x0E00), // 53 bits, toward zero
        static_cast<unsigned short>((saved & ~0x0F00) | 0x0700), // 64 bits, downward
    };
    for (int b = -64; b <= 64; b += 7) {
        for (int s = 1; s < kMax; s++) {
            double q = static_cast<double>(s) / kMax;
            double e = Exponent(b == 0 ? 1 : b);
            double reference = PowerOf(q, e);
            for (unsigned short control : settings) {
                __asm__ __volatile__("fldcw %0" : : "m"(control));
                double got = PowerOf(q, e);
                unsigned short after;
                __asm__ __volatile__("fnstcw %0" : "=m"(after));
                __asm__ __volatile__("fldcw %0" : : "m"(saved));
                ASSERT_EQ(got, reference) << "control " << std::hex << control;
                ASSERT_EQ(after, control) << "the caller's setting was not restored";
            }
        }
    }
}

} // namespace

namespace {

// The component of brightness b (-64..64) at s, as BrightenComponent and
// DarkenComponent give it (proven above for the whole domain), for a table
// of every pair.
struct DefinedCurves {
    BYTE value[129][256];
    DefinedCurves() {
        for (int b = -64; b <= 64; b++) {
            for (int s = 0; s < 256; s++) {
                value[b + 64][s] = static_cast<BYTE>(b < 0   ? DarkenComponent(b, s)
                                                     : b > 0 ? BrightenComponent(b, s)
                                                             : s);
            }
        }
    }
};

// The palette as the definition computes it: for each entry and channel the
// contrast index, then the brightness curve of the base component there.
std::vector<PaletteEntry> DefinedPalette(const DefinedCurves& curves,
                                         const ChannelTriple& brightness,
                                         const ChannelTriple& contrast,
                                         const std::vector<PaletteEntry>& base) {
    int size = static_cast<int>(base.size());
    std::vector<PaletteEntry> work(size);
    const int bs[3] = {brightness.r, brightness.g, brightness.b};
    const int as[3] = {contrast.r, contrast.g, contrast.b};
    for (int i = 0; i < size; i++) {
        BYTE out[3];
        for (int c = 0; c < 3; c++) {
            int v = ContrastIndex(as[c], i, size);
            if (v < 0) {
                out[c] = 0;
            } else if (v > size - 1) {
                out[c] = kMax;
            } else {
                int s = c == 0 ? base[v].r : c == 1 ? base[v].g : base[v].b;
                out[c] = curves.value[bs[c] + 64][s];
            }
        }
        work[i] = {out[0], out[1], out[2]};
    }
    return work;
}

std::vector<PaletteEntry> Ramp(int size) {
    std::vector<PaletteEntry> table(size);
    ComputeRamp(table.data(), size);
    return table;
}

std::vector<PaletteEntry> Computed(const ChannelTriple& brightness, const ChannelTriple& contrast,
                                   const std::vector<PaletteEntry>& base) {
    std::vector<PaletteEntry> work(base.size(), PaletteEntry{7, 7, 7});
    ComputeCorrectedPalette(&brightness, &contrast, base.data(), static_cast<int>(base.size()),
                            work.data());
    return work;
}

bool Same(const std::vector<PaletteEntry>& a, const std::vector<PaletteEntry>& b) {
    for (size_t i = 0; i < a.size(); i++) {
        if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b) {
            return false;
        }
    }
    return a.size() == b.size();
}

// The palette computation shares work between entries and channels; every
// brightness and contrast offset, on both sizes and with channels that share
// a brightness or not, must still give the defined palette.
TEST_F(CurveDomainTest, EveryOffsetPairGivesTheDefinedPalette) {
    DefinedCurves curves;
    unsigned long exactPowers = 0;
    for (int size : {256, 32}) {
        std::vector<PaletteEntry> base = Ramp(size);
        for (int b = -64; b <= 64; b++) {
            for (int a = -64; a <= 64; a++) {
                const ChannelTriple unlocked[2] = {{b, -b, b / 2}, {a, -a, a / 3}};
                const ChannelTriple locked[2] = {{b, b, b}, {a, a, a}};
                for (const ChannelTriple* t : {unlocked, locked}) {
                    unsigned long before = powerEvaluations;
                    std::vector<PaletteEntry> computed = Computed(t[0], t[1], base);
                    exactPowers += powerEvaluations - before;
                    ASSERT_TRUE(Same(computed, DefinedPalette(curves, t[0], t[1], base)))
                        << "size " << size << ", brightness " << t[0].r << " " << t[0].g << " "
                        << t[0].b << ", contrast " << t[1].r << " " << t[1].g << " " << t[1].b;
                }
            }
        }
    }
    // With M = 255 no D comes near enough to a half to need the exact power.
    EXPECT_EQ(exactPowers, 0u);
}

// A base table that is no ramp: channels with the same brightness share one
// curve, but each still reads its own base component.
TEST_F(CurveDomainTest, SharedCurvesReadEachChannelsOwnBaseComponent) {
    DefinedCurves curves;
    std::vector<PaletteEntry> base(256);
    for (int i = 0; i < 256; i++) {
        base[i] = {BYTE(i), BYTE(255 - i), BYTE((i * 7) % 256)};
    }
    for (int b : {-64, -9, 1, 37, 64}) {
        for (int a : {-64, 0, 5, 64}) {
            ChannelTriple brightness = {b, b, b};
            ChannelTriple contrast = {a, a, -a};
            ASSERT_TRUE(Same(Computed(brightness, contrast, base),
                             DefinedPalette(curves, brightness, contrast, base)))
                << "b = " << b << ", a = " << a;
        }
    }
}

// The palette rounds D from its own power where D lies clear of a half and
// takes the exact power elsewhere. Every largest component M from 1 to 255
// (the curves are defined for 255; the others give D values near a half, so
// both ways are taken), every brightness and every base component: the
// palette gives the components of the per-component computation.
TEST_F(CurveDomainTest, EveryLargestComponentGivesThePerComponentCurve) {
    std::vector<PaletteEntry> base(256);
    for (int i = 0; i < 256; i++) {
        base[i] = {BYTE(i), BYTE(255 - i), BYTE((i * 7) % 256)};
    }
    const ChannelTriple contrast = {0, 0, 0};
    unsigned long exactPowers = 0;
    for (int m = 1; m <= 255; m++) {
        paletteMax = static_cast<BYTE>(m);
        for (int b = 1; b <= 64; b++) {
            const ChannelTriple brightness = {b, -b, b};
            unsigned long before = powerEvaluations;
            std::vector<PaletteEntry> work = Computed(brightness, contrast, base);
            exactPowers += powerEvaluations - before;
            for (int i = 0; i < 256; i++) {
                ASSERT_EQ(work[i].r, BrightenComponent(b, base[i].r))
                    << "M = " << m << ", b = " << b << ", s = " << int(base[i].r);
                ASSERT_EQ(work[i].g, DarkenComponent(-b, base[i].g))
                    << "M = " << m << ", b = " << -b << ", s = " << int(base[i].g);
            }
        }
    }
    EXPECT_GT(exactPowers, 0u) << "no D came near a half: the exact way went untried";
    std::printf("components taken from the exact power: %lu\n", exactPowers);
}

} // namespace
