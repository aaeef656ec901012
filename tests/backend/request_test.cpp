/*
 * Checks how a request ends, how its status is filled from a header line or an error object, how
 * typed values are read out of parsed JSON, and how a payload description is built and written
 * back. The request tests share a stepped clock that their set-up hands to the current HTTP
 * service, so run times can be compared exactly. The status, helper and description tests use no
 * fixture: they pass literal text through the code and compare the results. The last test links
 * operations to requests and uses a coroutine on a behaviour to see when a wait ends.
 */
#include "backend/Request.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "backend/AsyncOmbrelOperation.h"
#include "backend/Helpers.h"
#include "backend/PayloadDescription.h"
#include "core/util/Json.h"
#include "engine/Http.h"
#include "engine/Object.h"
#include "support/EngineFixture.h"

namespace hftest {
namespace {

using namespace Tavlin::Ombrel;

class RequestTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // Starting at 5 rather than 0 exposes a run time that is not measured from the begin time:
        // after an advance of 2.5 it would read 7.5.
        clock = std::make_shared<engine::SteppedRealTime>(5.0);
        engine::HttpService::current().setRealTimeSource(clock);
    }
    std::shared_ptr<engine::SteppedRealTime> clock;
};

TEST_F(RequestTest, CompletesOnceAndTheCallbackRunsOnce) {
    int calls = 0;
    auto r = std::make_shared<Request>("/x", [&](Request&) { ++calls; });
    r->Complete(RequestStatus(Error::InternalError, "first"), std::nullopt);
    // The second completion differs from the first in both status and data, so any part of it that
    // got through would fail a check below.
    r->Complete(RequestStatus(Error::None, "second"), hf::VariantDict{{"a", 1}});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(r->Status->OmbrelError, Error::InternalError);
    EXPECT_FALSE(r->ResponseData().has_value());
    EXPECT_FALSE(r->IsSuccessful());
}

TEST_F(RequestTest, RunTimeIsZeroBeforeBeginTheRunningTimeThenTheFinalTime) {
    Request r("/x");
    EXPECT_EQ(r.RunTime(), 0.0f);
    r.Begin();
    clock->advance(2.5);
    EXPECT_FLOAT_EQ(r.RunTime(), 2.5f);
    r.Complete(RequestStatus(Error::None, ""), std::nullopt);
    // The clock now stands at 17.5, but completion fixed the run time at 7.5 - 5 = 2.5.
    clock->advance(10);
    EXPECT_FLOAT_EQ(r.RunTime(), 2.5f);
}

// Zero is a valid begin time, not a mark for "not begun". Code that took it as unset would report
// 0 here instead of 16.
TEST_F(RequestTest, ARequestBegunAtTimeZeroStillCountsItsRunTime) {
    // The clock from the set-up already stands at 5, so a new one must replace it both here and in
    // the service.
    clock = std::make_shared<engine::SteppedRealTime>(0.0);
    engine::HttpService::current().setRealTimeSource(clock);
    Request r("/x");
    r.Begin();
    clock->advance(16);
    EXPECT_FLOAT_EQ(r.RunTime(), 16.0f);
}

// The code is the second word of the header. 404 turns a status without an error into
// HTTPUnhandled while 399 does not, and an error that is already there is kept, as InternalError
// is with 500.
TEST(RequestStatusTest, StatusHeaderCases) {
    struct Case {
        const char* header;
        Error before;
        int http;
        Error after;
    } cases[] = {
        {"HTTP/1.1 200 OK", Error::None, 200, Error::None},
        {"HTTP/1.1 500 Internal", Error::InternalError, 500, Error::InternalError},
        {"HTTP/1.1 404 Not Found", Error::None, 404, Error::HTTPUnhandled},
        {"HTTP/1.1 399 Odd", Error::None, 399, Error::None},
        {"HTTP/1.1 abc", Error::None, 0, Error::None},
        {"HTTP/1.1", Error::None, 0, Error::None},
    };
    for (const auto& c : cases) {
        RequestStatus s(c.before, "d");
        s.SetStatusFromHeader(c.header);
        EXPECT_EQ(s.HttpStatusCode, c.http) << c.header;
        EXPECT_EQ(s.OmbrelError, c.after) << c.header;
    }
    // A header of one word leaves the code as it was. The last table row cannot show this, since
    // its 0 could also be a reset; a code of 201 set beforehand tells the two apart.
    RequestStatus kept(Error::None, "d");
    kept.HttpStatusCode = 201;
    kept.SetStatusFromHeader("OneWord");
    EXPECT_EQ(kept.HttpStatusCode, 201);
}

