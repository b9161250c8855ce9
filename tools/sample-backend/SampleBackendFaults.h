// Fault rules of the sample backend, written "PATTERN=ACTION" and split at the last '='.
// PATTERN is a regular expression (RE2 syntax: ECMAScript's without backreferences or
// lookaround) searched in the request's path and query, in time linear in the target's length
// whatever the pattern; the first rule whose pattern is found decides what happens to the
// request. ACTION is one of
//
//   drop            close the connection without an answer
//   status:CODE     answer status CODE (200-599) with the normal body
//   delay:MS        wait MS milliseconds (at most 600000), then answer normally
//   truncate:BYTES  send only the first BYTES bytes of the body; Content-Length claims it all
//   garbage         answer with a body that is neither JSON nor a picture
//
//   std::string error;
//   auto rule = FaultRule::Parse("matches/1005$=status:503", &error);
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace re2 {
class RE2;
}

enum class FaultAction { Drop, Status, Delay, Truncate, Garbage };

struct FaultRule {
    std::string text;                         // the rule as written
    std::shared_ptr<const re2::RE2> pattern;  // compiled once, shared by copies
    FaultAction action = FaultAction::Drop;
    long value = 0;  // the status code, milliseconds or bytes

    static std::optional<FaultRule> Parse(std::string_view text, std::string* error = nullptr);
    bool Matches(const std::string& target) const;
};

// All rules or none: false and the first rule's problem in *error.
bool ParseFaultRules(const std::vector<std::string>& texts, std::vector<FaultRule>& rules,
                     std::string* error = nullptr);

// The first rule that matches `target`, or nullptr.
const FaultRule* FindFault(const std::vector<FaultRule>& rules, const std::string& target);

// The body that the garbage action sends.
std::string_view GarbageBody();
