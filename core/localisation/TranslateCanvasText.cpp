/*
 * On start, looks up the object's name as a translation id in the app root's string table, strips
 * a colour tag from the result and puts it into the text component on the same object. When the
 * table or the component is missing, or no translation is found, the label keeps its text and a
 * warning is logged.
 */
#include "core/localisation/TranslateCanvasText.h"

#include "core/Hollowfield.h"
#include "core/localisation/StringTable.h"
#include "engine/Log.h"
#include "engine/ui/canvas/Text.h"

std::string TranslateCanvasText::StripColourTag(std::string text) {
    if (text.find("[#") == std::string::npos) return text;
    const std::size_t open = text.find('[');
    const std::size_t close = text.find(']');
    if (close == std::string::npos || close < open) return text;
    // For "[#ff0000]Play" open is 0 and close is 8, so nine characters go and "Play" stays.
    text.erase(open, close - open + 1);
    return text;
}

void TranslateCanvasText::start() {
    const Hollowfield* root = Hollowfield::Instance();
    const StringTable* table = root ? root->strings.get() : nullptr;
    auto* label = getComponent<engine::canvas::Text>();
    const std::string& objectName = name();
    if (!table || !label) {
        engine::Log::warning("Cannot translate canvas text " + objectName + ": no string table or text");
        return;
    }
    const std::string translated = StripColourTag(table->Translate(objectName));
    // Translate answers an unknown id with the id itself, so an equal text is taken as a missing
    // translation.
    if (translated != objectName) {
        label->setText(translated);
    } else {
        engine::Log::warning("No translation found for " + objectName + " in " +
                             engine::name(table->CurrentLangaugeDefinition().systemLangauge));
    }
}
