// The make fragment: one rule per module (its file is made by compiling the defining source)
// and one rule per source that uses modules of other sources (its object depends on their
// module files and is rebuilt by the compile command lines). The including makefile defines
// mod_dir, src_dir and obj_dir, and for the default command for and for_opt.
#include <string>

#include "os/atOS.h"
#include "utility/moddeps/moddeps.h"

namespace moddeps {

namespace {

constexpr std::size_t kFragmentLine = 512;

}  // namespace

void createdepfile_modobj(const depdata& d, const ut::Autools& au) {
  os::Unit u;
  if (ut::openfile(u, d.depfile, true) == 0) moddepserror(au, "Invalid file: " + d.depfile);
  // One line, trimmed and cut to 512 characters.
  const auto line = [&](std::string_view text) {
    u.write_line(ft::trimr(ut::firstchars(text, kFragmentLine, au.os)));
  };
  const std::string dl(1, d.pathdelim);
  const std::string rule48 = "#" + std::string(47, '=');
  const std::string rule46 = "#" + std::string(45, '=');
  const auto mod = [&](int m) { return "$(mod_dir)" + dl + d.modnames[m] + "." + d.n_mod; };
  const auto src = [&](int s) { return " $(src_dir)" + dl + d.forfiles[s] + d.extfiles[s]; };
  const auto obj = [&](int s) { return "$(obj_dir)" + dl + d.forfiles[s] + "." + d.n_obj; };

  line(rule48);
  line("# moddeps: Add GNUMake command lines (generated)");
  line(rule48);
  if (d.nomodnames() > 0) {
    line("# 1) *.mod command");
    line(rule46);
    for (int m = 0; m < d.nomodnames(); ++m) {
      const int s = d.indmodfiles[m];
      line(mod(m) + " : " + src(s) + " " + obj(s));
      line("\t@echo Check MOD file: " + d.modnames[m]);
      line("");
    }
    line(rule46);
    line("# 2)  *.obj command");
    line(rule46);
    for (int s = 0; s < d.noforfiles(); ++s) {
      const std::set<int>& uses = d.mapf2m[s];
      if (uses.empty()) continue;
      line(obj(s) + " : " + src(s) + " \\");
      for (auto it = uses.begin(); it != uses.end(); ++it)
        line("        " + mod(*it) + (std::next(it) == uses.end() ? "" : " \\"));
      for (const std::string& c : d.compcom) line(std::string(1, '\t').append(ft::trimr(c)));
      line("");
    }
  }
  if (!u.close()) moddepserror(au, "Invalid file: " + d.depfile);
}

}  // namespace moddeps
