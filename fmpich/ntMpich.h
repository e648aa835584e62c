// The solver's binding layer over MPI (C API, world communicator).
//
// hydrocore runs as one single-threaded process per MPI rank, and every MPI call of the
// solver's own code goes through these thin typed procedures. Each one fixes the element type,
// the operation and the communicator, so callers pass only buffers, counts, peers and tags.
// Counts are element counts; peers and roots are world ranks; tags are chosen by the caller.
//
// Element kinds (the suffix of a procedure) and the MPI datatypes they travel as:
//   I4 std::int32_t  MPI_INT32_T       I2 std::int16_t  MPI_INT16_T    I1 std::int8_t  MPI_INT8_T
//   R4 float         MPI_FLOAT         R8 double        MPI_DOUBLE
//   L  std::int32_t  MPI_INT32_T, 0 false and non-zero true, reduced with MPI_LOR / MPI_LAND
//   Text  bytes sent as 16-bit codes 0..255, at most kNtTextMax characters
//
// There is no serial short-cut: a serial run never initialises MPI, so none of these may be
// called in it; callers test NtRun::IsParallel first. Procedures with an int result return the
// MPI code (0 on success); MPI failures end the job through the library's default handler, so
// codes are informational except that of ntMpiInit. The collectives (all-reduces, broadcasts,
// gathers, barrier, Cartesian builders) must be called by every process in the same order with
// matching counts. After ntIsend*/ntIrecv* the buffer belongs to MPI until the ntWaitAll that
// covers its request.
#pragma once

#include <mpi.h>

#include <array>
#include <cstdint>
#include <string>

