// The details reader on any bytes: never a crash, no null player entries, and a match date
// that either parses or leaves the record as it was.
#include "FuzzSupport.h"
#include "matchdata/KLOStatsData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto details = KLOStatsData::MatchStatsRoot::CreateFromJSON(AsText(data, size));
    if (!details || !details->result) {
        return 0;
    }
    KLOStatsData::MatchStats& match = *details->result;
    for (const KLOStatsData::TeamStats* team : {&match.team_a, &match.team_b}) {
        for (const auto& player : team->players_statistics) {
            KLO_FUZZ_CHECK(player != nullptr);
        }
    }
    const DateTime before = match.cvtdate;
    if (!KLOStatsData::ConvertMatchDate(match, ZonelessAs::Local)) {
        KLO_FUZZ_CHECK(match.cvtdate == before);
    }
    return 0;
}
