#include "platform/net/HttpRequest.h"

#include "platform/net/internal/HttpClientCore.h"

HttpRequest::HttpRequest(std::string requestUrl, bool isPicture)
    : url(std::move(requestUrl)), picture(isPicture) {}

HttpRequest::~HttpRequest() {
    if (!IsDone()) {
        if (auto core = owner.lock()) {
            core->Abandon(transferId);
        }
    }
}
