#include "core/util/QXAssertError.h"

#include <utility>

#include "engine/Log.h"

namespace {

QXAssertError::PopupHook& popupHook() {
    static QXAssertError::PopupHook hook;
    return hook;
}

}  // namespace

void QXAssertError::LogErrorPopup(const std::string& error, bool /*pause*/) {
    engine::Log::error(error);
    // Copied so that a hook replacing itself stays alive while it runs.
    const PopupHook hook = popupHook();
    if (hook) hook(error);
}

QXAssertError::PopupHook QXAssertError::SetPopupHook(PopupHook hook) {
    return std::exchange(popupHook(), std::move(hook));
}
