#pragma once
// Crash reporting: prepares the crash reporter at start-up and forwards unhandled exceptions and
// logged exceptions to its exception log. The first instance stays for the application run.
#include <exception>
#include <string>

#include "engine/Log.h"
#include "engine/Object.h"
#include "platform/AnalyticsServices.h"

class CrashReportInitializer : public engine::Behaviour {
    HF_BEHAVIOUR(CrashReportInitializer, engine::Behaviour)

    static CrashReportInitializer* Instance() { return _instance.get(); }

    // An engine torn down destroys components without onDestroy: the log listener must go too.
    ~CrashReportInitializer() override;
    void awake() override;
    void onDestroy() override;

    void RegisterExceptionHandlers();
    // An exception nothing caught.
    static void HandleException(std::exception_ptr exception);
    // Only messages of the type Exception go on, as "message\nstack trace".
    void HandleLog(const std::string& message, const std::string& stackTraceString, engine::LogType type);

    bool handlersRegistered = false;

  private:
    void OnDependencies(hf::platform::CrashDependencyStatus status);
    static inline engine::Ref<CrashReportInitializer> _instance;
    int logToken_ = 0;
};
