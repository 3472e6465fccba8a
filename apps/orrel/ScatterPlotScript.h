// The Scatter Plot control for scripts and `orrel render`: a creator that makes the control
// in a headless top-level window of its own, and its registration with ControlFactory under
// "KvLibrary.KvScatterPlot".
#pragma once

#include "apps/orrel/ScriptControl.h"

// A new scatter plot in a window of width x height client pixels. Its view is made when
// Data names a table and two fields. Throws std::runtime_error when it cannot be made.
ScriptControl MakeScatterPlot(int width, int height);

// Registers MakeScatterPlot for the scatter plot's ProgID.
void RegisterScatterPlot();
