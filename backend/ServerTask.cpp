/*
 * Runs a graph of steps, one at a time, until a step ends without a follower. Steps are added and
 * linked first, then Begin starts the first one, and repeated Update calls poll the current step
 * and move on by its outcome. The machine owns its steps, while the links between them are plain
 * pointers, so a linked step must also be added. A shared runner object can make the Update calls
 * and lets go of a machine once its result is known.
 */
#include "backend/ServerTask.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/StaticRegistry.h"

namespace Tavlin::Ombrel::Tasks {

// Clears the cached runner, so the next Instance call searches for one again or creates it.
HF_STATIC_RESET(serverTaskMachineRunner) {
    ServerTaskMachineRunner::s_instance.reset();
}

void ServerTask::Start(ServerTaskMachine&) {
    // The machine updates a step only while it is Active, so an override that skips this must set
    // the state itself.
    m_currentState = State::Active;
}

void ServerTask::Update(ServerTaskMachine&) {}

void ServerTask::Finish(ServerTaskMachine&) {
    m_currentState = State::Inactive;
}

void ServerTaskMachine::AddServerTask(std::shared_ptr<ServerTask> task) {
    if (!task) return;
    if (!m_firstTask) m_firstTask = task.get();
    m_allTasks.push_back(std::move(task));
}

void ServerTaskMachine::AddServerTasks(const std::vector<std::shared_ptr<ServerTask>>& tasks) {
    for (const auto& t : tasks) AddServerTask(t);
}

void ServerTaskMachine::AddLinearSuccessServerTasks(const std::vector<std::shared_ptr<ServerTask>>& tasks) {
    AddServerTasks(tasks);
    // Writing i + 1 < size keeps an empty list from wrapping below zero. Steps A, B, C give A to B
    // and B to C; C's success link and all failure links stay as they were.
    for (std::size_t i = 0; i + 1 < tasks.size(); ++i) tasks[i]->OnSuccess = tasks[i + 1].get();
}

void ServerTaskMachine::LinkServerTask(const std::shared_ptr<ServerTask>& source,
                                       const std::shared_ptr<ServerTask>& success,
                                       const std::shared_ptr<ServerTask>& failure) {
    source->OnSuccess = success.get();
    source->OnFailure = failure.get();
}

void ServerTaskMachine::Begin(Finished taskMachineResult, std::optional<MetaData> machineMetaData,
                              bool systemRun) {
    m_onFinished = std::move(taskMachineResult);
    m_taskResult = Result::Undetermined;
    m_machineMetaData = machineMetaData ? std::move(*machineMetaData) : MetaData{};
    m_currentTask = m_firstTask;
    if (m_currentTask) m_currentTask->Start(*this);
    // Needs a machine already held by a shared_ptr, otherwise shared_from_this throws.
    if (systemRun) ServerTaskMachineRunner::Instance()->RunTaskMachine(shared_from_this());
}

void ServerTaskMachine::Update() {
    ServerTask* task = m_currentTask;
    if (!task) return;
    // A step's reply may end the machine's owner's last hold on it.
    auto keep = weak_from_this().lock();
    // A step that already ended in its Start is not updated; its outcome is taken straight away.
    if (task->CurrentState() == ServerTask::State::Active) task->Update(*this);
    const ServerTask::State state = task->CurrentState();
    if (state != ServerTask::State::Success && state != ServerTask::State::Failure) return;
    const bool failed = state == ServerTask::State::Failure;
    ServerTask* next = failed ? task->OnFailure : task->OnSuccess;
    // Only the last step decides the result: if A fails over to B and B succeeds, the machine
    // reports Success.
    if (!next) m_taskResult = failed ? Result::Failure : Result::Success;
    // The outcome and follower were read above because the base Finish resets the state to
    // Inactive.
    task->Finish(*this);
    m_currentTask = nullptr;
    if (next) {
        m_currentTask = next;
        // The follower only starts here and gets its first Update on the next call.
        next->Start(*this);
        return;
    }
    if (m_onFinished) m_onFinished(*this);
}

std::string ServerTaskMachine::MetaText(const std::string& key) const {
    const auto it = m_machineMetaData.find(key);
    if (it == m_machineMetaData.end()) return {};
    // The pointer form gives null on a type mismatch instead of throwing; a stored const char* is
    // no std::string and reads as empty.
    if (const auto* s = std::any_cast<std::string>(&it->second)) return *s;
    return {};
}

ServerTaskMachineRunner* ServerTaskMachineRunner::Instance() {
    if (s_instance) return s_instance.get();
    ServerTaskMachineRunner* runner = engine::Engine::current().findObjectOfType<ServerTaskMachineRunner>();
    if (!runner) {
        auto& go = engine::GameObject::create(std::string(kObjectName));
        runner = &go.addComponent<ServerTaskMachineRunner>();
    }
    runner->gameObject().dontDestroyOnLoad();
    s_instance = runner;
    return runner;
}

void ServerTaskMachineRunner::RunTaskMachine(std::shared_ptr<ServerTaskMachine> machine) {
    if (machine) m_machines.push_back(std::move(machine));
}

void ServerTaskMachineRunner::update() {
    bool anyDone = false;
    // By index, the count read each time: a machine handed over meanwhile runs in this walk too.
    for (std::size_t i = 0; i < m_machines.size(); ++i) {
        // A copy, because a machine added during the update may reallocate the list.
        auto machine = m_machines[i];
        machine->Update();
        anyDone |= machine->TaskResult() != ServerTaskMachine::Result::Undetermined;
    }
    if (anyDone)
        std::erase_if(m_machines, [](const std::shared_ptr<ServerTaskMachine>& m) {
            return m->TaskResult() != ServerTaskMachine::Result::Undetermined;
        });
}

}  // namespace Tavlin::Ombrel::Tasks
