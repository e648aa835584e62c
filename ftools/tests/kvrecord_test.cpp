// The recorder that tests start in place of another program.
#include "ftools/tests/kvrecord.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ftools/tests/kvspawn.h"
#include "ftools/tests/kvtest.h"

namespace {

// Runs the recorder program twice with one log and reads the log back through readKvRecords. The
// first run checks arguments, folder, file bytes and exit status; the second checks the requested
// delay and that records are appended in order.
TEST(KvRecord, LogsHowItWasStartedAndEndsAsAsked) {
  kvtest::TempDir d;
  // The explicit length keeps the bytes after the embedded NUL; 32 also takes in the literal's own
  // terminating NUL.
  const std::string bytes("line 1\nline 2 \"quoted\"\n\0binary\n", 32);
  d.write("input.dat", bytes);
  d.write("empty.dat", "");
  const std::string log = d.root() + "calls.log";
  std::vector<std::string> env = kvtest::environWithout({"KVRECORD_LOG", "KVRECORD_STATUS"});
  env.push_back("KVRECORD_LOG=" + log);
  env.push_back("KVRECORD_STATUS=5");
  const std::vector<std::string> argv{KV_KVRECORD, "input.dat", "a b;$HOME", "empty.dat", "sub"};
  ASSERT_EQ(kvtest::spawnWait(argv, env, d.path(), d.root() + "out"), 5);
  env.push_back("KVRECORD_WAITMS=300");
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(kvtest::spawnWait({KV_KVRECORD}, env, d.path(), d.root() + "out"), 5);
  EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(300));

  const std::vector<kvtest::KvRecord> r = kvtest::readKvRecords(log);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].argv, argv);
  EXPECT_EQ(r[0].cwd, d.str());
  EXPECT_GT(r[0].pid, 0);
  EXPECT_GT(r[0].time, 1.6e9);
  // Of the four arguments just two name files; "sub" and "a b;$HOME" were never created here.
  ASSERT_EQ(r[0].files.size(), 2u);
  EXPECT_EQ(r[0].files[0], (std::pair<std::string, std::string>{"input.dat", bytes}));
  EXPECT_EQ(r[0].files[1], (std::pair<std::string, std::string>{"empty.dat", ""}));
  EXPECT_EQ(r[1].argv, std::vector<std::string>{KV_KVRECORD});
  EXPECT_TRUE(r[1].files.empty());
  EXPECT_LE(r[0].time, r[1].time);
}

}  // namespace
