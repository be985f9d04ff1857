# The process-model frame: the year, its loading, time step and reports.
list(APPEND KOVALIN_MODEL_SOURCES
  src/model/percol.cpp
  src/model/load_year.cpp
  src/model/time_step.cpp
  src/model/reports.cpp
  src/model/frame_rules.cpp
)
kovalin_test_suite(frame
  tests/model/frame_test.cpp
)
kovalin_test_suite(year
  tests/model/year_test.cpp
)
kovalin_test_suite(guard
  tests/integration/regression_guard_test.cpp
)
