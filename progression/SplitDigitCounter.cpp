/*
 * Splits a count into decimal digits, units first, then switches each node on or off and writes
 * its digit.
 */
#include "progression/SplitDigitCounter.h"

#include <string>

#include "engine/ui/SpriteText.h"

void SplitDigitCounter::SetCount(int count) {
    shown = count;
    std::vector<int> digits;
    long long rest = count;
    long long place = 1;
    for (std::size_t i = 0; i < numberNode.size(); ++i, place *= 10) {
        // With three nodes, 305 gives 5, 0 and 3. The inner 0 is kept because rest is still 300
        // there.
        if (rest > 0) {
            digits.push_back(int((rest % (10 * place)) / place));
            rest -= rest % (10 * place);
        } else if (rest < 0) {
            digits.push_back(0);
        } else if (alwaysDisplayDigits ||
                   (alwaysDisplayDigitNumber != -1 && int(i) < alwaysDisplayDigitNumber)) {
            digits.push_back(0);
        } else {
            break;
        }
    }
    const int n = int(digits.size());
    for (std::size_t j = 0; j < numberNode.size(); ++j) {
        // With alignLeft, two digits on four nodes give -2, -1, 0, 1, so only the last two show.
        const int d = alignLeft ? int(j) + (n - int(numberNode.size())) : int(j);
        const bool on = d >= 0 && d < n;
        InfoGroupDefinition& node = numberNode[j];
        if (node.groupBase) node.groupBase->setActive(on);
        if (on && node.value) node.value->setText(std::to_string(digits[std::size_t(d)]));
    }
}
