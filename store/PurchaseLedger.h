#pragma once
// The purchases already granted, by purchase token, kept in the cloud profile beside what they
// granted so that both reach the device in the same save. Only a digest of each token is
// stored: the profile travels to the backend and a token proves a purchase.
#include <string_view>

namespace hf::store::ledger {

inline constexpr std::string_view kProfileKey = "PurchaseLedger";

bool Has(std::string_view purchaseToken);
// In memory until the next profile save.
void Add(std::string_view purchaseToken);
void Remove(std::string_view purchaseToken);
int Size();

}  // namespace hf::store::ledger
