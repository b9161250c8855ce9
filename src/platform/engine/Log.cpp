/*
 * Keeps the log of the current run context in memory and passes each new line on to that context's
 * sinks. Every call looks its state up through the context, so lines, sinks and the texts already
 * warned about change together when the current context does. Writing stores the cut line first,
 * then calls the sinks with the stored copy.
 */
#include "platform/engine/Log.h"

#include "platform/engine/RunContext.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kMaxKeptLines = 100000;

struct LogState {
    std::deque<LogLine> lines;
    Registrations<Log::Sink> sinks;
    std::set<std::string, std::less<>> saidOnce;
};

// A whole host message or response body in one line would make the log as big as the input:
// keep its head, cut at a character boundary, and say how long it was.
std::string CutLine(std::string_view text) {
    if (text.size() <= kMaxLogLineBytes) {
        return std::string(text);
    }
    // The text is longer than the limit, so text[end] exists. If a three-byte UTF-8 character
    // starts at byte 4095, byte 4096 is a continuation byte, end drops to 4095 and the whole
    // character is left out.
    std::size_t end = kMaxLogLineBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return std::string(text.substr(0, end)) + " ... [cut: " + std::to_string(text.size()) +
           " bytes in all]";
}

LogState& State() {
    return RunContext::Current().Slot<LogState>();
}

}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "INFO";
        case LogLevel::Warning:
            return "WARNING";
        case LogLevel::Error:
            return "ERROR";
    }
    return "INFO";
}

void Log::Write(LogLevel level, std::string_view text) {
    auto& state = State();
    if (state.lines.size() >= kMaxKeptLines) {
        state.lines.pop_front();
    }
    state.lines.push_back(LogLine{level, CutLine(text)});
    const LogLine& line = state.lines.back();
    for (const Log::Sink& sink : state.sinks.Snapshot()) {  // a sink may add or remove sinks
        sink(line);
    }
}

void Log::WarnOnce(std::string_view text) {
    auto& said = State().saidOnce;
    if (said.find(text) != said.end()) {
        return;
    }
    // Recorded before the warning is written, so a sink that repeats the same WarnOnce returns
    // early instead of recursing.
    said.emplace(text);
    Warning(text);
}

const std::deque<LogLine>& Log::Lines() {
    return State().lines;
}

bool Log::Contains(std::string_view text) {
    return Count(text) > 0;
}

std::size_t Log::Count(std::string_view text) {
    // Counts matching lines, not occurrences, and can't find text that was cut off.
    const auto& lines = State().lines;
    return static_cast<std::size_t>(
        std::count_if(lines.begin(), lines.end(),
                      [&](const LogLine& l) { return l.text.find(text) != std::string::npos; }));
}

void Log::Clear() {
    // Sinks and saidOnce stay, so a warning already said remains silent after a clear.
    State().lines.clear();
}

Registration Log::AddSink(Sink sink) {
    return State().sinks.Add(std::move(sink));
}
