/*
 * Keeps an optional diagnostic listing that is created, shown and freed under one flag, and sorts
 * a key array together with its companion array. The log routines work on the caller's
 * TDebugState, so the flag must still be set when the log is to be shown or freed.
 */
#include "gui/common/aUtil.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <stdexcept>
#include <utility>

namespace gui {

void CreateDebugLog(TDebugState& debug) {
  if (debug.DebugMode && !debug.DebugLog) debug.DebugLog.emplace();
}

void FreeDebugLog(TDebugState& debug) {
  if (debug.DebugMode) debug.DebugLog.reset();
}

void ShowDebugLog(const TDebugState& debug, const QString& caption, QWidget* parent) {
  if (!debug.DebugMode) return;
  TDebDialog dialog(parent);
  // A log that was never created shows as an empty window.
  dialog.ShowLog(caption, debug.DebugLog ? *debug.DebugLog : QStringList());
}

TDebDialog::TDebDialog(QWidget* parent) : QDialog(parent) {
  setObjectName("DebDialog");
  resize(678, 437);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Memo = new QPlainTextEdit(this);
  Memo->setObjectName("Memo");
  Memo->setReadOnly(true);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont font("Arial");
  font.setPixelSize(17);
  Memo->setFont(font);
  layout->addWidget(Memo);
}

void TDebDialog::ShowLog(const QString& caption, const QStringList& lines) {
  setWindowTitle(caption);
  Memo->setPlainText(lines.join('\n'));
  exec();
}

namespace {

// Entries i and j of both arrays change places.
void SwapPair(std::span<float> keys, std::span<float> values, int i, int j) {
  std::swap(keys[i], keys[j]);
  std::swap(values[i], values[j]);
}

}  // namespace

void SortQUICK_2(std::span<float> keys, std::span<float> values, int n, int& failed) {
  constexpr int kShort = 15, kStackPlaces = 50;
  failed = 0;
  if (n < 2) return;
  // Entries are counted from 1, so n itself must be a valid index and each array needs n + 1
  // places.
  if (std::size_t(n) >= keys.size() || std::size_t(n) >= values.size())
    throw std::out_of_range("SortQUICK_2: the arrays hold fewer entries than n");
  int stack[kStackPlaces + 1];
  int top = 0, l = 1, r = n;
  for (;;) {
    if (r - l < kShort) {
      for (int j = l + 1; j <= r; ++j) {
        const float a = keys[j], b = values[j];
        int i = j - 1;
        for (; i >= l && keys[i] > a; --i) {
          keys[i + 1] = keys[i];
          values[i + 1] = values[i];
        }
        keys[i + 1] = a;
        values[i + 1] = b;
      }
      if (top == 0) return;
      // Popped in the reverse order of the pushes below: the upper bound lies on top.
      r = stack[top--];
      l = stack[top--];
      continue;
    }
    const int k = (l + r) / 2;
    SwapPair(keys, values, k, l + 1);
    if (keys[l + 1] > keys[r]) SwapPair(keys, values, l + 1, r);
    if (keys[l] > keys[r]) SwapPair(keys, values, l, r);
    if (keys[l + 1] < keys[l]) SwapPair(keys, values, l, l + 1);
    // The three swaps above leave keys[l] <= keys[l + 1] <= keys[r]. The pivot is the middle one,
    // and its neighbours stop both scans, which therefore need no bounds check.
    int i = l + 1, j = r;
    const float a = keys[l + 1], b = values[l + 1];
    for (;;) {
      do ++i;
      while (keys[i] < a);
      do --j;
      while (keys[j] > a);
      if (j < i) break;
      SwapPair(keys, values, i, j);
    }
    keys[l + 1] = keys[j];
    keys[j] = a;
    values[l + 1] = values[j];
    values[j] = b;
    top += 2;
    if (top > kStackPlaces) {
      failed = 1;
      return;
    }
    // The larger part waits on the stack and the smaller one is sorted next. Each waiting range
    // thus at least halves the current one, which keeps the stack depth near 2 * log2(n) places.
    if (r - i + 1 >= j - l) {
      stack[top] = r;
      stack[top - 1] = i;
      r = j - 1;
    } else {
      stack[top] = j - 1;
      stack[top - 1] = l;
      l = i;
    }
  }
}

}  // namespace gui
