#pragma once
// The interfaces through which services and requests meet: sending (IRequestManager), the
// error-handler registry (IRequestErrorHandler) and the service registry (IOnlineServiceManager).
#include <memory>
#include <string>
#include <vector>

#include "backend/Request.h"

namespace Tavlin::Ombrel {

class OnlineService;

class IRequestManager {
  public:
    virtual ~IRequestManager() = default;
    virtual bool IsReady() const = 0;
    virtual float RequestTimeout() const = 0;
    virtual void SetRequestTimeout(float seconds) = 0;
    virtual void SendRequest(std::shared_ptr<Request> request) = 0;
    virtual void UpdateRequests() = 0;
    virtual void SetLanguageAcceptHeader(const std::string& content) = 0;
};

class IRequestErrorHandler {
  public:
    virtual ~IRequestErrorHandler() = default;
    virtual void HandleErrors(Request& request) = 0;
    virtual void AddErrorHandler(Error code, HandleRequestError handler) = 0;
    virtual void AddErrorHandler(int httpStatusCode, HandleRequestError handler) = 0;
    virtual void RemoveErrorHandler(Error code, const HandleRequestError& handler) = 0;
    virtual void RemoveErrorHandler(int httpStatusCode, const HandleRequestError& handler) = 0;
};

class IOnlineServiceManager {
  public:
    virtual ~IOnlineServiceManager() = default;
    // The registry in registration order.
    virtual const std::vector<std::shared_ptr<OnlineService>>& Services() const = 0;
    virtual void AddServiceObject(std::shared_ptr<OnlineService> service) = 0;

    // The first registered service that is a T; none if there is none.
    template <typename T>
    std::shared_ptr<T> GetService() const {
        for (const auto& s : Services())
            if (auto t = std::dynamic_pointer_cast<T>(s)) return t;
        return nullptr;
    }
    template <typename T>
    void AddService(std::shared_ptr<T> service) {
        AddServiceObject(std::move(service));
    }
};

// Base of the library's online services.
class OnlineService {
  public:
    virtual ~OnlineService() = default;
    virtual void Start(IRequestManager& requestManager, IOnlineServiceManager& serviceManager) {
        (void)serviceManager;
        m_requestManager = &requestManager;
    }
    // Expires with the service: replies and events that come later check it first.
    std::weak_ptr<const void> Lifetime() const { return m_lifetime; }

  protected:
    IRequestManager* m_requestManager = nullptr;

  private:
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
};

}  // namespace Tavlin::Ombrel
