/*
 * Splits the final cell numbering into contiguous ranges, one per sub-domain, and derives from
 * them the face counts, the solver's file and the listing tables. The steps share the table
 * p.SubDomInfo: coSplitDomains is called first to size it, then to fill the ranges, and last to
 * count, write and print, each step relying on the one before. Sub-domain and cell numbers start
 * at 1, and 0 stands for none.
 */
#include "compile/coParall.h"

#include <algorithm>
#include <new>

#include "ftools/fformat.h"

namespace co {

namespace {

constexpr int kMsgNoMemory = 68, kMsgSplitStage = 75, kMsgCannotWrite = 76, kMsgSplitTitle = 77;

// Turns a number counted from 1 into a vector index. A 0 would wrap to a huge index, so callers
// rule it out first.
std::size_t at(std::int64_t i) {
  return static_cast<std::size_t>(i - 1);
}

// Ranges one after another from cell 1, each of its NoCell cells.
void chain(std::vector<cf::SubDomRec>& t) {
  // Sizes 4, 3, 3 give ranges 1-4, 5-7 and 8-10. A size of 0 gives IDCL = IDCF - 1, an empty
  // range, and the next one starts at the same cell.
  std::int32_t first = 1;
  for (cf::SubDomRec& s : t) {
    s.IDCF = first;
    s.IDCL = first + s.NoCell - 1;
    first = s.IDCL + 1;
  }
}

// The inner, boundary and halo faces of every sub-domain and its neighbours, in one pass over
// the faces with the sub-domain of each cell.
void countFaces(CoParall& p, const CousGrid& g) {
  std::vector<cf::SubDomRec>& t = p.SubDomInfo;
  // Cells that no range covers keep owner 0 and count for no sub-domain.
  std::vector<std::int32_t> owner(static_cast<std::size_t>(g.NoCells), 0);
  for (std::size_t s = t.size(); s >= 1; --s)  // the first range that holds a cell wins
    for (std::int32_t c = std::max(t[s - 1].IDCF, 1); c <= std::min(t[s - 1].IDCL, g.NoCells); ++c)
      owner[at(c)] = static_cast<std::int32_t>(s);
  // A face may have cell 0 on one side; it maps to owner 0 without touching the list.
  const auto of = [&owner](std::int32_t c) { return c == 0 ? 0 : owner[at(c)]; };
  // The counts below only add up, so they start from zero on every call.
  for (cf::SubDomRec& s : t) s.NoFaceXYZ = s.NoFaceBS = s.NoCellHALO = s.NoFaceHALO = 0;
  // (sub-domain, neighbour) of the halo faces; a pair is kept again only when the sub-domain
  // met another neighbour since, so that the list stays short
  std::vector<std::int64_t> pairs;
  std::vector<std::int32_t> last(t.size(), 0);
  const auto halo = [&](std::int32_t s, std::int32_t other) {
    if (s == 0) return;
    ++t[at(s)].NoCellHALO;
    ++t[at(s)].NoFaceHALO;
    if (other != 0 && last[at(s)] != other) {
      last[at(s)] = other;
      // The sub-domain goes in the high 32 bits and the neighbour in the low ones, so sorting
      // groups the pairs by sub-domain and v >> 32 gives it back.
      pairs.push_back(std::int64_t{s} << 32 | other);
    }
  };
  for (const UNFace& f : g.UNFaces) {
    const std::int32_t a = of(f.Cell1), b = of(f.Cell2);
    if (f.FaceFlags & kFaceBoundary) {
      // With 0 on one side, the larger number is the cell that exists, whichever side it is on.
      const std::int32_t s = of(std::max(f.Cell1, f.Cell2));
      if (s != 0) ++t[at(s)].NoFaceBS;
    } else if (a == b) {
      if (a != 0) ++t[at(a)].NoFaceXYZ;
    } else {
      // The face counts once for each of its two sub-domains; a side with owner 0 is skipped.
      halo(a, b);
      halo(b, a);
    }
  }
  // Neighbours met in the order 2, 3, 2 leave the pair with 2 twice; after sorting, the repeats
  // are adjacent and unique drops them, so each neighbour counts once.
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  for (cf::SubDomRec& s : t) s.NoSubDomNB = 0;
  for (std::int64_t v : pairs) ++t[at(v >> 32)].NoSubDomNB;
}

}  // namespace

void coSplitDomains(CoDiag& d, int code, CoParall& p, const CousGrid& g,
                    const std::string& prefix) {
  const int n = p.nosubdomus;
  if (n == 1) return;
  std::vector<cf::SubDomRec>& t = p.SubDomInfo;
  switch (code) {
    case 1:
      try {
        if (n > 1) t.assign(static_cast<std::size_t>(n), cf::SubDomRec{});
      } catch (const std::bad_alloc&) {
        coReportError(d, coMsg(d, kMsgNoMemory) + " USC:SubDomInfo");
      }
      return;
    case 2: {
      if (n <= 0) return;
      // The first r sub-domains take one cell more: 10 cells over 3 give q = 3, r = 1 and sizes 4,
      // 3, 3. The table must already hold n entries.
      const std::int32_t q = g.NoCells / n, r = g.NoCells % n;
      for (std::int32_t s = 0; s < n; ++s)
        t[static_cast<std::size_t>(s)].NoCell = q + (s < r ? 1 : 0);
      chain(t);
      return;
    }
    case 3:
      if (n > 0) chain(t);
      return;
    default:
      coReportStage(d, coMsg(d, kMsgSplitStage), CoStageLine::Start);
      // Counting comes first because the tables print these counts.
      countFaces(p, g);
      coWriteUpar(d, p, prefix);
      coPrintSubDomains(d, p, g);
      coReportStage(d, coMsg(d, kMsgSplitStage), CoStageLine::End);
  }
}

std::int32_t coFindSubDomain(const CoParall& p, std::int32_t cell) {
  // An empty range has IDCL below IDCF and so matches no cell.
  for (std::size_t s = 0; s < p.SubDomInfo.size(); ++s)
    if (p.SubDomInfo[s].IDCF <= cell && cell <= p.SubDomInfo[s].IDCL)
      return static_cast<std::int32_t>(s + 1);
  return 0;
}

void coWriteUpar(CoDiag& d, const CoParall& p, const std::string& prefix) {
  if (!coOpenTextUnit(d, kSlotOutput, prefix + ".upar", true))
    coReportError(d, coMsg(d, kMsgCannotWrite) + " .UPAR");
  coWriteSlot(d, kSlotOutput, cf::kUparKind);
  for (const cf::SubDomRec& s : p.SubDomInfo) coWriteSlot(d, kSlotOutput, cf::uparLine(s));
  coCloseUnit(d, kSlotOutput);
}

void coPrintSubDomains(CoDiag& d, const CoParall& p, const CousGrid& g) {
  if (!coIsOpen(d, kSlotListing)) return;
  coPrintTitle(d, coMsg(d, kMsgSplitTitle));
  coPrintLine(d, "");
  coPrintLine(
      d, "  ID   IDCF        IDCL        NoCell    NoFloCell   NoStruCell   NoFaceXYZ  NoFaceBS");
  coPrintLine(
      d, " ---- ---------- ----------  ---------- ------------ ----------  ----------- --------- ");
  for (std::size_t i = 0; i < p.SubDomInfo.size(); ++i) {
    const cf::SubDomRec& s = p.SubDomInfo[i];
    std::int32_t flow = 0, solid = 0;
    for (std::int32_t c = std::max(s.IDCF, 1); c <= std::min(s.IDCL, g.NoCells); ++c) {
      int F = 0, S = 0, P = 0;
      cousDecodeMedium(g.UNCells[at(c)].PRPS, F, S, P);
      // The two tests are independent, so a cell with both F and S positive counts in both
      // columns.
      if (F > 0) ++flow;
      if (S > 0) ++solid;
    }
    coPrintLine(d, ft::fwrite("(1X,I4,7(1X,I10))",
                              {static_cast<std::int32_t>(i + 1), s.IDCF, s.IDCL,
                               s.IDCL - s.IDCF + 1, flow, solid, s.NoFaceXYZ, s.NoFaceBS}));
  }
  coPrintLine(d, "");
  coPrintLine(d, "  ID  NoCellHALO NoFaceHALO  NoSubDomNB Halo/Cell,%");
  coPrintLine(d, " ---- ---------- ----------  ---------- ----------");
  for (std::size_t i = 0; i < p.SubDomInfo.size(); ++i) {
    const cf::SubDomRec& s = p.SubDomInfo[i];
    const float share =
        100.0f * static_cast<float>(s.NoCellHALO) / static_cast<float>(s.IDCL - s.IDCF + 1);
    coPrintLine(
        d, ft::fwrite("(1X,I4,3(1X,I10),1X,F6.2)", {static_cast<std::int32_t>(i + 1), s.NoCellHALO,
                                                    s.NoFaceHALO, s.NoSubDomNB, share}));
  }
}

void coFreeSubDomains(CoParall& p) {
  // Swapping with an empty temporary releases the storage as well, which clear() would keep as
  // capacity.
  std::vector<cf::SubDomRec>().swap(p.SubDomInfo);
}

}  // namespace co
