/*
 * Fills one challenge row from its table columns, pairing each column name with the receiving
 * field.
 */
#include "progression/dailychallenge/DailyChallengeData.h"

void DailyChallengeRow::Init() {
    GetValue("id", ID);
    GetValue("criteria", criteria);
    GetValue("criteria_amount", criteria_amount);
    GetValue("mode", mode);
    GetValue("rewards", rewards);
    GetValue("content_type", contentType);
    GetValue("content", content);
}
