// Where the files that ship with the system are (the sound clips, the tour scripts, the sample
// backend's data): an installation puts them into <prefix>/share/klo beside <prefix>/bin, and
// klo's build tree has the same folder at its top, so a program finds them from its own place
// wherever the tree or the installation was moved. A host that keeps them elsewhere says where.
//
//   std::filesystem::path clips = ShippedFile("sounds");   // ".../share/klo/sounds"
//   SetShippedFolder("/data/app/klo");                     // a host's own place for them
#pragma once

#include <filesystem>
#include <string_view>

// The folder set by the host, or else the first "share/klo" found in the running program's
// folder or one of its four nearest parents; empty when there is none.
std::filesystem::path ShippedFolder();
// `relative` inside it (only `relative` when there is no folder, so that opening it fails).
std::filesystem::path ShippedFile(std::string_view relative);
// An empty path goes back to looking beside the program. Process-wide: the files are the
// installation's, not a run's.
void SetShippedFolder(const std::filesystem::path& folder);
