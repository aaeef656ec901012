#pragma once
// An engine with the Java plug-in stand-ins, a loopback fake backend, and a network clock the
// test steps; settings that point at the fake with obviously fake keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backend/BackendSettings.h"
#include "core/storage/KeyValueStorage.h"
#include "engine/Http.h"
#include "engine/JavaBridge.h"
#include "platform/BridgePlugins.h"
#include "support/EngineFixture.h"
#include "support/FakeBackend.h"

namespace hftest {

class BackendFixture : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        plugins = hf::platform::BridgePlugins::install(engine::JavaBridge::current());
        clock = std::make_shared<engine::SteppedRealTime>(1.0);
        engine::HttpService::current().setRealTimeSource(clock);
        configureStorage();
    }
    void TearDown() override {
        hf::backend::BackendSettings::SetCurrent(std::nullopt);
        disposeStorage();
        Tavlin::Core::Storage::KeyValueStorage::Configure({});
        EngineFixture::TearDown();
    }

    // The services keep their copies in the key-value storage, here in the test's folder.
    void configureStorage() {
        Tavlin::Core::Storage::KeyValueStorageConfig config;
        config.persistentDataPath = (dir_.path() / "storage").string();
        Tavlin::Core::Storage::KeyValueStorage::Configure(config);
    }
    // The next use replays the file, as after an app restart.
    static void disposeStorage() {
        if (Tavlin::Core::Storage::KeyValueStorage::HasInstance())
            Tavlin::Core::Storage::KeyValueStorage::Instance().Dispose();
    }

    // Settings for the fake: the handshake at /base, plain http to loopback allowed.
    hf::backend::BackendSettings fakeSettings() const {
        hf::backend::BackendSettings s;
        s.serverUrl = backend.url() + "/base";
        s.libraryAppKey = "test-app-key";
        for (int i = 1; i <= 20; ++i) s.librarySecret.push_back(std::uint8_t(i));
        for (int i = 0; i < 16; ++i) s.libraryControl[std::size_t(i)] = std::uint8_t(0xA0 + i);
        s.allowInsecureLoopback = true;
        s.upgradeTitle = "Update";
        s.upgradeBody = "A new version is out";
        s.upgradeButton = "OK";
        s.upgradeUrl = "https://store.example.test/hollowfield";
        return s;
    }
    std::string handshakeReply(const std::string& address) const {
        return R"({"address":")" + address + R"("})";
    }
    bool pump(const std::function<bool()>& pred) { return pumpUntil(eng(), pred); }
    // A few frames with the network given time to move.
    void settle(int frames = 20) {
        for (int i = 0; i < frames; ++i) {
            eng().step();
            engine::HttpService::current().waitForActivity(2);
        }
    }

    FakeBackend backend;
    std::shared_ptr<hf::platform::BridgePlugins> plugins;
    std::shared_ptr<engine::SteppedRealTime> clock;
};

}  // namespace hftest
