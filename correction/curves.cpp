#include "correction/curves.h"

#include <limits.h>
#include <string.h>

#include "correction/power.h"

PaletteEntry baseTable256[PALETTE256_ENTRIES];
PaletteEntry baseTable32[PALETTE32_ENTRIES];

// The constants are the doubles nearest to 0.01, 1/13, 1/255 and 1/31; 45/256
// and 0.5 are exact.
static constexpr double hundredth = 0.01;
static constexpr double thirteenth = 0.07692307692307693;
static constexpr double exponentScale = 0.17578125;
static constexpr double inverse255 = 0.00392156862745098;
static constexpr double inverse31 = 0.03225806451612903;

static_assert(thirteenth == 1.0 / 13, "1/13 is not the nearest double");
static_assert(inverse255 == 1.0 / 255, "1/255 is not the nearest double");
static_assert(inverse31 == 1.0 / 31, "1/31 is not the nearest double");
static_assert(exponentScale == 45.0 / 256, "45/256 is not exact");

#if defined(_WIN32) && defined(__i386__)
// Processors of the Windows 95 era compute doubles on the x87 unit, which
// starts at 64-bit precision. The curves must round every operation to double,
// so set 53 bits (precision control 10b, nothing else) before WinMain, as the
// era's usual runtime did at start-up.
static unsigned int SetDoublePrecision() {
    unsigned short control;
    __asm__ __volatile__("fnstcw %0" : "=m"(control));
    control = (unsigned short)((control & ~0x0300) | 0x0200);
    __asm__ __volatile__("fldcw %0" : : "m"(control));
    return control;
}
[[maybe_unused]] static unsigned int startupPrecision = SetDoublePrecision();
#endif

static int ClampOffset(int value, int low, int high) {
    if (value < low) {
        return low;
    }
    if (value > high) {
        return high;
    }
    return value;
}

int RoundHalfAway(double x) {
    if (x != x) {
        return 0;
    }
    if (x >= (double)INT_MAX) {
        return INT_MAX;
    }
    if (x <= (double)INT_MIN) {
        return INT_MIN;
    }
    if (x >= 0) {
        int t = (int)x;
        return x - t < 0.5 ? t : t + 1;
    }
    int t = (int)-x;
    return -x - t < 0.5 ? -t : -t - 1;
}

static double ContrastFactor(int a) {
    a = ClampOffset(a, OFFSET_MIN, OFFSET_MAX);
    return (a + 100) * hundredth;
}

int ContrastIndex(int a, int index, int size) {
    int h = size / 2;
    double p = ContrastFactor(a) * (index - h);
    return h + (int)p;
}

// The exponent of a brightness offset already within 1..64 or -64..-1.
static double CurveExponent(int b) {
    return ((b > 0 ? 65 - b : 1 - b) * thirteenth) * exponentScale;
}

// Component s (strictly between 0 and m) through the curve of brightness b,
// given q^e, q = s / m, from PowerOf.
static int CurveFromPower(int b, int m, int s, double power) {
    if (b > 0) {
        double d = m * power - s;
        int result = RoundHalfAway(d) + s;
        return result > m ? m : result;
    }
    double d = s * power - s;
    return RoundHalfAway(d) + s;
}

static int CurveComponent(int b, int s) {
    int m = paletteMax;
    // Both ends map to themselves; taking them directly also keeps an unset
    // paletteMax of 0 from dividing by zero.
    if (s <= 0) {
        return 0;
    }
    if (s >= m) {
        return m;
    }
    double q = (double)s / m;
    return CurveFromPower(b, m, s, PowerOf(q, CurveExponent(b)));
}

int BrightenComponent(int b, int s) {
    return CurveComponent(ClampOffset(b, 1, OFFSET_MAX), s);
}

int DarkenComponent(int b, int s) {
    return CurveComponent(ClampOffset(b, OFFSET_MIN, -1), s);
}

