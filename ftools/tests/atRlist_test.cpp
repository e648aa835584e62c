/*
 * Drives TRlist through its public calls and checks capacities, counts, values and error reports
 * worked out by hand. Indexes are 1-based; a write beyond the capacity grows the storage, by an
 * amount based on the initial size, and an accepted write moves the count to its index. Errors
 * arrive through onerror, while rlistresize fills a status. Watched hooks onerror and stores the
 * reports, so a test can compare their content, number and order as one vector.
 */
#include "ftools/atRlist.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ft;

namespace {

struct Report {
  // In these tests code 1 is a failed rlistinit, with the requested size as value; 2 is a read
  // outside the capacity and 4 a call of the wrong value kind, both with the index; 3 is a write
  // to a list without a kind, with 0.
  int code;
  std::string name;
  std::int32_t value;
  bool operator==(const Report&) const = default;
};

// A list whose error procedure records every report.
struct Watched {
  TRlist list;
  std::vector<Report> reports;
  Watched() {
    // The lambda keeps a pointer to this object, so a Watched has to stay where it was built: a
    // copied or moved one could carry a callback that writes to the old reports.
    list.onerror = [this](int code, const std::string& name, std::int32_t value) {
      reports.push_back({code, name, value});
    };
  }
};

// Appends one value with the add operation that matches the list's kind.
void add(TRlist& l, int kind, int v) {
  switch (kind) {
    case TRlist::Real4:
      l.rlistaddreal(static_cast<float>(v));
      break;
    case TRlist::Real8:
      l.rlistadddouble(v);
      break;
    default:
      l.rlistaddint(v);
      break;
  }
}

struct GrowthCase {
  int kind;
  // Also the growth step that rlistinit records, so it decides the size of the later growths.
  std::int32_t initial;
  int appends;
  std::int32_t capacity;  // after the appends
};

TEST(TRlist, AppendsGrowInSteps) {
  const GrowthCase cases[] = {
      {TRlist::Real4, 10, 11, 15},  // 10 + nint(5)
      {TRlist::Real8, 10, 11, 14},  // 10 + nint(4)
      {TRlist::Int4, 10, 11, 14},  {TRlist::Real4, 100, 101, 150}, {TRlist::Real8, 100, 101, 140},
      {TRlist::Real4, 11, 12, 17},  // nint(5.5) = 6, half away from zero
      {TRlist::Real4, 10, 16, 20},  // two growths of 5
      {TRlist::Int4, 10, 15, 18},  {TRlist::Real4, 10, 10, 10},  // no growth while it fits
      {TRlist::Real8, 0, 3, 3},                                  // no step: grows just enough
  };
  for (const auto& c : cases) {
    Watched w;
    w.list.rlistinit("series", c.initial, c.kind);
    for (int i = 1; i <= c.appends; ++i) add(w.list, c.kind, 10 * i);
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " initial " + std::to_string(c.initial));
    EXPECT_EQ(w.list.rlistcount(), c.appends);
    EXPECT_EQ(w.list.rlistcapacity(), c.capacity);
    for (int i = 1; i <= c.appends; ++i) EXPECT_EQ(w.list.rlistget(i), 10.0 * i);
    for (int i = c.appends + 1; i <= c.capacity; ++i) EXPECT_EQ(w.list.rlistget(i), 0.0);
    // rlistgetint on a real list reports code 4, which would break the check for no reports.
    if (c.kind == TRlist::Int4) {
      for (int i = 1; i <= c.appends; ++i) EXPECT_EQ(w.list.rlistgetint(i), 10 * i);
    }
    EXPECT_TRUE(w.reports.empty());
  }
}

TEST(TRlist, InitialElementsAreZero) {
  TRlist l;
  l.rlistinit("z", 5, TRlist::Real8);
  EXPECT_EQ(l.rlistcount(), 0);
  EXPECT_EQ(l.step(), 5);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(l.rlistget(i), 0.0);
}

