#pragma once
// An engine with the core content registered and shortcuts to make app roots.
#include <string>

#include "core/Content.h"
#include "core/Hollowfield.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "support/EngineFixture.h"

namespace hftest {

class AppRootFixture : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        prepare();
    }
    // A new engine (an app restart) on the same folder, with the content registered again.
    void restart(engine::EngineConfig cfg) {
        makeEngine(std::move(cfg));
        prepare();
    }
    void restart() { restart(defaultConfig()); }

    // The app root as the boot scene makes it, with every manager it holds.
    Hollowfield& makeRoot() {
        engine::GameObject* go = eng().instantiate(hf::core::kAppRootTemplate);
        EXPECT_NE(go, nullptr);
        return *go->getComponent<Hollowfield>();
    }
    // A bare app root object.
    static Hollowfield& makeBareRoot() {
        return engine::GameObject::create("Hollowfield").addComponent<Hollowfield>();
    }

  private:
    void prepare() {
        hf::core::registerContent(eng());
        engine::Log::clear();
    }
};

}  // namespace hftest
