// The readers of the scenario series (climate, bioturbation, fertilization,
// events, monthly weather, radiocarbon and CO2 imports) on any bytes; a
// source a reader accepts is expanded into the year file of a 50-year run.
#include "core/errors.h"
#include "fuzz_support.h"
#include "shell/between_years/bioturbation_series.h"
#include "shell/between_years/climate_series.h"
#include "shell/between_years/event_series.h"
#include "shell/between_years/fertilization_series.h"
#include "shell/inputs/atmosphere_series.h"
#include "shell/inputs/monthly_weather_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kovalin;
  fuzz::put("series.txt", data, size);
  const auto in = fuzz::scratch() / "series.txt";
  const auto out = fuzz::scratch() / "seriesINT.txt";
  constexpr int kYears = 50;
  try {
    write_climate_years(read_climate_source(in), kYears, out);
  } catch (const RunError&) {
  }
  try {
    write_bioturbation_years(read_bioturbation_source(in), kYears, out);
  } catch (const RunError&) {
  }
  try {
    write_fertilization_years(read_fertilization_source(in), kYears, out);
  } catch (const RunError&) {
  }
  try {
    const auto events = read_event_source(in);
    max_compartments(events, 80, "series.txt");
    write_event_years(events, kYears, out);
  } catch (const RunError&) {
  }
  try {
    MonthlyWeatherFile f;
    f.open(in, "precipitation", true);
    MONTHLY m{};
    for (int y = kYears; y >= 1; --y) f.read_year(y, m);
  } catch (const RunError&) {
  }
  ShellState& st = fuzz::state();
  try {
    import_d14c(in, st.driver);
  } catch (const RunError&) {
  }
  try {
    import_co2(in, st.driver);
  } catch (const RunError&) {
  }
  return 0;
}
