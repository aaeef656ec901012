#pragma once
// Process-wide static state registers a reset here, so each new Engine (a test, or an
// app restart) starts from the initial values.
#include <functional>

namespace engine {

class StaticRegistry {
public:
    static void add(std::function<void()> reset);
    static void resetAll();
};

// Registers a reset at static-initialisation time: HF_STATIC_RESET(foo) { s_value = 0; }
struct StaticResetRegistration {
    explicit StaticResetRegistration(std::function<void()> reset) { StaticRegistry::add(std::move(reset)); }
};

}  // namespace engine

#define HF_STATIC_RESET_CAT2(a, b) a##b
#define HF_STATIC_RESET_CAT(a, b) HF_STATIC_RESET_CAT2(a, b)
#define HF_STATIC_RESET(tag)                                                                   \
    static void HF_STATIC_RESET_CAT(hfStaticReset_, tag)();                                   \
    static const ::engine::StaticResetRegistration HF_STATIC_RESET_CAT(hfStaticResetReg_, tag){ \
        &HF_STATIC_RESET_CAT(hfStaticReset_, tag)};                                           \
    static void HF_STATIC_RESET_CAT(hfStaticReset_, tag)()
