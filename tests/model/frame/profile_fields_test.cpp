// The field map between the record's compartments and the model's nodes.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "model/frame/profile_fields.h"

namespace kovalin {
namespace {

// A value no two (field, compartment) pairs share.
double tag(int field, int k) { return 1000.0 * (field + 1) + k + 0.25; }

// Each record field and each node array appears once in each direction: two
// fields loaded into one array, or one array handed back into two fields,
// would silently lose a value.
TEST(ProfileFields, NoFieldOrArrayTwice) {
  auto pm = std::make_unique<ProcessModel>();
  std::set<std::string> names;
  std::set<const void*> loaded, handed;
  for (const ProfileField& f : profile_fields()) {
    SCOPED_TRACE(f.name);
    EXPECT_TRUE(f.load || f.hand_back);
    EXPECT_TRUE(names.insert(f.name).second);
    if (f.load) {
      EXPECT_TRUE(loaded.insert(&f.load(*pm)).second);
    }
    if (f.hand_back) {
      EXPECT_TRUE(handed.insert(&f.hand_back(*pm)).second);
    }
  }
}

// Loading puts compartment k in node k + 1 and leaves the litter node and the
// node below the profile alone; a still year (the hand-back arrays holding
// what was loaded) hands every field back unchanged, only over the profile.
TEST(ProfileFields, RecordToNodesAndBack) {
  for (int compartments : {1, 7, MAXLAYERS - 2}) {
    SCOPED_TRACE(compartments);
    auto pm = std::make_unique<ProcessModel>();
    auto in = std::make_unique<DATAREC>();
    auto out = std::make_unique<DATAREC>();
    pm->KK = compartments + 2;
    const auto fields = profile_fields();
    for (int f = 0; f < static_cast<int>(fields.size()); ++f)
      for (int k = 0; k <= MAXLAYERS; ++k) (in.get()->*fields[f].record)[k] = tag(f, k);
    for (const ProfileField& f : fields)
      if (f.load) f.load(*pm).fill(-1.0);

    load_profile_fields(*pm, *in);
    for (int f = 0; f < static_cast<int>(fields.size()); ++f) {
      if (!fields[f].load) continue;
      SCOPED_TRACE(fields[f].name);
      const RLL& node = fields[f].load(*pm);
      EXPECT_EQ(node[1], -1.0);
      for (int k = 1; k <= compartments; ++k) ASSERT_EQ(node[k + 1], tag(f, k)) << "compartment " << k;
      EXPECT_EQ(node[pm->KK], -1.0);
    }

    for (const ProfileField& f : fields)
      if (f.load && f.hand_back && f.load != f.hand_back) f.hand_back(*pm) = f.load(*pm);
    for (const ProfileField& f : fields) (out.get()->*f.record).fill(-2.0);
    hand_back_profile_fields(*pm, *out);
    for (int f = 0; f < static_cast<int>(fields.size()); ++f) {
      SCOPED_TRACE(fields[f].name);
      const PROFILE& back = out.get()->*fields[f].record;
      for (int k = 0; k <= MAXLAYERS; ++k) {
        const bool copied = fields[f].hand_back && k >= 1 && k <= compartments;
        const bool round_trip = fields[f].load && fields[f].hand_back;
        if (!copied) {
          ASSERT_EQ(back[k], -2.0) << "compartment " << k;
        } else if (round_trip) {
          ASSERT_EQ(back[k], tag(f, k)) << "compartment " << k;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kovalin
