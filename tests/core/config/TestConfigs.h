/*
 * Supplies small configuration types with text, boolean, integer, floating-point, enumeration and
 * nested object fields. Tests compare against these defaults and against the order of the Field
 * calls in Describe, so changing either changes what they must expect.
 */
#pragma once
// Configuration classes for the configuration tests.
#include <memory>
#include <string>

#include "core/config/ConfigFields.h"
#include "engine/Enum.h"

namespace Tavlin::Core::Testing {

// The gap separates a member's number from its position: Medium is 5 and High is 6, so 4 names
// nothing.
HF_ENUM(Tier, int, Low, Medium = 5, High)

struct Endpoint : ConfigObject {
    HF_CONFIG_TYPE("Tavlin.Tests.Endpoint")
    std::string inner = "edge";
    std::int32_t port = 443;
    void Describe(ConfigFieldVisitor& f) override {
        f.Field("inner", inner);
        f.Field("port", port);
    }
};

// Named like the backend's connection settings, whose keys developers know.
struct ConnectionConfig : ConfigAsset {
    HF_CONFIG_TYPE("Tavlin.Ombrel.ConnectionConfig")
    std::string ServerURL = "https://api.example.test";
    bool UseCache = true;
    bool Verbose = false;
    std::int32_t Retries = 3;
    std::int64_t TimeoutMs = 15000;
    float Backoff = 1.5f;
    double Ratio = 0.25;
    Tier tier = Tier::Medium;
    Endpoint outer;
    std::shared_ptr<Endpoint> spare;  // none unless a test sets one
    // The walk follows this order, and tests pick values by index, so a field added before `outer`
    // shifts them.
    void Describe(ConfigFieldVisitor& f) override {
        f.Field("ServerURL", ServerURL, {{"local", "http://localhost:8080"}});
        f.Field("UseCache", UseCache);
        f.Field("Verbose", Verbose);
        f.Field("Retries", Retries);
        f.Field("TimeoutMs", TimeoutMs);
        f.Field("Backoff", Backoff);
        f.Field("Ratio", Ratio);
        f.Field("tier", tier);
        f.Field("outer", outer);
        f.Field("spare", spare);
    }
};

struct BaseConfig : ConfigAsset {
    HF_CONFIG_TYPE("Tavlin.Tests.BaseConfig")
    std::string tag;
    void Describe(ConfigFieldVisitor& f) override { f.Field("tag", tag); }
};

// Inherits Describe unchanged; only its type differs, which is what exact and base lookups need.
struct DerivedConfig : BaseConfig {
    HF_CONFIG_TYPE("Tavlin.Tests.DerivedConfig")
};

// A chain that may be closed into a loop.
struct Link : ConfigObject {
    HF_CONFIG_TYPE("Tavlin.Tests.Link")
    std::int32_t id = 0;
    // An owning pointer, so whoever closes a loop has to open it again.
    std::shared_ptr<Link> next;
    void Describe(ConfigFieldVisitor& f) override {
        f.Field("id", id);
        f.Field("next", next);
    }
};

}  // namespace Tavlin::Core::Testing
