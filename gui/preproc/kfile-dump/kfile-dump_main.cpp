// kfile-dump <K-file>: prints what casewright's K-file reader sees in a K-file: the mark and
// the line count; per section its header line and body (line numbers from 1) and per statement
// its index, name, argument, qualifier, values and error; then the names of the [vf ...] and
// [$$ ...] blocks. Status 0, or 1 when the file cannot be read.
#include <cstdio>
#include <string>
#include <vector>

#include "gui/preproc/model/TAFile.h"

namespace {

void PrintQuoted(const char* label, const std::string& s) {
  std::printf(" %s \"%s\"", label, s.c_str());
}

void PrintNames(const char* label, const std::vector<std::string>& names) {
  std::printf("%s:", label);
  for (const std::string& n : names) std::printf(" \"%s\"", n.c_str());
  std::printf("\n");
}

void PrintStatements(cw::TAFile& file) {
  while (file.NextStatement()) {
    std::printf("  %d", file.StmtIndex);
    PrintQuoted("name", file.StmtName);
    PrintQuoted("arg", file.StmtArg);
    PrintQuoted("qualifier", file.StmtQualifier);
    std::printf(" count %d:", file.StmtValueCount);
    for (int k = 0; k < file.StmtValueCount; ++k)
      std::printf(" \"%s\"", file.StmtValues[k].c_str());
    if (!file.ErrorText.empty()) {
      PrintQuoted("error", file.ErrorText);
      PrintQuoted("raw", file.StmtRaw);
    }
    std::printf("\n");
  }
}

// Every line that begins with '[': the section the reader finds for its title, or why none.
void PrintSections(cw::TAFile& file) {
  const int n = static_cast<int>(file.Lines.size());
  for (int i = 0; i < n; ++i) {
    const std::string& line = file.Lines[i];
    if (line.empty() || line[0] != '[') continue;
    const std::size_t close = line.find(']');
    if (close == std::string::npos) {
      std::printf("line %d: no section: \"%s\"\n", i + 1, line.c_str());
      continue;
    }
    const std::string title = line.substr(1, close - 1);
    if (!file.FindSection(title)) {
      std::printf("line %d: [%s] is not found by its title\n", i + 1, title.c_str());
      continue;
    }
    if (file.SectionFirst != i + 1) {  // a section of this title comes first
      std::printf("line %d: [%s] is read at line %d\n", i + 1, title.c_str(), file.SectionFirst);
      continue;
    }
    std::printf("[%s] line %d, body ", title.c_str(), i + 1);
    if (file.SectionLast < file.SectionFirst)
      std::printf("empty\n");
    else
      std::printf("%d-%d\n", file.SectionFirst + 1, file.SectionLast + 1);
    if (!cw::IsBlockHeader(line)) PrintStatements(file);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kfile-dump <K-file>\n");
    return 1;
  }
  cw::TAFile file;
  if (!file.LoadFromFile(argv[1])) {
    std::fprintf(stderr, "%s\n", file.ErrorText.c_str());
    return 1;
  }
  std::printf("IsUTF8 %d, lines %zu\n", file.IsUTF8, file.Lines.size());
  PrintSections(file);
  std::vector<std::string> vf, blocks;
  file.ListBlockNames(vf, blocks);
  PrintNames("vf", vf);
  PrintNames("$$", blocks);
  return 0;
}
