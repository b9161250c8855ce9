// Where a run's log lines go besides memory: its warnings and errors to the console, and every
// line to the --log file (or standard output). Each registers with the log of the run context
// current when it is made and leaves that log when it goes.
//
//   ConsoleLog console(std::cerr);        // "warning: ..." / "error: ..." lines
//   LogFileSink file;
//   if (!file.Open(options.logFile, error)) { ... }   // "-": standard output
#pragma once

#include <cstddef>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/engine/Log.h"

// One console line per warning or error. A line said again is counted instead of repeated, and
// the counts are written when the console goes, so a failure that recurs every frame stays one
// line a user can read.
class ConsoleLog {
public:
    explicit ConsoleLog(std::ostream& out);
    ~ConsoleLog();
    ConsoleLog(const ConsoleLog&) = delete;
    ConsoleLog& operator=(const ConsoleLog&) = delete;

    // Writes the counts of lines said more than once (the destructor does it too, once).
    void Finish();

    // The line a log line is on the console: "warning: TEXT", on one line.
    static std::string Format(const LogLine& line);

    // Distinct lines counted; beyond it a line is written each time it comes.
    static constexpr std::size_t kMaxCountedLines = 4096;

private:
    void Say(const LogLine& line);

    std::ostream& out;
    std::map<std::string, std::size_t, std::less<>> said;
    bool finished = false;
    Registration sink;  // last: it ends before what it writes with
};

// Every log line as "LEVEL text" into a file, or to standard output for "-".
class LogFileSink {
public:
    LogFileSink() = default;
    LogFileSink(const LogFileSink&) = delete;
    LogFileSink& operator=(const LogFileSink&) = delete;

    // False with the reason when the file cannot be written.
    bool Open(const std::string& path, std::string& error);
    // False when a line could not be written (a full disk): the file is then incomplete.
    bool Good() const { return good; }

private:
    std::ofstream file;
    std::ostream* out = nullptr;
    bool good = true;
    Registration sink;  // last: it ends before the file it writes to
};
