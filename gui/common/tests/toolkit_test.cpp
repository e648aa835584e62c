// The outside Qt 6 components the GUIs draw with, linked as the GUI libraries link them: a
// QCustomPlot graph, a QScintilla editor and a Qt Charts view, each drawing offscreen.
#include <Qsci/qsciscintilla.h>
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include <QChartView>
#include <QLineSeries>

#include "gui/common/testing/kvGuiTest.h"

namespace {

TEST(Toolkit, GraphEditorAndChartDraw) {
  QCustomPlot plot;
  plot.resize(200, 120);
  plot.addGraph();
  plot.graph(0)->setPen(QPen(Qt::red, 3));
  plot.graph(0)->setData({0, 1, 2}, {0, 1, 0});
  plot.rescaleAxes();
  const QImage graph = guitest::shot(plot, "toolkit_qcustomplot");
  EXPECT_GT(guitest::countColour(graph, graph.rect(), Qt::red, 40), 50);

  QsciScintilla editor;
  editor.resize(200, 80);
  editor.setText("Solver = KIVA ! комментарий");
  EXPECT_EQ(editor.text(), "Solver = KIVA ! комментарий");
  guitest::shot(editor, "toolkit_qscintilla");

  auto* series = new QLineSeries;
  series->append(0, 0);
  series->append(1, 1);
  QChartView chart;
  chart.chart()->addSeries(series);
  chart.resize(200, 120);
  const QImage c = guitest::shot(chart, "toolkit_qtcharts");
  EXPECT_FALSE(c.isNull());
}

}  // namespace
