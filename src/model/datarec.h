// The record DATAREC: the complete state of one profile and its settings for
// one simulated year, plus the carbon, weathering and supersede records.
// Profiles are indexed by compartment 1..NOLAYERS (compartment k is node k+1
// inside the process model).
#pragma once

#include <array>
#include <string>

#include "core/constants.h"

namespace kovalin {

// General carbon-turnover data (from the initial carbon-turnover file).
struct ROTHCGENREC {
  std::array<double, 6> GENPOOLPERCS{};  // 1..5: initial % of DPM, RPM, BIO, HUM, IOM
  double GENGRASRDEPTH = 0;  // max rooting depth (mm) grassscrub
  double GENDECIRDEPTH = 0;  // deciduouswood
  double GENCONIRDEPTH = 0;  // coniferouswood
  double GENAGRIRDEPTH = 0;  // agriculture
  MONTHLY GENGRASPLANT{}, GENGRASMAN{};  // % per month of plant and manure input
  MONTHLY GENDECIPLANT{}, GENDECIMAN{};
  MONTHLY GENCONIPLANT{}, GENCONIMAN{};
  MONTHLY GENRESIPLANT{}, GENRESIMAN{};  // not used by the turnover
  MONTHLY GENAGRIPLANT{}, GENAGRIMAN{};
  bool operator==(const ROTHCGENREC&) const = default;
};

// Carbon-turnover state. In DATAREC profiles are by compartment and the
// litter layer has its own fields; the process model's copy uses node
// numbering with the litter layer in node 1.
struct ROTHCREC {
  MONTHLY RAINFALL{};              // mm per month
  MONTHLY EVAPOPAN{};              // mm per month
  MONTHLY SOILCOVER{};             // crop cover of the month
  MONTHLY RDEPTH{};                // rooting depth of the month (mm)
  MONTHLY TOTALACCTSMD{};          // profile moisture deficit (mm, <= 0)
  MONTHLY TOTALPLANTRESIDUESIN{};  // % of annual plant input per month
  MONTHLY TOTALMANUREIN{};         // % of annual manure input per month
  std::array<PROFILE, 13> TEMPERATURES{};     // [month][node] sum of temperatures
  std::array<PROFILE, 13> PLANTRESIDUESIN{};  // [month][node] ton C/ha per month
  std::array<PROFILE, 13> MANUREIN{};         // [month][node]
  PROFILE CLAYPERC{};      // clay % of the mineral fraction
  PROFILE FRACMANUREIN{};  // share of manure input per node
  PROFILE FRACPLANTIN{};   // share of endo-organic plant input per node
  PROFILE X2{};            // product of rate modifiers of the day
  PROFILE X3{};            // pool-weighted forced rate modifier
  double DPM2RPM = 0;
  double THICKNESSLAYER = 0;  // mm
  double FRECTOLITTER = 0, FRENDOLITTER = 0;
  double PLANTRESSUM = 0, MANURESUM = 0;  // ton C/ha per year
  double TOTALMAXTSMD = 0;                // mm, <= 0
  PROFILE DPMPOOL{}, RPMPOOL{}, BIOPOOL{}, HUMPOOL{}, IOMPOOL{}, CO2POOL{};  // ton C/ha
  PROFILE ACCTSMD{};  // moisture deficit (mm, <= 0)
  PROFILE PCO2{};     // soil-air CO2 (bar); PCO2_R in the process model
  PROFILE DPMXPOOL{}, RPMXPOOL{}, BIOXPOOL{}, HUMXPOOL{}, IOMXPOOL{}, CO2XPOOL{};
  double ECTODPMPOOL = 0, ECTORPMPOOL = 0, ECTOBIOPOOL = 0, ECTOHUMPOOL = 0,
         ECTOIOMPOOL = 0, ECTOCO2POOL = 0;
  double ECTODPMXPOOL = 0, ECTORPMXPOOL = 0, ECTOBIOXPOOL = 0, ECTOHUMXPOOL = 0,
         ECTOIOMXPOOL = 0;
  std::string VEGETATIE;  // at most 15 characters in DATAREC
  bool operator==(const ROTHCREC&) const = default;
};

// Mineral rate parameters and names.
struct WEATHERINGGENREC {
  std::array<std::array<double, NRMINERALS + 1>, NRPARAMS + 1> MINDISPAR{};  // [p][m]
  std::array<std::string, NRMINERALS + 1> MINNAMES{};                        // 1..16
  bool operator==(const WEATHERINGGENREC&) const = default;
};

// Mineral and element pools per compartment (mol, MINPOOLS in kg), per m2.
struct WEATHERINGREC {
  PROFILE GIBBSITEPOOL{};
  PROFILE WE_CAPOOL{}, WE_MGPOOL{}, WE_KPOOL{}, WE_NAPOOL{}, WE_SIPOOL{},
      WE_FEPOOL{}, WE_ALPOOL{};
  PROFILE WE_FEPEDOGENIC{}, WE_SIPEDOGENIC{};
  std::array<PROFILE, NRMINERALS + 1> MINPOOLS{};  // [mineral][compartment] kg
  bool operator==(const WEATHERINGREC&) const = default;
};

struct DATAREC {
  // Run, calendar and output settings.
  int IDATE = 0, DAY1 = 0, CUMT1 = 0, NYC = 0, NOLAYERS = 0, BBC = 0, IFLOW = 0,
      IFILE = 0, UNITS = 0, R54 = 0, PRNTOP2 = 0, PRINT2 = 0, NPRINT = 0,
      PRNTAB = 0, INITFLG = 0, ND1 = 0, ND2 = 0, ND3 = 0, ND4 = 0, NDUM = 0,
      KLPLT = 0, NCROP = 0, NN1 = 0, ITERCH = 0, IFR = 0, ICULT = 0,
      NIRRIG = 0, CH_IRR_FLAG = 0, NWEEK = 0, PRIOR = 0;

