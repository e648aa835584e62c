// The sub-domains of a parallel run on the unstructured grid: contiguous ranges of the final
// cell numbering, their face counts, the ".upar" file where the solver's parallel read starts,
// and their tables in the listing.
#pragma once

#include <cstdint>
#include <string>

#include "compile/copar.h"
#include "compile/cousdata.h"

namespace co {

// Code 1 makes the table, 2 equal ranges of the cells, 3 ranges from the part sizes in NoCell,
// any other code counts the faces, writes <prefix>.upar and lists the tables. Nothing is done
// for one sub-domain, and codes 2 and 3 do nothing for none.
void coSplitDomains(CoDiag& d, int code, CoParall& p, const CousGrid& g, const std::string& prefix);
// The first sub-domain whose range holds the cell; 0 when none does.
std::int32_t coFindSubDomain(const CoParall& p, std::int32_t cell);
// The sub-domain lines after the kind line.
void coWriteUpar(CoDiag& d, const CoParall& p, const std::string& prefix);
// The two tables of the sub-domains (when the listing is open).
void coPrintSubDomains(CoDiag& d, const CoParall& p, const CousGrid& g);
void coFreeSubDomains(CoParall& p);

}  // namespace co
