#include "platform/Advertising.h"

#include "engine/StaticRegistry.h"

namespace Tavlin::Advertising {
namespace {

struct State {
    engine::Event<> ready;
    engine::Event<const std::string&, const std::string&, int> rewarded;
    engine::Event<> closed;
    bool available = false;
    bool showing = false;
    std::string placement, reward;
    int quantity = 0;
    int shown = 0;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

HF_STATIC_RESET(advertisingFacade) {
    state() = State{};
}

engine::Event<>& Advertising::VideoReady() {
    return state().ready;
}

engine::Event<const std::string&, const std::string&, int>& Advertising::RewardedVideoRewarded() {
    return state().rewarded;
}

engine::Event<>& Advertising::VideoClosed() {
    return state().closed;
}

bool Advertising::IsVideoAvailable(const std::string& placement) {
    return state().available && !state().showing && !placement.empty();
}

bool Advertising::ShowRewardedVideo(const std::string& placement, const std::string& reward, int quantity) {
    State& s = state();
    if (!IsVideoAvailable(placement)) return false;
    s.showing = true;
    s.placement = placement;
    s.reward = reward;
    s.quantity = quantity;
    ++s.shown;
    return true;
}

bool Advertising::IsShowingVideo() {
    return state().showing;
}

void Advertising::SetVideoAvailable(bool available) {
    State& s = state();
    const bool became = available && !s.available;
    s.available = available;
    if (became) s.ready.invoke();
}

void Advertising::FinishVideo(bool watched) {
    State& s = state();
    if (!s.showing) return;
    s.showing = false;
    // Copies: a handler may show the next video.
    const std::string placement = s.placement, reward = s.reward;
    const int quantity = s.quantity;
    if (watched) s.rewarded.invoke(placement, reward, quantity);
    s.closed.invoke();
}

int Advertising::VideosShown() {
    return state().shown;
}

}  // namespace Tavlin::Advertising
