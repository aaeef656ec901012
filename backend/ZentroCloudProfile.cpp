// The cloud half of the player profile on the backend: the load after a bind, the upload after
// every save, the resolve of the player's choice, and the conflict popup. Loads and saves go on
// the wire one at a time in the order they were asked for; each upload carries the table as it
// is when its request is written, and an answer never marks changes made after that clean.
// Reply bodies hold the player's profile: they are never logged.
#include "backend/BackendHooks.h"
#include "backend/Request.h"
#include "backend/RoutineTransfer.h"
#include "backend/Zentro.h"
#include "core/profile/PlayerProfile.h"
#include "core/util/Json.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Recorded.h"

namespace {
// The config is read only when an engine exists, so without a running engine the answer is false
// and debugLog stays silent.
bool debugBuild() {
    return engine::Engine::hasCurrent() && engine::Engine::current().config().debugBuild;
}
void debugLog(const std::string& line) {
    if (debugBuild()) engine::Log::info(line);
}
// A missing key and a value that is not a string both give empty text, which most callers here
// treat as "no version". A reply with version "12" yields "12", but one with the bare number 12
// yields nothing.
std::string textOf(const hf::VariantDict& d, const char* key) {
    const hf::Variant* v = d.find(key);
    const std::string* t = v ? v->getString() : nullptr;
    return t ? *t : std::string();
}
// The pointer reaches into `d` and is null when the key is missing or holds something other than a
// dictionary. The parsed reply must outlive every use of it.
const hf::VariantDict* dictOf(const hf::VariantDict& d, const char* key) {
    const hf::Variant* v = d.find(key);
    return v ? v->getDict() : nullptr;
}
// A null table goes out as an empty dictionary, so "data" is present in every message built here.
hf::VariantDict stateMember(const ProfileTable* table, const std::string& version) {
    hf::VariantDict state;
    state.set("data", table ? table->toVariant() : hf::VariantDict{});
    state.set("version", version);
    return state;
}
}  // namespace

void Zentro::AsyncProfileSave(std::shared_ptr<ProfileTable> table) {
    engine::keepRecord(profileSaves, table);
    // Before the login has a session the save stays on the device; the next one takes it up.
    if (Configured() && CloudReady()) startRoutine(SaveProfile(std::move(table)), "SaveProfile");
}

// Runs as a routine in three waits: for a bound account with a session, for its turn on the line,
// then for the transfer to end.
engine::Routine Zentro::LoadProfile() {
    ++pendingProfileOps;
    const std::function<bool()> bound = [this] { return CloudReady(); };
    if (!bound()) co_await engine::until(bound);
    // The ticket is drawn only after the bind. Drawn earlier, a load waiting for a login would
    // hold its place and block every later ticket.
    const std::uint64_t ticket = nextProfileTicket++;
    // With a load on ticket 0 and a save on ticket 1, the save waits until the load has ended and
    // servingProfileTicket has gone from 0 to 1.
    const std::function<bool()> turn = [this, ticket] {
        return profileOpInProgress == 0 && servingProfileTicket == ticket;
    };
    if (!turn()) co_await engine::until(turn);
    IncProfileOpInProgress();
    hf::VariantDict message = GetBaseMessage();
    message.set("state", std::string("unused"));
    auto transfer = std::make_shared<hf::backend::RoutineTransfer>();
    transfer->web = SendRoutineRequest("user/state/load", std::move(message));
    // The limit is the one the queued road uses, 15 seconds unless changed. The line stays held
    // until this transfer ends.
    transfer->limit = RequestTimeout;
    const std::function<bool()> ended = [transfer] { return transfer->ended(); };
    co_await engine::until(ended);
    if (const std::string error = transfer->error(); !error.empty()) {
        transfer->close();
        engine::Log::info("WWW Error: " + error + " for: " + GetURL("user/state/load"));
    } else {
        engine::Log::info("LoadProfile() No errors encountered, " + std::to_string(transfer->text().size()) +
                          " bytes");
        ProcessProfileLoad(transfer->text());
        LoadMessageInbox();
    }
    // Both the error and the success path must reach these three steps. An early exit after the
    // ticket was drawn would leave servingProfileTicket behind, and no later load or save would
    // get its turn.
    DecProfileOpInProgress();
    ++servingProfileTicket;
    --pendingProfileOps;
}

