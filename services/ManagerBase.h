#pragma once

#include <memory>

#include "services/HttpRequest.h"

// Base of the shop server's API clients: owns the request layer that all their requests go through
// (a layer of its own, not the process-wide defaultClient).
class ManagerBase {
public:
    virtual ~ManagerBase() = default;

    // A placeholder for subclasses: the base has no shared instance.
    static std::shared_ptr<ManagerBase> shareInstance() { return nullptr; }

    [[nodiscard]] const std::shared_ptr<HttpRequest>& httpRequest() const { return m_httpRequest; }
    void setHttpRequest(std::shared_ptr<HttpRequest> httpRequest) { m_httpRequest = std::move(httpRequest); }

protected:
    ManagerBase() : m_httpRequest(HttpRequest::create()) { }

private:
    std::shared_ptr<HttpRequest> m_httpRequest;
};
