#pragma once
// The authoring form of a campaign's settings: one XML file whose root element holds exactly one
// row element, whose attributes are the settings. The game itself takes its settings from the
// campaign's bundle; this form is read only by BrandIntegrationConfig::LoadInData.
//
//   <BrandIntegration>
//     <row brand_id="acme-spring" body_armour_texture="vest" result_popup_background="results_bg"
//          result_popup_amour_img="results_armour" main_menu_img="menu_banner"
//          main_menu_button_state="true" armory_banner_img="armoury_banner"
//          in_game_banner_img="ingame_banner" in_game_item_img="null" frequency_of_pick_up="2"
//          button_url_android="https://acme.example.test/offer" button_url_ios="..."
//          main_menu_button_android="https://acme.example.test/menu" main_menu_button_ios="..."/>
//   </BrandIntegration>
#include <cstdint>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <string>

#include "core/data/DataSet.h"

class BrandIntegrationData : public DataSet {
  public:
    enum class PLATFORM { ANDROID = 0, IOS = 1, MAX = 2 };
    using URLs = std::map<PLATFORM, std::string>;

    // Reads and parses the file; a file that cannot be read or parsed, or whose root element
    // has not exactly one child element, is logged and leaves the row empty (IsRead false).
    explicit BrandIntegrationData(const std::string& filePath);

    // The row's read, called by DataSet once the row element is bound.
    void Init() override;
    // The attributes url_prefix + "_android" and url_prefix + "_ios" into their platforms.
    void GetURL(const std::string& url_prefix, URLs& urlContainer) const;

    bool IsRead() const { return read_; }

    std::string brandID;
    std::string bodyArmourTextureName;
    std::string resultPopupBackgroundName;
    std::string resultsPopupArmourImageName;
    std::string mainMenuImageName;
    bool mainMenuButtonState = false;
    std::string armoryBannerImageName;
    std::string inGameBannerImageName;
    std::string inGameItemImageName;
    std::int32_t frequencyOfPickUp = 0;
    URLs buttonURL;          // the results popup's link
    URLs mainMenuButtonURL;  // the main-menu banner's link

  private:
    std::shared_ptr<pugi::xml_document> doc_;
    bool read_ = false;
};
