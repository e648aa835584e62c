// The K-files of the documents (docs/kfile.md, docs/octree.md): every block fenced as `k`, a
// block that begins with "!$CODE_UTF8" a whole case, any other a fragment whose lines are added,
// section by section, at the end of the same sections of the last whole case above it in the
// same document (a section the case lacks is added at its end).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "ftools/tests/kvspawn.h"

namespace cbtest {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

inline const fs::path kDocs = fs::path(KV_TESTDATA) / ".." / "docs";
inline const char* const kDocuments[] = {"kfile.md", "octree.md"};

struct Example {
  std::string doc;  // the document
  int line = 0;     // the line of the document where the block starts
  Lines text;       // the K-file to compile
};

inline void PrintTo(const Example& e, std::ostream* os) {
  *os << "docs/" << e.doc << " line " << e.line;
}

inline std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The name of a section header line, upper-cased; empty for any other line.
inline std::string header(const std::string& l) {
  if (l.empty() || l[0] != '[') return "";
  const std::size_t close = l.find(']');
  return close == std::string::npos ? "" : upper(l.substr(1, close - 1));
}

// The whole case with the fragment's lines added to its sections.
inline Lines merged(Lines whole, const Lines& fragment) {
  std::string section;
  for (const std::string& l : fragment) {
    if (!header(l).empty()) {
      section = header(l);
      const bool found = std::any_of(whole.begin(), whole.end(),
                                     [&](const std::string& w) { return header(w) == section; });
      if (!found) whole.push_back(l);
      continue;
    }
    EXPECT_FALSE(section.empty()) << "a fragment line before its section: " << l;
    // the end of the section: the next header after its own, or the end of the case
    auto at = std::find_if(whole.begin(), whole.end(),
                           [&](const std::string& w) { return header(w) == section; });
    at = std::find_if(at + 1, whole.end(), [](const std::string& w) { return !header(w).empty(); });
    whole.insert(at, l);
  }
  return whole;
}

// The contours and surfaces of the examples (examples/*/*.2gr, *.stl), which lie beside every
// case of the documents.
inline std::vector<fs::path> exampleGeometry() {
  std::vector<fs::path> out;
  for (const auto& dir : fs::directory_iterator(kDocs / ".." / "examples"))
    for (const auto& f : fs::directory_iterator(dir.path()))
      if (f.path().extension() == ".2gr" || f.path().extension() == ".stl") out.push_back(f.path());
  return out;
}

// The `k` blocks of the documents, each made a K-file.
inline std::vector<Example> examples() {
  std::vector<Example> out;
  for (const char* name : kDocuments) {
    const Lines doc = kvtest::readlines(kDocs / name);
    Lines whole;
    for (std::size_t i = 0; i < doc.size(); ++i) {
      if (doc[i] != "```k") continue;
      Example e;
      e.doc = name;
      e.line = static_cast<int>(i) + 1;
      Lines block;
      for (++i; i < doc.size() && doc[i] != "```"; ++i) block.push_back(doc[i]);
      const bool isWhole = !block.empty() && block[0] == "!$CODE_UTF8";
      if (isWhole) whole = block;
      e.text = isWhole ? block : merged(whole, block);
      out.push_back(e);
    }
  }
  return out;
}

}  // namespace cbtest
