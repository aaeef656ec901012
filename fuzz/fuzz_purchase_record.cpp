// What the billing service hands the game and what the purchase settings and the billing
// stand-in read from the data dir: a purchase or product record, a signature check, the store
// settings and the stand-in's saved purchases. None may crash; a settings text that reads must
// keep its product definitions.
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/JavaBridge.h"
#include "fuzz/FuzzSupport.h"
#include "platform/BillingStandIn.h"
#include "store/PurchaseVerifier.h"
#include "store/StoreRecords.h"
#include "store/StoreSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hffuzz::Quiet();
    const std::string_view text = hffuzz::Text(data, size);
    // A first line is taken as the signature beside the JSON that follows.
    const std::size_t newline = text.find('\n');
    const std::string signature(newline == std::string_view::npos ? std::string_view()
                                                                  : text.substr(0, newline));
    const std::string json(newline == std::string_view::npos ? text : text.substr(newline + 1));
    const nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_object()) {
        const Tavlin::Store::IAP::AndroidPurchase purchase(j, json, signature);
        const Tavlin::Store::AndroidSkuInfo sku(j);
        if (purchase.Json() != json || purchase.DeliveredSignature() != signature) std::abort();
        (void)sku.GetPrice(true);
    }
    std::string why;
    (void)hf::store::VerifyPurchaseSignature(text, json, signature, why);
    if (auto settings = hf::store::StoreSettings::Parse(text, why)) {
        for (const auto& d : settings->productDefinitions)
            if (d.productID.empty()) std::abort();
    }
    const auto folder = hffuzz::ScratchFolder("billing");
    hffuzz::WriteFile(folder / std::string(hf::platform::kBillingStateFile), text);
    engine::EngineConfig cfg;
    cfg.persistentDataPath = folder;
    cfg.readOnlyData = true;
    engine::Engine eng(cfg);
    (void)hf::platform::BillingStandIn::install(engine::JavaBridge::current(), folder);
    return 0;
}
