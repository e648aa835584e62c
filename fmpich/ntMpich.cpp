/*
 * Turns calls on typed buffers into MPI calls, with the datatype picked at compile time from the
 * element type. The procedures with a kind suffix mostly forward to a small template, which asks
 * ntType for the datatype and supplies the world communicator. Texts take the same route after
 * being packed into 16-bit codes, and the Cartesian procedures share one builder templated on the
 * number of dimensions. ntMpiInit has to come before the communication procedures and
 * ntMpiFinalize after them. A non-blocking transfer stays open until ntWaitAll completes its
 * request, using the one status array kept here.
 */
#include "fmpich/ntMpich.h"

#include <algorithm>
#include <cstdio>

#include "ftools/atStop.h"

namespace hc {

namespace {

// The MPI datatype of each element kind.
template <class T>
MPI_Datatype ntType();
// The general template has no definition, so an element type without a specialization fails to
// build instead of travelling under a wrong datatype.
template <>
MPI_Datatype ntType<std::int32_t>() {
  return MPI_INT32_T;
}
template <>
MPI_Datatype ntType<std::int16_t>() {
  return MPI_INT16_T;
}
template <>
MPI_Datatype ntType<std::int8_t>() {
  return MPI_INT8_T;
}
template <>
MPI_Datatype ntType<float>() {
  return MPI_FLOAT;
}
template <>
MPI_Datatype ntType<double>() {
  return MPI_DOUBLE;
}

// The statuses of the last ntWaitAll. The layer's only state: nobody reads them, and keeping
// them here lets an exchange of many requests complete without allocating.
MPI_Status ntStatus[kNtMaxRequests];

template <class T>
int allReduce(const T* send, T* recv, int count, MPI_Op op) {
  return MPI_Allreduce(send, recv, count, ntType<T>(), op, MPI_COMM_WORLD);
}

template <class T>
int bcast(T* buf, int count, int root) {
  return MPI_Bcast(buf, count, ntType<T>(), root, MPI_COMM_WORLD);
}

template <class T>
int ssend(int tag, const T* buf, int count, int dest) {
  // The layer takes the tag first, while MPI takes the peer before the tag. Both are plain ints,
  // so swapping them would compile without complaint.
  return MPI_Ssend(buf, count, ntType<T>(), dest, tag, MPI_COMM_WORLD);
}

template <class T>
void sendRecv(int tag, const T* send, T* recv, int count, int partner) {
  MPI_Status status;
  // One combined call lets two partners exchange without deadlock, which two blocking sends facing
  // each other could cause. The send and receive buffers must not overlap.
  MPI_Sendrecv(send, count, ntType<T>(), partner, tag, recv, count, ntType<T>(), partner, tag,
               MPI_COMM_WORLD, &status);
}

template <class T>
int recvAny(int tag, T* buf, int capacity, int& sender, int& count) {
  MPI_Status status;
  const int rc = MPI_Recv(buf, capacity, ntType<T>(), MPI_ANY_SOURCE, tag, MPI_COMM_WORLD, &status);
  // After a failed receive the status is not usable, so sender and count keep the caller's values.
  if (rc != MPI_SUCCESS) return rc;
  sender = status.MPI_SOURCE;
  return MPI_Get_count(&status, ntType<T>(), &count);
}

// sendcount must equal counts[own rank], and counts and displs must be the same on every process.
template <class T>
void allGatherV(const T* send, int sendcount, T* recv, const int* counts, const int* displs) {
  MPI_Allgatherv(send, sendcount, ntType<T>(), recv, counts, displs, ntType<T>(), MPI_COMM_WORLD);
}

// A text in transfer: its characters as 16-bit codes (byte values, zero-extended).
struct TextCodes {
  std::array<std::int16_t, kNtTextMax> code;
  int n;  // characters that travel

