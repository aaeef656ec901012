/*
 * Checks the exact addresses that Links builds from settings and device facts, the escaping of
 * form values, and the hand-over of an address to a replaceable opener. The opener is shared
 * state, so the test that replaces it puts the former one back.
 */
#include <gtest/gtest.h>

#include "core/util/Links.h"
#include "support/LogCapture.h"

using Tavlin::Core::LinkDeviceFacts;
using Tavlin::Core::Links;
using Tavlin::Core::LinkSettings;

namespace {

LinkSettings settings() {
    LinkSettings s;
    s.LinkServiceBaseAddress = "https://links.test";
    s.SupportPageAddress = "https://help.test/support";
    return s;
}

TEST(Links, ServiceLinksUseTheLowerCaseShortName) {
    EXPECT_EQ(Links::MoreGames(settings(), "Hollowfield"),
              "https://links.test/services/xpromo/moregames/play?games=hollowfield");
    EXPECT_EQ(Links::RateGame(settings(), "HollowField"),
              "https://links.test/services/links/play/hollowfield");
}

TEST(Links, SupportLinkEscapesEveryValue) {
    LinkDeviceFacts facts;
    facts.OS = "Android";
    facts.OsVersion = "14 (API 34)";
    facts.DeviceName = "Phone Model 7";
    facts.Locale = "en-GB";
    facts.AppShortName = "Hollowfield";
    facts.AppVersion = "1.2.3";
    const hf::DateTime now{2024, 3, 5, 14, 7, 59};
    // The date is written day first and the seconds are dropped, so 14:07:59 on 5 March becomes
    // 05-03-2024+14%3A07.
    EXPECT_EQ(
        Links::CustomerSupport(settings(), facts, now),
        "https://help.test/support?os=Android&osversion=14+%28API+34%29&device=Phone+Model+7&locale=en-GB"
        "&appname=Hollowfield&bundleversion=1.2.3&datetime=05-03-2024+14%3A07");
}

// Spaces become plus signs, so a real plus must become %2B. Non-ASCII text is escaped byte by byte
// in UTF-8.
TEST(Links, FormValueEscaping) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a b", "a+b"}, {"-._~", "-._~"}, {"&=?/+%", "%26%3D%3F%2F%2B%25"}, {"\xC3\xA9", "%C3%A9"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Links::EscapeFormValue(c.in), c.out) << c.in;
}

TEST(Links, OpeningGoesThroughTheOpener) {
    std::vector<std::string> opened;
    Links::Opener previous = Links::SetOpener([&](const std::string& a) { opened.push_back(a); });
    Links::Open("https://a.test");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://a.test"}));
    // With no opener set, Open logs the address instead.
    Links::SetOpener(nullptr);
    LogCapture log;
    Links::Open("https://b.test");
    EXPECT_TRUE(log.contains("https://b.test"));
    Links::SetOpener(previous);
}

}  // namespace
