// stlprep: lists an STL file (ASCII or binary: its facet count, form and bounding box) in a
// listing beside it and, with an output name, writes a copy turned about the z axis in the
// input's form, with the normals computed anew.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "os/atOS.h"
#include "utility/autools.h"

namespace stlprep {

using ut::Vec3;
using Triangle = std::array<Vec3, 3>;  // a facet's three vertices

// The command line.
struct Options {
  std::string inname = "?", outname = "?";  // "?" until given
  bool hasin = false, hasout = false;
  float angle = 0, xc = 0, yc = 0;  // degrees; the shift before turning
};

// A surface in memory: its facets' vertices (the normals of the file are not kept).
struct Surface {
  std::vector<Triangle> Facet;
  int count = 0;      // the count the file declared
  std::string title;  // the title the reader returned
  bool isbin = false;
};

// The bounding box; a NaN coordinate takes no part.
struct Box {
  Vec3 lo = {1e10f, 1e10f, 1e10f}, hi = {-1e10f, -1e10f, -1e10f};
};
Box stlbox(const std::vector<Triangle>& f);

// One run: the utility module's state (rules, STL reader and writer), the options, the
// listing (unit 65) and the two surfaces.
struct StlPrep {
  ut::Autools au;
  Options opt;
  os::Unit lst;
  std::string lstname;
  Surface In, Out;
};

// The options of the arguments; a bad number is fatal.
void getoptions(StlPrep& p, const std::vector<std::string>& args);
// The listing's name: the input name with the extension of its last component replaced by
// ".lst" (".lst" appended when it has none), its last component lower-cased.
std::string listingname(const std::string& inname, ft::OsRule os);
// Reads the whole input (the file found for the input name) into In; fatal when it cannot be
// read as an STL or a facet of it is damaged.
void readinput(StlPrep& p, const std::string& file);
// The block of a surface in the listing: the input block (with the file's name and title) or
// the output block.
void writeblock(StlPrep& p, const Surface& s, bool input);
// Moves every vertex by (xc, yc), then turns it by angle degrees about the z axis.
void turn(std::vector<Triangle>& f, float angle, float xc, float yc);
// The output STL of Out, in the input's form, titled "Rotate STL".
void writeoutput(StlPrep& p);

// The whole run (args without the program's name); its exit status.
int StlprepMain(const std::vector<std::string>& args);

}  // namespace stlprep
