// Speed of workbench's listing viewer: TLookDialog::LoadFile of a listing of 10^6 lines, stored
// as UTF-8 and as CP1251, against reading the UTF-8 file's bytes and handing its text to
// QScintilla's setText. Goal: at most 1.5 times the reference for both.
//
//   lookdlg_bench [-lines N] [-runs R]
// Prints the best time of R runs (5) of each and the ratios. Runs on Qt's offscreen platform.
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/besttime.h"
#include "gui/shell/LookDlg.h"
#include "os/atEncoding.h"

int main(int argc, char** argv) {
  int lines = 1000000, runs = 5;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "-lines")) lines = std::atoi(argv[i + 1]);
    if (!std::strcmp(argv[i], "-runs")) runs = std::atoi(argv[i + 1]);
  }
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  const auto dir = std::filesystem::temp_directory_path() / "lookdlg_bench";
  std::filesystem::create_directories(dir);
  const std::string utf8 = (dir / "u.lst").string(), ansi = (dir / "a.lst").string();
  {
    std::string text;
    char line[160];
    for (int k = 0; k < lines; ++k) {
      std::snprintf(line, sizeof line,
                    " Итерация %8d  Невязка UGX = %.6E  PF = %.6E  Баланс = %.6E\n", k,
                    1.0 / (k + 1), 2.0 / (k + 3), k * 1e-7);
      text += line;
    }
    std::ofstream(utf8, std::ios::binary) << text;
    std::ofstream(ansi, std::ios::binary) << os::utf8_to_cp1251(text);
  }
  workbench::TLookDialog look;
  const QFont font("Monospace", 10);
  QsciScintilla plain;
  plain.setUtf8(true);
  plain.setFont(font);
  const double reference = benchtime::best(runs, [&] {
    QFile f(QString::fromStdString(utf8));
    if (!f.open(QIODevice::ReadOnly)) std::exit(2);
    plain.setText(QString::fromUtf8(f.readAll()));
  });
  double t[2];
  const std::string* files[2] = {&utf8, &ansi};
  for (int e = 0; e < 2; ++e)
    t[e] = benchtime::best(runs, [&] {
      if (!look.LoadFile(QString::fromStdString(*files[e]), font)) std::exit(2);
    });
  if (look.Memo->lines() != plain.lines() || look.Memo->text() != plain.text()) {
    std::fprintf(stderr, "lookdlg_bench: the viewer's text differs from the reference\n");
    return 2;
  }
  std::printf("listing of %d lines: setText after a raw read %.3f s\n", lines, reference);
  std::printf("  TLookDialog UTF-8  %.3f s  ratio %.2f (goal <= 1.5)\n", t[0], t[0] / reference);
  std::printf("  TLookDialog CP1251 %.3f s  ratio %.2f (goal <= 1.5)\n", t[1], t[1] / reference);
  return t[0] <= 1.5 * reference && t[1] <= 1.5 * reference ? 0 : 1;
}
