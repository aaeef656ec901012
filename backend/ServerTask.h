#pragma once
// A small engine that runs graphs of steps: each step ends in success or failure and names the
// step that follows either way; the machine moves one step per Update and reports once when a
// step ends without a follower. The runner updates the machines handed to it once per frame.
#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/Request.h"
#include "engine/Object.h"

namespace Tavlin::Ombrel::Tasks {

class ServerTaskMachine;

class ServerTask : public std::enable_shared_from_this<ServerTask> {
  public:
    enum class State { Inactive = 0, Active = 1, Success = 2, Failure = 3 };
    virtual ~ServerTask() = default;

    virtual void Start(ServerTaskMachine& runner);
    virtual void Update(ServerTaskMachine& runner);
    virtual void Finish(ServerTaskMachine& runner);

    State CurrentState() const { return m_currentState; }
    // The followers; null ends the graph. They point into the machine's own list of steps.
    ServerTask* OnSuccess = nullptr;
    ServerTask* OnFailure = nullptr;

  protected:
    State m_currentState = State::Inactive;
};

class ServerTaskMachine : public std::enable_shared_from_this<ServerTaskMachine> {
  public:
    enum class Result { Success = 0, Failure = 1, Undetermined = 2 };
    using MetaData = std::map<std::string, std::any>;
    using Finished = std::function<void(ServerTaskMachine&)>;

    void AddServerTask(std::shared_ptr<ServerTask> task);
    void AddServerTasks(const std::vector<std::shared_ptr<ServerTask>>& tasks);
    // Adds them and links each one's success to the next.
    void AddLinearSuccessServerTasks(const std::vector<std::shared_ptr<ServerTask>>& tasks);
    static void LinkServerTask(const std::shared_ptr<ServerTask>& source,
                               const std::shared_ptr<ServerTask>& success,
                               const std::shared_ptr<ServerTask>& failure);

    // Starts the first step. With systemRun the runner updates the machine every frame; otherwise
    // its owner calls Update.
    void Begin(Finished taskMachineResult, std::optional<MetaData> machineMetaData, bool systemRun);
    void Update();

    Result TaskResult() const { return m_taskResult; }
    MetaData& MachineMetaData() { return m_machineMetaData; }
    const std::optional<RequestStatus>& RelevantRequestStatus() const { return m_relevantRequestStatus; }
    void SetRelevantRequestStatus(std::optional<RequestStatus> status) {
        m_relevantRequestStatus = std::move(status);
    }
    ServerTask* CurrentTask() const { return m_currentTask; }
    const std::vector<std::shared_ptr<ServerTask>>& AllTasks() const { return m_allTasks; }

    // A text from the metadata; empty when the key is missing or holds something else.
    std::string MetaText(const std::string& key) const;

  private:
    ServerTask* m_firstTask = nullptr;
    std::vector<std::shared_ptr<ServerTask>> m_allTasks;
    ServerTask* m_currentTask = nullptr;
    Finished m_onFinished;
    Result m_taskResult = Result::Undetermined;
    MetaData m_machineMetaData;
    std::optional<RequestStatus> m_relevantRequestStatus;
};

class ServerTaskMachineRunner : public engine::Behaviour {
    HF_BEHAVIOUR(ServerTaskMachineRunner, engine::Behaviour)

  public:
    static constexpr std::string_view kObjectName = "Server Task Machine Runner";
    // The runner of the loaded scenes, else a new one; kept across scene loads either way.
    static ServerTaskMachineRunner* Instance();
    void RunTaskMachine(std::shared_ptr<ServerTaskMachine> machine);

    void update() override;
    const std::vector<std::shared_ptr<ServerTaskMachine>>& Machines() const { return m_machines; }

    static inline engine::Ref<ServerTaskMachineRunner> s_instance;

  private:
    std::vector<std::shared_ptr<ServerTaskMachine>> m_machines;
};

}  // namespace Tavlin::Ombrel::Tasks
