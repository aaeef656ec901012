#pragma once
// The bridge to the web page that hosts a browser build: evaluate a script text, call a page
// function by name. No page hosts this build: the bridge records what it was asked.
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace hf::platform {

class WebPageBridge : public engine::Service {
  public:
    struct PageCall {
        std::string function;
        std::vector<std::string> arguments;
    };
    static WebPageBridge& current() { return engine::Engine::current().service<WebPageBridge>(); }

    void Eval(std::string script) { scripts.push_back(std::move(script)); }
    void Call(std::string function, std::vector<std::string> arguments = {}) {
        calls.push_back({std::move(function), std::move(arguments)});
    }

    std::vector<std::string> scripts;
    std::vector<PageCall> calls;
};

}  // namespace hf::platform
