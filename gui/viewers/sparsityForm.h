// sparsity: the non-zero pattern of the matrix of casebuild's cell graph (`.graph`): row i has
// a black square on the diagonal and a red one in each column adjacent to i.
#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

#include "casefile/aGraphFile.h"
#include "gui/common/kvConfigStore.h"

class QImage;
class QLabel;
class QSpinBox;
class QToolButton;

namespace sparsity {

// The top-left corner of the square of (column, row) on a picture of width x height for n
// rows: (column * width / n, row * height / n), each to the nearest integer.
QPoint CellOrigin(int column, int row, int width, int height, int n);
// The pattern on the picture (white, the diagonal black, the entries red); squares of size
// pixels, cut at the picture's edges.
void DrawSparsity(QImage& image, const casefile::TMatrixGraph& graph, int size);

class TMatViewForm;

class TPaintBox : public QWidget {
 public:
  TPaintBox(TMatViewForm* form, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TMatViewForm* form_;
};

class TMatViewForm : public QWidget {
 public:
  // The arguments after the program's name: [<.graph file> [<square size>]].
  explicit TMatViewForm(const QStringList& args, QWidget* parent = nullptr);

  gui::KvFormStorage* IniPropStorage;
  QWidget* Panel1;
  QToolButton* ExitButton;
  TPaintBox* PaintBox;
  QSpinBox* SizeEdit;
  QLabel* Label1;

  casefile::TMatrixGraph Graph;
  QString FileName;
  int SquareSize = 1;
  bool Cancelled = false;  // no file was chosen: the program ends

  void FormCreate(const QStringList& args);
  void FormShow();
  void PaintBoxPaint();
  void SizeEditChange(int value);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool shown_ = false;
};

// The program: sparsity [<.graph file> [<square size>]].
int run(int argc, char** argv);

}  // namespace sparsity
