// The host program's script reader on any text: never a crash, a refusal that says where, and
// a script it accepts reads back the same when written out again command by command.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "app/Script.h"

namespace {

std::string Seconds(double value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ScriptParse parsed = ParseScript(AsText(data, size), "fuzz.script");
    if (!parsed.Ok()) {
        KLO_FUZZ_CHECK(parsed.commands.empty());
        KLO_FUZZ_CHECK(parsed.error.starts_with("fuzz.script:"));
        return 0;
    }
    KLO_FUZZ_CHECK(parsed.commands.size() <= kMaxScriptCommands);
    std::string written;
    double last = 0;
    for (const ScriptCommand& c : parsed.commands) {
        KLO_FUZZ_CHECK(c.time >= 0 && c.time <= kMaxScriptSeconds && c.time >= last);
        last = c.time;
        written += Seconds(c.time) + " " + DescribeScriptCommand(c) + "\n";
    }
    const ScriptParse again = ParseScript(written, "written");
    if (!again.Ok()) {
        std::fprintf(stderr, "written back:\n%s\nrefused: %s\n", written.c_str(),
                     again.error.c_str());
    }
    KLO_FUZZ_CHECK(again.Ok());
    KLO_FUZZ_CHECK(again.commands.size() == parsed.commands.size());
    for (std::size_t i = 0; i < parsed.commands.size(); ++i) {
        const ScriptCommand& a = parsed.commands[i];
        const ScriptCommand& b = again.commands[i];
        KLO_FUZZ_CHECK(DescribeScriptCommand(a) == DescribeScriptCommand(b));
        KLO_FUZZ_CHECK(b.time == std::strtod(Seconds(a.time).c_str(), nullptr));
    }
    (void)CheckScriptFitsScreen(parsed.commands, "fuzz.script", 1080, 1920);
    return 0;
}
