/*
 * Turns a decoded request path into a stored file and prepares that file's content for an answer.
 * RouteToFile screens the path and, through MatchRouteOf, gives match requests their JSON file
 * names. DataFolder::Resolve checks the resulting relative name against the disk, and ReadFileText
 * and ContentTypeFor work on the path it returns. The only lasting state is the folder's root,
 * which Open makes canonical once and Resolve relies on for its containment test.
 */
#include "SampleBackendFiles.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Compares whole path components, so with root "/data" the candidate "/data2/x" fails although its
// text starts alike. Both paths must already be canonical. The root itself does not count as
// inside, because nothing is left of the candidate after the loop.
bool IsInside(const fs::path& root, const fs::path& candidate) {
    auto r = root.begin();
    auto c = candidate.begin();
    for (; r != root.end(); ++r, ++c) {
        if (c == candidate.end() || *r != *c) {
            return false;
        }
    }
    return c != candidate.end();
}

bool HasTraversal(std::string_view path) {
    std::size_t start = 0;
    // The bound includes path.size() so that an empty last segment ends the loop normally. Only a
    // whole segment counts: "a/.." is caught at start 2, while "a..b" passes.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        if (path.substr(start, end - start) == "..") {
            return true;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace

std::optional<DataFolder> DataFolder::Open(const fs::path& dir, std::string* error) {
    std::error_code ec;
    fs::path root = fs::canonical(dir, ec);
    if (ec || !fs::is_directory(root, ec)) {
        if (error) {
            *error = "data folder '" + dir.string() + "' is not a readable directory";
        }
        return std::nullopt;
    }
    return DataFolder(std::move(root));
}

std::optional<fs::path> DataFolder::Resolve(std::string_view relative) const {
    // A leading '/' must be refused before the join below, since joining an absolute path would
    // discard `root`. RouteToFile can produce one: "//x" becomes "/x".
    if (relative.empty() || relative.front() == '/' || HasTraversal(relative)) {
        return std::nullopt;
    }
    std::error_code ec;
    // weakly_canonical resolves the symbolic links of the existing part, so a link that leads
    // out of the folder ends up outside `root` and is refused below.
    fs::path file = fs::weakly_canonical(root / fs::path(relative), ec);
    // A missing file gets through weakly_canonical without an error and is refused by
    // is_regular_file, as directories are.
    if (ec || !IsInside(root, file) || !fs::is_regular_file(file, ec) || ec) {
        return std::nullopt;
    }
    return file;
}

std::optional<MatchRoute> MatchRouteOf(std::string_view requestPath) {
    // Plain splitting: one pass over the path, however long.
    if (requestPath.empty() || requestPath.front() != '/') {
        return std::nullopt;
    }
    const std::string_view rest = requestPath.substr(1);
    const std::size_t slash = rest.find('/');
    // Without a second '/' there is no competition part, and a '/' straight after the first would
    // make its name empty.
    if (slash == std::string_view::npos || slash == 0) {
        return std::nullopt;
    }
    const std::string_view comp = rest.substr(0, slash);
    const std::string_view tail = rest.substr(slash + 1);
    if (tail == "matches") {
        return MatchRoute{std::string(comp), {}};
    }
    constexpr std::string_view kMatches = "matches/";
    // "/demo/matches/1005" arrives here as the tail "matches/1005" and yields the id "1005". An
    // empty id or a further '/' is no match route, so RouteToFile takes such a path as a plain
    // file name.
    if (tail.substr(0, kMatches.size()) == kMatches && tail.size() > kMatches.size() &&
        tail.find('/', kMatches.size()) == std::string_view::npos) {
        return MatchRoute{std::string(comp), std::string(tail.substr(kMatches.size()))};
    }
    return std::nullopt;
}

std::optional<std::string> RouteToFile(std::string_view requestPath) {
    if (requestPath.size() < 2 || requestPath.front() != '/') {
        return std::nullopt;
    }
    const bool hasControl = std::any_of(requestPath.begin(), requestPath.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
    if (hasControl || requestPath.find('\\') != std::string_view::npos ||
        HasTraversal(requestPath)) {
        return std::nullopt;
    }
    // The checks above have to come first, because the competition and id are pasted into the file
    // name unchanged.
    if (const auto route = MatchRouteOf(requestPath)) {
        return route->matchId.empty() ? route->competition + "/listing.json"
                                      : route->competition + "/matches/" + route->matchId + ".json";
    }
    const std::string_view rest = requestPath.substr(1);
    return std::string(rest);
}

std::string ContentTypeFor(const fs::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    struct Type {
        std::string_view ext, type;
    };
    static constexpr Type kTypes[] = {
        // With a charset: the HTTP library compresses exactly "application/json", with brotli
        // at its slowest setting when the client takes it (some 35 ms for a 16 KiB document).
        {".json", "application/json; charset=utf-8"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".txt", "text/plain; charset=utf-8"},
        {".md", "text/markdown; charset=utf-8"},
        {".html", "text/html; charset=utf-8"},
    };
    for (const Type& t : kTypes) {
        if (ext == t.ext) {
            return std::string(t.type);
        }
    }
    return "application/octet-stream";
}

std::optional<std::string> ReadFileText(const fs::path& file, std::size_t maxBytes) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    // The size is tested before the buffer is allocated, so `maxBytes` also bounds the memory
    // used. An empty file gives an empty string, not nullopt.
    if (ec || size > maxBytes) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string data(static_cast<std::size_t>(size), '\0');
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    // A short read, for example when the file shrank after its size was taken, counts as a failure
    // rather than giving a text padded with zero bytes.
    if (static_cast<std::size_t>(in.gcount()) != data.size()) {
        return std::nullopt;
    }
    return data;
}

std::string ReplaceBase(std::string text, std::string_view baseUrl) {
    static constexpr std::string_view kPlaceholder = "{{base}}";
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    // Inserted text is never searched again, so a `baseUrl` that contains the placeholder cannot
    // cause a loop. For "a{{base}}/b" the match is at 1, the next search starts at 9, and the
    // append after the loop adds "/b".
    for (std::size_t at; (at = text.find(kPlaceholder, start)) != std::string::npos;
         start = at + kPlaceholder.size()) {
        out.append(text, start, at - start);
        out.append(baseUrl);
    }
    out.append(text, start, std::string::npos);
    return out;
}
