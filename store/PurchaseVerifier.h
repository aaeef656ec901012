#pragma once
// Checks a purchase's signature: RSA with SHA-1 (PKCS#1 v1.5) over the purchase JSON exactly as
// received, against the store's public key.
#include <string>
#include <string_view>

namespace hf::store {

// True when the base64 signature verifies over the JSON with the PEM public key; otherwise
// false with the reason (never the signature or the JSON themselves).
bool VerifyPurchaseSignature(std::string_view publicKeyPem, std::string_view json,
                             std::string_view signatureBase64, std::string& why);

}  // namespace hf::store