void ComputeRamp(PaletteEntry* table, int size) {
    double k = paletteMax * (size == PALETTE256_ENTRIES ? inverse255 : inverse31);
    for (int i = 0; i < size; i++) {
        BYTE v = (BYTE)(RoundHalfAway(i * k) & 0xFF);
        table[i].r = v;
        table[i].g = v;
        table[i].b = v;
    }
}

static int ChannelOffset(const ChannelTriple* triple, int channel) {
    if (triple == NULL) {
        return 0;
    }
    return channel == 0 ? triple->r : channel == 1 ? triple->g : triple->b;
}

#define COMPONENT_VALUES 256

// The palette's loops move bytes between tables. Tuned for the Pentium, the
// compiler loads them into byte registers and reads the whole register later,
// which stalls the Pentium Pro and every later processor for several cycles
// each time (three times the palette's cost); tuned generically it widens
// them as it loads them. (The fuzzing build's compiler has no such setting.)
#if !defined(__clang__)
#pragma GCC push_options
#pragma GCC target("tune=generic")
#endif

// The palette computation below evaluates each curve without the x87's
// transcendental instructions: log2(s / M) from a table of log2(16..31) and a
// short series, q^e = 2^(e log2 q) from a table of 2^(j/32) and a short
// polynomial, and D rounded by reading the bits of a sum, so the x87 control
// word never changes per component. The error of q^e stays near 1e-12 of it
// (below 4e-11 whatever the rounding mode), that of D below 1e-8; a D within
// ROUNDING_BAND units of 2^-20 of a half (about 4e-6) is taken from the exact
// power instead, so every component is the one the definition gives. With
// M = 255 no D comes that near.

// log2(16 + i), i = 0..15.
static const double log2Sixteenths[16] = {
    0x1.0000000000000p+2, 0x1.0598fdbeb244cp+2, 0x1.0ae00d1cfdeb4p+2, 0x1.0fde0b5c81340p+2,
    0x1.149a784bcd1b9p+2, 0x1.191bba891f171p+2, 0x1.1d6753e032ea1p+2, 0x1.21820a01ac755p+2,
    0x1.2570068e7ef5ap+2, 0x1.2934f0979a371p+2, 0x1.2cd4011c8f119p+2, 0x1.305013ab7ce0ep+2,
    0x1.33abb3faa0216p+2, 0x1.36e9291eaa65bp+2, 0x1.3a0a7eda4c113p+2, 0x1.3d118d66c4d4ep+2,
};

// 2^(j/32), j = 0..31.
static const double twoToThirtySeconds[32] = {
    0x1.0000000000000p+0, 0x1.059b0d3158574p+0, 0x1.0b5586cf9890fp+0, 0x1.11301d0125b51p+0,
    0x1.172b83c7d517bp+0, 0x1.1d4873168b9aap+0, 0x1.2387a6e756238p+0, 0x1.29e9df51fdee1p+0,
    0x1.306fe0a31b715p+0, 0x1.371a7373aa9cbp+0, 0x1.3dea64c123422p+0, 0x1.44e086061892dp+0,
    0x1.4bfdad5362a27p+0, 0x1.5342b569d4f82p+0, 0x1.5ab07dd485429p+0, 0x1.6247eb03a5585p+0,
    0x1.6a09e667f3bcdp+0, 0x1.71f75e8ec5f74p+0, 0x1.7a11473eb0187p+0, 0x1.82589994cce13p+0,
    0x1.8ace5422aa0dbp+0, 0x1.93737b0cdc5e5p+0, 0x1.9c49182a3f090p+0, 0x1.a5503b23e255dp+0,
    0x1.ae89f995ad3adp+0, 0x1.b7f76f2fb5e47p+0, 0x1.c199bdd85529cp+0, 0x1.cb720dcef9069p+0,
    0x1.d5818dcfba487p+0, 0x1.dfc97337b9b5fp+0, 0x1.ea4afa2a490dap+0, 0x1.f50765b6e4540p+0,
};

