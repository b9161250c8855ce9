// URL pieces built from data.
#pragma once

#include <string>
#include <string_view>

// Percent-encodes `text` as one path segment: letters, digits, '-', '_', '.' and '~' stay as
// they are; "." and ".." are encoded too, so that they never act as dot segments.
std::string PercentEncodePathSegment(std::string_view text);
