// A corrected palette against the bare x87 power floor, the cases interleaved
// round by round, medians. The project is the computation of CorrectPalette256
// and CorrectPalette32 (ComputeCorrectedPalette, the palette write left out);
// the floor is, in a tight loop, the PowerOf calls that the defining per-entry
// computation makes (one per entry and channel that reaches a brightness
// curve), with the same arguments. The cases without brightness make no power
// call: they are set against the floor of the first case. The machine may be
// shared, so each round takes the least of short samples (see kSamples).
//
// Built by both builds from the same source: the i686 program with the
// Windows flags and our runtime (preset windows, build/windows/x87), run
// natively under Wine, and a Linux program (preset default, build/sim):
//   bash tests/x87/run.sh build/windows/x87/palette_rounds.exe [ROUNDS]
//   build/sim/palette_rounds [ROUNDS]
#if defined(_WIN32)
#include <windows.h>
#else
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#endif

#include "correction/curves.h"
#include "correction/power.h"

#if defined(_WIN32)
// The program writes no palette; the curve sources still link the writes.
void WritePalette256(const PaletteEntry*) {}
void WritePalette32(const PaletteEntry*) {}
#endif

namespace {

struct Case {
    const char* name;
    int size;
    ChannelTriple brightness;
    ChannelTriple contrast;
};

const Case kCases[] = {
    {"256 both       20 -20 45 / -10 0 10", 256, {20, -20, 45}, {-10, 0, 10}},
    {"256 brightness 20 -20 45 / 0 0 0   ", 256, {20, -20, 45}, {0, 0, 0}},
    {"32 both        20 -20 45 / -10 0 10", 32, {20, -20, 45}, {-10, 0, 10}},
    {"32 brightness  20 -20 45 / 0 0 0   ", 32, {20, -20, 45}, {0, 0, 0}},
    {"256 contrast   0 0 0 / -10 0 10    ", 256, {0, 0, 0}, {-10, 0, 10}},
    {"256 zero       0 0 0 / 0 0 0       ", 256, {0, 0, 0}, {0, 0, 0}},
    {"256 locked     20 20 20 / 30 30 30 ", 256, {20, 20, 20}, {30, 30, 30}},
    {"32 contrast    0 0 0 / -10 0 10    ", 32, {0, 0, 0}, {-10, 0, 10}},
};
const int kCaseCount = sizeof kCases / sizeof kCases[0];
const int kMaxRounds = 99;
const int kMaxCalls = 3 * PALETTE256_ENTRIES;

double powerBases[sizeof kCases / sizeof kCases[0]][kMaxCalls];
double powerExponents[sizeof kCases / sizeof kCases[0]][kMaxCalls];
int powerCalls[sizeof kCases / sizeof kCases[0]];
PaletteEntry base256[PALETTE256_ENTRIES];
PaletteEntry base32[PALETTE32_ENTRIES];
PaletteEntry work[PALETTE256_ENTRIES];
volatile double sink;
volatile BYTE paletteSink;

// Nanoseconds per palette, picoseconds kept: [case][round].
long long projectPs[sizeof kCases / sizeof kCases[0]][kMaxRounds];
long long floorPs[sizeof kCases / sizeof kCases[0]][kMaxRounds];

char output[8192];
int outputLength;

void Put(const char* text) {
    while (*text != '\0' && outputLength < (int)sizeof output - 1) {
        output[outputLength++] = *text++;
    }
}

void PutNumber(long long value, int width) {
    char digits[24];
    int n = 0;
    bool negative = value < 0;
    unsigned long long magnitude = negative ? 0 - (unsigned long long)value : value;
    do {
        digits[n++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    for (int pad = n + (negative ? 1 : 0); pad < width; pad++) {
        Put(" ");
    }
    if (negative) {
        Put("-");
    }
    while (n > 0) {
        char digit[2] = {digits[--n], '\0'};
        Put(digit);
    }
}

// value / 1000 with three decimals.
void PutThousandths(long long value, int width) {
    PutNumber(value / 1000, width - 4);
    Put(".");
    PutNumber(value / 100 % 10, 1);
    PutNumber(value / 10 % 10, 1);
    PutNumber(value % 10, 1);
}

void Flush() {
    output[outputLength] = '\0';
#if defined(_WIN32)
    DWORD done;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), output, (DWORD)outputLength, &done, NULL);
#else
    fputs(output, stdout);
    fflush(stdout);
#endif
    outputLength = 0;
}

// The clock's ticks, and picoseconds from a number of them.
long long Ticks() {
#if defined(_WIN32)
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
#else
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
#endif
}

long long TicksToPs(long long ticks) {
#if defined(_WIN32)
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return (long long)((double)ticks * 1e12 / (double)frequency.QuadPart);
#else
    return ticks * 1000;
#endif
}

int Offset(const ChannelTriple& t, int c) {
    return c == 0 ? t.r : c == 1 ? t.g : t.b;
}

int Component(const PaletteEntry& e, int c) {
    return c == 0 ? e.r : c == 1 ? e.g : e.b;
}

// The base and exponent of every power the defining computation makes.
void CollectPowerCalls(int k) {
    const Case& o = kCases[k];
    const PaletteEntry* base = o.size == 256 ? base256 : base32;
    powerCalls[k] = 0;
    for (int i = 0; i < o.size; i++) {
        for (int c = 0; c < 3; c++) {
            int v = ContrastIndex(Offset(o.contrast, c), i, o.size);
            int b = Offset(o.brightness, c);
            if (v < 0 || v >= o.size || b == 0) {
                continue;
            }
            int s = Component(base[v], c);
            if (s == 0 || s == 255) {
                continue;
            }
            powerBases[k][powerCalls[k]] = (double)s / 255;
            powerExponents[k][powerCalls[k]] =
                ((b > 0 ? 65 - b : 1 - b) * (1.0 / 13)) * (45.0 / 256);
            powerCalls[k]++;
        }
    }
}

// One sample: iterations of the case's palette or of its floor, in
// picoseconds per iteration.
long long SampleProject(int k, int iterations) {
    const Case& o = kCases[k];
    const PaletteEntry* base = o.size == 256 ? base256 : base32;
    long long start = Ticks();
    for (int n = 0; n < iterations; n++) {
        ComputeCorrectedPalette(&o.brightness, &o.contrast, base, o.size, work);
        paletteSink = work[n % o.size].g;
    }
    return TicksToPs(Ticks() - start) / iterations;
}

long long SampleFloor(int k, int iterations) {
    long long start = Ticks();
    for (int n = 0; n < iterations; n++) {
        double sum = 0;
        for (int j = 0; j < powerCalls[k]; j++) {
            sum += PowerOf(powerBases[k][j], powerExponents[k][j]);
        }
        sink = sum;
    }
    return TicksToPs(Ticks() - start) / iterations;
}

// The machine is shared: a round takes, for each case, the least of
// kSamples short samples (about 50 us each), which another process seldom
// interrupts; the figures are the medians of those over the rounds.
const int kSamples = 20;
const long long kSamplePs = 50000000;

int projectIterations[sizeof kCases / sizeof kCases[0]];
int floorIterations[sizeof kCases / sizeof kCases[0]];

int IterationsFor(long long ps) {
    long long n = ps > 0 ? kSamplePs / ps : 1000;
    return n < 1 ? 1 : n > 100000 ? 100000 : (int)n;
}

long long LeastProject(int k) {
    long long least = 0;
    for (int n = 0; n < kSamples; n++) {
        long long ps = SampleProject(k, projectIterations[k]);
        least = n == 0 || ps < least ? ps : least;
    }
    return least;
}

long long LeastFloor(int k) {
    long long least = 0;
    for (int n = 0; n < kSamples; n++) {
        long long ps = SampleFloor(k, floorIterations[k]);
        least = n == 0 || ps < least ? ps : least;
    }
    return least;
}

long long Median(long long* values, int count) {
    for (int i = 1; i < count; i++) {
        for (int j = i; j > 0 && values[j - 1] > values[j]; j--) {
            long long t = values[j];
            values[j] = values[j - 1];
            values[j - 1] = t;
        }
    }
    return values[count / 2];
}

int Run(int rounds) {
    paletteMax = 255;
    ComputeRamp(base256, PALETTE256_ENTRIES);
    ComputeRamp(base32, PALETTE32_ENTRIES);
    for (int k = 0; k < kCaseCount; k++) {
        CollectPowerCalls(k);
    }
    for (int k = 0; k < kCaseCount; k++) {
        projectIterations[k] = 1;
        floorIterations[k] = 1;
        long long project = SampleProject(k, 1);
        long long floor = SampleFloor(k, 1);
        for (int n = 0; n < kSamples; n++) {
            long long ps = SampleProject(k, 1);
            project = ps < project ? ps : project;
            ps = SampleFloor(k, 1);
            floor = ps < floor ? ps : floor;
        }
        projectIterations[k] = IterationsFor(project);
        floorIterations[k] = IterationsFor(floor);
    }
    for (int r = 0; r < rounds; r++) {
        for (int k = 0; k < kCaseCount; k++) {
            projectPs[k][r] = LeastProject(k);
            floorPs[k][r] = powerCalls[k] > 0 ? LeastFloor(k) : 0;
        }
    }
    // The exact powers one palette of each case takes (none expected).
    long long exact[sizeof kCases / sizeof kCases[0]];
    for (int k = 0; k < kCaseCount; k++) {
        const Case& o = kCases[k];
        unsigned long before = powerEvaluations;
        ComputeCorrectedPalette(&o.brightness, &o.contrast, o.size == 256 ? base256 : base32,
                                o.size, work);
        exact[k] = (long long)(powerEvaluations - before);
    }

#if defined(_WIN32)
    Put("i686 build under Wine (x87, 53-bit precision): ");
#else
    Put("Linux build: ");
#endif
    Put("median of ");
    PutNumber(rounds, 1);
    Put(" rounds (each the least of ");
    PutNumber(kSamples, 1);
    Put(" samples), microseconds per palette\n");
    Put("case (brightness / contrast)          powers  exact   project     floor  "
        "project/floor\n");
    long long firstFloor = Median(floorPs[0], rounds);
    for (int k = 0; k < kCaseCount; k++) {
        long long project = Median(projectPs[k], rounds);
        long long floor = powerCalls[k] > 0 ? Median(floorPs[k], rounds) : 0;
        Put(kCases[k].name);
        PutNumber(powerCalls[k], 8);
        PutNumber(exact[k], 7);
        PutThousandths(project / 1000, 10);
        if (floor > 0) {
            PutThousandths(floor / 1000, 10);
            PutThousandths(project * 1000 / floor, 10);
            Put("\n");
        } else {
            Put("         -");
            PutThousandths(project * 1000 / firstFloor, 10);
            Put(" of the first case's floor\n");
        }
    }
    Flush();
    return 0;
}

int RoundsFrom(const char* text) {
    int rounds = 0;
    while (*text == ' ') {
        text++;
    }
    while (*text >= '0' && *text <= '9' && rounds < 1000) {
        rounds = rounds * 10 + (*text++ - '0');
    }
    return rounds < 1 ? 15 : rounds > kMaxRounds ? kMaxRounds : rounds;
}

} // namespace

#if defined(_WIN32)
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    return Run(RoundsFrom(commandLine));
}
#else
int main(int argc, char** argv) {
    return Run(RoundsFrom(argc > 1 ? argv[1] : ""));
}
#endif
