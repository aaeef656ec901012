#pragma once
// The credits panel's support id line lives with the settings panel's code.
#include "ui/frontend/script_settingsMenu.h"
