/*
 * Moves the variables index to and from a unit as one sequential stream, so the writer and the
 * reader must visit the same items in the same order. Both build small name and integer helpers on
 * the ftools transfers. The writer chains them through one success flag, while the reader returns
 * at the first failure and leaves in its output whatever it had stored by then. The location
 * functions supply the codes for the records from a phase number.
 */
#include "casefile/kphi.h"

#include "ftools/atFile.h"
#include "ftools/atString.h"

namespace cf {

namespace {

constexpr std::string_view kKind = "KPI";

}  // namespace

KphiLocation phiLocation(int phase) {
  if (phase >= 2 && phase <= 4) return KphiLocation::Flow;
  return phase == 5 ? KphiLocation::Struct : KphiLocation::Other;
}

// Narrower than phiLocation: phases 2 and 3 give Other here, so the two functions are not
// interchangeable.
KphiLocation userVarLocation(int phase) {
  if (phase == 4) return KphiLocation::Flow;
  return phase == 5 ? KphiLocation::Struct : KphiLocation::Other;
}

bool writeKphi(os::Unit& u, const KphiFile& f) {
  // each write runs only while the earlier ones succeeded
  bool ok = ft::atwritechar(u, ft::atheader(kKind, true), true);
  // Names have no length prefix, so each must take exactly kKphiNameLen characters or readKphi
  // would lose its place.
  const auto name = [&](const std::string& s) {
    ok = ok && ft::atwritechar(u, ft::fixlen(s, kKphiNameLen), true);
  };
  const auto integer = [&](std::int32_t v) { ok = ok && ft::atwriteint(u, v, true); };
  const auto count = [](const auto& v) { return static_cast<std::int32_t>(v.size()); };
  // The total is derived here and readKphi rejects a file where it differs from the sum: 5 PHI and
  // 2 user variables give 7, 5, 2.
  integer(count(f.phi) + count(f.user));
  integer(count(f.phi));
  integer(count(f.user));
  for (const auto* list : {&f.phi, &f.user}) {
    for (const KphiField& r : *list) {
      name(r.name);
      integer(r.PPoint);
      integer(static_cast<std::int32_t>(r.location));
    }
  }
  integer(count(f.scalars));
  for (const auto& s : f.scalars) name(s);
  integer(count(f.vectors));
  for (const KphiVector& v : f.vectors) {
    name(v.name);
    for (std::int32_t c : v.comp) integer(c);
  }
  return ok;
}

bool readKphi(os::Unit& u, KphiFile& f) {
  // The lists are filled by appending, so entries left from an earlier read must go first.
  f = KphiFile{};
  std::string header;
  if (!ft::atreadchar(u, header, ft::atheader(kKind, true).size(), true) ||
      !ft::atheaderis(header, kKind, true))
    return false;
  const auto name = [&u](std::string& s) {
    if (!ft::atreadchar(u, s, kKphiNameLen, true)) return false;
    s = ft::trimr(s);
    return true;
  };
  const auto integer = [&u](std::int32_t& v) { return ft::atreadint(u, v, true); };
  std::int32_t total = 0, nphi = 0, nuser = 0, n = 0;
  if (!integer(total) || !integer(nphi) || !integer(nuser) || nphi < 0 || nuser < 0 ||
      total != nphi + nuser)
    return false;
  // lists grow a record at a time, so a corrupt count ends at the end of the file
  for (auto [list, count] : {std::pair{&f.phi, nphi}, std::pair{&f.user, nuser}}) {
    for (std::int32_t k = 0; k < count; ++k) {
      KphiField r;
      std::int32_t loc = 0;
      // The location is checked against 1 to 3 before the cast, so a stored record holds one of
      // the named enumerators.
      if (!name(r.name) || !integer(r.PPoint) || !integer(loc) || loc < 1 || loc > 3) return false;
      r.location = static_cast<KphiLocation>(loc);
      list->push_back(std::move(r));
    }
  }
  if (!integer(n) || n < 0) return false;
  for (std::int32_t k = 0; k < n; ++k) {
    std::string s;
    if (!name(s)) return false;
    f.scalars.push_back(std::move(s));
  }
  if (!integer(n) || n < 0) return false;
  for (std::int32_t k = 0; k < n; ++k) {
    KphiVector v;
    if (!name(v.name)) return false;
    for (std::int32_t& c : v.comp)
      if (!integer(c)) return false;
    f.vectors.push_back(std::move(v));
  }
  return true;
}

}  // namespace cf
