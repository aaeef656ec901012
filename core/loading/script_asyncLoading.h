#pragma once
// The loading screen of the scene "Loading": shows a random tip, turns the spinner in whole steps
// and loads the app root's next scene asynchronously.
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine {
class AsyncOperation;
class SpriteText;
}  // namespace engine

class script_asyncLoading : public engine::Behaviour {
    HF_BEHAVIOUR(script_asyncLoading, engine::Behaviour)

    engine::Ref<engine::SpriteText> textBox;
    int numTips = 0;
    engine::Ref<engine::GameObject> spinner;
    float spinRate = 0.0f;  // spinner steps per second
    float segments = 0.0f;  // steps per full turn
    float rotation = 0.0f;  // accumulated fraction of the next step
    std::string tipPrefix = "LOADING_TIP";

    // The scene loaded when the app root names none (or one that does not exist).
    std::string fallbackScene = "UI";

    void onEnable() override;
    void update() override;

    // The tip ids that have a text in the app root's string table, in id order.
    std::vector<std::string> TipCandidates() const;
    // The scene being loaded, and its load.
    const std::string& LoadingScene() const { return loadingScene_; }
    const std::shared_ptr<engine::AsyncOperation>& Load() const { return load_; }

    // Upper case of a text (Latin, Greek and Cyrillic letters; others unchanged).
    static std::string UpperText(std::string_view text);

  private:
    void FirstActive();

    bool firstActiveDone_ = false;
    std::string loadingScene_;
    std::shared_ptr<engine::AsyncOperation> load_;
};
