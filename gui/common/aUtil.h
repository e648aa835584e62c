// The post-processor's utility unit: the diagnostic log that services of the result document
// fill while a listing is switched on and then show in a window (TDebDialog), and SortQUICK_2,
// the in-place sort of a key array that carries a second array along.
#pragma once

#include <QDialog>
#include <QStringList>
#include <optional>
#include <span>

class QPlainTextEdit;

namespace gui {

// The debug listing, held by the program's context. A service that wants a listing sets
// DebugMode, creates the log, fills it, shows it and resets the flag; while DebugMode is false
// the log routines do nothing.
struct TDebugState {
  bool DebugMode = false;
  std::optional<QStringList> DebugLog;  // absent until created
};

// In debug mode: an empty log when there is none (an existing one stays, so the lines of
// several services collect in it).
void CreateDebugLog(TDebugState& debug);
// In debug mode: the log is freed (absent).
void FreeDebugLog(TDebugState& debug);
// In debug mode: a TDebDialog with the caption and the log's lines, shown modally.
void ShowDebugLog(const TDebugState& debug, const QString& caption, QWidget* parent = nullptr);

// The window of the listing: one read-only memo over the client area.
class TDebDialog : public QDialog {
 public:
  explicit TDebDialog(QWidget* parent = nullptr);
  // The caption and the lines in the memo; shown modally.
  void ShowLog(const QString& caption, const QStringList& lines);
  QPlainTextEdit* Memo;
};

// Sorts entries 1..n of keys ascending (quicksort with a median-of-three pivot, an explicit
// stack of 50 places and straight insertion for ranges of at most 15 entries, which keeps the
// order of equal keys there) and makes the same moves in values; entry 0 of both is not used.
// failed is 1 when the range stack overflowed (the arrays then partly sorted), else 0. Throws
// std::out_of_range when an array has no entry n.
void SortQUICK_2(std::span<float> keys, std::span<float> values, int n, int& failed);

}  // namespace gui
