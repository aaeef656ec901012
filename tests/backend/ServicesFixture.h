#pragma once
// A connection manager with its eleven services, handshaken with the loopback fake, and readers
// for what the fake received.
#include <memory>
#include <string>
#include <vector>

#include "backend/BackendFixture.h"
#include "backend/OmbrelManager.h"
#include "core/bridges/NetworkState.h"
#include "core/util/Json.h"
#include "engine/Object.h"

namespace hftest {

class ServicesFixture : public BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        backend.reply("/base/handshake", {200, handshakeReply(backend.url() + "/api")});
        startManager();
    }

    // A manager on its own object; online and ready unless told otherwise.
    Tavlin::Ombrel::OmbrelManager& startManager(bool online = true) {
        Tavlin::Core::NetworkState::Instance()->SetNetworkState(
            online ? Tavlin::Core::NetworkStatus::Online : Tavlin::Core::NetworkStatus::Offline);
        hf::backend::BackendSettings::SetCurrent(fakeSettings());
        manager = &engine::GameObject::create("OmbrelRoot").addComponent<Tavlin::Ombrel::OmbrelManager>();
        if (online) {
            EXPECT_TRUE(pump([&] { return manager->IsReady(); }));
        }
        return *manager;
    }
    // A new engine on the same folder, the storage replayed, a manager that never connects.
    Tavlin::Ombrel::OmbrelManager& restartOffline() {
        manager = nullptr;
        disposeStorage();
        makeEngine();
        plugins = hf::platform::BridgePlugins::install(engine::JavaBridge::current());
        engine::HttpService::current().setRealTimeSource(clock);
        configureStorage();
        return startManager(false);
    }

    template <typename T>
    std::shared_ptr<T> service() const {
        return manager->GetService<T>();
    }

    // The "msg" of every request the fake received on the path, in arrival order.
    std::vector<hf::VariantDict> messages(const std::string& path) const {
        std::vector<hf::VariantDict> out;
        for (const auto& r : backend.requests()) {
            if (r.path != path) continue;
            const hf::Variant envelope = Tavlin::Core::Json::Deserialize(r.body);
            const hf::Variant* msg = envelope.getDict() ? envelope.getDict()->find("msg") : nullptr;
            out.push_back(msg && msg->isDict() ? msg->asDict() : hf::VariantDict{});
        }
        return out;
    }
    hf::VariantDict lastMessage(const std::string& path) const {
        auto all = messages(path);
        return all.empty() ? hf::VariantDict{} : all.back();
    }
    static std::string json(const hf::Variant& v) { return Tavlin::Core::Json::Serialize(v); }
    static std::string json(const hf::VariantDict& d) {
        return Tavlin::Core::Json::Serialize(hf::Variant(d));
    }

    Tavlin::Ombrel::OmbrelManager* manager = nullptr;
};

}  // namespace hftest
