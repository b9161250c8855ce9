// The documents the benchmarks read and serve, made from the sample backend's demo day so that
// they hold what the backend really sends: a day of 100 matches and the details of one match
// with 2 x 16 players.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The listing of a day with `count` matches, ids "2001", "2002", ...: the demo day's match
// objects over and over. Picture URLs start with `base` ("{{base}}" keeps the server's
// placeholder).
std::string ListingDocument(int count, const std::string& base);
// The details of match `id`: the demo's France - Germany, 16 players a side.
std::string DetailsDocument(const std::string& id, const std::string& base);
// The match ids of ListingDocument(count, ...).
std::vector<std::string> ListingIds(int count);

// A competition folder for the sample backend: <dir>/<comp>/listing.json and one details
// document per match in <dir>/<comp>/matches/.
void WriteCompetition(const std::filesystem::path& dir, const std::string& comp, int count);

// A filter catalogue for the sample backend: `filters` filters over the three categories (ids
// "trophy0", "t_shirts1", ...), each with its own files, copies of the demo's pictures (128 x 128
// icons, 540 x 960 overlays).
void WriteCatalogue(const std::filesystem::path& dir, int filters);

std::string ReadFixture(const std::filesystem::path& relative);
