#include "store/Money.h"

#include "engine/StaticRegistry.h"

HF_STATIC_RESET(moneyAmount) {
    Money::_amount = 0;
}
