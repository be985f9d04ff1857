#include "app/depth_time_png.h"

#include <QColor>
#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "ui/depth_time_image.h"

namespace kovalin {

namespace {

constexpr double kAbsent = -999;

// A tick step of 1, 2 or 5 times a power of ten giving about `n` ticks.
double nice_step(double span, int n) {
  if (span <= 0) return 1;
  const double raw = span / n;
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * p >= raw) return m * p;
  return 10 * p;
}

QString number(double v) {
  if (v != 0 && (std::fabs(v) < 0.01 || std::fabs(v) >= 1e5)) return QString::number(v, 'e', 3);
  return QString::number(v, 'g', 5);
}

}  // namespace

QRect png_cell(const TimeDepthTable& t, int year, int row, const PngLayout& l) {
  const int fw = l.width - l.left - l.right, fh = l.height - l.top - l.bottom;
  const int n = std::max<int>(1, static_cast<int>(t.lines.size()));
  const int x0 = l.left + (year - 1) * fw / n, x1 = l.left + year * fw / n;
  const int y0 = l.top + (row - 1) * fh / std::max(1, t.rows), y1 = l.top + row * fh / std::max(1, t.rows);
  return QRect(x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0));
}

QImage depth_time_png(const TimeDepthTable& t, const QString& name, const PngLayout& l) {
  QImage img(l.width, l.height, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  QFont font("DejaVu Sans");
  font.setPixelSize(14);
  p.setFont(font);
  const int fw = l.width - l.left - l.right, fh = l.height - l.top - l.bottom;
  const int years = static_cast<int>(t.lines.size());

  // Value range of the values present.
  double lo = 0, hi = 0;
  bool any = false;
  for (const auto& line : t.lines)
    for (double v : line)
      if (v != kAbsent) {
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
      }

  // The field.
  for (int y = 1; y <= years; ++y)
    for (int r = 1; r <= t.rows; ++r) {
      const double v = t.lines[static_cast<size_t>(y - 1)][static_cast<size_t>(r - 1)];
      const int g = grey_level(v, lo, hi);
      p.fillRect(png_cell(t, y, r, l), v == kAbsent ? above_surface_colour() : QColor(g, g, g));
    }
  if (years == 0) p.drawText(QRect(l.left, l.top, fw, fh), Qt::AlignCenter, "no year written");
  p.setPen(Qt::black);
  p.drawRect(l.left - 1, l.top - 1, fw + 1, fh + 1);

  // Title.
  QFont title = font;
  title.setPixelSize(18);
  p.setFont(title);
  p.drawText(QRect(0, 8, l.width, 32), Qt::AlignCenter, name);
  p.setFont(font);

  // Year axis: the middle of each year's column.
  if (years > 0) {
    const double step = std::max(1.0, nice_step(years, 8));
    for (double yv = step; yv <= years + 1e-9; yv += step) {
      const int y = static_cast<int>(yv);
      const QRect c = png_cell(t, y, t.rows, l);
      const int x = c.center().x();
      p.drawLine(x, l.top + fh, x, l.top + fh + 6);
      p.drawText(QRect(x - 40, l.top + fh + 8, 80, 20), Qt::AlignHCenter | Qt::AlignTop,
                 QString::number(y));
    }
  }
  p.drawText(QRect(l.left, l.height - 30, fw, 24), Qt::AlignCenter, "simulated year");

  // Depth axis (cm below the highest surface), at row borders.
  const double depth_cm = t.rows * t.DLZ / 10;
  const double dstep = nice_step(depth_cm, 8);
  for (double d = 0; d <= depth_cm + 1e-9; d += dstep) {
    const int y = l.top + static_cast<int>(std::lround(d / depth_cm * fh));
    p.drawLine(l.left - 7, y, l.left - 1, y);
    p.drawText(QRect(l.left - 80, y - 10, 70, 20), Qt::AlignRight | Qt::AlignVCenter, number(d));
  }
  p.save();
  p.translate(22, l.top + fh / 2);
  p.rotate(-90);
  p.drawText(QRect(-fh / 2, -12, fh, 24), Qt::AlignCenter, "depth (cm)");
  p.restore();

  // Grey scale bar: the highest value at the top.
  const int bx = l.left + fw + 30, bw = 30;
  for (int y = 0; y < fh; ++y) {
    const double v = hi - (hi - lo) * y / std::max(1, fh - 1);
    const int g = grey_level(v, lo, hi);
    p.fillRect(bx, l.top + y, bw, 1, QColor(g, g, g));
  }
  p.drawRect(bx - 1, l.top - 1, bw + 1, fh + 1);
  if (any) {
    for (int i = 0; i <= 4; ++i) {
      const double v = hi - (hi - lo) * i / 4;
      const int y = l.top + (fh - 1) * i / 4;
      p.drawLine(bx + bw, y, bx + bw + 5, y);
      p.drawText(QRect(bx + bw + 8, y - 10, l.right - bw - 40, 20), Qt::AlignLeft | Qt::AlignVCenter,
                 number(v));
    }
  }
  p.fillRect(bx, l.top + fh + 12, bw, 14, above_surface_colour());
  p.drawText(QRect(bx + bw + 8, l.top + fh + 9, l.right - bw - 40, 20), Qt::AlignLeft | Qt::AlignVCenter,
             "above surface");
  p.end();
  return img;
}

}  // namespace kovalin
