#include "utility/moddeps/moddeps.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "ftools/atStop.h"
#include "ftools/atTOOLS.h"

namespace moddeps {

namespace {

constexpr std::size_t kArgText = 128;      // an argument as read
constexpr std::size_t kKeyText = 80;       // the part of an argument the keys look at
constexpr std::size_t kExtValue = 32;      // the -o: and -m: values
constexpr std::size_t kCommandLine = 128;  // a compile command line
constexpr std::size_t kRecord = 256;       // a line of a source or of the command file
constexpr std::size_t kBaseName = 64;      // a source's base name, a module name
constexpr std::size_t kExtension = 8;      // a source's extension with its dot

// One console line of moddeps, after its one blank.
void say(const ut::Autools& au, std::string_view text) {
  std::string line(" ");
  line += text;
  ut::writeconsole(au.os, line);
}

std::string inquotes(std::string_view text) {
  std::string q("\"");
  q += ft::trimr(text);
  q += '"';
  return q;
}

// Characters k.. (from 1) of an argument's key part, without trailing blanks.
std::string keyvalue(std::string_view arg, std::size_t k) {
  return arg.size() >= k ? ft::trimr(arg.substr(k - 1)) : std::string();
}

// The Fortran line of d.instr as both passes look at it: lower case, tabs as blanks, a comment
// from the first "!" cut (a line that begins with it is left out), left-adjusted. False when
// the line is left out.
bool prepareline(std::string& instr, ut::OsRule os) {
  ut::tolower(instr, os);
  std::replace(instr.begin(), instr.end(), '\t', ' ');
  const std::size_t bang = instr.find('!');
  if (bang == 0) return false;
  if (bang != std::string::npos) instr.resize(bang);
  instr = ft::trim(instr);
  return true;
}

// The name after the statement keyword word at the start of a prepared line: the text before
// the first blank of the left-adjusted rest, cut to 64 characters. Empty when the line does
// not begin with the keyword as a word of its own (a blank, a comma or the end after it), so
// that assignments to names such as module_flag or user are no statements.
std::string statementname(std::string_view line, std::string_view word, ut::OsRule os) {
  if (line.substr(0, word.size()) != word) return {};
  if (line.size() > word.size() && line[word.size()] != ' ' && line[word.size()] != ',') return {};
  const std::string rest = ft::triml(line.substr(word.size()));
  return std::string(ut::firstchars(rest.substr(0, rest.find(' ')), kBaseName, os));
}

int findmodule(const depdata& d, std::string_view name) {
  const auto it = std::find(d.modnames.begin(), d.modnames.end(), name);
  return it == d.modnames.end() ? -1 : static_cast<int>(it - d.modnames.begin());
}

// Reads every line of every source into d.instr and hands it to the pass.
template <class Pass>
void scansources(depdata& d, const ut::Autools& au, Pass pass) {
  for (int i = 0; i < d.noforfiles(); ++i) {
    d.curfname = d.sourcedir_lunix + d.forfiles[i] + d.extfiles[i];
    os::Unit u;
    if (ut::openinputfile(u, d.curfname) == 0) moddepserror(au, "Invalid file: " + d.curfname);
    while (ut::readrecord(u, d.instr, kRecord, au.os)) pass(i);
    u.close();
  }
}

void printsettings(const depdata& d, const ut::Autools& au) {
  say(au, "moddeps: Kvor Fortran 90 Dependent utility, ver. 1.3");
  say(au, " SourceDir:" + inquotes(d.sourcedir));
  say(au, " DepFile  :" + inquotes(d.depfile));
  if (d.nocompcom() == 1) {
    say(au, "   Compile:" + inquotes(d.compcom[0]));
  } else {
    say(au, "   Compile:");
    for (const std::string& c : d.compcom) say(au, "     " + inquotes(c));
  }
  say(au, " PathDelim:" + inquotes(std::string(1, d.pathdelim)));
}

}  // namespace

void moddepserror(const ut::Autools& au, std::string_view text) {
  say(au, std::string("moddeps error: ") + std::string(text));
  throw ft::StopError(1, "moddeps error");
}

std::string getexearg(const std::vector<std::string>& args, int n, ut::OsRule os) {
  if (n < 1 || n > noexearg(args)) return {};
  return std::string(ut::firstchars(args[static_cast<std::size_t>(n - 1)], kArgText, os));
}

int noexearg(const std::vector<std::string>& args) {
  return static_cast<int>(args.size());
}

void replacechar(std::string& s, char from, char to) {
  std::replace(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(ft::trimlen(s)), from, to);
}

void loadcom(depdata& d, std::string_view name, ut::OsRule os) {
  const std::string path = ft::findinputfile(name, os);
  os::Unit u;
  if (path.empty() || ut::openinputfile(u, path) == 0) {
    d.compcom = depdata().compcom;
    return;
  }
  d.compcom.clear();
  std::string line;
  while (ut::readrecord(u, line, kRecord, os)) {
    if (!line.empty() && line[0] == '\t') line.erase(0, 1);
    d.compcom.push_back(ft::trimr(ut::firstchars(line, kCommandLine, os)));
  }
  u.close();
}

void argprog(depdata& d, const std::vector<std::string>& args, const ut::Autools& au) {
  d.pathdelim = au.os == ut::OsRule::Win ? '\\' : '/';
  for (int n = 1; n <= noexearg(args); ++n) {
    // The key and the values of -c:, -o: and -m: from the lower-cased copy; the folder and
    // the file names as typed, the fragment file's last component lower-cased.
    std::string typed(ut::firstchars(getexearg(args, n, au.os), kKeyText, au.os));
    if (!typed.empty() && typed[0] == '/') typed[0] = '-';
    if (typed.empty() || typed[0] != '-') continue;
    std::string low = typed;
    ut::tolower(low, au.os);
    const std::string_view key = std::string_view(low).substr(1);
    if (key.starts_with("sd:")) {
      d.sourcedir = keyvalue(typed, 5);
    } else if (key.starts_with("df:")) {
      d.depfile = ut::lowerlast(keyvalue(typed, 5), au.os);
    } else if (key.starts_with("c:")) {
      d.compcom = {keyvalue(low, 4)};
    } else if (key.starts_with("@c:")) {
      loadcom(d, keyvalue(typed, 5), au.os);
    } else if (key.starts_with("o:")) {
      d.n_obj = ft::trimr(ut::firstchars(keyvalue(low, 4), kExtValue, au.os));
    } else if (key.starts_with("m:")) {
      d.n_mod = ft::trimr(ut::firstchars(keyvalue(low, 4), kExtValue, au.os));
    } else if (key.starts_with("pd:")) {
      d.pathdelim = low.size() > 4 && low[4] == '/' ? '/' : '\\';
    }
  }
  d.sourcedir = ft::trimr(d.sourcedir);
  if (!d.sourcedir.empty() && d.sourcedir.back() != '\\' && d.sourcedir.back() != '/')
    d.sourcedir += d.pathdelim;
  d.sourcedir_win = d.sourcedir;
  replacechar(d.sourcedir_win, '/', '\\');
  d.sourcedir_lunix = d.sourcedir;
  replacechar(d.sourcedir_lunix, '\\', '/');
  printsettings(d, au);
}

void getfiles(depdata& d, const ut::Autools& au) {
  // The folder is reached with "/" delimiters, the only ones the file system takes.
  namespace fs = std::filesystem;
  const fs::path folder = d.sourcedir_lunix.empty() ? fs::path(".") : fs::path(d.sourcedir_lunix);
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code tec;
    if (!it->is_regular_file(tec)) continue;
    const std::string name = it->path().filename().string();
    const std::size_t dot = name.rfind('.');
    if (name[0] == '.' || dot == std::string::npos) continue;  // hidden files are not listed
    std::string ext4 = name.substr(dot, 4);
    ext4.resize(4, ' ');
    ut::tolower(ext4, au.os);
    if (ext4 == ".for" || ext4 == ".f  " || ext4 == ".f90" || ext4 == ".f95") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::size_t dot = name.rfind('.');
    d.forfiles.emplace_back(ut::firstchars(name.substr(0, dot), kBaseName, au.os));
    d.extfiles.emplace_back(ut::firstchars(name.substr(dot), kExtension, au.os));
  }
  if (d.noforfiles() == 0) moddepserror(au, "Not found in source directory fortran files");
}

