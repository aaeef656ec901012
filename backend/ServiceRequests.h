#pragma once
// Sends a service's request with an operation bound to it. The request holds the operation only
// weakly (the operation holds the request), and the completion runs only while the service lives.
#include <memory>
#include <utility>

#include "backend/AsyncOmbrelOperation.h"
#include "backend/RequestInterfaces.h"

namespace Tavlin::Ombrel {

template <typename T, typename Completion>
std::shared_ptr<AsyncOmbrelOperation<T>> SendBoundRequest(const OnlineService& service,
                                                          IRequestManager* requests,
                                                          std::shared_ptr<Request> request,
                                                          Completion completion) {
    auto op = std::make_shared<AsyncOmbrelOperation<T>>(request);
    std::weak_ptr<AsyncOmbrelOperation<T>> weakOp = op;
    std::weak_ptr<const void> alive = service.Lifetime();
    request->SetCompleteCallback([alive, weakOp, completion = std::move(completion)](Request& r) {
        if (!alive.expired()) completion(r, weakOp.lock());
    });
    if (requests)
        requests->SendRequest(std::move(request));
    else
        request->Complete(RequestStatus(Error::ServiceUnavailable, "SERVER NOT READY!"), std::nullopt);
    return op;
}

}  // namespace Tavlin::Ombrel
