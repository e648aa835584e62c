/*
 * Checks two separate helpers: a sort that carries a second array along with its keys, and a debug
 * log that gathers lines and shows them in a window. The sort counts entries from 1. Its tests
 * fill the second array with entry numbers, which afterwards tell where each key came from. The
 * log lives in a TDebugState handed to every call, and creating, freeing and showing it take
 * effect only while DebugMode is on, so the tests switch that flag between calls.
 */
#include "gui/common/aUtil.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <algorithm>
#include <random>
#include <vector>

#include "gui/common/testing/kvGuiTest.h"

namespace {

using gui::SortQUICK_2;

// Sorts entries 1..n of the keys with values 1..n; checks the keys ascending, each value naming
// the entry its key came from, and failed 0.
void ExpectSorted(std::vector<float> keys, const char* what) {
  const int n = int(keys.size());
  keys.insert(keys.begin(), -1e30f);  // entry 0, not used
  const std::vector<float> before = keys;
  std::vector<float> values(keys.size());
  // A single holds whole numbers exactly up to 2^24, so even a million entry numbers stay
  // distinct.
  for (int i = 0; i <= n; ++i) values[i] = float(i);
  // Any value but 0 will do: the 0 expected below must then come from the sort itself.
  int failed = 7;
  SortQUICK_2(keys, values, n, failed);
  EXPECT_EQ(failed, 0) << what;
  EXPECT_EQ(keys[0], -1e30f) << what;
  EXPECT_EQ(values[0], 0) << what;
  EXPECT_TRUE(std::is_sorted(keys.begin() + 1, keys.end())) << what;
  for (int i = 1; i <= n; ++i) ASSERT_EQ(keys[i], before[int(values[i])]) << what << " " << i;
  // The loop above would also accept one entry copied over an equal one. Sorted, the values must
  // be 1 to n, so none is lost or doubled.
  std::vector<float> seen(values.begin() + 1, values.end());
  std::sort(seen.begin(), seen.end());
  for (int i = 1; i <= n; ++i) ASSERT_EQ(seen[i - 1], float(i)) << what;
}

// A negative step gives a falling row: three entries with step -1 are 0, -1, -2. With n = 0 the
// row is empty.
std::vector<float> Ramp(int n, float step) {
  std::vector<float> v(n);
  for (int i = 0; i < n; ++i) v[i] = float(i) * step;
  return v;
}

TEST(SortQUICK_2, ShapesAndSizes) {
  for (const int n : {0, 1, 2, 15, 16, 17, 100, 1001}) {
    const std::string at = "n " + std::to_string(n);
    ExpectSorted(Ramp(n, 1), (at + " sorted").c_str());
    ExpectSorted(Ramp(n, -1), (at + " reversed").c_str());
    ExpectSorted(std::vector<float>(n, 3.5f), (at + " all equal").c_str());
    std::vector<float> organ = Ramp(n, 1);
    // For n = 4 the row becomes 0, 1, 2, 1: rising to the middle, then falling.
    for (int i = n / 2; i < n; ++i) organ[i] = float(n - i);
    ExpectSorted(organ, (at + " up and down").c_str());
  }
}

TEST(SortQUICK_2, AMillionRandomKeysCarryTheirValues) {
  std::mt19937 gen(12345);
  std::uniform_int_distribution<int> dist(0, 200000);  // many equal keys too
  std::vector<float> keys(1000000);
  // Multiples of 0.25 up to 50000 are exact in single precision, so equal draws give equal keys,
  // about five for each of the 200001 values.
  for (float& k : keys) k = float(dist(gen)) * 0.25f;
  ExpectSorted(keys, "random");
}

TEST(SortQUICK_2, ShortRangesKeepTheOrderOfEqualKeysAndNothingMovesBelowTwo) {
  // 15 entries: straight insertion only, so equal keys keep their order.
  std::vector<float> keys = {0, 3, 1, 3, 2, 1, 3, 0.5f, 1, 2, 3, 1, 0.5f, 2, 1, 3};
  std::vector<float> values(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) values[i] = float(i);
  int failed = 1;
  SortQUICK_2(keys, values, 15, failed);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(keys, (std::vector<float>{0, 0.5f, 0.5f, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3}));
  // The two keys 0.5 stood at entries 7 and 12 and come out in that order; the five keys 1 follow
  // as 2, 5, 8, 11, 14.
  EXPECT_EQ(values, (std::vector<float>{0, 7, 12, 2, 5, 8, 11, 14, 4, 9, 13, 1, 3, 6, 10, 15}));

  std::vector<float> one = {9, 5}, oneValue = {8, 4};
  SortQUICK_2(one, oneValue, 1, failed);
  EXPECT_EQ(one, (std::vector<float>{9, 5}));
  EXPECT_EQ(oneValue, (std::vector<float>{8, 4}));
  EXPECT_EQ(failed, 0);
  std::vector<float> none;
  // With n = 0 not even entry 0 has to exist, so an empty array is accepted.
  SortQUICK_2(none, none, 0, failed);
  EXPECT_EQ(failed, 0);
}

TEST(SortQUICK_2, ArraysShorterThanNAreRefused) {
  std::vector<float> keys(10), values(5);
  int failed = 0;
  // Entries up to 9 need ten elements, and values has five. In the next call ten elements end at
  // entry 9, one short of n = 10.
  EXPECT_THROW(SortQUICK_2(keys, values, 9, failed), std::out_of_range);
  EXPECT_THROW(SortQUICK_2(keys, keys, 10, failed), std::out_of_range);
}

TEST(DebugLog, CreateKeepsOneLogAndFreeForgetsIt) {
  gui::TDebugState debug;
  gui::CreateDebugLog(debug);  // mode off: nothing
  EXPECT_FALSE(debug.DebugLog);
  debug.DebugMode = true;
  gui::CreateDebugLog(debug);
  ASSERT_TRUE(debug.DebugLog);
  debug.DebugLog->append("первая служба");
  // A log is already there, so this call must keep it along with its first line.
  gui::CreateDebugLog(debug);
  debug.DebugLog->append("вторая служба");
  EXPECT_EQ(*debug.DebugLog, (QStringList{"первая служба", "вторая служба"}));

  debug.DebugMode = false;
  gui::FreeDebugLog(debug);  // mode off: the log stays for the next listing
  EXPECT_TRUE(debug.DebugLog);
  debug.DebugMode = true;
  gui::FreeDebugLog(debug);
  EXPECT_FALSE(debug.DebugLog);
  gui::CreateDebugLog(debug);
  ASSERT_TRUE(debug.DebugLog);
  EXPECT_TRUE(debug.DebugLog->isEmpty());
}

TEST(DebugLog, ShowDebugLogShowsTheLinesOnlyInDebugMode) {
  gui::TDebugState debug;
  debug.DebugLog = QStringList{"строка 1"};
  gui::ShowDebugLog(debug, "SortQUICK_2");  // mode off: no dialog (OnModal would be idle)

  debug.DebugMode = true;
  debug.DebugLog = QStringList{"Нарушен порядок: 12 > 11", "i = 5", "Конец списка"};
  QString caption, text;
  bool readOnly = false;
  // Set up before ShowDebugLog is called, because the handler has to close the window for that
  // call to return.
  guitest::OnModal look([&](QWidget& dialog) {
    caption = dialog.windowTitle();
    auto* memo = dialog.findChild<QPlainTextEdit*>("Memo");
    ASSERT_TRUE(memo);
    text = memo->toPlainText();
    readOnly = memo->isReadOnly();
    EXPECT_EQ(dialog.size(), QSize(678, 437));
    guitest::shot(dialog, "debug_log");
    dialog.close();
  });
  gui::ShowDebugLog(debug, "SortQUICK_2");
  EXPECT_TRUE(look.ran());
  EXPECT_EQ(caption, "SortQUICK_2");
  EXPECT_EQ(text, "Нарушен порядок: 12 > 11\ni = 5\nКонец списка");
  EXPECT_TRUE(readOnly);

  debug.DebugLog.reset();  // an absent log shows an empty memo
  guitest::OnModal empty([&](QWidget& dialog) {
    text = dialog.findChild<QPlainTextEdit*>("Memo")->toPlainText();
    dialog.close();
  });
  gui::ShowDebugLog(debug, "Пусто");
  // The text still held the three lines from before, so an empty one shows that the second window
  // did open.
  EXPECT_EQ(text, "");
}

}  // namespace
