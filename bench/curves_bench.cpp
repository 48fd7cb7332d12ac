// Benchmarks of the correction curves, of one palette write on the board model
// and of a scroll step in the correction dialog. Built with the project, run
// by hand (medians of repeated runs, since the machine may be shared):
//
//   cmake --preset default && cmake --build --preset default --target lumivex_bench
//   build/sim/lumivex_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
//
// palette/<size>/<case> computes a corrected palette as CorrectPalette256/32
// do; its counter "powers" is the power evaluations it made. floor/<size>/<case>
// makes, in a tight loop, the PowerOf calls that the defining per-entry
// computation makes (one per entry and channel that reaches the curve, counter
// "calls"), with the same arguments; libm_floor/... the same calls with the C
// library's pow. After the table, each palette's CPU time is printed as a
// multiple of its floors'. board_write/<size> writes one corrected palette to
// the simulated board; scroll_step/<palette> is one step of a scroll bar in
// the correction dialog, from the message to the last DAC write, with the
// board's trace off: CPU time, port accesses and modelled board time.
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "correction/curves.h"
#include "correction/power.h"
#include "platform/sim/board.h"
#include "tests/tray/session.h"

namespace {

struct Offsets {
    const char* name;
    ChannelTriple brightness;
    ChannelTriple contrast;
};

// Locked cases move the three channels together, as the dialog's Lock does.
const Offsets kOffsets[] = {
    {"zero", {0, 0, 0}, {0, 0, 0}},
    {"bright_locked", {20, 20, 20}, {0, 0, 0}},
    {"bright_unlocked", {20, -20, 45}, {0, 0, 0}},
    {"contrast_locked", {0, 0, 0}, {30, 30, 30}},
    {"contrast_unlocked", {0, 0, 0}, {30, -30, 10}},
    {"both_locked", {20, 20, 20}, {30, 30, 30}},
    {"both_unlocked", {20, -20, 45}, {30, -30, 10}},
    {"both_extreme", {64, -64, 1}, {64, -64, 0}},
};

int Offset(const ChannelTriple& t, int c) {
    return c == 0 ? t.r : c == 1 ? t.g : t.b;
}

int Component(const PaletteEntry& e, int c) {
    return c == 0 ? e.r : c == 1 ? e.g : e.b;
}

std::vector<PaletteEntry> Ramp(int size) {
    paletteMax = 255;
    std::vector<PaletteEntry> table(size);
    ComputeRamp(table.data(), size);
    return table;
}

// The base and exponent of every power function the defining computation
// makes: one for each entry and channel whose base entry lies in the table,
// whose brightness is not 0 and whose component is neither end.
std::vector<std::pair<double, double>> PowInputs(const Offsets& o, int size) {
    std::vector<PaletteEntry> base = Ramp(size);
    std::vector<std::pair<double, double>> inputs;
    for (int i = 0; i < size; i++) {
        for (int c = 0; c < 3; c++) {
            int v = ContrastIndex(Offset(o.contrast, c), i, size);
            int b = Offset(o.brightness, c);
            if (v < 0 || v >= size || b == 0) {
                continue;
            }
            int s = Component(base[v], c);
            if (s == 0 || s == 255) {
                continue;
            }
            double e = ((b > 0 ? 65 - b : 1 - b) * (1.0 / 13)) * (45.0 / 256);
            inputs.push_back({s / 255.0, e});
        }
    }
    return inputs;
}

void Palette(benchmark::State& state, const Offsets& o, int size) {
    std::vector<PaletteEntry> base = Ramp(size);
    std::vector<PaletteEntry> work(size);
    unsigned long before = powerEvaluations;
    for (auto _ : state) {
        ComputeCorrectedPalette(&o.brightness, &o.contrast, base.data(), size, work.data());
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    state.counters["powers"] =
        benchmark::Counter(double(powerEvaluations - before), benchmark::Counter::kAvgIterations);
    state.counters["calls"] = (double)PowInputs(o, size).size();
}

template <double (*Power)(double, double)>
void Floor(benchmark::State& state, const Offsets& o, int size) {
    std::vector<std::pair<double, double>> inputs = PowInputs(o, size);
    for (auto _ : state) {
        double sum = 0;
        for (const auto& [q, e] : inputs) {
            double p = Power(q, e);
            benchmark::DoNotOptimize(p);
            sum += p;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["calls"] = (double)inputs.size();
}

double LibmPow(double q, double e) {
    return std::pow(q, e);
}

void BoardWrite(benchmark::State& state, int size) {
    adapter_model::Board& board = sim::TheBoard();
    board.SetTraceEnabled(false);
    // As the correction start-up leaves the masks.
    paletteControlOrMask = 0x10;
    paletteControlAndMask = 0xFF;
    paletteMax = 255;
    PreparePalette256();
    PreparePalette32();
    const Offsets& o = kOffsets[6];
    board.ResetCounters();
    for (auto _ : state) {
        if (size == 256) {
            CorrectPalette256(&o.brightness, &o.contrast, baseTable256);
        } else {
            CorrectPalette32(&o.brightness, &o.contrast, baseTable32);
        }
    }
    const adapter_model::Counters& counters = board.GetCounters();
    using benchmark::Counter;
    state.counters["port_accesses"] = Counter((double)counters.accesses, Counter::kAvgIterations);
    state.counters["status_reads"] = Counter((double)counters.statusReads, Counter::kAvgIterations);
    state.counters["modelled_us"] = Counter(counters.modelledNs / 1000.0, Counter::kAvgIterations);
    state.counters["wait_lines"] = Counter(board.WaitScanLines(), Counter::kAvgIterations);
}

// One step of the green scroll bar of the correction dialog, right then left
// in turn, sent as the scroll bar sends it: the dialog recomputes its target's
// palette and writes it before SendMessage returns. lumivex runs once on the
// simulated machine, so the benchmark runs once with a fixed iteration count.
void ScrollStep(benchmark::State& state, bool video) {
    using namespace session;
    Machine machine; // 16 bits per pixel: desktop on the 32-entry palette, video on the 256
    Target target{"1", "0", "0", "20 -20 45", "30 -30 10"};
    (video ? machine.video : machine.desktop) = target;
    video ? OpenVideo() : OpenDesktop();
    sim::script::Do("scroll steps", [&state] {
        HWND dialog = sim::ui::ActiveDialog();
        HWND bar = GetDlgItem(dialog, kGreenBar);
        adapter_model::Board& board = sim::TheBoard();
        board.SetTraceEnabled(false);
        board.ClearTrace();
        board.ResetCounters();
        int direction = SB_LINERIGHT;
        for (auto _ : state) {
            SendMessage(dialog, WM_HSCROLL, MAKEWPARAM(direction, 0), (LPARAM)bar);
            direction = direction == SB_LINERIGHT ? SB_LINELEFT : SB_LINERIGHT;
        }
        const adapter_model::Counters& counters = board.GetCounters();
        using benchmark::Counter;
        state.counters["port_accesses"] =
            Counter((double)counters.accesses, Counter::kAvgIterations);
        state.counters["modelled_us"] =
            Counter(counters.modelledNs / 1000.0, Counter::kAvgIterations);
    });
    sim::script::PressButton(IDCANCEL);
    Quit();
    machine.Prepare();
    RunLumivex();
}

// The console table, then each palette's CPU time as a multiple of its
// floors' (the median when runs are repeated; CPU time, as the machine may be
// shared).
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            std::string name = run.run_name.function_name;
            bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!single && !median) {
                continue;
            }
            cpuNs_[name] = run.GetAdjustedCPUTime();
            if (run.counters.count("powers") != 0) {
                powers_[name] = run.counters.at("powers");
                calls_[name] = run.counters.at("calls");
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        std::printf(
            "\npalette / floor, CPU time (floor: the defining computation's power calls)\n");
        std::printf("  %-28s %6s %6s %10s %10s %10s %7s %7s\n", "", "calls", "powers", "palette ns",
                    "floor ns", "libm ns", "/floor", "/libm");
        for (const auto& [name, ns] : cpuNs_) {
            if (name.rfind("palette/", 0) != 0) {
                continue;
            }
            std::string rest = name.substr(8);
            double floor = Find("floor/" + rest);
            double libm = Find("libm_floor/" + rest);
            std::printf("  %-28s %6.0f %6.0f %10.0f %10.0f %10.0f", rest.c_str(),
                        Value(calls_, name), Value(powers_, name), ns, floor, libm);
            if (Value(calls_, name) > 0) {
                std::printf(" %7.2f %7.2f\n", ns / floor, ns / libm);
            } else {
                std::printf(" %7s %7s\n", "-", "-");
            }
        }
    }

  private:
    double Find(const std::string& name) const {
        auto it = cpuNs_.find(name);
        return it == cpuNs_.end() ? 0 : it->second;
    }
    static double Value(const std::map<std::string, double>& m, const std::string& name) {
        auto it = m.find(name);
        return it == m.end() ? 0 : it->second;
    }

    std::map<std::string, double> cpuNs_;
    std::map<std::string, double> powers_;
    std::map<std::string, double> calls_;
};

} // namespace

int main(int argc, char** argv) {
    for (int size : {256, 32}) {
        for (const Offsets& o : kOffsets) {
            std::string suffix = std::to_string(size) + "/" + o.name;
            benchmark::RegisterBenchmark(("palette/" + suffix).c_str(), Palette, o, size);
            benchmark::RegisterBenchmark(("floor/" + suffix).c_str(), Floor<PowerOf>, o, size);
            benchmark::RegisterBenchmark(("libm_floor/" + suffix).c_str(), Floor<LibmPow>, o, size);
        }
    }
    for (int size : {256, 32}) {
        benchmark::RegisterBenchmark(("board_write/" + std::to_string(size)).c_str(), BoardWrite,
                                     size);
    }
    benchmark::RegisterBenchmark("scroll_step/desktop32", ScrollStep, false)
        ->Iterations(2000)
        ->Repetitions(1);
    benchmark::RegisterBenchmark("scroll_step/video256", ScrollStep, true)
        ->Iterations(2000)
        ->Repetitions(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
