/*
 * Runs the registered benchmarks through a reporter that keeps one time per name, then divides
 * pairs of those times and prints each ratio beside its target. Comparisons find their times by
 * the name given at registration, so the reporter strips what the library appends. A missed target
 * is only printed and leaves the exit status at 0, while BenchFail ends the program with 1.
 */
#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// The console table as usual, and each benchmark's real time in seconds (the median when the
// run has repetitions).
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that captured output stays plain text.
    CollectingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            // Of the aggregates only the median is kept; mean, deviation and the rest are passed
            // over.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !median) {
                continue;
            }
            // The adjusted time is per iteration in the benchmark's own unit; 250 ms becomes 250 /
            // 1000 = 0.25 s, so pairs with different units can be divided.
            const double seconds =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            // For example "draw/quad/repeats:5/real_time" loses "/real_time", then "/repeats:5",
            // and is stored as "draw/quad".
            std::string name = run.run_name.str();
            // Manual or real-time runs carry the kind of time in their name, repeated ones the
            // number of repetitions; comparisons name neither.
            for (const char* suffix : {"/manual_time", "/real_time"}) {
                if (name.ends_with(suffix)) {
                    name.resize(name.size() - std::string_view(suffix).size());
                }
            }
            if (const auto at = name.rfind("/repeats:"); at != std::string::npos) {
                name.resize(at);
            }
            // The first single run holds the place until a median arrives, which replaces it.
            if (median || !seconds_.count(name)) {
                seconds_[name] = seconds;
            }
        }
    }
    const std::map<std::string, double>& Seconds() const { return seconds_; }

private:
    std::map<std::string, double> seconds_;
};

}  // namespace

int RunBenchmarks(int argc, char** argv, const std::vector<Comparison>& comparisons) {
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows, so whatever is left is a mistake on the command
    // line.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    bool printed = false;
    for (const Comparison& c : comparisons) {
        auto n = reporter.Seconds().find(c.numerator);
        auto d = reporter.Seconds().find(c.denominator);
        // A benchmark that was filtered out or skipped with an error has no entry, and its
        // comparison is left out; a zero time cannot be a divisor.
        if (n == reporter.Seconds().end() || d == reporter.Seconds().end() || d->second <= 0) {
            continue;
        }
        if (!printed) {
            std::printf("\n%-58s %8s  %s\n", "comparison (real time)", "ratio", "target");
            printed = true;
        }
        const double ratio = n->second / d->second;
        std::string verdict = "-";
        if (c.target != Target::None) {
            // The limit itself passes. The unrounded ratio decides: 1.504 against at most 1.5
            // prints as 1.50x and is still MISSED.
            const bool met = c.target == Target::AtMost ? ratio <= c.limit : ratio >= c.limit;
            char text[64];
            std::snprintf(text, sizeof text, "%s %.2fx: %s",
                          c.target == Target::AtMost ? "<=" : ">=", c.limit,
                          met ? "met" : "MISSED");
            verdict = text;
        }
        std::printf("%-58s %7.2fx  %s\n", c.what.c_str(), ratio, verdict.c_str());
    }
    std::fflush(stdout);
    return 0;
}

BenchFolder::BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "klo-bench-XXXXXX").string();
    // mkdtemp creates the folder and writes its unique name over the X's in place, so the path is
    // taken from the pattern afterwards.
    if (!mkdtemp(pattern.data())) {
        BenchFail("cannot create a temporary folder");
    }
    path = pattern;
}

BenchFolder::~BenchFolder() {
    // With an error code remove_all reports a failed removal here instead of throwing out of the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

void BenchFail(const std::string& why) {
    std::fprintf(stderr, "benchmark failed: %s\n", why.c_str());
    // exit runs static destructors but does not unwind the stack, so the callers' local objects
    // are not destroyed.
    std::exit(1);
}
