#pragma once
// The connection settings of the backend: the application key sent with every envelope, the
// secret bytes the signing key comes from, and the base address (the handshake's, replaced by
// the address the handshake returns). Values come from the deployment's settings file.
#include <cstdint>
#include <string>
#include <vector>

#include "core/config/ConfigFields.h"

namespace Tavlin::Ombrel {

struct SpecialByteArray {
    std::vector<std::uint8_t> Bytes;
};

class ConnectionConfig : public Core::ConfigAsset {
    HF_CONFIG_TYPE("Tavlin.Ombrel.ConnectionConfig")

  public:
    std::string name = "ConnectionConfig";
    std::string AppKey;
    SpecialByteArray AppSecretBytes;
    std::string ServerURL;
    // Plain http only to a loopback host (the project's own tests).
    bool AllowInsecureLoopback = false;

    // The secret is not listed: developer tools show what Describe lists.
    void Describe(Core::ConfigFieldVisitor& fields) override {
        fields.Field("AppKey", AppKey);
        fields.Field("ServerURL", ServerURL);
    }
};

}  // namespace Tavlin::Ombrel
