/*
 * Combines two global states afresh on each call, so a pause shows at once.
 */
#include "run/effects/RunPlaying.h"

#include "run/script_gameGUI.h"
#include "run/script_moveAction.h"

namespace hf::run::effects {

bool runPlaying() {
    return script_moveAction::gameGoing() && !script_gameGUI::gamePaused;
}

}  // namespace hf::run::effects