  // The clamp keeps n within the fixed array: length 600 gives 512 and length -3 gives 0.
  explicit TextCodes(int length) : code{}, n(std::clamp(length, 0, kNtTextMax)) {}
  // Codes of the sender's text, blank-padded to n characters.
  void pack(const std::string& text) {
    for (int i = 0; i < n; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      // The cast to unsigned char keeps byte 200 as code 200 where a signed char would give -56.
      // With n = 4, "ab" becomes 97, 98, 32, 32.
      code[k] = k < text.size() ? static_cast<unsigned char>(text[k]) : ' ';
    }
  }
  // The received characters over the first n of the text (the low byte of each code).
  void unpack(std::string& text) const {
    // The text must reach n characters before the loop indexes into it. With n = 4, "abcdef"
    // receiving "xy" and two blanks becomes "xy  ef".
    if (text.size() < static_cast<std::size_t>(n)) text.resize(n, ' ');
    for (int i = 0; i < n; ++i) text[i] = static_cast<char>(code[i] & 0xFF);
  }
};

// The Cartesian builders: D dimensions of the requested sizes when their product is NoProc,
// else of the sizes MPI chooses.
template <int D>
void cart(int NoProc, std::array<int, D> dims, std::array<int, D>& coords,
          std::array<int, 2 * D>& nb, MPI_Comm& comm) {
  int product = 1;
  for (int n : dims) product *= n;
  if (product != NoProc) {
    // MPI_Dims_create chooses only the entries that are 0 and treats others as fixed, so all
    // requested sizes are cleared. Six processes with a requested 2 x 2 (product 4) get 3 x 2.
    dims.fill(0);
    MPI_Dims_create(NoProc, D, dims.data());
  }
  std::array<int, D> periods;
  // Periodic dimensions make the out-of-range coordinates -1 and dims[d] valid for MPI_Cart_rank
  // below; without them those calls would be errors at the edges.
  periods.fill(1);
  // The new communicator is handed to the caller and no copy of the handle is kept here, so
  // freeing it is up to the caller.
  MPI_Cart_create(MPI_COMM_WORLD, D, dims.data(), periods.data(), 0, &comm);
  std::array<int, D> cdims, cperiods;
  MPI_Cart_get(comm, D, cdims.data(), cperiods.data(), coords.data());
  for (int d = 0; d < D; ++d) {
    // A fresh copy for each dimension, so that a neighbour differs from this process in one
    // coordinate only.
    std::array<int, D> at = coords;
    at[d] = coords[d] - 1;
    MPI_Cart_rank(comm, at.data(), &nb[2 * d]);
    at[d] = coords[d] + 1;
    MPI_Cart_rank(comm, at.data(), &nb[2 * d + 1]);
    // Replaces the wrapped-around ranks at the edges. With 3 processes along d, coordinate 0 first
    // gets neighbours 2 and 1, then -1 and 1. The communicator itself stays periodic, so shifts
    // made on it still wrap. A dimension of size 1 has -1 on both sides.
    if (coords[d] == 0) nb[2 * d] = -1;
    if (coords[d] + 1 >= dims[d]) nb[2 * d + 1] = -1;
  }
}

}  // namespace

// A standard send may wait for the matching receive, so two processes that both send first and
// receive afterwards can hang.
template <class T>
int ntSend(int tag, const T* buf, int count, int dest) {
  return MPI_Send(buf, count, ntType<T>(), dest, tag, MPI_COMM_WORLD);
}

template <class T>
int ntRecv(int tag, T* buf, int count, int source) {
  MPI_Status status;
  return MPI_Recv(buf, count, ntType<T>(), source, tag, MPI_COMM_WORLD, &status);
}

// The handle in request is overwritten, so each open transfer needs its own slot until it is
// completed.
template <class T>
int ntIsend(int tag, const T* buf, int count, int peer, MPI_Request& request) {
  return MPI_Isend(buf, count, ntType<T>(), peer, tag, MPI_COMM_WORLD, &request);
}

template <class T>
int ntIrecv(int tag, T* buf, int count, int peer, MPI_Request& request) {
  return MPI_Irecv(buf, count, ntType<T>(), peer, tag, MPI_COMM_WORLD, &request);
}

// The header only declares these templates, so other source files can link only to the kinds
// instantiated here. A new kind needs a line below and an ntType specialization.
#define KV_NT_POINT_TO_POINT(T)                                   \
  template int ntSend<T>(int, const T*, int, int);                \
  template int ntRecv<T>(int, T*, int, int);                      \
  template int ntIsend<T>(int, const T*, int, int, MPI_Request&); \
  template int ntIrecv<T>(int, T*, int, int, MPI_Request&);
KV_NT_POINT_TO_POINT(std::int32_t)
KV_NT_POINT_TO_POINT(std::int16_t)
KV_NT_POINT_TO_POINT(float)
KV_NT_POINT_TO_POINT(double)
#undef KV_NT_POINT_TO_POINT

std::string ntRankText(std::int32_t MyID) {
  // The range check keeps the result at four characters; 1000 would print as five.
  if (MyID < 0 || MyID > 999) return "*** ";
  char s[8];
  std::snprintf(s, sizeof s, "%03d ", static_cast<int>(MyID));
  return s;
}

// 999 processes pass, with highest rank 998, and 1000 are refused.
int ntCheckProcCount(std::int32_t NoProc) {
  return NoProc > kNtMaxProc ? kNtTooManyProcs : 0;
}

int ntMpiInit(NtRun& run) {
  run.NoProc = 0;
  run.MyID = 0;
  // NoProc stays 0 if this or the rank query fails. When the process-count check fails instead,
  // MPI is already running and run is filled in.
  int rc = MPI_Init(nullptr, nullptr);
  if (rc != MPI_SUCCESS) return rc;
  rc = MPI_Comm_rank(MPI_COMM_WORLD, &run.MyID);
  if (rc != MPI_SUCCESS) return rc;
  run.ProcText = ntRankText(run.MyID);
  rc = MPI_Comm_size(MPI_COMM_WORLD, &run.NoProc);
  if (rc != MPI_SUCCESS) return rc;
  return ntCheckProcCount(run.NoProc);
}

// Open requests must be completed before this call, and MPI cannot be started again after it.
int ntMpiFinalize() {
  return MPI_Finalize();
}

int ntAllReduceSumR4(const float* s, float* r, int n) {
  return allReduce(s, r, n, MPI_SUM);
}
int ntAllReduceSumI4(const std::int32_t* s, std::int32_t* r, int n) {
  return allReduce(s, r, n, MPI_SUM);
}
// The sum is formed in 16 bits, so the total over the processes must fit too: 20000 + 20000 does
// not.
int ntAllReduceSumI2(const std::int16_t* s, std::int16_t* r, int n) {
  return allReduce(s, r, n, MPI_SUM);
}
int ntAllReduceSumR8(const double* s, double* r, int n) {
  return allReduce(s, r, n, MPI_SUM);
}
int ntAllReduceMaxR4(const float* s, float* r, int n) {
  return allReduce(s, r, n, MPI_MAX);
}
int ntAllReduceMaxR8(const double* s, double* r, int n) {
  return allReduce(s, r, n, MPI_MAX);
}
int ntAllReduceMinR4(const float* s, float* r, int n) {
  return allReduce(s, r, n, MPI_MIN);
}
int ntAllReduceMinR8(const double* s, double* r, int n) {
  return allReduce(s, r, n, MPI_MIN);
}
int ntAllReduceMaxI4(const std::int32_t* s, std::int32_t* r, int n) {
  return allReduce(s, r, n, MPI_MAX);
}
int ntAllReduceMinI4(const std::int32_t* s, std::int32_t* r, int n) {
  return allReduce(s, r, n, MPI_MIN);
}

void ntAllReduceOrL(std::int32_t& flag) {
  // MPI does not allow the same memory as send and receive buffer, hence the copy. Flags 0, 5, 0
  // on three processes reduce to true with Or and false with And.
  const std::int32_t local = flag;
  allReduce(&local, &flag, 1, MPI_LOR);
}
void ntAllReduceAndL(std::int32_t& flag) {
  const std::int32_t local = flag;
  allReduce(&local, &flag, 1, MPI_LAND);
}

int ntBcastI4(std::int32_t* buf, int count, int root) {
  return bcast(buf, count, root);
}
int ntBcastI2(std::int16_t* buf, int count, int root) {
  return bcast(buf, count, root);
}
int ntBcastI1(std::int8_t* buf, int count, int root) {
  return bcast(buf, count, root);
}
int ntBcastL(std::int32_t* buf, int count, int root) {
  return bcast(buf, count, root);
}
int ntBcastR4(float* buf, int count, int root) {
  return bcast(buf, count, root);
}
int ntBcastR8(double* buf, int count, int root) {
  return bcast(buf, count, root);
}

int ntBcastText(std::string& text, int length, int root) {
  // Every process packs its own text; the broadcast replaces the codes of all but the root.
  TextCodes t(length);
  t.pack(text);
  const int rc = bcast(t.code.data(), t.n, root);
  t.unpack(text);
  return rc;
}

int ntSendText(int tag, const std::string& text, int length, int dest) {
  TextCodes t(length);
  t.pack(text);
  return ntSend(tag, t.code.data(), t.n, dest);
}

int ntRecvText(int tag, std::string& text, int length, int source) {
  TextCodes t(length);
  const int rc = ntRecv(tag, t.code.data(), t.n, source);
  // Writes n codes however many arrived, which is why sender and receiver must agree on the
  // length.
  t.unpack(text);
  return rc;
}

int ntSendI4(int tag, const std::int32_t* b, int n, int p) {
  return ntSend(tag, b, n, p);
}
int ntSendI2(int tag, const std::int16_t* b, int n, int p) {
  return ntSend(tag, b, n, p);
}
int ntSendR4(int tag, const float* b, int n, int p) {
  return ntSend(tag, b, n, p);
}
int ntSendR8(int tag, const double* b, int n, int p) {
  return ntSend(tag, b, n, p);
}
int ntSsendI4(int tag, const std::int32_t* b, int n, int p) {
  return ssend(tag, b, n, p);
}
int ntSsendI2(int tag, const std::int16_t* b, int n, int p) {
  return ssend(tag, b, n, p);
}
int ntSsendR4(int tag, const float* b, int n, int p) {
  return ssend(tag, b, n, p);
}
int ntSsendR8(int tag, const double* b, int n, int p) {
  return ssend(tag, b, n, p);
}
int ntRecvI4(int tag, std::int32_t* b, int n, int p) {
  return ntRecv(tag, b, n, p);
}
int ntRecvI2(int tag, std::int16_t* b, int n, int p) {
  return ntRecv(tag, b, n, p);
}
int ntRecvR4(int tag, float* b, int n, int p) {
  return ntRecv(tag, b, n, p);
}
int ntRecvR8(int tag, double* b, int n, int p) {
  return ntRecv(tag, b, n, p);
}

void ntSendRecvR4(int tag, const float* s, float* r, int n, int p) {
  sendRecv(tag, s, r, n, p);
}
void ntSendRecvR8(int tag, const double* s, double* r, int n, int p) {
  sendRecv(tag, s, r, n, p);
}

// A message of more than capacity elements is a truncation error, so capacity must cover the
// largest one expected.
int ntRecvAnyR4(int tag, float* buf, int capacity, int& sender, int& count) {
  return recvAny(tag, buf, capacity, sender, count);
}
int ntRecvAnyI4(int tag, std::int32_t* buf, int capacity, int& sender, int& count) {
  return recvAny(tag, buf, capacity, sender, count);
}

int ntIsendR4(int tag, const float* b, int n, int p, MPI_Request& q) {
  return ntIsend(tag, b, n, p, q);
}
int ntIsendR8(int tag, const double* b, int n, int p, MPI_Request& q) {
  return ntIsend(tag, b, n, p, q);
}
int ntIsendI4(int tag, const std::int32_t* b, int n, int p, MPI_Request& q) {
  return ntIsend(tag, b, n, p, q);
}
int ntIrecvR4(int tag, float* b, int n, int p, MPI_Request& q) {
  return ntIrecv(tag, b, n, p, q);
}
int ntIrecvR8(int tag, double* b, int n, int p, MPI_Request& q) {
  return ntIrecv(tag, b, n, p, q);
}
int ntIrecvI4(int tag, std::int32_t* b, int n, int p, MPI_Request& q) {
  return ntIrecv(tag, b, n, p, q);
}

void ntWaitAll(int count, MPI_Request* requests) {
  if (count < 0 || count > kNtMaxRequests)
    throw ft::StopError(777, "ntWaitAll: " + std::to_string(count) + " requests, outside 0.." +
                                 std::to_string(kNtMaxRequests));
  // Completed requests are reset to MPI_REQUEST_NULL, so the array can be reused. The throw above
  // leaves them open, with their buffers still in use by MPI.
  MPI_Waitall(count, requests, ntStatus);
}

// Synchronizes the processes only; it completes no non-blocking transfer.
void ntBarrier() {
  MPI_Barrier(MPI_COMM_WORLD);
}

void ntGatherI4(const std::int32_t* send, int count, std::int32_t* recv) {
  // The receive count is per process, not the total: with count 3, the values of rank 2 land in
  // recv[6] to recv[8].
  MPI_Gather(send, count, MPI_INT32_T, recv, count, MPI_INT32_T, 0, MPI_COMM_WORLD);
}

// Blocks packed without gaps for counts 3, 2, 4 have displs 0, 3, 5.
void ntAllGatherVR4(const float* send, int sendcount, float* recv, const int* counts,
                    const int* displs) {
  allGatherV(send, sendcount, recv, counts, displs);
}
void ntAllGatherVI4(const std::int32_t* send, int sendcount, std::int32_t* recv, const int* counts,
                    const int* displs) {
  allGatherV(send, sendcount, recv, counts, displs);
}

void ntGatherVR4(const float* send, int sendcount, float* recv, const int* counts,
                 const int* displs) {
  int me = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &me);
  // MPI_IN_PLACE as send buffer is valid only on the root, so the ranks need different calls.
  // Process 0 never reads send or sendcount, and the others never touch recv, counts or displs.
  if (me == 0)
    MPI_Gatherv(MPI_IN_PLACE, 0, MPI_FLOAT, recv, counts, displs, MPI_FLOAT, 0, MPI_COMM_WORLD);
  else
    MPI_Gatherv(send, sendcount, MPI_FLOAT, nullptr, nullptr, nullptr, MPI_FLOAT, 0,
                MPI_COMM_WORLD);
}

