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

static BYTE EntryComponent(const PaletteEntry* entry, int channel) {
    return channel == 0 ? entry->r : channel == 1 ? entry->g : entry->b;
}

#define COMPONENT_VALUES 256
#define NO_LOGARITHM 0xFFFF

// The curve of one brightness offset over the components that one palette
// needs, each evaluated once: channels with the same brightness share it.
struct PaletteCurve {
    int brightness;
    int count;                        // components strictly between 0 and M needed
    BYTE needed[COMPONENT_VALUES];    // 1 once component s is needed
    BYTE component[COMPONENT_VALUES]; // the count needed components, in order met
    BYTE value[COMPONENT_VALUES];     // the curve at every needed component
};

// The logarithms of one palette: one for each distinct component strictly
// between 0 and M that any curve needs.
struct PaletteLogarithms {
    int count;
    WORD position[COMPONENT_VALUES]; // where component s's base is, or NO_LOGARITHM
    double base[COMPONENT_VALUES];
};

static void NeedComponent(struct PaletteCurve* curve, struct PaletteLogarithms* logs, int s) {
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
    if (logs->position[s] == NO_LOGARITHM) {
        logs->position[s] = (WORD)logs->count;
        logs->base[logs->count++] = (double)s / m;
    }
}

// Evaluates the curves at every component they need: the logarithm of each
// component once for all the curves, the power once per curve.
static void FillPaletteCurves(struct PaletteCurve* curves, int curveCount,
                              const struct PaletteLogarithms* logs) {
    int m = paletteMax;
    long double logarithms[COMPONENT_VALUES];
    long double curveLogarithms[COMPONENT_VALUES];
    double powers[COMPONENT_VALUES];

    LogarithmsOf(logs->base, logs->count, logarithms);
    for (int k = 0; k < curveCount; k++) {
        struct PaletteCurve* curve = &curves[k];
        for (int j = 0; j < curve->count; j++) {
            curveLogarithms[j] = logarithms[logs->position[curve->component[j]]];
        }
        PowersFromLogarithms(curveLogarithms, curve->count, CurveExponent(curve->brightness),
                             powers);
        for (int j = 0; j < curve->count; j++) {
            int s = curve->component[j];
            curve->value[s] = (BYTE)(CurveFromPower(curve->brightness, m, s, powers[j]) & 0xFF);
        }
    }
}

// Every call recomputes the whole palette from its offsets; nothing is kept
// between calls. Work that does not depend on the entry (the contrast factor,
// the exponent) is done once per channel, the logarithm once for each distinct
// base component, and the power once for each one a brightness needs.
void ComputeCorrectedPalette(const ChannelTriple* brightness, const ChannelTriple* contrast,
                             const PaletteEntry* base, int size, PaletteEntry* work) {
    int m = paletteMax;
    int h = size / 2;
    int curveOf[3]; // the curve a channel uses, -1 for brightness 0
    struct PaletteCurve curves[3];
    int curveCount = 0;
    struct PaletteLogarithms logs;
    short index[3][PALETTE256_ENTRIES];

    logs.count = 0;
    memset(logs.position, 0xFF, sizeof logs.position);
    for (int c = 0; c < 3; c++) {
        double factor = ContrastFactor(ChannelOffset(contrast, c));
        int b = ClampOffset(ChannelOffset(brightness, c), OFFSET_MIN, OFFSET_MAX);
        struct PaletteCurve* curve = NULL;
        curveOf[c] = -1;
        if (b != 0) {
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
            curve = &curves[curveOf[c]];
        }
        for (int i = 0; i < size; i++) {
            int v = h + (int)(factor * (i - h));
            index[c][i] = (short)(v < 0 ? -1 : v > size - 1 ? size : v);
            if (curve != NULL && v >= 0 && v <= size - 1) {
                NeedComponent(curve, &logs, EntryComponent(&base[v], c));
            }
        }
    }
    FillPaletteCurves(curves, curveCount, &logs);

    for (int i = 0; i < size; i++) {
        BYTE components[3];
        for (int c = 0; c < 3; c++) {
            int v = index[c][i];
            if (v < 0) {
                components[c] = 0;
            } else if (v >= size) {
                components[c] = (BYTE)m;
            } else {
                BYTE s = EntryComponent(&base[v], c);
                components[c] = curveOf[c] < 0 ? s : curves[curveOf[c]].value[s];
            }
        }
        work[i].r = components[0];
        work[i].g = components[1];
        work[i].b = components[2];
    }
}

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
