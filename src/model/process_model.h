// The module state of the daily process model: everything one process-model
// year works on, as one struct owned by the run and passed to every
// procedure. Arrays are 1-based by node (node 1 = surface / litter layer,
// node k+1 = compartment k, node KK = below the profile) and by species.
// The whole state except the links to the driver is reset at the start of
// every year (reset_module_state).
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "model/carbon/carbon_state.h"
#include "model/frame/frame_state.h"
#include "model/solutes/solute_state.h"
#include "model/water/water_state.h"
#include "model/chemistry/chem_state.h"
#include "model/carbon/co2_state.h"
#include "core/constants.h"
#include "model/datarec.h"
#include "model/chemistry/equil_constants_state.h"
#include "model/heat/heat_state.h"
#include "model/water/hydraulics_state.h"
#include "core/messages.h"
#include "core/simd_level.h"
#include "model/plants/plant_state.h"
#include "model/soft_constants.h"
#include "core/textio.h"
#include "model/minerals/weathering_state.h"
#include "model/minerals/physical_weathering.h"
#include "model/clay/clay_state.h"

namespace kovalin {

class WorkerPool;
struct PhaseTimes;
struct ProcessModel;

// Receives the state at the end of every simulated day when daily output is
// written (WRITEDAILY); it must only read the state.
class DayObserver {
 public:
  virtual ~DayObserver() = default;
  virtual void end_of_day(const ProcessModel& pm) = 0;
};

// What the driver provides to the process model. Survives the yearly reset.
struct ModelLinks {
  std::filesystem::path dir = ".";      // working folder: every file lives here
  DATAREC* DATAYEARIN = nullptr;        // start state of the year (read by the loader)
  DATAREC* DATAYEAROUT = nullptr;       // end state (filled by the hand-back)
  PROFILE* PHLAB = nullptr;             // shell's laboratory pH by compartment (filled by the hand-back)
  const SoftConstants* soft = nullptr;  // adjustable constants
  MessageLog* log = nullptr;            // "Messages.txt" and the single trace text
  ModelHost* host = nullptr;            // progress and refresh; may be null
  std::string FILE0;                    // year's soil and water file name, e.g. "LC000001"
  std::string FILEWE;                   // year's weathering file name, e.g. "WE000001"
  bool PHYSWEATHALLOWED = true;         // run physical weathering
  bool CLAYMIGRATIONALLOWED = true;     // run clay migration
  bool WRITEDAILY = false;              // write daily time-depth data
  DayObserver* DAILY = nullptr;         // writer of the daily time-depth files (with WRITEDAILY)
  double PCO2ATM = DEFAULT_PCO2ATM;     // atmospheric CO2 partial pressure of the year (bar)
  double MACROMICROHPA = -18.32;        // potential (hPa) separating macro- and micropores
  double D14CVALUE = 0;                 // atmospheric radiocarbon of the year, relative to modern (-)
  int YEARBP = 1;                       // years still to run, counting the current one
  bool FORCED = false;                  // forced carbon rate modifiers ("FORCED.txt")
  // Rate modifiers of the soil DPM, RPM, BIO and HUM pools (read from
  // "FORCED.txt" at run start when FORCED is set; 1 otherwise).
  double MINERALFACTORDPM = 1, MINERALFACTORRPM = 1, MINERALFACTORBIO = 1,
         MINERALFACTORHUM = 1;
  int IYEAR = 1;                        // driver's year counter (1 = first simulated year)
  bool CONTINUED = false;               // the run continues a saved state (its year 1 is not the first)
  bool BIOTURBFILE = false;             // a bioturbation series is in use
  double DBOT = 0;                      // bottom of bioturbation of the year (mm)
  // Driver's measured van Genuchten parameters by compartment, used where
  // DATAYEARIN->VGNMEASURED is set; null when the driver keeps none.
  const VanGenuchtenParams* MEASUREDVGN = nullptr;
  int TRACE = 0;                        // process-model tracing (1 = on)
  bool WATERTABLEINROOTINGZONE = false; // a "WaterTable" event put the water table in the root zone
  double FRACTOP = 0;                   // yearly bioturbation mixing fraction at the top (-)
  // Driver's particle counts of physical weathering (persist across years);
  // null when the driver keeps none.
  ParticleClasses* PW = nullptr;
  // Shell's user-defined mineral compositions (mol per mol of mineral:
  // O, Al, Ca, Mg, K, Na, Fe, Si, H, Cl, C, S) and molar masses.
  std::array<double, 13> AMORP{};       // amorphite [element 1..12] (mol/mol)
  std::array<double, 13> OTHER{};       // otherite [element 1..12] (mol/mol)
  double RFMAMORPHITE = -999, RFMOTHERITE = -999;  // their formula masses (g/mol; -999 not yet set)
  // Given mineral dissolution parameters converted to the values in use
  // [parameter 1..NRPARAMS][mineral 1..NRMINERALS].
  std::array<std::array<double, NRMINERALS + 1>, NRPARAMS + 1> MINDISPAR_IN_USE{};
  // Threads that equilibrate the compartments side by side (0: every core);
  // the results do not depend on it.
  int THREADS = 0;
  // Their pool, made at the first equilibration that needs it.
  std::shared_ptr<WorkerPool> workers;
  // Instruction set of the vectorised chemistry (Auto: KOVALIN_SIMD or the
  // best the processor has); the results do not depend on it.
  SimdLevel SIMD = SimdLevel::Auto;
  // Time spent in each process, summed when set (benchmarks); null: not measured.
  PhaseTimes* times = nullptr;
};

struct ProcessModel {
  ModelLinks link;  // what the driver provides; survives the yearly reset
  int KK = 0;  // number of nodes: 1 litter layer, 2..KK-1 compartments, KK below the profile

  FrameIO io;                  // report files and the log ring
  Clock clock;                 // calendar and time step
  FrameState frame;            // settings of the year, frame control, report accumulators
  SoilState soil;              // soil of each node
  WaterState water;            // water contents, potentials, boundaries, applications, balance
  HydraulicState hyd;          // hydraulic tables and water-flow work arrays
  PlantState plant;            // crops, weather, potentials and roots
  HeatState heat;              // temperatures and thermal properties
  SoluteState sol;             // solutes, broadcast applications, species balance
  ChemState chem;              // soil-solution chemistry of each node
  EquilConstState eqc;         // equilibrium constants in use
  CarbonState carbon;          // carbon pools and their chemical pools
  CO2State co2;                // soil-air CO2
  WeatheringState weathering;  // minerals
  ClayState clay;              // clay migration
};

// The worker pool of link.THREADS threads (made or remade when needed).
WorkerPool& worker_pool(ProcessModel& pm);

// Resets everything except the links, at the start of every year.
void reset_module_state(ProcessModel& pm);

// Process-model logging: a line to "PERCOL.log" and the ring of 30 lines.
void WWRITELN(ProcessModel& pm, std::string_view text);
void WWWRITELN(ProcessModel& pm, const std::string& text);
// The ring's counter moved on by `lines` lines that later ones overwrite
// before anyone reads the ring: the ring ends as if they had been written.
void advance_ring(ProcessModel& pm, long lines);
// The process model's single trace text.
void SINGLETRACEWRITELN(ProcessModel& pm, const std::string& text);

}  // namespace kovalin
