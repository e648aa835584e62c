/*
 * Paints the shell's icons in code, so no image files are loaded. A picture is a small function
 * that draws with a QPainter; Picture gives it a prepared 24 x 24 canvas and wraps the result in a
 * QIcon. ToolIcon finds the function by name in the table of Tools, while TreeImage picks one by
 * number. Sheet, Folder and Glyph are shapes that several pictures share. Only the table is kept,
 * so a picture is painted anew at each request.
 */
#include "gui/shell/Icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <functional>
#include <map>

namespace workbench {

namespace {

using Draw = std::function<void(QPainter&)>;

QIcon Picture(const Draw& draw) {
  QPixmap pm(24, 24);
  // A new QPixmap holds undefined pixels, so it is cleared first; what a picture leaves unpainted
  // stays see-through.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 60, 60), 1.2));
  draw(p);
  return QIcon(pm);
}

// The three text lines lie 4, 8 and 12 below the top edge and 3 in from either side. With x = 6, y
// = 4 the page spans 6..18 by 4..20, centred on the canvas.
void Sheet(QPainter& p, qreal x, qreal y) {
  p.setBrush(Qt::white);
  p.drawRect(QRectF(x, y, 12, 16));
  for (int i = 0; i < 3; ++i)
    p.drawLine(QPointF(x + 3, y + 4 + 4 * i), QPointF(x + 9, y + 4 + 4 * i));
}

void Folder(QPainter& p, bool open) {
  p.setBrush(QColor(240, 200, 80));
  p.drawRect(QRectF(3, 7, 18, 12));
  p.drawRect(QRectF(3, 5, 7, 2));
  // The lighter front flap must be painted after the body, which would otherwise cover it.
  if (open) {
    p.setBrush(QColor(250, 225, 130));
    p.drawPolygon(QPolygonF({{6, 11}, {23, 11}, {20, 19}, {3, 19}}));
  }
}

void Glyph(QPainter& p, const QColor& fill, const QString& text) {
  p.setBrush(fill);
  p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
  QFont f = p.font();
  f.setBold(true);
  f.setPixelSize(13);
  p.setFont(f);
  // The pen turns white only now, so the ellipse above keeps its grey outline.
  p.setPen(Qt::white);
  p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, text);
}

const std::map<QString, Draw>& Tools() {
  // Built at the first call and kept for the whole run, so ToolIcon may use iterators into it.
  static const std::map<QString, Draw> tools = {
      {"session", [](QPainter& p) { Folder(p, true); }},
      {"project", [](QPainter& p) { Sheet(p, 6, 4); }},
      {"copy",
       [](QPainter& p) {
         Sheet(p, 3, 2);
         // The second sheet is filled with opaque white and hides the corner of the first.
         Sheet(p, 9, 6);
       }},
      {"edit",
       [](QPainter& p) {
         p.setPen(QPen(QColor(220, 130, 30), 4, Qt::SolidLine, Qt::FlatCap));
         p.drawLine(QPointF(6, 18), QPointF(19, 5));
         p.setPen(QPen(QColor(60, 60, 60), 2));
         p.drawLine(QPointF(4, 20), QPointF(6, 18));
       }},
      {"designer",
       [](QPainter& p) {
         p.setBrush(QColor(120, 170, 230));
         p.drawPolygon(QPolygonF({{3, 21}, {21, 21}, {3, 3}}));
       }},
      {"compile", [](QPainter& p) { Glyph(p, QColor(40, 90, 190), "K"); }},
      {"run",
       [](QPainter& p) {
         p.setBrush(QColor(40, 170, 60));
         p.drawPolygon(QPolygonF({{6, 3}, {21, 12}, {6, 21}}));
       }},
      {"stop",
       [](QPainter& p) {
         p.setBrush(QColor(210, 40, 40));
         p.drawRect(QRectF(5, 5, 14, 14));
       }},
      {"postkvor",
       [](QPainter& p) {
         const QColor bars[3] = {QColor(220, 60, 60), QColor(60, 160, 60), QColor(60, 90, 210)};
         for (int i = 0; i < 3; ++i) {
           p.setBrush(bars[i]);
           // The bars share the base line y = 21, the top 18 - 5i plus the height 3 + 5i: for i =
           // 2 the bar runs from 8 to 21.
           p.drawRect(QRectF(3 + 6.5 * i, 18 - 5 * i, 5, 3 + 5 * i));
         }
       }},
      {"paraview",
       [](QPainter& p) {
         p.setBrush(QColor(60, 90, 210));
         p.drawEllipse(QRectF(3, 9, 10, 10));
         p.setBrush(QColor(60, 160, 60));
         p.drawEllipse(QRectF(11, 9, 10, 10));
         p.setBrush(QColor(220, 60, 60));
         p.drawEllipse(QRectF(7, 3, 10, 10));
       }},
      {"view",
       [](QPainter& p) {
         p.setBrush(QColor(200, 230, 250));
         p.drawEllipse(QRectF(3, 3, 12, 12));
         p.setPen(QPen(QColor(60, 60, 60), 3, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(14, 14), QPointF(20, 20));
       }},
      {"tools",
       [](QPainter& p) {
         p.setPen(QPen(QColor(110, 110, 110), 4, Qt::SolidLine, Qt::RoundCap));
         p.drawLine(QPointF(5, 19), QPointF(19, 5));
         p.drawLine(QPointF(5, 5), QPointF(19, 19));
       }},
      {"help", [](QPainter& p) { Glyph(p, QColor(40, 120, 200), "?"); }},
      {"exit",
       [](QPainter& p) {
         p.setBrush(QColor(170, 120, 70));
         p.drawRect(QRectF(4, 3, 10, 18));
         p.setPen(QPen(QColor(210, 40, 40), 2.5));
         p.drawLine(QPointF(11, 12), QPointF(21, 12));
         p.drawLine(QPointF(17, 8), QPointF(21, 12));
         p.drawLine(QPointF(17, 16), QPointF(21, 12));
       }},
  };
  return tools;
}

}  // namespace

QIcon ToolIcon(const QString& name) {
  // An unknown name gives a null QIcon: the button then has no picture, and no error is raised.
  const auto it = Tools().find(name);
  return it == Tools().end() ? QIcon() : Picture(it->second);
}

QIcon TreeImage(int i) {
  switch (i) {
    case 0:
      return Picture([](QPainter& p) {
        const QColor books[3] = {QColor(60, 90, 210), QColor(200, 60, 60), QColor(60, 160, 60)};
        for (int k = 0; k < 3; ++k) {
          p.setBrush(books[k]);
          p.drawRect(QRectF(3, 4 + 6 * k, 18, 5));
        }
      });
    case 1:
      return Picture([](QPainter& p) { Folder(p, true); });
    case 2:
      return Picture([](QPainter& p) { Folder(p, false); });
    // Takes 3 and also every number outside 0..2.
    default:
      return Picture([](QPainter& p) { Sheet(p, 6, 4); });
  }
}

}  // namespace workbench
