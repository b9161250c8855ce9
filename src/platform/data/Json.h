// Reads a JSON document into plain records whose fields carry the names of the JSON keys.
//
// A record lists the fields the reader fills, with the key each one is read from:
//
//   struct Player {
//       std::string player_name;
//       std::int32_t goals = 0;
//       TexturePtr photo;  // filled at run time: not listed
//       template <class V> void Fields(V& v) {
//           v("player_name", player_name);
//           v("goals", goals);
//       }
//   };
//
//   Player player;
//   if (platform::Status r = ReadJson(body, player); !r) Log(r.message);
//
// Field types: std::string, bool, integers, float/double, records, std::vector<T> and
// std::shared_ptr<T> of any of these (a shared_ptr is created when its key holds a value of the
// right kind, and stays null otherwise).
//
// Rules, so that a backend that changes shape degrades instead of failing:
//  - a missing key, a null, or a value of another kind leaves the field as it was (its default);
//    an integer field also keeps its value for a number out of its range or with a fraction;
//  - keys that name no field are ignored;
//  - array elements of the wrong kind (null included) are skipped, so vectors of shared_ptr never
//    hold null and the remaining elements keep their order;
//  - a nested record, vector or shared_ptr whose key is present is read afresh, so for a
//    repeated key the last occurrence wins.
//  - an integer beyond 64 bits is read as a double: a real field gets it, an integer field
//    keeps its default;
//  - the records a document creates (vector elements, shared records, texts too long to be kept
//    inline) may take at most JsonLimits::maxRecordBytes together, so a small document of many
//    empty objects cannot take a thousand times its size.
// The whole text must be valid JSON (UTF-8, no trailing content, reals within the range of a
// double), at most kMaxJsonBytes long and at most kMaxJsonDepth levels deep counting the root,
// with an object at its root, and its records within their limit; otherwise the record is left
// as it was (at most reset to its default) and the status carries the reason (too large, or invalid
// data). Nothing is thrown. Each thread reuses its own parser, so reads on different threads are
// independent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/data/internal/JsonDetail.h"
#include "platform/engine/Status.h"

inline constexpr std::size_t kMaxJsonBytes = 32u << 20;
inline constexpr std::size_t kMaxJsonDepth = 64;
inline constexpr std::size_t kMaxJsonRecordBytes = 64u << 20;

struct JsonLimits {
    std::size_t maxRecordBytes = kMaxJsonRecordBytes;
};

// Appends `text` as a JSON string literal (quoted, with the characters JSON needs escaped).
void AppendJsonString(std::string& out, std::string_view text);

template <json_detail::Record T>
platform::Status ReadJson(std::string_view text, T& out, const JsonLimits& limits = {}) {
    return json_detail::ReadRoot(text, json_detail::kTypeInfo<T>, &out, limits);
}
