// Molar masses and element stoichiometry of the primary minerals: one table
// for the inventory of locked elements (shell) and the daily release (model).
#pragma once

#include <array>

#include "core/constants.h"

namespace kovalin {

// Molar masses (g/mol) of minerals 1..14; Amorphite and Otherite (15, 16)
// come from their composition files.
inline constexpr std::array<double, NRMINERALS + 1> MINERAL_MOLAR_MASS = {
    0,         262.224,  278.336,  398.3,    464.5745, 60.084,     555.776,  278.212, 140.708,
    131.931,   258.132,  371.79468, 367.19766, 777.9348, 203.778, 0,         0};
inline constexpr double RFMGIBBSITE = 77.982;  // g/mol

// Elements locked in the minerals, in this order.
enum Element { EL_CA, EL_MG, EL_NA, EL_K, EL_SI, EL_FE, EL_AL, NELEMENTS };

// Moles of each element per mole of minerals 1..14 as counted in the
// inventory of locked elements. The daily release differs only in
// hornblende's aluminium, which is not released.
inline constexpr double MINERAL_STOICHIOMETRY[MIN_FAYALITE + 1][NELEMENTS] = {
    //  Ca       Mg       Na      K       Si    Fe   Al
    {0, 0, 0, 0, 0, 0, 0},
    {0, 0, 1, 0, 3, 0, 1},                           // Albite
    {0, 0, 0, 1, 3, 0, 1},                           // K-Feldspar
    {0, 0, 0, 1, 3, 0, 3},                           // Muscovite
    {0, 1.5, 0, 1, 3, 1.5, 1},                       // Biotite
    {0, 0, 0, 0, 1, 0, 0},                           // Quartz
    {0, 5, 0, 0, 3, 0, 2},                           // Chlorite
    {1, 0, 0, 0, 2, 0, 2},                           // Anorthite
    {0, 2, 0, 0, 1, 0, 0},                           // Forsterite
    {0, 0, 0, 0, 1, 1, 0},                           // Augite
    {0, 0, 0, 0, 2, 0, 2},                           // Kaolinite
    {0.01, 0.02, 0, 0.44, 3.4, 0, 2.38},             // Illite
    {0.04125, 0.37125, 0.0825, 0.0825, 4, 0, 1.67},  // Montmorillonite
    {2, 4, 0, 0, 6.7, 0, 1},                         // Hornblende
    {0, 0, 0, 0, 1, 2, 0},                           // Fayalite
};

// Positions in a user-defined composition (1..12: O, Al, Ca, Mg, K, Na, Fe,
// Si, H, Cl, C, S) of the elements above.
inline constexpr int COMPOSITION_INDEX[NELEMENTS] = {3, 4, 6, 5, 8, 7, 2};

}  // namespace kovalin
