// The program starts of atOS.h (runprogram) and atProcess.h, which share the argument list and
// the reading of an ended program's status.
#include "os/atProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "os/atOS.h"

extern char** environ;

namespace os {

namespace {

// The argument list as the spawn calls take it; the strings stay in copies.
struct ArgList {
  std::vector<std::string> copies;
  // These pointers lead into the strings of copies, so the list is valid only while this object
  // lives and copies stays unchanged.
  std::vector<char*> args;
  explicit ArgList(std::span<const std::string> argv) : copies(argv.begin(), argv.end()) {
    for (std::string& a : copies) args.push_back(a.data());
    args.push_back(nullptr);
  }
};

// The status of a process that waitpid reported ended.
int endstatus(int st) {
  // A program ended by SIGTERM (15) gives 143, the same number as one that exits with 143 itself.
  if (WIFEXITED(st)) return WEXITSTATUS(st);
  return WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
}

}  // namespace

RunResult runprogram(std::span<const std::string> argv) {
  if (argv.empty()) return {EINVAL, -1};
  ArgList a(argv);
  pid_t pid = 0;
  // posix_spawn returns its error number instead of setting errno.
  const int err = ::posix_spawn(&pid, a.args[0], nullptr, nullptr, a.args.data(), environ);
  if (err != 0) return {err, -1};
  int st = 0;
  // A signal handled during the wait can interrupt it with EINTR; the child is still running then,
  // so the wait is repeated.
  while (::waitpid(pid, &st, 0) < 0) {
    if (errno != EINTR) return {errno, -1};
  }
  return {0, endstatus(st)};
}

StartResult startprogram(std::span<const std::string> argv, const std::string& output) {
  if (argv.empty()) return {EINVAL, -1, false};
  // Close-on-exec keeps the original descriptors out of the started program; the copies that dup2
  // makes at 0, 1 and 2 do not inherit that flag.
  const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (in < 0) return {errno, -1, false};
  const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    // close may change errno, so the cause is saved first.
    const int e = errno;
    ::close(in);
    return {e, -1, true};
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, in, 0);
  posix_spawn_file_actions_adddup2(&fa, out, 1);
  // Output and errors share one open file and so one write position; neither overwrites the other.
  posix_spawn_file_actions_adddup2(&fa, out, 2);
  posix_spawnattr_t at;
  posix_spawnattr_init(&at);
  sigset_t none;
  sigemptyset(&none);
  // A started program inherits the blocked signals of its parent; the empty set lets it receive
  // them.
  posix_spawnattr_setsigmask(&at, &none);
  posix_spawnattr_setflags(&at, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
  ArgList a(argv);
  pid_t pid = -1;
  const int err = ::posix_spawnp(&pid, a.args[0], &fa, &at, a.args.data(), environ);
  posix_spawnattr_destroy(&at);
  posix_spawn_file_actions_destroy(&fa);
  ::close(in);
  ::close(out);
  if (err != 0) return {err, -1, false};
  return {0, pid, false};
}

// The pid must be a child that has not been waited for yet; a second wait for it gives -1.
int waitprogram(int pid) {
  int st = 0;
  while (::waitpid(pid, &st, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return endstatus(st);
}

std::vector<std::string> splitCommand(std::string_view command) {
  std::vector<std::string> argv;
  std::string word;
  // Kept apart from word so that '' still counts as an argument, an empty one.
  bool inword = false;
  char quote = 0;
  for (const char c : command) {
    if (quote) {
      if (c == quote)
        quote = 0;
      else
        word += c;
    } else if (c == ' ' || c == '\t') {
      if (inword) argv.push_back(word);
      word.clear();
      inword = false;
    } else {
      inword = true;
      if (c == '"' || c == '\'')
        quote = c;
      else
        word += c;
    }
  }
  if (inword) argv.push_back(word);
  return argv;
}

}  // namespace os
