/*
 * Reads a JSON object into C++ records described by TypeInfo tables, and writes strings as JSON.
 * ReadRoot parses the text with a parser kept per thread, then ReadRecord matches keys to fields
 * and Store converts each value, the two calling each other for nested data. A value that does not
 * fit its field is skipped without failing the document, whereas going over the memory budget
 * stops the whole read. Parsed elements point into the parser's buffers, so the parser may be
 * trimmed only after the values have been copied out.
 */
#include "platform/data/Json.h"

#include <simdjson.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>

using platform::Status;

namespace json_detail {
namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// A parser keeps its buffers for the next document; after an unusually large one they are given
// back instead, so one big response does not pin its memory for the life of the thread.
constexpr std::size_t kInitialCapacity = 64u << 10;
// 4 MiB: a parser that has grown beyond this is dropped after the read, one at or below it is
// kept.
constexpr std::size_t kKeptCapacity = 4u << 20;

// Holds one thread's parser, built at the first read and again after each Trim that dropped it.
class ParserSlot {
public:
    simdjson::dom::parser* Get() {
        if (!parser) {
            // The constructor argument is the ceiling up to which the parser may grow; the
            // allocate call below sets the much smaller starting size.
            auto fresh = std::make_unique<simdjson::dom::parser>(kMaxJsonBytes);
            // The depth given here stays with the parser when it later grows its capacity.
            if (fresh->allocate(kInitialCapacity, kMaxJsonDepth) != simdjson::SUCCESS) {
                // The slot is still empty here, so the next read on this thread tries again.
                return nullptr;
            }
            parser = std::move(fresh);
        }
        return parser.get();
    }

    // Invalidates every element of the last document when it drops the parser, so it must come
    // after the last use of the root.
    void Trim() {
        if (parser && parser->capacity() > kKeptCapacity) {
            parser.reset();
        }
    }

private:
    std::unique_ptr<simdjson::dom::parser> parser;
};

// A simdjson parser cannot serve two documents at once; one per thread avoids a lock.
thread_local ParserSlot parserSlot;

// Key comparison is the reader's innermost loop; an inline word-wise compare beats a memcmp call
// for keys this short.
inline bool SameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    const char* p = a.data();
    const char* q = b.data();
    std::size_t n = a.size();
    // A 13-byte key takes one 8-byte step, one 4-byte step and one single byte. memcpy is used
    // because the texts need not be aligned for wider loads.
    for (; n >= 8; n -= 8, p += 8, q += 8) {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, p, 8);
        std::memcpy(&y, q, 8);
        if (x != y) {
            return false;
        }
    }
    if (n >= 4) {
        std::uint32_t x;
        std::uint32_t y;
        std::memcpy(&x, p, 4);
        std::memcpy(&y, q, 4);
        if (x != y) {
            return false;
        }
        n -= 4;
        p += 4;
        q += 4;
    }
    for (; n > 0; --n, ++p, ++q) {
        if (*p != *q) {
            return false;
        }
    }
    return true;
}

// Lets Store test a value before it creates a shared object. A JSON null matches no kind.
bool KindMatches(element value, const TypeInfo& type) {
    const element_type actual = value.type();
    switch (type.kind) {
        case Kind::String:
            return actual == element_type::STRING;
        case Kind::Bool:
            return actual == element_type::BOOL;
        case Kind::Integer:
            // A number written with a fraction or exponent is a double to the parser, so 3.0 does
            // not match an integer field.
            return actual == element_type::INT64 || actual == element_type::UINT64;
        case Kind::Real:
            // Whole numbers count as real too, so 3 can fill a floating-point field.
            return actual == element_type::INT64 || actual == element_type::UINT64 ||
                   actual == element_type::DOUBLE;
        case Kind::Record:
            return actual == element_type::OBJECT;
        case Kind::Array:
            return actual == element_type::ARRAY;
        case Kind::Shared:
            // A shared field takes whatever the type it points to takes.
            return KindMatches(value, *type.target);
    }
    return false;
}

// What the records of one document may still take; a read stops once it would go beyond.
class Budget {
public:
    explicit Budget(std::size_t bytes) : left(bytes) {}
    bool Take(std::size_t bytes) {
        // Once refused, every later request is refused as well. With 100 bytes left, Take(60)
        // leaves 40, Take(50) fails, and a following Take(10) fails although 10 would fit. Callers
        // up the chain can thus rely on Exceeded to stop.
        if (exceeded || bytes > left) {
            exceeded = true;
            return false;
        }
        left -= bytes;
        return true;
    }
    bool Exceeded() const { return exceeded; }

private:
    std::size_t left;
    bool exceeded = false;
};

// Texts up to this length live inside the std::string itself (libstdc++ and libc++ keep at
// least 15 bytes inline).
constexpr std::size_t kInlineText = 15;
// A make_shared block holds the two reference counts and the control block's table beside
// the object.
constexpr std::size_t kSharedOverhead = 2 * sizeof(void*);

