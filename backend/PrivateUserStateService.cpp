/*
 * Keeps a user's key-value state in memory, mirrors it to local storage and synchronises it with
 * the server. Three revision numbers steer this: m_dataRevisionInMemory moves on an edit,
 * m_dataRevisionOnDisc follows on a store, and m_dataRevisionConfirmedServer follows when the
 * server has accepted or supplied the data. Unless forced, Synchronise pushes local data when they
 * differ and otherwise loads the server's copy. A version conflict leaves the server's copy in
 * m_serverUserState until Resolve picks a side. Outcomes are reported through Finish, except for a
 * push that was already confirmed.
 */
#include "backend/PrivateUserStateService.h"

#include "backend/Helpers.h"
#include "backend/UserService.h"
#include "core/storage/KeyValueStorage.h"
#include "core/util/Json.h"

namespace Tavlin::Ombrel {

using Core::Storage::KeyValueStorage;

void PrivateUserStateService::Start(IRequestManager& requestManager, IOnlineServiceManager& serviceManager) {
    OnlineService::Start(requestManager, serviceManager);
    m_userService = serviceManager.GetService<UserService>();
    CurrentSyncState = SyncState::LocalOnly;
    m_localUserState.clear();
    m_localUserStateKey.clear();
    m_serverUserStateKey.clear();
    m_serverUserState.reset();
    ResetDataRevisions();
    // Must follow the resets: with nothing stored, LoadStoredCopy returns early and leaves the
    // cleared fields and zero revisions as the starting state.
    LoadStoredCopy();
}

void PrivateUserStateService::LoadStoredCopy() {
    std::string version, current;
    std::int32_t synced = 0;
    KeyValueStorage::TryGetValue<std::string>(StorageCurrentDataVersionKey, version);
    KeyValueStorage::TryGetValue<std::int32_t>(StorageCurrentSyncKey, synced);
    KeyValueStorage::TryGetValue<std::string>(StorageCurrentDataKey, current);
    if (current.empty()) return;
    m_localUserStateKey = version;
    // An unsynchronised copy is ahead of the server, so the next synchronisation pushes it.
    m_dataRevisionInMemory = m_dataRevisionOnDisc = synced == 1 ? 0 : 1;
    const hf::Variant parsed = Core::Json::Deserialize(current);
    if (const hf::VariantDict* d = parsed.getDict()) m_localUserState = *d;
}

void PrivateUserStateService::ResetDataRevisions() {
    m_dataRevisionInMemory = m_dataRevisionOnDisc = m_dataRevisionConfirmedServer = 0;
}

// At memory 4 and disc 4 the first edit gives 5 and 4; further edits leave the numbers alone until
// a store brings the disc to 5.
void PrivateUserStateService::TouchRevision() {
    // Any number of edits between two stores raise it once.
    if (m_dataRevisionInMemory == m_dataRevisionOnDisc) ++m_dataRevisionInMemory;
}

void PrivateUserStateService::SetUserStateData(const std::string& key, hf::Variant value) {
    m_localUserState.set(key, std::move(value));
    TouchRevision();
}

const hf::Variant* PrivateUserStateService::GetUserStateData(std::string_view key) const {
    return m_localUserState.find(key);
}

void PrivateUserStateService::DeleteUserStateData(std::string_view key) {
    m_localUserState.erase(key);
    TouchRevision();
}

void PrivateUserStateService::StoreLocalDataLocally() {
    // The version is written even when the data is unchanged, because a confirmed push brings a
    // new version for the same data.
    KeyValueStorage::SetValue(StorageCurrentDataVersionKey, m_localUserStateKey);
    if (m_dataRevisionInMemory != m_dataRevisionOnDisc) {
        KeyValueStorage::SetValue(StorageCurrentDataKey,
                                  Core::Json::Serialize(hf::Variant(m_localUserState)));
        m_dataRevisionOnDisc = m_dataRevisionInMemory;
    }
    // Compared after the disc revision has caught up. With memory 5, disc 4 and confirmed 4 the
    // data is written, the disc becomes 5 and the flag is 0; once 5 is confirmed, the next store
    // writes flag 1 without the data.
    KeyValueStorage::SetValue(StorageCurrentSyncKey,
                              std::int32_t(m_dataRevisionOnDisc == m_dataRevisionConfirmedServer ? 1 : 0));
    KeyValueStorage::Flush();
}

void PrivateUserStateService::ForceLocalWriteWithConfirmedSync() {
    // Going one past the disc revision forces the data to be written and makes the flag 1: from
    // disc 4, all three end at 5.
    m_dataRevisionInMemory = m_dataRevisionConfirmedServer = m_dataRevisionOnDisc + 1;
    StoreLocalDataLocally();
}

std::shared_ptr<Request> PrivateUserStateService::MakeRequest(const char* url) {
    return std::make_shared<Request>(url, m_userService ? m_userService->CurrentUser() : nullptr);
}

void PrivateUserStateService::Finish(bool success, const Operation& op, const SynchroniseFinished& callback) {
    SynchroniseResult result{success, CurrentSyncState, m_localUserState, m_serverUserState};
    // op is null when the caller has let the operation go; the callback still runs.
    // CurrentSyncState has to be set before this call, as both reports carry it.
    if (op) op->Complete(result);
    if (callback) callback(success, CurrentSyncState, m_localUserState, m_serverUserState);
}

PrivateUserStateService::Operation PrivateUserStateService::Synchronise(
    SynchroniseFinished syncFinishedAction, bool force) {
    CurrentSyncState = SyncState::LocalOnly;
    // A forced run drops the copy in memory unsent, so that the load below meets an empty state,
    // and it skips the push.
    if (force) {
        m_localUserState.clear();
        m_localUserStateKey.clear();
    } else if (!AllDataRevisionsSynced()) {
        return PerformUpdate(UpdateURL, m_localUserStateKey, std::move(syncFinishedAction));
    }
    auto request = MakeRequest(LoadURL);
    request->SetArgument("state", "");
    auto op = std::make_shared<AsyncOmbrelOperation<std::optional<SynchroniseResult>>>(request);
    // The request's callback holds the operation weakly and so does not keep it alive. The
    // lifetime token guards the bare this: once the service is gone, the reply is ignored.
    std::weak_ptr<AsyncOmbrelOperation<std::optional<SynchroniseResult>>> weakOp = op;
    std::weak_ptr<const void> alive = Lifetime();
    request->SetCompleteCallback([this, alive, weakOp, syncFinishedAction](Request& r) {
        if (!alive.expired()) OnLoadCompleted(r, weakOp.lock(), syncFinishedAction);
    });
    if (m_requestManager) m_requestManager->SendRequest(request);
    return op;
}

void PrivateUserStateService::TakeServerData(const std::string& version, const hf::VariantDict& data) {
    m_localUserStateKey = version;
    m_localUserState = data;
    // These values make the store below write the data, since 1 differs from 0, and then mark it
    // synchronised: the disc becomes 1, equal to the confirmed 1.
    m_dataRevisionInMemory = 1;
    m_dataRevisionOnDisc = 0;
    m_dataRevisionConfirmedServer = 1;
    StoreLocalDataLocally();
    CurrentSyncState = SyncState::UpToDate;
}

void PrivateUserStateService::OnLoadCompleted(Request& r, Operation op, SynchroniseFinished callback) {
    const std::int32_t onDisc = m_dataRevisionOnDisc;
    if (!r.IsSuccessful()) return Finish(false, op, callback);
    const hf::Variant* stateValue = r.ResponseData() ? r.ResponseData()->find("state") : nullptr;
    const hf::VariantDict* state = stateValue ? stateValue->getDict() : nullptr;
    if (!state) {
        // No state object at all: a failure, with nothing taken.
        CurrentSyncState = SyncState::LocalOnly;
        return Finish(false, op, callback);
    }
    const hf::Variant* version = state->find("version");
    const hf::Variant* data = state->find("data");
    if (!version || !version->isString() || !data || !data->isDict()) {
        // A state without a usable version and data is no failure in itself: with nothing local
        // both sides agree, otherwise the local copy is kept and a conflict reported.
        const bool empty = IsLocalUserStateEmpty();
        CurrentSyncState = empty ? SyncState::UpToDate : SyncState::ConflictedLocal;
        return Finish(empty, op, callback);
    }
    const std::string& serverVersion = version->asString();
    // All three equal means no edit is waiting. 5, 5, 5 qualifies; an edit made during the load
    // gives 6, 5, 5 and is not overwritten by the automatic acceptance.
    const bool allAtDisc = m_dataRevisionInMemory == onDisc && m_dataRevisionConfirmedServer == onDisc;
    if (IsLocalUserStateEmpty() ||
        (m_autoAcceptRemoteWhenDataSynced && m_serverUserStateKey != m_localUserStateKey && allAtDisc)) {
        TakeServerData(serverVersion, data->asDict());
        return Finish(true, op, callback);
    }
    // Both copies are kept so that Resolve can choose; the local one is not touched.
    if (serverVersion != m_localUserStateKey) {
        m_serverUserStateKey = serverVersion;
        m_serverUserState = data->asDict();
        CurrentSyncState = SyncState::ConflictedLocal;
        return Finish(false, op, callback);
    }
    CurrentSyncState = SyncState::UpToDate;
    Finish(true, op, callback);
}

PrivateUserStateService::Operation PrivateUserStateService::PerformUpdate(
    const char* url, const std::string& dataKey, SynchroniseFinished syncFinishedAction) {
    StoreLocalDataLocally();
    auto request = MakeRequest(url);
    request->SetArgument("state", hf::Variant::dict({{"version", dataKey}, {"data", m_localUserState}}));
    // Not bound to the request: its completion is its success.
    auto op = std::make_shared<AsyncOmbrelOperation<std::optional<SynchroniseResult>>>();
    std::weak_ptr<AsyncOmbrelOperation<std::optional<SynchroniseResult>>> weakOp = op;
    std::weak_ptr<const void> alive = Lifetime();
    request->SetCompleteCallback([this, alive, weakOp, syncFinishedAction](Request& r) {
        if (!alive.expired()) OnUpdateCompleted(r, weakOp.lock(), syncFinishedAction);
    });
    if (m_requestManager) m_requestManager->SendRequest(request);
    return op;
}

void PrivateUserStateService::OnUpdateCompleted(Request& r, Operation op, SynchroniseFinished callback) {
    const std::int32_t onDisc = m_dataRevisionOnDisc;
    // If two pushes of revision 5 are under way, the first accepted reply confirms 5 and the
    // second stops here, its callback not run.
    if (m_dataRevisionConfirmedServer >= onDisc) {
        // A newer push has already been confirmed.
        if (op) op->Complete(std::nullopt);
        return;
    }
    if (!r.IsSuccessful()) {
        CurrentSyncState = SyncState::LocalOnly;
        return Finish(false, op, callback);
    }
    const hf::VariantDict* reply = r.ResponseData() ? &*r.ResponseData() : nullptr;
    const hf::Variant* stateValue = reply ? reply->find("state") : nullptr;
    const hf::VariantDict* state = stateValue ? stateValue->getDict() : nullptr;
    if (const hf::Variant* version = state ? state->find("version") : nullptr;
        version && version->isString()) {
        // Set before the store, which derives the synchronised flag from it. If an edit came in
        // during the push, memory is 6 against a confirmed 5, so the store writes it with flag 0
        // and the next synchronisation pushes it.
        m_dataRevisionConfirmedServer = onDisc;
        m_localUserStateKey = version->asString();
        StoreLocalDataLocally();
        CurrentSyncState = SyncState::UpToDate;
        return Finish(true, op, callback);
    }
    const hf::Variant* conflictValue = reply ? reply->find("conflict") : nullptr;
    const hf::VariantDict* conflict = conflictValue ? conflictValue->getDict() : nullptr;
    const hf::Variant* cv = conflict ? conflict->find("version") : nullptr;
    const hf::Variant* cd = conflict ? conflict->find("data") : nullptr;
    if (!cv || !cv->isString() || !cd || !cd->isDict()) {
        // Neither an accepted state nor a usable conflict.
        CurrentSyncState = SyncState::LocalOnly;
        return Finish(false, op, callback);
    }
    m_serverUserStateKey = cv->asString();
    m_serverUserState = cd->asDict();
    CurrentSyncState = SyncState::ConflictedServer;
    Finish(false, op, callback);
}

PrivateUserStateService::Operation PrivateUserStateService::Resolve(ResolveChoice resolveAction,
                                                                    SynchroniseFinished syncFinishedAction) {
    // Any choice but Server sends the local data under the version of the server's conflicting
    // copy.
    if (resolveAction != ResolveChoice::Server)
        return PerformUpdate(ResolveURL, m_serverUserStateKey, std::move(syncFinishedAction));
    m_localUserState = m_serverUserState.value_or(hf::VariantDict{});
    m_localUserStateKey = m_serverUserStateKey;
    m_dataRevisionInMemory = m_dataRevisionConfirmedServer = m_dataRevisionOnDisc + 1;
    StoreLocalDataLocally();
    m_serverUserState.reset();
    m_serverUserStateKey.clear();
    CurrentSyncState = SyncState::UpToDate;
    auto op = std::make_shared<AsyncOmbrelOperation<std::optional<SynchroniseResult>>>();
    // No request is involved, so the operation is already complete when it is returned and the
    // callback has run by then.
    Finish(true, op, syncFinishedAction);
    return op;
}

}  // namespace Tavlin::Ombrel
