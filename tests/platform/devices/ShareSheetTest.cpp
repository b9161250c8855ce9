/*
 * Checks the desktop share sheet from request to result: Share copies the request's files into a
 * numbered folder of the outbox and appends one JSON line to a log. The tests look at the outcome
 * in the copied files, in the parsed log and in the list the sheet keeps in memory, which have to
 * agree. Both paths are set to a temporary folder before each test, so numbering begins at
 * share-1. Source files have to be written before Share is called, because it copies what they
 * hold at that moment.
 */
#include "platform/devices/ShareSheet.h"
#include "platform/devices/desktop/DesktopShareSheet.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/data/Files.h"
#include "platform/engine/Log.h"
#include "support/FreshRunContext.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class ShareSheetTest : public ::testing::Test, public FreshRunContext {
protected:
    // Has to come before the first Share, since a sheet without these paths uses its defaults in
    // the app's data folder.
    void SetUp() override {
        sheet.SetOutboxFolder((temp / "outbox").string());
        sheet.SetLogFile((temp / "share.log").string());
    }

    // Creates the folders in the name as needed and replaces a file that is already there, which
    // lets a test change a photo between two shares. The stream is closed before the path is
    // returned, so Share sees the full content.
    fs::path WriteFile(const std::string& name, const std::string& content) {
        fs::path path = temp / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // A file that cannot be opened reads as an empty string, so a copy that was not made shows up
    // as a failed comparison.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Every line of the log, parsed.
    std::vector<json> LogLines() const {
        std::vector<json> out;
        std::ifstream in(temp / "share.log");
        for (std::string line; std::getline(in, line);) {
            // parse throws on a line that is not complete JSON, which fails the test. This also
            // proves that a share never spreads over several lines. Without a log file the loop
            // does not run and the result is empty.
            out.push_back(json::parse(line));
        }
        return out;
    }

    TempFolder temp;
    DesktopShareSheet sheet;
};

}  // namespace

TEST_F(ShareSheetTest, AShareIsLoggedAndItsFileCopiedToTheOutbox) {
    const fs::path photo = WriteFile("cache/SharedImg.jpg", "jpeg bytes");
    ShareRequest request;
    // The second field is the file's type. Left empty, it is logged as null and not as an empty
    // string.
    request.files.push_back({photo.string(), ""});
    EXPECT_TRUE(sheet.Share(request));

    const fs::path copy = temp / "outbox" / "share-1" / "SharedImg.jpg";
    EXPECT_EQ(Read(copy), "jpeg bytes");
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 1u);
    const json& line = lines[0];
    EXPECT_EQ(line["share"], 1);
    EXPECT_TRUE(line["subject"].is_null()) << "no subject was given";
    EXPECT_TRUE(line["text"].is_null());
    ASSERT_EQ(line["files"].size(), 1u);
    EXPECT_EQ(line["files"][0]["path"], photo.string());
    EXPECT_TRUE(line["files"][0]["type"].is_null());
    EXPECT_EQ(line["files"][0]["copy"], copy.string());
    EXPECT_EQ(line["opened"], true);
    EXPECT_EQ(line["time"].get<std::string>().size(), 19u);  // yyyy-MM-dd HH:mm:ss

    // The in-memory record must name the same copy as the log line.
    ASSERT_EQ(sheet.Shares().size(), 1u);
    EXPECT_EQ(sheet.Shares()[0].files[0].copy, copy.string());
}

TEST_F(ShareSheetTest, SubjectAndTextAreKeptExactly) {
    const fs::path shot = WriteFile("cache/shared img.png", "png");
    ShareRequest request;
    request.files.push_back({shot.string(), "image/png"});
    request.subject = "Subject goes here";
    // Quotes, a backslash, a tab, a line break and a control character all need escaping in JSON.
    // A raw line break would cut the log line in two and make LogLines fail.
    request.text = "Line \"one\"\n\ttwo \\ #KLO \x01";
    ASSERT_TRUE(sheet.Share(request));
    const json line = LogLines().at(0);
    EXPECT_EQ(line["subject"], "Subject goes here");
    EXPECT_EQ(line["text"], *request.text);
    EXPECT_EQ(line["files"][0]["type"], "image/png");
    EXPECT_EQ(Read(temp / "outbox" / "share-1" / "shared img.png"), "png");
}

