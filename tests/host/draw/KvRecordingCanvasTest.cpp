/*
 * Tests KvRecordingCanvas, which logs each drawing call it receives as one text line, by driving
 * it through a KvWindow between BeginDraw and EndDraw. A line holds the operation, its numbers and
 * the colour as #RRGGBB, with /alpha added when not opaque. State changes such as line width and
 * clip get lines of their own. The tests also fix how KvWindow builds outlined and boxed strings
 * from plain text and rectangle calls, and that text measures the same with or without a canvas
 * attached.
 */
#include "host/draw/KvRecordingCanvas.h"

#include "host/draw/KvWindow.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(KvRecordingCanvas, LogsEachOperationWithItsColour) {
    KvRecordingCanvas canvas(200, 100);
    KvWindow window;
    window.BeginDraw(canvas);
    window.ForeColor(KvColor(255, 0, 0));
    window.FillCircle(10, 20, 3);
    window.DrawLine(0, 0, 5, 5);
    window.LineWidth(2);
    const std::vector<KvPoint> trend{{1, 2}, {3, 4}, {5, 6}};
    window.DrawPolyline(trend);
    window.ForeColor(KvColor(0, 0, 255), 0.5);
    window.FillRect(1, 2, 3, 4);
    window.SetClip(0, 0, 50, 50);
    window.SetPixel(7, 8);
    window.ClearClip();
    // StampGlyph(3, 40, 50, 2, ...) is recorded as position, radius 2, then style 3.
    window.StampGlyph(3, 40, 50, 2, KvColor(0, 128, 0));
    window.EndDraw();
    // After EndDraw the window reaches no canvas, so this fill adds no line.
    window.FillRect(0, 0, 10, 10); // outside a drawing: nothing

    EXPECT_EQ(canvas.Text(), "fillcircle 10 20 3 #FF0000\n"
                             "line 0 0 5 5 #FF0000\n"
                             "linewidth 2\n"
                             "polyline 1 2 3 4 5 6 #FF0000\n"
                             "fillrect 1 2 3 4 #0000FF/0.50\n"
                             "clip 0 0 50 50\n"
                             "pixel 7 8 #0000FF/0.50\n"
                             "unclip\n"
                             "stamp 40 50 2 3 #008000\n");
}

TEST(KvRecordingCanvas, TextFormsAreMadeOfPlainTextsAndBoxes) {
    KvRecordingCanvas canvas(200, 100);
    KvWindow window;
    window.BeginDraw(canvas);
    window.ForeColor(KvColor(0, 0, 0));
    window.BackColor(KvColor(255, 255, 255));
    window.DrawString(5, 6, "plain", KVDRAW_RIGHT);
    window.DrawRotString(7, 50, "up");
    // Clear drops the plain and rotated string lines so that only the outlined string is checked
    // next.
    canvas.Clear();

    // The outline is eight copies in the white back colour, offset by one pixel around (20,30)
    // from (19,29) to (21,31), followed by one black copy on top, nine lines in all.
    window.DrawOutlinedString(20, 30, "(1,2)", KVDRAW_RIGHT);
    const auto& halo = canvas.Lines();
    ASSERT_EQ(halo.size(), 9u);
    EXPECT_EQ(halo[0], "text 19 29 2 \"(1,2)\" \"DejaVu Sans 9\" #FFFFFF");
    EXPECT_EQ(halo[7], "text 21 31 2 \"(1,2)\" \"DejaVu Sans 9\" #FFFFFF");
    EXPECT_EQ(halo[8], "text 20 30 2 \"(1,2)\" \"DejaVu Sans 9\" #000000");
    canvas.Clear();

    const KvTextExtent extent = window.MeasureString("Weight");
    window.DrawBoxedString(100, 80, "Weight", KVDRAW_CENTER | KVDRAW_TOP);
    // The box starts 2 pixels left of the centred text and 2 above it (78 = 80-2). The fill is
    // width+4 by height+4, while the outline gets width+3 and height+3 because DrawRect covers
    // x..x+w.
    const int left = 100 - extent.width / 2 - 2;
    const std::vector<std::string> boxed{
        "fillrect " + std::to_string(left) + " 78 " + std::to_string(extent.width + 4) + ' ' +
            std::to_string(extent.height + 4) + " #FFFFFF",
        "rect " + std::to_string(left) + " 78 " + std::to_string(extent.width + 3) + ' ' +
            std::to_string(extent.height + 3) + " #000000",
        "text 100 80 5 \"Weight\" \"DejaVu Sans 9\" #000000"};
    EXPECT_EQ(canvas.Lines(), boxed);
    window.EndDraw();
}

// MeasureString must give the same extent before BeginDraw as with the recording canvas attached,
// while Width follows the attached canvas.
TEST(KvRecordingCanvas, MeasuresTextsAsTheScreenDoes) {
    KvRecordingCanvas canvas(10, 10);
    KvWindow window;
    const KvTextExtent outside = window.MeasureString("888");
    window.BeginDraw(canvas);
    EXPECT_EQ(window.MeasureString("888"), outside);
    EXPECT_GT(outside.width, 0);
    EXPECT_EQ(window.Width(), 10);
    window.EndDraw();
}

} // namespace
