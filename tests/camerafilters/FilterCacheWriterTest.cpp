// The catalogue's cache writer: files written whole in the order given, each write's answer on
// the thread that finishes, a failed write reported, nothing claimed for writes never begun.
#include "camerafilters/FilterCacheWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/data/Files.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using platform::Status;

namespace {

std::string Read(const fs::path& path) {
    auto bytes = ReadWholeFile(path, 1 << 20);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(none)");
}

}  // namespace

TEST(FilterCacheWriter, WritesWholeFilesInOrderAndAnswersOnTheFinishingThread) {
    const TempFolder temp;
    FilterCacheWriter writer;
    std::vector<std::string> answered;
    const std::thread::id main = std::this_thread::get_id();
    struct Case {
        fs::path path;
        std::string bytes;
        bool written;
    };
    const std::vector<Case> cases = {
        {temp / "iconA", "first", true},
        {temp / "imageA", std::string(300000, 'x'), true},
        {temp / "no-such-folder" / "iconB", "lost", false},
        {temp / "iconA", "second", true},  // the same file again: the later bytes stay
    };
    for (const Case& c : cases) {
        writer.Write(c.path.string(), c.bytes, [&, c](const Status& written) {
            EXPECT_EQ(std::this_thread::get_id(), main);
            EXPECT_EQ(static_cast<bool>(written), c.written) << c.path << ": " << written.message;
            answered.push_back(c.path.filename().string());
        });
    }
    EXPECT_TRUE(answered.empty()) << "answered before Finish";
    writer.Finish(2);
    EXPECT_EQ(answered, (std::vector<std::string>{"iconA", "imageA"}));
    EXPECT_EQ(writer.Pending(), 2u);
    writer.Finish();
    EXPECT_EQ(answered, (std::vector<std::string>{"iconA", "imageA", "iconB", "iconA"}));
    EXPECT_EQ(writer.Pending(), 0u);
    EXPECT_EQ(Read(temp / "iconA"), "second");
    EXPECT_EQ(Read(temp / "imageA"), std::string(300000, 'x'));
    EXPECT_FALSE(fs::exists(temp / "no-such-folder"));
    // No temporary file is left beside the cache files.
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(temp.path)) {
        files += entry.is_regular_file();
    }
    EXPECT_EQ(files, 2u);
}

// Ended with writes queued: what was begun ends whole, the rest is dropped, and no answer comes
// (so no key is set for a file that may not be there).
TEST(FilterCacheWriter, EndingDropsWritesNotBegunWithoutAnAnswer) {
    const TempFolder temp;
    int answers = 0;
    {
        FilterCacheWriter writer;
        for (int i = 0; i < 50; ++i) {
            writer.Write((temp / ("image" + std::to_string(i))).string(), std::string(100000, 'y'),
                         [&](const Status&) { ++answers; });
        }
    }
    EXPECT_EQ(answers, 0);
    for (const auto& entry : fs::directory_iterator(temp.path)) {
        EXPECT_EQ(Read(entry.path()), std::string(100000, 'y')) << entry.path();
    }
}
