/*
 * Reads a campaign's one-row XML file into plain public fields. The constructor parses the file,
 * checks that the root holds a single element and gives that row to DataSet, which calls back into
 * Init() to copy the attributes. Any failure before that point leaves the fields at their defaults
 * and IsRead false.
 */
#include "engagement/BrandIntegrationData.h"

#include "core/data/DataLoader.h"
#include "core/data/XMLHelpers.h"
#include "engine/Files.h"
#include "engine/Log.h"

BrandIntegrationData::BrandIntegrationData(const std::string& filePath) {
    const std::optional<std::string> text = engine::Files::readAll(filePath);
    if (!text) {
        engine::Log::error("BrandIntegrationData xml: " + filePath + " could not be read");
        return;
    }
    // Kept as a member because pugixml nodes are only handles into their document: the row is
    // usable only while the document lives.
    doc_ = XMLHelpers::ParseXML(*text, filePath);
    if (!doc_) return;
    const pugi::xml_node root = datatables::rootElement(*doc_);
    pugi::xml_node row;
    int rows = 0;
    // Only elements are counted, so comments beside the row do no harm. `row` ends as the last
    // element found, which is the right one only when the count is 1.
    for (pugi::xml_node n : root.children())
        if (n.type() == pugi::node_element) {
            row = n;
            ++rows;
        }
    if (rows != 1) {
        engine::Log::error("BrandIntegrationData xml: " + filePath + " has incorrect number of nodes");
        return;
    }
    // Says that a single row was found, not that its attributes are complete.
    read_ = true;
    DataSet::Init(row);
}

void BrandIntegrationData::Init() {
    GetValue("brand_id", brandID);
    GetValue("body_armour_texture", bodyArmourTextureName);
    GetValue("result_popup_background", resultPopupBackgroundName);
    GetValue("result_popup_amour_img", resultsPopupArmourImageName);
    GetValue("main_menu_img", mainMenuImageName);
    GetValue("main_menu_button_state", mainMenuButtonState);
    GetValue("armory_banner_img", armoryBannerImageName);
    GetValue("in_game_banner_img", inGameBannerImageName);
    GetValue("in_game_item_img", inGameItemImageName);
    int frequency = 0;
    GetValue("frequency_of_pick_up", frequency);
    frequencyOfPickUp = frequency;
    GetURL("button_url", buttonURL);
    GetURL("main_menu_button", mainMenuButtonURL);
}

void BrandIntegrationData::GetURL(const std::string& url_prefix, URLs& urlContainer) const {
    urlContainer[PLATFORM::ANDROID] = GetValue(url_prefix + "_android");
    urlContainer[PLATFORM::IOS] = GetValue(url_prefix + "_ios");
}
