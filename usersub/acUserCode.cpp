#include "usersub/acUserCode.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "casefile/models.h"
#include "core/base/acBcast.h"
#include "core/base/acContext.h"
#include "core/base/acError.h"
#include "core/case/acCore.h"
#include "core/case/acSources.h"
#include "ftools/atString.h"
#include "usersub/acUserLib.h"

namespace hc {

namespace {

namespace fs = std::filesystem;

constexpr int kMsgNoProc = 73;
constexpr int kMsgLesNoUser = 117;
constexpr int kMsgCannotLoad = 651;
constexpr int kMsgStale = 652;

// The procedures of the library by id.
constexpr int kOnLESolver = 8, kOnStop = 9, kOnResume = 10, kLastProc = 11;
// The event codes of the finish and of the end of the time loop.
constexpr int kCodeFinish = 8, kCodeEndRun = 9;

// The case and the user code of the running process: the library's calls carry no context.
HcContext* gRunning = nullptr;
AcUserCode* gUser = nullptr;

HcContext& running() {
  if (gRunning == nullptr) throw ft::StopError(777, "user code called outside a run");
  return *gRunning;
}

std::string upper(const HcContext& c, std::string_view s) {
  std::string u = ft::trimr(s);
  ft::toupper(u, c.tools.os);
  return u;
}

std::string text(const char* s, const int* n) {
  return ft::trimr(std::string_view(s, static_cast<std::size_t>(std::max(*n, 0))));
}

// The routine of a porous model bound to a user interface: sub(stage, value, vec).
void fsModelProc(HcContext& c, std::int32_t model) {
  if (gUser == nullptr || model < 1 || static_cast<std::size_t>(model) >= gUser->fsSub.size())
    return;
  if (auto* sub = gUser->fsSub[static_cast<std::size_t>(model)])
    sub(&c.fscall.Stage, &c.fscall.Value, c.fscall.Vec.data());
}

// TKEFun's user routine: the exchange block's code, integer and reals in, its two results out.
using TKEFunSub = void (*)(const int* code, const int* i, const float* r1, const float* r2,
                           float* out1, float* out2);

void userTKEFun(HcContext& c) {
  UskModelCall& b = c.usrc.call;
  if (gUser == nullptr || gUser->proc[kLastProc] == nullptr) return;
  // Through the generic function type: the library gives every procedure alike.
  const auto sub =
      reinterpret_cast<TKEFunSub>(reinterpret_cast<void (*)()>(gUser->proc[kLastProc]));
  const int code = b.code, i = b.i;
  const float r1 = static_cast<float>(b.r1), r2 = static_cast<float>(b.r2);
  float out1 = 0, out2 = 0;
  sub(&code, &i, &r1, &r2, &out1, &out2);
  b.out1 = out1;
  b.out2 = out2;
}

// Every variant of the case tables.
template <class F>
void forEachVariant(const AcCase& s, F&& f) {
  f(s.NuTVar);
  f(s.MassRateZ);
  for (const CaseTable<TVariant>* t :
       {&s.PhiINIT, &s.SigmaTur, &s.UserValue, &s.UserScalarForm, &s.MatPropValue})
    for (const TVariant& v : t->e) f(v);
  for (const CaseTable<TSourceEntry>* t : {&s.VBound, &s.VSource})
    for (const TSourceEntry& e : t->e) {
      f(e.Coef);
      f(e.Value);
    }
}

// Process 0: 0 the library is there and not older than the compiled case, 1 it is missing,
// 2 it is older.
int libraryState(const HcContext& c, const std::string& lib) {
  std::error_code ec;
  const auto built = fs::last_write_time(lib, ec);
  if (ec) return 1;
  const auto compiled = fs::last_write_time(c.main.CasePath, ec);
  return !ec && built < compiled ? 2 : 0;
}

}  // namespace

bool acNeedsUserCode(const HcContext& c) {
  const AcCase& s = c.cas;
  bool needed = false;
  forEachVariant(s, [&needed](const TVariant& v) {
    needed = needed || v.kind == cf::VariantKind::Virt || v.kind == cf::VariantKind::Exter;
  });
  for (const TFSModel& m : s.FSmodel.e) needed = needed || ft::trimr(m.NameVF) == "$$VF";
  for (const TPhiInfo& p : s.PhiINFO.e) needed = needed || upper(c, p.LESSolver) == "USER";
  return needed;
}

void acUserLoad(HcContext& c, AcUserCode& u) {
  const std::string lib = acUserLibName(c.main.CaseBase + ".kid");
  const bool needed = acNeedsUserCode(c);
  std::int32_t state = c.run.MyID == 0 ? libraryState(c, lib) : 0;
  acBcastInt(c.run, state);
  if (state == 1 && !needed) return;
  if (state != 0) {
    if (c.run.MyID == 0)
      acError(c, acMsg(c.msg, state == 1 ? kMsgCannotLoad : kMsgStale), lib,
              state == 1 ? "no such file" : " ");
    acCheckErrors(c);
    return;
  }
  const std::string path = fs::absolute(lib).string();
  u.lib = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  void* init = u.lib != nullptr ? ::dlsym(u.lib, "kvor_user_init") : nullptr;
  void* procs = u.lib != nullptr ? ::dlsym(u.lib, "kvor_user_procedure") : nullptr;
  if (init == nullptr || procs == nullptr) {
    const char* why = ::dlerror();
    acError(c, acMsg(c.msg, kMsgCannotLoad), lib, why != nullptr ? why : "kvor_user_init");
    acCheckErrors(c);
    return;
  }
  u.free = reinterpret_cast<void (*)()>(::dlsym(u.lib, "kvor_user_free"));
  gRunning = &c;
  gUser = &u;
  reinterpret_cast<void (*)()>(init)();
  const auto procedure = reinterpret_cast<void* (*)(const int*)>(procs);
  for (int id = 1; id <= kLastProc; ++id)
    u.proc[static_cast<std::size_t>(id)] = reinterpret_cast<void (*)(const int*)>(procedure(&id));
  acCheckErrors(c);
}

void acUserCall(const AcUserCode& u, int id, int code) {
  if (auto* p = u.proc[static_cast<std::size_t>(id)]) p(&code);
}

void acUserUnload(AcUserCode& u) {
  if (u.lib == nullptr) return;
  acUserCall(u, kOnStop, kCodeFinish);
  if (u.free != nullptr) u.free();
  ::dlclose(u.lib);
  u = AcUserCode{};
  gRunning = nullptr;
  gUser = nullptr;
}

AcUserCodeModel::AcUserCodeModel() : AcNamedModel(std::string(kUserCodeModel)) {}

void AcUserCodeModel::userLoad(HcContext& c) {
  acUserLoad(c, u_);
}
void AcUserCodeModel::beforeInit(HcContext&) {
  acUserCall(u_, 1, 1);
}
void AcUserCodeModel::afterInit(HcContext&) {
  acUserCall(u_, 2, 2);
}
void AcUserCodeModel::beforeSweep(HcContext&) {
  acUserCall(u_, 3, 3);
}
void AcUserCodeModel::afterSweep(HcContext&) {
  acUserCall(u_, 4, 4);
}
void AcUserCodeModel::beforeTimeStep(HcContext&) {
  acUserCall(u_, 5, 5);
}
void AcUserCodeModel::afterTimeStep(HcContext&) {
  acUserCall(u_, 6, 6);
}
void AcUserCodeModel::report(HcContext&) {
  acUserCall(u_, 7, 7);
}
void AcUserCodeModel::endRun(HcContext&) {
  acUserCall(u_, kOnResume, kCodeEndRun);
}
void AcUserCodeModel::finish(HcContext&) {
  acUserUnload(u_);
}

// "USER" without an OnLESolver of the library is message 117 at the set-up.
void AcUserCodeModel::setup(HcContext& c) {
  if (u_.proc[kOnLESolver] == nullptr) {
    acError(c, acMsg(c.msg, kMsgLesNoUser), "USER", " ");
    acCheckErrors(c);
    return;
  }
  acUserCall(u_, kOnLESolver, 1);
}
void AcUserCodeModel::solve(HcContext&) {
  acUserCall(u_, kOnLESolver, 3);
}
void AcUserCodeModel::release(HcContext&) {
  acUserCall(u_, kOnLESolver, 2);
}

bool AcUserCodeModel::modelProc(std::string_view name, void (*&proc)(HcContext&)) {
  if (ft::trimr(name) != cf::kUserRoutineName || u_.proc[kLastProc] == nullptr) return false;
  proc = userTKEFun;
  return true;
}

}  // namespace hc

