// Reading and writing number texts, against glibc's strtold and snprintf on the same inputs.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "calc/number_text.h"

namespace {

const std::vector<std::string> kTypicalTexts = {"300",  "2048",   "1536",      "72",   "0.1",
                                                "2.5",  "600",    "100000",    "96.5", "1200",
                                                "4000", "3000.0", "12.345678", "1e3",  "0.25"};

const std::vector<long double> kTypicalValues = {0.1L,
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

const std::vector<std::string> kWorstTexts = {
    std::string(255, '9'),         "0." + std::string(253, '1'), "1e4932", "1e-4950", "0e9862",
    std::string(250, '1') + "e-99"};

const std::vector<long double> kWorstValues = {LDBL_MAX, -LDBL_MAX, LDBL_TRUE_MIN, LDBL_MIN};

void ParseNumberTypical(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& text : kTypicalTexts) benchmark::DoNotOptimize(calc::ParseNumber(text));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kTypicalTexts.size()));
}
BENCHMARK(ParseNumberTypical);

void StrtoldTypical(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& text : kTypicalTexts) {
      benchmark::DoNotOptimize(std::strtold(text.c_str(), nullptr));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kTypicalTexts.size()));
}
BENCHMARK(StrtoldTypical);

void FormatNumber80Typical(benchmark::State& state) {
  for (auto _ : state) {
    for (long double value : kTypicalValues) benchmark::DoNotOptimize(calc::FormatNumber80(value));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kTypicalValues.size()));
}
BENCHMARK(FormatNumber80Typical);

void SnprintfTypical(benchmark::State& state) {
  char buffer[64];
  for (auto _ : state) {
    for (long double value : kTypicalValues) {
      benchmark::DoNotOptimize(std::snprintf(buffer, sizeof buffer, "%.15Lg", value));
      // The same work as the writer: hand back a string.
      benchmark::DoNotOptimize(std::string(buffer));
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kTypicalValues.size()));
}
BENCHMARK(SnprintfTypical);

void ParseNumberWorst(benchmark::State& state) {
  const std::string& text = kWorstTexts[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(text.substr(0, 12) + (text.size() > 12 ? "..." : ""));
  for (auto _ : state) benchmark::DoNotOptimize(calc::ParseNumber(text));
}
BENCHMARK(ParseNumberWorst)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void ParseNumberOverflow(benchmark::State& state) {
  for (auto _ : state) {
    try {
      calc::ParseNumber("0e9863");
    } catch (const calc::FloatOverflowError&) {
    }
  }
}
BENCHMARK(ParseNumberOverflow)->Unit(benchmark::kMicrosecond);

void FormatNumber80Worst(benchmark::State& state) {
  const long double value = kWorstValues[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(calc::FormatNumber80(value));
  for (auto _ : state) benchmark::DoNotOptimize(calc::FormatNumber80(value));
}
BENCHMARK(FormatNumber80Worst)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  calc::UseExtendedArithmetic();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
