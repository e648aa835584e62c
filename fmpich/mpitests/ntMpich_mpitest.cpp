// Tests of the MPI binding layer on every rank; CTest runs them on 1, 2 and 4 ranks.
#include <gtest/gtest.h>
#include <mpi.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fmpich/ntMpich.h"
#include "fmpich/testing/mpitest.h"

namespace {

// Process count and rank are taken from the run the layer filled in, not from MPI directly; the
// first test compares the two sources.
int P() {
  return mpitest::run().NoProc;
}
int me() {
  return mpitest::run().MyID;
}

// Element k of rank r's data: distinct per rank and element, of both signs, small enough for
// exact sums in every kind.
template <class T>
T value(int r, int k) {
  // The sign alternates with r + k: rank 1, element 2 gives 3 * 2 = 6 with an odd r + k, so -6;
  // rank 0, element 0 gives 1.
  const int v = (k + 1) * (r + 1) * ((r + k) % 2 ? -1 : 1);
  return static_cast<T>(v);
}

template <class T>
std::vector<T> values(int r, int n) {
  std::vector<T> v(n);
  for (int k = 0; k < n; ++k) v[k] = value<T>(r, k);
  return v;
}

// The pairs (0, 1), (2, 3): this rank's partner, or -1 when it has none.
int partner() {
  // Flipping the lowest bit maps 0 to 1 and 2 to 3, and back. On a single process rank 0 would get
  // partner 1, which does not exist, so the result is -1.
  return (me() ^ 1) < P() ? (me() ^ 1) : -1;
}

TEST(NtMpiInit, FillsTheRunFromTheWorldCommunicator) {
  int size = 0;
  int rank = -1;
  MPI_Comm_size(MPI_COMM_WORLD, &size);
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  const hc::NtRun& run = mpitest::run();
  EXPECT_EQ(run.NoProc, size);
  EXPECT_EQ(run.MyID, rank);
  // The text is built from one digit, for example "002 " for rank 2, which holds for ranks up to
  // 9.
  const std::string want = {'0', '0', static_cast<char>('0' + rank), ' '};
  EXPECT_EQ(run.ProcText, want);
}

template <class T>
void checkAllReduce(const char* name, int (*reduce)(const T*, T*, int),
                    const std::function<T(T, T)>& op) {
  SCOPED_TRACE(name);
  const int n = 3;
  const std::vector<T> send = values<T>(me(), n);
  // One element more than the count, preset to 99, reveals a reduction that writes past its n
  // elements.
  std::vector<T> recv(n + 1, T(99));
  EXPECT_EQ(reduce(send.data(), recv.data(), n), 0);
  for (int k = 0; k < n; ++k) {
    T want = value<T>(0, k);
    // The expected value is folded locally from the data of all ranks, so no communication is
    // needed to know it. Element 0 on two ranks is 1 and -2: sum -1, maximum 1, minimum -2.
    for (int r = 1; r < P(); ++r) want = op(want, value<T>(r, k));
    EXPECT_EQ(recv[k], want) << "element " << k;
  }
  EXPECT_EQ(recv[n], T(99)) << "beyond the count";
  EXPECT_EQ(send, values<T>(me(), n)) << "send buffer changed";
}

TEST(NtAllReduce, EveryKindAndOperationElementByElement) {
  using i32 = std::int32_t;
  using i16 = std::int16_t;
  // Adding two 16-bit integers yields an int; the cast brings the result back to the element type.
  const auto sum = [](auto a, auto b) { return static_cast<decltype(a)>(a + b); };
  const auto max = [](auto a, auto b) { return std::max(a, b); };
  const auto min = [](auto a, auto b) { return std::min(a, b); };
  checkAllReduce<float>("SumR4", hc::ntAllReduceSumR4, sum);
  checkAllReduce<i32>("SumI4", hc::ntAllReduceSumI4, sum);
  checkAllReduce<i16>("SumI2", hc::ntAllReduceSumI2, sum);
  checkAllReduce<double>("SumR8", hc::ntAllReduceSumR8, sum);
  checkAllReduce<float>("MaxR4", hc::ntAllReduceMaxR4, max);
  checkAllReduce<double>("MaxR8", hc::ntAllReduceMaxR8, max);
  checkAllReduce<float>("MinR4", hc::ntAllReduceMinR4, min);
  checkAllReduce<double>("MinR8", hc::ntAllReduceMinR8, min);
  checkAllReduce<i32>("MaxI4", hc::ntAllReduceMaxI4, max);
  checkAllReduce<i32>("MinI4", hc::ntAllReduceMinI4, min);
}

TEST(NtAllReduce, LogicalsOrAndAndInPlace) {
  const int last = P() - 1;
  // A logical is an integer in which any nonzero value counts as true, so the inputs use 5, -1 and
  // me() + 1 and the check looks at zero or nonzero alone. In the last case ranks 0 and 1 give 1
  // and 2, whose bitwise AND is 0, so a bitwise reduction would fail there.
  const struct {
    const char* name;
    void (*reduce)(std::int32_t&);
    std::int32_t mine;
    bool want;
  } cases[] = {
      {"Or, true on the last rank only", hc::ntAllReduceOrL, me() == last ? 5 : 0, true},
      {"Or, false everywhere", hc::ntAllReduceOrL, 0, false},
      {"And, false on rank 0 only", hc::ntAllReduceAndL, me() == 0 ? 0 : -1, false},
      {"And, true everywhere", hc::ntAllReduceAndL, me() + 1, true},
  };
  for (const auto& c : cases) {
    std::int32_t flag = c.mine;
    c.reduce(flag);
    EXPECT_EQ(flag != 0, c.want) << c.name;
  }
}

template <class T>
void checkBcast(const char* name, int (*bcast)(T*, int, int), std::vector<T> data, int root) {
  SCOPED_TRACE(std::string(name) + " from rank " + std::to_string(root));
  const int n = static_cast<int>(data.size());
  // Ranks other than the root start with 3 everywhere, so matching data can only have come from
  // the broadcast; the last element must still be 3 afterwards.
  std::vector<T> buf(n + 1, T(3));
  if (me() == root) std::copy(data.begin(), data.end(), buf.begin());
  EXPECT_EQ(bcast(buf.data(), n, root), 0);
  data.push_back(T(3));  // beyond the count, unchanged
  EXPECT_EQ(buf, data);
}

TEST(NtBcast, EveryKindFromFirstAndLastRank) {
  // On one process both roots are rank 0 and the checks simply run twice.
  for (int root : {0, P() - 1}) {
    // The integer kinds carry their smallest and largest values, which a transfer in a narrower
    // type would damage. The minimum is written as a difference because 2147483648 does not fit an
    // int.
    checkBcast<std::int32_t>("I4", hc::ntBcastI4, {-2147483647 - 1, 7, 2147483647}, root);
    checkBcast<std::int16_t>("I2", hc::ntBcastI2, {-32768, -1, 32767}, root);
    checkBcast<std::int8_t>("I1", hc::ntBcastI1, {-128, 0, 127}, root);
    // Logicals are compared as raw integers here, so -1 has to arrive as -1 and not as some other
    // true value.
    checkBcast<std::int32_t>("L", hc::ntBcastL, {1, 0, -1}, root);
    checkBcast<float>("R4", hc::ntBcastR4, {1.5f, -0.1f, 3.0e38f}, root);
    checkBcast<double>("R8", hc::ntBcastR8, {0.1, -1e300, 2.5}, root);
  }
}

// A text of n characters, different on each rank.
std::string pattern(int n, int rank) {
  std::string s(n, ' ');
  // The shift of 7 letters per rank gives ranks 0 to 3 different letters at each position: rank 0
  // starts with A, rank 1 with H.
  for (int i = 0; i < n; ++i) s[i] = static_cast<char>('A' + (i + 7 * rank) % 26);
  return s;
}

TEST(NtBcastText, SendsTheFirst512CharactersAndKeepsTheRest) {
  for (int root : {0, P() - 1}) {
    std::string text = pattern(600, me());
    EXPECT_EQ(hc::ntBcastText(text, 600, root), 0);
    // With 600 characters requested, the first 512 must equal the root's text, while the remaining
    // 88 stay those of the receiving rank.
    EXPECT_EQ(text.substr(0, 512), pattern(600, root).substr(0, 512)) << "root " << root;
    EXPECT_EQ(text.substr(512), pattern(600, me()).substr(512)) << "root " << root;
  }
}

TEST(NtBcastText, EdgeLengthsAndBytes) {
  // Length 0 changes nothing, on the root either.
  std::string text = pattern(20, me());
  hc::ntBcastText(text, 0, 0);
  EXPECT_EQ(text, pattern(20, me()));

  // Bytes above 127 (UTF-8 Cyrillic, 0xFF) arrive as they were sent.
  const std::string cyr = "Давление \xFF\x80 end";
  text = me() == 0 ? cyr : std::string(cyr.size(), '?');
  hc::ntBcastText(text, static_cast<int>(cyr.size()), 0);
  EXPECT_EQ(text, cyr);

  // The root's short text counts as blank-padded; a short receiver grows to the length.
  text = me() == 0 ? "ABC" : "";
  // Receivers start with an empty string, so the result shows both the padding of the root's three
  // characters and the growth to six.
  hc::ntBcastText(text, 6, 0);
  EXPECT_EQ(text, "ABC   ");
}

template <class T>
void checkPair(const char* name, int (*send)(int, const T*, int, int),
               int (*recv)(int, T*, int, int)) {
  SCOPED_TRACE(name);
  const int p = partner();
  // A rank without a partner has nothing to exchange and leaves without a check, which is the case
  // on one process.
  if (p < 0) return;
  const int n = 3;
  const std::vector<T> mine = values<T>(me(), n);
  std::vector<T> got(n + 1, T(5));
  // The lower rank sends first and the higher one receives first. A synchronous send does not
  // complete until its receive has started, so two ranks sending first would wait for each other
  // forever.
  if (me() < p) {
    EXPECT_EQ(send(30, mine.data(), n, p), 0);
    EXPECT_EQ(recv(30, got.data(), n, p), 0);
  } else {
    EXPECT_EQ(recv(30, got.data(), n, p), 0);
    EXPECT_EQ(send(30, mine.data(), n, p), 0);
  }
  std::vector<T> want = values<T>(p, n);
  want.push_back(T(5));
  EXPECT_EQ(got, want);
}

TEST(NtSendRecv, BlockingSendsAndReceivesBetweenPairs) {
  checkPair<std::int32_t>("SendI4", hc::ntSendI4, hc::ntRecvI4);
  checkPair<std::int16_t>("SendI2", hc::ntSendI2, hc::ntRecvI2);
  checkPair<float>("SendR4", hc::ntSendR4, hc::ntRecvR4);
  checkPair<double>("SendR8", hc::ntSendR8, hc::ntRecvR8);
  // The synchronous sends are matched by the ordinary receives; MPI needs no special receive for
  // them.
  checkPair<std::int32_t>("SsendI4", hc::ntSsendI4, hc::ntRecvI4);
  checkPair<std::int16_t>("SsendI2", hc::ntSsendI2, hc::ntRecvI2);
  checkPair<float>("SsendR4", hc::ntSsendR4, hc::ntRecvR4);
  checkPair<double>("SsendR8", hc::ntSsendR8, hc::ntRecvR8);
}

TEST(NtSendRecv, TextBetweenPairsCappedAt512) {
  const int p = partner();
  if (p < 0) return;
  std::string text = pattern(600, me());
  // The text travels one way, from the lower to the higher rank, so the receiver alone can check
  // content and the untouched tail.
  if (me() < p) {
    EXPECT_EQ(hc::ntSendText(31, text, 600, p), 0);
  } else {
    EXPECT_EQ(hc::ntRecvText(31, text, 600, p), 0);
    EXPECT_EQ(text.substr(0, 512), pattern(600, p).substr(0, 512));
    EXPECT_EQ(text.substr(512), pattern(600, me()).substr(512));
  }
}

template <class T>
void checkSendRecvPair(const char* name, void (*sendRecv)(int, const T*, T*, int, int)) {
  SCOPED_TRACE(name);
  const int p = partner() < 0 ? me() : partner();  // alone: with itself
  const std::vector<T> mine = values<T>(me(), 4);
  std::vector<T> got(4, T(0));
  // Both partners make the same call with the same tag, so neither has to go first as in the
  // blocking pairs above.
  sendRecv(32, mine.data(), got.data(), 4, p);
  EXPECT_EQ(got, values<T>(p, 4));
}

TEST(NtSendRecv, OneCallBothWays) {
  checkSendRecvPair<float>("R4", hc::ntSendRecvR4);
  checkSendRecvPair<double>("R8", hc::ntSendRecvR8);
}

// Every rank sends rank+1 values to rank 0, which receives them from any source.
template <class T>
void checkRecvAny(const char* name, int (*isend)(int, const T*, int, int, MPI_Request&),
                  int (*recvAny)(int, T*, int, int&, int&)) {
  SCOPED_TRACE(name);
  const std::vector<T> mine = values<T>(me(), me() + 1);
  MPI_Request request;
  // The send must not block: rank 0 also sends to itself and reaches its receives only after this
  // call. The data in mine has to stay alive until the wait below.
  isend(33, mine.data(), me() + 1, 0, request);
  if (me() == 0) {
    // Messages may arrive in any order, so they are stored under the sender that was reported and
    // compared once all are in.
    std::map<int, std::vector<T>> got;  // by sender
    for (int i = 0; i < P(); ++i) {
      std::vector<T> buf(8, T(0));
      int sender = -1;
      int count = -1;
      EXPECT_EQ(recvAny(33, buf.data(), 8, sender, count), 0);
      // A negative count must stop the check here, since resize would convert it to a huge
      // unsigned size.
      ASSERT_GE(count, 0);
      buf.resize(count);
      got[sender] = buf;
    }
    // A sender reported twice would overwrite its own entry, so a full map proves that P()
    // different ranks were named.
    ASSERT_EQ(static_cast<int>(got.size()), P());
    for (const auto& [sender, buf] : got) EXPECT_EQ(buf, values<T>(sender, sender + 1));
  }
  hc::ntWaitAll(1, &request);
  hc::ntBarrier();  // no message of this round meets the next
}

TEST(NtRecvAny, ReturnsTheSenderAndTheCount) {
  checkRecvAny<std::int32_t>("I4", hc::ntIsendI4, hc::ntRecvAnyI4);
  checkRecvAny<float>("R4", hc::ntIsendR4, hc::ntRecvAnyR4);
}

// Three values of rank r, then a marker.
template <class T>
std::vector<T> marked(int r, T marker) {
  std::vector<T> v = values<T>(r, 3);
  v.push_back(marker);
  return v;
}

// The buffers of one ring exchange; the marker tells the direction (1 right, -1 left).
template <class T>
struct RingData {
  std::vector<T> toRight = marked<T>(me(), 1);
  std::vector<T> toLeft = marked<T>(me(), -1);
  std::vector<T> fromLeft = std::vector<T>(4);
  std::vector<T> fromRight = std::vector<T>(4);
};

template <class T>
void postRing(RingData<T>& d, int tag, int (*isend)(int, const T*, int, int, MPI_Request&),
              int (*irecv)(int, T*, int, int, MPI_Request&), std::vector<MPI_Request>& q) {
  // Adding P() - 1 instead of subtracting 1 keeps the left operand of % from going negative on
  // rank 0.
  const int left = (me() + P() - 1) % P();
  const int right = (me() + 1) % P();
  q.resize(q.size() + 4);
  // The pointer is taken after the resize, because growing the vector may move its storage.
  MPI_Request* r = &q[q.size() - 4];
  // Messages to the right use tag and those to the left tag + 1. On two ranks both neighbours are
  // the same process, and on one rank they are the rank itself, so the tags keep the directions
  // apart.
  EXPECT_EQ(irecv(tag, d.fromLeft.data(), 4, left, r[0]), 0);
  EXPECT_EQ(irecv(tag + 1, d.fromRight.data(), 4, right, r[1]), 0);
  EXPECT_EQ(isend(tag, d.toRight.data(), 4, right, r[2]), 0);
  EXPECT_EQ(isend(tag + 1, d.toLeft.data(), 4, left, r[3]), 0);
}

template <class T>
void checkRing(const char* name, const RingData<T>& d) {
  SCOPED_TRACE(name);
  // What comes from the left is that neighbour's message to the right, hence marker 1; the other
  // direction carries -1.
  EXPECT_EQ(d.fromLeft, marked<T>((me() + P() - 1) % P(), 1));
  EXPECT_EQ(d.fromRight, marked<T>((me() + 1) % P(), -1));
}

TEST(NtNonBlocking, RingExchangeOfEveryKindInOneWait) {
  RingData<float> r4;
  RingData<double> r8;
  RingData<std::int32_t> i4;
  std::vector<MPI_Request> q;
  postRing(r4, 40, hc::ntIsendR4, hc::ntIrecvR4, q);
  postRing(r8, 42, hc::ntIsendR8, hc::ntIrecvR8, q);
  postRing(i4, 44, hc::ntIsendI4, hc::ntIrecvI4, q);
  // Twelve requests of three kinds complete in this one wait. The buffers may be read only after
  // it, and they must exist until then.
  hc::ntWaitAll(static_cast<int>(q.size()), q.data());
  checkRing("R4", r4);
  checkRing("R8", r8);
  checkRing("I4", i4);
}

TEST(NtWaitAll, NoRequestsAndAFullStatusStorage) {
  // With a count of zero the call has to return without needing a request array.
  hc::ntWaitAll(0, nullptr);

  // 1024 receives from the left and 1024 sends to the right: 2048 requests in one wait.
  const int n = hc::kNtMaxRequests / 2;
  const int left = (me() + P() - 1) % P();
  const int right = (me() + 1) % P();
  std::vector<std::int32_t> out(n), in(n, -1);
  std::vector<MPI_Request> q(2 * n);
  for (int k = 0; k < n; ++k) {
    out[k] = 10000 * me() + k;
    // All messages share one tag. MPI keeps the order between the same two ranks, so receive k
    // matches send k, and the value 10000 * rank + k exposes a mix-up of either number.
    hc::ntIrecvI4(50, &in[k], 1, left, q[k]);
  }
  for (int k = 0; k < n; ++k) hc::ntIsendI4(50, &out[k], 1, right, q[n + k]);
  hc::ntWaitAll(2 * n, q.data());
  for (int k = 0; k < n; ++k) ASSERT_EQ(in[k], 10000 * left + k) << "request " << k;
}

TEST(NtGatherI4, BlocksInRankOrderOnRankZeroOnly) {
  const std::int32_t mine[3] = {10 * me(), 10 * me() + 1, 10 * me() + 2};
  // The array is filled with -5 on all ranks, so a gather that writes anywhere but on rank 0 is
  // noticed. On rank 0, element 4 is the second value of rank 1: 10 * 1 + 1 = 11.
  std::vector<std::int32_t> all(3 * P(), -5);
  hc::ntGatherI4(mine, 3, all.data());
  for (int k = 0; k < 3 * P(); ++k)
    EXPECT_EQ(all[k], me() == 0 ? 10 * (k / 3) + k % 3 : -5) << "element " << k;
}

// Rank r sends r+1 values; block p lands at displs[p], with one untouched element before it.
template <class T>
void checkAllGatherV(const char* name, void (*gather)(const T*, int, T*, const int*, const int*)) {
  SCOPED_TRACE(name);
  std::vector<int> counts(P()), displs(P());
  int at = 0;
  // On two ranks the counts are 1 and 2 and the displacements 1 and 3, in an array of 5: gap, one
  // value, gap, two values. The gaps keep their -7, which shows that the displacements are
  // followed and not just the counts.
  for (int p = 0; p < P(); ++p) {
    counts[p] = p + 1;
    displs[p] = at + 1;
    at += counts[p] + 1;
  }
  std::vector<T> all(at, T(-7));
  const std::vector<T> mine = values<T>(me(), me() + 1);
  gather(mine.data(), me() + 1, all.data(), counts.data(), displs.data());
  std::vector<T> want;
  for (int p = 0; p < P(); ++p) {
    want.push_back(T(-7));
    for (T v : values<T>(p, p + 1)) want.push_back(v);
  }
  EXPECT_EQ(all, want);
}

TEST(NtAllGatherV, BlocksAtTheGivenDisplacementsOnEveryRank) {
  checkAllGatherV<float>("R4", hc::ntAllGatherVR4);
  checkAllGatherV<std::int32_t>("I4", hc::ntAllGatherVI4);
}

// What a Cartesian builder returned on this rank.
struct Place {
  std::vector<int> coords;
  // Two entries per dimension, the lower neighbour before the upper one, with -1 where the grid
  // ends.
  std::vector<int> nb;
  bool operator==(const Place&) const = default;
};

// GoogleTest finds this function by its name and argument type and uses it to show both places
// when a comparison fails.
void PrintTo(const Place& p, std::ostream* os) {
  *os << "coords";
  for (int c : p.coords) *os << ' ' << c;
  *os << ", neighbours";
  for (int n : p.nb) *os << ' ' << n;
}

// The communicator keeps the world ranks (no reordering); freed after the check.
void checkCartComm(MPI_Comm& comm) {
  int rank = -1;
  MPI_Comm_rank(comm, &rank);
  EXPECT_EQ(rank, me()) << "the topology renumbered the processes";
  MPI_Comm_free(&comm);
}

Place cart1D(int N1) {
  // The start value -9 is neither a coordinate nor the mark for a missing neighbour, so a builder
  // that leaves it unset is caught by the comparison.
  int c = -9;
  std::array<int, 2> nb;
  MPI_Comm comm;
  hc::ntCart1D(P(), N1, c, nb, comm);
  checkCartComm(comm);
  return {{c}, {nb.begin(), nb.end()}};
}

Place cart2D(int N1, int N2) {
  int c1 = -9;
  int c2 = -9;
  std::array<int, 4> nb;
  MPI_Comm comm;
  hc::ntCart2D(P(), N1, N2, c1, c2, nb, comm);
  checkCartComm(comm);
  return {{c1, c2}, {nb.begin(), nb.end()}};
}

Place cart3D(int N1, int N2, int N3) {
  int c1 = -9;
  int c2 = -9;
  int c3 = -9;
  std::array<int, 6> nb;
  MPI_Comm comm;
  hc::ntCart3D(P(), N1, N2, N3, c1, c2, c3, nb, comm);
  checkCartComm(comm);
  return {{c1, c2, c3}, {nb.begin(), nb.end()}};
}

// Places by rank for 1, 2 and 4 processes.
using Places = std::map<int, std::vector<Place>>;

TEST(NtCart, OneDimensionAlongTheRanks) {
  const Places want = {
      {1, {{{0}, {-1, -1}}}},
      {2, {{{0}, {-1, 1}}, {{1}, {0, -1}}}},
      {4, {{{0}, {-1, 1}}, {{1}, {0, 2}}, {{2}, {1, 3}}, {{3}, {2, -1}}}},
  };
  // The table covers 1, 2 and 4 processes; any other count stops here with a clear failure before
  // at() would throw.
  ASSERT_TRUE(want.count(P()));
  EXPECT_EQ(cart1D(P()), want.at(P())[me()]);
  // A requested size of 7 differs from the process count in all covered runs, and the result must
  // still be the line of P() ranks.
  EXPECT_EQ(cart1D(7), want.at(P())[me()]) << "a size that is not the process count";
}

TEST(NtCart, TwoDimensionsRequestedOrChosenByMpi) {
  // 4 x 4 is not the process count: MPI chooses 1 x 1, 2 x 1 and 2 x 2.
  const Places chosen = {
      {1, {{{0, 0}, {-1, -1, -1, -1}}}},
      {2, {{{0, 0}, {-1, 1, -1, -1}}, {{1, 0}, {0, -1, -1, -1}}}},
      {4,
       {{{0, 0}, {-1, 2, -1, 1}},
        {{0, 1}, {-1, 3, 0, -1}},
        {{1, 0}, {0, -1, -1, 3}},
        {{1, 1}, {1, -1, 2, -1}}}},
  };
  ASSERT_TRUE(chosen.count(P()));
  // The last coordinate runs fastest. On four processes rank 1 sits at (0, 1): its neighbours are
  // none and 3 along the first dimension, 0 and none along the second.
  EXPECT_EQ(cart2D(4, 4), chosen.at(P())[me()]);

  // 1 x P is kept as requested.
  const Places requested = {
      {1, {{{0, 0}, {-1, -1, -1, -1}}}},
      {2, {{{0, 0}, {-1, -1, -1, 1}}, {{0, 1}, {-1, -1, 0, -1}}}},
      {4,
       {{{0, 0}, {-1, -1, -1, 1}},
        {{0, 1}, {-1, -1, 0, 2}},
        {{0, 2}, {-1, -1, 1, 3}},
        {{0, 3}, {-1, -1, 2, -1}}}},
  };
  // Here the product of the sizes equals the process count, so the first dimension has length 1
  // and all neighbours lie along the second one.
  EXPECT_EQ(cart2D(1, P()), requested.at(P())[me()]);
}

TEST(NtCart, ThreeDimensionsRequestedOrChosenByMpi) {
  // 3 x 3 x 3 is not the process count: MPI chooses 1 x 1 x 1, 2 x 1 x 1 and 2 x 2 x 1.
  const Places chosen = {
      {1, {{{0, 0, 0}, {-1, -1, -1, -1, -1, -1}}}},
      {2, {{{0, 0, 0}, {-1, 1, -1, -1, -1, -1}}, {{1, 0, 0}, {0, -1, -1, -1, -1, -1}}}},
      {4,
       {{{0, 0, 0}, {-1, 2, -1, 1, -1, -1}},
        {{0, 1, 0}, {-1, 3, 0, -1, -1, -1}},
        {{1, 0, 0}, {0, -1, -1, 3, -1, -1}},
        {{1, 1, 0}, {1, -1, 2, -1, -1, -1}}}},
  };
  ASSERT_TRUE(chosen.count(P()));
  // On four processes the third dimension has length 1, so its two neighbours are -1 and the other
  // entries equal those of the 2 x 2 grid.
  EXPECT_EQ(cart3D(3, 3, 3), chosen.at(P())[me()]);

  // 1 x 1 x P is kept as requested: the ranks lie along dimension 3.
  const int r = me();
  // The expected place follows from the rank alone, so no table is needed. Rank 0 has no lower
  // neighbour, and the last rank has no upper one.
  const Place along3 = {{0, 0, r}, {-1, -1, -1, -1, r > 0 ? r - 1 : -1, r + 1 < P() ? r + 1 : -1}};
  EXPECT_EQ(cart3D(1, 1, P()), along3);
}

}  // namespace