void Zentro::ProcessProfileLoad(const std::string& jsonResponse) {
    const hf::Variant parsed = Tavlin::Core::Json::Deserialize(jsonResponse);
    const hf::VariantDict* reply = parsed.getDict();
    const hf::VariantDict* state = reply ? dictOf(*reply, "state") : nullptr;
    // A reply that does not parse or has no "state" dictionary changes nothing on the device.
    if (!state) return;
    const std::string version = textOf(*state, "version");
    const hf::VariantDict* data = dictOf(*state, "data");
    // A state with no table, or an empty one, means the backend has nothing to hand over, so the
    // local profile is saved rather than replaced by an empty one.
    if (data && !data->empty())
        PlayerProfile::ReceivedZentroProfile(ProfileTable::fromVariant(*data), version, false);
    else
        PlayerProfile::Save();
}

// The table is taken by value because the routine outlives the call that started it; its shared
// pointer keeps the table alive through the waits.
engine::Routine Zentro::SaveProfile(std::shared_ptr<ProfileTable> table) {
    ++pendingProfileOps;
    debugLog("QX: SavingProfile()");
    const std::uint64_t ticket = nextProfileTicket++;
    const std::function<bool()> turn = [this, ticket] {
        return profileOpInProgress == 0 && servingProfileTicket == ticket;
    };
    // A free line sends at once, with the table as it is now.
    if (!turn()) co_await engine::until(turn);
    IncProfileOpInProgress();
    // The table as it is now, with the version synchronised last.
    const std::uint64_t changes = PlayerProfile::CloudChangeCount();
    hf::VariantDict message = GetBaseMessage();
    // The version is read after the wait for the turn, so it includes one adopted from the reply
    // to the previous save.
    message.set("state", stateMember(table.get(), PlayerProfile::GetZentroProfileVersion()));
    auto transfer = std::make_shared<hf::backend::RoutineTransfer>();
    transfer->web = SendRoutineRequest("user/state/update", std::move(message));
    transfer->limit = RequestTimeout;
    const std::function<bool()> ended = [transfer] { return transfer->ended(); };
    co_await engine::until(ended);
    if (const std::string error = transfer->error(); !error.empty()) {
        transfer->close();
        engine::Log::info("QX: WWW Error: " + error + " for: " + GetURL("user/state/update"));
    } else {
        ProcessProfileSave(transfer->text(), changes);
    }
    // The line is released only after the reply was processed, so the next save is written with
    // the new version in place.
    DecProfileOpInProgress();
    ++servingProfileTicket;
    --pendingProfileOps;
}

// Looks for "state" first, then "conflict", then "error"; the first dictionary found decides, and
// an "error" is only logged.
void Zentro::ProcessProfileSave(const std::string& jsonResponse, std::uint64_t changesAtSend) {
    const hf::Variant parsed = Tavlin::Core::Json::Deserialize(jsonResponse);
    const hf::VariantDict* reply = parsed.getDict();
    if (!reply || reply->empty()) {
        debugLog("QX: ERROR Zentro.ProcessProfileSave could not deserialise result from server");
        return;
    }
    if (const hf::VariantDict* state = dictOf(*reply, "state")) {
        const std::string version = textOf(*state, "version");
        if (state->empty() || version.empty()) {
            debugLog("QX: ERROR Zentro.ProcessProfileSave Server returned empty version");
            return;
        }
        // The count from the time of sending is passed, not the current one. If it was 7 at
        // sending and is 9 now, the two later changes were not in this upload.
        PlayerProfile::SetZentroProfileVersion(version, changesAtSend);
        PlayerProfile::SaveToDeviceAndiCloud(false);
        return;
    }
    if (const hf::VariantDict* conflict = dictOf(*reply, "conflict")) {
        const std::string version = textOf(*conflict, "version");
        const hf::VariantDict* data = dictOf(*conflict, "data");
        engine::Log::info("Tried to save, but got a conflict with version " + version);
        // Without both a table and a version there is nothing to accept or to offer the player, so
        // the local profile stays as it is.
        if (!data || data->empty() || version.empty()) return;
        std::shared_ptr<ProfileTable> table = ProfileTable::fromVariant(*data);
        // With no unsent local changes the server's table can replace the local one without loss;
        // otherwise the player has to choose.
        if (PlayerProfile::IsLocalProfileClean()) {
            debugLog("QX: Silently accepting server version");
            PlayerProfile::ResolvedZentroProfile(std::move(table), version);
        } else {
            debugLog("QX: conflict detected local version: " + PlayerProfile::GetZentroProfileVersion() +
                     " cloud version: " + version);
            // The popup runs as its own routine, so its wait for other popups does not hold up the
            // save line.
            startRoutine(LaunchConflictPopup(version, std::move(table)), "LaunchConflictPopup");
        }
        return;
    }
    if (reply->find("error")) debugLog("QX: ERROR Zentro.ProcessProfileSave() server returned error");
}

