// Weathering indices of a compartment from its locked elements, calcite and
// gypsum, against its initial state; the reserve in bases in cmol(+)/kg.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "model/datarec.h"
#include "shell/between_years/weathering_indices.h"

namespace kovalin {
namespace {

class WeatheringIndicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (DATAREC* d : {init.get(), now.get()}) {
      d->NOLAYERS = 3;
      d->DLZ = 50;
      for (int j = 1; j <= 3; ++j) {
        d->RHO[j] = 1.5;
        d->AW[j] = 0.3;
        // A feldspar-rich parent material with some calcite and gypsum (mol/m2, kg/m2).
        d->WE.WE_ALPOOL[j] = 3, d->WE.WE_NAPOOL[j] = 1, d->WE.WE_KPOOL[j] = 0.8;
        d->WE.WE_CAPOOL[j] = 0.6, d->WE.WE_MGPOOL[j] = 0.4;
        d->CALCITEA[j] = 2, d->GYPA[j] = 0.5;
      }
    }
  }
  std::unique_ptr<DATAREC> init = std::make_unique<DATAREC>();
  std::unique_ptr<DATAREC> now = std::make_unique<DATAREC>();
  WeatheringIndices wi;
};

TEST_F(WeatheringIndicesTest, UnweatheredAndFullyWeatheredMaterial) {
  WEATHERINGINDICES(*init, *now, wi);
  // Unweathered: the state equals the initial state.
  for (int j = 1; j <= 3; ++j) EXPECT_NEAR(wi.WI[j], 1.0, 1e-15) << j;
  EXPECT_GT(wi.CIA[1], 0);
  EXPECT_LT(wi.CIA[1], wi.CIW[1]);  // potassium counts against CIA only
  // Compartment 2 keeps only its aluminium (kaolinite-like residue) and
  // compartment 3 holds it all as gibbsite: CIA, CIW, CPA and PIA of 100 and
  // index B of 0, as for a completely weathered material (Nesbitt and Young
  // (1982), Nature 299, 715-717).
  for (int j : {2, 3}) {
    now->WE.WE_NAPOOL[j] = now->WE.WE_KPOOL[j] = now->WE.WE_CAPOOL[j] = 0;
    now->CALCITEA[j] = now->GYPA[j] = 0;
  }
  now->WE.GIBBSITEPOOL[3] = now->WE.WE_ALPOOL[3];
  now->WE.WE_ALPOOL[3] = 0;
  WEATHERINGINDICES(*init, *now, wi);
  for (int j : {2, 3}) {
    for (const PROFILE* p : {&wi.CIA, &wi.CIW, &wi.CPA, &wi.PIA}) EXPECT_NEAR((*p)[j], 100, 1e-9) << j;
    EXPECT_NEAR(wi.INDEXB[j], 0, 1e-12) << j;
    EXPECT_GT(wi.WI[j], 1e9) << j;
  }
  EXPECT_EQ(wi.CIA[2], wi.CIA[3]);  // gibbsite counts with the locked aluminium
}

TEST_F(WeatheringIndicesTest, ZeroOxidesCountAsOneTrillionth) {
  for (DATAREC* d : {init.get(), now.get()}) {
    d->WE = WEATHERINGREC{};
    d->CALCITEA.fill(0), d->GYPA.fill(0);
  }
  WEATHERINGINDICES(*init, *now, wi);
  // Four oxides of 1e-12 each.
  EXPECT_NEAR(wi.CIA[1], 25, 1e-12);
  EXPECT_NEAR(wi.CIW[1], 100.0 / 3, 1e-12);
  EXPECT_NEAR(wi.CPA[1], 50, 1e-12);
  EXPECT_NEAR(wi.INDEXB[1], 0.75, 1e-12);
  EXPECT_EQ(wi.PIA[1], 0);
  EXPECT_NEAR(wi.WI[1], 1, 1e-12);
  EXPECT_EQ(wi.AL2O3INIT[1], 1e-12);
  EXPECT_EQ(wi.CAOINIT[1], 1e-12);
  EXPECT_EQ(wi.NA2OINIT[1], 1e-12);
  EXPECT_TRUE(std::isfinite(wi.TRB[1]));
}

TEST_F(WeatheringIndicesTest, CalciteDissolutionRaisesCiaAndCiwAndLeavesIndexBAlone) {
  WEATHERINGINDICES(*init, *now, wi);
  const WeatheringIndices before = wi;
  now->CALCITEA[2] = 0.5;  // 1.5 kg/m2 of calcite dissolved
  WEATHERINGINDICES(*init, *now, wi);
  EXPECT_GT(wi.CIA[2], before.CIA[2]);
  EXPECT_GT(wi.CIW[2], before.CIW[2]);
  EXPECT_GT(wi.PIA[2], before.PIA[2]);
  EXPECT_GT(wi.WI[2], 1);
  EXPECT_EQ(wi.INDEXB[2], before.INDEXB[2]);  // silicate calcium only
  EXPECT_EQ(wi.CPA[2], before.CPA[2]);
  EXPECT_LT(wi.TRB[2], before.TRB[2]);
  EXPECT_EQ(wi.CIA[1], before.CIA[1]);
  // Precipitated calcite lowers them.
  now->CALCITEA[2] = 4;
  WEATHERINGINDICES(*init, *now, wi);
  EXPECT_LT(wi.CIA[2], before.CIA[2]);
  EXPECT_LT(wi.CIW[2], before.CIW[2]);
  EXPECT_EQ(wi.INDEXB[2], before.INDEXB[2]);
}

TEST_F(WeatheringIndicesTest, ReserveInBasesCountsLockedExchangeableAndOrganicCations) {
  DATAREC& d = *now;
  d.WE = WEATHERINGREC{};
  d.CALCITEA.fill(0), d.GYPA.fill(0);
  d.WE.WE_NAPOOL[1] = 1.5;  // mol/m2 in 1.5 kg/dm3 x 50 mm = 75 kg/m2 of soil: 2 cmol(+)/kg
  d.AXSE[1][1] = 20;        // exchangeable Ca, meq/kg: 2 cmol(+)/kg
  d.CHEMHUMPOOL[4][1] = 25; // organically bound K, mmol/m2 over 50 mm (valence 1): 0.05
  WEATHERINGINDICES(*init, d, wi);
  EXPECT_NEAR(wi.TRB[1], 2 + 2 + 0.05, 1e-9);
}

}  // namespace
}  // namespace kovalin
