// The brightness curves over their whole domain, every offset -64..64 and every
// component 0..255, against the defining arithmetic: q = s / M and the exponent
// in double, D = M q^e - s (or s q^e - s), rounded half away from zero. D is
// taken in long double from q and e, and also in double from q^e rounded to
// double; both must round alike, which holds because no D lies near a half:
// the test measures how near any comes, the margin that makes every accurate
// power function give these components.
#include <cfloat>
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

#include "correction/curves.h"
#include "correction/power.h"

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
