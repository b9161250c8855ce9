/*
 * Turns a share request into copies in a numbered outbox folder, a line in the log and a record
 * kept in memory. Share takes a number, tries the files one by one, decides whether there was
 * anything to share, and then writes the line. A file that fails keeps its reason in its own
 * record and the rest go on, so a share can succeed in part. The last number is kept between calls
 * together with the outbox it was counted in.
 */
#include "platform/devices/desktop/DesktopShareSheet.h"

#include "platform/data/Json.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include "platform/data/Dates.h"
#include "platform/data/Files.h"
#include "platform/engine/Log.h"

using platform::Status;

namespace fs = std::filesystem;

namespace {

// NextNumber recognises folders by this prefix and Share names them with it, so both have to use
// the same one.
constexpr std::string_view kSharePrefix = "share-";

// Gives a folder or file one fixed spelling: run from /work, "out/" and "./out" both become
// "/work/out". A later change of the current directory then has no effect on it. Empty stays
// empty, which the getters read as "use the default", and a lone "/" keeps its slash.
std::string Normalised(std::string_view folder) {
    if (folder.empty()) {
        return {};
    }
    fs::path p(folder);
    std::error_code ec;
    if (p.is_relative()) {
        p = fs::absolute(p, ec);
    }
    std::string text = p.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// A JSON string, or null.
std::string Json(const std::optional<std::string>& text) {
    if (!text) {
        return "null";
    }
    std::string out;
    AppendJsonString(out, *text);
    return out;
}

// Lets the log show null where a record holds an empty text, as for an unknown type or a file
// without a copy.
std::optional<std::string> NonEmpty(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// The name the outbox keeps a file under: its own name when that is one plain path part.
std::string CopyName(const std::string& path, std::set<std::string>& taken) {
    // A path ending in a slash has no file name and is kept as "file".
    std::string name = fs::path(path).filename().string();
    if (name.empty() || name == "." || name == ".." || name.size() > 200) {
        name = "file";
    }
    const fs::path plain(name);
    const std::string stem = plain.stem().string();
    const std::string extension = plain.extension().string();
    std::string candidate = name;
    // Looks only at names already used in this share: "/a/x.jpg" and "/b/x.jpg" become "x.jpg" and
    // "x (2).jpg".
    for (int n = 2; taken.count(candidate) > 0; ++n) {
        candidate = stem + " (" + std::to_string(n) + ")" + extension;
    }
    taken.insert(candidate);
    return candidate;
}

}  // namespace

void DesktopShareSheet::SetOutboxFolder(std::string_view folder) {
    outboxFolder = Normalised(folder);
}

void DesktopShareSheet::SetLogFile(std::string_view path) {
    logFile = Normalised(path);
}

std::string DesktopShareSheet::OutboxFolder() const {
    return outboxFolder.empty() ? AppFolders::DataFolder() + "/share-outbox" : outboxFolder;
}

std::string DesktopShareSheet::LogFile() const {
    return logFile.empty() ? AppFolders::DataFolder() + "/share-log.jsonl" : logFile;
}

// One past the highest "share-N" already in the outbox, so a later run never mixes its copies
// into an earlier run's folders.
int DesktopShareSheet::NextNumber(const std::string& outbox) {
    // The folder is scanned on the first share and again when the outbox changes; otherwise the
    // number just counts on.
    if (lastNumber < 0 || lastNumberFolder != outbox) {
        lastNumber = 0;
        lastNumberFolder = outbox;
        std::error_code ec;
        // An outbox that does not exist yet sets `ec`, the loop is skipped and the first share
        // gets number 1.
        for (fs::directory_iterator it(outbox, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.rfind(kSharePrefix, 0) != 0) {
                continue;
            }
            int n = 0;
            const char* first = name.data() + kSharePrefix.size();
            const char* last = name.data() + name.size();
            auto [end_, error] = std::from_chars(first, last, n);
            // The whole rest of the name has to be a number that fits an int: "share-7b" is passed
            // over. Numbers are compared by value, so "share-2" and "share-10" lead to 11.
            if (error == std::errc() && end_ == last && n > lastNumber) {
                lastNumber = n;
            }
        }
    }
    return ++lastNumber;
}

bool DesktopShareSheet::Share(const ShareRequest& request) {
    const std::string outbox = OutboxFolder();
    Record record;
    record.number = NextNumber(outbox);
    record.time = FormatLocal(Now(), "yyyy-MM-dd HH:mm:ss");
    record.subject = request.subject;
    record.text = request.text;

    const fs::path folder =
        fs::path(outbox) / (std::string(kSharePrefix) + std::to_string(record.number));
    std::error_code ec;
    bool folderReady = false;
    std::set<std::string> taken;
    for (std::size_t i = 0; i < request.files.size(); ++i) {
        FileRecord file{request.files[i], {}, {}};
        // Counts positions in the request, failed files included, so the 33rd file and those after
        // it are refused without being read.
        if (i >= kMaxFiles) {
            file.error = "more than " + std::to_string(kMaxFiles) + " files in one share";
            record.files.push_back(std::move(file));
            continue;
        }
        auto bytes = ReadWholeFile(file.file.path, kMaxFileBytes);
        if (!bytes) {
            file.error = bytes.Error().empty() ? "the file cannot be read" : bytes.Error();
            record.files.push_back(std::move(file));
            continue;
        }
        // Made only once a file has been read, so a share of text alone leaves no folder. After a
        // failure the next readable file tries again.
        if (!folderReady) {
            fs::create_directories(folder, ec);
            folderReady = !ec;
            if (!folderReady) {
                file.error =
                    "the outbox " + folder.string() + " cannot be created: " + ec.message();
                record.files.push_back(std::move(file));
                continue;
            }
        }
        const fs::path copy = folder / CopyName(file.file.path, taken);
        if (const Status written = WriteWholeFile(copy, *bytes)) {
            file.copy = copy.string();
        } else {
            file.error = written.message;
        }
        record.files.push_back(std::move(file));
    }
    // One copied file is enough, and so is a subject or text that is not empty. A request whose
    // files all failed and that has no words counts as not opened, but is still logged.
    const bool anyFile = std::any_of(record.files.begin(), record.files.end(),
                                     [](const FileRecord& f) { return !f.copy.empty(); });
    record.opened = anyFile || (request.subject && !request.subject->empty()) ||
                    (request.text && !request.text->empty());

    std::string line = "{\"share\":" + std::to_string(record.number) +
                       ",\"time\":" + Json(record.time) + ",\"subject\":" + Json(record.subject) +
                       ",\"text\":" + Json(record.text) + ",\"files\":[";
    for (std::size_t i = 0; i < record.files.size(); ++i) {
        const FileRecord& f = record.files[i];
        line += (i ? ",{" : "{");
        line += "\"path\":" + Json(f.file.path) + ",\"type\":" + Json(NonEmpty(f.file.mimeType)) +
                ",\"copy\":" + Json(NonEmpty(f.copy));
        if (!f.error.empty()) {
            line += ",\"error\":" + Json(f.error);
        }
        line += "}";
    }
    line += std::string("],\"opened\":") + (record.opened ? "true" : "false") + "}\n";

    // The log may lie in a folder that does not exist yet. Appending keeps the lines of earlier
    // runs.
    const fs::path log(LogFile());
    fs::create_directories(log.parent_path(), ec);
    std::ofstream out(log, std::ios::app | std::ios::binary);
    out << line;
    // Flushed before the check, since a write error could otherwise stay hidden in the buffer
    // until the stream closes. A log that cannot be written is reported but does not change the
    // result.
    out.flush();
    if (!out) {
        Log::Info("share sheet: the log " + log.string() + " cannot be written");
    }
    for (const auto& f : record.files) {
        if (!f.error.empty()) {
            Log::Info("share sheet: " + f.file.path + " not shared: " + f.error);
        }
    }
    Log::Info("share sheet: share " + std::to_string(record.number) +
              (record.opened ? " recorded in " : " had nothing to share; recorded in ") +
              log.string());
    // Read before the record is moved into the list.
    const bool opened = record.opened;
    shares.push_back(std::move(record));
    return opened;
}