  // Physical and site parameters.
  double DELM = 0, PDEPTH = 0, DLZ = 0, ABBPOT = 0, THETA1 = 0, FWBTC = 0;
  double BCAM1 = 0, AEV1 = 0, CMAT1 = 0, HMAT1 = 0, RP1 = 0, ALAMB1 = 0,
         RHO1 = 0, PARDEN1 = 0;
  double ADDFC = 0, ADDTH = 0;
  double RHOS2 = 0, RHOS1 = 0, RHOS3 = 0;
  double CELLW = 0, DIFO = 0, ROCN2 = 0, ROSLOPE = 0, HDRY = 0, HLOW = 0,
         AK2 = 0, RRES = 0, DUM = 0, NSUM = 0, UNFROZEN = 0,
         WATERTABLEDEPTH = 0, SLOPE = 0, UPSLOPEBEARING = 0,
         DOWNWINDBEARING = 0, LATITUDE = 0;

  // Soil profiles (by compartment).
  PROFILE CLAY{}, SILT{}, SAND{}, OC{}, AW{}, AH{}, RDF{}, ATEM{}, AAEV{},
      ABCAM{}, RHO{}, CMATCH{}, HMATCH{}, RP{}, LAMBDA{}, APH{}, W{}, FC{}, D{},
      CHARGE{};
  PROFILE SC1{}, SC2{}, SC3{}, SC4{}, SC5{}, SC6{}, SC7{}, SC8{}, SC9{}, SC10{},
      SC11{}, SC12{}, SC13{}, SC14{}, SC15{};
  PROFILE APCO2{}, OLDCALCITEA{}, CALCITEA{}, OLDGYPA{}, GYPA{}, ACEC{},
      ACEC_OC{}, ACEC_CLAY{}, ALKALINITY{}, BS{}, CO3{}, HCO3{}, EC{}, SAR{},
      ESP{}, ET{}, PH{}, FLUX{}, DISSOLVEDCATEQ{}, DELGIBB{}, DELGYP{},
      DECALCITE{}, DELCO2{}, OSPOT{}, PARDEN{}, POROSITY{}, CLAYDISPIND{},
      TEM{}, TEMPGEM{}, KLEI2{}, SILT2{}, ZAND2{}, VOLPERCCLAY{}, DOC{},
      DOCPERC{}, CLAYM{}, SILTM{}, SANDM{}, FINESANDM{}, OCM{}, CLAYFRCEC{},
      OCFRCEC{}, FACCEC{}, FACCEC_OC{}, CEC_EMPIRICAL{}, STONEPERC{}, SUM21{},
      MM21{};

