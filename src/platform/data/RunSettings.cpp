/*
 * Holds the backend's base URL in a slot of the current RunContext, so the value belongs to the
 * run; the setter checks and normalises it before the getter hands it out.
 */
#include "platform/data/RunSettings.h"

#include "platform/net/Url.h"

#include "platform/engine/RunContext.h"

namespace {

struct BackendAddress {
    std::string url = RunSettings::kDefaultBackendBaseUrl;
};

std::string& BaseUrl() {
    return RunContext::Current().Slot<BackendAddress>().url;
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
    // back() needs a non-empty text, which the early return above ensures.
    if (value.back() != '/') {
        value += '/';
    }
    BaseUrl() = std::move(value);
    return true;
}
