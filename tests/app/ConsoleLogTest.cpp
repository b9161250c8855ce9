// The console of a run: warnings and errors one line each, repeats counted; the log file, or
// standard output for "-".
#include "app/Console.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/FreshRunContext.h"

namespace {

// Feeds Log calls to the two sinks and compares what they wrote. A sink receives lines from its
// construction, or from Open for the file sink, until it is destroyed, so the inner blocks decide
// what each one hears. The results are read after those blocks because ConsoleLog adds its repeat
// counts on destruction and the log file is complete only then.
class ConsoleLogTest : public ::testing::Test, public FreshRunContext {};

TEST_F(ConsoleLogTest, WarningsAndErrorsOnceEachWithTheirCountsAtTheEnd) {
    std::ostringstream out;
    {
        ConsoleLog console(out);
        Log::Info("scene loaded: Launcher");
        // Three warnings here and the same one below make the 4 in the last expected line, while
        // the text itself appears once.
        for (int i = 0; i < 3; ++i) {
            Log::Warning("HTTP request connection error: http://127.0.0.1:9/x");
        }
        // The line break comes out as a space, which keeps one entry on one line.
        Log::Error("two\nlines");
        Log::Warning("HTTP request connection error: http://127.0.0.1:9/x");
    }
    EXPECT_EQ(out.str(),
              "warning: HTTP request connection error: http://127.0.0.1:9/x\n"
              "error: two lines\n"
              "(said 4 times) warning: HTTP request connection error: http://127.0.0.1:9/x\n");
    Log::Warning("after the console");
    EXPECT_EQ(out.str().find("after the console"), std::string::npos) << "its sink is gone";
}

TEST_F(ConsoleLogTest, TheLogFileTakesEveryLineAndDashIsStandardOutput) {
    const auto path = std::filesystem::path(::testing::TempDir()) / "klo_console_log.txt";
    {
        LogFileSink file;
        std::string error;
        ASSERT_TRUE(file.Open(path.string(), error)) << error;
        Log::Info("one");
        Log::Warning("two");
        EXPECT_TRUE(file.Good());
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "INFO one\nWARNING two\n");

    ::testing::internal::CaptureStdout();
    {
        LogFileSink dash;
        std::string error;
        ASSERT_TRUE(dash.Open("-", error));
        Log::Info("to standard output");
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "INFO to standard output\n");
    EXPECT_FALSE(std::filesystem::exists("-"));

    LogFileSink nowhere;
    std::string error;
    // The parent of this path is the log file written above, not a folder, so opening it has to
    // fail.
    EXPECT_FALSE(nowhere.Open((path / "inside-a-file.txt").string(), error));
    EXPECT_NE(error.find("cannot write "), std::string::npos) << error;
}

}  // namespace
