#pragma once
// The game's backend client booted on an app root against the loopback fake, logged in through
// its own chain; helpers to put messages in the fake's inbox.
#include <string>
#include <vector>

#include "backend/BackendFixture.h"
#include "backend/OmbrelManager.h"
#include "backend/OmbrelMessage.h"
#include "backend/Zentro.h"
#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/bridges/NetworkState.h"
#include "run/HeadlessRun.h"

namespace hftest {

class ZentroFixture : public BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        backend.serveServices();
        backend.serveZentro();
        backend.reply("/api/handshake", {200, handshakeReply(backend.url() + "/api")});
    }
    static constexpr const char* kZentroKey = "fake-zentro-key";
    static constexpr const char* kZentroSecret = "fake-zentro-secret";

    // Boots the app root with settings for the fake or with none, on the given network.
    void boot(bool configured = true,
              Tavlin::Core::NetworkStatus network = Tavlin::Core::NetworkStatus::Online) {
        Tavlin::Core::NetworkState::Instance()->SetNetworkState(network);
        if (configured) {
            hf::backend::BackendSettings s = fakeSettings();
            s.zentroUrl = backend.url() + "/zentro/";
            s.zentroAppKey = kZentroKey;
            s.zentroAppSecret = kZentroSecret;
            hf::backend::BackendSettings::SetCurrent(s);
        }
        root = &hf::run::ensureAppRoot();
        z = hf::core::manager<Zentro>(*root);
        ASSERT_NE(z, nullptr);
    }
    // Logged in, with the first inbox load read.
    bool loggedIn() {
        return pump([&] { return z->ZentroLoggedIn() && z->lastInboxCount.has_value(); });
    }
    // The inbox answers these entries (JSON object texts) from now on.
    void inbox(const std::vector<std::string>& entries) { backend.serveInbox(entries); }
    // One entry: type, data members (a JSON object text), expiry and more members.
    static std::string entry(const std::string& guid, int type, const std::string& data = "{}",
                             long long expires = 4102444800000LL, const std::string& more = "") {
        return R"({"guid":")" + guid + R"(","type":)" + std::to_string(type) + R"(,"expires":)" +
               std::to_string(expires) + R"(,"data":)" + data + more + "}";
    }
    // Runs one full inbox load and waits for it.
    bool reload() {
        z->LoadMessages();
        const auto load = z->inboxLoad;
        return pump([&] { return load->IsComplete; });
    }

    Hollowfield* root = nullptr;
    Zentro* z = nullptr;
};

}  // namespace hftest
