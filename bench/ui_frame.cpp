// Cost of one frame of a front-end screen with a touch in flight: 20 panels, 300 buttons with
// screen rectangles and a scroll list of 200 items, a finger dragging the list. The reference is
// the same frame with the same objects as plain behaviours and no UI. Tap routing is timed at two
// tree depths and two control counts: it grows with the depth, not with the number of controls.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/ui/Driver.h"
#include "engine/ui/SpritePanelManager.h"
#include "engine/ui/SpriteScrollList.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteUIManager.h"
#include "engine/ui/UIButton.h"
#include "tests/support/AllocationCounter.h"

namespace {

using engine::GameObject;

class Sink : public engine::Behaviour {
    HF_BEHAVIOUR(Sink, engine::Behaviour)
    HF_METHODS(HF_METHOD(Hit))
    void Hit() { ++hits; }
    int hits = 0;
};

class Plain : public engine::Behaviour {
    HF_BEHAVIOUR(Plain, engine::Behaviour)
};

// 20 panels of 15 buttons (each with a label) and a list of 200 items, all with rectangles.
engine::SpriteScrollList* buildScreen(bool ui) {
    GameObject& gui = GameObject::create("GUICamera");
    GameObject& root = engine::createChild(gui, "UIRoot");
    Sink& sink = gui.addComponent<Sink>();
    if (ui) root.addComponent<engine::SpritePanelManager>();
    for (int p = 0; p < 20; ++p) {
        GameObject& panel = engine::createChild(root, "Panel" + std::to_string(p));
        if (ui) panel.addComponent<engine::SpritePanel>();
        for (int b = 0; b < 15; ++b) {
            GameObject& g = engine::createChild(panel, "Button" + std::to_string(b));
            GameObject& label = engine::createChild(g, "txt");
            if (!ui) {
                g.addComponent<Plain>();
                label.addComponent<Plain>();
                continue;
            }
            auto& button = g.addComponent<engine::UIButton>();
            button.scriptWithMethodToInvoke = &sink;
            button.methodToInvoke = "Hit";
            button.setScreenRect(engine::Rect{float(b * 60), float(p * 40), 50, 30}, float(p));
            label.addComponent<engine::SpriteText>().setText("Button");
        }
    }
    GameObject& listObject = engine::createChild(root, "List");
    engine::SpriteScrollList* list = nullptr;
    if (ui) {
        list = &listObject.addComponent<engine::SpriteScrollList>();
        list->viewLength = 600.0f;
        list->setScreenRect(engine::Rect{1000, 0, 400, 600}, 100.0f);
    }
    for (int i = 0; i < 200; ++i) {
        GameObject& item = engine::createChild(listObject, "Item" + std::to_string(i));
        if (ui)
            list->AddItem(item.addComponent<engine::SpriteListItem>());
        else
            item.addComponent<Plain>();
    }
    return list;
}

void frames(benchmark::State& state, bool ui) {
    engine::Engine eng;
    buildScreen(ui);
    engine::SpriteUIManager::current();
    auto& input = engine::Input::state();
    eng.runFrames(3);
    input.touchBegin(1, 1100, 300);
    eng.runFrames(1);
    // Warm-up: the drag starts and every buffer reaches its size.
    for (int i = 0; i < 20; ++i) {
        input.touchMove(1, 1100, 300 + float(i % 2 ? 40 : 0) + 20);
        eng.runFrames(1);
    }
    std::size_t before = hftest::heapAllocations();
    std::int64_t n = 0;
    for (auto _ : state) {
        input.touchMove(1, 1100, (n % 2) ? 360.0f : 320.0f);
        eng.step(0.02f);
        ++n;
    }
    state.counters["allocs_per_frame"] = double(hftest::heapAllocations() - before) / double(n ? n : 1);
}

void BM_UiFrameTouchInFlight(benchmark::State& state) {
    frames(state, true);
}
void BM_ReferenceFramePlainObjects(benchmark::State& state) {
    frames(state, false);
}
BENCHMARK(BM_UiFrameTouchInFlight)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceFramePlainObjects)->Unit(benchmark::kMicrosecond);

// A tap by path: the path walk and the reachability check climb the tree; nothing scans the
// controls. Args: tree depth, extra controls beside it.
void BM_TapRouting(benchmark::State& state) {
    engine::Engine eng;
    const int depth = int(state.range(0));
    const int extra = int(state.range(1));
    GameObject& gui = GameObject::create("GUICamera");
    Sink& sink = gui.addComponent<Sink>();
    for (int i = 0; i < extra; ++i)
        engine::createChild(gui, "Other" + std::to_string(i))
            .addComponent<engine::UIButton>()
            .setScreenRect(engine::Rect{0, 0, 10, 10});
    GameObject* at = &gui;
    std::string path = "GUICamera";
    for (int d = 0; d < depth; ++d) {
        at = &engine::createChild(*at, "n" + std::to_string(d));
        path += "/n" + std::to_string(d);
    }
    auto& button = engine::createChild(*at, "Play").addComponent<engine::UIButton>();
    button.scriptWithMethodToInvoke = &sink;
    button.methodToInvoke = "Hit";
    path += "/Play";
    eng.runFrames(1);
    for (auto _ : state) benchmark::DoNotOptimize(engine::ui::tap(eng, path));
    state.counters["hits"] = double(sink.hits);
}
BENCHMARK(BM_TapRouting)->Args({4, 300})->Args({16, 300})->Args({4, 3000})->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
