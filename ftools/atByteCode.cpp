#include "ftools/atByteCode.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "ftools/atByteCodeDispatch.h"
#include "ftools/atMessages.h"
#include "ftools/atStop.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"
#include "os/atEncoding.h"
#include "os/atOS.h"

namespace ft {

namespace {

using namespace bcops;

const std::string kDefaultTexts[bcNumTexts + 1] = {
    "",
    "too much PHI-vars",
    "PHI-var with such name already exists",
    "PHI-var with such name is not defined",
    "out of memory",
    "unknown command",
    "unknown function",
    "|x| must be less or equal 1",
    "value must be positive",
    "division by zero",
    "empty list of command",
    "Syntax error",
    "Function with such name is already exist",
    "Too much functions",
    "formula for scalar only",
    "function for scalar only",
    "impossible use variable in functions",
    "recursive calling myFORM...",
    "external function error,RC=",
};

// The calculator's code of a fault of a built-in function or operator.
inline int faultCode(FormulaFault f) {
  switch (f) {
    case FormulaFault::None:
      return 0;
    case FormulaFault::DivZero:
      return bcDivZero;
    case FormulaFault::NotPositive:
      return bcNotPositive;
    case FormulaFault::ArgRange:
      return bcArgRange;
    default:
      return bcUnknownFunction;  // no other fault arises under the run-time rules
  }
}

// Built-in n on its arguments a[0..nargs-1]; returns the code.
inline int evalBuiltin(int n, const float* a, float& r) {
  return faultCode(formulaFunction<FormulaRules::RunTime>(n, a, r));
}

int funNargs(const BcState& st, int number) {
  if (number < 1 || number > st.nfun) return 0;
  return st.funs[number - 1].nargs;
}

// The slot of an array variable's addressing, added to the program when it is new.
std::uint16_t slotOf(TByteCode& p, const BcVar& v) {
  const BcSlot q{v.off, v.m1, v.m2, v.m3, v.size, v.originFlag != 0};
  for (std::size_t s = 0; s < p.slots.size(); ++s)
    if (p.slots[s] == q) return static_cast<std::uint16_t>(s);
  p.slots.push_back(q);
  return static_cast<std::uint16_t>(p.slots.size() - 1);
}

// The operation that pushes variable c.Index: its storage kind and, for an array, its slot.
void variableOp(const BcState& st, TByteCode& p, const TByteCommand& c, BcOp& op) {
  op.op = opNoVar;
  if (c.Index < 1 || c.Index > static_cast<int>(st.vars.size())) return;
  const BcVar& v = st.vars[c.Index - 1];
  op.data = v.data;
  switch (v.kind) {
    case bcScalar:
      op.op = opScalar;
      break;
    case bcArrayI1:
    case bcArrayI2:
    case bcArrayI3:
    case bcField3d:
    case bcCells:
      op.op = opArrF;
      break;
    case bcField3d8:
    case bcCells8:
      op.op = opArrD;
      break;
    default:
      return;
  }
  if (op.op == opArrF || op.op == opArrD) op.slot = slotOf(p, v);
}

std::uint8_t operatorOp(int operId) {
  switch (operId) {
    case operAdd:
      return opAdd;
    case operSub:
      return opSub;
    case operDiv:
      return opDiv;
    case operMul:
      return opMul;
    case operPow:
      return opPow;
    default:
      return opBadOper;
  }
}

// Fuses operator `oper` with the push of its right operand, the last operation so far, when
// that push is of a constant, a scalar or an array element; false when it is not.
bool fuseOperator(TByteCode& p, std::uint8_t oper) {
  if (oper == opBadOper || p.ops.empty()) return false;
  const std::uint8_t prev = p.ops.back().op;
  const int form = prev == opConst    ? 1
                   : prev == opScalar ? 2
                   : prev == opArrF   ? 3
                   : prev == opArrD   ? 4
                                      : 0;
  if (form == 0) return false;
  p.ops.back().op = static_cast<std::uint8_t>(oper + form);
  return true;
}

// The argument count of call command k; ok turns false when the function is unknown or its
// count, given by the constant just before the call, is no whole number the stack holds.
int callArgs(const BcState& st, const TByteCode& p, std::size_t k, bool& ok) {
  const TByteCommand& c = p.cmds[k];
  if (c.OperID < 1 || c.OperID > st.nfun) ok = false;
  const int n = funNargs(st, c.OperID);
  if (n >= 0) return n;
  if (k == 0 || p.cmds[k - 1].Type != 1) {
    ok = false;
    return 0;
  }
  const float cnt = bcmath::nearest(p.cmds[k - 1].Const);
  if (cnt >= 0.0f && cnt <= static_cast<float>(bcStackSize)) return static_cast<int>(cnt);
  ok = false;
  return 0;
}

void callOp(const TByteCommand& c, int nargs, BcOp& op) {
  if (c.ClassFUN == 1 && c.OperID >= 1 && c.OperID <= bcNumBuiltins) {
    op.op = static_cast<std::uint8_t>(opBuiltin0 + c.OperID);
  } else {
    op.op = opSolver;
    op.n = c.OperID;
  }
  op.nargs = nargs;
}

// Rebuilds the executable form and the stack-depth walk from the commands.
void analyze(const BcState& st, TByteCode& p) {
  p.ops.clear();
  p.ops.reserve(p.cmds.size() + 1);
  p.slots.clear();
  p.maxDepth = 0;
  p.depthOk = true;
  if (p.count < 0) {
    p.depthOk = false;
    return;
  }
  int depth = 0;
  bool ok = true;
  for (std::size_t k = 0; k < p.cmds.size(); ++k) {
    const TByteCommand& c = p.cmds[k];
    BcOp op;
    op.step = depth > 0;
    bool fused = false;
    switch (c.Type) {
      case 1:
      case 5:  // a string argument pushes its number
        op.op = opConst;
        op.c = c.Type == 1 ? c.Const : static_cast<float>(c.Index);
        ++depth;
        break;
      case 2:
        variableOp(st, p, c, op);
        ++depth;
        break;
      case 4:
        if (depth < 2) ok = false;
        --depth;
        op.op = operatorOp(c.OperID);
        fused = fuseOperator(p, op.op);
        break;
      case 3: {
        const int n = callArgs(st, p, k, ok);
        if (depth < n) ok = false;
        depth += 1 - n;
        callOp(c, n, op);
        break;
      }
      default:
        op.op = opBadOper;
        ok = false;
        break;
    }
    if (depth < 0) ok = false;
    p.maxDepth = std::max(p.maxDepth, depth);
    if (!fused) p.ops.push_back(op);
  }
  if (!p.cmds.empty() && depth != 1) ok = false;
  if (p.maxDepth > bcStackSize) ok = false;
  p.depthOk = ok;
  if (!p.ops.empty()) p.ops.push_back(BcOp{});  // opEnd
}

[[noreturn]] void badRecord(std::string_view rec) {
  throw StopError(8, "Error: formula record does not read as a number: \"" + trimr(rec) + "\"");
}

// The 32-byte record k (1-based), blank-padded.
std::string record(std::span<const std::string> cc, std::size_t k) {
  std::string r = cc[k - 1].substr(0, bcStringLen);
  r.resize(bcStringLen, ' ');
  return r;
}

int readInt(std::string_view s) {
  std::int32_t v = 0;
  if (listread(s, std::array<FRef, 1>{&v}) != FReadStatus::Ok) badRecord(s);
  return v;
}

// The storage of a variable: its kind, reference and addressing; data == nullptr registers
// the name without storage.
BcVar storage(BcKind kind, const void* data, std::int64_t off, std::int64_t m1, std::int64_t m2,
              std::int64_t m3, std::int64_t size, int originFlag = 0, int number = 0) {
  BcVar v;
  if (data != nullptr) {
    v.kind = kind;
    v.data = data;
    v.off = off;
    v.m1 = m1;
    v.m2 = m2;
    v.m3 = m3;
    v.size = size;
  }
  v.originFlag = originFlag;
  v.number = number;
  return v;
}

// Registers a name with the storage, origin flag and number of `var`.
int addVar(BcState& st, std::string_view name, BcVar var) {
  const int code = bcaddvarname(st, name);
  if (code != 0) return code;
  var.name = std::move(st.vars.back().name);
  st.vars.back() = std::move(var);
  return 0;
}

template <class T>
BcVar field3(const BcArray3<T>& a, BcKind kind, int originFlag, int number) {
  const std::int64_t n1 = a.n[0], n12 = a.n[0] * a.n[1];
  return storage(kind, a.data, -(a.lo[0] + a.lo[1] * n1 + a.lo[2] * n12), 1, n1, n12, n12 * a.n[2],
                 originFlag, number);
}

template <class T>
BcVar cells(const BcArray1<T>& a, BcKind kind, int originFlag, int number) {
  return storage(kind, a.data, -a.lo, 1, 0, 0, a.n, originFlag, number);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Names

std::string bctoupper(std::string_view s, OsRule os) {
  std::string r(s);
  toupper(r, os);
  return r;
}

namespace {
std::string varkey(std::string_view name, OsRule os) {
  return trimcut(bctoupper(name, os), bcNameLen);
}
}  // namespace

// ---------------------------------------------------------------------------------------
// Tables and registration

int bcinit(BcState& st) {
  for (auto& f : st.funs) f = BcFunction{};
  for (int k = 0; k < bcNumBuiltins; ++k) {
    st.funs[k].name = std::string(formulaBuiltins[k].name);
    st.funs[k].nargs = formulaBuiltins[k].nargs;
    st.funs[k].cls = 0;
  }
  st.nfun = bcNumBuiltins;
  int code = 0;
  if (st.hooks.registerFunctions != nullptr) code = st.hooks.registerFunctions(st, st.hooks.user);
  st.depth = 0;
  st.top = 0;
  for (auto& fr : st.frames) fr = BcFrame{};
  st.stackFault = false;
  return code;
}

void bcclearvars(BcState& st) {
  st.vars.clear();
}

int bcfindvar(const BcState& st, std::string_view name) {
  std::string key = varkey(name, st.os);
  if (key.empty()) return 0;
  for (std::size_t k = 0; k < st.vars.size(); ++k)
    if (st.vars[k].name == key) return static_cast<int>(k) + 1;
  return 0;
}

int bcaddvarname(BcState& st, std::string_view name) {
  st.curname = trimr(name);
  if (bcfindvar(st, name) != 0) return bcVarExists;
  if (static_cast<int>(st.vars.size()) >= bcMaxVars) return bcTooManyVars;
  if (st.vars.capacity() < static_cast<std::size_t>(bcMaxVars)) st.vars.reserve(bcMaxVars);
  BcVar v;
  v.name = varkey(name, st.os);
  st.vars.push_back(std::move(v));
  st.curname.clear();
  return 0;
}

int bcaddscalar(BcState& st, std::string_view name, const float* value) {
  return addVar(st, name, storage(bcScalar, value, 0, 0, 0, 0, 1));
}

int bcaddarray(BcState& st, std::string_view name, BcArray1<float> a, int kind) {
  if (kind < bcArrayI1 || kind > bcArrayI3) return addVar(st, name, BcVar{});  // no storage
  return addVar(st, name,
                storage(static_cast<BcKind>(kind), a.data, -a.lo, kind == bcArrayI1,
                        kind == bcArrayI2, kind == bcArrayI3, a.n));
}

int bcaddfield3d(BcState& st, std::string_view name, BcArray3<float> a, int originFlag,
                 int number) {
  return addVar(st, name, field3(a, bcField3d, originFlag, number));
}
int bcaddfield3d8(BcState& st, std::string_view name, BcArray3<double> a, int originFlag,
                  int number) {
  return addVar(st, name, field3(a, bcField3d8, originFlag, number));
}
int bcaddcellarray(BcState& st, std::string_view name, BcArray1<float> a, int originFlag,
                   int number) {
  return addVar(st, name, cells(a, bcCells, originFlag, number));
}
int bcaddcellarray8(BcState& st, std::string_view name, BcArray1<double> a, int originFlag,
                    int number) {
  return addVar(st, name, cells(a, bcCells8, originFlag, number));
}

BcVar bcgetvar(const BcState& st, int k) {
  if (k < 1 || k > static_cast<int>(st.vars.size())) return BcVar{};
  return st.vars[k - 1];
}

int bcaddfunction(BcState& st, std::string_view name, int nargs, int cls, int& number) {
  number = 0;
  std::string key = varkey(name, st.os);
  if (st.nfun >= bcMaxFunctions) {
    st.curname = key;
    return bcTooManyFuns;
  }
  for (int k = 0; k < st.nfun; ++k) {
    if (st.funs[k].name == key) {
      st.curname = key;
      return bcFunExists;
    }
  }
  st.funs[st.nfun] = BcFunction{key, nargs, cls};
  number = ++st.nfun;
  return 0;
}

void bcresetfunctions(BcState& st) {
  for (int k = bcNumBuiltins; k < bcMaxFunctions; ++k) st.funs[k] = BcFunction{};
  st.nfun = bcNumBuiltins;
}

void bcsetorigin(BcState& st, int o1, int o2, int o3) {
  st.o1 = o1;
  st.o2 = o2;
  st.o3 = o3;
}

// ---------------------------------------------------------------------------------------
// Programs

void bcfree(TByteCode& prog) {
  prog.cmds.clear();
  prog.cmds.shrink_to_fit();
  prog.strings.clear();
  prog.strings.shrink_to_fit();
  prog.ops.clear();
  prog.ops.shrink_to_fit();
  prog.slots.clear();
  prog.slots.shrink_to_fit();
  prog.count = 0;
  prog.nstr = 0;
  prog.maxDepth = 0;
  prog.depthOk = true;
}

namespace {

// Loading of one command record by its prefix: each sets the command from the operand (the
// 30 characters after the prefix) and returns the code.

// c#: a number.
int loadConstant(TByteCommand& c, std::string_view operand) {
  c.Type = 1;
  float v = 0.0f;
  if (listread(operand, std::array<FRef, 1>{&v}) != FReadStatus::Ok) badRecord(operand);
  c.Const = v;
  return 0;
}

// o#: an operator by its sign (OperID 0 when it is none).
int loadOperator(TByteCommand& c, std::string_view operand) {
  c.Type = 4;
  c.OperID = static_cast<std::int16_t>(formulaOperatorNumber(operand[0]));
  return 0;
}

// p#: a variable of the table; a global formula reads scalars only.
int loadVariable(const BcState& st, TByteCommand& c, std::string_view operand, int context) {
  c.Type = 2;
  const int v = bcfindvar(st, trimr(operand));
  if (v == 0) return bcVarUndefined;
  c.Index = static_cast<std::int16_t>(v);
  if (context == 0 && st.vars[v - 1].kind != bcScalar) return bcScalarOnly;
  return 0;
}

// f#: a function of the table. A per-cell formula calls no global solver function, a global
// formula no per-cell one.
int loadCall(const BcState& st, TByteCommand& c, std::string_view operand, int context) {
  c.Type = 3;
  const std::string key = varkey(operand.substr(0, bcNameLen), st.os);
  int num = 0;
  for (int j = 0; j < st.nfun && num == 0; ++j)
    if (!key.empty() && st.funs[j].name == key) num = j + 1;
  if (num == 0) return bcUnknownFunction;
  c.OperID = static_cast<std::int16_t>(num);
  if (num <= bcNumBuiltins) {
    c.ClassFUN = 1;
    return 0;
  }
  c.ClassFUN = 2;
  const bool global = st.funs[num - 1].cls != 0;
  if (context != 0 && global) return bcFunScalarOnly;
  if (context == 0 && !global) return bcRecursive;
  return 0;
}

// s#: the next string constant; in a per-cell formula "p#NAME" stands for the number of the
// variable NAME.
int loadString(const BcState& st, TByteCommand& c, std::string_view operand, int context,
               int& nextString) {
  c.Type = 5;
  c.Index = static_cast<std::int16_t>(++nextString);
  if (context == 0 || (operand.substr(0, 2) != "p#" && operand.substr(0, 2) != "P#")) return 0;
  const int v = bcfindvar(st, trimr(operand.substr(2, 18)));
  if (v == 0 || st.vars[v - 1].number == 0) return bcVarUndefined;
  c.Index = static_cast<std::int16_t>(st.vars[v - 1].number);
  return 0;
}

// Reads the two count records and makes room for the strings and commands; returns
// bcNoMemory when the program is too long. Counts that contradict each other or the list are
// outside the record format: a fatal input error.
int loadCounts(std::span<const std::string> cc, TByteCode& prog) {
  if (cc.size() < 2) badRecord(cc.empty() ? std::string_view() : std::string_view(cc[0]));
  const int n = readInt(record(cc, 1));
  const int s = readInt(record(cc, 2));
  if (n < 2 || s < 0 || s > n - 2 || static_cast<std::size_t>(n) > cc.size())
    throw StopError(8, "Error: formula records are corrupt (count " + std::to_string(n) +
                           ", strings " + std::to_string(s) + ", records " +
                           std::to_string(cc.size()) + ")");
  const int ncmd = n - s - 2;
  if (ncmd > bcMaxCommands) return bcNoMemory;
  try {
    prog.strings.reserve(s);
    for (int k = 1; k <= s; ++k) prog.strings.push_back(record(cc, 2 + k));
    prog.cmds.resize(ncmd);
  } catch (const std::bad_alloc&) {
    bcfree(prog);
    return bcNoMemory;
  }
  prog.nstr = s;
  prog.count = ncmd;
  return 0;
}

}  // namespace

int bcload(BcState& st, std::span<const std::string> cc, TByteCode& prog, int context) {
  st.curname.clear();
  bcfree(prog);
  if (int code = loadCounts(cc, prog); code != 0) return code;
  int nextString = 0;
  for (int k = 1; k <= prog.count; ++k) {
    std::string body = triml(record(cc, 2 + prog.nstr + k));
    body.resize(bcStringLen, ' ');
    const std::string_view operand = std::string_view(body).substr(2);  // 30 characters
    TByteCommand& c = prog.cmds[k - 1];
    int code = bcBadCommand;
    switch (body[0]) {
      case 'c':
        code = loadConstant(c, operand);
        break;
      case 'o':
        code = loadOperator(c, operand);
        break;
      case 'p':
        code = loadVariable(st, c, operand, context);
        break;
      case 'f':
        code = loadCall(st, c, operand, context);
        break;
      case 's':
        code = loadString(st, c, operand, context, nextString);
        break;
    }
    if (code != 0) {
      st.curname = trimcut(operand, bcNameLen);
      bcfree(prog);
      return code;
    }
  }
  analyze(st, prog);
  return 0;
}

int bccheck(const TByteCode& prog) {
  if (prog.count < 0) return bcSyntax;
  if (prog.cmds.empty()) return 0;
  return prog.depthOk ? 0 : bcSyntax;
}

int bcfold(BcState& st, TByteCode& prog) {
  std::vector<TByteCommand> out;
  out.reserve(prog.cmds.size());
  int n = 0;  // constants at the end of out
  for (const TByteCommand& c : prog.cmds) {
    if (c.Type == 1) {
      out.push_back(c);
      ++n;
      continue;
    }
    if (c.Type == 3 && c.ClassFUN == 1 && c.OperID >= 1 && c.OperID <= bcNumBuiltins &&
        n >= formulaBuiltins[c.OperID - 1].nargs) {
      const int na = formulaBuiltins[c.OperID - 1].nargs;
      float a[3];
      for (int j = 0; j < na; ++j) a[j] = out[out.size() - na + j].Const;
      float r = 0.0f;
      int code = evalBuiltin(c.OperID, a, r);
      if (code != 0) return code;
      out.resize(out.size() - na);
      TByteCommand k;
      k.Type = 1;
      k.Const = r;
      out.push_back(k);
      n = n - na + 1;
      continue;
    }
    if (c.Type == 4 && c.OperID >= operAdd && c.OperID <= operPow && n >= 2) {
      float r = 0.0f;
      int code =
          faultCode(formulaOperator(c.OperID, out[out.size() - 2].Const, out.back().Const, r));
      if (code != 0) return code;
      out.pop_back();
      out.back().Const = r;
      n = n - 1;
      continue;
    }
    out.push_back(c);
    n = 0;
  }
  prog.cmds = std::move(out);
  prog.count = static_cast<std::int32_t>(prog.cmds.size());
  analyze(st, prog);
  return 0;
}

std::vector<std::string> bcdumplines(const TByteCode& prog) {
  std::vector<std::string> lines;
  if (prog.count <= 0 || prog.cmds.empty()) return lines;
  lines.emplace_back("");
  lines.emplace_back("===== Run Bytecode ==========");
  lines.push_back(fwrite("(a,i5)", {std::string_view(" Число команд="), std::int64_t{prog.count}}));
  lines.emplace_back(" ----- Команды --------------");
  const FFormat f("(i5,4(a,i3), a,g13.5)");
  for (std::size_t k = 0; k < prog.cmds.size(); ++k) {
    const TByteCommand& c = prog.cmds[k];
    const FArg args[] = {std::int64_t(k + 1),
                         std::string_view(". Type="),
                         std::int64_t{c.Type},
                         std::string_view(" Index="),
                         std::int64_t{c.Index},
                         std::string_view(" ClassFUN="),
                         std::int64_t{c.ClassFUN},
                         std::string_view(" OperID="),
                         std::int64_t{c.OperID},
                         std::string_view(" Const="),
                         c.Const};
    lines.push_back(fwrite(f, args));
  }
  if (prog.nstr > 0) {
    lines.emplace_back(" ----- Строковые операнды --------------");
    const FFormat fs("(1x,I5,1x,a)");
    for (std::size_t k = 0; k < prog.strings.size(); ++k) {
      std::string q(1, '"');
      q.append(trimr(prog.strings[k]));
      q.push_back('"');
      const FArg args[] = {std::int64_t(k + 1), std::string_view(q)};
      lines.push_back(fwrite(fs, args));
    }
  }
  lines.emplace_back("===== End of RunBytecode ==========");
  lines.emplace_back("");
  return lines;
}

void bcdump(os::Unit* unit, const TByteCode& prog) {
  if (unit == nullptr) return;
  for (const std::string& l : bcdumplines(prog)) unit->write_line(l);
}

// ---------------------------------------------------------------------------------------
// Evaluation

namespace {

// The element index of each array slot of the program at the point (i1, i2, i3), -1 where
// the point lies outside the slot's array; false when any does.
bool elementIndices(const BcState& st, const TByteCode& p, int i1, int i2, int i3,
                    std::int64_t* at) {
  bool inside = true;
  for (std::size_t s = 0; s < p.slots.size(); ++s) {
    const BcSlot& q = p.slots[s];
    const std::int64_t j1 = q.origin ? std::int64_t{i1} - st.o1 : i1;
    const std::int64_t j2 = q.origin ? std::int64_t{i2} - st.o2 : i2;
    const std::int64_t j3 = q.origin ? std::int64_t{i3} - st.o3 : i3;
    std::int64_t f = q.off + j1 * q.m1 + j2 * q.m2 + j3 * q.m3;
    if (static_cast<std::uint64_t>(f) >= static_cast<std::uint64_t>(q.size)) {
      f = -1;
      inside = false;
    }
    at[s] = f;
  }
  return inside;
}

// Calls solver function op.n on the stack, whose values stack[base .. top) belong to the
// run of program p: the function runs inside a new frame, pops its arguments and pushes one
// result. Returns the code; on success top is the stack top after the call.
int callSolverFunction(BcState& st, const TByteCode& p, const BcOp& op, int base, int& top) {
  st.top = top;
  const int expected = top - op.nargs + 1;
  st.stackFault = false;
  st.frames[++st.depth] = BcFrame{base, &p};
  int c = 0;
  if (st.hooks.callFunction != nullptr) c = st.hooks.callFunction(st, op.n, st.hooks.user);
  --st.depth;
  top = st.top;
  st.top = base;
  if (c != 0) return bcRecursive + c;
  if (st.stackFault || top != expected || top <= base) return bcBadCommand;
  return 0;
}

}  // namespace

int bcrun(BcState& st, int i1, int i2, int i3, const TByteCode& p, float& result) {
  result = 0.0f;
  if (st.depth >= bcMaxFrames) return bcRecursive;
  if (p.ops.empty()) return 0;
  if (!p.depthOk) return bcSyntax;
  // The stack top changes only while a solver function runs; the run keeps its values in
  // locals and publishes them (and its frame) for that call alone.
  const int base = st.top;
  if (base + p.maxDepth > bcStackSize) return bcRecursive;
  st.i1 = i1;
  st.i2 = i2;
  st.i3 = i3;
  // (a program has at most one slot per variable of the table)
  std::int64_t at[bcMaxVars];
  const bool inside = elementIndices(st, p, i1, i2, i3, at);

  // The top value is kept in tos; the values below it in stack[base .. sp).
  float* const stack = st.stack.data();
  float* sp = stack + base;
  float tos = 0.0f;
  int code = 0;
  const BcOp* op = p.ops.data();

  // Threaded dispatch: every operation jumps straight to the next one's code. When an array
  // element lies outside its array, the operations reading arrays go through L_Check first.
  static const void* const direct[] = BC_LABELS(BC_DIRECT);
  static const void* const checked[] = BC_LABELS(BC_CHECKED);
  static_assert(std::size(direct) == opCount && std::size(checked) == opCount);
  const void* const* const labels = inside ? direct : checked;

  goto* labels[op->op];

L_Check:
  if (at[op->slot] < 0) goto L_Fail5;
  goto* direct[op->op];
  // clang-format off
L_Const: {
  BC_PUSH(op->c);
}
L_Scalar: {
  BC_PUSH(*static_cast<const float*>(op->data));
}
L_ArrF: {
  BC_PUSH(BC_FLOAT);
}
L_ArrD: {
  BC_PUSH(BC_DOUBLE);
}
  BC_BINARY(Add, operAdd)
  BC_BINARY(Sub, operSub)
  BC_BINARY(Mul, operMul)
  BC_BINARY(Div, operDiv)
  BC_BINARY(Pow, operPow)
  BC_BUILTIN(1) BC_BUILTIN(2) BC_BUILTIN(3) BC_BUILTIN(4) BC_BUILTIN(5) BC_BUILTIN(6)
  BC_BUILTIN(7) BC_BUILTIN(8) BC_BUILTIN(9) BC_BUILTIN(10) BC_BUILTIN(11) BC_BUILTIN(12)
  BC_BUILTIN(13) BC_BUILTIN(14) BC_BUILTIN(15) BC_BUILTIN(16) BC_BUILTIN(17) BC_BUILTIN(18)
  BC_BUILTIN(19) BC_BUILTIN(20) BC_BUILTIN(21) BC_BUILTIN(22) BC_BUILTIN(23) BC_BUILTIN(24)
      // clang-format on
      L_Solver : {
    // the solver function works on the stack itself, inside this run's frame
    *sp = tos;
    sp += op->step;
    int top = static_cast<int>(sp - stack);
    if ((code = callSolverFunction(st, p, *op, base, top)) != 0) goto fail;
    sp = stack + top - 1;
    tos = *sp;
    BC_NEXT;
  }

L_End:
  if (sp != stack + base) return bcBadCommand;
  result = tos;
  return 0;
L_Fail5:  // a variable without storage or outside its array, an unknown operator, a stack fault
  code = bcBadCommand;
fail:
  result = 0.0f;
  return code;
}

int bcevalbuiltin(BcState& st, int n) {
  if (n < 1 || n > bcNumBuiltins) return bcUnknownFunction;
  const int na = formulaBuiltins[n - 1].nargs;
  if (st.top - st.frames[st.depth].base < na) return bcSyntax;
  float r = 0.0f;
  int code = evalBuiltin(n, st.stack.data() + st.top - na, r);
  if (code != 0) return code;
  st.top -= na;
  st.stack[st.top++] = r;
  return 0;
}

void bcpush(BcState& st, float v) {
  if (st.top >= bcStackSize) {
    st.stackFault = true;
    return;
  }
  st.stack[st.top++] = v;
}

float bcpop(BcState& st) {
  if (st.top <= st.frames[st.depth].base) {
    st.stackFault = true;
    return 0.0f;
  }
  return st.stack[--st.top];
}

void bcpop2(BcState& st, float& first, float& second) {
  first = bcpop(st);
  second = bcpop(st);
}

float bctop(const BcState& st) {
  if (st.top <= st.frames[st.depth].base) return 0.0f;
  return st.stack[st.top - 1];
}

std::string bcgetstring(const BcState& st, int k) {
  const TByteCode* p = st.frames[st.depth].prog;
  if (p == nullptr || k < 1 || k > static_cast<int>(p->strings.size()))
    return std::string(bcStringLen, ' ');
  return p->strings[k - 1];
}

bool bcstackok(const BcState& st) {
  return st.top == st.frames[st.depth].base;
}

void bcresetstack(BcState& st) {
  st.top = st.frames[st.depth].base;
}

bool bcisuserfun(const BcState& st, int number) {
  return number > bcNumBuiltins && number <= st.nfun;
}

std::span<const std::string> bcdefaulttexts() {
  return kDefaultTexts;
}

std::string bcerrortext(const BcState& st, int code, std::span<const std::string> texts) {
  if (code <= 0) return std::string();
  auto text = [&](int k) -> std::string_view {
    if (static_cast<int>(texts.size()) > k) return texts[k];
    return kDefaultTexts[k];
  };
  if (code >= bcExternal) {
    std::string n(triml(fwrite("(I4)", {std::int64_t{code} - 17})));
    const std::string t = trimr(text(bcExternal)) + n;
    return trimr(os::utf8_firstchars(t, bcTextLen));
  }
  std::string t(text(code));
  const std::string name = trimr(st.curname);
  if (!name.empty()) t = trimr(t) + " (" + std::string(name) + ")";
  return trimr(os::utf8_firstchars(t, bcTextLen));
}

}  // namespace ft
