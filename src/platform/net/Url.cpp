/*
 * Checks whether a URL may be fetched, and encodes text for use in a URL path. The check returns
 * the first problem it finds, going from cheap tests on the raw characters to libcurl's parser and
 * then to forms which that parser lets through. What libcurl allocates is owned by unique_ptrs
 * with its own free functions, so every early return releases it.
 */
#include "platform/net/Url.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace {

struct UrlHandleFree {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};

struct CurlTextFree {
    void operator()(char* text) const { curl_free(text); }
};

// Quotes at most the first 100 bytes, so that a very long URL does not swamp the message.
std::string Shown(std::string_view url) {
    return "\"" + std::string(url.substr(0, 100)) + "\"";
}

// Plain ASCII ranges keep the locale out of it; bytes of 0x80 and above are not in them and get
// encoded.
bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}
}  // namespace

std::string WebUrlProblem(std::string_view url) {
    if (url.empty()) {
        return "empty URL";
    }
    if (url.size() > kMaxUrlLength) {
        return "URL longer than " + std::to_string(kMaxUrlLength) + " characters";
    }
    // The parser would take some of these (a NUL ends its text early); none belongs in a URL.
    if (std::any_of(url.begin(), url.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; })) {
        return "URL contains a space or control character";
    }
    std::unique_ptr<CURLU, UrlHandleFree> handle(curl_url());
    if (!handle) {
        return "out of memory";
    }
    // A string_view need not end in a NUL, which the C call below relies on.
    const std::string text(url);
    // Any scheme is parsed, so that a foreign one is reported as foreign, not as malformed.
    if (const CURLUcode code =
            curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME);
        code != CURLUE_OK) {
        if (code == CURLUE_NO_HOST) {
            return "URL without a host: " + Shown(url);
        }
        if (code == CURLUE_BAD_SCHEME || code == CURLUE_MALFORMED_INPUT) {
            return "only http and https URLs are fetched, not " + Shown(url);
        }
        return std::string("malformed URL (") + curl_url_strerror(code) + "): " + Shown(url);
    }
    char* rawScheme = nullptr;
    curl_url_get(handle.get(), CURLUPART_SCHEME, &rawScheme, 0);
    const std::unique_ptr<char, CurlTextFree> scheme(rawScheme);
    std::string lower = scheme ? scheme.get() : "";
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower != "http" && lower != "https") {
        return "only http and https URLs are fetched, not " + Shown(url);
    }
    // The parser forgives "http:/host" and "http:///host"; a URL is taken as written.
    if (url.substr(lower.size(), 3) != "://" ||
        url.substr(lower.size() + 3).find_first_of("/?#") == 0) {
        return "URL without a host: " + Shown(url);
    }
    char* rawHost = nullptr;
    curl_url_get(handle.get(), CURLUPART_HOST, &rawHost, 0);
    const std::unique_ptr<char, CurlTextFree> host(rawHost);
    if (!host || *host == '\0') {
        return "URL without a host: " + Shown(url);
    }
    return {};
}

std::string PercentEncodePathSegment(std::string_view text) {
    if (text == "." || text == "..") {
        // Handled before the loop, which would let the dots through unchanged.
        return text.size() == 1 ? "%2E" : "%2E%2E";
    }
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, so that c >> 4 stays within 0 to 15 for high bytes too: 0xC3 becomes "%C3".
    for (unsigned char c : text) {
        if (Unreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}
