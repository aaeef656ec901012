#pragma once
// Runs the built hollowfield program as a user would and collects what it printed and its status.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Long played sessions take minutes under the sanitizers or without optimisation: there the test
// skips and says why.
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
#define HF_SKIP_UNLESS_OPTIMISED(why) GTEST_SKIP() << (why)
#else
#define HF_SKIP_UNLESS_OPTIMISED(why) static_cast<void>(0)
#endif

namespace hftest {

struct AppResult {
    int status = -1;  // the exit status, or 128 + the signal that ended it
    std::string out, err;
};

inline std::string readAllFrom(int fd) {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buf, std::size_t(n));
    }
    return text;
}

using LineFn = std::function<void(const std::string&, pid_t)>;

// Starts the program with the arguments in `cwd` (unless empty). `onLine` sees each line of
// standard output as it comes, with the child's process id; standard error is collected.
using StartFn = std::function<void(pid_t)>;

inline AppResult runProgram(const std::string& program, const std::vector<std::string>& args,
                            const std::string& cwd = {}, const LineFn& onLine = {},
                            const StartFn& onStart = {}) {
    // Everything the child needs is made before the fork: between fork and exec it makes only
    // async-signal-safe calls. An allocation there can wait forever on a lock that another
    // thread (a fake host's worker) held at the fork, as the sanitizers' allocator does.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const char* dir = cwd.empty() ? nullptr : cwd.c_str();
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return {};
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return {};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // dup2 clears close-on-exec on 1 and 2; the pipes' own ends close at the exec.
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::signal(SIGINT, SIG_DFL);
        if (dir && ::chdir(dir) != 0) ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (pid < 0) {
        for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
        AppResult failed;
        failed.err = "the program could not be started: fork failed";
        return failed;
    }
    ::close(out[1]);
    ::close(err[1]);
    if (onStart) onStart(pid);
    AppResult r;
    // Standard error is read on the side so that a full pipe never stalls the program.
    std::thread errReader([&] { r.err = readAllFrom(err[0]); });
    std::string pending;
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        r.out.append(buf, std::size_t(n));
        pending.append(buf, std::size_t(n));
        for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
            if (onLine) onLine(pending.substr(0, nl), pid);
            pending.erase(0, nl + 1);
        }
    }
    ::close(out[0]);
    int st = 0;
    ::waitpid(pid, &st, 0);
    errReader.join();
    ::close(err[0]);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return r;
}

// The built hollowfield program.
inline AppResult runApp(const std::vector<std::string>& args, const std::string& cwd = {},
                        const LineFn& onLine = {}) {
    return runProgram(HF_APP_PATH, args, cwd, onLine);
}

// Runs "hollowfield --data-dir DIR/data" with a command line written as one string: words split
// at spaces, a '...' quoted word kept whole.
inline AppResult runLine(const std::string& line, const std::filesystem::path& dir) {
    std::vector<std::string> args = {"--data-dir", (dir / "data").string()};
    std::string word;
    bool quoted = false, inWord = false;
    for (char c : line) {
        if (c == '\'') {
            quoted = !quoted;
            inWord = true;
        } else if (c == ' ' && !quoted) {
            if (inWord) args.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) args.push_back(word);
    return runApp(args);
}

// A file's bytes, or "" when it cannot be read.
inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}
inline bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace hftest
