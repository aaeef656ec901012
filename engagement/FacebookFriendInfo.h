#pragma once
// One social-network friend as the plug-in reads them: name, id, the reported picture address and
// a material of its own that shows the default avatar until the friend's picture arrives.
#include <optional>
#include <string>
#include <string_view>

#include "engine/Material.h"

class FriendInfo {
  public:
    FriendInfo();

    std::string Name;
    std::string ID;
    engine::MaterialRef ProfilePic;
    std::optional<std::string> ProfilePicURL;
    bool IsSilhouette = false;

    static constexpr const char* kDefaultAvatar = "default_avatar";

    // The material shows something other than the default avatar (or a copy of it).
    bool HasProfilePic() const;
    // The upper-cased name holds the upper-cased filter (the project's one upper-casing rule);
    // the empty filter fits everybody.
    bool DoesItemFitFilter(std::string_view nameFilter) const;

    // The "default_avatar" picture, loaded once.
    static engine::TextureRef DefaultAvatar();

  private:
    static engine::TextureRef _defaultAvatar;
};
