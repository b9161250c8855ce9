/*
 * Turns texts of the form PATTERN=ACTION into fault rules and finds the rule that applies to a
 * request target. ParseFaultRules parses a whole list through FaultRule::Parse, which splits the
 * text, reads the action and compiles the pattern; FindFault then tries the finished rules in
 * order. Parsing stops at the first error and passes its reason back through an optional string.
 */
#include "SampleBackendFaults.h"

#include <charconv>

#include <re2/re2.h>

namespace {

constexpr std::size_t kMaxPatternLength = 1000;
// Ten minutes.
constexpr long kMaxDelayMs = 600000;
constexpr long kMaxTruncateBytes = 1L << 30;

bool Fail(std::string* error, std::string message) {
    if (error) {
        *error = std::move(message);
    }
    return false;
}

// Digits only: no sign, no spaces, no trailing text.
std::optional<long> ParseNumber(std::string_view text, long min, long max) {
    // Twelve characters are more than the largest permitted limit needs, even with a few leading
    // zeros.
    if (text.empty() || text.size() > 12) {
        return std::nullopt;
    }
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars accepts a leading minus and stops quietly at the first non-digit, so both are
    // checked here: "10ms" parses as 10 but ends early and is rejected.
    if (ec != std::errc() || end != text.data() + text.size() || text.front() == '-' ||
        text.front() == '+' || value < min || value > max) {
        return std::nullopt;
    }
    return value;
}

// Changes `rule` only on success. "status:503" gives Status with value 503, while "status:700"
// fails on the range; drop and garbage leave the value as it was.
bool ParseAction(std::string_view text, FaultRule& rule, std::string* error) {
    struct Numbered {
        std::string_view prefix;
        FaultAction action;
        long min, max;
    };
    static constexpr Numbered kNumbered[] = {
        {"status:", FaultAction::Status, 200, 599},
        {"delay:", FaultAction::Delay, 0, kMaxDelayMs},
        {"truncate:", FaultAction::Truncate, 0, kMaxTruncateBytes},
    };
    if (text == "drop") {
        rule.action = FaultAction::Drop;
        return true;
    }
    if (text == "garbage") {
        rule.action = FaultAction::Garbage;
        return true;
    }
    for (const Numbered& n : kNumbered) {
        if (text.substr(0, n.prefix.size()) == n.prefix) {
            auto value = ParseNumber(text.substr(n.prefix.size()), n.min, n.max);
            if (!value) {
                return Fail(error, "fault action '" + std::string(text) + "': expected " +
                                       std::string(n.prefix) + "N with N from " +
                                       std::to_string(n.min) + " to " + std::to_string(n.max));
            }
            rule.action = n.action;
            rule.value = *value;
            return true;
        }
    }
    return Fail(error, "unknown fault action '" + std::string(text) +
                           "' (drop, status:CODE, delay:MS, truncate:BYTES, garbage)");
}

}  // namespace

std::optional<FaultRule> FaultRule::Parse(std::string_view text, std::string* error) {
    // Splits at the last '=' because a pattern may contain the sign itself: "page=2=drop" gives
    // the pattern "page=2" and the action "drop". No action contains one.
    const std::size_t split = text.rfind('=');
    if (split == std::string_view::npos) {
        Fail(error, "fault rule '" + std::string(text) + "' has no '=': expected PATTERN=ACTION");
        return std::nullopt;
    }
    const std::string_view patternText = text.substr(0, split);
    if (patternText.empty()) {
        Fail(error, "fault rule '" + std::string(text) + "' has an empty pattern");
        return std::nullopt;
    }
    if (patternText.size() > kMaxPatternLength) {
        Fail(error, "fault rule pattern is longer than " + std::to_string(kMaxPatternLength) +
                        " characters");
        return std::nullopt;
    }
    FaultRule rule;
    rule.text = std::string(text);
    if (!ParseAction(text.substr(split + 1), rule, error)) {
        return std::nullopt;
    }
    RE2::Options options;
    // Errors are returned to the caller as text, so RE2 need not log them too.
    options.set_log_errors(false);
    // RE2 objects cannot be copied, so the compiled pattern is held through a shared pointer.
    auto pattern = std::make_shared<const RE2>(
        re2::StringPiece(patternText.data(), patternText.size()), options);
    if (!pattern->ok()) {
        Fail(error,
             "fault rule '" + std::string(text) + "': bad regular expression: " + pattern->error());
        return std::nullopt;
    }
    rule.pattern = std::move(pattern);
    return rule;
}

// PartialMatch finds the pattern anywhere in the target, so a rule for an exact target needs ^ and
// $. A rule without a compiled pattern matches nothing.
bool FaultRule::Matches(const std::string& target) const {
    // An automaton, not backtracking: a long URL costs its length, never more.
    return pattern && RE2::PartialMatch(target, *pattern);
}

bool ParseFaultRules(const std::vector<std::string>& texts, std::vector<FaultRule>& rules,
                     std::string* error) {
    std::vector<FaultRule> parsed;
    parsed.reserve(texts.size());
    for (const std::string& text : texts) {
        auto rule = FaultRule::Parse(text, error);
        if (!rule) {
            return false;
        }
        parsed.push_back(std::move(*rule));
    }
    // Reached only when every text has parsed; until then the caller's rules stay untouched. The
    // new list replaces the old one.
    rules = std::move(parsed);
    return true;
}

// The first matching rule wins, so specific patterns belong before general ones. The result points
// into `rules` and is valid only while that vector is alive and unchanged.
const FaultRule* FindFault(const std::vector<FaultRule>& rules, const std::string& target) {
    for (const FaultRule& rule : rules) {
        if (rule.Matches(target)) {
            return &rule;
        }
    }
    return nullptr;
}

// The view refers to a string literal and so stays valid for the whole run.
std::string_view GarbageBody() {
    return "<html><body>garbage: this is not the document you asked for {\"status\":</body>";
}
