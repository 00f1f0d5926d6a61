#pragma once
// Shared by the benchmark programs: shows the usual console table and keeps each benchmark's
// real time per iteration, so a program can print ratios of two benchmarks of the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, so the RATIO lines stay clean when the output is parsed.
    RecordingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // With --benchmark_repetitions the median is the steadiest figure; without, the
            // single run is all there is.
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                medians_[name] = run.GetAdjustedRealTime();
            } else if (run.run_type == Run::RT_Iteration) {
                singles_[name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Real time per iteration in nanoseconds, or a negative number if the benchmark did not run.
    double time(const std::string& name) const {
        if (auto it = medians_.find(name); it != medians_.end()) return it->second;
        if (auto it = singles_.find(name); it != singles_.end()) return it->second;
        return -1.0;
    }

private:
    std::map<std::string, double> medians_;
    std::map<std::string, double> singles_;
};