namespace hc {

// Run globals of one hydrocore process, owned by the driver. The defaults are those of a
// serial run; ntMpiInit fills NoProc, MyID and ProcText in a parallel run, and the driver sets
// IsParallel when it is started with the parallel option.
struct NtRun {
  bool IsParallel = false;
  std::int32_t NoProc = 1;  // number of processes
  std::int32_t MyID = 0;    // this process's 0-based world rank
  // Rank text: MyID in three digits with leading zeros, then a blank ("007 "); used trimmed in
  // the names of per-process files.
  std::string ProcText = "000 ";
};

// Most processes a run may have: the rank text holds three digits and per-process tables of the
// solver hold 1024 entries.
constexpr std::int32_t kNtMaxProc = 999;
// Code of ntMpiInit (never an MPI code, those are non-negative) for a run of more processes.
constexpr int kNtTooManyProcs = -1000;
// Most characters of one text transfer.
constexpr int kNtTextMax = 512;
// Most requests one ntWaitAll completes (the size of its status storage).
constexpr int kNtMaxRequests = 2048;

// The 4-character rank text of a rank: "000 " .. "999 ", and "*** " for any other value.
std::string ntRankText(std::int32_t MyID);
// Start-up check of the process count: 0, or kNtTooManyProcs above kNtMaxProc.
int ntCheckProcCount(std::int32_t NoProc);

// Start and end. ntMpiInit sets NoProc and MyID to 0, then MPI_Init (no thread level),
// MPI_Comm_rank into MyID, the rank text, MPI_Comm_size into NoProc and the process-count
// check; it stops at the first non-zero code and returns it (0 when all succeeded).
int ntMpiInit(NtRun& run);
int ntMpiFinalize();

// All-reduce over all processes into the separate receive buffer of every process.
int ntAllReduceSumR4(const float* send, float* recv, int count);
int ntAllReduceSumI4(const std::int32_t* send, std::int32_t* recv, int count);
int ntAllReduceSumI2(const std::int16_t* send, std::int16_t* recv, int count);
int ntAllReduceSumR8(const double* send, double* recv, int count);
int ntAllReduceMaxR4(const float* send, float* recv, int count);
int ntAllReduceMaxR8(const double* send, double* recv, int count);
int ntAllReduceMinR4(const float* send, float* recv, int count);
int ntAllReduceMinR8(const double* send, double* recv, int count);
int ntAllReduceMaxI4(const std::int32_t* send, std::int32_t* recv, int count);
int ntAllReduceMinI4(const std::int32_t* send, std::int32_t* recv, int count);

// One logical reduced in place: true everywhere when true on any process (Or) or on all (And).
void ntAllReduceOrL(std::int32_t& flag);
void ntAllReduceAndL(std::int32_t& flag);

// Broadcast in place from root to all processes.
int ntBcastI4(std::int32_t* buf, int count, int root);
int ntBcastI2(std::int16_t* buf, int count, int root);
int ntBcastI1(std::int8_t* buf, int count, int root);
int ntBcastL(std::int32_t* buf, int count, int root);
int ntBcastR4(float* buf, int count, int root);
int ntBcastR8(double* buf, int count, int root);

// Text transfers. min(length, kNtTextMax) characters travel (none for length <= 0); every
// process passes the same length. The sender's text counts as blank-padded to that number; a
// receiver's text is blank-padded to it when shorter, and its first characters are replaced by
// those received (the root's own included), the rest left unchanged.
int ntBcastText(std::string& text, int length, int root);
int ntSendText(int tag, const std::string& text, int length, int dest);
int ntRecvText(int tag, std::string& text, int length, int source);

// Blocking point-to-point: standard send, synchronous send (returns once the matching receive
// has started) and receive from the given source (count = capacity, status dropped).
int ntSendI4(int tag, const std::int32_t* buf, int count, int dest);
int ntSendI2(int tag, const std::int16_t* buf, int count, int dest);
int ntSendR4(int tag, const float* buf, int count, int dest);
int ntSendR8(int tag, const double* buf, int count, int dest);
int ntSsendI4(int tag, const std::int32_t* buf, int count, int dest);
int ntSsendI2(int tag, const std::int16_t* buf, int count, int dest);
int ntSsendR4(int tag, const float* buf, int count, int dest);
int ntSsendR8(int tag, const double* buf, int count, int dest);
int ntRecvI4(int tag, std::int32_t* buf, int count, int source);
int ntRecvI2(int tag, std::int16_t* buf, int count, int source);
int ntRecvR4(int tag, float* buf, int count, int source);
int ntRecvR8(int tag, double* buf, int count, int source);

// Sends count values to partner and receives count values from it, same tag both ways.
void ntSendRecvR4(int tag, const float* send, float* recv, int count, int partner);
void ntSendRecvR8(int tag, const double* send, double* recv, int count, int partner);

// Receive from any source: sender gets the source's rank, count the number of elements.
int ntRecvAnyR4(int tag, float* buf, int capacity, int& sender, int& count);
int ntRecvAnyI4(int tag, std::int32_t* buf, int capacity, int& sender, int& count);

// Non-blocking point-to-point; the request is completed by ntWaitAll.
int ntIsendR4(int tag, const float* buf, int count, int peer, MPI_Request& request);
int ntIsendR8(int tag, const double* buf, int count, int peer, MPI_Request& request);
int ntIsendI4(int tag, const std::int32_t* buf, int count, int peer, MPI_Request& request);
int ntIrecvR4(int tag, float* buf, int count, int peer, MPI_Request& request);
int ntIrecvR8(int tag, double* buf, int count, int peer, MPI_Request& request);
int ntIrecvI4(int tag, std::int32_t* buf, int count, int peer, MPI_Request& request);

// The blocking and non-blocking point-to-point procedures as one template over the element
// kinds I4, I2, R4 and R8, for code that is itself a template over them (each typed procedure
// above is the template for its kind).
template <class T>
int ntSend(int tag, const T* buf, int count, int dest);
template <class T>
int ntRecv(int tag, T* buf, int count, int source);
template <class T>
int ntIsend(int tag, const T* buf, int count, int peer, MPI_Request& request);
template <class T>
int ntIrecv(int tag, T* buf, int count, int peer, MPI_Request& request);
// Completes the first count requests. A count outside 0..kNtMaxRequests throws ft::StopError
// (777) before any MPI call, as it would overrun the status storage.
void ntWaitAll(int count, MPI_Request* requests);

void ntBarrier();
// count integers of every process to process 0, in rank order; recv (count * NoProc integers)
// matters on process 0 only.
void ntGatherI4(const std::int32_t* send, int count, std::int32_t* recv);
// Every process's block to every process: block p (counts[p] elements) at the 0-based element
// offset displs[p] of recv; counts and displs have NoProc entries.
void ntAllGatherVR4(const float* send, int sendcount, float* recv, const int* counts,
                    const int* displs);
void ntAllGatherVI4(const std::int32_t* send, int sendcount, std::int32_t* recv, const int* counts,
                    const int* displs);
// Every process's block to process 0: block p (counts[p] elements) at the 0-based element offset
// displs[p] of recv, which matters on process 0 only; process 0's own block is already in place
// there (it sends nothing). counts and displs have NoProc entries.
void ntGatherVR4(const float* send, int sendcount, float* recv, const int* counts,
                 const int* displs);
// The reverse: block p of process 0's send (counts[p] elements at displs[p]) to recv of process
// p; process 0's own block stays in place (it receives nothing).
void ntScatterVR4(const float* send, const int* counts, const int* displs, float* recv,
                  int recvcount);

// Cartesian topologies over the world communicator, periodic in every dimension and without
// reordering, so the ranks they return are world ranks. When N1*...*Nd is not NoProc, MPI
// chooses the sizes. Coordinates are 0-based; the neighbours are lower and upper along
// dimension 1, then 2, then 3, -1 beyond an edge. comm receives the new communicator.
void ntCart1D(int NoProc, int N1, int& coord, std::array<int, 2>& nb, MPI_Comm& comm);
void ntCart2D(int NoProc, int N1, int N2, int& coord1, int& coord2, std::array<int, 4>& nb,
              MPI_Comm& comm);
void ntCart3D(int NoProc, int N1, int N2, int N3, int& coord1, int& coord2, int& coord3,
              std::array<int, 6>& nb, MPI_Comm& comm);

}  // namespace hc
