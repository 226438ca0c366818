// What the permission layer costs: building the program's gate at start-up (catalogues
// plus resolution of the capability) and checking one call.
#include <benchmark/benchmark.h>

#include "permissions/command_gate.h"
#include "permissions/glob.h"

namespace corvane::permissions {
namespace {

// Each iteration builds a new gate from scratch: catalogues, resolution of the capability and
// compilation of every grant pattern.
void BM_BuildMainGate(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(main_command_gate());
    }
}
BENCHMARK(BM_BuildMainGate)->Unit(benchmark::kMicrosecond);

void BM_CheckPermittedCall(benchmark::State& state) {
    // The gate is built once outside the loop, so only check_call is timed. A local origin is
    // tested only against grants without a URL pattern.
    const auto gate = main_command_gate();
    const CallOrigin origin = LocalOrigin{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            gate->check_call("plugin:window|inner_size", "main", "main", origin));
    }
}
BENCHMARK(BM_CheckPermittedCall);

void BM_CheckRefusedCall(benchmark::State& state) {
    const auto gate = main_command_gate();
    // Same kind of lookup with a remote origin, which can match only grants that carry a URL
    // pattern covering its URL.
    const CallOrigin origin = RemoteOrigin{"https://elsewhere.example/"};
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            gate->check_call("plugin:window|set_title", "main", "main", origin));
    }
}
BENCHMARK(BM_CheckRefusedCall);

void BM_GlobMatchUrl(benchmark::State& state) {
    const auto pattern = GlobPattern::compile("https://*");
    // A URL of over 200 characters makes the timing reflect matching across a long text rather
    // than call overhead.
    const std::string url = "https://app.corvane.com/" + std::string(200, 'a') + "?q=1";
    for (auto _ : state) {
        benchmark::DoNotOptimize(pattern->matches(url));
    }
}
BENCHMARK(BM_GlobMatchUrl);

} // namespace
} // namespace corvane::permissions

// Supplies main, which runs every registered benchmark.
BENCHMARK_MAIN();
