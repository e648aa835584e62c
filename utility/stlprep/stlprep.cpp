/*
 * Reads an STL surface into memory, lists its size and form, and on request writes a turned copy.
 * The steps run in a fixed order on one shared StlPrep: options, search for the input, listing
 * opened, facets read and listed, then the copy turned, listed and written. A step that fails ends
 * the run through fail, so later steps can count on the earlier ones. The listing grows along the
 * way, so after a stop it holds what had been reached.
 */
#include "utility/stlprep/stlprep.h"

#include <cmath>
#include <filesystem>
#include <new>

#include "casefile/krs.h"
#include "ftools/atStop.h"
#include "ftools/atTOOLS.h"
#include "ftools/fformat.h"

namespace stlprep {

namespace {

// One console line: one blank, then the line (its own texts already in the rules' code page).
void say(ft::OsRule os, std::string_view line) {
  ut::writeconsole(os, std::string(" ").append(line));
}

std::string inquotes(std::string_view name) {
  std::string q(1, '"');
  return q.append(ft::trimr(name)).append(1, '"');
}

// " *Ошибка: " + message + detail (detail: a name or a value, as it is), then the stop with
// status 1.
[[noreturn]] void fail(const StlPrep& p, std::string_view message, std::string_view detail) {
  // Only the message goes through tooltext; the detail is joined on afterwards, so that a file
  // name or value is shown just as it was given.
  const ft::OsRule os = p.au.os;
  say(os, ut::tooltext(os, std::string("*Ошибка: ").append(message)) + std::string(detail));
  ft::stopcode(1);
}

void listline(StlPrep& p, std::string_view line) {
  p.lst.write_line(line);
}

// The value of the option key (with its colon) in the argument, which begins with "-" or "/".
bool option(const std::string& arg, std::string_view key, std::string& value) {
  // The length test comes first, so an empty argument is never indexed. For the key "i:", "-i" is
  // too short, while "-i:" passes and gives an empty value.
  if (arg.size() <= key.size() || (arg[0] != '-' && arg[0] != '/')) return false;
  // Only this copy of the key is lower-cased. The value is cut from the argument itself, so
  // "-I:Part.STL" still gives "Part.STL".
  std::string head = arg.substr(1, key.size());
  ft::tolower(head, ft::OsRule::Win);  // the keys are ASCII
  if (head != key) return false;
  value = ft::trimr(std::string_view(arg).substr(1 + key.size()));
  return true;
}

void number(const StlPrep& p, const std::string& value, std::string_view message, float& x) {
  if (!ut::strtoreal(value, x)) fail(p, message, "\"" + value);
}

}  // namespace

// Each argument is tried against the keys in turn, and a repeated key replaces the earlier value.
// An argument that fits no key is passed over without a message, so a bare "part.stl" does not
// count as the input. This runs before the listing is opened, so a bad number is reported on the
// console only.
void getoptions(StlPrep& p, const std::vector<std::string>& args) {
  Options& o = p.opt;
  for (const std::string& a : args) {
    std::string v;
    if (option(a, "i:", v)) {
      o.inname = v;
      o.hasin = true;
    } else if (option(a, "o:", v)) {
      // The output name is lower-cased in its last component here, while the input name stays as
      // typed for the search, the messages and the listing.
      o.outname = ut::lowerlast(v, p.au.os);
      o.hasout = true;
    } else if (option(a, "xc:", v)) {
      number(p, v, "Неверное xc=", o.xc);
    } else if (option(a, "yc:", v)) {
      number(p, v, "Неверное yc=", o.yc);
    } else if (option(a, "angle:", v)) {
      number(p, v, "Неверный угол=", o.angle);
    }
  }
}

std::string listingname(const std::string& inname, ft::OsRule os) {
  // The extension is replaced first and the last component lowered after it: "Data/Part.STL"
  // becomes "Data/Part.lst" and then "Data/part.lst", with the folder's case kept.
  return ut::lowerlast(cf::krsCompanionName(inname, ".lst"), os);
}

Box stlbox(const std::vector<Triangle>& f) {
  // The box starts inverted, low limits at 1e10 and high ones at -1e10, so that the first vertex
  // pulls both in. A surface without facets leaves it inverted.
  Box b;
  for (const Triangle& t : f)
    for (const Vec3& v : t)
      for (int k = 0; k < 3; ++k) {
        // Two separate tests and no else, because the first value has to set both limits. A NaN
        // fails both comparisons and so changes neither.
        if (v[k] < b.lo[k]) b.lo[k] = v[k];
        if (v[k] > b.hi[k]) b.hi[k] = v[k];
      }
  return b;
}

void readinput(StlPrep& p, const std::string& file) {
  Surface& in = p.In;
  ft::AtSTLRead& stl = p.au.stlin;
  const std::string name = inquotes(p.opt.inname);
  // An empty file name means that nothing was found and skips the opening. A count of 0 from the
  // reader ends in the same message.
  in.count = file.empty() ? 0 : ut::atopenloadstl(stl, file, in.title);
  if (in.count == 0) fail(p, "Отсутствует файл=", name);
  // The form is kept in the surface, because writeoutput needs it after the reader has been
  // closed.
  in.isbin = stl.mode == ft::StlMode::Binary;
  try {
    in.Facet.resize(static_cast<std::size_t>(in.count));
  } catch (const std::bad_alloc&) {
    // fail does not come back, so the reader has to be closed before it, here and in the loop
    // below.
    ut::atcloseloadstl(stl);
    fail(p, "Мало памяти для In%Facet", "");
  }
  // The normal has to be taken from the reader with each facet but is then dropped; the output is
  // built from the vertices alone.
  Vec3 normal;
  for (Triangle& t : in.Facet)
    if (!ut::atreadfacetstl(stl, t[0], t[1], t[2], normal)) {
      ut::atcloseloadstl(stl);
      fail(p, "Неверная структура файла=", name);
    }
  ut::atcloseloadstl(stl);
}

void writeblock(StlPrep& p, const Surface& s, bool input) {
  const ft::OsRule os = p.au.os;
  const auto text = [os](std::string_view t) { return ut::tooltext(os, t); };
  // The box is worked out at each call from the facets given, so the output block shows the limits
  // after the turn.
  const Box b = stlbox(s.Facet);
  listline(p, "");
  listline(p, text(input ? "========== Входной STL ============== "
                         : "========== ВЫходной STL ============== "));
  if (input) {
    listline(p, text("Файл.....................=") + ft::trimr(p.opt.inname));
    listline(p, text("Заголовок................=") + ft::trimr(s.title));
  }
  listline(p, "NoFacet..................=" + ft::fwrite("(i8)", {std::int64_t{s.count}}));
  listline(p, "IsBIN....................=" + ft::fwrite("(l2)", {s.isbin}));
  const char* const range[] = {
      "X(min,max)...............=", "Y(min,max)...............=", "Z(min,max)...............="};
  const char* const size[] = {
      "DX.......................=", "DY.......................=", "DZ.......................="};
  for (int k = 0; k < 3; ++k)
    listline(p, range[k] + ft::fwrite("(2(1x,1pg12.5))", {b.lo[k], b.hi[k]}));
  for (int k = 0; k < 3; ++k)
    listline(p, size[k] + ft::fwrite("(1x,1pg12.5)", {b.hi[k] - b.lo[k]}));
}

void turn(std::vector<Triangle>& f, float angle, float xc, float yc) {
  // With 3.14159 in single precision a quarter turn is not quite exact: at 90 degrees the cosine
  // is about 1.27e-6 and not 0. Listed limits carry that remainder, so a finer constant would
  // change the listings.
  const float theta = 3.14159f * angle / 180.0f;
  const float c = std::cos(theta), s = std::sin(theta);
  for (Triangle& t : f)
    for (Vec3& v : t) {
      // Both shifted coordinates are taken before v is written, since the new y still needs the
      // old x. At 90 degrees without a shift (1, 0) goes to about (0, 1), so a positive angle
      // turns x towards y; z stays as it is.
      const float X = v[0] + xc, Y = v[1] + yc;
      v[0] = X * c - Y * s;
      v[1] = X * s + Y * c;
    }
}

void writeoutput(StlPrep& p) {
  ft::AtSTLSave& stl = p.au.stlout;
  const std::string& name = p.opt.outname;
  if (!ut::atopensavestl(stl, name, "Rotate STL", p.Out.count, p.In.isbin))
    fail(p, "Не удается создать файл=", inquotes(name));
  for (const Triangle& t : p.Out.Facet)
    ut::ataddfacetstl(stl, t[0].data(), t[1].data(), t[2].data());
  // Data still held back may fail to reach the disk only at closing, so the result is checked here
  // too and reported like a failed opening.
  if (!ut::atclosesavestl(stl)) fail(p, "Не удается создать файл=", inquotes(name));
}

namespace {

void run(StlPrep& p, const std::vector<std::string>& args) {
  const ft::OsRule os = p.au.os;
  const std::string banner = ut::tooltext(os, "stlprep: Утилита обработки STL-объектов, ver. 0.1");
  say(os, banner);
  // A start without arguments only prints the usage and returns, which is no failure, and no file
  // has been touched by then.
  if (args.empty()) {
    say(os, ut::tooltext(os, "stlprep: команда запуска:"));
    say(os,
        ut::tooltext(os, "stlprep.exe -i:<Вх.файл> {-o:<Вых.файл> -xc:XC -yc:YC -angle:Angle}"));
    return;
  }
  getoptions(p, args);
  const Options& o = p.opt;
  if (!o.hasin) fail(p, "Не задано имя Вх. файла", "");
  if (!o.hasout) say(os, ut::tooltext(os, "Только информация о Вход. STL"));

  // the listing beside the input; never in place of the input itself
  const std::string file = ft::findinputfile(o.inname, os);
  p.lstname = listingname(o.inname, os);
  std::error_code ec;
  // The two are compared as files and not as names, so a link to the input is noticed as well.
  // This must stand before the listing is opened for writing. With ec a listing that does not
  // exist yet just counts as different instead of throwing.
  if (!file.empty() && std::filesystem::equivalent(file, p.lstname, ec))
    fail(p, "Имя листинга совпадает с именем Вх. файла=", inquotes(p.lstname));
  if (ut::openfile(p.lst, p.lstname, true) == 0)
    fail(p, "Не удается создать файл=", inquotes(p.lstname));
  listline(p, " " + banner);
  if (o.hasout) {
    const std::string point = ut::tooltext(os, "Точка поворота = [") +
                              ft::trimr(ut::realtostr(o.xc)) + "," +
                              ft::trimr(ut::realtostr(o.yc)) + "]";
    const std::string angle = ut::tooltext(os, "Угол поворота = ") +
                              ft::trimr(ut::realtostr(o.angle)) + ut::tooltext(os, " град");
    say(os, point);
    say(os, angle);
    listline(p, "");
    listline(p, point);
    listline(p, angle);
  }

  readinput(p, file);
  writeblock(p, p.In, true);
  if (o.hasout) {
    try {
      // The copy takes over the count and the form together with the facets, so writeblock and
      // writeoutput find them in Out.
      p.Out = p.In;
    } catch (const std::bad_alloc&) {
      fail(p, "Мало памяти для Out%Facet", "");
    }
    // An angle of 1 degree or less in magnitude leaves the copy as it is: with -angle:0.5 -xc:5
    // even the shift is not applied, and no output block is listed.
    if (std::fabs(o.angle) > 1) {
      turn(p.Out.Facet, o.angle, o.xc, o.yc);
      writeblock(p, p.Out, false);
    }
    writeoutput(p);
  }
  // The listing is closed last and its result checked, so a listing that could not be finished
  // ends the run with a failure although the copy is already written.
  if (!p.lst.close()) fail(p, "Не удается создать файл=", inquotes(p.lstname));
}

}  // namespace

int StlprepMain(const std::vector<std::string>& args) {
  return ft::runguarded("stlprep", [&] {
    StlPrep p;
    // The utility state is set up before run, which takes the text rules from p.au in its first
    // line.
    ut::initutil(p.au);
    run(p, args);
  });
}

}  // namespace stlprep
