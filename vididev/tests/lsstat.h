// What the tests of the statistics share: time-signal tables written by the test, the DAT
// tables and graph scripts read back, and the numbered items of a listing.
#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ftools/tests/kvspawn.h"
#include "ftools/tests/kvtest.h"

namespace lsstat {

// A table's text: the names, then one row a line of the columns' values (17 digits).
inline std::string table(const std::vector<std::string>& names,
                         const std::vector<std::vector<double>>& columns) {
  std::string t;
  for (const std::string& n : names)
    t += (n.find(' ') != std::string::npos ? "\"" + n + "\"" : n) + " ";
  t += "\n";
  const std::size_t rows = columns.empty() ? 0 : columns[0].size();
  char buf[32];
  for (std::size_t i = 0; i < rows; ++i) {
    for (const std::vector<double>& c : columns) {
      std::snprintf(buf, sizeof buf, " %.17g", c[i]);
      t += buf;
    }
    t += "\n";
  }
  return t;
}

// The table of n samples of v(t) at t = i dt (i from 0) under the names Time and U.
template <class F>
std::string signal(int n, double dt, F&& v) {
  std::vector<double> t(static_cast<std::size_t>(n)), u(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    t[i] = static_cast<double>(i) * dt;
    u[i] = v(t[i], i);
  }
  return table({"Time", "U"}, {t, u});
}

// A DAT table read back: its titles and its rows.
struct Dat {
  std::vector<std::string> titles;
  std::vector<std::vector<double>> rows;
  // Column k (from 0).
  std::vector<double> column(std::size_t k) const {
    std::vector<double> c;
    for (const std::vector<double>& r : rows) c.push_back(r.at(k));
    return c;
  }
};
inline Dat readdat(const std::string& path) {
  Dat d;
  const std::vector<std::string> lines = kvtest::readlines(path);
  if (lines.empty()) return d;
  std::istringstream head(lines[0]);
  for (std::string t; std::getline(head, t, '\t');) d.titles.push_back(t);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::vector<double> r;
    std::istringstream row(lines[i]);
    for (std::string v; std::getline(row, v, '\t');) r.push_back(std::strtod(v.c_str(), nullptr));
    d.rows.push_back(r);
  }
  return d;
}

// The graphs of a graph script: each header line with its points.
struct Graph {
  std::string header;
  std::vector<std::array<double, 2>> points;
};
inline std::vector<Graph> graphs(const std::string& script) {
  std::vector<Graph> g;
  std::istringstream in(script);
  bool table = false;
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("AddGraph(", 0) == 0 || l.rfind("AddBar(", 0) == 0) g.push_back({l, {}});
    if (l == " GraphTable(Begin)") {
      table = true;
    } else if (l == " GraphTable(End)") {
      table = false;
    } else if (table) {
      std::istringstream p(l);
      std::array<double, 2> xy{};
      p >> xy[0] >> xy[1];
      g.back().points.push_back(xy);
    }
  }
  return g;
}

// The names of a folder's entries, sorted.
inline std::vector<std::string> entries(const std::filesystem::path& folder) {
  std::vector<std::string> n;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    n.push_back(e.path().filename());
  std::sort(n.begin(), n.end());
  return n;
}

// The value after the label of the first listing line that starts with it; NaN when none does.
inline double item(const std::vector<std::string>& listing, const std::string& label) {
  for (const std::string& l : listing)
    if (l.rfind(label, 0) == 0) return std::strtod(l.c_str() + label.size(), nullptr);
  return std::strtod("nan", nullptr);
}

}  // namespace lsstat
