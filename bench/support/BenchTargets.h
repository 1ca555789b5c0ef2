// The targets a benchmark states, checked against its figures: each check prints one line
// "TARGET name: value <= target unit PASS|FAIL" at the end of the run (the last figure of a name
// counts), so a run's verdicts stand together beside Google Benchmark's table.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace vek::bench {

struct TargetCheck {
    double Value = 0;
    double Target = 0;
    bool AtMost = true;
    std::string Unit;
};

inline std::map<std::string, TargetCheck>& TargetChecks() {
    static std::map<std::string, TargetCheck> checks;
    return checks;
}

inline std::mutex& TargetMutex() {
    static std::mutex mutex;
    return mutex;
}

// Records that `value` must be at most (or at least) `target`; also shown as a counter of `state`
// named after the check, with 1 for a pass and 0 for a fail.
inline void Check(benchmark::State& state, const std::string& name, double value, bool atMost, double target,
                  const std::string& unit) {
    {
        std::lock_guard lock(TargetMutex());
        TargetChecks()[name] = {value, target, atMost, unit};
    }
    const bool pass = atMost ? value <= target : value >= target;
    state.counters[name + "_pass"] = pass;
}
inline void CheckAtMost(benchmark::State& state, const std::string& name, double value, double target,
                        const std::string& unit = "") {
    Check(state, name, value, true, target, unit);
}
inline void CheckAtLeast(benchmark::State& state, const std::string& name, double value, double target,
                         const std::string& unit = "") {
    Check(state, name, value, false, target, unit);
}

// Prints the verdicts; returns how many failed.
inline int PrintTargets() {
    std::lock_guard lock(TargetMutex());
    int failed = 0;
    for (const auto& [name, check] : TargetChecks()) {
        const bool pass = check.AtMost ? check.Value <= check.Target : check.Value >= check.Target;
        failed += pass ? 0 : 1;
        std::printf("TARGET %s: %.3f %s %.3f%s%s %s\n", name.c_str(), check.Value,
                    check.AtMost ? "<=" : ">=", check.Target, check.Unit.empty() ? "" : " ",
                    check.Unit.c_str(), pass ? "PASS" : "FAIL");
    }
    std::fflush(stdout);
    return failed;
}

} // namespace vek::bench

// BENCHMARK_MAIN with the verdicts printed after the table. The exit status stays 0: a missed
// target is a finding of the run, not a broken benchmark.
#define VEK_BENCHMARK_MAIN()                                                                                 \
    int main(int argc, char** argv) {                                                                        \
        benchmark::Initialize(&argc, argv);                                                                  \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) {                                            \
            return 1;                                                                                        \
        }                                                                                                    \
        benchmark::RunSpecifiedBenchmarks();                                                                 \
        benchmark::Shutdown();                                                                               \
        vek::bench::PrintTargets();                                                                          \
        return 0;                                                                                            \
    }
