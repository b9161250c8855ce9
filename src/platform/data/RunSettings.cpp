#include "platform/data/RunSettings.h"

#include <algorithm>
#include <cctype>

#include "platform/engine/RunContext.h"

namespace {

struct BackendAddress {
    std::string url = RunSettings::kDefaultBackendBaseUrl;
};

std::string& BaseUrl() {
    return RunContext::Current().Slot<BackendAddress>().url;
}

bool StartsWithScheme(std::string_view url, std::string_view scheme) {
    if (url.size() <= scheme.size()) {
        return false;
    }
    return std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
        return a == std::tolower(static_cast<unsigned char>(b));
    });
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
    const bool web = StartsWithScheme(url, "http://") || StartsWithScheme(url, "https://");
    const bool clean = std::none_of(url.begin(), url.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f;
    });
    if (!web || !clean) {
        return false;
    }
    std::string value(url);
    if (value.back() != '/') {
        value += '/';
    }
    BaseUrl() = std::move(value);
    return true;
}
