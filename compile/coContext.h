// casebuild's context: the program's main owns one, and it owns the state of every module.
// Routines take only the parts they use; the driver (coMain) and the stage entry points of
// coStages.h take the whole context.
#pragma once

#include "casefile/spedat.h"
#include "compile/coCommon.h"
#include "compile/coConfig.h"
#include "compile/coGEO.h"
#include "compile/coGrid.h"
#include "compile/coIO.h"
#include "compile/coMacro.h"
#include "compile/coModels.h"
#include "compile/coPHI.h"
#include "compile/coReader.h"
#include "compile/coSettings.h"
#include "compile/coStages.h"
#include "compile/coUserCode.h"
#include "compile/codata.h"
#include "compile/copar.h"
#include "compile/cousStage.h"
#include "compile/couser.h"
#include "compile/couserf90.h"
#include "ftools/atCalc.h"

namespace co {

struct CoContext {
  CoDiag diag;              // diagnostics, listing, file slots and the catalogue
  CoSettings set;           // command line
  CoConfig config;          // the configuration file's named values
  CoReader rd;              // K-file input: section directory, macro-sub files, declared keys
  CoMacros macros;          // macro-variable counts of the system file and the K-file
  cf::SpeDatTables spe;     // Special Data
  CoNames names;            // name tables several stages share
  CoMainSet mainset;        // [Main]
  CoSolverSet solver;       // [Solver]
  CoControlSet control;     // [Control]
  CoGridCounts grid;        // what the grid stages leave behind
  CoDomainBox domain;       // the domain box the grid stages set
  CoPatches patches;        // [Patches]
  CoObjects objects;        // grid objects
  CostGrid stgrid;          // the structured grid
  CousState us;             // the unstructured grid
  CoStageCounts counts;     // counts of the section processors
  CoParall parall;          // [Parall]
  CoPHITable phi;           // [PHI Variables]
  CoUserVars uservars;      // user variables, user scalars and vector variables
  CoPorous porous;          // porous models
  CoUserCode usercode;      // lists of the user-code generator
  CoUserFields userfields;  // user fields of the generated user code
  ft::CalcState calc;       // macro variables and the working data of the calculator
};

}  // namespace co
