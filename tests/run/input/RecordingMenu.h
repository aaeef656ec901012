/*
 * Lets a test compare menu traffic as plain strings. The overrides in Recording replace the base
 * behaviour without calling it, and each adds an entry to one list shared by all recorders, in the
 * order of the calls. The list outlives a single test, so tests clear it before the part they want
 * to check.
 */
#pragma once
// Menus and popups that record every call controller input makes on them, as "name:call".
#include <string>
#include <vector>

#include "engine/Object.h"
#include "ui/BaseMenu.h"
#include "ui/popups/script_popupManager.h"

namespace hftest {

inline std::vector<std::string>& menuCalls() {
    static std::vector<std::string> calls;
    return calls;
}

template <typename Base>
class Recording : public Base {
  public:
    std::string id;
    void InitBaseMenu() override { rec("init"); }
    void NextButton() override { rec("next"); }
    void PreviousButton() override { rec("previous"); }
    void SelectButton() override { rec("select"); }
    void DismissButton() override { rec("dismiss"); }
    void TabLeft() override { rec("tabLeft"); }
    void TabRight() override { rec("tabRight"); }
    void MoveUpATier(bool, int, int, bool) override { rec("up"); }
    void MoveDownATier(bool, int, int, bool) override { rec("down"); }
    void OnFocus() override { rec("focus"); }
    // Two different words, so a test can tell an animated highlight from a silent one.
    void UpdateCurrentMenuButton(bool playAnim) override { rec(playAnim ? "highlight" : "highlightQuiet"); }
    void FakeButtonInputEvent(int tier, int button) override {
        rec("press " + std::to_string(tier) + "," + std::to_string(button));
    }

  private:
    void rec(const std::string& what) { menuCalls().push_back(id + ":" + what); }
};

class RecordingMenu : public Recording<BaseMenu> {
    HF_BEHAVIOUR(RecordingMenu, BaseMenu)
};

class RecordingPopup : public Recording<script_popup> {
    HF_BEHAVIOUR(RecordingPopup, script_popup)
};

template <typename T>
T& makeMenu(const std::string& id) {
    auto& m = engine::GameObject::create(id).addComponent<T>();
    // Set after addComponent, so a call recorded while the component wakes has nothing before its
    // colon.
    m.id = id;
    return m;
}

}  // namespace hftest
