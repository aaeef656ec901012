/*
 * Keeps an account's local object and the server's copy side by side, so callers edit the first by
 * key while the second stays available for comparison. Synchronise and Resolve are asynchronous:
 * both return an operation and also take a callback that receives success, the sync state and the
 * two copies. Start comes before any edit, because it empties what is in memory before it reads
 * the stored copy.
 */
#pragma once
// One private JSON object per account, mirrored in the key-value storage so it survives restarts
// and offline play. Three revision counters say what is in memory, on disc and confirmed by the
// server; a synchronisation loads or pushes and detects conflicts, which Resolve settles either way.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "backend/AsyncOmbrelOperation.h"
#include "backend/RequestInterfaces.h"
#include "core/util/Variant.h"
#include "engine/Enum.h"

namespace Tavlin::Ombrel {

class UserService;

class PrivateUserStateService : public OnlineService {
  public:
    static constexpr const char* LoadURL = "/user/state/load";
    static constexpr const char* UpdateURL = "/user/state/update";
    static constexpr const char* ResolveURL = "/user/state/resolve";
    // Key texts of the stored copy. Changing one leaves whatever an earlier run stored under the
    // old text unread.
    static constexpr const char* StorageCurrentDataKey = "ombr:us:curr";
    static constexpr const char* StorageCurrentDataVersionKey = "ombr:us:ver";
    static constexpr const char* StorageCurrentSyncKey = "ombr:us:synced";

    HF_NESTED_ENUM(SyncState, int, LocalOnly = 0, UpToDate = 1, ConflictedLocal = 2, ConflictedServer = 3)
    HF_NESTED_ENUM(ResolveChoice, int, Client = 0, Server = 1)
    struct SynchroniseResult {
        // A result that nobody filled in reads as a failure with local data only.
        bool Success = false;
        SyncState State = SyncState::LocalOnly;
        hf::VariantDict LocalData;
        // No value means there is no server copy to show, which differs from a server copy without
        // entries.
        std::optional<hf::VariantDict> ServerData;
    };
    using SynchroniseFinished =
        std::function<void(bool success, SyncState currentSyncState, const hf::VariantDict& localData,
                           const std::optional<hf::VariantDict>& serverData)>;
    // No result: a push reply older than a revision already confirmed.
    using Operation = std::shared_ptr<AsyncOmbrelOperation<std::optional<SynchroniseResult>>>;

    // Empties everything, then reads the stored copy.
    void Start(IRequestManager& requestManager, IOnlineServiceManager& serviceManager) override;

    // The callback gets both dictionaries by reference, so one that needs them after it returns
    // must copy them.
    Operation Synchronise(SynchroniseFinished syncFinishedAction, bool force);
    Operation Resolve(ResolveChoice resolveAction, SynchroniseFinished syncFinishedAction);

    void SetUserStateData(const std::string& key, hf::Variant value);
    // The pointer gives neither ownership nor write access; changes go through SetUserStateData.
    const hf::Variant* GetUserStateData(std::string_view key) const;
    void DeleteUserStateData(std::string_view key);

    void StoreLocalDataLocally();
    void ForceLocalWriteWithConfirmedSync();
    void ResetDataRevisions();

    // A reference to the live object, not a snapshot: later edits show through it.
    const hf::VariantDict& LocalData() const { return m_localUserState; }
    const std::string& LocalDataKey() const { return m_localUserStateKey; }
    const std::optional<hf::VariantDict>& ServerData() const { return m_serverUserState; }
    // True only when all three counters are equal: 5, 5 and 4 means a change the server has not
    // confirmed. The initial 0, 0 and 0 also counts as synced.
    bool AllDataRevisionsSynced() const {
        return m_dataRevisionInMemory == m_dataRevisionOnDisc &&
               m_dataRevisionOnDisc == m_dataRevisionConfirmedServer;
    }
    bool IsLocalUserStateEmpty() const { return m_localUserState.empty(); }
    SyncState CurrentSyncState = SyncState::LocalOnly;

    std::int32_t RevisionInMemory() const { return m_dataRevisionInMemory; }
    std::int32_t RevisionOnDisc() const { return m_dataRevisionOnDisc; }
    std::int32_t RevisionConfirmedServer() const { return m_dataRevisionConfirmedServer; }

  private:
    void LoadStoredCopy();
    void TouchRevision();
    std::shared_ptr<Request> MakeRequest(const char* url);
    // The URL is a parameter, so one push path can serve more than one endpoint.
    Operation PerformUpdate(const char* url, const std::string& dataKey,
                            SynchroniseFinished syncFinishedAction);
    void OnLoadCompleted(Request& r, Operation op, SynchroniseFinished callback);
    void OnUpdateCompleted(Request& r, Operation op, SynchroniseFinished callback);
    void TakeServerData(const std::string& version, const hf::VariantDict& data);
    void Finish(bool success, const Operation& op, const SynchroniseFinished& callback);

    hf::VariantDict m_localUserState;
    std::string m_localUserStateKey;
    std::optional<hf::VariantDict> m_serverUserState;
    std::string m_serverUserStateKey;
    std::shared_ptr<UserService> m_userService;
    std::int32_t m_dataRevisionInMemory = 0;
    std::int32_t m_dataRevisionOnDisc = 0;
    std::int32_t m_dataRevisionConfirmedServer = 0;
    bool m_autoAcceptRemoteWhenDataSynced = true;
};

}  // namespace Tavlin::Ombrel
