#pragma once
// The awaitable result of a service operation: the request it waits on (none for operations of
// several steps) and the typed result the service takes out of the reply.
#include <memory>
#include <utility>

#include "backend/Request.h"
#include "engine/Routine.h"

namespace Tavlin::Ombrel {

template <typename T>
class AsyncOmbrelOperation {
  public:
    explicit AsyncOmbrelOperation(std::shared_ptr<Request> request = nullptr)
        : m_ombrelRequest(std::move(request)) {}

    const std::shared_ptr<Request>& GetRequest() const { return m_ombrelRequest; }
    // Overwrites Data when called again.
    void Complete(T data) {
        Data = std::move(data);
        IsComplete = true;
    }
    bool IsSuccessful() const { return IsComplete && (!m_ombrelRequest || m_ombrelRequest->IsSuccessful()); }

    // Ends on the first step at which the operation is complete, else yields a frame.
    static engine::Routine Wait(std::shared_ptr<AsyncOmbrelOperation> op) {
        while (!op->IsComplete) co_await engine::nextFrame();
    }

    bool IsComplete = false;
    T Data{};

  private:
    std::shared_ptr<Request> m_ombrelRequest;
};

}  // namespace Tavlin::Ombrel
