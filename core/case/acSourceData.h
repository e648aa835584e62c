// The case-wide settings of the internal sources and the records of the porous flow-structure
// models, held by the case (core/case/acCase.h) beside the source and boundary tables.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace hc {

struct HcContext;

// The internal sources: buoyancy, gravity, the extra sources of the gas temperature and the
// drive of streamwise-periodic flow. The prescribed mass rate DEV_MASSRATEZ is the case's
// variant MassRateZ.
struct AcIntSources {
  std::int32_t ArxForce = 1;  // 1 none, 2 by temperature (TArx), 3 by density (DensArx)
  float AGravX = 0, AGravY = 0, AGravZ = 0;
  float DensArx = 0, TArx = 0;
  bool IsSrcTG_PF = false;       // pressure work in the equation of TG
  bool IsSrcTG_NU = false;       // viscous heating in the equation of TG
  std::int32_t DEV_MODE = 0;     // 0 none, 1 by mass rate, 2 by pressure gradient
  float DEV_DPDZ = 0;            // Pa/m
  std::int32_t DEV_TG_MODE = 0;  // 0 none, 1 wall temperature fixed, 2 wall heat flux fixed
  // Derived from the drive and the special data.
  std::int32_t ModelMassRateID = 1;
  std::int32_t StepDPDZ = 100;
  std::int32_t WhatTZEROID = 0;
  // The current pressure gradient and the drive's values that user formulas see.
  float DevDPDZCur = 1.0f;
  float DEV_DTDZ = 0, DEV_TBULK = 6.66e-21f, DEV_TVOL = 6.67e-21f;
  float DEV_TWALL = 1.0f, DEV_QWALL = 1.0f;
  // Working values of the mass-rate control: the previous rate (-999 before the first), then
  // four sums.
  std::array<double, 5> MassRateWork{-999.0, 0, 0, 0, 0};
  // The internal stress source of the unstructured momentum sources (listed here; false until
  // those sources are built).
  bool IsIntStressSource = false;
};

// The routine of a porous model's kind, bound after reading.
using FSModelProc = void (*)(HcContext& c, std::int32_t model);

// One porous flow-structure model.
struct TFSModel {
  std::string Name;    // 16
  std::string NameVF;  // 16: the kind, or a user kind beginning with "$$VF"
  std::int32_t MassMode = 0;
  std::array<float, 64> FSWork{};
  FSModelProc ModelProc = nullptr;
  std::string L2Name;       // 16: the linked tube-bundle model
  float RotAngle = 0;       // degrees
  std::int32_t RotDir = 0;  // 0: no rotation
  std::array<float, 3> RotSBody{};
  std::array<float, 3> ROTBCENTRE{};
  float Cos2Rot = 1.0f, Sin2Rot = 0, SinCosRot = 0, SinRot = 0, CosRot = 1.0f;
};

}  // namespace hc
