#pragma once
// An engine whose resources folder is a fresh temporary folder the test fills, with an app root
// holding a string table over three small languages.
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "core/Hollowfield.h"
#include "core/localisation/DeviceLanguage.h"
#include "core/localisation/StringTable.h"
#include "engine/Log.h"
#include "support/EngineFixture.h"

namespace hftest {

class LocalisationFixture : public EngineFixture {
  protected:
    void SetUp() override {
        makeEngine(engineConfig());
        engine::Log::clear();
    }

    engine::EngineConfig engineConfig() const {
        engine::EngineConfig cfg = defaultConfig();
        cfg.resourcesPath = resources_.path();
        return cfg;
    }

    // The language text the device reports (the engine's system language stays as it is).
    static void setDeviceLanguage(std::string text) {
        hf::setDeviceLanguageSource([text = std::move(text)] { return text; });
    }

    void writeResource(std::string_view name, std::string_view text) {
        const std::filesystem::path file = resources_.path() / (std::string(name) + ".xml");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    // A table file of (name, value) entries on every platform.
    static std::string table(std::initializer_list<std::pair<std::string_view, std::string_view>> entries) {
        std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<strings>\n";
        for (const auto& [name, value] : entries) {
            out += "<entry><platform></platform><name>" + std::string(name) + "</name><value>" +
                   std::string(value) + "</value></entry>\n";
        }
        return out + "</strings>\n";
    }

    // The app root with a string table over en-US, fr-FR and de-DE (not yet initialised).
    StringTable& makeTable() {
        engine::GameObject& root = engine::GameObject::create("Hollowfield");
        Hollowfield& app = root.addComponent<Hollowfield>();
        StringTable& strings = root.addComponent<StringTable>();
        strings.baseStringTableName = "Strings/";
        strings.languageDefinitions = {
            {engine::SystemLanguage::English, "en", "en-US", ""},
            {engine::SystemLanguage::French, "fr", "fr-FR", ""},
            {engine::SystemLanguage::German, "de", "de-DE", ""},
        };
        app.strings = &strings;
        return strings;
    }

    TempDir resources_;
};

}  // namespace hftest