void setmoduleoper(depdata& d, int i, const ut::Autools& au) {
  if (!prepareline(d.instr, au.os)) return;
  const std::string name = statementname(d.instr, "module", au.os);
  if (name.empty() || name == "procedure") return;
  const int m = findmodule(d, name);
  if (m < 0) {
    d.modnames.push_back(name);
    d.indmodfiles.push_back(i);
    return;
  }
  const int first = d.indmodfiles[m];
  if (d.forfiles[first] == d.forfiles[i]) return;  // a.f90 and a.for: one base name
  say(au, "moddeps error: Dublicate module definition:" + inquotes(name));
  say(au, "  Source1: " + inquotes(d.forfiles[first] + d.extfiles[first]));
  say(au, "  Source2: " + inquotes(d.forfiles[i] + d.extfiles[i]));
  throw ft::StopError(1, "moddeps error");
}

void setuseoper(depdata& d, int i, ut::OsRule os) {
  if (!prepareline(d.instr, os)) return;
  std::string name = statementname(d.instr, "use", os);
  name = name.substr(0, name.find(','));
  const int m = name.empty() ? -1 : findmodule(d, name);
  if (m >= 0 && d.indmodfiles[m] != i) d.mapf2m[i].insert(m);
}

int ModdepsMain(const std::vector<std::string>& args) {
  ut::Autools au;
  ut::initutil(au);
  if (noexearg(args) == 0) {
    say(au, " moddeps: command line:");
    say(au,
        "  moddeps.exe -sd:<src_dir> [-df:<depFile>] [-@c:\"<CompileCommand>\"] [-o:obj] "
        "[-m:mod] [-pd:/]");
    return 0;
  }
  return ft::runguarded("moddeps", [&] {
    depdata d;
    argprog(d, args, au);
    getfiles(d, au);
    scansources(d, au, [&](int i) { setmoduleoper(d, i, au); });
    d.mapf2m.assign(d.forfiles.size(), {});
    scansources(d, au, [&](int i) { setuseoper(d, i, au.os); });
    createdepfile_modobj(d, au);
  });
}

}  // namespace moddeps
