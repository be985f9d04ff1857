#include "ui/screen_variables.h"

#include <cmath>
#include <limits>

#include "model/process_model.h"
#include "shell/between_years/radiocarbon_decay.h"
#include "shell/between_years/weathering_indices.h"

namespace kovalin {

const std::array<std::string, NSCREENVARIABLES + 1>& screen_variable_names() {
  static const std::array<std::string, NSCREENVARIABLES + 1> names = {
      "",
      "Alkalinity (mmol- per l)",
      "Base Saturation (%)",
      "Ca-exch (mmol+ per kg soil)",
      "Calcite (mass fraction)",
      "Ca-solution (mmol per l)",
      "Cl- (mmol per l)",
      "CO3-- (mmol per l)",
      "Diss. Ca+Mg+Na+K (mmol+ per l)",
      "EC (mS per m)",
      "ESP (%)",
      "ET (mm)",
      "CEC (mmol+ per kg soil)",
      "Flux (mm)",
      "Gypsum (mass fraction)",
      "HCO3- (mmol per l)",
      "K-exch (mmol+ per kg soil)",
      "K-solution (mmol per l)",
      "Mg-exch (mmol+ per kg soil)",
      "Mg-solution (mmol per l)",
      "Na-exch (mmol+ per kg soil)",
      "Na-solution (mmol per l)",
      "pH    (-log mol per l)",
      "Potential (kPa)",
      "Roots (fraction of total)",
      "SAR  (-)",
      "SO4-- (mmol per l)",
      "Theta (cm.3 per cm.3)",
      "RHO (kg per dm.3)",
      "Clay (mass% fine earth)",
      "Silt (mass% fine earth)",
      "Sand (mass% fine earth)",
      "OC (mass% solid fraction)",
      "Porosity (volume fraction)",
      "Clay (volume%)",
      "ClayDispersionIndicator (-)",
      "Temperature (oC)",
      "DecomposablePlantMaterial (ton per ha)",
      "ResistantPlantMaterial (ton per ha)",
      "Biomass (ton per ha)",
      "Humus (ton per ha)",
      "InertOrganicMatter (ton per ha)",
      "pCO2 (bar)",
      "Al-exch (mmol+ per kg soil)",
      "Gibbsite (mol per m2)",
      "Al-solution (mmol per l)",
      "delta14C(ppt)",
      "age(14C years before simulation year)",
      "CIA (% Corvane+Feldro 1982)",
      "IndexB (- Talsen+Corvane 1981)",
      "CIW (% Pirelle 1988)",
      "PIA (% GlaudenEtAl 1995)",
      "WI (- SorvikEtAl 1991)",
      "Fk-DPM (- 14CpermilOverC in DPM)",
      "Fk-RPM (- 14CpermilOverC in RPM)",
      "Fk-BIO (- 14CpermilOverC in BIO)",
      "Fk-HUM (- 14CpermilOverC in HUM)",
      "Fk-IOM (- 14CpermilOverC in IOM)",
      "CPA (% HendraveEtAl 2011)",
      "PlantAvailableWater(-)",
      "Ca-in-minerals (mol per m2)",
      "Mg-in-minerals (mol per m2)",
      "Na-in-minerals (mol per m2)",
      "K-in-minerals (mol per m2)",
      "Fe-in-minerals (mol per m2)",
      "Si-in-minerals (mol per m2)",
      "Al-in-minerals (mol per m2)",
      "Albite (kg NaAlSi3O8 per m2)",
      "K-feldspar (kg KAlSi3O8 per m2)",
      "Muscovite (kg KAl3Si3O10(OH)2 per m2)",
      "Biotite (kg KMg1.5Fe1.5AlSi3O10(OH)2 per m2)",
      "Quartz (kg SiO2 per m2)",
      "ChloriteAsClinochlore (kg Mg5Al2Si3O10 (OH)8 per m2) ",
      "Anorthite (kg CaAl2Si2O8 per m2)",
      "Fosterite (kg Mg2SiO4 per m2)",
      "AugiteAsOrthoferrosilite (kg FeSiO3 per m2)",
      "Kaolinite (kg Al2Si2O5(OH)4 per m2)",
      "Illite (kg Si3.4O10(OH)2Mg0.02Al2.38Ca0.01K0.44 per m2)",
      "MontmorilloniteAverageComposition (kg Si4O10(OH)2Mg0.33Al1.67Ca0.04125Mg0.04125K0.0825Na0.0825 per m2)",
      "Hornblende (kg Ca2Mg4AlSi6.7AlO22.4 per m2)",
      "Fayalite (kg Fe2SiO4 per m2)",
      "pH-H2O_lab (-log mol per l)",
      "Amorphite (kg per m2)",
      "Otherite (kg per m2)",
      "TotalReserveOfBases (cmol+ per kg soil)",
      "RateModifierMoistureTemperature (-)",
      "RateModifierGeochemistry (-)",
      "Pedogenic-Fe (mol per m2)",
      "Pedogenic-Si (mol per m2)",
  };
  return names;
}

int screen_variable_number(const std::string& name) {
  const auto& n = screen_variable_names();
  for (int k = 1; k <= NSCREENVARIABLES; ++k)
    if (n[k] == name) return k;
  return 0;
}

std::string units_text(const std::string& name) {
  const size_t p = name.find('(');
  return p == std::string::npos ? std::string() : name.substr(p);
}

std::string blank_free_name(const std::string& name) {
  std::string s;
  for (char c : name)
    if (c != ' ') s += c;
  return s;
}

ValueRange default_range(int k) {
  struct Entry {
    int from, to;
    double min, max;
  };
  static const Entry table[] = {
      {3, 3, 0, 50},      {4, 4, 0, 0.5},    {5, 7, 0, 10},     {9, 9, 0, 5},
      {11, 11, 0, 10},    {13, 13, -20, 20}, {14, 14, 0, 0.5},  {15, 15, 0, 10},
      {17, 17, 0, 10},    {19, 19, 0, 10},   {21, 21, 0, 10},   {16, 16, 0, 50},
      {18, 18, 0, 50},    {20, 20, 0, 50},   {22, 22, 3, 10},   {23, 23, -100, 0},
      {24, 25, 0, 1},     {26, 26, 0, 10},   {27, 27, 0, 0.6},  {28, 28, 0.5, 2},
      {29, 29, 0, 40},    {34, 34, 0, 40},   {30, 31, 0, 70},   {32, 32, 0, 2},
      {33, 33, 0.1, 0.6}, {35, 35, 0, 1},    {36, 36, -5, 25},  {37, 37, 0, 0.5},
      {39, 40, 0, 0.5},   {38, 38, 0, 5},    {41, 41, 0, 5},    {42, 42, 0, 0.02},
      {43, 43, 0, 50},    {46, 46, 0, 50},   {45, 45, 0, 10},   {47, 47, 0, 500},
      {49, 49, 0, 1},     {52, 57, 0, 2},    {59, 59, 0, 0.6},  {60, 64, 0, 500},
      {65, 65, 0, 700},   {66, 66, 0, 500},  {67, 71, 0, 75},   {72, 72, 0, 150},
      {76, 78, 0, 150},   {73, 75, 0, 75},   {79, 80, 0, 75},   {82, 83, 0, 75},
      {81, 81, 3, 10},    {84, 84, 0, 500},  {85, 85, 0, 5},    {86, 86, 0, 3}};
  for (const Entry& e : table)
    if (k >= e.from && k <= e.to) return {e.min, e.max};
  return {0, 100};
}

namespace {

// Texture of the mineral fine earth (clay, silt, sand %) and the derived
// porosity and clay volume, as the yearly files give them.
struct FineEarth {
  double clay = 0, silt = 0, sand = 0, porosity = 0, volclay = 0;
};

FineEarth fine_earth(const DATAREC& d, int j) {
  FineEarth f;
  const double k1 = d.CLAY[j], s1 = d.SILT[j];
  const double z1 = 100 - 1.7 * d.OC[j] - d.SILT[j] - d.CLAY[j];
  const double t = k1 + s1 + z1;
  if (t != 0) {
    f.clay = 100 * k1 / t;
    f.silt = 100 * s1 / t;
    f.sand = 100 * z1 / t;
  }
  const double y1 = d.RHOS3 != 0 ? 1.7 * d.OC[j] / d.RHOS3 : 0;
  const double y2 = d.RHOS1 != 0 ? s1 / d.RHOS1 : 0;
  const double y3 = d.RHOS2 != 0 ? k1 / d.RHOS2 : 0;
  const double y4 = d.RHOS1 != 0 ? z1 / d.RHOS1 : 0;
  const double sy = y1 + y2 + y3 + y4;
  if (sy != 0) {
    const double parden = 100 / sy;
    f.porosity = (100 - d.STONEPERC[j]) / 100 * (1 - d.RHO[j] / parden);
    f.volclay = (100 - f.porosity) * y3 / sy;
  }
  return f;
}

double mass_fraction(double amount, const DATAREC& d, int j) {
  const double mass = d.RHO[j] * d.DLZ;
  return mass != 0 ? amount / mass : 0;
}

// Water held between 101.9744 cm and 16161.85781 cm suction on the van
// Genuchten curve of the compartment's node.
double plant_available_water(const ProcessModel& pm, int j) {
  const int node = j + 1;
  const double al = pm.hyd.VGNAL[node], en = pm.hyd.VGNEN[node];
  const double ts = pm.hyd.VGNTS[node], tr = pm.hyd.VGNTR[node];
  if (en <= 0) return 0;
  const double m = 1 - 1 / en;
  auto theta = [&](double h) { return tr + (ts - tr) / std::pow(1 + std::pow(al * h, en), m); };
  return theta(101.9744) - theta(16161.85781);
}

}  // namespace

double screen_value(const ScreenSource& s, int k, int j) {
  const DATAREC& d = *s.out;
  const ROTHCREC& c = d.ROTHC;
  const WEATHERINGREC& we = d.WE;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  switch (k) {
    case 1: return d.ALKALINITY[j];
    case 2: return d.BS[j];
    case 3: return d.AXSE[1][j];
    case 4: return mass_fraction(d.CALCITEA[j], d, j);
    case 5: return d.SEA[1][j];
    case 6: return d.SEA[5][j];
    case 7: return d.CO3[j];
    case 8: return d.DISSOLVEDCATEQ[j];
    case 9: return d.EC[j];
    case 10: return d.ESP[j];
    case 11: return d.ET[j];
    case 12: return d.ACEC[j];
    case 13: return d.FLUX[j];
    case 14: return mass_fraction(d.GYPA[j], d, j);
    case 15: return d.HCO3[j];
    case 16: return d.AXSE[4][j];
    case 17: return d.SEA[4][j];
    case 18: return d.AXSE[2][j];
    case 19: return d.SEA[2][j];
    case 20: return d.AXSE[3][j];
    case 21: return d.SEA[3][j];
    case 22: return d.PH[j];
    case 23: return d.AH[j];
    case 24: return d.RDF[j];
    case 25: return d.SAR[j];
    case 26: return d.SEA[6][j];
    case 27: return d.AW[j];
    case 28: return d.RHO[j];
    case 29: return fine_earth(d, j).clay;
    case 30: return fine_earth(d, j).silt;
    case 31: return fine_earth(d, j).sand;
    case 32: return d.OC[j];
    case 33: return fine_earth(d, j).porosity;
    case 34: return fine_earth(d, j).volclay;
    case 35: return d.CLAYDISPIND[j];
    case 36: return d.TEMPGEM[j];
    case 37: return c.DPMPOOL[j];
    case 38: return c.RPMPOOL[j];
    case 39: return c.BIOPOOL[j];
    case 40: return c.HUMPOOL[j];
    case 41: return c.IOMPOOL[j];
    case 42: return d.APCO2[j];
    case 43: return d.AXSE[12][j];
    case 44: return we.GIBBSITEPOOL[j];
    case 45: return d.SEA[12][j];
    case 46: return compartment_radiocarbon(c, j, s.YEARAD).delta;
    case 47: return compartment_radiocarbon(c, j, s.YEARAD).age;
    case 48: return s.INDICES ? s.INDICES->CIA[j] : nan;
    case 49: return s.INDICES ? s.INDICES->INDEXB[j] : nan;
    case 50: return s.INDICES ? s.INDICES->CIW[j] : nan;
    case 51: return s.INDICES ? s.INDICES->PIA[j] : nan;
    case 52: return s.INDICES ? s.INDICES->WI[j] : nan;
    case 58: return s.INDICES ? s.INDICES->CPA[j] : nan;
    case 84: return s.INDICES ? s.INDICES->TRB[j] : nan;
    case 53: return s.FK ? s.FK->FK_DPM[j] : 0;
    case 54: return s.FK ? s.FK->FK_RPM[j] : 0;
    case 55: return s.FK ? s.FK->FK_BIO[j] : 0;
    case 56: return s.FK ? s.FK->FK_HUM[j] : 0;
    case 57: return s.FK ? s.FK->FK_IOM[j] : 0;
    case 59: return s.pm ? plant_available_water(*s.pm, j) : 0;
    case 60: return we.WE_CAPOOL[j];
    case 61: return we.WE_MGPOOL[j];
    case 62: return we.WE_NAPOOL[j];
    case 63: return we.WE_KPOOL[j];
    case 64: return we.WE_FEPOOL[j];
    case 65: return we.WE_SIPOOL[j];
    case 66: return we.WE_ALPOOL[j];
    case 81: return s.PHLAB ? (*s.PHLAB)[j] : 0;
    case 82: return we.MINPOOLS[15][j];
    case 83: return we.MINPOOLS[16][j];
    case 85: return c.X2[j];
    case 86: return c.X3[j];
    case 87: return we.WE_FEPEDOGENIC[j];
    case 88: return we.WE_SIPEDOGENIC[j];
    default:
      if (k >= 67 && k <= 80) return we.MINPOOLS[k - 66][j];
      return nan;
  }
}

}  // namespace kovalin
