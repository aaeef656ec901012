#pragma once
// Reports an error to the log and, through a hook, in the generic popup.
#include <functional>
#include <string>

class QXAssertError {
  public:
    // Shows the error text in a popup. Installed by the popup framework in debug builds only;
    // until then only the log entry remains.
    using PopupHook = std::function<void(const std::string& error)>;

    // Logs the error; then shows it through the popup hook when one is set. `pause` has no effect.
    static void LogErrorPopup(const std::string& error, bool pause = false);

    // Replaces the hook and returns the previous one; an empty hook means no popup.
    static PopupHook SetPopupHook(PopupHook hook);
};
