// The listing reader on any bytes: never a crash, and the records keep the reader's promises
// (no null entries in lists; dates either parse or leave the record as it was).
#include "FuzzSupport.h"
#include "matchdata/KLOStatsData.h"

namespace {

void CheckTeam(const KLOStatsData::TeamStats& team) {
    for (const auto& player : team.players_statistics) {
        KLO_FUZZ_CHECK(player != nullptr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto listing = KLOStatsData::MatchListingRoot::CreateFromJSON(AsText(data, size));
    if (!listing) {
        return 0;
    }
    for (const KLOStatsData::Result& day : listing->result) {
        for (const KLOStatsData::MatchStatsPtr& match : day.matches) {
            KLO_FUZZ_CHECK(match != nullptr);
            CheckTeam(match->team_a);
            CheckTeam(match->team_b);
            const DateTime before = match->cvtdate;
            if (!KLOStatsData::ConvertMatchDate(*match, ZonelessAs::Utc)) {
                KLO_FUZZ_CHECK(match->cvtdate == before);
            }
        }
    }
    return 0;
}
