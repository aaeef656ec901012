#pragma once
// The device's language text as the platform reports it: a language code, optionally with "-"
// and a region ("es", "es-MX"). The string table's language choice reads it.
#include <functional>
#include <string>

namespace hf {

std::string deviceLanguageText();

// Replaces the source of the text (the device parameters, or a test's script); an empty
// function restores the default: the code of the engine's system language ("es", "zh-TW").
// Reset with every new engine.
void setDeviceLanguageSource(std::function<std::string()> source);

}  // namespace hf
