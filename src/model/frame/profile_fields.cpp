#include "model/frame/profile_fields.h"

namespace kovalin {

namespace {

#define KOVALIN_NODE(part, field) [](ProcessModel& pm) -> RLL& { return pm.part.field; }

// Same name in record and model, loaded and handed back.
#define KOVALIN_BOTH(part, field) \
  {#field, &DATAREC::field, KOVALIN_NODE(part, field), KOVALIN_NODE(part, field)}
// Loaded only.
#define KOVALIN_LOAD(part, field) {#field, &DATAREC::field, KOVALIN_NODE(part, field), nullptr}
// Handed back only.
#define KOVALIN_BACK(part, field) {#field, &DATAREC::field, nullptr, KOVALIN_NODE(part, field)}

const ProfileField kFields[] = {
    // Texture and organic carbon: the model changes them (clay migration,
    // carbon turnover) and hands them back.
    KOVALIN_BOTH(soil, CLAY), KOVALIN_BOTH(soil, SILT), KOVALIN_BOTH(soil, SAND),
    KOVALIN_BOTH(soil, OC), KOVALIN_BOTH(soil, CLAYM), KOVALIN_BOTH(soil, SILTM),
    KOVALIN_BOTH(soil, SANDM), KOVALIN_BOTH(soil, FINESANDM), KOVALIN_BOTH(soil, OCM),
    // Physical weathering counts, roots and the solution's state.
    KOVALIN_BOTH(soil, MM21), KOVALIN_BOTH(soil, SUM21), KOVALIN_BOTH(plant, RDF),
    KOVALIN_BOTH(chem, SAR), KOVALIN_BOTH(chem, PH),
    // Start values of water and temperature: the year ends with the model's
    // own water contents and temperatures.
    {"AW", &DATAREC::AW, KOVALIN_NODE(soil, AW), KOVALIN_NODE(water, W)},
    {"ATEM", &DATAREC::ATEM, KOVALIN_NODE(soil, ATEM), KOVALIN_NODE(heat, TEM)},
    // Soil-air CO2: the start value and the value at the end of the year.
    {"APCO2", &DATAREC::APCO2, KOVALIN_NODE(chem, APCO2), KOVALIN_NODE(chem, PCO2)},
    // Settings of the profile, read by the model and not changed by it.
    KOVALIN_LOAD(soil, AH), KOVALIN_LOAD(soil, STONEPERC), KOVALIN_LOAD(soil, AAEV),
    KOVALIN_LOAD(soil, ABCAM), KOVALIN_LOAD(soil, RHO), KOVALIN_LOAD(soil, CMATCH),
    KOVALIN_LOAD(soil, HMATCH), KOVALIN_LOAD(soil, LAMBDA), KOVALIN_LOAD(soil, DOCPERC),
    KOVALIN_LOAD(water, RP), KOVALIN_LOAD(water, FC), KOVALIN_LOAD(water, D),
    KOVALIN_LOAD(chem, SC1), KOVALIN_LOAD(chem, SC2), KOVALIN_LOAD(chem, SC3),
    KOVALIN_LOAD(chem, SC7), KOVALIN_LOAD(chem, SC8), KOVALIN_LOAD(chem, CALCITEA),
    KOVALIN_LOAD(chem, GYPA), KOVALIN_LOAD(chem, ACEC), KOVALIN_LOAD(chem, ACEC_OC),
    KOVALIN_LOAD(chem, ACEC_CLAY),
    // Results of the year.
    {"FLUX", &DATAREC::FLUX, nullptr, KOVALIN_NODE(water, WFW)},
    {"ET", &DATAREC::ET, nullptr, KOVALIN_NODE(water, CTRAN)},
    KOVALIN_BACK(heat, TEMPGEM), KOVALIN_BACK(soil, CLAYDISPIND), KOVALIN_BACK(carbon, DOC),
    KOVALIN_BACK(chem, ESP), KOVALIN_BACK(chem, EC),
};

#undef KOVALIN_BACK
#undef KOVALIN_LOAD
#undef KOVALIN_BOTH
#undef KOVALIN_NODE

}  // namespace

std::span<const ProfileField> profile_fields() { return kFields; }

void load_profile_fields(ProcessModel& pm, const DATAREC& d) {
  for (const ProfileField& f : kFields) {
    if (!f.load) continue;
    RLL& node = f.load(pm);
    const PROFILE& rec = d.*f.record;
    for (int i = 2; i <= pm.KK - 1; ++i) node[i] = rec[i - 1];
  }
}

void hand_back_profile_fields(ProcessModel& pm, DATAREC& out) {
  for (const ProfileField& f : kFields) {
    if (!f.hand_back) continue;
    const RLL& node = f.hand_back(pm);
    PROFILE& rec = out.*f.record;
    for (int i = 2; i <= pm.KK - 1; ++i) rec[i - 1] = node[i];
  }
}

}  // namespace kovalin
