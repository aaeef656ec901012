/*
 * Plays an app store's billing service behind the Java bridge, with purchases made, signed and
 * kept in a JSON file in a folder. A Java call goes through StoreInstance to BillingStandIn::call,
 * which updates the owned and pending lists, saves them and posts an answer: a payload queued
 * under a message name, then that message to the receiver named by Init. The receiver collects the
 * payload through the interface object, whose calls end in getter. Payloads under one name are
 * handed out in the order they were posted, so one read per message keeps the two in step.
 */
#include "platform/BillingStandIn.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "platform/BridgeArgs.h"

namespace hf::platform {
namespace {

using engine::JavaArgs;
using engine::JavaException;
using engine::JavaObject;
using engine::JavaValue;

// One deleter for the three OpenSSL types held in unique_ptr here; the pointer's type picks the
// overload, so early returns release what was made.
struct Free {
    void operator()(BIO* b) const { BIO_free(b); }
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// Copies the bytes out, because BIO_get_mem_data only points into memory the BIO owns, which goes
// when the BIO is freed. An empty BIO gives an empty string.
std::string bioText(BIO* bio) {
    char* data = nullptr;
    const long n = BIO_get_mem_data(bio, &data);
    return n > 0 ? std::string(data, std::size_t(n)) : std::string();
}

// The memory BIO reads pem in place without copying it, so the string has to outlive the parse.
// Null when the text holds no readable private key.
std::unique_ptr<EVP_PKEY, Free> readPrivateKey(const std::string& pem) {
    std::unique_ptr<BIO, Free> bio(BIO_new_mem_buf(pem.data(), int(pem.size())));
    return std::unique_ptr<EVP_PKEY, Free>(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                                               : nullptr);
}

std::string publicPem(EVP_PKEY* key) {
    std::unique_ptr<BIO, Free> bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PUBKEY(bio.get(), key) != 1) return {};
    return bioText(bio.get());
}

// Signs with SHA-1 and RSA PKCS #1 v1.5 padding and answers base64; a verifier has to use the same
// pair. A failing step, such as setting the padding on a key that is not RSA, gives an empty
// string.
std::string signWith(EVP_PKEY* key, std::string_view text) {
    std::unique_ptr<EVP_MD_CTX, Free> ctx(EVP_MD_CTX_new());
    EVP_PKEY_CTX* pctx = nullptr;
    std::size_t size = 0;
    // With a null output buffer EVP_DigestSign only reports the largest size a signature can have;
    // the second call below signs and sets size to the true length.
    if (!ctx || EVP_DigestSignInit(ctx.get(), &pctx, EVP_sha1(), nullptr, key) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1 ||
        EVP_DigestSign(ctx.get(), nullptr, &size, reinterpret_cast<const unsigned char*>(text.data()),
                       text.size()) != 1)
        return {};
    std::vector<unsigned char> sig(size);
    if (EVP_DigestSign(ctx.get(), sig.data(), &size, reinterpret_cast<const unsigned char*>(text.data()),
                       text.size()) != 1)
        return {};
    // Base64 turns each started group of 3 bytes into 4 characters: a 2048-bit key gives 256
    // bytes, (256 + 2) / 3 = 86 groups, 344 characters. EVP_EncodeBlock also writes a closing
    // zero, which falls on the string's own terminator.
    std::string out(4 * ((size + 2) / 3), '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), sig.data(), int(size));
    out.resize(std::size_t(std::max(n, 0)));
    return out;
}

// Two lowercase digits per byte, high half first: 0xAF gives 10 and 15, so "af". Throws as a Java
// exception when no random bytes can be had, rather than answer a predictable token.
std::string randomHex(int bytes) {
    std::vector<unsigned char> b(static_cast<std::size_t>(bytes));
    if (RAND_bytes(b.data(), bytes) != 1)
        throw JavaException("java.lang.IllegalStateException", "no random source");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : b) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

using bridge::arg;
using bridge::badArguments;

// A data object of an answer: fixed getters.
class DataInstance : public engine::JavaInstance {
  public:
    // Keyed by getter name and filled before the object is handed out. The transparent comparison
    // lets find take the string_view without building a string. Reading a value does not remove
    // it, so a getter may be called repeatedly.
    std::map<std::string, JavaValue, std::less<>> values;
    JavaValue call(std::string_view method, const JavaArgs& args) override {
        const auto it = values.find(method);
        if (it == values.end()) return engine::JavaInstance::call(method, args);
        return it->second;
    }
};

// The store object the Java side holds. Apart from GetInterface, its calls answer an empty value
// at once; results come later, through a posted message and the interface object.
class StoreInstance : public engine::JavaInstance {
  public:
    explicit StoreInstance(std::shared_ptr<BillingStandIn> s) : s_(std::move(s)) {}
    JavaValue call(std::string_view method, const JavaArgs& args) override {
        if (method == "GetInterface") {
            // Adopted on the first ask and kept, so later asks to this store object get the same
            // interface.
            if (!interface_)
                interface_ = engine::JavaBridge::current().adopt("com.tavlin.AndroidStoreInterface",
                                                                 std::make_shared<Interface>(s_));
            return interface_;
        }
        s_->call(method, args);
        return {};
    }

  private:
    class Interface : public engine::JavaInstance {
      public:
        explicit Interface(std::shared_ptr<BillingStandIn> s) : s_(std::move(s)) {}
        JavaValue call(std::string_view method, const JavaArgs&) override { return s_->getter(method); }

      private:
        std::shared_ptr<BillingStandIn> s_;
    };
    std::shared_ptr<BillingStandIn> s_;
    JavaObject interface_;
};

class StoreClass : public engine::JavaClass {
  public:
    explicit StoreClass(std::shared_ptr<BillingStandIn> s) : s_(std::move(s)) {}
    std::shared_ptr<engine::JavaInstance> construct(const JavaArgs&) override {
        s_->calls.push_back("<init>");
        return std::make_shared<StoreInstance>(s_);
    }

  private:
    std::shared_ptr<BillingStandIn> s_;
};

// The keys must match those fromJson reads. The signed text and its signature are stored as they
// are, since the signature covers those exact bytes and text rebuilt on load could differ.
nlohmann::json toJson(const BillingStandIn::StoredPurchase& p) {
    return {{"product_id", p.productId},
            {"order_id", p.orderId},
            {"token", p.token},
            {"time", p.time},
            {"state", p.state},
            {"acknowledged", p.acknowledged},
            {"json", p.json},
            {"signature", p.signature}};
}

// All or nothing: a missing field or one of the wrong type makes at or get throw, and the entry is
// refused. A field added here with at would therefore refuse entries saved before it existed.
std::optional<BillingStandIn::StoredPurchase> fromJson(const nlohmann::json& j) {
    if (!j.is_object()) return std::nullopt;
    BillingStandIn::StoredPurchase p;
    try {
        p.productId = j.at("product_id").get<std::string>();
        p.orderId = j.at("order_id").get<std::string>();
        p.token = j.at("token").get<std::string>();
        p.time = j.at("time").get<std::int64_t>();
        p.state = j.at("state").get<int>();
        p.acknowledged = j.at("acknowledged").get<bool>();
        p.json = j.at("json").get<std::string>();
        p.signature = j.at("signature").get<std::string>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    return p;
}

}  // namespace

std::shared_ptr<BillingStandIn> BillingStandIn::install(engine::JavaBridge& bridge,
                                                        std::filesystem::path folder) {
    auto s = std::make_shared<BillingStandIn>();
    s->folder_ = std::move(folder);
    s->bridge_ = &bridge;
    s->load();
    bridge.registerClass(std::string(kAndroidStoreClass), std::make_shared<StoreClass>(s));
    return s;
}

void BillingStandIn::load() {
    const std::filesystem::path file = folder_ / kBillingStateFile;
    // A folder without a state file is a normal first start: the defaults stand and nothing is
    // logged.
    if (!engine::Files::exists(file)) return;
    const auto text = engine::Files::readAll(file);
    // Parsing without exceptions gives a discarded value for malformed text, which is no object;
    // unreadable and malformed files thus take the same way out below.
    const nlohmann::json j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!j.is_object()) {
        engine::Log::error("[BillingStandIn] " + file.string() + " does not read; the store starts empty");
        return;
    }
    // Order numbering resumes where the last save left it.
    if (auto it = j.find("next_order"); it != j.end() && it->is_number_integer()) nextOrder_ = it->get<int>();
    // An entry that fromJson refuses is skipped without a word, and the rest of its list still
    // loads.
    for (const char* list : {"owned", "pending"})
        if (auto it = j.find(list); it != j.end() && it->is_array())
            for (const auto& e : *it)
                if (auto p = fromJson(e)) (std::string_view(list) == "owned" ? owned : pending).push_back(*p);
    if (auto it = j.find("next_outcomes"); it != j.end() && it->is_array())
        for (const auto& e : *it) {
            // Something other than a string counts as an unknown word. The good words keep their
            // order; one left out also disappears from the file at the next save, which writes
            // back only what was loaded.
            const std::optional<Outcome> o =
                e.is_string() ? ParseOutcome(e.get<std::string>()) : std::nullopt;
            if (o)
                nextOutcomes.push_back(*o);
            else
                engine::Log::error("[BillingStandIn] " + file.string() + ": next_outcomes lists " + e.dump() +
                                   ", not buy, pending, cancel, fail or forge; it is left out");
        }
    // The store's product details, by product id; the others sell at the default product.
    if (auto it = j.find("products"); it != j.end() && it->is_object())
        for (const auto& [id, e] : it->items()) {
            if (!e.is_object()) continue;
            // Starts from the default product, so an entry that gives only a price keeps the
            // default currency and micros. A missing title stays empty, and the product query then
            // shows the id instead.
            Product p;
            p.title = e.value("title", std::string());
            p.price = e.value("price", p.price);
            p.currency = e.value("currency", p.currency);
            if (auto m = e.find("micros"); m != e.end() && m->is_number_integer())
                p.micros = m->get<std::int64_t>();
            products[id] = p;
        }
}

// Rewrites the whole file from memory, so whatever load keeps has to be written here too or it is
// lost at the first purchase. That is why unused outcomes and the product details go back in. On
// failure the lists in memory stay as they are.
bool BillingStandIn::save() {
    nlohmann::json j{
        {"next_order", nextOrder_}, {"owned", nlohmann::json::array()}, {"pending", nlohmann::json::array()}};
    for (const auto& p : owned) j["owned"].push_back(toJson(p));
    for (const auto& p : pending) j["pending"].push_back(toJson(p));
    if (!nextOutcomes.empty()) {
        nlohmann::json list = nlohmann::json::array();
        for (Outcome o : nextOutcomes) list.push_back(OutcomeName(o));
        j["next_outcomes"] = std::move(list);
    }
    if (!products.empty()) {
        nlohmann::json list = nlohmann::json::object();
        for (const auto& [id, p] : products)
            list[id] = {
                {"title", p.title}, {"price", p.price}, {"currency", p.currency}, {"micros", p.micros}};
        j["products"] = std::move(list);
    }
    const bool ok = engine::Files::writeAll(folder_ / kBillingStateFile, j.dump(2) + "\n");
    if (!ok) engine::Log::error("[BillingStandIn] the store's purchases could not be written");
    return ok;
}

// Loads the key pair on first need, or makes one when the folder has no private key file. Text in
// privateKeyPem_ marks the work as done, so later signatures skip the files.
bool BillingStandIn::ensureKeys() {
    if (!privateKeyPem_.empty()) return true;
    const std::filesystem::path privateFile = folder_ / kBillingPrivateKeyFile;
    const std::filesystem::path publicFile = folder_ / kBillingPublicKeyFile;
    std::unique_ptr<EVP_PKEY, Free> key;
    if (engine::Files::exists(privateFile)) {
        const auto pem = engine::Files::readAll(privateFile);
        if (pem) key = readPrivateKey(*pem);
        // An existing file that does not parse is reported and left alone. A new key in its place
        // would no longer match the signatures stored with earlier purchases.
        if (!key) {
            engine::Log::error("[BillingStandIn] " + privateFile.string() + " is not a private key");
            return false;
        }
        privateKeyPem_ = *pem;
    } else {
        key.reset(EVP_RSA_gen(2048));
        std::unique_ptr<BIO, Free> bio(BIO_new(BIO_s_mem()));
        if (!key || !bio ||
            PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
            return false;
        privateKeyPem_ = bioText(bio.get());
        if (!engine::Files::writeAll(privateFile, privateKeyPem_)) return false;
    }
    // The public half is derived from the private key, not read, so the two belong together. Its
    // file is rewritten only when it is absent or differs, for example after the private key file
    // was exchanged.
    publicKeyPem_ = publicPem(key.get());
    const auto stored = engine::Files::exists(publicFile) ? engine::Files::readAll(publicFile) : std::nullopt;
    if (!stored || *stored != publicKeyPem_) engine::Files::writeAll(publicFile, publicKeyPem_);
    return true;
}

// Empty when there is no usable key; the purchase is still made, with an empty signature.
std::string BillingStandIn::sign(std::string_view text) {
    if (!ensureKeys()) return {};
    auto key = readPrivateKey(privateKeyPem_);
    return key ? signWith(key.get(), text) : std::string();
}

std::string BillingStandIn::publicKeyPem() {
    ensureKeys();
    return publicKeyPem_;
}

// Rebuilds the text the game is given and signs it. Call it after changing any field it lists, or
// the text and signature go on describing the old purchase. The ordered JSON type keeps the fields
// in the order written here.
void BillingStandIn::writeJson(StoredPurchase& p) {
    nlohmann::ordered_json j{{"orderId", p.orderId},          {"packageName", "com.hollowfield.game"},
                             {"productId", p.productId},      {"purchaseTime", p.time},
                             {"purchaseState", p.state},      {"purchaseToken", p.token},
                             {"acknowledged", p.acknowledged}};
    p.json = j.dump();
    p.signature = sign(p.json);
}

// Makes a signed purchase but puts it in no list and saves nothing; that is up to the caller.
// State 0 is used for completed purchases and 4 for pending ones.
BillingStandIn::StoredPurchase BillingStandIn::makePurchase(const std::string& productId, int state) {
    StoredPurchase p;
    p.productId = productId;
    char order[32];
    // The number is padded to at least four digits and grows beyond them: 7 gives "HF.0000-0007",
    // 12345 gives "HF.0000-12345".
    std::snprintf(order, sizeof order, "HF.0000-%04d", nextOrder_++);
    p.orderId = order;
    p.token = "token-" + randomHex(16);
    // Milliseconds from the engine's clock, so 1.5 seconds becomes 1500; without a running engine
    // the time is 0.
    p.time =
        engine::Engine::hasCurrent() ? std::int64_t(engine::Engine::current().time().utcSeconds * 1000.0) : 0;
    p.state = state;
    writeJson(p);
    return p;
}

// The JSON is that of an ordinary completed purchase, but its signature does not verify against
// it. The purchase is not added to owned, so a later query does not list it.
BillingStandIn::StoredPurchase BillingStandIn::forge(std::string_view productId) {
    StoredPurchase p = makePurchase(std::string(productId), 0);
    // Signed over other bytes: a signature that is well formed but not the store's.
    p.signature = sign(p.json + " ");
    return p;
}

// The answer is queued before the message goes out, so a receiver acting on the message finds it.
// Each message name has its own queue of at most 64; the 65th pushes out the oldest, which bounds
// answers nobody reads. Before Init names a receiver, or without an engine, the answer is queued
// and no message is sent.
void BillingStandIn::post(const char* message, Answer answer) {
    answers_[message].push_back(std::move(answer));
    if (answers_[message].size() > 64) answers_[message].pop_front();
    if (!receiver_.empty() && engine::Engine::hasCurrent())
        engine::Engine::current().postMessage(receiver_, message, "");
}

namespace {
// The words of the state file, read and written through this one table. An outcome missing here
// would be saved as "buy", the fallback of OutcomeName.
constexpr std::pair<BillingStandIn::Outcome, std::string_view> kOutcomeNames[] = {
    {BillingStandIn::Outcome::Buy, "buy"},       {BillingStandIn::Outcome::Pending, "pending"},
    {BillingStandIn::Outcome::Cancel, "cancel"}, {BillingStandIn::Outcome::Fail, "fail"},
    {BillingStandIn::Outcome::Forge, "forge"},
};
}  // namespace

// The match is exact, so "Buy" is not accepted for "buy".
std::optional<BillingStandIn::Outcome> BillingStandIn::ParseOutcome(std::string_view word) {
    for (const auto& [outcome, name] : kOutcomeNames)
        if (name == word) return outcome;
    return std::nullopt;
}

std::string_view BillingStandIn::OutcomeName(Outcome outcome) {
    for (const auto& [o, name] : kOutcomeNames)
        if (o == outcome) return name;
    return "buy";
}

// Removes and answers the oldest payload under this message name; none when nothing was posted or
// all of it has been read.
std::optional<BillingStandIn::Answer> BillingStandIn::take(const char* message) {
    auto it = answers_.find(message);
    if (it == answers_.end() || it->second.empty()) return std::nullopt;
    Answer a = std::move(it->second.front());
    it->second.pop_front();
    return a;
}

// The store's methods by name. Each accepted call is noted in calls and ends in a posted answer,
// including failures; only an unknown name throws.
void BillingStandIn::call(std::string_view method, const JavaArgs& args) {
    const std::string name(method);
    if (method == "Init") {
        receiver_ = arg<std::string>(args, 1, name);
        calls.push_back("Init");
        post(supported ? "RequestOnIAPSupported" : "RequestOnIAPNotSupported", {});
        return;
    }
    if (method == "RequestProductInfo") {
        const auto ids = arg<std::vector<std::string>>(args, 0, name);
        calls.push_back("RequestProductInfo " + std::to_string(ids.size()));
        // A scripted failure serves one query: it is cleared here, and the next query succeeds.
        if (failProductQuery) {
            Answer a;
            a.text = *failProductQuery;
            failProductQuery.reset();
            post("RequestProductInfoFailed", std::move(a));
            return;
        }
        Answer a;
        for (const std::string& id : ids) {
            // An unknown product is left out of the list without failing the query, so the answer
            // can hold fewer entries than were asked for, or none.
            if (std::find(unknownProducts.begin(), unknownProducts.end(), id) != unknownProducts.end())
                continue;
            const auto it = products.find(id);
            const Product p = it == products.end() ? Product{} : it->second;
            nlohmann::ordered_json j{{"productId", id},
                                     {"type", "inapp"},
                                     {"title", p.title.empty() ? id : p.title},
                                     {"price", p.price},
                                     {"price_amount_micros", p.micros},
                                     {"price_currency_code", p.currency}};
            a.iap.push_back(j.dump());
        }
        post("RequestProductInfoReceived", std::move(a));
        return;
    }
    if (method == "Purchase") {
        const std::string id = arg<std::string>(args, 0, name);
        calls.push_back("Purchase " + id);
        const bool sold =
            std::find(unknownProducts.begin(), unknownProducts.end(), id) == unknownProducts.end();
        // Only owned purchases block a new one. Consuming removes the entry and frees the product
        // for sale again, acknowledging does not, and a pending purchase does not stop a second
        // one.
        const bool alreadyOwned = std::any_of(owned.begin(), owned.end(),
                                              [&](const StoredPurchase& p) { return p.productId == id; });
        Answer a;
        if (!sold || alreadyOwned) {
            a.text = nlohmann::json{{"error", 1},
                                    {"billingResponse", sold ? 7 : 4},
                                    {"message", sold ? "Item already owned" : "Item unavailable"}}
                         .dump();
            post("RequestPurchaseFailed", std::move(a));
            return;
        }
        // The buyer's answer in the dialog, which a refused product never shows.
        const bool scripted = !nextOutcomes.empty();
        // Scripted outcomes are used up one per dialog, from the front; once they run out,
        // purchases succeed.
        const Outcome outcome = scripted ? nextOutcomes.front() : Outcome::Buy;
        if (scripted) nextOutcomes.pop_front();
        switch (outcome) {
            case Outcome::Buy:
                a.single = makePurchase(id, 0);
                // Listed and saved before the message goes out, so a query made in response to it
                // already includes the purchase.
                owned.push_back(a.single);
                save();
                post("RequestPurchaseSuccess", std::move(a));
                break;
            case Outcome::Pending:
                a.single = makePurchase(id, 4);
                pending.push_back(a.single);
                save();
                post("RequestPurchasePending", std::move(a));
                break;
            case Outcome::Cancel:
                // No purchase changed, but a scripted outcome was used up. Without this save the
                // next run would load it again and repeat the cancellation.
                if (scripted) save();
                a.text =
                    nlohmann::json{
                        {"error", 1}, {"billingResponse", kUserCancelledCode}, {"message", "User cancelled"}}
                        .dump();
                post("RequestPurchaseFailed", std::move(a));
                break;
            case Outcome::Fail:
                if (scripted) save();
                a.text = nlohmann::json{{"error", 1}, {"billingResponse", 6}, {"message", "Payment declined"}}
                             .dump();
                post("RequestPurchaseFailed", std::move(a));
                break;
            case Outcome::Forge:
                if (scripted) save();
                // Reported as a success, so the game's own signature check is what has to turn it
                // down.
                a.single = forge(id);
                post("RequestPurchaseSuccess", std::move(a));
                break;
        }
        return;
    }
    if (method == "QueryPurchases") {
        calls.push_back("QueryPurchases");
        Answer a;
        if (failPurchaseQuery) {
            a.text = *failPurchaseQuery;
            failPurchaseQuery.reset();
            post("RequestPurchaseInfoFailed", std::move(a));
            return;
        }
        // Both lists are copied at the time of the query; purchases made before the answer is read
        // do not appear in it.
        a.ownedList = owned;
        a.pendingList = pending;
        post("RequestPurchaseInfoReceived", std::move(a));
        return;
    }
    if (method == "Consume" || method == "Acknowledge") {
        finish(method, args);
        return;
    }
    throw JavaException("java.lang.NoSuchMethodError", "AndroidStore." + name);
}

// Consume and Acknowledge share this path. The purchase is found by token alone; the product and
// order ids are echoed from the arguments to the answer without being compared with it.
void BillingStandIn::finish(std::string_view method, const JavaArgs& args) {
    const std::string name(method);
    Answer a;
    a.token = arg<std::string>(args, 0, name);
    a.productId = arg<std::string>(args, 1, name);
    a.orderId = arg<std::string>(args, 2, name);
    calls.push_back(name + " " + a.productId);
    const bool consume = method == "Consume";
    auto it =
        std::find_if(owned.begin(), owned.end(), [&](const StoredPurchase& p) { return p.token == a.token; });
    int& failures = consume ? failConsumes : failAcknowledges;
    // Fails when scripted to, when no owned purchase has the token, or when acknowledging a second
    // time. The end test stands before the look at acknowledged, which would otherwise read
    // through an invalid iterator. With failConsumes at 2, two Consume calls fail and the third
    // succeeds if its token is owned.
    const bool fail = failures > 0 || it == owned.end() || (!consume && it->acknowledged);
    if (failures > 0) --failures;
    if (fail) {
        post(consume ? "RequestConsumeFailed" : "RequestAcknowledgeFailed", std::move(a));
        return;
    }
    if (consume) {
        owned.erase(it);
    } else {
        it->acknowledged = true;
        // The acknowledged flag is part of the signed text, so both are renewed.
        writeJson(*it);
    }
    save();
    post(consume ? "RequestConsumeSuccess" : "RequestAcknowledgeSuccess", std::move(a));
}

// Completes the first pending purchase whose product id or order id matches, and reports it like a
// fresh success. Token, order id and time stay the same; the text is signed again because the
// state goes from 4 to 0. False, with nothing changed, when none matches.
bool BillingStandIn::completePending(std::string_view productOrOrderId) {
    auto it = std::find_if(pending.begin(), pending.end(), [&](const StoredPurchase& p) {
        return p.productId == productOrOrderId || p.orderId == productOrOrderId;
    });
    if (it == pending.end()) return false;
    // Copied first, because erase invalidates the iterator.
    StoredPurchase p = *it;
    pending.erase(it);
    p.state = 0;
    writeJson(p);
    owned.push_back(p);
    save();
    Answer a;
    a.single = p;
    post("RequestPurchaseSuccess", std::move(a));
    return true;
}

// Adds an owned purchase without posting a message, so the game learns of it only by querying. It
// does not check whether the product is already owned.
BillingStandIn::StoredPurchase BillingStandIn::sell(std::string_view productId, bool acknowledged) {
    StoredPurchase p = makePurchase(std::string(productId), 0);
    p.acknowledged = acknowledged;
    // makePurchase signed the text with the flag's default, so it is written again now that the
    // flag is set.
    writeJson(p);
    owned.push_back(p);
    save();
    return p;
}

// Posts a success for a purchase made earlier, leaving the lists and the file alone; the game may
// thus see the same token twice.
void BillingStandIn::redeliver(const StoredPurchase& purchase) {
    Answer a;
    a.single = purchase;
    post("RequestPurchaseSuccess", std::move(a));
}

JavaObject BillingStandIn::holder(std::vector<std::string> strings) {
    auto d = std::make_shared<DataInstance>();
    d->values["GetStrings"] = std::move(strings);
    return bridge_->adopt("com.tavlin.StringArrayHolder", d);
}

JavaObject BillingStandIn::purchaseData(const StoredPurchase& p) {
    auto d = std::make_shared<DataInstance>();
    d->values["GetPurchaseData"] = p.json;
    d->values["GetDataSignature"] = p.signature;
    return bridge_->adopt("com.tavlin.PurchaseData", d);
}

// Texts and signatures travel as two parallel lists matched by position. dropSignatures shortens
// the second from its end: 3 purchases with 2 dropped give 3 texts and 1 signature, and a count
// above the size leaves no signatures.
JavaObject BillingStandIn::purchasesInfo(const std::vector<StoredPurchase>& list, int dropSignatures) {
    std::vector<std::string> jsons, signatures;
    for (const auto& p : list) {
        jsons.push_back(p.json);
        signatures.push_back(p.signature);
    }
    for (int i = 0; i < dropSignatures && !signatures.empty(); ++i) signatures.pop_back();
    auto d = std::make_shared<DataInstance>();
    d->values["GetPurchaseDataList"] = holder(std::move(jsons));
    d->values["GetPurchaseSignatureList"] = holder(std::move(signatures));
    return bridge_->adopt("com.tavlin.PurchasesInfo", d);
}

// Serves the success and failure answers of both Consume and Acknowledge, which all use this one
// class.
JavaObject BillingStandIn::finishData(const Answer& a) {
    auto d = std::make_shared<DataInstance>();
    d->values["GetPurchaseToken"] = a.token;
    d->values["GetProductId"] = a.productId;
    d->values["GetTransactionId"] = a.orderId;
    return bridge_->adopt("com.tavlin.ConsumeData", d);
}

// The product query fills only iap, so the second list is empty for its answers.
JavaObject BillingStandIn::productInfo(const Answer& a) {
    auto d = std::make_shared<DataInstance>();
    d->values["GetIap"] = holder(a.iap);
    d->values["GetSubs"] = holder(a.subs);
    return bridge_->adopt("com.tavlin.ProductInfo", d);
}

// Where the game collects what a message announced. Except for the cancel code and the owned list,
// a read uses up the answer, so a second read gets the next one, or an empty text or null object
// when none is left.
JavaValue BillingStandIn::getter(std::string_view method) {
    auto text = [&](const char* message) -> JavaValue {
        auto a = take(message);
        return a ? a->text : std::string();
    };
    if (method == "GetUserCancelledCode") return kUserCancelledCode;
    if (method == "GetProductInfo") {
        auto a = take("RequestProductInfoReceived");
        return a ? productInfo(*a) : JavaObject{};
    }
    if (method == "GetProductInfoFailedMessage") return text("RequestProductInfoFailed");
    if (method == "GetPurchaseFailedData") return text("RequestPurchaseFailed");
    if (method == "GetPurchaseInfoFailedMessage") return text("RequestPurchaseInfoFailed");
    if (method == "GetSinglePurchaseData" || method == "GetPendingPurchaseData") {
        auto a =
            take(method == "GetSinglePurchaseData" ? "RequestPurchaseSuccess" : "RequestPurchasePending");
        return a ? purchaseData(a->single) : JavaObject{};
    }
    // Both lists come from the same answer: the owned list is read first and keeps it.
    if (method == "GetPurchasesInfo") {
        auto it = answers_.find("RequestPurchaseInfoReceived");
        if (it == answers_.end() || it->second.empty()) return JavaObject{};
        return purchasesInfo(it->second.front().ownedList, dropOwnedSignatures);
    }
    if (method == "GetPendingInfo") {
        // Taking the answer here finishes the query. If this read is skipped, the answer stays in
        // front and the next GetPurchasesInfo shows its old owned list again. Dropped signatures
        // apply to the owned list alone.
        auto a = take("RequestPurchaseInfoReceived");
        return a ? purchasesInfo(a->pendingList, 0) : JavaObject{};
    }
    static constexpr std::pair<const char*, const char*> kFinishes[] = {
        {"GetConsumeData", "RequestConsumeSuccess"},
        {"GetConsumeFailedData", "RequestConsumeFailed"},
        {"GetAcknowledgeData", "RequestAcknowledgeSuccess"},
        {"GetAcknowledgeFailedData", "RequestAcknowledgeFailed"}};
    for (const auto& [getterName, message] : kFinishes)
        if (method == getterName) {
            auto a = take(message);
            return a ? finishData(*a) : JavaObject{};
        }
    throw JavaException("java.lang.NoSuchMethodError", "AndroidStoreInterface." + std::string(method));
}

}  // namespace hf::platform
