// Chemical equilibrium of one compartment: speciation of the major ions and
// their ion pairs, the carbonate system at the soil-air CO2 pressure, calcite,
// gypsum and gibbsite, Davies activities, cation exchange, EC, SAR and ESP.
#pragma once

#include "core/constants.h"
#include "model/chemistry/exchange.h"
#include "model/process_model.h"

namespace kovalin {

// Everything CHEM2 reads and writes for one compartment, in the caller's
// units. Solution amounts in mmol/L of soil water; exchangeable amounts and
// CEC in meq/kg of soil.
struct ChemNode {
  double CACO = 0;   // calcite (mmol per litre of soil)
  double CASO = 0;   // gypsum (mmol per litre of soil)
  double ALOX = 0;   // gibbsite pool of the compartment (mol per m2)
  double PH = 7;     // pH (not used as a start value; result of the bisection)
  double BD = 0;     // bulk density (kg/dm3)
  double TAL = 0, TCA = 0, TMG = 0, TNA = 0, TK = 0, TCL = 0, TSO4 = 0;  // totals (mmol/L)
  double THCO3 = 0, TCO3 = 0;  // bicarbonate and carbonate, free plus paired (mmol/L)
  double BALION = 0;  // balancing ion, charge 1, positive = anion (mmol/L)
  double TH = 0;      // free H (mmol/L)
  double TOH = 0;     // OH, free plus bound in hydroxo complexes (mmol/L)
  double THETA = 0;   // water content (volumetric)
  double EC = 0;      // electrical conductivity
  double SAR = 0;     // sodium adsorption ratio (mmol/L)^0.5
  double XCA = 0, XMG = 0, XNA = 0, XK = 0, XH = 0, XAL = 0;  // exchangeable (meq/kg)
  double CEC = 0;     // cation-exchange capacity (meq/kg)
  double ESP = 0;     // exchangeable sodium percentage
  Selectivity K{};    // selectivity coefficients SC1..SC15 (activity based)
  double DELGIBB = 0, DELGYP = 0, DECALCITE = 0;  // change of the solids (mmol per litre of soil)
  double PCO2 = 0;    // soil-air CO2 partial pressure (atm)
  int NN1 = 0;        // 0 exchange step, 1 calibrate K, 2 exchanger from solution
  double OSPOT = 0;   // osmotic potential (carried, not computed)
  bool TRACE = false; // trace flag (carried)
  double DELCO2 = 0;  // CO2 taken up (+) or given off by the solution (mmol per litre of soil)
  int N1PRT = 0;      // 0 at the first step of the year: BALION balances the node
  double ISS = 0;     // ionic strength of the last speciation (mol/L)
};

// Which species of the solution and exchanger arrays a chemistry node holds
// in which member: the one map for every copy between species arrays and a
// ChemNode.
struct SpeciesField {
  int species;              // species number (SP_CA ...)
  double ChemNode::*field;  // member of ChemNode
};
inline constexpr SpeciesField CHEM_SOLUTION_FIELDS[] = {
    {SP_AL, &ChemNode::TAL},     {SP_CA, &ChemNode::TCA},         {SP_MG, &ChemNode::TMG},
    {SP_NA, &ChemNode::TNA},     {SP_K, &ChemNode::TK},           {SP_CL, &ChemNode::TCL},
    {SP_SO4, &ChemNode::TSO4},   {SP_HCO3, &ChemNode::THCO3},     {SP_CO3, &ChemNode::TCO3},
    {SP_BALION, &ChemNode::BALION}, {SP_H, &ChemNode::TH},        {SP_OH, &ChemNode::TOH},
};
inline constexpr SpeciesField CHEM_EXCHANGE_FIELDS[] = {
    {SP_CA, &ChemNode::XCA}, {SP_MG, &ChemNode::XMG}, {SP_NA, &ChemNode::XNA},
    {SP_K, &ChemNode::XK},   {SP_H, &ChemNode::XH},   {SP_AL, &ChemNode::XAL},
};

// Working state of one speciation, in mol per litre of solution; exchanger
// in eq/kg of soil.
struct ChemSolution {
  double TCA = 0, TMG = 0, TNA = 0, TK = 0, TAL = 0, TCL = 0, TSO4 = 0;
  double THCO3 = 0, TCO3 = 0, TH = 0, TOH = 0, BALION = 0;
  double CACO = 0, CASO = 0, ALOX = 0;  // solids (mol per litre of solution)
  Exchanger X;                          // eq/kg
};

// Free ions, ion pairs and activity coefficients of one speciation (mol/L).
struct ChemSpecies {
  double CA = 0, MG = 0, NA = 0, K = 0, AL = 0, H = 0;
  double CL = 0, SO4 = 0, HCO3 = 0, CO3 = 0, OH = 0;
  double CACO3 = 0, CAHCO3 = 0, CAOH = 0, CASO4 = 0;
  double MGCO3 = 0, MGHCO3 = 0, MGOH = 0, MGSO4 = 0;
  double NASO4 = 0, NACO3 = 0, KSO4 = 0;
  double ALOH = 0, ALOH2 = 0, ALOH4 = 0;
  double G1 = 1, G2 = 1, G3 = 1;  // activity coefficients of charge 1, 2, 3
};

// Equilibrates one compartment at TEMPERATURE (°C). SP1 and SP2 are the
// gypsum and calcite solubility products as the caller holds them; the
// values used are those of TEMPERATURE, after the constants are adapted
// (a caller's value may belong to the previous node's temperature).
void CHEM2(ProcessModel& pm, ChemNode& c, double SP1, double SP2, double TEMPERATURE);

// Speciation at a given pH (20 fixed passes): carbonate from PCO2, calcite,
// gypsum and gibbsite, ion pairs, aluminium hydrolysis, exchange. s holds
// the totals, solids and exchanger (updated), sp receives the species. K are
// the activity-based selectivity coefficients; KC receives the
// concentration-based ones of the last pass (with NN1 = 1 those calibrated
// from the solution and exchanger). ISS is the ionic strength (in: previous,
// out: last pass).
void EQUILCHM2(ProcessModel& pm, ChemSolution& s, ChemSpecies& sp, const Selectivity& K,
               Selectivity& KC, double PH, double PCO2, double THETA, double BD, int NN1,
               double& ISS);

// Factor f_n with K_n (activities) = KC_n (concentrations) * f_n for the
// Gapon pair n, from the activity coefficients of charge 1, 2 and 3.
double selectivity_activity_factor(int n, double G1, double G2, double G3);

// Davies activity coefficient of an ion of charge Z at ionic strength ISS.
double ACT(double Z, double ISS);

// Electrical conductivity from the totals and free ions (without the factor 100).
double ECII(const ChemSolution& s, const ChemSpecies& sp);

// Node i on the current arrays, as the daily loop equilibrates it.
void equilibrate_node(ProcessModel& pm, int i);
// Nodes first..last on the current arrays, with the same results, arrays,
// messages and traces as equilibrate_node on each node in turn; the nodes
// are equilibrated side by side, several at a time.
void equilibrate_nodes(ProcessModel& pm, int first, int last);
// Node i on the start arrays, as the year initialisation equilibrates it.
void equilibrate_start_node(ProcessModel& pm, int i);
// A water application's solution (species 1..12 of conc, mmol/L) with the
// atmosphere at pco2 (atm), from pH 7, without solids or exchange; updates
// conc and returns the pH.
double equilibrate_water(ProcessModel& pm, RMM& conc, double pco2, double temperature);

}  // namespace kovalin
