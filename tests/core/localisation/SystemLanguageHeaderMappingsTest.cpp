/*
 * Checks the language preference header and the short code that each system language maps to,
 * first on sample rows and then over the whole enum to find members that fall back to English.
 */
#include <gtest/gtest.h>

#include "core/localisation/SystemLanguageHeaderMappings.h"

namespace {

using engine::SystemLanguage;
using Tavlin::Core::SystemLanguageHeaderMappings;

TEST(SystemLanguageHeaderMappings, HeaderAndCodePerLanguage) {
    struct Case {
        SystemLanguage language;
        std::string_view header;
        std::string_view code;
    };
    // English stands first in its own header, so the "en;q=0.7" part is left out there; the other
    // languages list it as second choice. Unknown and 99, a number outside the enum, get the
    // English row.
    const Case cases[] = {
        {SystemLanguage::Afrikaans, "af,en;q=0.7,*;q=0.5", "af"},
        {SystemLanguage::English, "en,*;q=0.5", "en"},
        {SystemLanguage::Unknown, "en,*;q=0.5", "en"},
        {SystemLanguage::Chinese, "zh-CN,en;q=0.7,*;q=0.5", "zh-CN"},
        {SystemLanguage::ChineseTraditional, "zh-TW,en;q=0.7,*;q=0.5", "zh-TW"},
        {SystemLanguage::SerboCroatian, "sh,en;q=0.7,*;q=0.5", "sh"},
        {SystemLanguage::Basque, "eu,en;q=0.7,*;q=0.5", "eu"},
        {SystemLanguage::Vietnamese, "vi,en;q=0.7,*;q=0.5", "vi"},
        {static_cast<SystemLanguage>(99), "en,*;q=0.5", "en"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SystemLanguageHeaderMappings::GetHeaderStringFromSystemLanguage(c.language), c.header)
            << engine::name(c.language);
        EXPECT_EQ(SystemLanguageHeaderMappings::GetCodeFromSystemLanguage(c.language), c.code);
    }
    // Every member has its own row, so none falls back by accident.
    for (SystemLanguage language : engine::members<SystemLanguage>()) {
        const std::string_view code = SystemLanguageHeaderMappings::GetCodeFromSystemLanguage(language);
        // These two rightly answer "en" and would fail the check below.
        if (language == SystemLanguage::English || language == SystemLanguage::Unknown) continue;
        EXPECT_NE(code, "en") << engine::name(language);
    }
}

}  // namespace
