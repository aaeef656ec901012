/*
 * Checks the path of an event from AnalyticEvent through Analytics to its receivers: the sink that
 * tests read, the engine, app and cloud providers, and the outbox that stores each back end's
 * record as a JSON line. Each provider turns the same event into its own form, with its own rules
 * for names, kinds of value and lengths, and tests compare what the services kept. Lines wait in
 * the outbox until a frame ends with a full batch, the app pauses or a test flushes, so file
 * checks need one of these first. Later tests swap in a memory file system to make writes fail and
 * to fill the file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/config/ConfigManager.h"
#include "engagement/analytics/AnalyticsFixture.h"
#include "engine/Files.h"
#include "engine/MemoryFileSystem.h"

namespace hftest {
namespace {

using namespace Tavlin::Analytics;
using hf::platform::EngineAnalyticsResult;

class AnalyticsTest : public AnalyticsFixture {};

TEST_F(AnalyticsTest, AttributesKeepTheirOrderAndKindAndEmptyTextsNeverArrive) {
    AnalyticEvent e("Test");
    // A zero is a real value and stays; only texts are dropped for being empty.
    e.AddString("A", "one").AddInt("B", 0).AddFloat("C", 1.5f).AddString("Empty", "");
    // The absent and the blank value leave no attribute. The last number, 1 << 40, is too large
    // for 32 bits, so it also shows that the wide kind is kept.
    e.Add("Absent", std::optional<std::string>{}).Add("Blank", "").Add("Wide", std::int64_t(1) << 40);
    // After this the event holds A, B, C and Wide, four attributes, with A still first.
    e.AddString("A", "again");  // replaces in place
    ASSERT_EQ(e.Attributes.size(), 4u);
    EXPECT_EQ(e.Attributes[0].first, "A");
    EXPECT_EQ(std::get<std::string>(e.Attributes[0].second), "again");
    EXPECT_EQ(std::get<int>(e.Attributes[1].second), 0);
    EXPECT_EQ(std::get<float>(e.Attributes[2].second), 1.5f);
    EXPECT_EQ(std::get<std::int64_t>(e.Attributes[3].second), std::int64_t(1) << 40);
    EXPECT_FALSE(e.Has("Empty"));
}

TEST_F(AnalyticsTest, AnEventBuiltOnReusedStorageCarriesNothingOfTheEventsBeforeIt) {
    Analytics::ClearSent();
    // More events than there is spare storage, some alive at once, each gone before the next.
    for (int i = 0; i < 40; ++i) {
        AnalyticEvent outer("Outer " + std::to_string(i));
        // The letter changes with each round, so text left over from an earlier event would be
        // seen. Round 1 gives forty times 'b'.
        outer.AddString("Shared", std::string(40, char('a' + i % 26))).AddInt("Outer Only", i);
        {
            // The inner event starts while the outer one is alive and uses the same attribute name
            // with another kind, so the two must not share storage.
            AnalyticEvent inner("In");
            EXPECT_TRUE(inner.Attributes.empty()) << i;
            inner.AddInt("Shared", -i);
            inner.Send();
        }
        outer.Send();
        // This event is built after the inner one has gone, and it must not show the attributes
        // that were in the storage it takes over.
        AnalyticEvent bare("Bare");
        EXPECT_EQ(bare.Name, "Bare");
        EXPECT_TRUE(bare.Attributes.empty()) << i;
        bare.Send();
    }
    const auto& sent = Analytics::Sent();
    ASSERT_EQ(sent.size(), 120u);
    // Indexes 3, 4 and 5 are round 1: the inner event with -1, the outer one with its two
    // attributes, and the bare one with none.
    EXPECT_EQ(sent[3].Name, "In");
    ASSERT_EQ(sent[3].Attributes.size(), 1u);
    EXPECT_EQ(std::get<int>(sent[3].Attributes[0].second), -1);
    EXPECT_EQ(sent[4].Name, "Outer 1");
    EXPECT_EQ(sent[4].Text("Shared"), std::string(40, 'b'));
    EXPECT_EQ(sent[4].Text("Outer Only"), "1");
    EXPECT_TRUE(sent[5].Attributes.empty());
}

TEST_F(AnalyticsTest, TheSinkGivesBackEveryKindOfValueAndKeepsTheLatestEventsOfALongSession) {
    Analytics::ClearSent();
    AnalyticEvent e("Kinds");
    // The long text, the name with blanks and the extreme numbers have to survive being packed by
    // the sink and unpacked again when Sent() is called.
    e.Add("text", std::string(300, 'x')).Add("with blanks", "v").Add("i32", std::int32_t(-5));
    e.Add("f", 0.1f).Add("i16", std::int16_t(-300)).Add("i64", std::int64_t(-1) << 50);
    e.Add("u16", std::uint16_t(65000)).Add("u32", std::uint32_t(4000000000u));
    e.Add("u64", std::uint64_t(1) << 63).Add("d", 1e300).Add("b", true).Add("i8", std::int8_t(-7));
    e.Add("c", 'q');
    e.Send();
    ASSERT_EQ(Analytics::Sent().size(), 1u);
    EXPECT_EQ(Analytics::Sent()[0].Name, "Kinds");
    // The comparison covers the kind held in each value too, so an int16 that came back as an int
    // would fail.
    EXPECT_EQ(Analytics::Sent()[0].Attributes, e.Attributes);  // same names, order, kinds, values

    // A look at the sink, then more events: the next look sees them.
    Analytics::Event("After").Send();
    EXPECT_EQ(Analytics::Sent().back().Name, "After");
    Analytics::ClearSent();
    const std::size_t kept = SentEvents::kMaxKept;
    // The loop runs up to and including kept, so it sends one event more than the sink holds.
    for (std::size_t i = 0; i <= kept; ++i) {
        Analytics::Event(std::to_string(i)).Send();
        // Reading in mid-loop makes the sink unpack most events before the older half is dropped,
        // so the drop has to remove them from the unpacked list as well as from the packed one.
        if (i == kept - 100) {
            EXPECT_EQ(Analytics::Sent().back().Name, std::to_string(i));  // unpacked early
        }
    }
    // At the limit the older half goes before the next event is kept.
    const auto& sent = Analytics::Sent();
    // The last event arrives when kept events are stored. The older half goes first, which leaves
    // kept / 2, and the new event makes it one more.
    ASSERT_EQ(sent.size(), kept / 2 + 1);
    EXPECT_EQ(sent.front().Name, std::to_string(kept / 2));
    EXPECT_EQ(sent.back().Name, std::to_string(kept));
    // The names count up from kept / 2 without a gap, which shows that the drop took only the
    // oldest events and left the order alone.
    std::size_t expected = kept / 2;
    for (const AnalyticEvent& k : sent) EXPECT_EQ(k.Name, std::to_string(expected++));
}

TEST_F(AnalyticsTest, EveryProviderGetsTheEventInOrderAndOneThatThrowsStopsNeitherTheOthersNorTheFrame) {
    auto a = std::make_shared<ScriptedProvider>("a", calls);
    auto b = std::make_shared<ScriptedProvider>("b", calls);
    auto c = std::make_shared<ScriptedProvider>("c", calls);
    // The failing provider sits in the middle, so the test sees both that c is still called after
    // it and that b itself is called again for the next event.
    b->throwOnSend = true;
    makeAnalytics({a, b, c});
    Analytics::Event("First").Send();
    Analytics::Event("Second").Send();
    // "b:First" is in the list because the scripted provider records before it throws.
    EXPECT_EQ(*calls, (std::vector<std::string>{"a:First", "b:First", "c:First", "a:Second", "b:Second",
                                                "c:Second"}));
    // A real back end failing inside its provider is isolated the same way.
    calls->clear();
    // Here the exception starts in the service below the provider and not in the provider's own
    // code; the one after it must still get the event.
    auto engineProvider = std::make_shared<EngineAnalyticsProvider>();
    auto after = std::make_shared<ScriptedProvider>("after", calls);
    Analytics::Existing()->Providers = {engineProvider, after};
    engineSdk().throwNext = true;
    EXPECT_NO_THROW(Analytics::Event("Third").Send());
    EXPECT_EQ(*calls, std::vector<std::string>{"after:Third"});
    // Sessions and the user id are guarded too.
    calls->clear();
    Analytics::Existing()->Providers = {b, c};
    Analytics::SetUserID(7);
    EXPECT_EQ(*calls, (std::vector<std::string>{"b:user 7", "c:user 7"}));
    // A frame is run so that an error carried over into the engine's loop would reach the log.
    runFrames(1);
    EXPECT_FALSE(logContains("exception"));
}

TEST_F(AnalyticsTest, WithNoProvidersOnlyTheSinkHearsAndFocusDrivesTheSessions) {
    Analytics::ClearSent();
    // Sending without an Analytics object is allowed: the event goes to the sink and nowhere else.
    Analytics::Event("Alone").Send();  // no Analytics object at all
    EXPECT_EQ(Analytics::SentNames(), std::vector<std::string>{"Alone"});
    makeAnalytics({});
    Analytics::Event("Empty list").Send();
    // With an empty provider list the user id has no receiver, and the call must simply do
    // nothing.
    Analytics::SetUserID(3);
    EXPECT_TRUE(engineSdk().sent.empty());
    Analytics::Existing()->Providers = {std::make_shared<ScriptedProvider>("p", calls)};
    // Losing focus pauses the providers' sessions and getting it back resumes them. A frame runs
    // after each change before the calls are compared.
    eng().setFocus(false);
    runFrames(1);
    eng().setFocus(true);
    runFrames(1);
    EXPECT_EQ(*calls, (std::vector<std::string>{"p:pause", "p:resume"}));
}

TEST_F(AnalyticsTest, EngineProviderSkipsTheReceiptRenamesAndRetriesWhileTheServiceIsNotReady) {
    auto provider = std::make_shared<EngineAnalyticsProvider>();
    // Only names in this table are changed by the engine provider: "Old" is sent as "New", while
    // "Keep" passes as it is and the order stays.
    provider->s_keyReplacements["Old"] = "New";
    makeAnalytics({provider});
    AnalyticEvent e("Purchase");
    e.AddString("Old", "x").AddString("Keep", "y");
    provider->Send(e);
    AnalyticEvent withReceipt("Receipted");
    withReceipt.AddString("Receipt", "secret-proof").AddInt("N", 1);
    provider->Send(withReceipt);  // straight to the provider: its own skip list applies
    ASSERT_EQ(engineSdk().sent.size(), 2u);
    EXPECT_EQ(engineSdk().sent[0].parameters[0].first, "New");
    EXPECT_EQ(engineSdk().sent[0].parameters[1].first, "Keep");
    // The receipt is dropped and the number moves up to the first place.
    ASSERT_EQ(engineSdk().sent[1].parameters.size(), 1u);
    EXPECT_EQ(engineSdk().sent[1].parameters[0].first, "N");

    struct Case {
        int notReady;
        bool arrives;
        int calls;
    };
    // One first try is followed by at most five resends. With 5 refusals the sixth call succeeds;
    // with 6 refusals all six calls are used up and the event is given up; with 1 the second call
    // delivers it.
    for (Case c : {Case{5, true, 6}, Case{6, false, 6}, Case{1, true, 2}}) {
        SCOPED_TRACE(c.notReady);
        engineSdk().sent.clear();
        engineSdk().calls = 0;
        // Each call to the service uses up one scripted result, and once the list is empty the
        // service accepts events again.
        engineSdk().scriptedResults.assign(std::size_t(c.notReady), EngineAnalyticsResult::NotInitialized);
        provider->Send(AnalyticEvent("Late"));
        // The first try is made inside Send itself, before any frame has run.
        EXPECT_EQ(engineSdk().calls, 1);
        // Paused game: scaled time stands still, so does the resend.
        eng().time().timeScale = 0.0f;
        runSeconds(3.0);
        EXPECT_EQ(engineSdk().calls, 1);
        eng().time().timeScale = 1.0f;
        // Less than a second of running game time has passed since the first try, and the resend
        // is still waiting. The three paused seconds before do not count.
        runSeconds(0.9);
        EXPECT_EQ(engineSdk().calls, 1);
        // Ten seconds leave room for all the resends, so the number of calls is final here.
        runSeconds(10.0);
        EXPECT_EQ(engineSdk().calls, c.calls);
        EXPECT_EQ(engineSdk().sent.size(), c.arrives ? 1u : 0u);
        engineSdk().scriptedResults.clear();
    }
    // Another failure is not retried.
    engineSdk().calls = 0;
    // Only the not-initialized result leads to a resend. A service that is too busy gets one call
    // and the event is lost.
    engineSdk().scriptedResults = {EngineAnalyticsResult::TooManyRequests};
    provider->Send(AnalyticEvent("Busy"));
    runSeconds(3.0);
    EXPECT_EQ(engineSdk().calls, 1);
}

TEST_F(AnalyticsTest, AppProviderRenamesEventsAndAttributesKeepsTheOriginalNameAndSendsByKind) {
    struct Case {
        const char* event;
        const char* logged;
    };
    for (Case c : {Case{"Bad Run", "BadRun"}, Case{"funnel.nuf", "funnel_nuf"}, Case{"IVIShown", "IVIShown"},
                   Case{"Trial Of The Vale", "TrialOfTheVale"}})
        EXPECT_EQ(AppAnalyticsProvider::EventName(c.event), c.logged);
    // Blanks are removed, while a colon or a dot becomes an underscore: "a b:c" turns into "ab_c".
    // Two different names can therefore end up the same, which is one use of the original name
    // sent along with the event.
    EXPECT_EQ(AppAnalyticsProvider::ParameterName("Control Scheme Idx"), "ControlSchemeIdx");
    EXPECT_EQ(AppAnalyticsProvider::ParameterName("ov:LevelEnds"), "ov_LevelEnds");
    EXPECT_EQ(AppAnalyticsProvider::ParameterName("a b:c"), "ab_c");

    auto provider = std::make_shared<AppAnalyticsProvider>();
    makeAnalytics({provider});
    AnalyticEvent e("Bad Run");
    // One attribute of each kind the app service treats differently. Whole numbers of any width go
    // out as int64, a float as a double, and a flag or a single character as text.
    e.AddString("Failed Condition", "No weapons fired")
        .AddInt("ov:LevelEnds", 3)
        .AddFloat("Price", 0.5f)
        .Add("Small", std::int16_t(-2))
        .Add("Big", std::uint64_t(9))
        .Add("Flag", true)
        .Add("Letter", 'x');
    e.Send();
    Analytics::Event("Bare").Send();
    ASSERT_EQ(appSdk().logged.size(), 2u);
    const auto& logged = appSdk().logged[0];
    EXPECT_EQ(logged.name, "BadRun");
    using P = hf::platform::AppAnalyticsSdk::Parameter;
    // The order follows the event, and the original event name is added last. The price 0.5 has an
    // exact binary form, so widening it from float to double does not disturb the comparison.
    const hf::platform::AppAnalyticsSdk::Parameters expected{
        {"FailedCondition", P(std::string("No weapons fired"))},
        {"ov_LevelEnds", P(std::int64_t(3))},
        {"Price", P(0.5)},
        {"Small", P(std::int64_t(-2))},
        {"Big", P(std::int64_t(9))},
        {"Flag", P(std::string("True"))},
        {"Letter", P(std::string("x"))},
        {"orig_name", P(std::string("Bad Run"))}};
    EXPECT_EQ(logged.parameters, expected);
    // The original name is added even when rewriting changed nothing and the event had no
    // attributes.
    EXPECT_EQ(appSdk().logged[1].parameters,
              (hf::platform::AppAnalyticsSdk::Parameters{{"orig_name", P(std::string("Bare"))}}));
    // The id needs more than 32 bits and must reach the service as its full decimal text.
    Analytics::SetUserID(123456789012LL);
    EXPECT_EQ(appSdk().userId, "123456789012");
}

TEST_F(AnalyticsTest, CloudProviderCutsNamesAndLongTextsAndMakesNumbersMetrics) {
    auto& a = makeShippedAnalytics();
    // The shipped template has the cloud provider in the third place. If that order changes, the
    // cast gives null and the check below stops the test.
    auto cloud = std::dynamic_pointer_cast<CloudAnalyticsProvider>(a.Providers[2]);
    ASSERT_TRUE(cloud);
    hf::platform::CloudCustomEvent custom("x");
    struct Case {
        std::size_t length;
        std::vector<std::pair<std::string, std::size_t>> parts;
    };
    // A text of up to 255 characters keeps its name; a longer one is split into parts numbered
    // from 0. 256 gives V0 with 255 and V1 with 1, and 600 gives 255, 255 and 90. An empty text is
    // sent as one blank, hence the length of 1.
    for (const Case& c : {Case{255, {{"V", 255}}}, Case{256, {{"V0", 255}, {"V1", 1}}},
                          Case{600, {{"V0", 255}, {"V1", 255}, {"V2", 90}}}, Case{0, {{"V", 1}}}}) {
        SCOPED_TRACE(c.length);
        // The same event serves all cases, so the parts of the previous one have to go first.
        custom.fields.clear();
        CloudAnalyticsProvider::AddEventString(custom, "V", std::string(c.length, 'a'));
        ASSERT_EQ(custom.fields.size(), c.parts.size());
        for (std::size_t i = 0; i < c.parts.size(); ++i) {
            EXPECT_EQ(custom.fields[i].first, c.parts[i].first);
            EXPECT_EQ(std::get<std::string>(custom.fields[i].second).size(), c.parts[i].second);
        }
    }
    // The zero length was the last case, so its field is still in the event.
    EXPECT_EQ(std::get<std::string>(custom.fields[0].second), " ");  // an empty text is a blank
    custom.fields.clear();
    // Names are cut at 50 characters: 50 stays whole, 51 loses one, and an empty name adds no
    // field. That leaves two fields from three calls.
    CloudAnalyticsProvider::AddEventString(custom, std::string(50, 'n'), "v");
    CloudAnalyticsProvider::AddEventString(custom, std::string(51, 'm'), "v");
    CloudAnalyticsProvider::AddEventString(custom, "", "v");
    ASSERT_EQ(custom.fields.size(), 2u);
    EXPECT_EQ(custom.fields[0].first, std::string(50, 'n'));
    EXPECT_EQ(custom.fields[1].first, std::string(50, 'm'));

    AnalyticEvent e("Game End");
    e.AddString("Mode", "CLASSIC").AddInt("Kills", 4).AddFloat("Time", 2.5f).Add("Flag", false);
    e.Send();
    // The manager is looked up after the send, because sending the event is what brings the
    // provider's session up.
    hf::platform::CloudAnalyticsManager* manager = cloud->Manager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(a.gameObject().getComponent<hf::platform::CloudAnalyticsMainThread>());
    EXPECT_TRUE(manager->config.allowUseDataNetwork);
    ASSERT_EQ(manager->events.size(), 1u);
    using F = std::variant<std::string, double>;
    // Numbers arrive as doubles whatever their kind was, so the int 4 compares with 4.0, while a
    // flag is text.
    EXPECT_EQ(manager->events[0].fields,
              (std::vector<std::pair<std::string, F>>{{"Mode", F(std::string("CLASSIC"))},
                                                      {"Kills", F(4.0)},
                                                      {"Time", F(2.5)},
                                                      {"Flag", F(std::string("False"))}}));
}

TEST_F(AnalyticsTest, CloudIdsComeFromTheShippedConfigurationAndWithoutThemTheProviderStaysSilent) {
    // The expected ids are read from the shipped file itself, so the test follows a change of the
    // configuration without an edit here.
    std::ifstream in(std::filesystem::path(HF_RESOURCES_DIR) / "CloudAnalyticsSettings.json");
    const nlohmann::json shipped = nlohmann::json::parse(in);
    auto& a = makeShippedAnalytics();
    auto cloud = std::dynamic_pointer_cast<CloudAnalyticsProvider>(a.Providers[2]);
    ASSERT_TRUE(cloud);
    EXPECT_EQ(cloud->AccountIdentifier, shipped["AccountIdentifier"].get<std::string>());
    EXPECT_EQ(cloud->IdentityPoolIdentifier, shipped["IdentityPoolIdentifier"].get<std::string>());
    EXPECT_EQ(cloud->MobileAnalyticsApplicationIdentifier,
              shipped["MobileAnalyticsApplicationIdentifier"].get<std::string>());
    // The same asset is the one the configuration registry hands out.
    EXPECT_EQ(Tavlin::Core::ConfigManager::Instance().GetConfig<CloudAnalyticsProvider>(), cloud);
    Analytics::Event("Hello").Send();
    ASSERT_NE(cloud->Manager(), nullptr);
    EXPECT_EQ(cloud->Manager()->credentials.accountId, cloud->AccountIdentifier);

    auto unset = std::make_shared<CloudAnalyticsProvider>();  // class defaults: no ids at all
    // Replacing the list leaves a provider with default settings as the only one. It must neither
    // throw nor create a manager, on an event or on a pause.
    a.Providers = {unset};
    EXPECT_NO_THROW(Analytics::Event("Nobody").Send());
    Analytics::PauseSession();
    EXPECT_EQ(unset->Manager(), nullptr);
}

TEST_F(AnalyticsTest, APurchaseReachesEveryBackEndWithoutItsReceiptOrSignature) {
    auto& a = makeShippedAnalytics();
    auto scripted = std::make_shared<ScriptedProvider>("s", calls);
    a.Providers.push_back(scripted);
    // Three entries go in, two of which must be removed before any provider sees the data; only
    // the store is left.
    const TransactionData data{{"Receipt", std::string("RECEIPT-DATA-123")},
                               {"Signature", std::string("SIG-456")},
                               {"Store", std::string("play")}};
    // An empty product id ends the call at once: neither the purchase nor the success event
    // reaches a provider.
    Analytics::ProductPurchasedEvent("", "coins", 0.99f, "$0.99", "USD", true, "RECEIPT-DATA-123", &data);
    EXPECT_TRUE(calls->empty());  // no product id: nothing
    Analytics::ProductPurchasedEvent("coins_small", "coins", 0.99f, "0,99 €", "EUR", true, "RECEIPT-DATA-123",
                                     &data);
    ASSERT_EQ(engineSdk().transactions.size(), 1u);
    EXPECT_EQ(engineSdk().transactions[0].productId, "coins_small");
    // The fields for receipt and signature exist in the engine's transaction but have to stay
    // unset.
    EXPECT_FALSE(engineSdk().transactions[0].receipt);
    EXPECT_FALSE(engineSdk().transactions[0].signature);
    ASSERT_TRUE(scripted->lastTransaction);
    EXPECT_EQ(scripted->lastTransaction->size(), 1u);
    auto cloud = std::dynamic_pointer_cast<CloudAnalyticsProvider>(a.Providers[2]);
    ASSERT_EQ(cloud->Manager()->monetizations.size(), 1u);
    EXPECT_EQ(cloud->Manager()->monetizations[0].currency, "EUR");
    EXPECT_EQ(cloud->Manager()->monetizations[0].formattedItemPrice, "0,99 €");
    EXPECT_EQ(cloud->Manager()->monetizations[0].quantity, 1.0);
    const AnalyticEvent& success = Analytics::Sent().back();
    EXPECT_EQ(success.Name, "Real Purchase Success");
    EXPECT_FALSE(success.Has("Receipt"));
    // The length is sent in place of the receipt: "RECEIPT-DATA-123" has 16 characters.
    EXPECT_EQ(success.Text("Receipt Length"), "16");
    EXPECT_EQ(success.Text("Verified Status"), "Unknown");
    EXPECT_EQ(success.Text("Amount"), "1");
    // The monetisation call comes first and the success event after it, each exactly once.
    EXPECT_EQ(*calls, (std::vector<std::string>{"s:purchase coins_small", "s:Real Purchase Success"}));
    // This looks through the text attributes of every stored record, so a receipt or signature
    // that slipped in under another attribute's name is found too.
    for (const auto& r : outbox().records())
        for (const auto& [k, v] : r.attributes)
            if (const auto* s = std::get_if<std::string>(&v)) {
                EXPECT_EQ(s->find("RECEIPT-DATA"), std::string::npos) << r.provider << " " << k;
                EXPECT_EQ(s->find("SIG-456"), std::string::npos) << r.provider << " " << k;
            }
}

TEST_F(AnalyticsTest, DeviceIdsAndTokensAreStrippedBeforeAnyProvider) {
    makeShippedAnalytics();
    AnalyticEvent e("Leaky");
    e.AddString("UDID", "device-1").AddString("AdvertizingID", "ad-2").AddString("Push Token", "push-3");
    e.AddString("Access Token", "token-4").AddString("Fine", "ok");
    e.Send();
    // Of the five attributes only "Fine" remains. The removal happens before the sink as well, so
    // the sink shows the same event that the providers get.
    EXPECT_EQ(Analytics::Sent().back().Attributes.size(), 1u);
    EXPECT_FALSE(Analytics::UserInfoEvent().Has("UDID"));
    for (const auto& r : outbox().records()) {
        // The app record has two attributes because the original event name is added there; the
        // other back ends have just the one.
        EXPECT_EQ(r.attributes.size(), r.provider == "app" ? 2u : 1u) << r.provider;
    }
}

TEST_F(AnalyticsTest, TheOutboxWritesOrderedJsonLinesInBatchesNotPerEvent) {
    makeShippedAnalytics();
    const auto file = eng().config().persistentDataPath / "analytics.jsonl";
    AnalyticEvent e("Game Start");
    e.AddString("Zombie Pack Name", "Default").AddInt("Kills", 2);
    e.Send();
    runFrames(2);
    EXPECT_FALSE(std::filesystem::exists(file));  // buffered
    // One event becomes three lines, one for each of the engine, app and cloud back ends.
    EXPECT_EQ(outbox().pendingLines(), 3u);
    // Pausing the app makes the outbox write even a small batch, since a paused app may not get
    // another chance.
    eng().pauseApp();
    runFrames(1);
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ifstream in(file);
    std::string line;
    // The ordered JSON type keeps the keys as they stand in the file; the plain one would sort
    // them and hide a wrong order.
    std::vector<nlohmann::ordered_json> lines;
    while (std::getline(in, line)) lines.push_back(nlohmann::ordered_json::parse(line));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(
        lines[0].dump(),
        R"({"provider":"engine","name":"Game Start","attributes":{"Zombie Pack Name":"Default","Kills":2}})");
    EXPECT_EQ(lines[1]["name"], "GameStart");
    EXPECT_EQ(lines[1]["attributes"]["orig_name"], "Game Start");
    EXPECT_EQ(lines[2]["provider"], "cloud");
    // A full batch goes at the end of its frame.
    for (std::size_t i = 0; i < hf::platform::AnalyticsOutbox::kBatchLines / 3 + 1; ++i)
        Analytics::Event("Many").Send();
    // The loop above adds three lines for each of kBatchLines / 3 + 1 events, which is more than a
    // full batch. They are still waiting because Send only queues; the write comes with the frame.
    EXPECT_GT(outbox().pendingLines(), 0u);
    runFrames(1);
    EXPECT_EQ(outbox().pendingLines(), 0u);
}

}  // namespace
}  // namespace hftest

namespace hftest {
namespace {

TEST_F(AnalyticsTest, AFailedWriteKeepsTheLinesAndLeavesNoCutLine) {
    auto memory = std::make_shared<engine::MemoryFileSystem>();
    // The outbox is given its file system before the first event, so nothing of this test reaches
    // the disk.
    outbox().files = memory;
    makeShippedAnalytics();
    const std::string path = engine::JoinPath(engine::Paths::persistentDataPath().string(),
                                              std::string(hf::platform::AnalyticsOutbox::kFileName));
    Tavlin::Analytics::Analytics::Event("One").Send();
    ASSERT_TRUE(outbox().flush());
    // The size after a good write is the mark to which the file must return when the next write is
    // cut short.
    const std::size_t whole = memory->Contents(path).size();
    Tavlin::Analytics::Analytics::Event("Two").Send();
    // The write breaks off within the batch. If the bytes already written stayed, the next batch
    // would be joined to half a line and that line could not be parsed.
    memory->FailNextWrite(10);
    EXPECT_FALSE(outbox().flush());
    EXPECT_EQ(memory->Contents(path).size(), whole) << "the cut batch is taken back";
    // The three lines of the second event stay queued, so they can be written again in full.
    EXPECT_EQ(outbox().pendingLines(), 3u);
    EXPECT_TRUE(logContains("cannot write"));
    // No retry on every frame: the next try waits for a batch, or the pause.
    runFrames(3);
    EXPECT_EQ(outbox().pendingLines(), 3u);
    eng().pauseApp();
    runFrames(1);
    EXPECT_EQ(outbox().pendingLines(), 0u);
    const auto bytes = memory->Contents(path);
    std::istringstream text(std::string(bytes.begin(), bytes.end()));
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(text, line)) lines.push_back(line);
    // Three lines from each event, with none lost and none written twice.
    ASSERT_EQ(lines.size(), 6u);
    // Parsing without exceptions marks a broken line as discarded, so each bad line is reported
    // with its text.
    for (const std::string& l : lines)
        EXPECT_FALSE(nlohmann::json::parse(l, nullptr, false).is_discarded()) << l;
}

TEST_F(AnalyticsTest, AFullFileMovesAsideKeepingThePreviousOne) {
    auto memory = std::make_shared<engine::MemoryFileSystem>();
    outbox().files = memory;
    makeShippedAnalytics();
    using Outbox = hf::platform::AnalyticsOutbox;
    const std::string path =
        engine::JoinPath(engine::Paths::persistentDataPath().string(), std::string(Outbox::kFileName));
    const std::string rotated = path + std::string(Outbox::kRotatedSuffix);
    // Ten bytes are left below the limit, fewer than any line needs, so the next batch has to move
    // the file aside first.
    memory->SetContents(path, std::vector<uint8_t>(Outbox::kMaxFileBytes - 10, 'x'));
    // An older rotated file is already there, and it must be replaced: only one previous file is
    // kept.
    memory->SetContents(rotated, {'o', 'l', 'd'});
    Tavlin::Analytics::Analytics::Event("One").Send();
    ASSERT_TRUE(outbox().flush());
    EXPECT_EQ(memory->Contents(rotated).size(), Outbox::kMaxFileBytes - 10)
        << "the full file, not the older one";
    const auto fresh = memory->Contents(path);
    ASSERT_FALSE(fresh.empty());
    // The new file holds just the lines of this one event, and its first byte is the start of a
    // JSON object, not an 'x' of the old contents.
    EXPECT_LT(fresh.size(), 4096u);
    EXPECT_EQ(fresh.front(), '{');
    // Below the size nothing moves.
    Tavlin::Analytics::Analytics::Event("Two").Send();
    ASSERT_TRUE(outbox().flush());
    // The second batch is appended to the small file, and the rotated one is left alone.
    EXPECT_GT(memory->Contents(path).size(), fresh.size());
    EXPECT_EQ(memory->Contents(rotated).size(), Outbox::kMaxFileBytes - 10);
}

}  // namespace
}  // namespace hftest

namespace hftest {
namespace {

// What the stand-ins keep is read back from the outbox's lines: it stays bounded however long the
// session, the newest items stay readable, and what the outbox let go is gone from every view.
TEST_F(AnalyticsTest, WhatTheStandInsKeepIsBoundedByTheOutboxAndReadsBackTheNewest) {
    makeShippedAnalytics();
    using Outbox = hf::platform::AnalyticsOutbox;
    // Each event makes three records, so this count passes the limit several times over and old
    // records have to be dropped again and again.
    constexpr int kEvents = int(Outbox::kMaxRecords) * 2 + 7;
    for (int i = 0; i < kEvents; ++i) {
        AnalyticEvent e("Run " + std::to_string(i));
        e.AddInt("N", i).AddString("Mode", "CLASSIC");
        e.Send();
        // Frames in between let the outbox write its batches, as it would during a real session.
        if (i % 100 == 0) runFrames(1);
    }
    EXPECT_LE(outbox().records().size(), Outbox::kMaxRecords);
    auto* cloud = cloudSdk().managers.begin()->second.get();
    for (std::size_t kept : {engineSdk().sent.size(), appSdk().logged.size(), cloud->events.size()}) {
        EXPECT_GT(kept, 0u);
        // The three back ends share the outbox's records, so each can show about a third of the
        // limit. The extra one allows for a limit that falls between the three records of one
        // event.
        EXPECT_LE(kept, Outbox::kMaxRecords / 3 + 1);
    }
    const std::string last = "Run " + std::to_string(kEvents - 1);
    EXPECT_EQ(engineSdk().sent.back().name, last);
    // The number went in as an int and is read back from the stored record as an int64.
    EXPECT_EQ(std::get<std::int64_t>(engineSdk().sent.back().parameters[0].second), kEvents - 1);
    EXPECT_EQ(appSdk().logged.back().name, "Run" + std::to_string(kEvents - 1));
    EXPECT_EQ(cloud->events.back().name, last);
    EXPECT_EQ(std::get<double>(cloud->events.back().fields[0].second), double(kEvents - 1));
    // Oldest first, none missing between the oldest kept and the newest.
    const auto& sent = engineSdk().sent;
    // The oldest event still kept tells its own number, from which each following name can be
    // worked out.
    const int oldest = int(std::get<std::int64_t>(sent.front().parameters[0].second));
    for (std::size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(sent[i].name, "Run " + std::to_string(oldest + int(i)));
    EXPECT_FALSE(outbox().record(0)) << "the first line went long ago";

    // Long lines are bounded by their bytes too.
    const std::string text(1000, 't');
    // 600 events give 1800 lines with at least 1000 bytes of text each, so here the limit in bytes
    // is meant to apply and not just the one on the number of records.
    for (int i = 0; i < 600; ++i) {
        AnalyticEvent e("Long");
        e.AddString("Text", text);
        e.Send();
        if (i % 10 == 0) runFrames(1);
    }
    // Each line is longer than its text, so kMaxKeptBytes divided by the text size is an upper
    // bound for the kept lines. Lines not yet written come on top of it.
    EXPECT_LE(outbox().records().size(), Outbox::kMaxKeptBytes / text.size() + outbox().pendingLines());
    EXPECT_EQ(outbox().records().back().name, "Long");
    // Records are found by a running number: the newest has the number before nextNumber(), and
    // nextNumber() itself has not been given out yet.
    EXPECT_TRUE(outbox().record(outbox().nextNumber() - 1));
    EXPECT_FALSE(outbox().record(outbox().nextNumber()));
}

// Lines that cannot be written wait, up to their bound: then the oldest go, with one warning,
// and the newest still reach the file once it can be written.
TEST_F(AnalyticsTest, LinesThatCannotBeWrittenWaitUpToTheirBoundAndTheOldestGo) {
    auto memory = std::make_shared<engine::MemoryFileSystem>();
    outbox().files = memory;
    using Outbox = hf::platform::AnalyticsOutbox;
    const std::string path =
        engine::JoinPath(engine::Paths::persistentDataPath().string(), std::string(Outbox::kFileName));
    // Every attempt to open the file for writing fails until this is cleared, so the queue can
    // only grow.
    memory->FailOpenWrite(path);
    // Three batches more than may wait, so lines have to be dropped.
    const std::size_t lines = Outbox::kMaxPendingLines + Outbox::kBatchLines * 3;
    for (std::size_t i = 0; i < lines; ++i) {
        // Records go straight into the outbox, without the providers, so that one call is exactly
        // one line.
        outbox().add(Outbox::Record{"app", "Line " + std::to_string(i), {{"i", std::int64_t(i)}}});
        if (i % Outbox::kBatchLines == 0) runFrames(1);
    }
    EXPECT_LE(outbox().pendingLines(), Outbox::kMaxPendingLines);
    // Dropping may go below the limit, but by no more than one batch; otherwise more lines would
    // be lost than needed.
    EXPECT_GE(outbox().pendingLines(), Outbox::kMaxPendingLines - Outbox::kBatchLines);
    // Lines are dropped more than once here, yet the warning must not fill the log.
    EXPECT_EQ(engine::Log::count("the oldest lines are dropped"), 1u);
    EXPECT_LE(outbox().records().size(), Outbox::kMaxRecords);
    EXPECT_EQ(outbox().records().back().name, "Line " + std::to_string(lines - 1));
    // The count is taken before the flush, which empties the queue, and is then compared with the
    // number of line ends in the file.
    const std::size_t waiting = outbox().pendingLines();
    memory->ClearFailOpenWrite();
    ASSERT_TRUE(outbox().flush());
    EXPECT_EQ(outbox().pendingLines(), 0u);
    const auto bytes = memory->Contents(path);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), std::ptrdiff_t(waiting));
    EXPECT_NE(text.find("\"Line " + std::to_string(lines - 1) + "\""), std::string::npos);
    EXPECT_EQ(text.find("\"Line 0\""), std::string::npos);
}

// The providers reuse the last event's lists: a shorter event or another kind of value in the
// same place carries nothing over.
TEST_F(AnalyticsTest, AnEventAfterALargerOneCarriesNothingOfItToAnyBackEnd) {
    auto& a = makeShippedAnalytics();
    auto cloud = std::dynamic_pointer_cast<CloudAnalyticsProvider>(a.Providers[2]);
    AnalyticEvent big("Big");
    // For the cloud this text becomes two fields, of 255 and 45 characters. Together with B and C
    // that makes the four fields expected below.
    big.AddString("A", std::string(300, 'x'))
        .AddInt("B", 2)
        .AddString("C", "long text beyond the small size");
    big.Send();
    AnalyticEvent small("Small");
    // The same name in the same place now holds a number where a long text was, and the places
    // behind it are no longer used.
    small.AddInt("A", 7);
    small.Send();
    using F = std::variant<std::string, double>;
    ASSERT_EQ(cloud->Manager()->events.size(), 2u);
    EXPECT_EQ(cloud->Manager()->events[0].fields.size(), 4u);  // the long text in two parts
    EXPECT_EQ(cloud->Manager()->events[1].fields, (std::vector<std::pair<std::string, F>>{{"A", F(7.0)}}));
    using P = hf::platform::AppAnalyticsSdk::Parameter;
    EXPECT_EQ(appSdk().logged[1].parameters,
              (hf::platform::AppAnalyticsSdk::Parameters{{"A", P(std::int64_t(7))},
                                                         {"orig_name", P(std::string("Small"))}}));
    ASSERT_EQ(engineSdk().sent[1].parameters.size(), 1u);
    EXPECT_EQ(std::get<std::int64_t>(engineSdk().sent[1].parameters[0].second), 7);
    const auto& records = outbox().records();
    // One record for each back end under the new name, so none of the three kept the name of the
    // larger event.
    EXPECT_EQ(std::count_if(records.begin(), records.end(), [](const auto& r) { return r.name == "Small"; }),
              3);
}

// The app service's names are rewritten once and reused while the same name comes in the same
// place; a place that held the original name, or was dropped, is rewritten again.
TEST_F(AnalyticsTest, TheAppServiceGetsEachEventsOwnRewrittenNames) {
    makeShippedAnalytics();
    // The sequence changes what each place holds. In the second event the first place goes from
    // the level ends to the distance, and the second holds the original name; the third event
    // needs both rewritten again and adds a third key. The event without keys leaves the original
    // name in the first place. "Game End" and "Game.End" also give different names, GameEnd and
    // Game_End.
    const std::vector<std::pair<std::string, std::vector<std::string>>> events = {
        {"Game End", {"ov:Level Ends", "Run Distance"}},          {"Game.End", {"Run Distance"}},
        {"Game End", {"ov:Level Ends", "Run Distance", "a:b c"}}, {"Plain", {}},
        {"Game End", {"ov:Level Ends", "Run Distance"}},
    };
    for (const auto& [name, keys] : events) {
        AnalyticEvent e(name);
        for (const std::string& k : keys) e.AddInt(k, 1);
        e.Send();
    }
    ASSERT_EQ(appSdk().logged.size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        // The expected names are worked out afresh by the static functions, which makes any name
        // reused from the wrong place stand out.
        std::vector<std::string> expected, names;
        for (const std::string& k : events[i].second)
            expected.push_back(AppAnalyticsProvider::ParameterName(k));
        expected.push_back("orig_name");
        for (const auto& p : appSdk().logged[i].parameters) names.push_back(p.first);
        EXPECT_EQ(appSdk().logged[i].name, AppAnalyticsProvider::EventName(events[i].first));
        EXPECT_EQ(names, expected);
    }
}

// The outbox writes its lines by hand; they must read as the JSON library's compact form of the
// same ordered document, byte for byte, for every kind of text and number.
TEST(AnalyticsOutboxLineTest, ALineIsTheLibrarysCompactFormOfTheRecord) {
    using Record = hf::platform::AnalyticsOutbox::Record;
    // The cases cover escapes, control characters, valid and broken UTF-8, and the edges of number
    // formatting. The library writes infinity and NaN as null. A repeated key keeps its first
    // place and takes the last value, so "a", "b", "a" comes out as a with "last", then b.
    std::vector<Record> cases = {
        {"engine", "Game End", {{"Kills", std::int64_t{12}}, {"Pack", std::string("Default")}}},
        {"app", "", {}},
        {"cloud", "quote \" back \\ slash", {{"ctl", std::string("a\b\f\n\r\t\x01\x1f\x7f z")}}},
        {"app", "utf8 \xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", {{"\xc3\xa9", std::string("\xe2\x82\xac")}}},
        {"app", "bad \xff\xfe utf8 \xc3", {{"k\x80", std::string("\xed\xa0\x80 surrogate \xc0\xaf")}}},
        {"cloud",
         "numbers",
         {{"d", 3.0},
          {"e", 0.1},
          {"f", 1e20},
          {"g", -2.5e-7},
          {"d2", -0.0},
          {"d3", 0.0},
          {"d4", -12.0},
          {"d5", 999999999999999.0},
          {"d6", 1e15},
          {"d7", 123456789012345678.0},
          {"h", std::numeric_limits<double>::infinity()},
          {"i", std::numeric_limits<double>::quiet_NaN()},
          {"j", std::int64_t{-9223372036854775807 - 1}},
          {"k", std::int64_t{9223372036854775807}}}},
        {"engine", "repeated", {{"a", std::int64_t{1}}, {"b", std::string("x")}, {"a", std::string("last")}}},
        // Names of one size and the same end bytes: distinct, then one of them again.
        {"cloud", "same ends", {{"k1x", 1.0}, {"k2x", 2.0}, {"k3x", 3.0}}},
        {"cloud", "same ends again", {{"k1x", 1.0}, {"k2x", 2.0}, {"k1x", 3.0}}},
    };
    // Longer lists than the quick test takes, without and with a repeat.
    for (const bool repeat : {false, true}) {
        // Forty distinct names, and in the second round a 41st attribute that repeats name_7: the
        // line must then have 40 keys, with "last" standing at the place of the first name_7.
        Record wide{"app", repeat ? "wide repeated" : "wide", {}};
        for (int i = 0; i < 40; ++i) wide.attributes.push_back({"name_" + std::to_string(i), std::int64_t{i}});
        if (repeat) wide.attributes.push_back({"name_7", std::string("last")});
        cases.push_back(std::move(wide));
    }
    // Texts are scanned a word at a time: one byte that needs care at each place of short texts.
    std::vector<Record> placed = cases;
    // The zero byte is built with a count, because a literal would end at it and give an empty
    // string. The last entry is a valid two-byte character, next to 0x80, which is not valid on
    // its own.
    const std::string special[] = {"\"",   "\\",   "\n",   std::string(1, '\0'),
                                   "\x1f", "\x7f", "\x80", "\xc3\xa9"};
    // Sizes up to 19 cover texts shorter than an eight-byte word, exact multiples of it and some
    // with a rest. All positions are tried, so the special byte falls at the start, inside and at
    // the end of a word.
    for (std::size_t size = 1; size <= 19; ++size)
        for (std::size_t at = 0; at < size; ++at)
            for (const std::string& b : special) {
                std::string text(size, 'a');
                text.replace(at, 1, b);
                // The text is used as name, key and value, since all three are escaped. The plain
                // value next to it is a text of the same size that needs no care.
                placed.push_back({"app", text, {{text, text}, {"plain", std::string(size, 'z')}}});
            }
    for (const Record& r : placed) {
        // Starting from an explicit object makes a record without attributes read {} and not null.
        nlohmann::ordered_json attributes = nlohmann::ordered_json::object();
        // Assigning through the key gives the library's own handling of repeats: a later value
        // overwrites the first one in its place.
        for (const auto& [k, v] : r.attributes)
            std::visit([&, &k = k](const auto& x) { attributes[k] = x; }, v);
        nlohmann::ordered_json line;
        line["provider"] = r.provider;
        line["name"] = r.name;
        line["attributes"] = std::move(attributes);
        // The arguments ask for one line without indentation, for UTF-8 left as it is, and for
        // broken bytes to be written as the replacement character. With the default handler the
        // library would throw on those cases.
        EXPECT_EQ(hf::platform::AnalyticsOutbox::toJsonLine(r),
                  line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace))
            << r.name;
    }
}

}  // namespace
}  // namespace hftest
