#pragma once
// A booted app root whose purchase manager talks to the billing stand-in, with a signing key
// pair of the test's own in the data dir. restart() starts the app again on the same device.
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <string>

#include "core/Content.h"
#include "core/Hollowfield.h"
#include "engine/Files.h"
#include "engine/JavaBridge.h"
#include "platform/BillingStandIn.h"
#include "run/HeadlessRun.h"
#include "store/Money.h"
#include "store/PurchaseManager.h"
#include "support/EngineFixture.h"
#include "ui/Content.h"
#include "ui/popups/script_popupManager.h"

namespace hftest {

// One RSA key pair for the whole test program: making one costs more than a test.
inline const std::string& testPrivateKeyPem() {
    static const std::string pem = [] {
        EVP_PKEY* key = EVP_RSA_gen(2048);
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
        char* data = nullptr;
        const long n = BIO_get_mem_data(bio, &data);
        std::string text(data, std::size_t(n));
        BIO_free(bio);
        EVP_PKEY_free(key);
        return text;
    }();
    return pem;
}

class PurchaseFixture : public EngineFixture {
  protected:
    using POPUPS = script_popupManager::POPUPS;
    using Outcome = hf::platform::BillingStandIn::Outcome;

    void SetUp() override {
        EngineFixture::SetUp();
        engine::Files::writeAll(engine::Paths::persistentDataPath() / hf::platform::kBillingPrivateKeyFile,
                                testPrivateKeyPem());
        boot();
    }

    void boot() {
        hf::core::registerContent(eng());
        hf::ui::registerContent(eng());
        store = hf::platform::BillingStandIn::install(engine::JavaBridge::current(),
                                                      engine::Paths::persistentDataPath());
        root = &hf::run::ensureAppRoot();
        manager = dynamic_cast<GooglePlayPurchaseManager*>(hf::store::Purchases());
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(runUntil([&] { return manager->ownedAnswers > 0; }, 50)) << "billing did not start";
    }

    // The app stops (everything saved is kept) and starts again.
    void restart() {
        store.reset();
        makeEngine();
        boot();
    }

    script_popupManager& popups() { return *script_popupManager::Instance(); }
    void open(POPUPS kind) {
        ASSERT_NE(popups().LaunchPopup(kind, true), nullptr);
        runFrames(3);
    }
    void closeAll() {
        while (popups().GetActivePopup()) {
            popups().DismissTop();
            runFrames(30);
        }
    }
    POPUPS top() { return popups().KindOf(popups().GetActivePopup()); }

    // Buys through the manager as a store button does, and lets the store answer.
    void buy(const std::string& id) {
        Purchasable* p = manager->FindProduct(id);
        ASSERT_NE(p, nullptr) << id;
        manager->Purchase(*p);
        runFrames(4);
    }
    const GooglePlayPurchaseManager::Outcome& last() { return manager->outcomes.back(); }
    int storeCalls(const std::string& call) const {
        return int(std::count(store->calls.begin(), store->calls.end(), call));
    }

    static std::string full(const std::string& shortCode) { return "com.hollowfield." + shortCode; }

    std::shared_ptr<hf::platform::BillingStandIn> store;
    Hollowfield* root = nullptr;
    GooglePlayPurchaseManager* manager = nullptr;
};

}  // namespace hftest
