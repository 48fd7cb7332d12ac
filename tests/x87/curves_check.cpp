// The curves over their whole domain on the i686 build: the shipped curve
// sources compiled with the Windows program's flags, on our runtime (its entry
// point starts the x87 unit and the curves set 53-bit precision, as in
// lumivex.exe), run under Wine. The same checks as the Linux tests:
//   1. every brightness -64..64 at every component 0..255 against the defining
//      arithmetic, D taken with the x87's power at 64 bits, no D within 1e-9
//      of a half;
//   2. CorrectPalette256 and CorrectPalette32 for every brightness and
//      contrast offset, channels locked and unlocked, against the per-entry
//      definition, with no exact power needed;
//   3. every largest component M from 1 to 255 against the per-component
//      curve, where the palette takes the exact power near a half;
//   4. the digest of the curve functions equals the Linux build's.
// Prints each step and exits 0, or prints the first differing input and exits 1.
#include <windows.h>

#include "correction/curves.h"
#include "correction/power.h"
#include "tests/x87/curve_digest.h"

// The palette writes of the curves, served by the test: the table written last.
static PaletteEntry written[PALETTE256_ENTRIES];
static int writtenSize;

void WritePalette256(const PaletteEntry* table) {
    memcpy(written, table, sizeof(PaletteEntry) * PALETTE256_ENTRIES);
    writtenSize = PALETTE256_ENTRIES;
}

void WritePalette32(const PaletteEntry* table) {
    memcpy(written, table, sizeof(PaletteEntry) * PALETTE32_ENTRIES);
    writtenSize = PALETTE32_ENTRIES;
}

static void Say(const char* text) {
    DWORD done;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, lstrlenA(text), &done, NULL);
}

// D = c q^e - s with the power at the x87's 64-bit precision, not rounded to
// double: the exact value to within far less than the distances measured.
static long double ExactD(double q, double e, double c, double s) {
    unsigned short saved;
    unsigned short extended;
    long double d;
    __asm__ __volatile__("fnstcw %0" : "=m"(saved));
    extended = (unsigned short)((saved & ~0x0F00) | 0x0300);
    __asm__ __volatile__("fldcw %[extended]\n\t"
                         "fld1\n\t"
                         "fldl %[q]\n\t"
                         "fyl2x\n\t"
                         "fmull %[e]\n\t"
                         "fld %%st(0)\n\t"
                         "frndint\n\t"
                         "fxch %%st(1)\n\t"
                         "fsub %%st(1), %%st\n\t"
                         "f2xm1\n\t"
                         "fld1\n\t"
                         "faddp\n\t"
                         "fscale\n\t"
                         "fstp %%st(1)\n\t"
                         "fmull %[c]\n\t"
                         "fsubl %[s]\n\t"
                         "fstpt %[d]\n\t"
                         "fldcw %[saved]"
                         : [d] "=m"(d)
                         : [q] "m"(q), [e] "m"(e), [c] "m"(c), [s] "m"(s), [extended] "m"(extended),
                           [saved] "m"(saved)
                         : "st", "st(1)", "st(2)");
    return d;
}

static double Exponent(int b) {
    int steps = b > 0 ? 65 - b : 1 - b;
    return (steps * (1.0 / 13)) * (45.0 / 256);
}

// The components every brightness gives, by the step below: [b + 64][s].
static BYTE curveTable[129][256];

