// Starting the suite's programs from tests: one way to run a program in a folder with its
// output caught, shared by the tests of every program.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace kvtest {

inline std::vector<std::string> readlines(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// This process's environment without the variables whose names are given.
inline std::vector<std::string> environWithout(const std::vector<std::string>& names) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string s(*e);
    bool drop = false;
    for (const std::string& n : names) drop = drop || s.rfind(n + "=", 0) == 0;
    if (!drop) env.push_back(s);
  }
  return env;
}

// Starts argv[0] with the arguments and the environment in the folder cwd (empty: this one),
// its standard output into the file out and, when err is given, its standard error there.
// Returns its process id, or -1 when it did not start.
inline pid_t spawnStart(std::vector<std::string> argv, std::vector<std::string> env,
                        const std::filesystem::path& cwd, const std::filesystem::path& out,
                        const std::filesystem::path& err = {}) {
  const auto pointers = [](std::vector<std::string>& s) {
    std::vector<char*> p;
    for (std::string& x : s) p.push_back(x.data());
    p.push_back(nullptr);
    return p;
  };
  std::vector<char*> args = pointers(argv);
  std::vector<char*> envp = pointers(env);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
  posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!err.empty())
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  const int started = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  return started == 0 ? pid : -1;
}

// Waits for the process started by spawnStart. One that outlives the limit (one waiting on a
// FIFO, say) is killed, so the test fails instead of waiting for the test driver's time-out.
// Returns the exit status, or -1 when the process did not start, died of a signal or was
// killed.
inline int spawnFinish(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(240)) {
  if (pid < 0) return -1;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// spawnStart, then spawnFinish.
inline int spawnWait(std::vector<std::string> argv, std::vector<std::string> env,
                     const std::filesystem::path& cwd, const std::filesystem::path& out,
                     const std::filesystem::path& err = {},
                     std::chrono::seconds limit = std::chrono::seconds(240)) {
  return spawnFinish(spawnStart(std::move(argv), std::move(env), cwd, out, err), limit);
}

}  // namespace kvtest
