/*
 * Recycles text buffers so that repeated formatting can reuse storage already allocated. A builder
 * is owned by whoever popped it until it is pushed back, which empties it; the scope class does
 * this pairing through Dispose.
 */
#include "core/util/StringUtils.h"

#include <vector>

namespace {

// Each thread has its own pool, so a stray use off the main thread cannot corrupt it.
std::vector<std::unique_ptr<std::string>>& pool() {
    thread_local std::vector<std::unique_ptr<std::string>> builders = [] {
        std::vector<std::unique_ptr<std::string>> v;
        v.push_back(std::make_unique<std::string>());
        return v;
    }();
    return builders;
}

}  // namespace

std::unique_ptr<std::string> StringUtils::PopStringBuilder() {
    auto& p = pool();
    if (p.empty()) return std::make_unique<std::string>();
    std::unique_ptr<std::string> b = std::move(p.back());
    p.pop_back();
    return b;
}

void StringUtils::PushStringBuilder(std::unique_ptr<std::string> builder) {
    if (!builder) return;
    builder->clear();
    pool().push_back(std::move(builder));
}

hf::FormatResult StringUtils::Format(std::string_view format, std::span<const hf::FormatArg> args) {
    std::unique_ptr<std::string> builder = PopStringBuilder();
    hf::FormatResult r;
    r.ok = hf::formatCompositeTo(*builder, format, args, hf::NumberFormat::invariant(), &r.error);
    // Copies instead of moving, so the builder keeps its grown storage for the next user; on
    // failure r.text is not assigned.
    if (r.ok) r.text = *builder;
    PushStringBuilder(std::move(builder));
    return r;
}

std::size_t StringUtils::PooledCount() {
    return pool().size();
}

std::string& SharedStringBuilderScope::Builder() {
    if (!m_builder) m_builder = StringUtils::PopStringBuilder();
    return *m_builder;
}

void SharedStringBuilderScope::Dispose() {
    // The move leaves m_builder null, so a second Dispose pushes nothing, and a later Builder()
    // borrows again.
    if (m_builder) StringUtils::PushStringBuilder(std::move(m_builder));
    m_builder.reset();
}
