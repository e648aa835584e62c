// kvrecord: a stand-in for a program that tests start (scriptplot, a solver, an editor). It
// appends one record of how it was started to a log and ends with a chosen status.
//
// Environment:
//   KVRECORD_LOG     the log file (default kvrecord.log in the working folder)
//   KVRECORD_STATUS  the exit status (default 0)
//   KVRECORD_WAITMS  milliseconds to stay alive after the record is written (default 0)
//
// A record (ftools/tests/kvrecord.h reads it):
//   kvrecord <pid>
//   time <seconds since the epoch, with microseconds>
//   cwd <working folder>
//   argc <number of arguments, the program's name included>
//   arg <argument>                 one line per argument, the program's name first
//   file <argument> <size>         for each argument that names a regular file,
//   <its bytes>                    then its bytes and a line end
//   end
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

std::string env(const char* name, const char* def) {
  const char* v = std::getenv(name);
  return v && *v ? v : def;
}

std::string contents(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool regular(const std::string& name) {
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

int main(int argc, char** argv) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const long long us = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
  std::error_code ec;
  std::string rec = "kvrecord " + std::to_string(::getpid()) + "\n";
  rec += "time " + std::to_string(us / 1000000) + "." +
         std::to_string(1000000 + us % 1000000).substr(1) + "\n";
  rec += "cwd " + std::filesystem::current_path(ec).string() + "\n";
  rec += "argc " + std::to_string(argc) + "\n";
  for (int i = 0; i < argc; ++i) rec += std::string("arg ") + argv[i] + "\n";
  for (int i = 1; i < argc; ++i) {
    if (!regular(argv[i])) continue;
    const std::string bytes = contents(argv[i]);
    rec +=
        std::string("file ") + argv[i] + " " + std::to_string(bytes.size()) + "\n" + bytes + "\n";
  }
  rec += "end\n";
  const std::string log = env("KVRECORD_LOG", "kvrecord.log");
  const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd >= 0) {
    const char* p = rec.data();
    std::size_t left = rec.size();
    while (left > 0) {
      const ssize_t n = ::write(fd, p, left);
      if (n <= 0) break;
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    ::close(fd);
  }
  const int wait = std::atoi(env("KVRECORD_WAITMS", "0").c_str());
  if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
  return std::atoi(env("KVRECORD_STATUS", "0").c_str());
}
