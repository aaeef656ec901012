// Signing and sending 1,000 backend requests to the loopback fake backend through the transport,
// as a ratio to bare libcurl multi posting the same bodies in the same run (goal <= 1.3); and
// the frame cost of the HTTP service with nothing in flight, as a ratio to a frame without it.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "backend/WWWRequestManager.h"
#include "engine/Engine.h"
#include "engine/Http.h"
#include "engine/Log.h"
#include "support/FakeBackend.h"

namespace {

using namespace Tavlin::Ombrel;
using Clock = std::chrono::steady_clock;
constexpr int kRequests = 1000;

// An error handler for the transport that does nothing: added handlers are dropped and
// HandleErrors leaves the request as it is.
struct NoHandler : IRequestErrorHandler {
    void HandleErrors(Request&) override {}
    void AddErrorHandler(Error, HandleRequestError) override {}
    void AddErrorHandler(int, HandleRequestError) override {}
    void RemoveErrorHandler(Error, const HandleRequestError&) override {}
    void RemoveErrorHandler(int, const HandleRequestError&) override {}
};

// Holds what both sides of the comparison share. Member order matters, because members are
// destroyed in reverse: transport is declared after config and handler, whose raw address it is
// given, so it goes first and never outlives them.
struct Setup {
    hftest::FakeBackend backend;
    std::unique_ptr<engine::Engine> eng;
    std::shared_ptr<ConnectionConfig> config = std::make_shared<ConnectionConfig>();
    NoHandler handler;
    std::unique_ptr<WWWRequestManager> transport;
    std::vector<std::string> bodies;

    Setup() {
        engine::Log::setStderr(false);
        engine::EngineConfig cfg;
        cfg.platform = engine::RuntimePlatform::LinuxPlayer;
        eng = std::make_unique<engine::Engine>(cfg);
        backend.reply("/api/score", {200, R"({"ok":true,"rank":12})"});
        config->AppKey = "bench-app-key";
        config->AppSecretBytes.Bytes = std::vector<std::uint8_t>(20, 0x5A);
        // Requests name only "/score", so the base must end in "/api" for both roads to reach
        // "/api/score", the path the backend has a reply for.
        config->ServerURL = backend.url() + "/api";
        std::array<std::uint8_t, 16> control{};
        auto hasher =
            std::make_shared<const HMACSHA1>(DeriveSigningKey(config->AppSecretBytes.Bytes, control));
        transport = std::make_unique<WWWRequestManager>(config, hasher, &handler);
        transport->SetRequestTimeout(15.0f);
        // The bodies are built once, before any timing, for bare() to post; ours() makes its
        // requests again inside its timed region. The null pointer means these requests have no
        // counter to raise.
        for (int i = 0; i < kRequests; ++i) bodies.push_back(transport->BuildBody(*makeRequest(i, nullptr)));
    }
    // Makes one score request whose callback adds one to *done, or does nothing when done is null.
    // The pointer is captured as it is, so the counter must outlive the request. Scores run from
    // 1000 to 1999, so the bodies differ while the number keeps four digits.
    static std::shared_ptr<Request> makeRequest(int i, int* done) {
        auto r = std::make_shared<Request>("/score", [done](Request&) {
            if (done) ++*done;
        });
        r->SetRequiresSession(false);
        r->SetArgument("leaderboard", "classic_distance");
        r->SetArgument("score", 1000 + i);
        r->SetArgument("alias", "Runner Zoë");
        return r;
    }

    // The game's road: build, sign and send through the transport, poll until all completed.
    double ours() {
        auto& http = engine::HttpService::current();
        int done = 0;
        const auto t0 = Clock::now();
        for (int i = 0; i < kRequests; ++i) transport->SendRequest(makeRequest(i, &done));
        // Leaves only when 1,000 callbacks have run, so by then no callback is left to write to
        // the local counter. That counter is a plain int, so the callbacks must run on this
        // thread. The wait at the end of each pass keeps the loop from spinning while replies are
        // on their way.
        while (done < kRequests) {
            http.poll();
            transport->UpdateRequests();
            http.waitForActivity(1);
        }
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }

