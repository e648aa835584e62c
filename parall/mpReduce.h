// Global reductions of the solver: sums, maxima and minima over all processes, in place.
//
// The caller passes its local values; afterwards every process holds the global results in the
// same variables. Suffix 4: 32-bit reals, 8: 64-bit reals, I: 32-bit integers. The two- and
// three-operand forms reduce their operands element by element in one message. Every procedure
// is collective and calls MPI even on one process, so callers use them only in a parallel run
// (NtRun::IsParallel) and keep their local values as the global ones in a serial run.
#pragma once

#include <cstdint>

namespace hc {

// Most elements one array sum reduces.
constexpr int kMpSumMax = 256;

// Sums elements 1..min(n, 256) of the array over all processes; elements beyond 256 are
// neither reduced nor changed, and n <= 0 changes nothing.
void mpSUMN_8(double* a, int n);
void mpSUMN_4(float* a, int n);

void mpSUM_4(float& a);
void mpSUM2_4(float& a, float& b);
void mpSUM3_4(float& a, float& b, float& c);
void mpSUM_8(double& a);
void mpSUM2_8(double& a, double& b);
void mpSUM3_8(double& a, double& b, double& c);
void mpSUM_I(std::int32_t& a);

void mpMAX_4(float& a);
void mpMIN_4(float& a);
void mpMAX_8(double& a);
void mpMIN_8(double& a);
void mpMAX2_8(double& a, double& b);
void mpMAX3_8(double& a, double& b, double& c);
void mpMAX_I(std::int32_t& a);
void mpMIN_I(std::int32_t& a);

}  // namespace hc