void ntScatterVR4(const float* send, const int* counts, const int* displs, float* recv,
                  int recvcount) {
  int me = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &me);
  // Here MPI_IN_PLACE stands for the receive buffer: recv is not written on process 0, which finds
  // its block at send + displs[0].
  if (me == 0)
    MPI_Scatterv(send, counts, displs, MPI_FLOAT, MPI_IN_PLACE, 0, MPI_FLOAT, 0, MPI_COMM_WORLD);
  else
    MPI_Scatterv(nullptr, nullptr, nullptr, MPI_FLOAT, recv, recvcount, MPI_FLOAT, 0,
                 MPI_COMM_WORLD);
}

// With 4 processes, rank 0 gets neighbours -1 and 1, and rank 3 gets 2 and -1.
void ntCart1D(int NoProc, int N1, int& coord, std::array<int, 2>& nb, MPI_Comm& comm) {
  std::array<int, 1> c;
  cart<1>(NoProc, {N1}, c, nb, comm);
  coord = c[0];
}

// Ranks run fastest along the last dimension. In a 2 x 3 grid, rank 4 sits at (1, 1) with nb = 1,
// -1, 3, 5.
void ntCart2D(int NoProc, int N1, int N2, int& coord1, int& coord2, std::array<int, 4>& nb,
              MPI_Comm& comm) {
  std::array<int, 2> c;
  cart<2>(NoProc, {N1, N2}, c, nb, comm);
  coord1 = c[0];
  coord2 = c[1];
}

// In a 2 x 2 x 2 grid, rank 5 sits at (1, 0, 1) with nb = 1, -1, -1, 7, 4, -1.
void ntCart3D(int NoProc, int N1, int N2, int N3, int& coord1, int& coord2, int& coord3,
              std::array<int, 6>& nb, MPI_Comm& comm) {
  std::array<int, 3> c;
  cart<3>(NoProc, {N1, N2, N3}, c, nb, comm);
  coord1 = c[0];
  coord2 = c[1];
  coord3 = c[2];
}

}  // namespace hc