// fresh: the field was just created, so it holds its default already and needs no reset.
bool Store(element value, const TypeInfo& type, void* field, bool fresh, Budget& budget);

// Fills the fields named in the object and leaves the others as they were. Unknown keys are
// ignored, and for a repeated key the last usable value wins.
void ReadRecord(simdjson::dom::object object, const RecordInfo& info, char* base, Budget& budget) {
    const auto& fields = info.fields;
    const std::size_t count = fields.size();
    if (count == 0) {
        return;
    }
    // Backends write keys in a stable order, usually the declaration order: start each search
    // at the field after the last match, so an ordered document costs one comparison per key.
    std::size_t next = 0;
    for (const auto [key, value] : object) {
        // With fields a, b, c and b matched last, next is 2: the key "c" is found at once and next
        // wraps to 0. An unknown key costs count comparisons and leaves next unchanged.
        std::size_t i = next;
        for (std::size_t tried = 0; tried < count; ++tried) {
            const FieldInfo& field = fields[i];
            i = (i + 1 == count) ? 0 : i + 1;
            if (SameKey(field.name, key)) {
                // The result is ignored on purpose: one unsuitable value must not cost the rest of
                // the record. fresh is false because an earlier duplicate key may have filled the
                // field already.
                Store(value, *field.type, base + field.offset, false, budget);
                next = i;
                break;
            }
        }
        if (budget.Exceeded()) {
            return;
        }
    }
}

// Converts one value according to the field's kind. False means the value was not stored; the
// array and shared cases use that to take back the element or object they had just created. A JSON
// null fails in every kind.
bool Store(element value, const TypeInfo& type, void* field, bool fresh, Budget& budget) {
    switch (type.kind) {
        case Kind::String: {
            std::string_view text;
            if (value.get_string().get(text) != simdjson::SUCCESS) {
                return false;
            }
            // Only text that needs its own heap block is charged: 15 bytes cost nothing here, 16
            // bytes cost 17 with the terminator.
            if (text.size() > kInlineText && !budget.Take(text.size() + 1)) {
                return false;
            }
            auto& out = *static_cast<std::string*>(field);
            if (out.empty()) {
                out.append(text);
            } else {
                out.assign(text);
            }
            return true;
        }
        case Kind::Bool: {
            bool flag = false;
            if (value.get_bool().get(flag) != simdjson::SUCCESS) {
                return false;
            }
            *static_cast<bool*>(field) = flag;
            return true;
        }
        case Kind::Integer:
            // simdjson reports a whole number as INT64 when it fits and as UINT64 only above that,
            // so each goes to its own setter, whose result says whether the field could take it.
            if (value.type() == element_type::INT64) {
                return type.setSigned(field, value.get_int64().value_unsafe());
            }
            if (value.type() == element_type::UINT64) {
                return type.setUnsigned(field, value.get_uint64().value_unsafe());
            }
            return false;
        case Kind::Real: {
            double number = 0;
            if (value.get_double().get(number) != simdjson::SUCCESS) {
                return false;
            }
            type.setReal(field, number);
            return true;
        }
        case Kind::Record: {
            simdjson::dom::object object;
            if (value.get_object().get(object) != simdjson::SUCCESS) {
                return false;
            }
            // Without the reset, a second value for the same key would be mixed with the fields
            // left from the first.
            if (!fresh) {
                type.reset(field);
            }
            ReadRecord(object, type.record(), static_cast<char*>(field), budget);
            return true;
        }
        case Kind::Array: {
            simdjson::dom::array array;
            if (value.get_array().get(array) != simdjson::SUCCESS) {
                return false;
            }
            // Elements replace the field's contents and are not added to them.
            type.reset(field);
            const std::size_t count = array.size();
            // Checked before the elements are allocated.
            if (count > 0 && !budget.Take(count * type.element->size)) {
                return false;
            }
            type.reserve(field, count);
            for (const element item : array) {
                void* slot = type.append(field);
                if (!Store(item, *type.element, slot, true, budget)) {
                    // Takes back the element just appended, so unsuitable items leave no default
                    // entries behind: [1, "x", 3] read into integers gives 1 and 3.
                    type.dropLast(field);
                }
                if (budget.Exceeded()) {
                    return false;
                }
            }
            return true;
        }
        case Kind::Shared: {
            // Tested before create, so a null or a value of the wrong kind leaves the field's
            // present pointer alone.
            if (!KindMatches(value, *type.target)) {
                return false;
            }
            if (!budget.Take(type.target->size + kSharedOverhead)) {
                return false;
            }
            void* target = type.create(field);
            if (!Store(value, *type.target, target, true, budget)) {
                type.reset(field);  // only a number out of an integer's range gets here
                return false;
            }
            return true;
        }
    }
    return false;
}

