// Headless backend: windows without a screen, for tests, the command line and pictures.
//
// Implemented features:
//  - every top-level window owns a cairo ARGB32 image surface of its client size,
//    re-created (cleared) when the size changes; pixels are read back and written as PNG
//  - popup menus answer from a programmed list ("next popup chooses id N") or a callback;
//    with neither, the menu is dismissed
//  - modal dialogs run a programmed callback (which clicks controls and ends the dialog)
//  - the clock is the steady clock, or a fake one that a test moves by hand
//  - cursor changes are recorded
//  - a number of coming window surfaces can be made to fail, to test a failed window
// The queue is pumped by the caller (PumpPendingMessages, GetMessage).
#pragma once

#include "platform/win/WinBackend.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

class HeadlessBackend : public WinBackend {
public:
    using PopupChooser = std::function<UINT(HMENU menu, int x, int y, HWND owner)>;
    using DialogRunner = std::function<void(HWND dialog)>;

    HeadlessBackend();
    ~HeadlessBackend() override;
    HeadlessBackend(const HeadlessBackend&) = delete;
    HeadlessBackend& operator=(const HeadlessBackend&) = delete;

    // The backend in use when no other is installed.
    static HeadlessBackend& Default();

    // ---- Programmed user ----
    // The next popup menu chooses `id` (answers queue up, one per menu).
    void ChooseNextPopupItem(UINT id);
    // Asked for every popup menu when no queued answer is left; empty clears it.
    void SetPopupChooser(PopupChooser chooser);
    // Runs each modal dialog; empty clears it (dialogs then end as cancelled).
    void SetDialogRunner(DialogRunner runner);
    // Forgets queued answers, callbacks and failures, and returns to the real clock.
    void ResetProgram();

    // ---- Clock ----
    // Freezes the clock at its current reading; it then moves only by AdvanceClock.
    void UseFakeClock();
    void UseRealClock();
    void AdvanceClock(std::chrono::milliseconds step);

    // ---- Failures ----
    // The next `count` surfaces fail to be made, so their windows are refused.
    void FailNextSurfaces(int count);

    // ---- Pixels ----
    // The premultiplied ARGB value at client (x, y) of a window (children read from their
    // top-level window's surface); 0 outside the window or without a surface.
    std::uint32_t Pixel(HWND window, int x, int y);
    // Writes the top-level window's surface (a child: its part) as a PNG file.
    bool WritePng(HWND window, const std::string& path);
    // The last cursor shown, and the window it was shown over.
    HCURSOR LastCursor() const;
    HWND LastCursorWindow() const;

    // ---- WinBackend ----
    bool CreateSurface(HWND window, int width, int height) override;
    void DestroySurface(HWND window) override;
    bool ResizeSurface(HWND window, int width, int height) override;
    cairo_surface_t* Surface(HWND window) override;
    void Invalidated(HWND window, const RECT& area) override;
    UINT ChoosePopupItem(HMENU menu, int x, int y, HWND owner) override;
    void CursorChanged(HWND window, HCURSOR cursor) override;
    void RunDialog(HWND dialog) override;
    Clock::time_point Now() override;
    void MessagePosted(DWORD threadId) override;

private:
    mutable std::mutex mutex_;
    std::map<HWND, cairo_surface_t*> surfaces_;
    std::deque<UINT> popupAnswers_;
    PopupChooser popupChooser_;
    DialogRunner dialogRunner_;
    int failingSurfaces_ = 0;
    bool fakeClock_ = false;
    Clock::time_point fakeNow_;
    HCURSOR lastCursor_ = nullptr;
    HWND lastCursorWindow_ = nullptr;
};
