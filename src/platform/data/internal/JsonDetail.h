// The JSON reader's machinery: field tables built at compile time from a record's Fields(), so
// that the walker in Json.cpp needs no templates. Only Json.h includes this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace platform {
struct Status;
}
struct JsonLimits;

namespace json_detail {

enum class Kind : std::uint8_t { String, Bool, Integer, Real, Record, Array, Shared };

struct RecordInfo;

// How to store one C++ type; built at compile time, so the walker in Json.cpp needs no templates.
struct TypeInfo {
    Kind kind;
    std::size_t size = 0;  // sizeof the C++ type, for the records' memory bound
    // Integer: store a value when it fits, reporting whether it did.
    bool (*setSigned)(void* field, std::int64_t value) = nullptr;
    bool (*setUnsigned)(void* field, std::uint64_t value) = nullptr;
    // Real.
    void (*setReal)(void* field, double value) = nullptr;
    // Record: its field table, looked up at read time so records may refer to themselves.
    const RecordInfo& (*record)() = nullptr;
    // Record, Array, Shared: back to the empty value before a (repeated) key is read.
    void (*reset)(void* field) = nullptr;
    // Array: element type and the operations on the vector.
    const TypeInfo* element = nullptr;
    void (*reserve)(void* vec, std::size_t count) = nullptr;
    void* (*append)(void* vec) = nullptr;
    void (*dropLast)(void* vec) = nullptr;
    // Shared: the pointee type; create() makes a new pointee, stores it and returns it.
    const TypeInfo* target = nullptr;
    void* (*create)(void* ptr) = nullptr;
};

struct FieldInfo {
    std::string_view name;
    std::ptrdiff_t offset;  // from the start of the record
    const TypeInfo* type;
};

struct RecordInfo {
    std::vector<FieldInfo> fields;
};

template <class T>
struct IsVector : std::false_type {};
template <class E, class A>
struct IsVector<std::vector<E, A>> : std::true_type {};

template <class T>
struct IsShared : std::false_type {};
template <class P>
struct IsShared<std::shared_ptr<P>> : std::true_type {};

struct AnyVisitor {
    template <class F>
    void operator()(std::string_view, F&) {}
};

template <class T>
concept Record = std::is_class_v<T> && requires(T& t, AnyVisitor& v) {
    t.Fields(v);
};

template <class T>
const RecordInfo& RecordInfoFor();

template <class T>
constexpr TypeInfo MakeTypeInfo();

template <class T>
inline constexpr TypeInfo kTypeInfo = MakeTypeInfo<T>();

template <class T>
constexpr TypeInfo MakeTypeInfo() {
    TypeInfo info{};
    info.size = sizeof(T);
    if constexpr (std::is_same_v<T, std::string>) {
        info.kind = Kind::String;
    } else if constexpr (std::is_same_v<T, bool>) {
        info.kind = Kind::Bool;
    } else if constexpr (std::is_integral_v<T>) {
        info.kind = Kind::Integer;
        info.setSigned = +[](void* field, std::int64_t value) {
            if (!std::in_range<T>(value)) {
                return false;
            }
            *static_cast<T*>(field) = static_cast<T>(value);
            return true;
        };
        info.setUnsigned = +[](void* field, std::uint64_t value) {
            if (!std::in_range<T>(value)) {
                return false;
            }
            *static_cast<T*>(field) = static_cast<T>(value);
            return true;
        };
    } else if constexpr (std::is_floating_point_v<T>) {
        info.kind = Kind::Real;
        info.setReal =
            +[](void* field, double value) { *static_cast<T*>(field) = static_cast<T>(value); };
    } else if constexpr (IsVector<T>::value) {
        using E = typename T::value_type;
        info.kind = Kind::Array;
        info.element = &kTypeInfo<E>;
        info.reset = +[](void* vec) { static_cast<T*>(vec)->clear(); };
        info.reserve = +[](void* vec, std::size_t count) { static_cast<T*>(vec)->reserve(count); };
        info.append = +[](void* vec) -> void* { return &static_cast<T*>(vec)->emplace_back(); };
        info.dropLast = +[](void* vec) { static_cast<T*>(vec)->pop_back(); };
    } else if constexpr (IsShared<T>::value) {
        using P = typename T::element_type;
        info.kind = Kind::Shared;
        info.target = &kTypeInfo<P>;
        info.reset = +[](void* ptr) { static_cast<T*>(ptr)->reset(); };
        info.create = +[](void* ptr) -> void* {
            auto& slot = *static_cast<T*>(ptr);
            slot = std::make_shared<P>();
            return slot.get();
        };
    } else if constexpr (Record<T>) {
        info.kind = Kind::Record;
        info.record = &RecordInfoFor<T>;
        info.reset = +[](void* rec) { *static_cast<T*>(rec) = T{}; };
    } else {
        static_assert(Record<T>, "ReadJson: unsupported field type");
    }
    return info;
}

// Collects a record's field table from one probe object.
struct FieldCollector {
    const char* base;
    RecordInfo* info;

    template <class F>
    void operator()(std::string_view name, F& field) {
        info->fields.push_back(
            {name, reinterpret_cast<const char*>(&field) - base, &kTypeInfo<std::remove_cv_t<F>>});
    }
};

template <class T>
const RecordInfo& RecordInfoFor() {
    static const RecordInfo info = [] {
        RecordInfo collected;
        T probe{};
        FieldCollector collector{reinterpret_cast<const char*>(&probe), &collected};
        probe.Fields(collector);
        return collected;
    }();
    return info;
}

platform::Status ReadRoot(std::string_view text, const TypeInfo& type, void* out,
                          const JsonLimits& limits);

}  // namespace json_detail
