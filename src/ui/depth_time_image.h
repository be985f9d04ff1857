// Depth-time diagram of one variable (240 x 220 pixels): years across,
// compartments down, each cell shaded in grey by its end-of-year value
// (high values dark), rows above the soil surface light blue. Paints on a
// QImage and needs no window, so a headless runner can write the same PNG.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <vector>

namespace kovalin {

constexpr int PANEL_WIDTH = 240;
constexpr int PANEL_HEIGHT = 220;

// Colour of the rows above the soil surface.
inline QColor above_surface_colour() { return QColor(166, 202, 240); }

// Grey level of a value in [dmin, dmax]: 255 (white) at dmin down to 0 at
// dmax, values outside the range limited to it; never below 1 and never
// above 255.
int grey_level(double v, double dmin, double dmax);

// Grey level of the legend bar at height y (31..190 from the bottom).
int legend_grey_level(int y);

// Text of a range value: 2 decimals when it lies strictly between 0.009
// and 1, otherwise none.
QString range_text(double v);

struct DepthTimeLayout {
  int years = 1;                 // years of the run
  int MAXPLUSCOMPARTMENTS = 1;   // most compartments the profile can reach
  double DLZ = 0;                // compartment thickness (mm)
};

// One panel: its image and value range.
class DepthTimePanel {
 public:
  DepthTimePanel();

  // Set-up before the first year: white field, frame, legend bar and the
  // texts (depth, years, variable name, "value").
  void start(const QString& name, const DepthTimeLayout& layout);
  // The value range, written beside the legend bar (the first year does
  // this with the variable's default range).
  void set_range(double dmin, double dmax);
  // Draws the column of simulated year `year`: values[j - 1] is the value of
  // compartment j = 1..NOLAYERS of that year; rows above the surface (the
  // profile holds fewer than MAXPLUSCOMPARTMENTS) are light blue.
  void draw_year(int year, int NOLAYERS, const std::vector<double>& values);
  // A line across the field saying the values are not available.
  void note(const QString& text);

  const QImage& image() const { return image_; }
  double DMINVALUE() const { return dmin_; }
  double DMAXVALUE() const { return dmax_; }

  // Pixel rectangle of a cell (year, row 1..MAXPLUSCOMPARTMENTS).
  QRect cell(int year, int row) const;

 private:
  QImage image_;
  DepthTimeLayout layout_;
  double dmin_ = 0, dmax_ = 0;
};

}  // namespace kovalin