TEST_F(ShareSheetTest, EachShareKeepsWhatWasSharedThen) {
    const fs::path photo = WriteFile("cache/SharedImg.jpg", "first photo");
    ShareRequest request;
    request.files.push_back({photo.string(), ""});
    sheet.Share(request);
    // Same path, new content: the first share's copy must not follow the change, so it has to be a
    // real copy and not a reference to the source.
    WriteFile("cache/SharedImg.jpg", "second photo");
    sheet.Share(request);
    EXPECT_EQ(Read(temp / "outbox" / "share-1" / "SharedImg.jpg"), "first photo");
    EXPECT_EQ(Read(temp / "outbox" / "share-2" / "SharedImg.jpg"), "second photo");
    EXPECT_EQ(LogLines().size(), 2u);

    // A later run with the same outbox goes on after the folders it finds.
    DesktopShareSheet later;
    // This sheet has no shares in memory, so the number 3 can only come from the share-1 and
    // share-2 folders on disk.
    later.SetOutboxFolder((temp / "outbox").string());
    later.SetLogFile((temp / "share.log").string());
    later.Share(request);
    EXPECT_EQ(Read(temp / "outbox" / "share-3" / "SharedImg.jpg"), "second photo");
    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 3u) << "the log is appended to, never replaced";
    EXPECT_EQ(lines[2]["share"], 3);
}

TEST_F(ShareSheetTest, FilesThatCannotBeTakenAreRecordedWithTheirReason) {
    struct Case {
        const char* what;
        std::vector<std::string> files;
        std::optional<std::string> text;
        bool opened;
    };
    const fs::path ok = WriteFile("a/pic.jpg", "a");
    WriteFile("b/pic.jpg", "b");
    const std::string missing = (temp / "nothing-here.jpg").string();
    // This folder exists because pic.jpg was just written into it, so the case is refused for
    // being a folder and not for being missing.
    const std::string folder = (temp / "a").string();
    const Case cases[] = {
        {"a missing file alone", {missing}, std::nullopt, false},
        {"a folder is not a file", {folder}, std::nullopt, false},
        {"a missing file with a text", {missing}, "hello", true},
        {"a missing file beside a good one", {missing, ok.string()}, std::nullopt, true},
    };
    // Share returns true when at least one file was taken or there is a text, and false when
    // nothing is left to share. All cases use the same sheet, so each looks at the newest log line
    // and record.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShareRequest request;
        for (const auto& f : c.files) {
            request.files.push_back({f, ""});
        }
        request.text = c.text;
        EXPECT_EQ(sheet.Share(request), c.opened);
        const json line = LogLines().back();
        EXPECT_EQ(line["opened"], c.opened);
        // The bad file is the first in every case, also beside a good one, so index 0 is the entry
        // that must carry an error and no copy.
        EXPECT_TRUE(line["files"][0]["copy"].is_null());
        EXPECT_FALSE(line["files"][0]["error"].get<std::string>().empty());
        // Refused files stay in the record, so its length matches the request.
        EXPECT_EQ(sheet.Shares().back().files.size(), c.files.size());
    }
    EXPECT_TRUE(Log::Contains("share sheet: " + missing + " not shared"));
}

TEST_F(ShareSheetTest, TwoFilesOfTheSameNameBothReachTheOutbox) {
    ShareRequest request;
    // The first file keeps its name and the second gets a number before its extension. Without
    // that, the copy of "b" would overwrite "a".
    request.files.push_back({WriteFile("a/pic.jpg", "a").string(), ""});
    request.files.push_back({WriteFile("b/pic.jpg", "b").string(), ""});
    ASSERT_TRUE(sheet.Share(request));
    EXPECT_EQ(Read(temp / "outbox" / "share-1" / "pic.jpg"), "a");
    EXPECT_EQ(Read(temp / "outbox" / "share-1" / "pic (2).jpg"), "b");
}

TEST_F(ShareSheetTest, TooManyFilesInOneShareAreCutOff) {
    const fs::path file = WriteFile("many.txt", "x");
    ShareRequest request;
    // Three more than the limit. The same source is used throughout, so the copies also depend on
    // the numbering of equal names.
    for (std::size_t i = 0; i < DesktopShareSheet::kMaxFiles + 3; ++i) {
        request.files.push_back({file.string(), ""});
    }
    ASSERT_TRUE(sheet.Share(request));
    std::size_t copied = 0;
    for (const auto& f : sheet.Shares()[0].files) {
        // An empty copy path marks a file that was not taken.
        copied += f.copy.empty() ? 0 : 1;
    }
    EXPECT_EQ(copied, DesktopShareSheet::kMaxFiles);
    // The files past the limit are still recorded, only without a copy.
    EXPECT_EQ(sheet.Shares()[0].files.size(), DesktopShareSheet::kMaxFiles + 3);
}

TEST_F(ShareSheetTest, ByDefaultTheOutboxAndLogAreInTheAppsDataFolder) {
    DesktopShareSheet plain;
    // Set after the sheet was built, so the test also shows that the default paths are worked out
    // when asked for and not in the constructor.
    AppFolders::SetDataFolder((temp / "data").string());
    EXPECT_EQ(plain.OutboxFolder(), (temp / "data" / "share-outbox").string());
    EXPECT_EQ(plain.LogFile(), (temp / "data" / "share-log.jsonl").string());
    ShareRequest request;
    request.text = "just text";
    // A text alone is enough for a share to open.
    EXPECT_TRUE(plain.Share(request));
    EXPECT_TRUE(fs::exists(temp / "data" / "share-log.jsonl"));
}