TEST(TRlist, IndexesBelowOneAreIgnored) {
  Watched w;
  w.list.rlistinit("a", 4);
  w.list.rlistsetreal(2, 1.5f);
  // A write to 0 or -3 leaves count, capacity and reports alone, whereas a read at 0 is reported
  // with code 2.
  for (int i : {0, -3}) {
    w.list.rlistsetreal(i, 9.0f);
    w.list.rlistsetdouble(i, 9.0);
  }
  EXPECT_EQ(w.list.rlistcount(), 2);
  EXPECT_EQ(w.list.rlistcapacity(), 4);
  EXPECT_EQ(w.list.rlistget(2), 1.5);
  EXPECT_TRUE(w.reports.empty());
}

TEST(TRlist, GetChecksTheCapacityNotTheCount) {
  Watched w;
  w.list.rlistinit("pos", 10);
  w.list.rlistsetreal(5, 5.0f);
  w.list.rlistsetreal(3, 3.0f);
  // The count follows the last index written, not the highest: writing 5 and then 3 leaves 3, so
  // the next add would go to 4.
  EXPECT_EQ(w.list.rlistcount(), 3);
  EXPECT_EQ(w.list.rlistget(5), 5.0);  // beyond the count, within the capacity
  EXPECT_EQ(w.list.rlistget(11), 0.0);
  EXPECT_EQ(w.list.rlistget(0), 0.0);
  EXPECT_EQ(w.reports, (std::vector<Report>{{2, "pos", 11}, {2, "pos", 0}}));
}

TEST(TRlist, ClearStartsAgainAtOne) {
  TRlist l;
  l.rlistinit("c", 3);
  for (float v : {1.0f, 2.0f, 3.0f}) l.rlistaddreal(v);
  l.rlistclear();
  EXPECT_EQ(l.rlistcount(), 0);
  EXPECT_EQ(l.rlistcapacity(), 3);
  EXPECT_EQ(l.rlistget(2), 2.0);  // values kept
  l.rlistaddreal(7.0f);
  EXPECT_EQ(l.rlistget(1), 7.0);
  EXPECT_EQ(l.rlistcount(), 1);
}

TEST(TRlist, ConversionsBetweenRealKinds) {
  TRlist f, d;
  f.rlistinit("f", 2, TRlist::Real4);
  d.rlistinit("d", 2, TRlist::Real8);
  f.rlistsetdouble(1, 0.1);  // narrowed
  d.rlistsetreal(1, 0.1f);   // widened
  d.rlistsetdouble(2, 0.1);
  // 0.1f widened to double is about 0.1000000015 and differs from 0.1, so these checks tell a
  // rounded value from an untouched one.
  EXPECT_EQ(f.rlistget(1), static_cast<double>(0.1f));
  EXPECT_EQ(d.rlistget(1), static_cast<double>(0.1f));
  EXPECT_EQ(d.rlistget(2), 0.1);
}

TEST(TRlist, IntegerList) {
  Watched w;
  w.list.rlistinit("ids", 2, TRlist::Int4);
  // The third add grows the list from 2 to 3, as nint(0.8) is 1. The largest 32-bit integer has no
  // exact float, so it would come back changed if it passed through one.
  for (int v : {7, -8, 2147483647}) w.list.rlistaddint(v);
  EXPECT_EQ(w.list.rlistcount(), 3);
  EXPECT_EQ(w.list.rlistgetint(1), 7);
  EXPECT_EQ(w.list.rlistgetint(2), -8);
  EXPECT_EQ(w.list.rlistgetint(3), 2147483647);
  EXPECT_EQ(w.list.rlistget(3), 2147483647.0);
  EXPECT_EQ(w.list.rlistgetint(w.list.rlistcapacity() + 1), 0);
  EXPECT_EQ(w.reports.size(), 1u);
}

TEST(TRlist, FarIndexGrowsEnough) {
  for (int kind : {TRlist::Real4, TRlist::Real8, TRlist::Int4}) {
    Watched w;
    w.list.rlistinit("far", 100, kind);
    const std::int32_t far = 100 + 99;  // one step of growth gives only 50 or 40
    if (kind == TRlist::Int4)
      w.list.rlistsetint(far, 5);
    else
      w.list.rlistsetdouble(far, 5.0);
    EXPECT_GE(w.list.rlistcapacity(), far);
    EXPECT_EQ(w.list.rlistcount(), far);
    EXPECT_EQ(w.list.rlistget(far), 5.0);
    EXPECT_TRUE(w.reports.empty());
  }
  // Many steps at once: by = nint(step f) + step ((i - capacity) div step).
  TRlist l;
  l.rlistinit("steps", 10);
  l.rlistsetreal(35, 1.0f);  // 10 + 5 + 10 * 2
  EXPECT_EQ(l.rlistcapacity(), 35);
  l.rlistsetreal(36, 1.0f);  // 35 + 5 + 0
  EXPECT_EQ(l.rlistcapacity(), 40);
}

