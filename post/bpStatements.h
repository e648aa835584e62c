// The statements of a postbatch script. Each reads its own parameter lines (lsParseStatement)
// up to the next oper line, which it leaves to the statement loop.
#pragma once

namespace bp {

struct BpContext;

void bpGraph(BpContext& c);       // "Graph": a DAT table along an axis-parallel line
void bpSectVTK(BpContext& c);     // "SectVTK": the section by an axis-normal plane
void bpPatchVTK(BpContext& c);    // "PatchVTK": the faces of a patch
void bpRotRectVTK(BpContext& c);  // "RotRectVTK": the settings of a rotated rectangle
void bpUser(BpContext& c);        // "User": layer-wise face integrals

}  // namespace bp
