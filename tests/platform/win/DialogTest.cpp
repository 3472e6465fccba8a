/*
 * Tests the dialog layer on the headless backend with a page-like template. Recorder, the dialog
 * handler, fills in the starting state on WM_INITDIALOG and logs every WM_COMMAND and WM_HSCROLL.
 * The Dialogs fixture creates a modeless dialog for each test and pumps messages so that
 * initialisation has run. It tears down by destroying the dialog and resetting the backend. The
 * tests drive the controls with clicks, combo choices, slides and typed text, then check the
 * control state and the notes logged. A final test runs modal dialogs through the backend's dialog
 * runner.
 */
#include "platform/win/Dialog.h"

#include "platform/win/DialogHandler.h"
#include "platform/win/HeadlessBackend.h"
#include "platform/win/InjectInput.h"
#include "platform/win/InputState.h"
#include "platform/win/Message.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Kind = DialogControlKind;

// A page-like dialog: check boxes, a radio group, a track bar, a combo box, an edit, a
// button, and a second radio group right after the first.
DialogTemplate PageTemplate() {
    DialogTemplate t;
    t.title = "Page";
    t.width = 300;
    t.height = 200;
    // Each entry gives the id, kind, text and rectangle. The tests treat the flag on 230 and 234
    // as starting the two radio groups, and the later flag on 374 as leaving it disabled.
    t.controls = {
        {233, Kind::CheckBox, "Show unselected", {10, 10, 150, 24}},
        {374, Kind::CheckBox, "Linked scaling", {10, 30, 150, 44}, false, true},
        {230, Kind::RadioButton, "Linear", {10, 50, 80, 64}, true},
        {231, Kind::RadioButton, "Log", {10, 70, 80, 84}},
        {232, Kind::RadioButton, "Square root", {10, 90, 80, 104}},
        {234, Kind::RadioButton, "Y linear", {100, 50, 180, 64}, true},
        {236, Kind::RadioButton, "Y log", {100, 70, 180, 84}},
        {313, Kind::TrackBar, "", {10, 110, 200, 130}},
        {235, Kind::ComboBox, "", {10, 140, 200, 160}},
        {240, Kind::Edit, "12", {210, 140, 290, 160}},
        {346, Kind::PushButton, "Jitter X", {210, 10, 290, 30}},
        {-1, Kind::Static, "Label", {210, 40, 290, 60}},
    };
    return t;
}

class Recorder : public DialogHandler {
public:
    // One logged notice holds the message, the control id and the high word of wParam, which is a
    // notification code for WM_COMMAND and a position for WM_HSCROLL.
    struct Note {
        UINT message;
        int id;
        int code;
    };
    INT_PTR DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_INITDIALOG) {
            // lParam is the creation parameter, 55 in the fixture, and wParam is the control
            // picked for the focus.
            initParam = lParam;
            firstControl = reinterpret_cast<HWND>(wParam);
            // Checks 233, gives the track bar a range of 0 to 16 at position 4, and fills the
            // combo with three items with Age selected. The first test checks exactly these values
            // and that they logged no notes.
            CheckDlgButton(dialog, 233, BST_CHECKED);
            SendDlgItemMessage(dialog, 313, TBM_SETRANGE, TRUE, MAKELPARAM(0, 16));
            SendDlgItemMessage(dialog, 313, TBM_SETPOS, TRUE, 4);
            for (const char* field : {"(none)", "Age", "Weight"}) {
                SendDlgItemMessage(dialog, 235, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(field));
            }
            SendDlgItemMessage(dialog, 235, CB_SETCURSEL, 1, 0);
            return FALSE;
        }
        if (message == WM_COMMAND) {
            notes.push_back({message, LOWORD(wParam), HIWORD(wParam)});
            // The Jitter X button ends the dialog with its own id. The modal test expects that id
            // as the result of DialogBoxIndirectParam.
            if (LOWORD(wParam) == 346) {
                EndDialog(dialog, 346);
            }
            return TRUE;
        }
        if (message == WM_HSCROLL) {
            notes.push_back(
                {message, GetDlgCtrlID(reinterpret_cast<HWND>(lParam)), HIWORD(wParam)});
            return TRUE;
        }
        return FALSE;
    }
    std::vector<Note> notes;
    LPARAM initParam = 0;
    HWND firstControl = nullptr;
};

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        // The recorder becomes the handler, and 55 arrives as the lParam of WM_INITDIALOG.
        dialog = CreateDialogIndirectParam(nullptr, PageTemplate(), nullptr, &recorder, 55);
        ASSERT_NE(dialog, nullptr);
        // Pumped so that messages queued during creation are handled before each test body runs.
        PumpPendingMessages();
    }
    void TearDown() override {
        DestroyWindow(dialog);
        HeadlessBackend::Default().ResetProgram();
    }
    int Checked(int id) { return static_cast<int>(IsDlgButtonChecked(dialog, id)); }

    Recorder recorder;
    HWND dialog = nullptr;
};

