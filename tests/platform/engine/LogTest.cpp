// The platform log: lines cut to a bounded length, and warnings said once a run.
#include "platform/engine/Log.h"

#include <gtest/gtest.h>

#include <string>

#include "support/FreshRunContext.h"

namespace {

class LogTest : public ::testing::Test, public FreshRunContext {};

TEST_F(LogTest, ALongLineIsCutAtACharacterWithANoteOfItsLength) {
    struct Case {
        const char* name;
        std::string text;
        std::string kept;  // the line's head as kept
    };
    // The head stops one byte short of the bound, so the two-byte character after it would have
    // its first byte inside and its second outside. The kept text is therefore the head alone, and
    // the note counts (kMaxLogLineBytes - 1) + 2 + 4 bytes.
    const std::string head(kMaxLogLineBytes - 1, 'a');
    // The prefix "host message " is 13 bytes long, so kMaxLogLineBytes - 13 of the x's still fit.
    // The note comes on top of the bound and gives the length before the cut.
    const std::vector<Case> cases = {
        {"at the bound", std::string(kMaxLogLineBytes, 'b'), std::string(kMaxLogLineBytes, 'b')},
        {"a 3 MB host message", "host message " + std::string(3u << 20, 'x'),
         "host message " + std::string(kMaxLogLineBytes - 13, 'x') +
             " ... [cut: " + std::to_string((3u << 20) + 13) + " bytes in all]"},
        // A two-byte character across the bound is left out whole, not split.
        {"a character across the bound", head + "\xc3\xa9" + "tail",
         head + " ... [cut: " + std::to_string(kMaxLogLineBytes + 5) + " bytes in all]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::Clear();
        Log::Info(c.text);
        ASSERT_EQ(Log::Lines().size(), 1u);
        EXPECT_EQ(Log::Lines().back().text, c.kept);
    }
}

TEST_F(LogTest, AWarningSaidOnceComesOnceAndEachOtherTextOnceToo) {
    int heard = 0;
    Registration sink = Log::AddSink([&](const LogLine& line) {
        EXPECT_EQ(line.level, LogLevel::Warning);
        ++heard;
    });
    // Six calls with two different texts: the sink must hear two lines, one for each text, however
    // the calls alternate.
    for (int i = 0; i < 3; ++i) {
        Log::WarnOnce("no font for Thai: install fonts-noto-core");
        Log::WarnOnce("camera \"Front Camera\": nothing at /dev/video9");
    }
    sink.Reset();
    EXPECT_EQ(heard, 2);
    EXPECT_EQ(Log::Count("no font for Thai"), 1u);
    EXPECT_EQ(Log::Count("nothing at /dev/video9"), 1u);
}

TEST(LogRuns, EachRunSaysItsOnceWarningsAgain) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        RunContext context;
        // What has been said once is remembered by the context in use, so the fresh context of the
        // second pass logs the line again.
        RunContext::Use inUse(context);
        Log::WarnOnce("said once a run");
        Log::WarnOnce("said once a run");
        EXPECT_EQ(Log::Count("said once a run"), 1u);
    }
}

}  // namespace