static int CheckComponents() {
    const int m = 255;
    long double nearest = 1;
    int nearestB = 0;
    int nearestS = 0;
    char line[200];
    paletteMax = (BYTE)m;
    for (int s = 0; s <= m; s++) {
        curveTable[64][s] = (BYTE)s;
    }
    for (int b = -64; b <= 64; b++) {
        if (b == 0) {
            continue;
        }
        for (int s = 0; s <= m; s++) {
            int expected = s;
            if (s != 0 && s != m) {
                long double d = ExactD((double)s / m, Exponent(b), b > 0 ? m : s, s);
                long double magnitude = d < 0 ? -d : d;
                int whole = (int)magnitude;
                long double fraction = magnitude - whole;
                long double distance = fraction < 0.5L ? 0.5L - fraction : fraction - 0.5L;
                int rounded = whole + (fraction >= 0.5L ? 1 : 0);
                expected = (d < 0 ? -rounded : rounded) + s;
                expected = expected > m ? m : expected;
                if (distance < nearest) {
                    nearest = distance;
                    nearestB = b;
                    nearestS = s;
                }
            }
            int got = b > 0 ? BrightenComponent(b, s) : DarkenComponent(b, s);
            if (got != expected) {
                wsprintfA(line, "x87 curves: brightness %d, component %d gives %d, defined %d\n", b,
                          s, got, expected);
                Say(line);
                return 0;
            }
            curveTable[b + 64][s] = (BYTE)got;
        }
    }
    // No D comes within 1e-9 of a half, so the rounded double power gives
    // these components as the exact one does.
    int nanoUnits = (int)(nearest * 1e9L);
    wsprintfA(line,
              "x87 curves: every brightness at every component as defined; nearest D to a "
              "half %d.%03de-6 away (b = %d, s = %d)\n",
              nanoUnits / 1000, nanoUnits % 1000, nearestB, nearestS);
    Say(line);
    if (nearest <= 1e-9L) {
        Say("x87 curves: a D lies within 1e-9 of a half\n");
        return 0;
    }
    return 1;
}

static int Offset(const ChannelTriple* t, int c) {
    return c == 0 ? t->r : c == 1 ? t->g : t->b;
}

static BYTE Component(const PaletteEntry* e, int c) {
    return c == 0 ? e->r : c == 1 ? e->g : e->b;
}

// The palette as the definition computes it: for each entry and channel the
// contrast index, then the brightness curve of the base component there.
static void DefinedPalette(const ChannelTriple* brightness, const ChannelTriple* contrast,
                           const PaletteEntry* base, int size, PaletteEntry* work) {
    for (int i = 0; i < size; i++) {
        BYTE out[3];
        for (int c = 0; c < 3; c++) {
            int v = ContrastIndex(Offset(contrast, c), i, size);
            if (v < 0) {
                out[c] = 0;
            } else if (v > size - 1) {
                out[c] = 255;
            } else {
                out[c] = curveTable[Offset(brightness, c) + 64][Component(&base[v], c)];
            }
        }
        work[i].r = out[0];
        work[i].g = out[1];
        work[i].b = out[2];
    }
}

static int CheckPalettes() {
    static PaletteEntry base256[PALETTE256_ENTRIES];
    static PaletteEntry base32[PALETTE32_ENTRIES];
    PaletteEntry expected[PALETTE256_ENTRIES];
    char line[300];
    int palettes = 0;
    unsigned long exactPowers = 0;
    paletteMax = 255;
    ComputeRamp(base256, PALETTE256_ENTRIES);
    ComputeRamp(base32, PALETTE32_ENTRIES);
    for (int size = 256; size >= 32; size /= 8) {
        const PaletteEntry* base = size == 256 ? base256 : base32;
        for (int b = -64; b <= 64; b++) {
            for (int a = -64; a <= 64; a++) {
                const ChannelTriple unlocked[2] = {{b, -b, b / 2}, {a, -a, a / 3}};
                const ChannelTriple locked[2] = {{b, b, b}, {a, a, a}};
                for (int kind = 0; kind < 2; kind++) {
                    const ChannelTriple* t = kind == 0 ? unlocked : locked;
                    unsigned long before = powerEvaluations;
                    writtenSize = 0;
                    if (size == 256) {
                        CorrectPalette256(&t[0], &t[1], base);
                    } else {
                        CorrectPalette32(&t[0], &t[1], base);
                    }
                    exactPowers += powerEvaluations - before;
                    DefinedPalette(&t[0], &t[1], base, size, expected);
                    palettes++;
                    for (int i = 0; i < size; i++) {
                        if (writtenSize != size || written[i].r != expected[i].r ||
                            written[i].g != expected[i].g || written[i].b != expected[i].b) {
                            wsprintfA(line,
                                      "x87 curves: %d entries, brightness %d %d %d, contrast %d "
                                      "%d %d: entry %d is %d %d %d, defined %d %d %d\n",
                                      size, t[0].r, t[0].g, t[0].b, t[1].r, t[1].g, t[1].b, i,
                                      written[i].r, written[i].g, written[i].b, expected[i].r,
                                      expected[i].g, expected[i].b);
                            Say(line);
                            return 0;
                        }
                    }
                }
            }
        }
    }
    wsprintfA(line,
              "x87 curves: %d palettes of every brightness and contrast as defined, %lu exact "
              "powers\n",
              palettes, exactPowers);
    Say(line);
    if (exactPowers != 0) {
        Say("x87 curves: with M = 255 no component should need the exact power\n");
        return 0;
    }
    return 1;
}

