/*
 * Destroying an unfinished handle abandons its transfer; the weak owner makes this a no-op once
 * the client core is gone.
 */
#include "platform/net/HttpRequest.h"

#include "platform/net/internal/HttpClientCore.h"

HttpRequest::HttpRequest(std::string requestUrl) : url(std::move(requestUrl)) {}

HttpRequest::~HttpRequest() {
    if (!IsDone()) {
        if (auto core = owner.lock()) {
            core->Abandon(transferId);
        }
    }
}