  // Chemistry per compartment.
  std::array<std::string, MAXK + 1> KNAMES{};                   // 1..33
  std::array<std::array<double, 3>, MAXK + 1> KVALUES{};        // [b][1..2]
  std::array<double, MAXK + 1> KVALUE{};                        // in use
  std::array<std::array<double, 51>, MAXK + 1> KVALUETABLE{};   // [b][T+10], T = -10..40
  RMM CMINER{};
  IPROFILE MODRET{};
  SPECIES_PROFILE SEA{}, AXSE{}, AXSE_OC{}, AXSE_CLAY{};        // [species][compartment]
  // [species][compartment 0..202]; index 0 is the litter layer.
  SPECIES_PROFILE CHEMDPMPOOL{}, CHEMRPMPOOL{}, CHEMBIOPOOL{}, CHEMHUMPOOL{},
      CHEMIOMPOOL{}, CHEMCO2POOL{};

  // Crop, cultivation, fertiliser and water schedules.
  std::array<int, MAXNOCROPS + 1> IGROWTH{}, ICUT{}, RTYPE{}, PDAY{}, ESTART{},
      RDFDAY{}, ESTOP{}, DAYHAR{};
  std::array<double, MAXNOCROPS + 1> RDEP{}, AK1{}, PANFAC{};
  std::array<int, MAXNOCHEMAPP + 1> DFER{}, INCOR{};
  std::array<std::array<double, MAXNOCHEMAPP + 1>, MAXCHEM + 1> FER{};  // [species][application]
  std::array<int, MAXNOCULTIV + 1> DCULT{};
  std::array<double, MAXNOCULTIV + 1> CULTDEP{};
  std::array<double, MAXNOPRINTS + 1> FRAC1PRINT{};  // fraction of the day
  std::array<int, MAXNOPRINTS + 1> PRTIME{};         // day or date
  std::array<int, MAXNOIRRIG + 1> AIRRBG{};
  std::array<double, MAXNOIRRIG + 1> IRRIGA{}, IRATEA{}, FRAC1{};
  std::array<std::array<double, MAXNOIRRIG + 1>, MAXCHEM + 1> ARSE{};  // [species][application]

  // Weekly weather and water table, 1..53.
  std::array<double, MAXNOWEEKS + 1> PAN{}, WTDEP{}, AVETEM{}, AMP{};

  // Text and embedded records.
  std::array<std::string, NTBLOCK + 1> TBLOCK{};  // 1..133, at most 153 characters each
  ROTHCGENREC ROTHCGEN;
  ROTHCREC ROTHC;
  WEATHERINGGENREC WEGEN;
  WEATHERINGREC WE;
  bool FIRSTYEAR = false;
  BPROFILE VGNMEASURED{};
  bool operator==(const DATAREC&) const = default;
};

// Settings kept over a continuation (single instance KEEP).
struct SUPERSEDE {
  std::array<double, 6> GENPOOLPERCS{};
  double GENGRASRDEPTH = 0, GENDECIRDEPTH = 0, GENCONIRDEPTH = 0, GENAGRIRDEPTH = 0;
  MONTHLY GENGRASPLANT{}, GENGRASMAN{}, GENDECIPLANT{}, GENDECIMAN{},
      GENCONIPLANT{}, GENCONIMAN{}, GENRESIPLANT{}, GENRESIMAN{},
      GENAGRIPLANT{}, GENAGRIMAN{};
  int NCROP = 0, ICULT = 0;
  std::array<int, MAXNOCROPS + 1> IGROWTH{}, ICUT{}, RTYPE{}, PDAY{}, ESTART{},
      RDFDAY{}, ESTOP{}, DAYHAR{};
  std::array<double, MAXNOCROPS + 1> RDEP{}, AK1{}, PANFAC{};
  std::array<int, MAXNOCULTIV + 1> DCULT{};
  std::array<double, MAXNOCULTIV + 1> CULTDEP{};
};

}  // namespace kovalin
