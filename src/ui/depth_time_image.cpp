#include "ui/depth_time_image.h"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kovalin {

namespace {

int round_pixel(double v) { return static_cast<int>(std::nearbyint(v)); }

// Texts are placed by their top-left corner.
void text_at(QPainter& p, int x, int y, const QString& s) {
  p.drawText(QRect(x, y, PANEL_WIDTH, 12), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, s);
}

QFont panel_font() {
  QFont f(QStringLiteral("DejaVu Sans"));
  f.setPixelSize(9);
  return f;
}

}  // namespace

int grey_level(double v, double dmin, double dmax) {
  if (!(dmax > dmin)) return 255;
  v = std::clamp(v, dmin, dmax);
  const int g = round_pixel((1 - (v - dmin) / (dmax - dmin)) * 255);
  return std::clamp(g, 1, 255);
}

int legend_grey_level(int y) { return round_pixel((1 - (y - 30) / 160.0) * 255); }

QString range_text(double v) {
  const bool decimals = v > 0.009 && v < 1;
  return QString::number(v, 'f', decimals ? 2 : 0);
}

DepthTimePanel::DepthTimePanel() : image_(PANEL_WIDTH, PANEL_HEIGHT, QImage::Format_RGB32) {
  image_.fill(Qt::white);
}

void DepthTimePanel::start(const QString& name, const DepthTimeLayout& layout) {
  layout_ = layout;
  layout_.years = std::max(layout_.years, 1);
  layout_.MAXPLUSCOMPARTMENTS = std::max(layout_.MAXPLUSCOMPARTMENTS, 1);
  image_.fill(Qt::white);
  QPainter p(&image_);
  p.setFont(panel_font());
  p.setPen(Qt::black);
  p.drawRect(9, 9, 211 - 9, 211 - 9);
  for (int y = 31; y <= 190; ++y) {
    const int g = legend_grey_level(y);
    p.setPen(QColor(g, g, g));
    p.drawLine(211, PANEL_HEIGHT - y, 221, PANEL_HEIGHT - y);
  }
  p.setPen(Qt::black);
  text_at(p, 1, 2, QStringLiteral("0"));
  const char* depth = "Depth";
  const int depth_pos[5][2] = {{0, 45}, {1, 60}, {1, 75}, {1, 90}, {1, 105}};
  for (int i = 0; i < 5; ++i) text_at(p, depth_pos[i][0], depth_pos[i][1], QString(QChar(depth[i])));
  const long long depth_cm =
      static_cast<long long>(std::nearbyint(layout_.MAXPLUSCOMPARTMENTS * layout_.DLZ / 10));
  text_at(p, 1, 208, QString::number(depth_cm) + QStringLiteral(" cm"));
  text_at(p, 200, 208, QString::number(layout_.years) + QStringLiteral(" Yrs"));
  text_at(p, 10, 0, name);
  text_at(p, 212, 0, QStringLiteral("value"));
}

void DepthTimePanel::set_range(double dmin, double dmax) {
  dmin_ = dmin;
  dmax_ = dmax;
  QPainter p(&image_);
  p.setFont(panel_font());
  p.setPen(Qt::black);
  text_at(p, 210, 190, range_text(dmin));
  text_at(p, 210, 20, range_text(dmax));
}

QRect DepthTimePanel::cell(int year, int row) const {
  const double N = layout_.years;
  const double hdist = 200.0 / N;
  const double vdist = 199.0 / layout_.MAXPLUSCOMPARTMENTS;
  const double x0 = (200.0 * year - 200.0) / N + 10;
  const double x1 = x0 + hdist;
  const double y0 = 11 + (row - 1) * vdist;
  const double y1 = y0 + vdist;
  // Whole pixels; a cell narrower than a pixel still covers one (with many
  // years consecutive years share a pixel column, the later one on top).
  int px0 = round_pixel(x0), px1 = round_pixel(x1);
  int py0 = round_pixel(y0), py1 = round_pixel(y1);
  if (px1 <= px0) px1 = px0 + 1;
  if (py1 <= py0) py1 = py0 + 1;
  return QRect(px0, py0, px1 - px0, py1 - py0);
}

void DepthTimePanel::draw_year(int year, int NOLAYERS, const std::vector<double>& values) {
  QPainter p(&image_);
  const int shift = layout_.MAXPLUSCOMPARTMENTS - NOLAYERS;
  for (int j = 1; j <= layout_.MAXPLUSCOMPARTMENTS; ++j) {
    QColor colour = above_surface_colour();
    if (j > shift) {
      const size_t idx = static_cast<size_t>(j - shift - 1);
      const double v = idx < values.size() ? values[idx] : dmin_;
      const int g = std::isnan(v) ? 255 : grey_level(v, dmin_, dmax_);
      colour = QColor(g, g, g);
    }
    p.fillRect(cell(year, j), colour);
  }
}

void DepthTimePanel::note(const QString& text) {
  QPainter p(&image_);
  p.setFont(panel_font());
  p.setPen(Qt::darkRed);
  p.drawText(QRect(12, 90, 196, 40), Qt::AlignCenter | Qt::TextWordWrap, text);
}

}  // namespace kovalin
