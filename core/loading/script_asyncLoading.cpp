/*
 * Enabling the component the first time runs FirstActive, which shows a tip and starts the scene
 * load; from then on update only turns the spinner. The tip is drawn from the ids that
 * TipCandidates finds in the string table, translated, then passed through UpperText. The load
 * handle is kept in load_ for others to follow, as nothing here waits for it.
 */
#include "core/loading/script_asyncLoading.h"

#include "core/Hollowfield.h"
#include "core/localisation/StringTable.h"
#include "core/util/Utf.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/ui/SpriteText.h"

namespace {

// Maps one code point to one code point, so a letter whose capital form needs two, such as 0xDF,
// comes back unchanged.
char32_t upper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 0x20;
    if (c == 0xB5) return 0x39C;                                 // micro sign
    // 0xF7 is the division sign; subtracting 0x20 would turn it into the multiplication sign 0xD7.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;  // Latin-1
    if (c == 0xFF) return 0x178;                                 // y with diaeresis
    if (c >= 0x100 && c <= 0x17F) {                              // Latin Extended-A
        if (c == 0x131) return U'I';
        if (c == 0x17F) return U'S';
        if (c == 0x130 || c == 0x138 || c == 0x149 || c == 0x178) return c;
        // Pairs of capital and small letter; the capital is even in the outer ranges.
        const bool capitalEven = c <= 0x137 || (c >= 0x14A && c <= 0x177);
        // 0x101 is odd in an outer range, so it becomes 0x100; 0x13A is even in the middle range,
        // so it becomes 0x139.
        const bool small = capitalEven ? (c & 1) != 0 : (c & 1) == 0;
        return small ? c - 1 : c;
    }
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;  // Greek
    if (c == 0x3C2) return 0x3A3;                                 // final sigma
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;                // Cyrillic
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

}  // namespace

std::string script_asyncLoading::UpperText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        std::size_t length = 0;
        hf::appendUtf8(out, upper(hf::decodeUtf8(text, length)));
        text.remove_prefix(length);
    }
    return out;
}

std::vector<std::string> script_asyncLoading::TipCandidates() const {
    std::vector<std::string> out;
    Hollowfield* root = Hollowfield::Instance();
    StringTable* strings = root ? root->strings.get() : nullptr;
    if (!strings) return out;
    // Ids count from 1, and gaps in the numbering are skipped, so numTips is the highest number
    // tried.
    for (int n = 1; n <= numTips; ++n) {
        std::string id = tipPrefix + std::to_string(n);
        if (strings->ContainsTranslation(id)) out.push_back(std::move(id));
    }
    return out;
}

void script_asyncLoading::onEnable() {
    // Enabling the object again must not start a second load or change the tip.
    if (firstActiveDone_) return;
    firstActiveDone_ = true;
    FirstActive();
}

void script_asyncLoading::FirstActive() {
    rotation = 0.0f;
    if (auto* label = textBox.get()) {
        label->gameObject().setActive(true);
        // With no tip to show the label stays empty.
        std::string tip;
        const std::vector<std::string> candidates = TipCandidates();
        if (!candidates.empty()) {
            const int pick = engine::Random::range(0, int(candidates.size()));
            // A candidate exists only if the root and its table do, so neither needs another null
            // check here.
            tip = UpperText(Hollowfield::Instance()->strings->Translate(candidates[std::size_t(pick)]));
        }
        label->setText(tip);
    }
    Hollowfield* root = Hollowfield::Instance();
    loadingScene_ = root ? root->GetNextScene() : std::string();
    engine::Engine& e = engine::Engine::current();
    if (loadingScene_.empty() || !e.hasScene(loadingScene_)) {
        engine::Log::error("Loading: no scene named \"" + loadingScene_ + "\" to load; loading \"" +
                           fallbackScene + "\" instead");
        loadingScene_ = fallbackScene;
    }
    load_ = e.loadSceneAsync(loadingScene_);
}

void script_asyncLoading::update() {
    rotation += spinRate * engine::Time::deltaTime();
    // With spinRate 10 and frames of 0.03 s, rotation grows by 0.3 and reaches 1.2 on the fourth
    // frame; 12 segments then turn 30 degrees and 0.2 is carried over, which keeps the average
    // rate.
    if (rotation >= 1.0f) {
        if (spinner && segments > 0.0f)
            spinner->transform().rotate(engine::Vec3(0.0f, 0.0f, 360.0f / segments), engine::Space::Self);
        rotation -= 1.0f;
    }
}