Status Failure(std::string error, Status::Kind kind = Status::Kind::InvalidData) {
    return Status::Failure(kind, std::move(error));
}

Status DescribeParseError(simdjson::error_code code) {
    switch (code) {
        case simdjson::DEPTH_ERROR:
            return Failure("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
        // Possible even after the size check in ReadRoot, because that check sees the original
        // text and each widened integer adds two bytes.
        case simdjson::CAPACITY:
            return Failure("JSON text too large", Status::Kind::TooLarge);
        case simdjson::EMPTY:
            return Failure("empty JSON text");
        default:
            return Failure(std::string("invalid JSON: ") + simdjson::error_message(code));
    }
}

// The text with ".0" after every integer that no 64-bit integer holds, so that the parser reads
// it as a double instead of refusing the document; none when there is no such integer.
std::optional<std::string> WidenHugeIntegers(std::string_view text) {
    std::string out;
    std::size_t copied = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so that an escaped quote does not end the string.
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) {
            continue;
        }
        const bool negative = c == '-';
        std::size_t end = negative ? i + 1 : i;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
            ++end;
        }
        const std::string_view digits = text.substr(negative ? i + 1 : i, end - i - negative);
        const bool real =
            end < text.size() && (text[end] == '.' || text[end] == 'e' || text[end] == 'E');
        // 2^64 - 1 and -2^63 are the largest magnitudes an integer field can be given.
        const std::string_view largest = negative ? "9223372036854775808" : "18446744073709551615";
        // For equal lengths, comparing the digits as text gives the numeric order.
        // 18446744073709551615 is left alone, while 18446744073709551616 counts as huge. A leading
        // zero is not valid JSON and is left for the parser to refuse.
        const bool huge = !digits.empty() && digits.front() != '0' &&
                          (digits.size() > largest.size() ||
                           (digits.size() == largest.size() && digits > largest));
        if (!real && huge) {
            out.append(text.substr(copied, end - copied));
            out.append(".0");
            copied = end;
        }
        i = end - 1;
    }
    // Every insertion sets copied to a position after at least one digit, so 0 can only mean that
    // nothing was inserted.
    if (copied == 0) {
        return std::nullopt;
    }
    out.append(text.substr(copied));
    return out;
}

Status ReadParsed(simdjson::dom::element root, const TypeInfo& type, void* out,
                  const JsonLimits& limits) {
    simdjson::dom::object object;
    if (root.get_object().get(object) != simdjson::SUCCESS) {
        return Failure("JSON root is not an object");
    }
    Budget budget(limits.maxRecordBytes);
    // The record is not reset beforehand: fields that the document lacks keep the values the
    // caller put there.
    ReadRecord(object, type.record(), static_cast<char*>(out), budget);
    if (budget.Exceeded()) {
        type.reset(out);  // gives back what was read so far
        return Failure(
            "JSON records would take more than " + std::to_string(limits.maxRecordBytes) + " bytes",
            Status::Kind::TooLarge);
    }
    return {};
}

}  // namespace

// Parses the text and fills the record at out, turning parse errors and failed allocations into a
// Status. Unsuitable values inside an otherwise valid document do not show in the result.
Status ReadRoot(std::string_view text, const TypeInfo& type, void* out, const JsonLimits& limits) {
    if (text.size() > kMaxJsonBytes) {
        return Failure("JSON text too large: " + std::to_string(text.size()) + " bytes",
                       Status::Kind::TooLarge);
    }
    try {
        simdjson::dom::parser* parser = parserSlot.Get();
        if (parser == nullptr) {
            return Failure("out of memory while reading JSON", Status::Kind::TooLarge);
        }
        element root;
        auto code = parser->parse(text.data(), text.size()).get(root);
        // The text is scanned for huge integers only after the parser has refused a number, so
        // ordinary documents do not pay for it. A widened value is a double: a real field takes it
        // rounded, an integer field keeps what it had.
        if (code == simdjson::NUMBER_ERROR) {
            if (std::optional<std::string> widened = WidenHugeIntegers(text)) {
                code = parser->parse(widened->data(), widened->size()).get(root);
            }
        }
        if (code != simdjson::SUCCESS) {
            parserSlot.Trim();
            return DescribeParseError(code);
        }
        Status result = ReadParsed(root, type, out, limits);
        // The records hold their own copies by now, so the parser's buffers may go.
        parserSlot.Trim();
        return result;
    } catch (const std::bad_alloc&) {
        parserSlot.Trim();
        return Failure("out of memory while reading JSON", Status::Kind::TooLarge);
    }
}

}  // namespace json_detail

// Appends the text in quotes, escaping what JSON does not allow inside a string. What out already
// holds is kept, so a document can be built up piece by piece.
void AppendJsonString(std::string& out, std::string_view text) {
    out += '"';
    // Unsigned, so that UTF-8 bytes from 0x80 up are not taken for negative values below 0x20;
    // they are copied unchanged.
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}