static int CheckEveryLargestComponent() {
    static PaletteEntry base[PALETTE256_ENTRIES];
    char line[200];
    unsigned long exactPowers = 0;
    for (int i = 0; i < 256; i++) {
        base[i].r = (BYTE)i;
        base[i].g = (BYTE)(255 - i);
        base[i].b = (BYTE)((i * 7) % 256);
    }
    const ChannelTriple contrast = {0, 0, 0};
    for (int m = 1; m <= 255; m++) {
        paletteMax = (BYTE)m;
        for (int b = 1; b <= 64; b++) {
            const ChannelTriple brightness = {b, -b, b};
            unsigned long before = powerEvaluations;
            CorrectPalette256(&brightness, &contrast, base);
            exactPowers += powerEvaluations - before;
            for (int i = 0; i < 256; i++) {
                int r = BrightenComponent(b, base[i].r);
                int g = DarkenComponent(-b, base[i].g);
                if (written[i].r != r || written[i].g != g) {
                    wsprintfA(line,
                              "x87 curves: M = %d, brightness %d / %d at components %d / %d "
                              "gives %d / %d, per component %d / %d\n",
                              m, b, -b, base[i].r, base[i].g, written[i].r, written[i].g, r, g);
                    Say(line);
                    return 0;
                }
            }
        }
    }
    wsprintfA(line,
              "x87 curves: every M from 1 to 255 as per component, %lu components from the exact "
              "power\n",
              exactPowers);
    Say(line);
    if (exactPowers == 0) {
        Say("x87 curves: no D came near a half: the exact way went untried\n");
        return 0;
    }
    return 1;
}

static int CheckDigest() {
    char line[200];
    paletteMax = 255;
    unsigned long long digest = CurveDomainDigest();
    wsprintfA(line, "x87 curves: digest %08lx%08lx, the Linux build's %08lx%08lx\n",
              (unsigned long)(digest >> 32), (unsigned long)(digest & 0xFFFFFFFFu),
              (unsigned long)(kCurveDomainDigest >> 32),
              (unsigned long)(kCurveDomainDigest & 0xFFFFFFFFu));
    Say(line);
    return digest == kCurveDomainDigest;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    unsigned short control;
    __asm__ __volatile__("fnstcw %0" : "=m"(control));
    if ((control & 0x0F00) != 0x0200) {
        Say("x87 curves: the program does not run with 53-bit precision, rounding to nearest\n");
        return 1;
    }
    if (!CheckComponents() || !CheckPalettes() || !CheckEveryLargestComponent() || !CheckDigest()) {
        Say("x87 curves: FAILED\n");
        return 1;
    }
    Say("x87 curves: passed\n");
    return 0;
}
