// URL pieces built from data, and the one check every fetched or configured URL passes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kMaxUrlLength = 8192;

// Why `url` is not an absolute http or https URL with a host that may be fetched, or empty when
// it is. Parsed by libcurl's URL parser, the same one the transfers use; a space or control
// character anywhere, a bad port or a URL longer than kMaxUrlLength is refused too.
std::string WebUrlProblem(std::string_view url);

// Percent-encodes `text` as one path segment: letters, digits, '-', '_', '.' and '~' stay as
// they are; "." and ".." are encoded too, so that they never act as dot segments.
std::string PercentEncodePathSegment(std::string_view text);
