/*
 * Passes the log's lines on to the console and to a file, each through a sink registered with the
 * log. The console drops info lines and counts repeats by their formatted text; the file takes
 * every line and remembers a failed write.
 */
#include "app/Console.h"

#include <cerrno>
#include <cstring>
#include <iostream>

namespace {

// A log line's text on one console or file line.
std::string OneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    return line;
}

}  // namespace

ConsoleLog::ConsoleLog(std::ostream& o) : out(o) {
    sink = Log::AddSink([this](const LogLine& line) { Say(line); });
}

ConsoleLog::~ConsoleLog() {
    // The sink goes first, so no line can arrive once the counts are being written.
    sink.Reset();
    Finish();
}

std::string ConsoleLog::Format(const LogLine& line) {
    const char* level = line.level == LogLevel::Error ? "error" : "warning";
    return std::string(level) + ": " + OneLine(line.text);
}

void ConsoleLog::Say(const LogLine& line) {
    if (line.level == LogLevel::Info) {
        return;
    }
    std::string text = Format(line);
    // The level is part of the key: one text as a warning and as an error is counted apart.
    if (auto it = said.find(text); it != said.end()) {
        ++it->second;
        return;
    }
    out << text << std::endl;
    // Past the limit a line is still written but not remembered, which bounds the map's memory.
    if (said.size() < kMaxCountedLines) {
        said.emplace(std::move(text), 1);
    }
}

void ConsoleLog::Finish() {
    if (finished) {
        return;
    }
    finished = true;
    for (const auto& [text, count] : said) {
        if (count > 1) {
            out << "(said " << count << " times) " << text << std::endl;
        }
    }
}

bool LogFileSink::Open(const std::string& path, std::string& error) {
    if (path == "-") {
        out = &std::cout;
    } else {
        file.open(path, std::ios::binary | std::ios::trunc);
        if (!file) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            return false;
        }
        out = &file;
    }
    sink = Log::AddSink([this](const LogLine& line) {
        *out << LogLevelName(line.level) << ' ' << OneLine(line.text) << '\n';
        out->flush();
        // Once false it stays false, whatever later lines do.
        good = good && static_cast<bool>(*out);
    });
    return true;
}
