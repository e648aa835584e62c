// The K-files of the examples, of the fixtures and of the documents loaded and saved by
// kfile-roundtrip as casewright's Save writes them: the second save equals the first but for
// its date line, and casebuild compiles the original and the saved file (of one name, each in
// its own folder) with the same status to the same compiled case, grid and geometry files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ftools/tests/casebuild_run.h"
#include "ftools/tests/docs_examples.h"
#include "model_test.h"
#include "os/atEncoding.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

struct CorpusCase {
  std::string name;
  std::string text;             // the K-file
  std::vector<fs::path> files;  // the files it reads beside it (geometry, tables)
};

void PrintTo(const CorpusCase& c, std::ostream* os) {
  *os << c.name;
}

const fs::path kSource = KV_SOURCE;

// The geometry files and tables of the K-file's folder.
std::vector<fs::path> Companions(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string ext = e.path().extension().string();
    if (ext == ".2gr" || ext == ".tri" || ext == ".stl" || ext == ".tab") out.push_back(e.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

CorpusCase FromFile(const std::string& name, const fs::path& kfile,
                    std::vector<fs::path> more = {}) {
  CorpusCase c{name, cbtest::readbytes(kfile), Companions(kfile.parent_path())};
  c.files.insert(c.files.end(), more.begin(), more.end());
  return c;
}

// The geometry files of testdata/kfiles/casewright.k.
std::vector<fs::path> FullCaseGeometry() {
  return {kSource / "testdata" / "kgr" / "square.2gr", kSource / "testdata" / "kgr" / "tetra.tri",
          kSource / "examples" / "sphere" / "sphere.stl"};
}

std::string Joined(const Lines& lines) {
  std::string t;
  for (const std::string& l : lines) t += l + "\n";
  return t;
}

std::vector<CorpusCase> Corpus() {
  std::vector<CorpusCase> out;
  for (const char* e :
       {"annulus", "cavity", "cavityoct", "channelblock", "cylinder", "heatcav", "sphere"})
    out.push_back(FromFile(e, kSource / "examples" / e / (std::string(e) + ".k")));
  const fs::path data = kSource / "testdata";
  for (const char* k : {"formulas", "models", "steady"})
    out.push_back(FromFile(std::string("kid_") + k, data / "kid" / (std::string(k) + ".k")));
  for (const char* k : {"surf", "cyl", "pig"})
    out.push_back(FromFile(std::string("kgr_") + k, data / "kgr" / (std::string(k) + ".k")));
  out.push_back(FromFile("kcbl_layers", data / "kcbl" / "layers.k", {data / "kgr" / "square.2gr"}));
  out.push_back(FromFile("macrosub", data / "casebuild" / "macrosub.k"));
  out.push_back(FromFile("base", data / "casebuild" / "base.k"));
  // casebuild stops on 3D patches on the cylindrical grid: the case is compiled Cartesian too
  const CorpusCase full =
      FromFile("casewright", data / "kfiles" / "casewright.k", FullCaseGeometry());
  out.push_back(full);
  CorpusCase cartesian = full;
  cartesian.name = "casewright_cartesian";
  const std::string mesh = "TypeMesh = TM_CYLIND";
  cartesian.text.replace(cartesian.text.find(mesh), mesh.size(), "TypeMesh = TM_CARTES");
  out.push_back(cartesian);
  int n = 0;
  for (const cbtest::Example& e : cbtest::examples())
    out.push_back({"docs_" + std::to_string(++n) + "_" + fs::path(e.doc).stem().string() + "_" +
                       std::to_string(e.line),
                   Joined(e.text), cbtest::exampleGeometry()});
  // the cavity in the code page of a Windows installation, without its mark
  const CorpusCase cavity = FromFile("cavity", kSource / "examples" / "cavity" / "cavity.k");
  const std::string marked = cavity.text.substr(cavity.text.find('\n') + 1);
  out.push_back({"cavity_cp1251", os::utf8_to_cp1251(marked), {}});
  // a case macro named like the identifier of the domain's medium
  std::string hidden = cavity.text;
  hidden.replace(hidden.find("macroint(N)"), 11, "macroint(N, Flow)\nFlow = 3");
  out.push_back({"cavity_hidden_ident", hidden, {}});
  return out;
}

// The environment of the programs: the sandbox's install tree.
std::vector<std::string> Env(const cbtest::Sandbox& sb) {
  std::vector<std::string> env = kvtest::environWithout({"KVOR7QT", "KFILEDIR", "KVOROS"});
  env.push_back("KVOR7QT=" + sb.inst().string() + "/");
  return env;
}

// The status and the standard error (the boxes and the load report) of kfile-roundtrip.
cbtest::Result Roundtrip(const cbtest::Sandbox& sb, const std::string& in, const std::string& out) {
  return sb.spawn({std::string(KV_BIN) + "/kfile-roundtrip", in, out}, Env(sb), true);
}

// The saved text without its date line.
std::string Undated(const std::string& text) {
  std::string out;
  for (const std::string& l : cwtest::SplitLines(text))
    out += (l.rfind("! Создан ", 0) == 0 ? std::string("! Создан <date>") : l) + "\n";
  return out;
}

// The compiled case with the entries of [TURBULENCE] and [Internal Sources] in order: casebuild
// copies the keys of those sections as the file gives them, and a save writes the keys the
// model knows before the ones it keeps; the solver looks each one up by name.
std::string KeyOrderFree(const std::string& kid) {
  std::string out;
  Lines copied;
  const auto flush = [&] {
    std::sort(copied.begin(), copied.end());
    for (const std::string& l : copied) out += l + "\n";
    copied.clear();
  };
  bool sorting = false;
  for (const std::string& l : cwtest::SplitLines(kid)) {
    if (!l.empty() && l[0] == '[') {
      flush();
      sorting = l == "[TURBULENCE]" || l == "[Internal Sources]";
      out += l + "\n";
      continue;
    }
    if (sorting)
      copied.push_back(l);
    else
      out += l + "\n";
  }
  flush();
  return out;
}

struct Compiled {
  int rc = -1;
  std::map<std::string, std::string> files;  // the compiled case, grid and geometry files
};

Compiled Compile(const cbtest::Sandbox& sb, const std::string& text,
                 const std::vector<fs::path>& files) {
  sb.file("case.k", text);
  for (const fs::path& f : files)
    fs::copy_file(f, sb.work() / f.filename(), fs::copy_options::overwrite_existing);
  Compiled c;
  c.rc = sb.run({"case.k", "-nologo", "-nogenf90"}).rc;
  for (const auto& e : fs::recursive_directory_iterator(sb.work())) {
    const std::string ext = e.path().extension().string();
    if (ext == ".kid" || ext == ".kgr" || ext == ".kgeo") {
      const std::string bytes = cbtest::readbytes(e.path());
      c.files[fs::relative(e.path(), sb.work()).string()] =
          ext == ".kid" ? KeyOrderFree(bytes) : bytes;
    }
  }
  return c;
}

class KFileRoundtrip : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(KFileRoundtrip, SavedTwiceTheSameAndCompiledAsTheOriginal) {
  const CorpusCase& c = GetParam();
  ASSERT_FALSE(c.text.empty());
  cbtest::Sandbox a("cw_roundtrip_" + c.name), b("cw_roundtrip_saved_" + c.name);
  a.file("in.k", c.text);
  for (const fs::path& f : c.files) fs::copy_file(f, a.work() / f.filename());
  ASSERT_EQ(Roundtrip(a, "in.k", "first.k").rc, 0);
  ASSERT_EQ(Roundtrip(a, "first.k", "second.k").rc, 0);
  const std::string first = cbtest::readbytes(a.work() / "first.k");
  EXPECT_EQ(Undated(cbtest::readbytes(a.work() / "second.k")), Undated(first));

  const Compiled original = Compile(a, c.text, c.files);
  const Compiled saved = Compile(b, first, c.files);
  EXPECT_EQ(saved.rc, original.rc);
  if (original.rc == 2) {
    EXPECT_FALSE(original.files.empty());
  }
  for (const auto& [name, bytes] : original.files) {
    ASSERT_TRUE(saved.files.count(name)) << name;
    EXPECT_TRUE(saved.files.at(name) == bytes) << name << " differs";
  }
  EXPECT_EQ(saved.files.size(), original.files.size());
}

INSTANTIATE_TEST_SUITE_P(Corpus, KFileRoundtrip, ::testing::ValuesIn(Corpus()),
                         [](const auto& info) { return info.param.name; });

// A case in casewright's form (checked by hand) comes back as it is, but for its date line.
TEST(KFileRoundtripForm, CasewrightFormSavedUnchanged) {
  cbtest::Sandbox sb("cw_roundtrip_form");
  const fs::path fixture = kSource / "testdata" / "kfiles" / "casewright.k";
  fs::copy_file(fixture, sb.work() / "in.k");
  for (const fs::path& f : FullCaseGeometry()) fs::copy_file(f, sb.work() / f.filename());
  const cbtest::Result r = Roundtrip(sb, "in.k", "out.k");
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.out, Lines{});  // no box, nothing lost
  EXPECT_EQ(Undated(cbtest::readbytes(sb.work() / "out.k")), Undated(cbtest::readbytes(fixture)));
}

// The program's status: 1 without an input or when the output cannot be written; the load
// report and the boxes on its standard error.
TEST(KFileRoundtripProgram, StatusAndReport) {
  cbtest::Sandbox sb("cw_roundtrip_program");
  sb.file("in.k", "[Main]\n! a note\nMaxSweep = f(1\n[Solver]\nMaxSweep = 0\n");
  fs::create_directories(sb.work() / "folder.k");
  EXPECT_EQ(Roundtrip(sb, "missing.k", "out.k").rc, 1);
  EXPECT_FALSE(fs::exists(sb.work() / "out.k"));
  EXPECT_EQ(Roundtrip(sb, "in.k", "folder.k").rc, 1);
  const cbtest::Result r = Roundtrip(sb, "in.k", "out.k");
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out,
            (Lines{"Ошибка в операторе= \"MaxSweep\",", "Секция= \"Solver\",", "Значение= \"0\"",
                   "При сохранении будут потеряны:", "комментарии и пустые строки: 1",
                   "операторы с ошибкой: 1", "MaxSweep = f(1"}));
}

}  // namespace