// A number that matches no Error value becomes Unknown, but a code that is absent or given as text
// counts as no error, even with a message beside it.
TEST(RequestStatusTest, ErrorObjectCases) {
    struct Case {
        const char* json;
        Error code;
        const char* description;  // null: none
    } cases[] = {
        {R"({"code":1001,"message":"boom"})", Error::InternalError, "boom"},
        {R"({"code":4242,"message":"odd"})", Error::Unknown, "odd"},
        {R"({"code":"1001","message":"as text"})", Error::None, "as text"},
        {R"({"message":"no code"})", Error::None, "no code"},
        {R"({"code":1150})", Error::OldAppVersion, nullptr},
        {R"({"code":1e3})", Error::Unknown, nullptr},          // a double that rounds to 1000
        {R"({"code":99999999999})", Error::Unknown, nullptr},  // out of 32-bit range: the default
    };
    for (const auto& c : cases) {
        const RequestStatus s(Tavlin::Core::Json::Deserialize(c.json).asDict());
        EXPECT_EQ(s.OmbrelError, c.code) << c.json;
        // The fallback text turns an absent description into an ordinary mismatch, instead of a
        // read from an empty optional.
        if (c.description)
            EXPECT_EQ(s.Description.value_or("<none>"), c.description) << c.json;
        else
            EXPECT_FALSE(s.Description.has_value()) << c.json;
    }
}

TEST(HelpersTest, TypedReads) {
    const hf::VariantDict d =
        Tavlin::Core::Json::Deserialize(
            R"({"d":2.5,"d3":3.5,"i":7,"big":4294967296,"t":"text","b":true,"n":null,"l":[1],"o":{"k":1},"neg":-1})")
            .asDict();
    std::int32_t i = -9;
    EXPECT_TRUE(Helpers::TryGetTypedValue<std::int32_t>(d, "d", i));
    EXPECT_EQ(i, 2);  // halves to even
    // The two reads together pin the rounding rule: 2.5 goes down to 2 and 3.5 up to 4. Rounding
    // halves up would give 3 for the first, and truncation would give 3 for the second.
    EXPECT_TRUE(Helpers::TryGetTypedValue<std::int32_t>(d, "d3", i));
    EXPECT_EQ(i, 4);
    // A failed read writes the given default to the output. The defaults run from 11 to 14 so that
    // a value left over from the call before cannot pass for the new one.
    EXPECT_FALSE(Helpers::TryGetTypedValue<std::int32_t>(d, "t", 11, i));
    EXPECT_EQ(i, 11);
    EXPECT_FALSE(Helpers::TryGetTypedValue<std::int32_t>(d, "big", 12, i));  // out of range
    EXPECT_EQ(i, 12);
    EXPECT_FALSE(Helpers::TryGetTypedValue<std::int32_t>(d, "n", 13, i));
    EXPECT_EQ(i, 13);
    EXPECT_FALSE(Helpers::TryGetTypedValue<std::int32_t>(d, "missing", 14, i));
    EXPECT_EQ(i, 14);
    std::uint8_t u8 = 0;
    // Wrapping -1 into a byte would give 255; the default 3 shows that the range is checked first.
    EXPECT_FALSE(Helpers::TryGetTypedValue<std::uint8_t>(d, "neg", 3, u8));
    EXPECT_EQ(u8, 3);
    std::int64_t i64 = 0;
    EXPECT_TRUE(Helpers::TryGetTypedValue<std::int64_t>(d, "big", i64));
    EXPECT_EQ(i64, 4294967296);
    double dd = 0;
    EXPECT_TRUE(Helpers::TryGetTypedValue<double>(d, "i", dd));
    EXPECT_EQ(dd, 7.0);

    // Starts as true, so the false after the failed read shows that the output is written even
    // when no default is passed.
    bool b = true;
    EXPECT_FALSE(Helpers::TryGetTypedValue<bool>(d, "i", b));  // a number is no bool
    EXPECT_FALSE(b);
    EXPECT_TRUE(Helpers::TryGetTypedValue<bool>(d, "b", b));
    EXPECT_TRUE(b);
    std::uint32_t u32 = 1;
    EXPECT_FALSE(Helpers::TryGetTypedValue<std::uint32_t>(d, "i", u32));  // never from a parsed number
    std::optional<std::int64_t> maybe;
    EXPECT_TRUE(Helpers::TryGetTypedValue<std::optional<std::int64_t>>(d, "i", maybe));
    EXPECT_EQ(maybe, 7);
    // The optional form refuses the fraction 2.5, unlike the plain int32_t read above, which
    // rounds it to 2.
    EXPECT_FALSE(Helpers::TryGetTypedValue<std::optional<std::int64_t>>(d, "d", maybe));
    std::string t;
    EXPECT_TRUE(Helpers::TryGetTypedValue<std::string>(d, "t", t));
    EXPECT_EQ(t, "text");
    hf::VariantList l;
    EXPECT_TRUE(Helpers::TryGetTypedValue<hf::VariantList>(d, "l", l));
    hf::VariantDict o;
    EXPECT_TRUE(Helpers::TryGetTypedValue<hf::VariantDict>(d, "o", o));
    EXPECT_FALSE(Helpers::TryGetTypedValue<hf::VariantDict>(d, "l", o));
}

