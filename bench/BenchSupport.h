// Shared by the benchmark programs: running the registered benchmarks with the usual console
// table, then comparing pairs of them against the targets, and a temporary folder.
//
//   benchmark::RegisterBenchmark("json/listing/ours", ...);
//   return RunBenchmarks(argc, argv, {{"listing: ours / simdjson", "json/listing/ours",
//                                      "json/listing/simdjson", Target::AtMost, 1.5}});
#pragma once

#include <filesystem>
#include <string>
#include <vector>

enum class Target { None, AtMost, AtLeast };

// ratio = real time of `numerator` / real time of `denominator`.
struct Comparison {
    std::string what;
    std::string numerator;
    std::string denominator;
    Target target = Target::None;
    double limit = 0;
};

// Runs what the command line selects (the usual --benchmark_* flags) and prints one line per
// comparison whose two benchmarks ran. Returns the exit status.
int RunBenchmarks(int argc, char** argv, const std::vector<Comparison>& comparisons);

// A folder under the system's temporary folder, removed with everything in it.
class BenchFolder {
public:
    BenchFolder();
    ~BenchFolder();
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

// Stops the program with a message: a benchmark whose result is wrong measures nothing.
[[noreturn]] void BenchFail(const std::string& why);