// ---- the entries the library calls (etc/mn.f90) ----------------------------------------------

using hc::running;
using hc::text;

extern "C" {

void kvor_set_obj_variant_sub(const char* label, const int* nlabel, const int* p, const int* q,
                              hc::UserSub sub) {
  hc::acSetVarSub(running(), text(label, nlabel), *p, *q, sub);
}

// A variant key of a user section: NUTVAR, DEV_MASSRATEZ; another name (the k-ε model's CTMUVAR
// among them, until that model keeps it) is message 73.
void kvor_set_one_variant_sub(const char* name, const int* nname, void** handle, hc::UserSub sub) {
  hc::HcContext& c = running();
  const std::string key = hc::upper(c, text(name, nname));
  hc::TVariant* v = key == "NUTVAR"          ? &c.cas.NuTVar
                    : key == "DEV_MASSRATEZ" ? &c.cas.MassRateZ
                                             : nullptr;
  if (v == nullptr || (v->kind != cf::VariantKind::Virt && v->kind != cf::VariantKind::Exter)) {
    hc::acError(c, hc::acMsg(c.msg, hc::kMsgNoProc), key, " ");
  } else {
    v->sub = sub;
    v->fn = hc::acCallUserSub;
    v->state = v;
    *handle = v;
  }
  hc::acCheckErrors(c);
}

void kvor_set_fs_model_virtual(const int* model, void (*sub)(const int*, float*, float*)) {
  hc::HcContext& c = running();
  // A number outside the table, or a model of another kind, is refused there (133).
  hc::acSetFSModelProc(c, *model, hc::fsModelProc);
  if (hc::gUser == nullptr || *model < 1 || *model > c.cas.FSmodel.size()) return;
  std::vector<void (*)(const int*, float*, float*)>& t = hc::gUser->fsSub;
  if (t.size() <= static_cast<std::size_t>(*model)) t.resize(static_cast<std::size_t>(*model) + 1);
  t[static_cast<std::size_t>(*model)] = sub;
}

// A user field of the name over the held CVs, zero-filled; the same name gives the same field.
float* kvor_stk_alloc_cells(const char* name, const int* nname, int* nx, int* ny, int* nz) {
  hc::HcContext& c = running();
  int* n[3] = {nx, ny, nz};
  std::size_t size = 1;
  for (int d = 0; d < 3; ++d) {
    const hc::StkRange& r = c.split.range(d);
    *n[d] = std::max(r.IDL - r.IDF + 1, 0);
    size *= static_cast<std::size_t>(*n[d]);
  }
  std::vector<float>& f = hc::gUser->fields[text(name, nname)];
  f.assign(size, 0.0f);
  return f.data();
}

// A user field of the name over the local cells IpCVF..IpCVL, zero-filled.
float* kvor_usk_alloc_cells(const char* name, const int* nname, int* ncells) {
  hc::HcContext& c = running();
  *ncells = std::max(c.uskr.IpCVL - c.uskr.IpCVF + 1, 0);
  std::vector<float>& f = hc::gUser->fields[text(name, nname)];
  f.assign(static_cast<std::size_t>(*ncells), 0.0f);
  return f.data();
}

void kvor_free_cells(float* cells) {
  if (hc::gUser == nullptr) return;
  std::map<std::string, std::vector<float>>& m = hc::gUser->fields;
  for (auto it = m.begin(); it != m.end(); ++it)
    if (it->second.data() == cells) {
      m.erase(it);
      return;
    }
}

}  // extern "C"
