// The per-compartment fields copied between the record (compartment k) and
// the process model's node arrays (node k + 1): one table for the loader and
// the hand-back, so a field is never loaded into one array and handed back
// from another by mistake, and a new field is added in one place.
#pragma once

#include <span>

#include "model/datarec.h"
#include "model/process_model.h"

namespace kovalin {

// A node array of the process model, reached through its process's part of
// the state.
using NodeArray = RLL& (*)(ProcessModel&);

struct ProfileField {
  const char* name;          // the record's field name
  PROFILE DATAREC::*record;  // field of the record, by compartment
  NodeArray load;            // node array the loader fills from it (null: not loaded)
  NodeArray hand_back;       // node array handed back into it at the end of the year (null: none)
};

// Every plain profile copy between DATAREC and the node arrays. Fields that
// the hand-back computes (densities, amounts, sums) or that take a unit
// conversion are copied by the loader and the hand-back themselves.
std::span<const ProfileField> profile_fields();

// record[k] -> node k + 1 for every loaded field, compartments 1..KK-2.
void load_profile_fields(ProcessModel& pm, const DATAREC& d);
// node k + 1 -> record[k] for every handed-back field, compartments 1..KK-2.
void hand_back_profile_fields(ProcessModel& pm, DATAREC& out);

}  // namespace kovalin