// 2^-n, n = 0..15: q^e for s >= 1 and M <= 255 is above 2^-8.
#define HALVINGS 16
static const double powersOfHalf[HALVINGS] = {
    0x1p0,  0x1p-1, 0x1p-2,  0x1p-3,  0x1p-4,  0x1p-5,  0x1p-6,  0x1p-7,
    0x1p-8, 0x1p-9, 0x1p-10, 0x1p-11, 0x1p-12, 0x1p-13, 0x1p-14, 0x1p-15,
};

// 2^(g/32) = sum of (g ln2 / 32)^n / n!; for |g| <= 1 the terms beyond the
// fourth add less than 4e-11 of it (less than 2e-12 for |g| <= 1/2).
static const double exp2Term1 = 0x1.62e42fefa39efp-6;
static const double exp2Term2 = 0x1.ebfbdff82c58fp-13;
static const double exp2Term3 = 0x1.c6b08d704a0c0p-20;
static const double exp2Term4 = 0x1.3b2ab6fba4e77p-27;

// 2 / ln 2: log2(1 + r) = (2 / ln 2) atanh(r / (2 + r)).
static const double twoOverLn2 = 0x1.71547652b82fep+1;

// Adding 1.5 * 2^52 rounds a double of magnitude below 2^31 to an integer and
// leaves it in the low word; 1.5 * 2^32 rounds to a multiple of 2^-20 and
// leaves the multiple there. Any precision of 53 bits or more and any
// rounding mode give the integer or one next to it.
static const double integerShift = 0x1.8p52;
static const double unitShift = 0x1.8p32;
#define UNIT_BITS 20
#define HALF_UNITS (1 << (UNIT_BITS - 1))
#define ROUNDING_BAND 4

static int LowWord(double x) {
    unsigned long long bits;
    memcpy(&bits, &x, sizeof bits);
    return (int)(unsigned int)(bits & 0xFFFFFFFFu);
}

// log2(n) for n from 1 to 255: the table at the top five bits of n and the
// series of the rest, which is at most 1/16 of them.
static double Log2OfInteger(int n) {
    int shift = 0;
    while ((n >> shift) >= 32) {
        shift++;
    }
    int top = n >> shift;
    int rest = n - (top << shift);
    int scale = 0;
    while ((top << scale) < 16) {
        scale++;
    }
    double result = log2Sixteenths[(top << scale) - 16] + (shift - scale);
    if (rest != 0) {
        // t = r / (2 + r) with r = rest / (top 2^shift), at most 1/33.
        double t = (double)rest / (double)(2 * (top << shift) + rest);
        double t2 = t * t;
        result += twoOverLn2 * t * (1 + t2 * (1.0 / 3 + t2 * (1.0 / 5 + t2 * (1.0 / 7))));
    }
    return result;
}

// Component s (strictly between 0 and m) through the curve of brightness b
// from log2(s / m) and 32 times the exponent, or -1 where D lies too near a
// half (or the power too small for the tables) to round it from this value.
static int ApproximateComponent(int b, int m, int s, double exponent32, double logQ) {
    double x = exponent32 * logQ; // 32 log2(q^e), at most 0
    int k = LowWord(x + integerShift);
    if (k > 0 || k < -32 * (HALVINGS - 1)) {
        return -1;
    }
    double g = x - k;
    double power = 1 + g * (exp2Term1 + g * (exp2Term2 + g * (exp2Term3 + g * exp2Term4)));
    power = power * twoToThirtySeconds[k & 31] * powersOfHalf[-(k >> 5)];
    double d = b > 0 ? m * power - s : s * power - s;
    int units = LowWord(d + unitShift); // d * 2^20, |d| < 2^10
    int fromHalf = (units & ((1 << UNIT_BITS) - 1)) - HALF_UNITS;
    if (fromHalf >= -ROUNDING_BAND && fromHalf <= ROUNDING_BAND) {
        return -1;
    }
    // Away from a half, rounding to nearest is rounding half away.
    int result = ((units + HALF_UNITS) >> UNIT_BITS) + s;
    return result > m ? m : result;
}

