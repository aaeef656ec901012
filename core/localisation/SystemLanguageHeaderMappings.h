#pragma once
// HTTP Accept-Language texts and language codes per system language.
#include <string_view>

#include "engine/AppInfo.h"

namespace Tavlin::Core {

class SystemLanguageHeaderMappings {
  public:
    // A language without a row gives the Unknown row's text.
    static std::string_view GetHeaderStringFromSystemLanguage(engine::SystemLanguage language);
    // The header text up to its first comma ("zh-TW", "en").
    static std::string_view GetCodeFromSystemLanguage(engine::SystemLanguage language);
};

}  // namespace Tavlin::Core
