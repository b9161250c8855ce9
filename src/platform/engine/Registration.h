// Registrations that end themselves: adding a frame-start hook or a log sink hands out a
// Registration, and the hook or sink is removed when that goes out of scope (or at Reset()).
// It remembers the list it was added to (that engine's hooks, the log of the context that was
// current then), so it removes from that list whatever is current when it ends, and does
// nothing once the list itself is gone.
//
//   Registration hook = engine.AddFrameStartHook([this] { Advance(); });
//   Registration sink = Log::AddSink([this](const LogLine& line) { Say(line); });
//   hook.Reset();                    // removed now; the destructor then does nothing
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class [[nodiscard]] Registration {
public:
    Registration() = default;
    explicit Registration(std::function<void()> removal) : remove(std::move(removal)) {}
    ~Registration() { Reset(); }
    Registration(Registration&& other) noexcept : remove(std::exchange(other.remove, nullptr)) {}
    Registration& operator=(Registration&& other) noexcept {
        if (this != &other) {
            Reset();
            remove = std::exchange(other.remove, nullptr);
        }
        return *this;
    }
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

    void Reset() {
        if (auto r = std::exchange(remove, nullptr)) {
            r();
        }
    }
    bool Registered() const { return static_cast<bool>(remove); }

private:
    std::function<void()> remove;
};

// The list behind registrations: entries in the order they were added (ids only grow), each
// removed by the Registration that Add returned.
template <class F>
class Registrations {
public:
    using Entries = std::vector<std::pair<int, F>>;

    Registration Add(F entry) {
        const int id = nextId++;
        entries->emplace_back(id, std::move(entry));
        return Registration([list = std::weak_ptr<Entries>(entries), id] {
            if (auto alive = list.lock()) {
                std::erase_if(*alive, [id](const auto& e) { return e.first == id; });
            }
        });
    }
    // Calls each entry in the order they were added. An entry may add or end registrations
    // meanwhile: one added is called in the same pass, one ended is not, and none is skipped.
    template <class Call>
    void ForEach(Call&& call) const {
        int last = 0;
        for (;;) {
            const auto next = std::find_if(entries->begin(), entries->end(),
                                           [last](const auto& e) { return e.first > last; });
            if (next == entries->end()) {
                return;
            }
            last = next->first;
            F entry = next->second;  // the registration may end inside the call
            call(entry);
        }
    }
    // A copy of the entries, for a caller that must not see changes made while it calls them.
    std::vector<F> Snapshot() const {
        std::vector<F> copy;
        copy.reserve(entries->size());
        for (const auto& e : *entries) {
            copy.push_back(e.second);
        }
        return copy;
    }

private:
    std::shared_ptr<Entries> entries = std::make_shared<Entries>();
    int nextId = 1;
};
