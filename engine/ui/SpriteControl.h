#pragma once
// Base of the sprite UI kit's controls (buttons, toggles, sliders, scroll lists): the hidden and
// control-enabled flags, an optional screen rectangle with a depth for touch routing, and the
// input delegates that receive every pointer event.
#include <functional>
#include <string_view>

#include "engine/Event.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/PointerInfo.h"

namespace engine {

class SpriteControl : public Behaviour {
    HF_BEHAVIOUR(SpriteControl, Behaviour)
    ~SpriteControl() override;

    // A hidden control is not drawn and takes no input; its object stays active.
    virtual void Hide(bool hide) { hidden_ = hide; }
    bool IsHidden() const { return hidden_; }

    // The control flag: a disabled control shows its disabled look and takes no input.
    virtual void setControlIsEnabled(bool on) { controlIsEnabled_ = on; }
    bool controlIsEnabled() const { return controlIsEnabled_; }

    // Touch routing: a touch that begins inside the rectangle (pixels, origin bottom left) goes
    // to the topmost reachable control, higher depth first.
    void setScreenRect(const Rect& rect, float depth = 0.0f);
    void clearScreenRect();
    bool hasScreenRect() const { return hasRect_; }
    const Rect& screenRect() const { return rect_; }
    float depth() const { return depth_; }

    // Delegates run on every pointer event, before the control's own reaction.
    EventToken AddInputDelegate(std::function<void(POINTER_INFO&)> fn);
    void RemoveInputDelegate(EventToken token) { inputDelegates_.remove(token); }
    std::size_t inputDelegateCount() const { return inputDelegates_.size(); }

    // The control's reaction to a pointer event: the delegates, then OnPointer.
    void OnInput(POINTER_INFO& ptr);
    // Controls that take drags themselves (lists, sliders) keep a drag; others hand a drag to the
    // nearest such control above them.
    virtual bool takesDrags() const { return false; }
    // The control's kind as shown in UI trees, and its state as text.
    virtual std::string_view kind() const { return "control"; }
    virtual std::string stateText() const { return {}; }

    void onEnable() override;
    void onDisable() override;

  protected:
    virtual void OnPointer(POINTER_INFO& ptr) { (void)ptr; }

  private:
    friend class SpriteUIManager;
    Event<POINTER_INFO&> inputDelegates_;
    bool hidden_ = false;
    bool controlIsEnabled_ = true;
    bool hasRect_ = false;
    bool registered_ = false;
    Rect rect_{};
    float depth_ = 0.0f;
};

}  // namespace engine
