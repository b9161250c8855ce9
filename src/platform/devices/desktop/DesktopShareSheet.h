// The desktop's share sheet shares nothing: it writes each request as one line of its log file
// and keeps a copy of the shared files in its outbox folder, one folder per share, so a person
// can see what would have been shared.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices/ShareSheet.h"

class DesktopShareSheet final : public ShareSheet {
public:
    // Files larger than this, and files beyond the first kMaxFiles of a request, are not taken.
    static constexpr std::size_t kMaxFileBytes = 64u << 20;
    static constexpr std::size_t kMaxFiles = 32;

    // Settings of the run. An empty text goes back to the default:
    //   outbox: <data folder>/share-outbox, log: <data folder>/share-log.jsonl
    // (AppFolders::DataFolder()). A relative path is taken from the current directory.
    void SetOutboxFolder(std::string_view folder);
    void SetLogFile(std::string_view path);
    std::string OutboxFolder() const;
    std::string LogFile() const;

    // One JSON object per line:
    //   {"share":1,"time":"2024-03-05 14:07:09","subject":null,"text":"Hello world!",
    //    "files":[{"path":"/cache/SharedImg.jpg","type":null,
    //              "copy":"/data/share-outbox/share-1/SharedImg.jpg"}],"opened":true}
    // A file that could not be taken has "copy":null and its reason in "error".
    bool Share(const ShareRequest& request) override;

    struct FileRecord {
        SharedFile file;
        std::string copy;   // where the outbox keeps it; empty if it was not taken
        std::string error;  // why it was not taken
    };
    struct Record {
        int number = 0;
        std::string time;
        std::optional<std::string> subject;
        std::optional<std::string> text;
        std::vector<FileRecord> files;
        bool opened = false;
    };
    // The shares of this run, oldest first.
    const std::vector<Record>& Shares() const { return shares; }

private:
    int NextNumber(const std::string& outbox);

    std::string outboxFolder;
    std::string logFile;
    std::vector<Record> shares;
    int lastNumber = -1;  // -1: the outbox has not been looked at yet
    std::string lastNumberFolder;
};
