#include "backend/Zentro.h"

void Zentro::AsyncProfileSave(std::shared_ptr<ProfileTable> table) {
    profileSaves.push_back(std::move(table));
}

engine::Routine Zentro::LaunchConflictPopup(std::string version, std::shared_ptr<ProfileTable> table) {
    conflictLaunches.push_back(ConflictLaunch{std::move(version), std::move(table)});
    co_return;
}
