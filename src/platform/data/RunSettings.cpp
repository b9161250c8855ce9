#include "platform/data/RunSettings.h"

#include "platform/net/Url.h"

namespace {

std::string& BaseUrl() {
    static std::string url = RunSettings::kDefaultBackendBaseUrl;
    return url;
}

}  // namespace

const std::string& RunSettings::BackendBaseUrl() {
    return BaseUrl();
}

bool RunSettings::SetBackendBaseUrl(std::string_view url) {
    if (url.empty()) {
        BaseUrl() = kDefaultBackendBaseUrl;
        return true;
    }
    if (!WebUrlProblem(url).empty()) {
        return false;
    }
    std::string value(url);
    if (value.back() != '/') {
        value += '/';
    }
    BaseUrl() = std::move(value);
    return true;
}