TEST(TRlist, ResizeKeepsValuesAndZeroesNewOnes) {
  TRlist l;
  l.rlistinit("r", 2, TRlist::Real8);
  l.rlistadddouble(1.25);
  l.rlistadddouble(2.5);
  std::int32_t status = -1;
  // The first argument is the number of elements to add, not the new capacity: 2 + 3 gives 5.
  l.rlistresize(3, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(l.rlistcapacity(), 5);
  EXPECT_EQ(l.rlistget(1), 1.25);
  EXPECT_EQ(l.rlistget(2), 2.5);
  for (int i = 3; i <= 5; ++i) EXPECT_EQ(l.rlistget(i), 0.0);
  l.rlistresize(-1, status);
  EXPECT_EQ(status, kRlistNoMemory);
  EXPECT_EQ(l.rlistcapacity(), 5);
  // 5 + 2147483647 does not fit in a signed 32-bit integer, so the request must be refused before
  // the sum serves as a size; capacity and values stay as they were.
  l.rlistresize(2147483647, status);  // beyond the largest index
  EXPECT_EQ(status, kRlistNoMemory);
  EXPECT_EQ(l.rlistcapacity(), 5);
  EXPECT_EQ(l.rlistget(2), 2.5);
}

TEST(TRlist, InitFailures) {
  Watched w;
  w.list.rlistinit("bad kind", 10, 7);
  w.list.rlistinit("negative", -4);
  EXPECT_EQ(w.reports, (std::vector<Report>{{1, "bad kind", 10}, {1, "negative", -4}}));
  EXPECT_EQ(w.list.rlistcapacity(), 0);
  // A failed list holds nothing; a set on it cannot grow a list of no kind.
  Watched u;
  u.list.rlistinit("nokind", 3, 0);
  // Drops the report of the failed rlistinit, so the comparison below sees what the add alone
  // reports. The name survives the failed call.
  u.reports.clear();
  u.list.rlistaddreal(1.0f);
  EXPECT_EQ(u.reports, (std::vector<Report>{{3, "nokind", 0}}));
  EXPECT_EQ(u.list.rlistcount(), 0);
}

TEST(TRlist, SetOnNeverInitialisedList) {
  Watched w;
  w.list.rlistaddreal(1.0f);
  w.list.rlistaddint(1);
  EXPECT_EQ(w.reports, (std::vector<Report>{{3, "", 0}, {3, "", 0}}));
  EXPECT_EQ(w.list.rlistget(1), 0.0);
  EXPECT_EQ(w.list.rlistcount(), 0);
}

TEST(TRlist, WrongValueKindIsRefused) {
  Watched ints;
  ints.list.rlistinit("ints", 4, TRlist::Int4);
  ints.list.rlistaddint(5);
  // The count is 1, so this add aims at index 2 and the report shows 2. A refused write leaves the
  // count and the element unchanged.
  ints.list.rlistaddreal(1.5f);
  ints.list.rlistsetdouble(3, 2.5);
  EXPECT_EQ(ints.list.rlistcount(), 1);
  EXPECT_EQ(ints.list.rlistgetint(2), 0);
  EXPECT_EQ(ints.reports, (std::vector<Report>{{4, "ints", 2}, {4, "ints", 3}}));

  Watched reals;
  reals.list.rlistinit("reals", 4, TRlist::Real8);
  reals.list.rlistaddint(5);
  EXPECT_EQ(reals.list.rlistgetint(1), 0);  // no integer storage
  EXPECT_EQ(reals.list.rlistcount(), 0);
  EXPECT_EQ(reals.reports, (std::vector<Report>{{4, "reals", 1}, {4, "reals", 1}}));
}

TEST(TRlist, NameIsCutTo32Bytes) {
  Watched w;
  w.list.rlistinit("a_rather_long_list_name_of_40_bytes_long", 1);
  w.list.rlistget(9);
  ASSERT_EQ(w.reports.size(), 1u);
  EXPECT_EQ(w.reports[0].name, "a_rather_long_list_name_of_40_by");
  // UTF-8 names are cut at a whole character: 17 two-byte letters keep 16.
  std::string cyr;
  for (int i = 0; i < 17; ++i) cyr += "\xD0\x96";
  w.list.rlistinit(cyr, 1);
  EXPECT_EQ(w.list.name(), cyr.substr(0, 32));
  // The x shifts the letters by one byte: 1 + 15 * 2 = 31, and the 16th letter would need bytes 32
  // and 33, so it is dropped whole.
  const std::string xcyr = std::string("x").append(cyr);
  w.list.rlistinit(xcyr, 1);
  EXPECT_EQ(w.list.name(), xcyr.substr(0, 31));
  w.list.rlistinit("padded   ", 1);
  EXPECT_EQ(w.list.name(), "padded");
}

TEST(TRlist, CopiesOwnTheirStorage) {
  TRlist a;
  a.rlistinit("orig", 2);
  a.rlistaddreal(1.0f);
  a.rlistaddreal(2.0f);
  TRlist b;
  b = a;  // assignment
  TRlist c(a);
  TRlist d;
  d.rlistcopy(a);
  // From here the lists are changed in different ways, by writing, growing or freeing, and then
  // read; storage shared between them would show up as a changed value or capacity.
  b.rlistsetreal(1, 10.0f);
  b.rlistsetreal(3, 3.0f);  // grows b only
  c.rlistfree();
  EXPECT_EQ(a.rlistget(1), 1.0);
  EXPECT_EQ(a.rlistcapacity(), 2);
  EXPECT_EQ(a.rlistcount(), 2);
  EXPECT_EQ(b.rlistget(1), 10.0);
  EXPECT_EQ(b.rlistget(3), 3.0);
  EXPECT_EQ(d.rlistget(2), 2.0);
  EXPECT_EQ(d.name(), "orig");
  a.rlistfree();
  EXPECT_EQ(b.rlistget(2), 2.0);
  EXPECT_EQ(d.rlistget(1), 1.0);
}

TEST(TRlist, MoveLeavesTheSourceEmpty) {
  TRlist a;
  a.rlistinit("m", 3, TRlist::Int4);
  a.rlistaddint(4);
  TRlist b(std::move(a));
  EXPECT_EQ(b.rlistgetint(1), 4);
  EXPECT_EQ(b.rlistcapacity(), 3);
  EXPECT_EQ(a.rlistcapacity(), 0);  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(a.rlistcount(), 0);
  TRlist c;
  c = std::move(b);
  EXPECT_EQ(c.rlistgetint(1), 4);
  EXPECT_EQ(b.rlistcapacity(), 0);  // NOLINT(bugprone-use-after-move)
}

TEST(TRlist, FreeThenReuse) {
  Watched w;
  w.list.rlistinit("f", 4);
  w.list.rlistaddreal(1.0f);
  // rlistfree drops the storage and the count but keeps the name, kind and step, which is why the
  // add below works without a new rlistinit.
  w.list.rlistfree();
  EXPECT_EQ(w.list.rlistcapacity(), 0);
  EXPECT_EQ(w.list.rlistcount(), 0);
  EXPECT_EQ(w.list.rlistget(1), 0.0);  // the released storage is not read
  EXPECT_EQ(w.reports, (std::vector<Report>{{2, "f", 1}}));
  w.list.rlistfree();         // twice is harmless
  w.list.rlistaddreal(6.0f);  // grows again from nothing, by the kept step
  EXPECT_EQ(w.list.rlistget(1), 6.0);
  EXPECT_EQ(w.list.rlistcapacity(), 2);  // nint(4 * 0.5) + 4 * (1 div 4)
  EXPECT_EQ(w.list.name(), "f");
}

}  // namespace