    // The same bodies posted with libcurl's multi interface and nothing else.
    double bare() {
        CURLM* multi = curl_multi_init();
        // The same connection limit per host as the HTTP service uses, so the ratio does not come
        // from one side having more parallel connections.
        curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, engine::HttpService::kMaxHostConnections);
        const std::string url = config->ServerURL + "/score";
        // Sized in full up front, because each transfer keeps the address of its own element and a
        // growing vector would move them.
        std::vector<std::string> replies(kRequests);
        curl_slist* headers = curl_slist_append(nullptr, "content-type: application/json");
        // A header name with nothing after the colon tells libcurl to leave that header out. With
        // Expect in place, a larger post could wait for a 100 Continue before its body is sent.
        headers = curl_slist_append(headers, "Expect:");
        // The unary plus turns the lambda into a plain function pointer; curl_easy_setopt is
        // variadic and would not convert a closure by itself. The callback must return the full
        // byte count, since libcurl takes a different one as a write error and ends the transfer.
        auto write = +[](char* d, std::size_t s, std::size_t n, void* out) {
            static_cast<std::string*>(out)->append(d, s * n);
            return s * n;
        };
        const auto t0 = Clock::now();
        for (int i = 0; i < kRequests; ++i) {
            CURL* e = curl_easy_init();
            curl_easy_setopt(e, CURLOPT_URL, url.c_str());
            curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
            // libcurl keeps this pointer without copying the data, so bodies must stay unchanged
            // until the transfers end. The size is given separately, so no terminating zero is
            // searched for.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, bodies[std::size_t(i)].data());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(bodies[std::size_t(i)].size()));
            curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, write);
            curl_easy_setopt(e, CURLOPT_WRITEDATA, &replies[std::size_t(i)]);
            curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
            curl_multi_add_handle(multi, e);
        }
        int running = 1, finished = 0;
        while (finished < kRequests) {
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* m = curl_multi_info_read(multi, &left)) {
                if (m->msg != CURLMSG_DONE) continue;
                curl_multi_remove_handle(multi, m->easy_handle);
                curl_easy_cleanup(m->easy_handle);
                ++finished;
            }
            // Waits up to 1 ms for socket activity, and only while transfers remain, so the last
            // completion adds no idle wait to the time.
            if (finished < kRequests) curl_multi_poll(multi, nullptr, 0, 1, nullptr);
        }
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        // The easy handles refer to this list rather than to copies of it, so it can be freed only
        // after the last transfer is done.
        curl_slist_free_all(headers);
        curl_multi_cleanup(multi);
        return ms;
    }
};

void SignAndSend1000(benchmark::State& state) {
    Setup s;
    std::vector<double> ratios;
    double oursBest = 1e30, bareBest = 1e30;
    for (auto _ : state) {
        // Alternating, so both see the same machine load.
        const double b = s.bare();
        const double o = s.ours();
        bareBest = std::min(bareBest, b);
        oursBest = std::min(oursBest, o);
        ratios.push_back(o / b);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ours_ms"] = oursBest;
    state.counters["bare_curl_ms"] = bareBest;
    // The middle of the sorted ratios: with 7 iterations, index 3. Each ratio pairs two
    // neighbouring measurements, so it need not equal ours_ms divided by bare_curl_ms, which are
    // separate minimums.
    state.counters["ratio_median"] = ratios[ratios.size() / 2];
    state.counters["ratio_goal"] = 1.3;
}
BENCHMARK(SignAndSend1000)->Iterations(7)->Unit(benchmark::kMillisecond);

// One frame of an empty engine, with and without the HTTP service polling nothing.
void IdlePollFrame(benchmark::State& state) {
    engine::Log::setStderr(false);
    engine::EngineConfig cfg;
    cfg.platform = engine::RuntimePlatform::LinuxPlayer;
    // Returns the nanoseconds per frame of the fastest of nine batches, in a new engine per call.
    // The 1,000 frames before them are not timed. A batch of 20,000 frames that takes 10 ms gives
    // 500 ns.
    auto timeFrames = [&](bool withHttp) {
        engine::Engine eng(cfg);
        if (withHttp) engine::HttpService::current();
        for (int i = 0; i < 1000; ++i) eng.step();
        double best = 1e30;
        for (int rep = 0; rep < 9; ++rep) {
            const auto t0 = Clock::now();
            for (int i = 0; i < 20000; ++i) eng.step();
            best =
                std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / 20000);
        }
        return best;
    };
    double with = 0, without = 0;
    for (auto _ : state) {
        without = timeFrames(false);
        with = timeFrames(true);
    }
    state.counters["frame_ns"] = without;
    state.counters["frame_with_idle_http_ns"] = with;
    state.counters["ratio"] = with / without;
}
BENCHMARK(IdlePollFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
