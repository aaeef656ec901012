/*
 * Gives the analytics tests a started engine and ways to watch what analytics sends. SetUp
 * registers the engagement content first, because makeShippedAnalytics instantiates a template
 * from it. A test then builds its Analytics object, either with its own provider list or from that
 * template, and checks the result through the shared call list or the accessors for the platform
 * services. Providers and fixture hold the same list, so the order of calls across several
 * providers can be compared as one sequence.
 */
#pragma once
// An engine with the engagement content registered and an "Analytics" object whose providers
// each test chooses.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engagement/Content.h"
#include "engagement/analytics/Analytics.h"
#include "engine/Engine.h"
#include "platform/AnalyticsServices.h"
#include "support/EngineFixture.h"

namespace hftest {

// Records the calls it gets into a shared list; throws from Send when asked.
class ScriptedProvider : public Tavlin::Analytics::AnalyticsProvider {
    HF_CONFIG_TYPE("Tests.ScriptedProvider")

  public:
    ScriptedProvider(std::string t, std::shared_ptr<std::vector<std::string>> l)
        : tag(std::move(t)), log(std::move(l)) {}
    void ResumeSession() override { log->push_back(tag + ":resume"); }
    void PauseSession() override { log->push_back(tag + ":pause"); }
    // The call is recorded before the throw, so a test still sees that a failing provider was
    // reached.
    void Send(const Tavlin::Analytics::AnalyticEvent& e) override {
        log->push_back(tag + ":" + e.Name);
        if (throwOnSend) throw std::runtime_error("provider failed");
    }
    void MonetisationEvent(const std::string& type, float, const std::string&, const std::string&, int,
                           const Tavlin::Analytics::TransactionData* data) override {
        log->push_back(tag + ":purchase " + type);
        // A copy is kept because the pointer belongs to the caller; a null one resets the value
        // left by an earlier purchase.
        lastTransaction = data ? std::optional(*data) : std::nullopt;
    }
    void SetUserID(std::int64_t id) override { log->push_back(tag + ":user " + std::to_string(id)); }

    std::string tag;
    std::shared_ptr<std::vector<std::string>> log;
    bool throwOnSend = false;
    std::optional<Tavlin::Analytics::TransactionData> lastTransaction;
};

class AnalyticsFixture : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        hf::engagement::registerContent(eng());
    }

    Tavlin::Analytics::Analytics& makeAnalytics(
        std::vector<std::shared_ptr<Tavlin::Analytics::AnalyticsProvider>> p) {
        // Providers are set after the component is added, so anything the component does while
        // being added does not see them yet.
        auto& a = engine::GameObject::create("Analytics").addComponent<Tavlin::Analytics::Analytics>();
        a.Providers = std::move(p);
        return a;
    }
    // The providers the boot scene uses, on the Analytics object.
    Tavlin::Analytics::Analytics& makeShippedAnalytics() {
        engine::GameObject* go = eng().instantiate(std::string(hf::engagement::kAnalyticsTemplate));
        return *go->getComponent<Tavlin::Analytics::Analytics>();
    }

    static hf::platform::EngineAnalyticsService& engineSdk() {
        return hf::platform::EngineAnalyticsService::current();
    }
    static hf::platform::AppAnalyticsSdk& appSdk() { return hf::platform::AppAnalyticsSdk::current(); }
    static hf::platform::CloudAnalyticsSdk& cloudSdk() { return hf::platform::CloudAnalyticsSdk::current(); }
    static hf::platform::AnalyticsOutbox& outbox() { return hf::platform::AnalyticsOutbox::current(); }

    // Shared ownership keeps the list alive for providers that the engine's objects still hold.
    std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
};

}  // namespace hftest
