// Soil hydraulic functions of the process model: retention curve, hydraulic
// conductivity, differential water capacity, the inverse retention function,
// the pedotransfer prediction of the hydraulic parameters and the hydraulic
// tables at six potentials.
//
// Units: potentials in mm of water (negative when unsaturated), water
// contents volumetric, conductivities in mm/d. Node i uses TS, AEV, BCAM, L,
// RG, HM, KS, RP of the process model and the van Genuchten parameters in
// pm.hyd.
#pragma once

#include "model/process_model.h"

namespace kovalin {

// Water content at potential h (mm) of node i: Campbell power law, a parabola
// between the inflection point RG and saturation, potentials above HM (-2 mm)
// taken as HM, bounded to 1.5 theta_r <= theta <= TS.
double THETA(const ProcessModel& pm, int i, double h);
// The same with explicit curve parameters (TM is accepted and not used); the
// lower bound 1.5 theta_r is that of node COMPNR.
double THETA(const ProcessModel& pm, int COMPNR, double P, double G, double TS, double A,
             double B, double RL, double TM, double HM);

// The same, the power term taken from memo when its arguments are the same
// bits as last time (memo is updated otherwise): identical results, one
// dm::pow saved per repeated potential.
double THETA(const ProcessModel& pm, int i, double h, PowMemo& memo);

// Conductivity (mm/d) at potential h of node i, at the node's temperature TEM[i],
// with the water-table, profile-bottom and frozen-soil restriction factors.
double HC(const ProcessModel& pm, int i, double h);
// The same with explicit parameters and temperature T (degrees C).
double HC(const ProcessModel& pm, int COMPNR, double P, double G, double RKS, double A, double B,
          double TS, double RL, double RP, double TM, double HM, double T);

// Differential water capacity dtheta/dh (1/mm) at potential h of node i
// (derivative of the unbounded retention curve; above HM the value at HM).
double DWC(const ProcessModel& pm, int i, double h);
// The same with the power term shared through memo (as THETA above).
double DWC(const ProcessModel& pm, int i, double h, PowMemo& memo);

// dm::pow(x, y), from memo when x and y have the bits memo holds, else
// computed and kept in memo.
double pow_memo(PowMemo& memo, double x, double y);

// The curve functions over the nodes lo..hi at once (potentials h[i], results
// out[i], indices of the profile), each out[i] the bits of the single-node
// function; the powers of the nodes are computed together (pow_lanes).
// THETA and DWC take and keep the power term in memo[i] as above.
void THETA_nodes(const ProcessModel& pm, int lo, int hi, const RLL& h, RLL& out, POWMEMO_PROFILE& memo);
void DWC_nodes(const ProcessModel& pm, int lo, int hi, const RLL& h, RLL& out, POWMEMO_PROFILE& memo);
void HC_nodes(const ProcessModel& pm, int lo, int hi, const RLL& h, RLL& out);

// Potential (mm) at water content w by the inverse van Genuchten curve of node
// i. A relative saturation outside [0, 1] raises InOutError("S<0 or >1 in
// POTL()"). S = 0 gives POTL_DRY. A node without van Genuchten parameters
// (VGNAL <= 0 or VGNEN <= 1) is inverted on its own retention curve THETA.
double POTL(const ProcessModel& pm, int i, double w);
// The inverse van Genuchten curve itself (alpha in 1/cm, result in mm).
double POTL(double THETAACT, double THETARES, double THETASAT, double ALFA, double N, double M);
// Potential returned for a water content at theta_r (oven dry, -1e6 kPa), and
// the lower limit of every POTL result.
inline constexpr double POTL_DRY = -1.0e6 * 102.2;

// Pedotransfer function: TS, the van Genuchten parameters, ABCAM, BCAM, AAEV
// (kPa) and AEV of node COMPNR from clay and silt (mass %), organic carbon
// (mass %), bulk and particle density (kg/dm3). Uses the driver's measured
// parameters where DATAYEARIN->VGNMEASURED is set for the compartment.
void PREDICTVGN(ProcessModel& pm, int COMPNR, double CL, double SI, double CARBON, double RHO,
                double PARDEN);

// Retention prediction of node i: when MODRET[i] != 0, PREDICTVGN from the
// node's CLAY, SILT, OC, RHO, PARDEN, then AKS[i] = VGNKS[i] (AAEV, ABCAM and
// TS are written by PREDICTVGN). MODRET[i] = 0 changes nothing.
void RETPRED(ProcessModel& pm, int i);

// Estimates the conductivity at the matching potential of node i: PARDEN[i]
// from CLAY, OC and the densities RHOS1..3, PREDICTVGN, then
// CMATCH[i] = max(VGNKS[i], 10) mm/d at HMATCH[i] = 0 kPa.
void ESTIMATE_KATH(ProcessModel& pm, int i);
// The general form: returns KSAT, KATH (mm/d) and ATH (kPa) without storing
// them in CMATCH/HMATCH.
void ESTIMATE_KATH(ProcessModel& pm, int COMPNR, double CLAY, double SILT, double RHO, double OC,
                   double& KSAT, double& KATH, double& ATH);

// Copies the van Genuchten parameters of node 2 to node 1 and of node KK-1 to
// node KK (boundary nodes of the loader).
void copy_hydraulic_boundary_nodes(ProcessModel& pm);

// Derives L, RG, HM, TM of every node and fills the hydraulic tables
// pm.hyd.TABTHETA and pm.hyd.TABK (theta and conductivity at the six
// potentials of WATDAT_POTENTIALS).
void WATDAT(ProcessModel& pm);

}  // namespace kovalin
