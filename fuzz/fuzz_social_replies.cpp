// The social network's graph replies as the plug-in reads them: the two friend lists, the
// third-party id, the app-request result and the picture and profile readers. A reply that
// is not what it should be leaves the lists as they were, and nothing read may crash.
#include <cstdlib>

#include "engagement/FacebookPlugin.h"
#include "engine/Engine.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hffuzz::Quiet();
    engine::EngineConfig cfg;
    cfg.persistentDataPath = hffuzz::ScratchFolder("social");
    engine::Engine eng(cfg);
    auto& plugin = engine::GameObject::create("social").addComponent<FacebookPlugin>();
    const FacebookPlugin::Result reply{{}, std::string(hffuzz::Text(data, size)), false};

    const FacebookPlugin::Result known{{}, R"({"data":[{"id":"1","name":"Ana"}]})", false};
    plugin.GetFriends(&known);
    plugin.GetInvitable(&known);
    plugin.GetFriends(&reply);
    plugin.GetInvitable(&reply);
    // A reply without a "data" list keeps what was read before.
    const nlohmann::json parsed = nlohmann::json::parse(reply.rawResult, nullptr, false);
    const bool hasList = parsed.is_object() && parsed.contains("data") && parsed["data"].is_array();
    if (!hasList && plugin.InvitableFriends().size() != 1) std::abort();
    for (const FriendInfo& f : plugin.InvitableFriends())
        if (!f.ProfilePic || !f.ProfilePic->mainTexture()) std::abort();

    plugin.GetThirdPartyUserID(&reply, nullptr);
    plugin.AppRequestCallback(&reply, nullptr);
    (void)FacebookPlugin::DeserializePictureURLString(reply.rawResult);
    (void)FacebookPlugin::DeserializeJSONProfile(reply.rawResult);
    (void)FacebookPlugin::DeserializeJSONFriends(reply.rawResult);
    if (const auto url = FacebookPlugin::DeserializePictureURLString(reply.rawResult))
        (void)FacebookPlugin::IsAcceptedPictureAddress(*url);
    return 0;
}