TEST_F(Dialogs, InitDialogComesOnceTheControlsExist) {
    EXPECT_EQ(recorder.initParam, 55);
    EXPECT_EQ(recorder.firstControl, GetDlgItem(dialog, 233));
    EXPECT_EQ(Checked(233), 1);
    EXPECT_EQ(SendDlgItemMessage(dialog, 313, TBM_GETPOS, 0, 0), 4);
    EXPECT_EQ(SendDlgItemMessage(dialog, 235, CB_GETCOUNT, 0, 0), 3);
    char text[32];
    // 3 is the length of "Age" without its terminator.
    EXPECT_EQ(GetDlgItemText(dialog, 235, text, sizeof text), 3u);
    EXPECT_STREQ(text, "Age");
    EXPECT_TRUE(recorder.notes.empty()) << "setting state is not the user's doing";
}

TEST_F(Dialogs, ClicksChangeTheControlAndNotifyTheDialog) {
    EXPECT_TRUE(ClickDlgItem(dialog, 233));
    EXPECT_EQ(Checked(233), 0);
    EXPECT_TRUE(ClickDlgItem(dialog, 231));
    EXPECT_TRUE(ClickDlgItem(dialog, 236));
    // Clicking 232 after 231 moves the first group's choice, and the earlier click on 236 in the
    // second group stays.
    EXPECT_TRUE(ClickDlgItem(dialog, 232));
    // Each radio group keeps its own choice.
    EXPECT_EQ((std::vector<int>{Checked(230), Checked(231), Checked(232)}),
              (std::vector<int>{0, 0, 1}));
    EXPECT_EQ((std::vector<int>{Checked(234), Checked(236)}), (std::vector<int>{0, 1}));
    ASSERT_EQ(recorder.notes.size(), 4u);
    for (const auto& note : recorder.notes) {
        EXPECT_EQ(note.message, WM_COMMAND);
        EXPECT_EQ(note.code, BN_CLICKED);
    }
    // Notes keep the click order 233, 231, 236, 232.
    EXPECT_EQ(recorder.notes[1].id, 231);
}

TEST_F(Dialogs, DisabledControlsCannotBeWorked) {
    EXPECT_FALSE(ClickDlgItem(dialog, 374)) << "disabled in the template";
    EXPECT_FALSE(ClickDlgItem(dialog, -1)) << "a label is no button";
    // No control has id 999.
    EXPECT_FALSE(ClickDlgItem(dialog, 999));
    EnableWindow(GetDlgItem(dialog, 233), FALSE);
    EXPECT_FALSE(ClickDlgItem(dialog, 233));
    // Index 7 is past the three combo items, so the choice fails.
    EXPECT_FALSE(ChooseDlgComboItem(dialog, 235, 7));
    EXPECT_TRUE(recorder.notes.empty());
    EXPECT_EQ(Checked(233), 1);
}

