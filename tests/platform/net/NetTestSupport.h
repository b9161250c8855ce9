// Drives a client the way the frame loop does until requests finish, with a wall-clock bound
// so that a broken transfer fails the test instead of hanging it.
#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include "platform/net/HttpClient.h"

namespace nettest {

inline bool AllDone(const std::vector<std::shared_ptr<HttpRequest>>& requests) {
    for (const auto& request : requests) {
        if (!request->IsDone()) {
            return false;
        }
    }
    return true;
}

inline bool Settle(HttpClient& client, const std::vector<std::shared_ptr<HttpRequest>>& requests,
                   std::chrono::seconds bound = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!AllDone(requests) && std::chrono::steady_clock::now() < deadline) {
        client.Poll();
        if (!AllDone(requests)) {
            client.WaitForActivity(50);
        }
    }
    return AllDone(requests);
}

inline bool Settle(HttpClient& client, const std::shared_ptr<HttpRequest>& request) {
    return Settle(client, std::vector{request});
}

}  // namespace nettest
