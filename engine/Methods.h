/*
 * Lets code call a member function by its name with one loosely typed argument. HF_METHOD wraps a
 * member pointer in an invoker through makeMethod, and HF_METHODS gathers the invokers in a table
 * behind a findMethod override that falls back to the base class. The invoker converts the
 * argument to the parameter's type just before the call. A class that uses HF_METHODS also needs
 * HF_BEHAVIOUR, which supplies Self and Super.
 */
#pragma once
// Calls by method name: each behaviour type lists its callable methods once.
//
//   class script_x : public engine::Behaviour {
//       HF_BEHAVIOUR(script_x, engine::Behaviour)
//       HF_METHODS(HF_METHOD(ToggleSpotLights), HF_METHOD(OnAlertResponse))
//       ...
//   };
//
// The same table serves timed calls, named messages, animation events and UI bindings.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace engine {

class Behaviour;

using MethodArg = std::variant<std::monostate, std::string, int, float>;

struct MethodInvoker {
    // Only a view, so the text must outlive the invoker. HF_METHOD passes a string literal, which
    // does.
    std::string_view name;
    std::function<void(Behaviour&, const MethodArg&)> call;
};

class MethodTable {
public:
    MethodTable(std::initializer_list<MethodInvoker> methods) : methods_(methods) {}
    // Linear search where the first entry of a name wins. The result points into the table and is
    // valid as long as the table is.
    const MethodInvoker* find(std::string_view n) const {
        for (const auto& m : methods_)
            if (m.name == n) return &m;
        return nullptr;
    }
    const std::vector<MethodInvoker>& methods() const { return methods_; }

private:
    std::vector<MethodInvoker> methods_;
};

namespace detail {
std::string argAsString(const MethodArg& a);
int argAsInt(const MethodArg& a);
float argAsFloat(const MethodArg& a);

template <typename P>
decltype(auto) convertArg(const MethodArg& a) {
    using D = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<D, int>) {
        return argAsInt(a);
    } else if constexpr (std::is_same_v<D, float>) {
        return argAsFloat(a);
    } else if constexpr (std::is_same_v<D, bool>) {
        // Goes through int, so 0.5 becomes 0 and false, and the text "true" is no number and gives
        // false, while "1" gives true.
        return argAsInt(a) != 0;
    } else {
        static_assert(std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>,
                      "methods called by name take nothing, int, float, bool or text");
        return argAsString(a);
    }
}
}  // namespace detail

// Takes non-const member functions, and any return value is dropped. An overloaded name cannot be
// deduced here.
template <typename C, typename R, typename... P>
MethodInvoker makeMethod(std::string_view name, R (C::*fn)(P...)) {
    static_assert(sizeof...(P) <= 1, "methods called by name take at most one argument");
    return {name, [fn](Behaviour& b, const MethodArg& a) {
                // Unchecked cast: the invoker may be used only on an object that really is a C, as
                // when that object's own findMethod returned it.
                auto& self = static_cast<C&>(b);
                if constexpr (sizeof...(P) == 0) {
                    (void)a;
                    (self.*fn)();
                } else {
                    // For text this is an own std::string. A method taking a string_view looks
                    // into it, so it must not keep the view after returning.
                    auto v = detail::convertArg<P...>(a);
                    (self.*fn)(v);
                }
            }};
}

}  // namespace engine

#define HF_BEHAVIOUR(C, B)                                                 \
public:                                                                    \
    using Self = C;                                                        \
    using Super = B;                                                       \
    static constexpr std::string_view TypeName = #C;                       \
    std::string_view typeName() const override { return TypeName; }       \
                                                                           \
public:

#define HF_COMPONENT(C, B) HF_BEHAVIOUR(C, B)

#define HF_METHOD(M) ::engine::makeMethod(#M, &Self::M)

// The table is a local static, built on the first lookup and shared by all objects of the class.
// Own entries are searched before Super's, so a derived entry hides a base entry of the same name.
// The root of the chain must provide findMethod itself.
#define HF_METHODS(...)                                                                       \
    const ::engine::MethodInvoker* findMethod(std::string_view hfMethodName) const override { \
        static const ::engine::MethodTable hfTable{__VA_ARGS__};                             \
        if (const auto* m = hfTable.find(hfMethodName)) return m;                             \
        return Super::findMethod(hfMethodName);                                               \
    }