// The base entries that contrast offset a picks for every entry of a table of
// size entries, h + (int)(f (i - h)) as ContrastIndex computes it, and the
// entries whose index lies in the table, from *first up to *last; the indices
// grow with i, so those before lie below the table and those after above it.
// f d (d = i - h) truncates to the quotient of the integer division of
// (a + 100) d by 100 except where that division is exact, since f d lies
// within 1e-13 of (a + 100) d / 100; there the double product decides, as it
// may lie on either side of the quotient. f (-d) is -(f d), so the indices
// below h mirror those above.
static void ContrastIndices(int a, int size, short* index, int* first, int* last) {
    int h = size / 2;
    a = ClampOffset(a, OFFSET_MIN, OFFSET_MAX);
    *first = 0;
    *last = size - 1;
    if (a == 0) {
        // f is exactly 1.
        for (int i = 0; i < size; i++) {
            index[i] = (short)i;
        }
        return;
    }
    double factor = ContrastFactor(a);
    int stretch = a + 100;
    index[h] = (short)h;
    for (int d = 1; d <= h; d++) {
        int n = stretch * d;
        int t = n / 100;
        if (t * 100 == n) {
            double p = factor * d;
            if (p < t) {
                t--;
            }
        }
        index[h - d] = (short)(h - t);
        if (h - t >= 0) {
            *first = h - d;
        }
        if (d < h) {
            index[h + d] = (short)(h + t);
            if (h + t <= size - 1) {
                *last = h + d;
            }
        }
    }
}

// The curve of one brightness offset over the components that one palette
// needs, each evaluated once: channels with the same brightness share it.
struct PaletteCurve {
    int brightness;
    int count;                        // components strictly between 0 and M needed
    BYTE needed[COMPONENT_VALUES];    // 1 once component s is needed
    BYTE component[COMPONENT_VALUES]; // the count needed components, in order met
    BYTE value[COMPONENT_VALUES];     // the curve at every needed component
};

// log2(s / M) of every component strictly between 0 and M that any curve
// needs, each taken once.
struct PaletteLogarithms {
    BYTE known[COMPONENT_VALUES];
    double value[COMPONENT_VALUES];
};

static void NeedComponent(struct PaletteCurve* curve, int s) {
    int m = paletteMax;
    if (curve->needed[s]) {
        return;
    }
    curve->needed[s] = 1;
    // Both ends map to themselves; taking them directly also keeps an unset
    // paletteMax of 0 from dividing by zero.
    if (s == 0 || s >= m) {
        curve->value[s] = (BYTE)(s == 0 ? 0 : m);
        return;
    }
    curve->component[curve->count++] = (BYTE)s;
}

static void FillPaletteCurves(struct PaletteCurve* curves, int curveCount,
                              struct PaletteLogarithms* logs) {
    int m = paletteMax;
    double log2M = m > 1 ? Log2OfInteger(m) : 0;
    for (int k = 0; k < curveCount; k++) {
        struct PaletteCurve* curve = &curves[k];
        int b = curve->brightness;
        double exponent32 = CurveExponent(b) * 32;
        for (int j = 0; j < curve->count; j++) {
            int s = curve->component[j];
            if (!logs->known[s]) {
                logs->known[s] = 1;
                logs->value[s] = Log2OfInteger(s) - log2M;
            }
            int value = ApproximateComponent(b, m, s, exponent32, logs->value[s]);
            curve->value[s] = (BYTE)((value >= 0 ? value : CurveComponent(b, s)) & 0xFF);
        }
    }
}

