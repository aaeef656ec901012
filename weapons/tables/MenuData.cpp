/*
 * Reads a row's menu attributes and tells rare sets by exclusion; the tab must be read before the
 * extra description, since its value decides whether that is read.
 */
#include "weapons/tables/MenuData.h"

void MenuData::Init() {
    GetValue("image_name", ImageStateName);
    GetValue("image_type", ImageType);
    GetValue("name_title", TitleName);
    GetValue("description_title", DescriptionName);
    GetValue("armory_index", ArmoryIndex);
    GetValue("hardcore_index", HardcoreIndex);
    GetValue("tab_category", TabCategory);
    if (TabCategory == "DOG") GetValue("extra_description", ExtraDescription);
}

bool MenuData::IsRareSet() const {
    return TabCategory != "DOG" && TabCategory != "WEAPON";
}
