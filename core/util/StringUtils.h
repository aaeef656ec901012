#pragma once
// A pool of reusable text builders and formatting through them.
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/util/Format.h"

class StringUtils {
  public:
    // A builder from the pool, or a new one when the pool is empty.
    static std::unique_ptr<std::string> PopStringBuilder();
    // Empties the builder (keeping its storage) and returns it to the pool; null is ignored.
    static void PushStringBuilder(std::unique_ptr<std::string> builder);

    // Composite formatting into a borrowed builder, which goes back to the pool either way.
    static hf::FormatResult Format(std::string_view format, std::span<const hf::FormatArg> args);
    template <typename... Args>
    static hf::FormatResult Format(std::string_view format, const Args&... args) {
        const hf::FormatArg list[] = {hf::FormatArg(args)..., hf::FormatArg(nullptr)};
        return Format(format, std::span<const hf::FormatArg>(list, sizeof...(Args)));
    }

    // Builders waiting in the pool (the pool starts with one).
    static std::size_t PooledCount();
};

// Borrows a builder on first use and gives it back when disposed or destroyed.
class SharedStringBuilderScope {
  public:
    SharedStringBuilderScope() = default;
    SharedStringBuilderScope(const SharedStringBuilderScope&) = delete;
    SharedStringBuilderScope& operator=(const SharedStringBuilderScope&) = delete;
    SharedStringBuilderScope(SharedStringBuilderScope&&) noexcept = default;
    SharedStringBuilderScope& operator=(SharedStringBuilderScope&& other) noexcept {
        if (this != &other) {
            Dispose();
            m_builder = std::move(other.m_builder);
        }
        return *this;
    }
    ~SharedStringBuilderScope() { Dispose(); }

    std::string& Builder();
    // The text so far; empty when nothing was borrowed.
    std::string ToString() const { return m_builder ? *m_builder : std::string(); }
    void Dispose();

  private:
    std::unique_ptr<std::string> m_builder;
};