TEST_F(Dialogs, ComboTrackBarAndEditNotify) {
    EXPECT_TRUE(ChooseDlgComboItem(dialog, 235, 2));
    EXPECT_TRUE(ChooseDlgComboItem(dialog, 235, 2)); // no change, no notice
    EXPECT_TRUE(SlideDlgTrackBar(dialog, 313, 40));
    EXPECT_TRUE(TypeDlgItemText(dialog, 240, "15"));
    // Four actions give three notes, because choosing item 2 again sends nothing. The slide to 40
    // stops at the top of the 0 to 16 range.
    ASSERT_EQ(recorder.notes.size(), 3u);
    EXPECT_EQ(recorder.notes[0].code, CBN_SELCHANGE);
    EXPECT_EQ(recorder.notes[1].message, WM_HSCROLL);
    EXPECT_EQ(recorder.notes[1].id, 313);
    EXPECT_EQ(recorder.notes[1].code, 16) << "clamped to the range";
    EXPECT_EQ(recorder.notes[2].code, EN_CHANGE);
    EXPECT_EQ(SendDlgItemMessage(dialog, 235, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(SendDlgItemMessage(dialog, 313, TBM_GETPOS, 0, 0), 16);
    BOOL ok = FALSE;
    EXPECT_EQ(GetDlgItemInt(dialog, 240, &ok, FALSE), 15u);
    EXPECT_TRUE(ok);
}

TEST_F(Dialogs, ComboBoxMessagesKeepItemsAndSelection) {
    auto send = [&](UINT message, WPARAM w, LPARAM l) {
        return SendDlgItemMessage(dialog, 235, message, w, l);
    };
    auto text = [](const char* s) { return reinterpret_cast<LPARAM>(s); };
    // The exact search ignores case, so "weight" finds "Weight" at index 2. A start of -1 searches
    // the whole list.
    EXPECT_EQ(send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), text("weight")), 2);
    // Inserting at 0 shifts every item up one, so Age moves from index 1 to 2.
    EXPECT_EQ(send(CB_INSERTSTRING, 0, text("First")), 0);
    EXPECT_EQ(send(CB_GETCURSEL, 0, 0), 2) << "the selection moves with its item";
    EXPECT_EQ(send(CB_GETLBTEXTLEN, 0, 0), 5);
    char buffer[16];
    // Index 3 now holds Weight, and the return value is its length, 6.
    EXPECT_EQ(send(CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(buffer)), 6);
    EXPECT_STREQ(buffer, "Weight");
    EXPECT_EQ(send(CB_GETLBTEXT, 9, reinterpret_cast<LPARAM>(buffer)), CB_ERR);
    // An out-of-range CB_SETCURSEL fails and also leaves no selection, as the next line checks.
    EXPECT_EQ(send(CB_SETCURSEL, 9, 0), CB_ERR);
    EXPECT_EQ(send(CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(send(CB_SETITEMDATA, 1, 77), 0);
    EXPECT_EQ(send(CB_GETITEMDATA, 1, 0), 77);
    // Deleting returns the number of items left, here 4 less 1.
    EXPECT_EQ(send(CB_DELETESTRING, 0, 0), 3);
    send(CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(send(CB_GETCOUNT, 0, 0), 0);
}

TEST_F(Dialogs, ItemTextAsNumbers) {
    struct Case {
        const char* text;
        BOOL isSigned;
        BOOL ok;
        UINT value;
    };
    // Each case gives the edit text, whether it is read as signed, and the expected success flag
    // and value. A failure reads as 0, and unsigned overflow starts at 4294967296 while signed
    // overflow starts at 2147483648.
    const Case cases[] = {
        {"42", FALSE, TRUE, 42},
        {" 7 ", FALSE, TRUE, 7},
        {"-3", TRUE, TRUE, static_cast<UINT>(-3)},
        {"-3", FALSE, FALSE, 0},
        {"12abc", TRUE, FALSE, 0},
        {"", TRUE, FALSE, 0},
        {"4294967295", FALSE, TRUE, 4294967295u},
        {"4294967296", FALSE, FALSE, 0},
        {"2147483648", TRUE, FALSE, 0},
    };
    for (const auto& c : cases) {
        SetDlgItemText(dialog, 240, c.text);
        // ok starts opposite to the expected flag, so a pass proves that GetDlgItemInt wrote it.
        BOOL ok = !c.ok;
        EXPECT_EQ(GetDlgItemInt(dialog, 240, &ok, c.isSigned), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    // -12 passed as a UINT with the signed flag is written back as the text "-12".
    SetDlgItemInt(dialog, 240, static_cast<UINT>(-12), TRUE);
    char buffer[8];
    GetDlgItemText(dialog, 240, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "-12");
}

TEST_F(Dialogs, CheckRadioButtonSetsOneOfARange) {
    // Checks 231 and clears the others in the range 230 to 232.
    CheckRadioButton(dialog, 230, 232, 231);
    EXPECT_EQ((std::vector<int>{Checked(230), Checked(231), Checked(232)}),
              (std::vector<int>{0, 1, 0}));
    CheckRadioButton(dialog, 230, 232, 232);
    EXPECT_EQ(Checked(231), 0);
}

TEST_F(Dialogs, DestroyingTheDialogTakesItsControls) {
    HWND control = GetDlgItem(dialog, 233);
    DestroyWindow(dialog);
    EXPECT_FALSE(IsWindow(control));
    // The dialog handle no longer names a window, so the lookup reads 0 and clicks fail.
    EXPECT_EQ(IsDlgButtonChecked(dialog, 233), 0u);
    EXPECT_FALSE(ClickDlgItem(dialog, 233));
}

TEST(ModalDialogs, TheBackendRunsTheDialogUntilItEnds) {
    Recorder recorder;
    // The runner receives the running modal dialog. Its click on 346 ends the dialog through
    // Recorder.
    HeadlessBackend::Default().SetDialogRunner([](HWND dialog) {
        ClickDlgItem(dialog, 233);
        ClickDlgItem(dialog, 346); // ends the dialog with 346
    });
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, PageTemplate(), nullptr, &recorder, 0), 346);
    ASSERT_EQ(recorder.notes.size(), 2u);
    HeadlessBackend::Default().SetDialogRunner(nullptr);
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, PageTemplate(), nullptr, &recorder, 0), IDCANCEL)
        << "a dialog nobody ends counts as cancelled";
    // With the next surface set to fail, the modal call returns -1.
    HeadlessBackend::Default().FailNextSurfaces(1);
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, PageTemplate(), nullptr, &recorder, 0), -1);
    // This test has no fixture, so it resets the shared backend itself.
    HeadlessBackend::Default().ResetProgram();
}

} // namespace
