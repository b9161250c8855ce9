// The platform log: info, warning and error lines. Every line is also kept in memory so tests
// (and the host program's --log) can read what the system said.
//
//   Log::Info("Match Listing url:" + url);
//   EXPECT_TRUE(Log::Contains("Match Listing url:"));
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

enum class LogLevel { Info, Warning, Error };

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

    // The most recent lines, oldest first (bounded so a long run does not grow without limit).
    static const std::deque<LogLine>& Lines();
    static bool Contains(std::string_view text);
    static std::size_t Count(std::string_view text);
    static void Clear();

    using Sink = std::function<void(const LogLine&)>;
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};