TEST(HelpersTest, LogResponseIndentsByTabsAndBracesLists) {
    std::ostringstream b;
    Helpers::LogResponse(Tavlin::Core::Json::Deserialize(R"({"a":1,"l":[2,"x"]})").asDict(), 0, &b);
    // The outer braces follow the depth argument 0, entries get one tab and the braces of a nested
    // list two, while the list's items 2 and x get no indent. The space after "l:" stays although
    // its value starts on the next line.
    EXPECT_EQ(b.str(), "{\n\ta: 1\n\tl: \n\t\t{\n2\nx\n\t\t}\n}\n");
}

TEST(PayloadDescriptionTest, ReadsAllSevenKeysAndKeepsTheLow32BitsOfTheCrc) {
    const auto tree =
        Tavlin::Core::Json::Deserialize(
            R"({"guid":"g-1","id":3,"url":"https://cdn.example.test/a.hfpack","hash":"h","alias":"Zoë","crc":4294967301,"version":9})")
            .asDict();
    const auto d = PayloadDescription::CreateFromDataTree(tree);
    ASSERT_TRUE(d);
    // 4294967301 is 2^32 + 5, so the low 32 bits leave 5.
    EXPECT_EQ(d->CRC, 5u);
    EXPECT_EQ(d->Version, 9);
    EXPECT_EQ(d->ID, 3);
    EXPECT_EQ(d->Alias, "Zoë");
    // The text form leaves out the CRC and the version.
    EXPECT_EQ(
        d->ToString(),
        "[PayloadDescription: GUID=g-1, Alias=Zoë, URL=https://cdn.example.test/a.hfpack, Hash=h, ID=3]");
    const auto again = PayloadDescription::CreateFromDataTree(d->ToDataTree());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->ToDataTree(), d->ToDataTree());
    // Key order is part of this check, the ë is written as an escape, and the crc is the reduced 5
    // rather than the number first read.
    EXPECT_EQ(
        Tavlin::Core::Json::Serialize(hf::Variant(d->ToDataTree())),
        R"({"guid":"g-1","id":3,"url":"https://cdn.example.test/a.hfpack","hash":"h","alias":"Zo\u00eb","crc":5,"version":9})");
}

TEST(PayloadDescriptionTest, AMissingOrMistypedKeyGivesNone) {
    // Each text breaks one key: id as text, crc absent, version as text, guid as a number. One bad
    // key is enough to give null rather than a partly filled description.
    const char* bad[] = {
        R"({"guid":"g","id":"3","url":"u","hash":"h","alias":"a","crc":1,"version":1})",
        R"({"guid":"g","id":3,"url":"u","hash":"h","alias":"a","version":1})",
        R"({"guid":"g","id":3,"url":"u","hash":"h","alias":"a","crc":1,"version":"1"})",
        R"({"guid":7,"id":3,"url":"u","hash":"h","alias":"a","crc":1,"version":1})",
    };
    for (const char* json : bad)
        EXPECT_EQ(PayloadDescription::CreateFromDataTree(Tavlin::Core::Json::Deserialize(json).asDict()),
                  nullptr)
            << json;
}

}  // namespace
}  // namespace hftest

namespace hftest {
namespace {

class Waiter : public engine::Behaviour {
    HF_BEHAVIOUR(Waiter, engine::Behaviour)

  public:
    bool finished = false;
    // The operation is taken by value, so the coroutine frame keeps its own reference for as long
    // as it is suspended.
    engine::Routine waitOn(std::shared_ptr<AsyncOmbrelOperation<bool>> op) {
        co_await AsyncOmbrelOperation<bool>::Wait(op);
        finished = true;
    }
};

TEST_F(RequestTest, AnOperationIsSuccessfulByItsRequestAndItsWaitEndsOnCompletion) {
    auto noRequest = std::make_shared<AsyncOmbrelOperation<bool>>();
    EXPECT_FALSE(noRequest->IsSuccessful());
    // With no request to consult, completion alone turns the operation from unsuccessful to
    // successful.
    noRequest->Complete(true);
    EXPECT_TRUE(noRequest->IsSuccessful());
    EXPECT_TRUE(noRequest->Data);

    auto request = std::make_shared<Request>("/x");
    auto failed = std::make_shared<AsyncOmbrelOperation<bool>>(request);
    request->Complete(RequestStatus(Error::Unknown, "down"), std::nullopt);
    failed->Complete(false);
    EXPECT_FALSE(failed->IsSuccessful());

    auto pending = std::make_shared<AsyncOmbrelOperation<bool>>();
    auto& w = engine::GameObject::create("waiter").addComponent<Waiter>();
    w.startRoutine(w.waitOn(pending));
    // Five frames without completion show that the wait really holds the routine; after completion
    // it has two frames in which to resume.
    runFrames(5);
    EXPECT_FALSE(w.finished);
    pending->Complete(true);
    runFrames(2);
    EXPECT_TRUE(w.finished);
}

}  // namespace
}  // namespace hftest
