// Maps request paths onto files of the sample backend's data folder. Every path from a request
// is resolved (symbolic links included) and must stay inside the folder; anything else is
// treated as not found.
//
//   auto folder = DataFolder::Open("tools/sample-backend/data", &error);
//   auto file = folder->Resolve(*RouteToFile("/demo/matches/1005"));  // .../demo/matches/1005.json
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

class DataFolder {
public:
    static std::optional<DataFolder> Open(const std::filesystem::path& dir,
                                          std::string* error = nullptr);

    const std::filesystem::path& Root() const { return root; }

    // The regular file at `relative` ('/'-separated, no leading '/'), or nullopt when it is
    // missing, not a regular file, or would lie outside the folder.
    std::optional<std::filesystem::path> Resolve(std::string_view relative) const;

private:
    explicit DataFolder(std::filesystem::path canonicalRoot) : root(std::move(canonicalRoot)) {}
    std::filesystem::path root;
};

// A request for a competition's listing ("/<comp>/matches", empty matchId) or for one match
// ("/<comp>/matches/<id>").
struct MatchRoute {
    std::string competition;
    std::string matchId;
};
std::optional<MatchRoute> MatchRouteOf(std::string_view requestPath);

// The data-folder-relative file that answers a decoded request path:
// "/<comp>/matches" -> "<comp>/listing.json", "/<comp>/matches/<id>" ->
// "<comp>/matches/<id>.json", "/<other>" -> "<other>". nullopt for paths that can never name
// a file (no leading '/', control characters, ".." segments).
std::optional<std::string> RouteToFile(std::string_view requestPath);

// Content-Type by file extension.
std::string ContentTypeFor(const std::filesystem::path& file);

// Reads a whole file of at most `maxBytes`; nullopt if it cannot be read or is larger.
std::optional<std::string> ReadFileText(const std::filesystem::path& file, std::size_t maxBytes);

// Replaces every "{{base}}" in `text` with `baseUrl`.
std::string ReplaceBase(std::string text, std::string_view baseUrl);
