// A dialog template as data: the dialog's title and size and its controls, each a record
// of number, kind, text and rectangle (pixels, dialog client coordinates). The resource
// library holds the templates of the property pages.
#pragma once

#include "platform/win/WinDefs.h"

#include <string>
#include <vector>

enum class DialogControlKind {
    Static,      // a label
    GroupBox,    // a frame with a label; no input
    PushButton,  // BN_CLICKED when clicked
    CheckBox,    // toggles itself when clicked, then BN_CLICKED
    RadioButton, // checks itself and clears its group when clicked, then BN_CLICKED
    TrackBar,    // a range and a position; WM_HSCROLL when moved
    ComboBox,    // a drop-down list of items; CBN_SELCHANGE when another item is chosen
    Edit,        // a line of text; EN_CHANGE when it changes
};

struct DialogControlTemplate {
    int id = 0;
    DialogControlKind kind = DialogControlKind::Static;
    std::string text;
    RECT rect;
    // Starts a new radio group; a group is otherwise a run of adjacent radio buttons.
    bool groupStart = false;
    bool disabled = false;
};

struct DialogTemplate {
    std::string title;
    int width = 0;
    int height = 0;
    std::vector<DialogControlTemplate> controls;
};
