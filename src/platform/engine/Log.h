// The platform log: info, warning and error lines. Every line is also kept in memory so tests
// (and the host program's --log) can read what the system said.
//
//   Log::Info("Match Listing url:" + url);
//   EXPECT_TRUE(Log::Contains("Match Listing url:"));
//   Log::WarnOnce("no camera: install gstreamer1.0-plugins-good");  // said once a run
//
// The host program shows warnings and errors on its console as well; a line longer than
// kMaxLogLineBytes is cut there and everywhere else, with a note of its whole length.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/Registration.h"

enum class LogLevel { Info, Warning, Error };

inline constexpr std::size_t kMaxLogLineBytes = 4096;

struct LogLine {
    LogLevel level;
    std::string text;
};

std::string_view LogLevelName(LogLevel level);

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);
    // A warning for the person running the program, said once a run however often its cause
    // comes back (a missing font or plug-in, a camera that fell back): its text says what to do.
    static void WarnOnce(std::string_view text);

    // The most recent lines, oldest first (bounded so a long run does not grow without limit).
    static const std::deque<LogLine>& Lines();
    static bool Contains(std::string_view text);
    static std::size_t Count(std::string_view text);
    static void Clear();

    // Every later line of the current context's log goes to `sink` too, until the registration
    // ends (it removes the sink from that context's log, whichever is current then).
    using Sink = std::function<void(const LogLine&)>;
    static Registration AddSink(Sink sink);
};
