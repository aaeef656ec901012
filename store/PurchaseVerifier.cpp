/*
 * Runs a signature through three stages: base64 text to bytes, PEM text to an RSA key, then one
 * OpenSSL digest check over the JSON bytes. A stage that fails writes its reason to `why` and
 * returns false at once, so true is reached only past the last check. On success `why` keeps
 * whatever the caller had in it.
 */
#include "store/PurchaseVerifier.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <memory>
#include <optional>
#include <vector>

namespace hf::store {
namespace {

struct Free {
    void operator()(BIO* b) const { BIO_free(b); }
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

// Strict base64 (padding required, no blanks); none for anything else.
std::optional<std::vector<unsigned char>> decodeBase64(std::string_view text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::vector<unsigned char> out(text.size() / 4 * 3);
    const int n =
        EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (n < 0) return std::nullopt;
    // A 256-byte signature comes as 344 characters ending in "==". The decoder reports 258 bytes,
    // and the two trims bring it back to 256, the exact length an RSA check expects.
    std::size_t size = std::size_t(n);
    // EVP_DecodeBlock counts the padding as zero bytes.
    if (text.back() == '=') --size;
    if (text[text.size() - 2] == '=') --size;
    out.resize(size);
    return out;
}

}  // namespace

bool VerifyPurchaseSignature(std::string_view publicKeyPem, std::string_view json,
                             std::string_view signatureBase64, std::string& why) {
    if (signatureBase64.empty()) {
        why = "no signature";
        return false;
    }
    const auto signature = decodeBase64(signatureBase64);
    if (!signature) {
        why = "the signature is not base64";
        return false;
    }
    // The BIO reads the caller's text in place, and the explicit length means the view needs no
    // terminating zero.
    std::unique_ptr<BIO, Free> bio(BIO_new_mem_buf(publicKeyPem.data(), int(publicKeyPem.size())));
    std::unique_ptr<EVP_PKEY, Free> key(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr)
                                            : nullptr);
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) {
        why = "the store's public key is not an RSA public key";
        return false;
    }
    std::unique_ptr<EVP_MD_CTX, Free> ctx(EVP_MD_CTX_new());
    // Owned by `ctx` once the init succeeds, so it must not get a deleter of its own.
    EVP_PKEY_CTX* pctx = nullptr;
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), &pctx, EVP_sha1(), nullptr, key.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PADDING) != 1) {
        why = "the signature check could not start";
        return false;
    }
    // Only 1 means a match. A mismatch gives 0 and other errors may be negative, so testing for
    // non-zero would accept errors.
    if (EVP_DigestVerify(ctx.get(), signature->data(), signature->size(),
                         reinterpret_cast<const unsigned char*>(json.data()), json.size()) != 1) {
        why = "the signature does not verify";
        return false;
    }
    return true;
}

}  // namespace hf::store
