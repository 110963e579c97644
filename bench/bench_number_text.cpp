// Reading and writing number texts, against glibc's strtold and snprintf on the same inputs.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "calc/number_text.h"

namespace {

// One iteration of a typical benchmark goes through the whole list, so its items per second count
// single texts, not passes.
const std::vector<std::string> kTypicalTexts = {"300",  "2048",   "1536",      "72",   "0.1",
                                                "2.5",  "600",    "100000",    "96.5", "1200",
                                                "4000", "3000.0", "12.345678", "1e3",  "0.25"};

// The same values in either backend's type, and as glibc's long double.
template <class Float>
const std::vector<Float>& TypicalValues() {
  // Built on first use, inside a benchmark, and therefore after main has called
  // UseExtendedArithmetic; a namespace-scope list would be converted before main. The reference
  // stays valid because the list is static.
  static const std::vector<Float> values = {0.1L,
                                            6.82666666666667L,
                                            5.12L,
                                            17.3397333333333L,
                                            13.0048L,
                                            3.145728L,
                                            28.4444444444444L,
                                            600.0L,
                                            100000.0L,
                                            1234.56789L,
                                            2048.0L / 72.0L,
                                            1.0L / 3.0L,
                                            99999.99L,
                                            0.5L,
                                            42.0L};
  return values;
}

// Benchmarks choose a text by index, and DenseRange(0, 5) below covers these six; a longer list
// needs a wider range. "0e9862" is one exponent short of the text that ParseNumberOverflow uses.
const std::vector<std::string> kWorstTexts = {
    std::string(255, '9'),         "0." + std::string(253, '1'), "1e4932", "1e-4950", "0e9862",
    std::string(250, '1') + "e-99"};

// The largest and the smallest 80-bit values, and the smallest normal one.
template <calc::ExtendedFloat Float>
const std::vector<Float>& WorstValues() {
  // The first literal has 63 fraction bits set, fifteen f digits and an e, which fills the 64-bit
  // significand. The third is the smallest subnormal: -16382 - 63 = -16445. DenseRange(0, 3) below
  // has to match the four entries.
  static const std::vector<Float> values = {0x1.fffffffffffffffep16383L,
                                            -0x1.fffffffffffffffep16383L, 0x1p-16445L, 0x1p-16382L};
  return values;
}

template <calc::ExtendedFloat Float>
void ParseNumberTypical(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& text : kTypicalTexts) {
      // DoNotOptimize keeps the compiler from dropping a parse whose result nobody reads.
      benchmark::DoNotOptimize(calc::ParseNumberIn<Float>(text));
    }
  }
  // Fifteen texts per iteration: 1000 iterations count as 15000 items, so the rate can be set
  // against StrtoldTypical, which counts the same list the same way.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kTypicalTexts.size()));
}

void StrtoldTypical(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& text : kTypicalTexts) {
      benchmark::DoNotOptimize(std::strtold(text.c_str(), nullptr));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kTypicalTexts.size()));
}

template <calc::ExtendedFloat Float>
void FormatNumber80Typical(benchmark::State& state) {
  for (auto _ : state) {
    for (Float value : TypicalValues<Float>()) {
      benchmark::DoNotOptimize(calc::FormatNumber80In(value));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(TypicalValues<Float>().size()));
}

void SnprintfTypical(benchmark::State& state) {
  // Room enough for %.15Lg, which writes at most 15 significant digits besides sign, point,
  // leading zeros and exponent. It is reused across iterations.
  char buffer[64];
  for (auto _ : state) {
    for (long double value : TypicalValues<long double>()) {
      benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.15Lg", value));
      // The same work as the writer: hand back a string.
      benchmark::DoNotOptimize(std::string(buffer));
    }
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<int64_t>(TypicalValues<long double>().size()));
}

template <calc::ExtendedFloat Float>
void ParseNumberWorst(benchmark::State& state) {
  const std::string& text = kWorstTexts[static_cast<std::size_t>(state.range(0))];
  // The label keeps long texts readable in the report: 255 nines show as twelve and "...", while
  // "1e4932" appears whole. It is set before the loop, so it is not timed.
  state.SetLabel(text.substr(0, 12) + (text.size() > 12 ? "..." : ""));
  for (auto _ : state) benchmark::DoNotOptimize(calc::ParseNumberIn<Float>(text));
}

template <calc::ExtendedFloat Float>
void ParseNumberOverflow(benchmark::State& state) {
  // What is timed is the whole failure path, the throw and the catch included. Only
  // FloatOverflowError is expected; another exception would leave the benchmark.
  for (auto _ : state) {
    try {
      calc::ParseNumberIn<Float>("0e9863");
    } catch (const calc::FloatOverflowError&) {
    }
  }
}

template <calc::ExtendedFloat Float>
void FormatNumber80Worst(benchmark::State& state) {
  // The value is copied out before timing starts, so the loop measures formatting without the list
  // lookup.
  const Float value = WorstValues<Float>()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(calc::FormatNumber80In(value));
  for (auto _ : state) benchmark::DoNotOptimize(calc::FormatNumber80In(value));
}

// Each backend's figures, the x87 unit's where there is one, then glibc's.
#define NUMBER_TEXT_BENCHMARKS(Float)                                                           \
  BENCHMARK_TEMPLATE(ParseNumberTypical, Float);                                                \
  BENCHMARK_TEMPLATE(FormatNumber80Typical, Float);                                             \
  BENCHMARK_TEMPLATE(ParseNumberWorst, Float)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond); \
  BENCHMARK_TEMPLATE(ParseNumberOverflow, Float)->Unit(benchmark::kMicrosecond);                \
  BENCHMARK_TEMPLATE(FormatNumber80Worst, Float)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond)

#if QUILLFEN_X87_UNIT
// Registers the x87 set under its own type name, so both backends appear side by side in the
// report. The macro's last statement has no semicolon; the one here ends it.
NUMBER_TEXT_BENCHMARKS(calc::X87Extended);
#endif
NUMBER_TEXT_BENCHMARKS(calc::SoftExtended);
// The glibc yardsticks run on the typical inputs alone and are not templates, so they are
// registered once.
BENCHMARK(StrtoldTypical);
BENCHMARK(SnprintfTypical);

}  // namespace

int main(int argc, char** argv) {
  // Comes before anything is measured, and before the value lists are first built.
  calc::UseExtendedArithmetic();
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so whatever remains is a mistake; the program then
  // ends with status 1 before running a benchmark.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
