#pragma once
// The two SU to ASCII exports of the start window, run at once by the
// dispatcher: one text file per channel (su2ascii2) and one comma-separated
// file of columns (su2Ascii). They ask through the program's boxes and its
// file dialog and leave SU_File, Ns, Dt, Nb_Traces and Nb_Ch in the state.
// Each asks everything first, with no run on, and gives back its writing,
// which runs as a run of the start window: the window answers while it
// writes, and a close of it (Quit) stops it with nothing written.
#include "conversion/shell/context.hpp"

namespace keld::conversion {

RunWork su2ascii2(ConversionContext& cx);
RunWork su2Ascii(ConversionContext& cx);

}  // namespace keld::conversion