void Zentro::AsyncProfileResolve(std::shared_ptr<ProfileTable> keep, std::string version, bool isLocal) {
    ProfileResolve(std::move(keep), std::move(version), isLocal);
}

// Uses the queued road, so it draws no ticket and does not raise profileOpInProgress.
void Zentro::ProfileResolve(std::shared_ptr<ProfileTable> table, std::string version, bool isLocal) {
    if (!IsLoggedIn()) {
        engine::Log::warning("WWW Error: Attempting to resolve state when not logged in!");
        return;
    }
    // Recorded before the settings check, so the choice is kept even when there is no backend to
    // send it to.
    engine::keepRecord(resolveRequests, ResolveRequest{table, version, isLocal});
    if (!Configured()) return;
    // IsLoggedIn looks only at the user id; sending also needs a session.
    if (!loginInfo || loginInfo->sessionID.empty()) {
        engine::Log::warning("WWW Error: Attempting to resolve state when not logged in!");
        return;
    }
    const std::uint64_t changes = PlayerProfile::CloudChangeCount();
    // The callback shares ownership of the table, because a choice of the cloud side installs that
    // same table once the backend has answered.
    auto request = std::make_shared<Tavlin::Ombrel::Request>(
        "user/state/resolve", [this, table, isLocal, changes](Tavlin::Ombrel::Request& r) {
            ProcessProfileResolve(r, table, isLocal, changes);
        });
    request->SetArgument("state", hf::Variant(stateMember(table.get(), version)));
    SendRequest(std::move(request));
}

void Zentro::ProcessProfileResolve(Tavlin::Ombrel::Request& r, std::shared_ptr<ProfileTable> data,
                                   bool isLocal, std::uint64_t changesAtSend) {
    if (!r.IsSuccessful() || !r.ResponseData()) return;
    const hf::VariantDict& reply = *r.ResponseData();
    if (const hf::VariantDict* state = dictOf(reply, "state")) {
        const std::string version = textOf(*state, "version");
        if (version.empty()) {
            debugLog("QX: Error server returned NULL version on resolve");
            return;
        }
        // A kept local table is already on the device, so only its new version is taken. For the
        // cloud choice, the table that was sent becomes the profile, under the version from the
        // reply.
        if (isLocal) {
            PlayerProfile::SetZentroProfileVersion(version, changesAtSend);
            PlayerProfile::SaveToDeviceAndiCloud(true);
            debugLog("QX: PlayerProfile.ProcessProfileResolve - resolved to local: " + version);
        } else {
            debugLog("QX: PlayerProfile.ProcessProfileResolve - resolving to cloud, version: " + version);
            PlayerProfile::ResolvedZentroProfile(std::move(data), version);
        }
        return;
    }
    // The server's table may have changed again since the choice was offered. The newer one is
    // then taken or put to the player, whose next choice comes back through the same resolve.
    if (const hf::VariantDict* conflict = dictOf(reply, "conflict")) {
        const std::string version = textOf(*conflict, "version");
        const hf::VariantDict* conflictData = dictOf(*conflict, "data");
        debugLog("QX: resolve returned conflict: " + PlayerProfile::GetZentroProfileVersion() +
                 " cloud version: " + version);
        if (!conflictData || conflictData->empty() || version.empty()) {
            debugLog("QX: ERROR server conflict returned NULL key");
            return;
        }
        std::shared_ptr<ProfileTable> table = ProfileTable::fromVariant(*conflictData);
        if (PlayerProfile::IsLocalProfileClean()) {
            debugLog("QX: Silently accepting server version");
            PlayerProfile::ReceivedZentroProfile(std::move(table), version, false);
        } else {
            startRoutine(LaunchConflictPopup(version, std::move(table)), "LaunchConflictPopup");
        }
    }
}

// The arguments are held by value because the routine may wait for many frames after its caller
// has returned. The launch is recorded before that wait, so a record does not mean the popup was
// shown.
engine::Routine Zentro::LaunchConflictPopup(std::string version, std::shared_ptr<ProfileTable> table) {
    engine::keepRecord(conflictLaunches, ConflictLaunch{version, table});
    const std::function<bool()> clear = [] { return !hf::backend::hooks::popupsShowing(); };
    co_await engine::until(clear);
    hf::backend::hooks::showProfileConflict(std::move(table), std::move(version));
}
