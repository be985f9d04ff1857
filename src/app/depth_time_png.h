// Depth-time image of one time-depth variable as a PNG without a display:
// years across, compartment rows down, each cell shaded in grey by its value
// (low values light, high values dark, as in the window's panels), rows
// above the soil surface light blue, with axes (years, depth) and a grey
// scale bar of the value range.
#pragma once

#include <QImage>
#include <QString>

#include "shell/netcdf/time_depth_reader.h"

namespace kovalin {

// Layout of the image (pixels).
struct PngLayout {
  int width = 1000, height = 700;
  int left = 90, right = 190, top = 50, bottom = 70;  // margins around the field
};


// Draws the table (all its year lines) under the title `name`.
QImage depth_time_png(const TimeDepthTable& t, const QString& name, const PngLayout& l = {});

// Pixel rectangle of the field's cell of year `year` (1..) and row `row` (1..).
QRect png_cell(const TimeDepthTable& t, int year, int row, const PngLayout& l = {});

}  // namespace kovalin
