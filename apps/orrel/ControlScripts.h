// The controls for scripts and `orrel render`: creators that make a control in a headless
// top-level window of its own, and their registration with ControlFactory under the
// controls' ProgIDs ("KvLibrary.KvScatterPlot", "KvLibrary.KvTimeTable", "KvLibrary.KvTessera").
#pragma once

#include "apps/orrel/ScriptControl.h"

// A new control in a window of width x height client pixels. Its view is made when Data names
// a table and two fields. Throws std::runtime_error when it cannot be made.
ScriptControl MakeScatterPlot(int width, int height);
ScriptControl MakeTimeTable(int width, int height);
ScriptControl MakeTessera(int width, int height);

// Registers the creators for the controls' ProgIDs.
void RegisterControls();
