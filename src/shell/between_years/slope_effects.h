// Slope and exposure of the site: how much more (or less) rain a sloping
// surface catches from the rain-bearing wind, and how much more (or less)
// solar radiation, and so potential evaporation, it receives than level
// ground.
#pragma once

namespace kovalin {

struct DATAREC;

// Yearly sum of the daily solar radiation on a surface of the given
// inclination and aspect azimuth at the given latitude (degrees), per unit of
// horizontal area. Only ratios of two results are meaningful.
double INCRAD(double INCLINATION, double ASPECT, double LATITUDE);

struct SlopeFactors {
  double SLOPEWINDFACP = 1;   // factor on precipitation
  double SLOPEWINDFACPE = 1;  // factor on potential evaporation
};

// Factors of the site from SLOPE, UPSLOPEBEARING, DOWNWINDBEARING and
// LATITUDE of the initial record.
SlopeFactors CALCSLOPEEFFECTS(const DATAREC& init);

// Slope (%) of the runoff curve number from the inclination SLOPE (degrees).
double runoff_slope(double SLOPE);

}  // namespace kovalin
