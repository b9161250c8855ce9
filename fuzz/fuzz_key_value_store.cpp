// The key-value store on hostile keys and values (image ids from the backend become its keys):
// a run of set, read, delete and reopen steps checked against a plain map. Every key the store
// accepts comes back exactly, byte for byte, with exactly its value; every key it refuses (empty,
// too long, with a NUL) is never stored; nothing a caller passes makes the store damaged.
//
// Input: steps of [operation byte][key length, 2 bytes][key bytes][value, 4 bytes]; a step cut
// short by the end of the input takes what is there.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>

#include "FuzzSupport.h"
#include "platform/data/KeyValueStore.h"
#include "platform/engine/Log.h"

namespace {

namespace fs = std::filesystem;

struct Reader {
    const std::uint8_t* data;
    std::size_t size;

    bool Empty() const { return size == 0; }
    std::uint8_t Byte() {
        if (size == 0) {
            return 0;
        }
        --size;
        return *data++;
    }
    std::string Bytes(std::size_t n) {
        n = std::min(n, size);
        std::string text(reinterpret_cast<const char*>(data), n);
        data += n;
        size -= n;
        return text;
    }
};

// One folder per fuzzing process, removed when it ends; plain storage, so that it is still
// there when the exit handler runs.
char folder[4096];
KeyValueStore* store = nullptr;

void RemoveFolder() {
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string pattern = (fs::temp_directory_path() / "klo-fuzz-kv-XXXXXX").string();
    if (pattern.size() >= sizeof folder) {
        std::abort();
    }
    std::memcpy(folder, pattern.c_str(), pattern.size() + 1);
    if (!mkdtemp(folder)) {
        std::abort();
    }
    std::atexit(RemoveFolder);
    // Reachable until the end, never destroyed: the folder goes first.
    store = new KeyValueStore(fs::path(folder) / KeyValueStore::kFileName);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Log::Clear();
    KLO_FUZZ_CHECK(store->DeleteAll());
    std::map<std::string, std::int32_t> model;
    Reader in{data, size};
    while (!in.Empty()) {
        const std::uint8_t operation = in.Byte() % 5;
        // Lengths reach a little past the longest key the store takes.
        const std::size_t length =
            (in.Byte() | (std::size_t{in.Byte()} << 8)) % (KeyValueStore::kMaxKeyBytes + 9);
        const std::string key = in.Bytes(length);
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) {
            bits |= std::uint32_t{in.Byte()} << (8 * i);
        }
        std::int32_t value;
        std::memcpy(&value, &bits, sizeof value);

        const bool valid = KeyValueStore::IsValidKey(key);
        KLO_FUZZ_CHECK(valid == (!key.empty() && key.size() <= KeyValueStore::kMaxKeyBytes &&
                                 key.find('\0') == std::string::npos));
        const auto found = model.find(key);
        switch (operation) {
            case 0:
                KLO_FUZZ_CHECK(store->SetInt(key, value) == valid);
                if (valid) {
                    model[key] = value;
                }
                break;
            case 1:
                KLO_FUZZ_CHECK(store->GetInt(key) ==
                               (found == model.end() ? std::nullopt
                                                     : std::optional<std::int32_t>(found->second)));
                break;
            case 2:
                KLO_FUZZ_CHECK(store->HasKey(key) == (found != model.end()));
                break;
            case 3:
                KLO_FUZZ_CHECK(store->DeleteKey(key) == valid);
                model.erase(key);
                break;
            default:
                // What a later run finds.
                store->Close();
                break;
        }
    }
    for (const auto& [key, value] : model) {
        KLO_FUZZ_CHECK(store->GetInt(key) == value);
    }
    std::error_code ec;
    KLO_FUZZ_CHECK(!fs::exists(store->File().string() + ".corrupt", ec));
    return 0;
}
