#pragma once
// A number shown one digit per node; node 0 is the units place.
#include <vector>

#include "engine/Object.h"

namespace engine {
class SpriteText;
}

struct SplitDigitCounter {
    struct InfoGroupDefinition {
        engine::Ref<engine::GameObject> groupBase;  // shown or hidden
        engine::Ref<engine::SpriteText> value;      // the digit
    };

    // Shows the count's lowest digits, one per node; a negative count shows 0 on every node.
    void SetCount(int count);

    std::vector<InfoGroupDefinition> numberNode;
    bool alwaysDisplayDigits = false;   // every node, even where the number has no digit
    bool alignLeft = false;             // the used digits on the last nodes
    int alwaysDisplayDigitNumber = -1;  // least digit places shown (leading zeros); -1 none
    int shown = 0;                      // the count last set
};
