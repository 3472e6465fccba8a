// Inside the window system: the handler of one dialog control (button, check box, radio
// button, track bar, combo box, edit, label). It keeps the control's state, answers the
// control messages and tells the dialog what changed.
#pragma once

#include "platform/win/DialogTemplate.h"
#include "platform/win/WindowHandler.h"

#include <string>
#include <utility>
#include <vector>

class ControlWindow : public WindowHandler {
public:
    explicit ControlWindow(DialogControlKind kind) : kind_(kind) {}

    DialogControlKind Kind() const { return kind_; }
    // The handler of a window when it is a dialog control; null otherwise.
    static ControlWindow* Of(HWND hwnd);

    LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT Button(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT TrackBar(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT ComboBox(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Edit(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // A radio button checks itself and clears the rest of its group.
    void CheckInGroup(HWND hwnd);
    LRESULT SelectItem(WPARAM index);
    void Notify(HWND hwnd, WORD code);

    DialogControlKind kind_;
    bool checked_ = false;
    int rangeMin_ = 0;
    int rangeMax_ = 100;
    int position_ = 0;
    std::vector<std::pair<std::string, LPARAM>> items_;
    int selection_ = -1;
};
