/*
 * Checks that the XML helpers walk a pugixml tree in document order and cope with very deep
 * nesting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/XMLHelpers.h"

namespace {

TEST(XMLHelpersTest, WalksFollowDocumentOrder) {
    // Text and CDATA sit at several depths and a comment splits the last run, so a to g come out
    // in order only if the walk climbs back to the parent after each child and skips the comment.
    auto doc = XMLHelpers::ParseXML("<r>a<b>b<c>c</c><![CDATA[d]]></b>e<c>f</c><!-- x -->g</r>", "walk");
    ASSERT_TRUE(doc);
    const pugi::xml_node root = doc->child("r");
    EXPECT_EQ(XMLHelpers::InnerText(root), "abcdefg");
    EXPECT_EQ(XMLHelpers::InnerText(root.child("b")), "bcd");

    std::vector<pugi::xml_node> found;
    XMLHelpers::CollectElements(root, "c", found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_STREQ(found[0].child_value(), "c");
    EXPECT_STREQ(found[1].child_value(), "f");
    found.clear();
    XMLHelpers::CollectElements(root.child("b").child("c"), "c", found);
    EXPECT_TRUE(found.empty());  // the node itself is not below itself
}

TEST(XMLHelpersTest, DeepNestingNeedsNoStack) {
    // A walk that recursed once per level would need 100000 nested calls here, enough to risk
    // exhausting the stack.
    constexpr int kDepth = 100000;
    std::string text;
    for (int i = 0; i < kDepth; ++i) text += "<e>";
    text += "x";
    for (int i = 0; i < kDepth; ++i) text += "</e>";
    auto doc = XMLHelpers::ParseXML(text, "deep");
    ASSERT_TRUE(doc);
    EXPECT_EQ(XMLHelpers::InnerText(doc->first_child()), "x");
    std::vector<pugi::xml_node> found;
    XMLHelpers::CollectElements(*doc, "e", found);
    EXPECT_EQ(found.size(), static_cast<size_t>(kDepth));
}

}  // namespace
