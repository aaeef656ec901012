/*
 * Sets the process-wide number format, then walks two parallel lists, creating an object from its
 * template when none with the listed name is found.
 */
#include "core/loading/script_loader.h"

#include <algorithm>
#include <clocale>
#include <locale>

#include "engine/Engine.h"
#include "engine/Screen.h"

void script_loader::awake() {
    // Numbers are written and read with a point as the decimal separator everywhere.
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, "C");
    (void)HasStoragePermission();
    engine::Screen::setOrientation(engine::ScreenOrientation::AutoRotation);
    const std::size_t n = std::min(objects.size(), prefabs.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (engine::GameObject::find(objects[i])) continue;
        // Renamed because the check above looks for the listed name, not the template's.
        if (engine::GameObject* made = engine::Engine::current().instantiate(prefabs[i]))
            made->setName(objects[i]);
    }
}
