// Settings of the run that scene data reads when a scene is built: the host program sets them
// from its command line before launching.
//
//   RunSettings::SetBackendBaseUrl("http://192.168.1.20:8080");   // host option --base-url
//   std::string url = RunSettings::BackendBaseUrl() + "filters/trophy.json";
#pragma once

#include <string>
#include <string_view>

class RunSettings {
public:
    static constexpr const char* kDefaultBackendBaseUrl = "http://127.0.0.1:8080/";

    // Always ends in "/".
    static const std::string& BackendBaseUrl();
    // An http or https URL; a missing final "/" is added. Anything else is refused (false) and
    // the setting stays as it was. An empty text goes back to the default.
    static bool SetBackendBaseUrl(std::string_view url);
};
