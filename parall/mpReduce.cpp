#include "parall/mpReduce.h"

#include <algorithm>
#include <array>

#include "fmpich/ntMpich.h"

namespace hc {

namespace {

// The first min(n, 256) elements reduced through a buffer in this frame, then copied back.
// n <= 0 still takes part in the collective call, with no elements.
template <class T>
void sumN(T* a, int n, int (*allReduce)(const T*, T*, int)) {
  std::array<T, kMpSumMax> buf;
  const int m = std::clamp(n, 0, kMpSumMax);
  allReduce(a, buf.data(), m);
  std::copy_n(buf.data(), m, a);
}

// The operands packed in argument order, reduced in one call, and copied back in that order.
template <class T, class... Ops>
void packed(int (*allReduce)(const T*, T*, int), Ops&... ops) {
  const std::array<T, sizeof...(ops)> send{ops...};
  std::array<T, sizeof...(ops)> recv;
  allReduce(send.data(), recv.data(), static_cast<int>(send.size()));
  std::size_t k = 0;
  ((ops = recv[k++]), ...);
}

}  // namespace

void mpSUMN_8(double* a, int n) {
  sumN(a, n, ntAllReduceSumR8);
}
void mpSUMN_4(float* a, int n) {
  sumN(a, n, ntAllReduceSumR4);
}

void mpSUM_4(float& a) {
  packed(ntAllReduceSumR4, a);
}
void mpSUM2_4(float& a, float& b) {
  packed(ntAllReduceSumR4, a, b);
}
void mpSUM3_4(float& a, float& b, float& c) {
  packed(ntAllReduceSumR4, a, b, c);
}
void mpSUM_8(double& a) {
  packed(ntAllReduceSumR8, a);
}
void mpSUM2_8(double& a, double& b) {
  packed(ntAllReduceSumR8, a, b);
}
void mpSUM3_8(double& a, double& b, double& c) {
  packed(ntAllReduceSumR8, a, b, c);
}
void mpSUM_I(std::int32_t& a) {
  packed(ntAllReduceSumI4, a);
}

void mpMAX_4(float& a) {
  packed(ntAllReduceMaxR4, a);
}
void mpMIN_4(float& a) {
  packed(ntAllReduceMinR4, a);
}
void mpMAX_8(double& a) {
  packed(ntAllReduceMaxR8, a);
}
void mpMIN_8(double& a) {
  packed(ntAllReduceMinR8, a);
}
void mpMAX2_8(double& a, double& b) {
  packed(ntAllReduceMaxR8, a, b);
}
void mpMAX3_8(double& a, double& b, double& c) {
  packed(ntAllReduceMaxR8, a, b, c);
}
void mpMAX_I(std::int32_t& a) {
  packed(ntAllReduceMaxI4, a);
}
void mpMIN_I(std::int32_t& a) {
  packed(ntAllReduceMinI4, a);
}

}  // namespace hc
