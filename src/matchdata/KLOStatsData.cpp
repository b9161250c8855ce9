/*
 * Reads the backend's JSON answers into record trees and parses a match's date on request. Both
 * CreateFromJSON functions share ReadRoot, which builds the root first and gives it out only if
 * the whole read succeeded, so a caller gets null and never a half-filled root.
 */
#include "matchdata/KLOStatsData.h"

#include "platform/data/Json.h"
#include "platform/engine/Log.h"

using platform::Status;

namespace KLOStatsData {

namespace {

template <class Root>
std::shared_ptr<Root> ReadRoot(std::string_view jsonString, const char* what) {
    auto root = std::make_shared<Root>();
    if (const Status read = ReadJson(jsonString, *root); !read) {
        Log::Info(std::string("the ") + what + " document could not be read: " + read.message);
        return nullptr;
    }
    return root;
}

}  // namespace

std::shared_ptr<MatchListingRoot> MatchListingRoot::CreateFromJSON(std::string_view jsonString) {
    return ReadRoot<MatchListingRoot>(jsonString, "listing");
}

std::shared_ptr<MatchStatsRoot> MatchStatsRoot::CreateFromJSON(std::string_view jsonString) {
    return ReadRoot<MatchStatsRoot>(jsonString, "details");
}

bool ConvertMatchDate(MatchStats& match, ZonelessAs zoneless) {
    if (match.match_date.empty()) {
        return true;
    }
    const std::optional<DateTime> parsed = ParseMatchDate(match.match_date, zoneless);
    if (!parsed) {
        return false;
    }
    // Written only after a successful parse, so a rejected date cannot overwrite an earlier value.
    match.cvtdate = *parsed;
    return true;
}

}  // namespace KLOStatsData
