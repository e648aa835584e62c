// casebuild's start-up files: its two message-catalogue sections and the suite configuration
// file etc/kvor.kcfg, read into tables that casebuild's context owns.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ftools/atMessages.h"
#include "ftools/atTOOLS.h"

namespace co {

// The compiler's messages (section "Compiler", entries 1..200) and the formula calculator's
// (section "atCalc", entries 1..18).
struct CoMessages {
  ft::MsgTable compiler;
  ft::MsgTable calc;
  std::string_view msg(int n) const { return ft::atmsg(compiler, n); }
};

inline constexpr int kCoMessageCount = 200;
inline constexpr int kCoCalcMessageCount = 18;

// Loads the catalogue of the start-up state t: every compiler message starts as "?????", the
// calculator messages start from calcdefaults (its entries 1..18, the calculator's built-in texts)
// and the catalogue replaces those it has. A missing catalogue writes "Error: Not found (or
// corrupt) MESSAGE.K" to the console, then the file looked for and where the install folder came
// from, and throws ft::StopError(8).
CoMessages coLoadMessages(const ft::Tools& t, const ft::MsgTable& calcdefaults);

// One named value of the configuration file.
struct CoConfigEntry {
  std::string name;   // lower case, at most 32 characters
  std::string value;  // left-adjusted, at most 128 characters, references expanded
};

inline constexpr int kCoConfigMax = 128;
inline constexpr std::size_t kCoConfigNameLen = 32;
inline constexpr std::size_t kCoConfigValueLen = 128;
inline constexpr std::size_t kCoConfigLineLen = 256;
// References "$(NAME)" whose text was itself produced by a reference are expanded this deep.
inline constexpr int kCoConfigMaxDepth = 16;

// The configuration table, in the order in which the names first occurred.
struct CoConfig {
  std::vector<CoConfigEntry> entries;
  ft::OsRule os = ft::OsRule::Linux;  // letter case of the names (the program's rules)
};

// Reports an error of casebuild and does not return (casebuild passes its coReportError).
// When the function is empty or returns, the routines below throw ft::StopError(8, text).
using CoErrorFn = std::function<void(const std::string& text)>;

// Reads <pathkvor>etc/kvor.kcfg of the start-up state t into cfg (emptied first; its names
// follow t's rules). A file that cannot be opened is the error "Not found kvor.kcfg".
void coReadConfig(CoConfig& cfg, const ft::Tools& t, const CoErrorFn& error = {});
// Expands the "$(NAME)" references of value (a configuration entry defined before, else the
// environment variable, else nothing) and stores it under name. Errors: a 129th name, and
// references nested deeper than kCoConfigMaxDepth (a value that refers to itself).
void coSetConfigValue(CoConfig& cfg, std::string_view name, std::string_view value,
                      const CoErrorFn& error = {});
// Entry number (1-based) of the name, letter case ignored; 0 when absent.
int coFindConfigKey(const CoConfig& cfg, std::string_view name);
// The entry's value; empty when the name is absent.
std::string coGetConfigValue(const CoConfig& cfg, std::string_view name);

}  // namespace co
