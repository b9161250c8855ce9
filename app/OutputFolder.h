// Files a run writes into a folder it was given (the screenshots folder, or the current one
// for a script's dumps): each name stays inside it, no written file follows a link out of it,
// and a file is whole or absent (written beside its name, then renamed into place).
//
//   OutputFolder shots("out/tour");
//   if (platform::Status ok = shots.Prepare(); !ok) { std::cerr << ok.message; return 1; }
//   if (platform::Status ok = shots.Write("list/end.png", png); !ok) ...   // "list/" is made
//   inside
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "platform/engine/Status.h"

class OutputFolder {
public:
    explicit OutputFolder(std::filesystem::path folder);

    // Makes the folder (with its parents); fails when it cannot be, or is not a folder.
    platform::Status Prepare() const;
    // Writes `bytes` as `name`, a relative path without "..": the folders on the way are made
    // inside, and a link anywhere below the folder, the name's own included, is refused.
    platform::Status Write(std::string_view name, std::span<const std::uint8_t> bytes) const;
    platform::Status Write(std::string_view name, std::string_view text) const;

    // Whether `name` stays inside any folder: relative, no "..", a file name at its end.
    static bool StaysInside(std::string_view name);

    const std::filesystem::path& Path() const { return folder; }

private:
    std::filesystem::path folder;
};
