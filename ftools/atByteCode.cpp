#include "ftools/atByteCode.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "ftools/atMessages.h"
#include "ftools/atString.h"
#include "ftools/fformat.h"
#include "os/atOS.h"

namespace ft {

namespace {

// Executable operations (BcOp::op). A binary operator whose right operand is a constant, a
// scalar or an element of a float or double array takes it directly (C, V, A, D forms)
// instead of from the stack.
enum : std::uint8_t {
  opEnd = 0,  // after the last operation
  opConst,
  opScalar,   // kind 1
  opArrF,     // kinds 2, 3, 4, 5, 7: an element of a float array
  opArrD,     // kinds 6, 8: of a double array
  opNoVar,    // a variable without storage
  opBadOper,
  opSolver,
  opAdd, opAddC, opAddV, opAddA, opAddD,
  opSub, opSubC, opSubV, opSubA, opSubD,
  opDiv, opDivC, opDivV, opDivA, opDivD,
  opMul, opMulC, opMulV, opMulA, opMulD,
  opPow, opPowC, opPowV, opPowA, opPowD,
  opBuiltin0,  // opBuiltin0 + n: built-in n
  opCount = opBuiltin0 + bcNumBuiltins + 1,
};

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

std::string_view rtrim(std::string_view s) { return s.substr(0, trimlen(s)); }
std::string_view ltrim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

// The calculator's code of a fault of a built-in function or operator.
inline int faultCode(FormulaFault f) {
  switch (f) {
    case FormulaFault::None: return 0;
    case FormulaFault::DivZero: return bcDivZero;
    case FormulaFault::NotPositive: return bcNotPositive;
    case FormulaFault::ArgRange: return bcArgRange;
    default: return bcUnknownFunction;  // no other fault arises under the run-time rules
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
        op.op = opConst;
        op.c = c.Const;
        ++depth;
        break;
      case 2: {
        op.op = opNoVar;
        if (c.Index >= 1 && c.Index <= static_cast<int>(st.vars.size())) {
          const BcVar& v = st.vars[c.Index - 1];
          op.data = v.data;
          switch (v.kind) {
            case bcScalar: op.op = opScalar; break;
            case bcArrayI1:
            case bcArrayI2:
            case bcArrayI3:
            case bcField3d:
            case bcCells: op.op = opArrF; break;
            case bcField3d8:
            case bcCells8: op.op = opArrD; break;
            default: op.op = opNoVar; break;
          }
          if (op.op == opArrF || op.op == opArrD) op.slot = slotOf(p, v);
        }
        ++depth;
        break;
      }
      case 5:
        op.op = opConst;
        op.c = static_cast<float>(c.Index);
        ++depth;
        break;
      case 4: {
        op.op = c.OperID == operAdd   ? opAdd
                : c.OperID == operSub ? opSub
                : c.OperID == operDiv ? opDiv
                : c.OperID == operMul ? opMul
                : c.OperID == operPow ? opPow
                                      : opBadOper;
        if (depth < 2) ok = false;
        --depth;
        // fuse with the push of the right operand just before it
        if (op.op != opBadOper && !p.ops.empty()) {
          const std::uint8_t prev = p.ops.back().op;
          const int form = prev == opConst    ? 1
                           : prev == opScalar ? 2
                           : prev == opArrF   ? 3
                           : prev == opArrD   ? 4
                                              : 0;
          if (form != 0) {
            p.ops.back().op = static_cast<std::uint8_t>(op.op + form);
            fused = true;
          }
        }
        break;
      }
      case 3: {
        int n = funNargs(st, c.OperID);
        if (c.OperID < 1 || c.OperID > st.nfun) ok = false;
        if (n < 0) {
          if (k == 0 || p.cmds[k - 1].Type != 1) {
            ok = false;
            n = 0;
          } else {
            // the count must be a whole number the stack can hold
            const float cnt = bcmath::nearest(p.cmds[k - 1].Const);
            if (cnt >= 0.0f && cnt <= static_cast<float>(bcStackSize)) {
              n = static_cast<int>(cnt);
            } else {
              ok = false;
              n = 0;
            }
          }
        }
        if (depth < n) ok = false;
        depth += 1 - n;
        if (c.ClassFUN == 1 && c.OperID >= 1 && c.OperID <= bcNumBuiltins) {
          op.op = static_cast<std::uint8_t>(opBuiltin0 + c.OperID);
        } else {
          op.op = opSolver;
          op.n = c.OperID;
        }
        op.nargs = n;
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
  throw StopError(8, "Error: formula record does not read as a number: \"" +
                         std::string(rtrim(rec)) + "\"");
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
  return storage(kind, a.data, -(a.lo[0] + a.lo[1] * n1 + a.lo[2] * n12), 1, n1, n12,
                 n12 * a.n[2], originFlag, number);
}

template <class T>
BcVar cells(const BcArray1<T>& a, BcKind kind, int originFlag, int number) {
  return storage(kind, a.data, -a.lo, 1, 0, 0, a.n, originFlag, number);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Names

std::string bctoupper(std::string_view s) {
  std::string r(s);
  toupper(r);
  return r;
}

namespace {
std::string varkey(std::string_view name) {
  return trimr(fixlen(bctoupper(rtrim(name)), bcNameLen));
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

void bcclearvars(BcState& st) { st.vars.clear(); }

int bcfindvar(const BcState& st, std::string_view name) {
  std::string key = varkey(name);
  if (key.empty()) return 0;
  for (std::size_t k = 0; k < st.vars.size(); ++k)
    if (st.vars[k].name == key) return static_cast<int>(k) + 1;
  return 0;
}

int bcaddvarname(BcState& st, std::string_view name) {
  st.curname = std::string(rtrim(name));
  if (bcfindvar(st, name) != 0) return bcVarExists;
  if (static_cast<int>(st.vars.size()) >= bcMaxVars) return bcTooManyVars;
  if (st.vars.capacity() < static_cast<std::size_t>(bcMaxVars)) st.vars.reserve(bcMaxVars);
  BcVar v;
  v.name = varkey(name);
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
  std::string key = varkey(name);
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

int bcload(BcState& st, std::span<const std::string> cc, TByteCode& prog, int context) {
  st.curname.clear();
  bcfree(prog);
  if (cc.size() < 2) badRecord(cc.empty() ? std::string_view() : std::string_view(cc[0]));
  const std::string r1 = record(cc, 1), r2 = record(cc, 2);
  const int n = readInt(r1);
  const int s = readInt(r2);
  // Counts that contradict each other or the list are outside the record format.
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

  int nextString = 0;
  for (int k = 1; k <= ncmd; ++k) {
    const std::string rec = record(cc, 2 + s + k);
    std::string_view r = ltrim(rec);
    std::string body(r);
    body.resize(bcStringLen, ' ');
    std::string_view operand = std::string_view(body).substr(2);  // 30 characters
    TByteCommand& c = prog.cmds[k - 1];
    int code = 0;
    switch (body[0]) {
      case 'c': {
        c.Type = 1;
        float v = 0.0f;
        if (listread(operand, std::array<FRef, 1>{&v}) != FReadStatus::Ok) badRecord(operand);
        c.Const = v;
        break;
      }
      case 'o': {
        c.Type = 4;
        c.OperID = static_cast<std::int16_t>(formulaOperatorNumber(operand[0]));
        break;
      }
      case 'p': {
        c.Type = 2;
        int v = bcfindvar(st, rtrim(operand));
        if (v == 0) {
          code = bcVarUndefined;
        } else {
          c.Index = static_cast<std::int16_t>(v);
          if (context == 0 && st.vars[v - 1].kind != bcScalar) code = bcScalarOnly;
        }
        break;
      }
      case 'f': {
        c.Type = 3;
        std::string key = varkey(operand.substr(0, bcNameLen));
        int num = 0;
        for (int j = 0; j < st.nfun && num == 0; ++j)
          if (!key.empty() && st.funs[j].name == key) num = j + 1;
        if (num == 0) {
          code = bcUnknownFunction;
        } else {
          c.OperID = static_cast<std::int16_t>(num);
          if (num <= bcNumBuiltins) {
            c.ClassFUN = 1;
          } else {
            c.ClassFUN = 2;
            const bool global = st.funs[num - 1].cls != 0;
            if (context != 0 && global) code = bcFunScalarOnly;
            if (context == 0 && !global) code = bcRecursive;
          }
        }
        break;
      }
      case 's': {
        c.Type = 5;
        c.Index = static_cast<std::int16_t>(++nextString);
        if (context != 0 && (operand.substr(0, 2) == "p#" || operand.substr(0, 2) == "P#")) {
          int v = bcfindvar(st, rtrim(operand.substr(2, 18)));
          if (v == 0 || st.vars[v - 1].number == 0) {
            code = bcVarUndefined;
          } else {
            c.Index = static_cast<std::int16_t>(st.vars[v - 1].number);
          }
        }
        break;
      }
      default: code = bcBadCommand; break;
    }
    if (code != 0) {
      st.curname = trimr(fixlen(operand, bcNameLen));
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
      int code = faultCode(formulaOperator(c.OperID, out[out.size() - 2].Const, out.back().Const, r));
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
    const FArg args[] = {std::int64_t(k + 1), std::string_view(". Type="), std::int64_t{c.Type},
                         std::string_view(" Index="), std::int64_t{c.Index},
                         std::string_view(" ClassFUN="), std::int64_t{c.ClassFUN},
                         std::string_view(" OperID="), std::int64_t{c.OperID},
                         std::string_view(" Const="), c.Const};
    lines.push_back(fwrite(f, args));
  }
  if (prog.nstr > 0) {
    lines.emplace_back(" ----- Строковые операнды --------------");
    const FFormat fs("(1x,I5,1x,a)");
    for (std::size_t k = 0; k < prog.strings.size(); ++k) {
      std::string q(1, '"');
      q.append(rtrim(prog.strings[k]));
      q.push_back('"');
      const FArg args[] = {std::int64_t(k + 1), std::string_view(q)};
      lines.push_back(fwrite(fs, args));
    }
  }
  lines.emplace_back("===== End of RunBytecode ==========");
  lines.emplace_back("");
  return lines;
}

void bcdump(Unit* unit, const TByteCode& prog) {
  if (unit == nullptr) return;
  for (const std::string& l : bcdumplines(prog)) unit->write_line(l);
}

// ---------------------------------------------------------------------------------------
// Evaluation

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

  // The element index of each array slot at this point, -1 when outside its array (a program
  // has at most one slot per variable of the table).
  std::int64_t at[bcMaxVars];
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

  // The top value is kept in tos; the values below it in stack[base .. sp).
  float* const stack = st.stack.data();
  float* sp = stack + base;
  float tos = 0.0f;
  int code = 0;
  const BcOp* op = p.ops.data();

  // Threaded dispatch: every operation jumps straight to the next one's code. When an array
  // element lies outside its array, the operations reading arrays go through L_Check first.
#define BC_LABELS(ARR)                                                                       \
  {                                                                                          \
    &&L_End, &&L_Const, &&L_Scalar, ARR(ArrF), ARR(ArrD), &&L_Fail5, &&L_Fail5, &&L_Solver,  \
        &&L_Add, &&L_AddC, &&L_AddV, ARR(AddA), ARR(AddD), &&L_Sub, &&L_SubC, &&L_SubV,      \
        ARR(SubA), ARR(SubD), &&L_Div, &&L_DivC, &&L_DivV, ARR(DivA), ARR(DivD), &&L_Mul,    \
        &&L_MulC, &&L_MulV, ARR(MulA), ARR(MulD), &&L_Pow, &&L_PowC, &&L_PowV, ARR(PowA),    \
        ARR(PowD), &&L_Fail5, &&L_B1, &&L_B2, &&L_B3, &&L_B4, &&L_B5, &&L_B6, &&L_B7,        \
        &&L_B8, &&L_B9, &&L_B10, &&L_B11, &&L_B12, &&L_B13, &&L_B14, &&L_B15, &&L_B16,       \
        &&L_B17, &&L_B18, &&L_B19, &&L_B20, &&L_B21, &&L_B22, &&L_B23, &&L_B24               \
  }
#define BC_DIRECT(NAME) &&L_##NAME
#define BC_CHECKED(NAME) &&L_Check
  static const void* const direct[] = BC_LABELS(BC_DIRECT);
  static const void* const checked[] = BC_LABELS(BC_CHECKED);
  static_assert(std::size(direct) == opCount && std::size(checked) == opCount);
  const void* const* const labels = inside ? direct : checked;
#define BC_NEXT goto* labels[(++op)->op]
// a push: the old top goes below (nothing goes below when the stack was empty)
#define BC_PUSH(x)  \
  *sp = tos;        \
  sp += op->step;   \
  tos = (x);        \
  BC_NEXT
#define BC_FLOAT (static_cast<const float*>(op->data)[at[op->slot]])
#define BC_DOUBLE (static_cast<float>(static_cast<const double*>(op->data)[at[op->slot]]))
// a binary operator in its five forms; EXPR sets r from a and b
#define BC_FORM(LABEL, A, B) \
  LABEL : {                  \
    const float a = A;       \
    const float b = B;       \
    float r;                 \
    EXPR;                    \
    tos = r;                 \
    BC_NEXT;                 \
  }
#define BC_BINARY(NAME)                                              \
  BC_FORM(L_##NAME, *--sp, tos)                                      \
  BC_FORM(L_##NAME##C, tos, op->c)                                   \
  BC_FORM(L_##NAME##V, tos, *static_cast<const float*>(op->data))    \
  BC_FORM(L_##NAME##A, tos, BC_FLOAT)                                \
  BC_FORM(L_##NAME##D, tos, BC_DOUBLE)
// a built-in: its arguments are the values below the top and the top
#define BC_BUILTIN(N)                                            \
  L_B##N : {                                                     \
    constexpr int na = formulaBuiltins[N - 1].nargs;                   \
    float args[na];                                              \
    for (int q = 0; q < na - 1; ++q) args[q] = sp[q - (na - 1)]; \
    args[na - 1] = tos;                                          \
    sp -= na - 1;                                                \
    float r;                                                     \
    if ((code = evalBuiltin(N, args, r)) != 0) goto fail;        \
    tos = r;                                                     \
    BC_NEXT;                                                     \
  }

  goto* labels[op->op];

L_Check:
  if (at[op->slot] < 0) goto L_Fail5;
  goto* direct[op->op];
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
#define EXPR r = a + b
  BC_BINARY(Add)
#undef EXPR
#define EXPR r = a - b
  BC_BINARY(Sub)
#undef EXPR
#define EXPR r = a * b
  BC_BINARY(Mul)
#undef EXPR
#define EXPR                            \
  if (std::fabs(b) <= bcmath::eps) {    \
    code = bcDivZero;                   \
    goto fail;                          \
  }                                     \
  r = a / b
  BC_BINARY(Div)
#undef EXPR
#define EXPR r = bcmath::power(a, b)
  BC_BINARY(Pow)
#undef EXPR
  BC_BUILTIN(1) BC_BUILTIN(2) BC_BUILTIN(3) BC_BUILTIN(4) BC_BUILTIN(5) BC_BUILTIN(6)
  BC_BUILTIN(7) BC_BUILTIN(8) BC_BUILTIN(9) BC_BUILTIN(10) BC_BUILTIN(11) BC_BUILTIN(12)
  BC_BUILTIN(13) BC_BUILTIN(14) BC_BUILTIN(15) BC_BUILTIN(16) BC_BUILTIN(17) BC_BUILTIN(18)
  BC_BUILTIN(19) BC_BUILTIN(20) BC_BUILTIN(21) BC_BUILTIN(22) BC_BUILTIN(23) BC_BUILTIN(24)
L_Solver: {
  // the solver function works on the stack itself, inside this run's frame
  *sp = tos;
  sp += op->step;
  st.top = static_cast<int>(sp - stack);
  const int expected = st.top - op->nargs + 1;
  st.stackFault = false;
  st.frames[++st.depth] = BcFrame{base, &p};
  int c = 0;
  if (st.hooks.callFunction != nullptr) c = st.hooks.callFunction(st, op->n, st.hooks.user);
  --st.depth;
  const int top = st.top;
  st.top = base;
  if (c != 0) {
    code = bcRecursive + c;
    goto fail;
  }
  if (st.stackFault || top != expected || top <= base) goto L_Fail5;
  sp = stack + top - 1;
  tos = *sp;
  BC_NEXT;
}
#undef BC_LABELS
#undef BC_DIRECT
#undef BC_CHECKED
#undef BC_NEXT
#undef BC_PUSH
#undef BC_FLOAT
#undef BC_DOUBLE
#undef BC_FORM
#undef BC_BINARY
#undef BC_BUILTIN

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

bool bcstackok(const BcState& st) { return st.top == st.frames[st.depth].base; }

void bcresetstack(BcState& st) { st.top = st.frames[st.depth].base; }

bool bcisuserfun(const BcState& st, int number) {
  return number > bcNumBuiltins && number <= st.nfun;
}

std::span<const std::string> bcdefaulttexts() { return kDefaultTexts; }

std::string bcerrortext(const BcState& st, int code, std::span<const std::string> texts) {
  if (code <= 0) return std::string();
  auto text = [&](int k) -> std::string_view {
    if (static_cast<int>(texts.size()) > k) return texts[k];
    return kDefaultTexts[k];
  };
  if (code >= bcExternal) {
    std::string n(ltrim(fwrite("(I4)", {std::int64_t{code} - 17})));
    const std::string t = std::string(rtrim(text(bcExternal))) + n;
    return std::string(rtrim(atcutchars(t, bcTextLen)));
  }
  std::string t(text(code));
  std::string_view name = rtrim(st.curname);
  if (!name.empty()) t = std::string(rtrim(t)) + " (" + std::string(name) + ")";
  return std::string(rtrim(atcutchars(t, bcTextLen)));
}

}  // namespace ft
