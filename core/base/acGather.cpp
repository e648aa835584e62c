/*
 * Merges per-process results: the two sums reduce an array in place on every process, and the
 * gather brings lists of differing length to process 0. In the gather a token passes from rank to
 * rank while process 0 receives each count and then, if it is not zero, the items. Whether
 * everything fitted is judged only after the whole exchange.
 */
#include "core/base/acGather.h"

#include <mpi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "fmpich/ntMpich.h"

namespace hc {

namespace {

constexpr int kTagToken = 3002;
constexpr int kTagCount = 3003;
constexpr int kTagItems = 3004;
constexpr int kMsgListDoesNotFit = 460;

template <class T>
void sumInPlace(const NtRun& run, T* values, std::int32_t n, int (*allReduce)(const T*, T*, int)) {
  if (!run.IsParallel) return;
  allReduce(static_cast<const T*>(MPI_IN_PLACE), values, std::max<std::int32_t>(n, 0));
}

}  // namespace

void acSumAcrossProcs(const NtRun& run, double* values, std::int32_t n) {
  sumInPlace(run, values, n, ntAllReduceSumR8);
}

void acSumAcrossProcsR4(const NtRun& run, float* values, std::int32_t n) {
  sumInPlace(run, values, n, ntAllReduceSumR4);
}

void acGatherIntList(HcContext& c, float* list, std::int32_t capacity, std::int32_t n,
                     std::int32_t& total) {
  const NtRun& run = c.run;
  total = n;
  bool fits = run.MyID != 0 || n <= capacity;
  if (run.IsParallel) {
    const std::int32_t me = run.MyID, last = run.NoProc - 1;
    if (me == 0) {
      std::vector<float> drain;  // only when a list does not fit
      for (std::int32_t source = 1; source <= last; ++source) {
        std::int32_t count = 0;
        ntRecvI4(kTagCount, &count, 1, source);
        if (count == 0) continue;
        // The sum is formed in 64 bits so that it cannot overflow before the comparison. With
        // capacity 10 and total 7, a count of 3 is stored from list[7], while a count of 4 goes to
        // drain, as do all later lists.
        if (fits && std::int64_t{total} + count <= capacity) {
          ntRecvR4(kTagItems, list + total, count, source);
        } else {
          fits = false;
          drain.resize(static_cast<std::size_t>(count));
          ntRecvR4(kTagItems, drain.data(), count, source);
        }
        total += count;
      }
    } else {
      std::int32_t token = 0;
      if (me > 1) ntRecvI4(kTagToken, &token, 1, me - 1);
      ntSendI4(kTagCount, &n, 1, 0);
      if (n != 0) ntSendR4(kTagItems, list, n, 0);
      if (me < last) ntSendI4(kTagToken, &me, 1, me + 1);
    }
  }
  if (!fits)
    acError(c, acMsg(c.msg, kMsgListDoesNotFit), "capacity= " + std::to_string(capacity),
            "count= " + std::to_string(total));
  if (run.IsParallel) acCheckErrors(c);
}

}  // namespace hc
