// Byte-code calculator: the solver's evaluator of user formulas.
//
// A formula arrives as CharCode records (see ftools/atCalc.h, which writes them). bcload turns
// the records into a TByteCode program, bccheck checks its stack depth, bcfold folds constant
// sub-expressions, and bcrun evaluates it at one point (cell or grid node) at a time.
//
// All state (variable and function tables, value stack, nesting frames, current point) lives
// in one BcState owned by the caller. The solver's own functions are reached through
// BcSolverHooks, set before bcinit: the library itself knows nothing of the solver.
//
// Every operation returns an integer code, 0 for success (BcCode); bcerrortext turns a code
// into its text. Nothing here stops the program, except a CharCode list that breaks the
// record format itself (a count or a constant that does not read as a number), which throws
// ft::StopError as a fatal input error.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ftools/atFormulaBuiltins.h"
#include "ftools/atString.h"

namespace os {
class Unit;
}  // namespace os

namespace ft {

// Capacities.
inline constexpr int bcMaxVars = 512;       // variable table
inline constexpr int bcMaxFunctions = 128;  // function table (24 built-ins + registered)
inline constexpr int bcNumBuiltins = formulaNumBuiltins;
inline constexpr int bcStackSize = 128;     // value stack shared by all nested runs
inline constexpr int bcMaxFrames = 5;       // nested runs
inline constexpr int bcMaxCommands = 4096;  // commands of one loaded program
inline constexpr int bcNameLen = 16;        // variable and function names (bytes)
inline constexpr int bcStringLen = 32;      // string constants and CharCode records
inline constexpr int bcNumTexts = 18;       // texts of the message table
inline constexpr int bcTextLen = 60;        // characters of an error text
inline constexpr int bcBlockPoints = 256;   // points of one block of bcrunblock

// Result codes of the calculator.
enum BcCode : int {
  bcOk = 0,
  bcTooManyVars = 1,      // "too much PHI-vars"
  bcVarExists = 2,        // "PHI-var with such name already exists"
  bcVarUndefined = 3,     // "PHI-var with such name is not defined"
  bcNoMemory = 4,         // "out of memory" (also: program longer than bcMaxCommands)
  bcBadCommand = 5,       // "unknown command" (also: stack not left with one value)
  bcUnknownFunction = 6,  // "unknown function"
  bcArgRange = 7,         // "|x| must be less or equal 1"
  bcNotPositive = 8,      // "value must be positive"
  bcDivZero = 9,          // "division by zero"
  bcEmptyList = 10,       // "empty list of command" (not raised)
  bcSyntax = 11,          // "Syntax error"
  bcFunExists = 12,       // "Function with such name is already exist"
  bcTooManyFuns = 13,     // "Too much functions"
  bcScalarOnly = 14,      // "formula for scalar only"
  bcFunScalarOnly = 15,   // "function for scalar only"
  bcVarInFunction = 16,   // "impossible use variable in functions" (not raised)
  bcRecursive = 17,       // "recursive calling myFORM..." (also: nesting or stack exhausted)
  bcExternal = 18,        // "external function error,RC=": codes 18 and up are 17 + c
};

// Storage kinds of a variable.
enum BcKind : std::int16_t {
  bcNoStorage = 0,
  bcScalar = 1,    // one float
  bcArrayI1 = 2,   // 1-D float array indexed by i1
  bcArrayI2 = 3,   // ... by i2
  bcArrayI3 = 4,   // ... by i3
  bcField3d = 5,   // 3-D float array (i1, i2, i3)
  bcField3d8 = 6,  // 3-D double array
  bcCells = 7,     // 1-D float array of cells, indexed by i1
  bcCells8 = 8,    // 1-D double array of cells
};

// A caller's array as the calculator addresses it: Fortran layout (first index fastest),
// with the array's own lower bounds. data == nullptr means "not allocated".
template <class T>
struct BcArray1 {
  const T* data = nullptr;
  std::int64_t lo = 1;  // lower bound
  std::int64_t n = 0;   // element count
};
template <class T>
struct BcArray3 {
  const T* data = nullptr;
  std::array<std::int64_t, 3> lo{1, 1, 1};
  std::array<std::int64_t, 3> n{0, 0, 0};
};

// One entry of the variable table. The element at the point (j1, j2, j3) (origins already
// subtracted when originFlag is set) is data[off + j1*m1 + j2*m2 + j3*m3], checked against
// size.
struct BcVar {
  std::string name;  // upper case, at most 16 bytes
  std::int16_t kind = bcNoStorage;
  std::int32_t originFlag = 0;
  std::int32_t number = 0;     // what a p#NAME string argument stands for
  const void* data = nullptr;  // float* or double* by kind
  std::int64_t off = 0, m1 = 0, m2 = 0, m3 = 0, size = 0;
};

struct BcFunction {
  std::string name;        // upper case, at most 16 bytes
  std::int32_t nargs = 0;  // negative: the count is a constant pushed just before the call
  std::int32_t cls = 0;    // 0 per-cell, non-zero global
};

// One command of a program. Type: 1 constant, 2 variable, 3 function call, 4 operator,
// 5 string argument. OperID: function number for type 3; 1 +, 2 -, 3 /, 4 *, 5 ^ for type 4.
struct TByteCommand {
  std::int16_t Type = 0;
  std::int16_t Index = 0;
  std::int16_t ClassFUN = 1;  // 1 built-in, 2 registered function
  std::int16_t OperID = 0;
  float Const = 0.0f;
};

// Internal executable form of a command, rebuilt whenever the commands change. A variable's
// storage reference is copied in at loading, so the evaluation reads the caller's array
// directly; programs are reloaded when the variable table changes.
struct BcOp {
  std::uint8_t op = 0;
  std::uint8_t step = 0;       // 0 when the stack is empty before the operation, else 1
  std::uint16_t slot = 0;      // array variable: its addressing (TByteCode::slots)
  float c = 0.0f;              // constant / string argument value
  std::int32_t n = 0;          // registered function: its number
  std::int32_t nargs = 0;      // registered function: its argument count
  const void* data = nullptr;  // variable: the caller's storage
};

// How the element of an array variable is found at a point: data[off + j1*m1 + j2*m2 +
// j3*m3], valid below size, with (j1, j2, j3) the point less the origins when origin is set.
// Arrays of one shape share a slot, so bcrun finds and checks the element once per slot.
struct BcSlot {
  std::int64_t off = 0, m1 = 0, m2 = 0, m3 = 0, size = 0;
  bool origin = false;
  bool operator==(const BcSlot&) const = default;
};

// One executable program.
struct TByteCode {
  std::int32_t count = 0;  // command count
  std::int32_t nstr = 0;   // string count
  std::vector<TByteCommand> cmds;
  std::vector<std::string> strings;  // 32 bytes each, blank-padded
  // Derived from cmds by bcload/bcfold: the executable form and the stack-depth walk.
  std::vector<BcOp> ops;
  std::vector<BcSlot> slots;  // at most one per variable
  std::int32_t maxDepth = 0;  // highest stack use of one run
  bool depthOk = true;        // the walk of bccheck succeeds
};

struct BcState;

// The solver's side: its functions (numbers 25 and up). registerFunctions is called by bcinit
// and registers them with bcaddfunction; callFunction runs one of them inside bcrun, popping
// its arguments with bcpop and pushing one result with bcpush, and returns its own code.
struct BcSolverHooks {
  void* user = nullptr;
  int (*registerFunctions)(BcState& st, void* user) = nullptr;
  int (*callFunction)(BcState& st, int number, void* user) = nullptr;
};

// A run that is inside a call of a solver function (the only time another run can start).
struct BcFrame {
  int base = 0;
  const TByteCode* prog = nullptr;
};

// The calculator's state. Holds raw references to the caller's storage.
struct BcState {
  OsRule os = OsRule::Linux;  // letter case of names (the program's rules)
  BcSolverHooks hooks;
  std::vector<BcVar> vars;  // at most bcMaxVars
  std::array<BcFunction, bcMaxFunctions> funs;
  int nfun = 0;
  std::array<float, bcStackSize> stack{};
  int top = 0;                                    // values held
  std::array<BcFrame, bcMaxFrames + 1> frames{};  // frames[1..depth]
  int depth = 0;                                  // runs inside a solver function
  int i1 = 0, i2 = 0, i3 = 0;                     // current point of the innermost run
  int o1 = 0, o2 = 0, o3 = 0;                     // origins of the local sub-domain
  std::string curname;                            // name for the next error text
  bool stackFault = false;                        // bcpop/bcpush went out of the frame
  // bcrunblock's values and element indices of one block (grown to the largest program run).
  std::vector<float> blockStack;
  std::vector<std::int64_t> blockAt;
};

// Upper case of a name (ft::toupper: ASCII letters and Cyrillic letters of the rules).
std::string bctoupper(std::string_view s, OsRule os);

// ---- tables and registration ----
int bcinit(BcState& st);  // returns the code of the solver functions' registration
void bcclearvars(BcState& st);
int bcaddvarname(BcState& st, std::string_view name);
int bcaddscalar(BcState& st, std::string_view name, const float* value);
int bcaddarray(BcState& st, std::string_view name, BcArray1<float> a, int kind);
int bcaddfield3d(BcState& st, std::string_view name, BcArray3<float> a, int originFlag,
                 int number = 0);
int bcaddfield3d8(BcState& st, std::string_view name, BcArray3<double> a, int originFlag,
                  int number = 0);
int bcaddcellarray(BcState& st, std::string_view name, BcArray1<float> a, int originFlag,
                   int number = 0);
int bcaddcellarray8(BcState& st, std::string_view name, BcArray1<double> a, int originFlag,
                    int number = 0);
int bcfindvar(const BcState& st, std::string_view name);
BcVar bcgetvar(const BcState& st, int k);
int bcaddfunction(BcState& st, std::string_view name, int nargs, int cls, int& number);
void bcresetfunctions(BcState& st);
void bcsetorigin(BcState& st, int o1, int o2, int o3);

// ---- programs ----
int bcload(BcState& st, std::span<const std::string> charcode, TByteCode& prog, int context);
int bccheck(const TByteCode& prog);
int bcfold(BcState& st, TByteCode& prog);
void bcfree(TByteCode& prog);
// The listing of a program, one line per element; bcdump writes it to the unit (when given
// and the program has commands).
std::vector<std::string> bcdumplines(const TByteCode& prog);
void bcdump(os::Unit* unit, const TByteCode& prog);

// ---- evaluation ----
int bcrun(BcState& st, int i1, int i2, int i3, const TByteCode& prog, float& result);
// Points of a run along the first index: (i1 + k, i2, i3) for k = 0 .. n - 1 (a line of CVs
// along X, a range of cells; n 1: one point).
struct BcLine {
  int i1 = 0, i2 = 0, i3 = 0;
  int n = 1;
};
// One point.
struct BcPoint {
  int i1 = 0, i2 = 0, i3 = 0;
};
// The first failure of a run over many points: its code (0 none) and the point (0-based, in
// the order of the lines; -1 none).
struct BcBlockResult {
  int code = 0;
  std::int64_t point = -1;
};
// Runs the program at every point of the lines, in order, into result (as far as it holds
// them): the values and codes of bcrun at each point in turn. Lines of 16 points or more run in
// blocks of up to bcBlockPoints points along them, the points of shorter lines in blocks of
// bcBlockPoints points, each operation over the whole block. A block that holds a solver
// function call, a variable without storage, a point outside an array or a fault runs point by
// point with bcrun. The current point is the last one afterwards.
BcBlockResult bcrunblock(BcState& st, const TByteCode& prog, std::span<const BcLine> lines,
                         std::span<float> result);
int bcevalbuiltin(BcState& st, int n);
void bcpush(BcState& st, float v);
float bcpop(BcState& st);
void bcpop2(BcState& st, float& first, float& second);
float bctop(const BcState& st);
std::string bcgetstring(const BcState& st, int k);
bool bcstackok(const BcState& st);
void bcresetstack(BcState& st);
bool bcisuserfun(const BcState& st, int number);

// Built-in English texts of the codes 1 to 18 (catalogue section "atByteCode"), as a message
// table: entry k is the text of code k, entry 0 is unused.
std::span<const std::string> bcdefaulttexts();
// The text of a code, at most 60 characters, trailing blanks removed. texts: the message
// table loaded from the catalogue (entry k for code k, entry 0 unused); entries it lacks
// (and an empty table) fall back to the built-in texts.
std::string bcerrortext(const BcState& st, int code, std::span<const std::string> texts = {});

}  // namespace ft
