// The host's launch parameters, held for the life of the process: across scene loads and across
// the host unloading and reloading the system.
#pragma once

#include <string>

class DatatAcrossScenes {
public:
    static std::string CompID;
    static std::string MatchID;
    static std::string BaseURL;

    static void SetData2Hold(std::string compid, std::string matchid, std::string baseurl);
};
