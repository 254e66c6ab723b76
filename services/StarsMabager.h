#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/JsonFwd.h"
#include "services/ManagerBase.h"

// The client of the shop server's JSON endpoints, one instance for the run. Each request method
// builds its endpoint's URL on the shop's base address (query values escaped as components), sends
// it as a GET through the request layer and reports success with the decoded reply (null for a bare
// "true") or failure with nothing. Callbacks run on the main thread.
class StarsMabager : public ManagerBase {
public:
    using Success = std::function<void(const Json& result)>;
    using Failure = std::function<void()>;

    static std::shared_ptr<StarsMabager> shareInstance();

    // Star names by index letter.
    std::shared_ptr<HttpRequestOperation> getStarsFirstNamesuccess(Success success, Failure failure);
    std::shared_ptr<HttpRequestOperation> getStarsNameWithFName(const std::string& letter, Success success, Failure failure);
    // One page of 12 frames of a category; `page` counts pages from 0 and is sent as it is.
    std::shared_ptr<HttpRequestOperation> getGlassListWithPageNum(int page, const std::string& titStr, Success success, Failure failure);
    std::shared_ptr<HttpRequestOperation> getCategorySuccess(Success success, Failure failure);
    std::shared_ptr<HttpRequestOperation> getPhotolistWithKName(const std::string& name, Success success, Failure failure);
    std::shared_ptr<HttpRequestOperation> getFaceAPIKEYsuccess(Success success, Failure failure);
    // The share text, from the shop's bare domain.
    std::shared_ptr<HttpRequestOperation> getShareContent(Success success, Failure failure);

private:
    StarsMabager() = default;
    std::shared_ptr<HttpRequestOperation> send(const std::string& url, Success success, Failure failure);
};
