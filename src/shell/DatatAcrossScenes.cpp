/*
 * The parameters live in static strings; each SetData2Hold call replaces all three, and empty
 * arguments clear them.
 */
#include "shell/DatatAcrossScenes.h"

std::string DatatAcrossScenes::CompID;
std::string DatatAcrossScenes::MatchID;
std::string DatatAcrossScenes::BaseURL;

void DatatAcrossScenes::SetData2Hold(std::string compid, std::string matchid, std::string baseurl) {
    CompID = std::move(compid);
    MatchID = std::move(matchid);
    BaseURL = std::move(baseurl);
}
