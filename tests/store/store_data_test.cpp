/*
 * Parses one XML row into a StoreData and checks that regular and promotional ids land in separate
 * maps which share their platform keys.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "store/StoreData.h"

namespace {

TEST(StoreDataTest, ProductIdsByPlatformKeyRegularAndPromotional) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(
        "<row ios_purchase_id='ios.a' ios_promo_id='ios.a.sale' google_play_purchase_id='gp.a'"
        " google_play_promo_id='' amazon_purchase_id='' amazon_promo_id='amz.sale'"
        " facebook_purchase_id='' facebook_promo_id=''/>"));
    StoreData s;
    s.DataSet::Init(doc.first_child());
    ASSERT_EQ(s.PurchaseID.size(), 4u);
    ASSERT_EQ(s.PromoID.size(), 4u);
    EXPECT_EQ(s.PurchaseID.at("ios_purchase_id"), "ios.a");
    // The value comes from ios_promo_id but is stored under the purchase key, so one key serves
    // both maps.
    EXPECT_EQ(s.PromoID.at("ios_purchase_id"), "ios.a.sale");
    EXPECT_EQ(s.PurchaseID.at("google_play_purchase_id"), "gp.a");
    // at() throws for a missing key, so an empty attribute must still leave an entry.
    EXPECT_EQ(s.PromoID.at("google_play_purchase_id"), "");
    EXPECT_EQ(s.PromoID.at("amazon_purchase_id"), "amz.sale");
    EXPECT_TRUE(s.IsPurchaseValidForPlatform("ios_purchase_id"));
    EXPECT_TRUE(s.IsPurchaseValidForPlatform("google_play_purchase_id"));
    EXPECT_FALSE(s.IsPurchaseValidForPlatform("amazon_purchase_id"));  // only a promotional id
    EXPECT_FALSE(s.IsPurchaseValidForPlatform("facebook_purchase_id"));
    // An unknown platform key counts as not purchasable.
    EXPECT_FALSE(s.IsPurchaseValidForPlatform("steam_purchase_id"));
}

}  // namespace