// Every call recomputes the whole palette from its offsets; nothing is kept
// between calls. The contrast indices are computed once per distinct offset,
// a curve once per distinct brightness and, within it, once per distinct
// base component, the logarithm once per distinct component.
void ComputeCorrectedPalette(const ChannelTriple* brightness, const ChannelTriple* contrast,
                             const PaletteEntry* base, int size, PaletteEntry* work) {
    static BYTE PaletteEntry::*const members[3] = {&PaletteEntry::r, &PaletteEntry::g,
                                                   &PaletteEntry::b};
    int m = paletteMax;
    int curveOf[3]; // the curve a channel uses, -1 for brightness 0
    struct PaletteCurve curves[3];
    int curveCount = 0;
    struct PaletteLogarithms logs;
    short index[3][PALETTE256_ENTRIES];
    int first[3]; // the entries whose index lies in the table
    int last[3];
    int indexOf[3]; // the channel whose indices a channel uses

    memset(logs.known, 0, sizeof logs.known);
    for (int c = 0; c < 3; c++) {
        BYTE PaletteEntry::*member = members[c];
        int a = ClampOffset(ChannelOffset(contrast, c), OFFSET_MIN, OFFSET_MAX);
        indexOf[c] = c;
        for (int earlier = 0; earlier < c; earlier++) {
            if (ClampOffset(ChannelOffset(contrast, earlier), OFFSET_MIN, OFFSET_MAX) == a) {
                indexOf[c] = indexOf[earlier];
                break;
            }
        }
        if (indexOf[c] == c) {
            ContrastIndices(a, size, index[c], &first[c], &last[c]);
        }
        const short* channelIndex = index[indexOf[c]];

        int b = ClampOffset(ChannelOffset(brightness, c), OFFSET_MIN, OFFSET_MAX);
        curveOf[c] = -1;
        if (b == 0) {
            continue;
        }
        for (int k = 0; k < curveCount; k++) {
            if (curves[k].brightness == b) {
                curveOf[c] = k;
            }
        }
        if (curveOf[c] < 0) {
            curveOf[c] = curveCount;
            curves[curveCount].brightness = b;
            curves[curveCount].count = 0;
            memset(curves[curveCount].needed, 0, sizeof curves[curveCount].needed);
            curveCount++;
        }
        struct PaletteCurve* curve = &curves[curveOf[c]];
        for (int i = first[indexOf[c]]; i <= last[indexOf[c]]; i++) {
            NeedComponent(curve, base[channelIndex[i]].*member);
        }
    }
    FillPaletteCurves(curves, curveCount, &logs);

    for (int c = 0; c < 3; c++) {
        BYTE PaletteEntry::*member = members[c];
        const short* channelIndex = index[indexOf[c]];
        int from = first[indexOf[c]];
        int to = last[indexOf[c]];
        for (int i = 0; i < from; i++) {
            work[i].*member = 0;
        }
        if (curveOf[c] < 0) {
            for (int i = from; i <= to; i++) {
                work[i].*member = base[channelIndex[i]].*member;
            }
        } else {
            const BYTE* curve = curves[curveOf[c]].value;
            for (int i = from; i <= to; i++) {
                work[i].*member = curve[base[channelIndex[i]].*member];
            }
        }
        for (int i = to + 1; i < size; i++) {
            work[i].*member = (BYTE)m;
        }
    }
}

#if !defined(__clang__)
#pragma GCC pop_options
#endif

void PreparePalette256() {
    ComputeRamp(baseTable256, PALETTE256_ENTRIES);
    WritePalette256(baseTable256);
}

void PreparePalette32() {
    ComputeRamp(baseTable32, PALETTE32_ENTRIES);
    WritePalette32(baseTable32);
}

void CorrectPalette256(const ChannelTriple* brightness, const ChannelTriple* contrast,
                       const PaletteEntry* base) {
    PaletteEntry work[PALETTE256_ENTRIES];
    ComputeCorrectedPalette(brightness, contrast, base, PALETTE256_ENTRIES, work);
    WritePalette256(work);
}

void CorrectPalette32(const ChannelTriple* brightness, const ChannelTriple* contrast,
                      const PaletteEntry* base) {
    PaletteEntry work[PALETTE32_ENTRIES];
    ComputeCorrectedPalette(brightness, contrast, base, PALETTE32_ENTRIES, work);
    WritePalette32(work);
}
