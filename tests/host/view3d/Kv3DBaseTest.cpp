// The 3D base: a named box in the middle of the model box, seen through the camera; what
// lies under a point; the walls behind the model; turning and zooming by drag and keys.
#include "host/view3d/Kv3DBase.h"

#include "host/view/KvBaseView.h"
#include "host/view3d/Kv3DShapes.h"
#include "platform/win/WinMessages.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <string>

namespace {

// Background colour handed to RenderScene; read back it is 0xFFFFFFFF, so the top byte of each
// picture pixel is a full alpha that this colour does not carry.
constexpr unsigned kWhite = 0xFFFFFF;
// Name the box is drawn under, so a ThumpPoint that returns it means the point lies on the box.
constexpr unsigned kBoxName = 4242;
constexpr int kSide = 80;

// Joins a base view with Kv3DBase; DrawScene below is the only drawing, so whatever RenderScene
// shows and ThumpPoint finds comes from it.
class SceneView : public KvBaseView, public Kv3DBase {
public:
    // Bases are built in declaration order, so the KvBaseView part already exists when Kv3DBase is
    // handed *this.
    SceneView() : KvBaseView("scene", nullptr, nullptr, 0, 0, 0, 0), Kv3DBase("scene", *this) {}

    // Only decides whether DrawBackWalls is called; the walls test renders twice with this set and
    // only camera.backWalls changed, and the pictures differ.
    bool drawWalls = false;
    // Taking this path returns before any PickName, so nothing drawn here can be picked.
    std::string text; // drawn across the model box instead of the box

protected:
    // A red box of a fifth of the model box, standing in its middle.
    void DrawScene() override {
        if (!text.empty()) {
            glPushMatrix();
            // MeasureString is linear in its size argument, so this scale makes the string span
            // rangeX exactly; e.g. a width of 4 at size 1 and rangeX 100 give height 25 and a
            // drawn width of 100.
            const double height = camera.rangeX / Kv3DBase::MeasureString(text, 1.0);
            // Lifts the baseline by half the height left over, so the letters straddle the middle
            // rows, and sets them at half depth.
            glTranslated(0, (camera.rangeY - height) / 2, camera.rangeZ / 2);
            glScaled(height, height, 1);
            ForeColorAlpha(KvColor::FromRgb(0xFF0000));
            DrawString3DLeft(text);
            glPopMatrix();
            return;
        }
        if (drawWalls) {
            // Drawn before the box gets its name.
            DrawBackWalls();
        }
        glPushMatrix();
        glTranslated(camera.rangeX / 2, camera.rangeY / 2, camera.rangeZ * 0.4);
        // Everything up to the next PickName is picked as kBoxName.
        PickName(kBoxName);
        ForeColorAlpha(KvColor::FromRgb(0xFF0000));
        Kv3DShapes::SolidShape(Kv3DShapes::Box, Kv3DShapes::Filled, 0.2 * camera.rangeX,
                               0.2 * camera.rangeY, 0.2 * camera.rangeZ);
        // Resetting to kNoName keeps anything drawn after the box from being picked as the box.
        PickName(kNoName);
        glPopMatrix();
    }
};

// Tolerates shading of the lit red: e.g. 0xC02010 gives r 192, g 32, b 16, both under 192 / 3 =
// 64, so it counts.
bool reddish(std::uint32_t pixel) {
    const unsigned r = (pixel >> 16) & 0xFF;
    const unsigned g = (pixel >> 8) & 0xFF;
    const unsigned b = pixel & 0xFF;
    return r > 60 && g < r / 3 && b < r / 3;
}

TEST(Kv3DBase, TheModelsMiddleIsTheViewsMiddleInBothProjections) {
    SceneView view;
    for (int projection : {Kv3DCamera::Parallel, Kv3DCamera::Perspective}) {
        view.camera.projection = projection;
        const KvImage image = view.RenderScene(kSide, kSide, kWhite);
        EXPECT_TRUE(reddish(image.Pixel(kSide / 2, kSide / 2))) << projection;
        EXPECT_EQ(image.Pixel(1, 1), 0xFFFFFFFFU) << projection;
        EXPECT_EQ(view.ThumpPoint(kSide / 2, kSide / 2, kSide, kSide), kBoxName) << projection;
        EXPECT_EQ(view.ThumpPoint(1, 1, kSide, kSide), Kv3DBase::kNoName) << projection;
        // A point left of the view gives kNoName rather than a failure.
        EXPECT_EQ(view.ThumpPoint(-1, 5, kSide, kSide), Kv3DBase::kNoName);
    }
}

// The box is a fifth of the model box, so 12 pixels right of the middle misses it at scale 0.2 and
// hits it at 3.0.
TEST(Kv3DBase, ZoomingAndShiftingMoveTheBox) {
    SceneView view;
    view.camera.scaleFactor = 0.2;
    EXPECT_EQ(view.ThumpPoint(kSide / 2 + 12, kSide / 2, kSide, kSide), Kv3DBase::kNoName);
    view.camera.scaleFactor = 3.0;
    EXPECT_EQ(view.ThumpPoint(kSide / 2 + 12, kSide / 2, kSide, kSide), kBoxName);
    // With scale still 3.0, shifting the model by 100 moves the box away from the middle pixel.
    view.camera.translateX = 100.0;
    EXPECT_EQ(view.ThumpPoint(kSide / 2, kSide / 2, kSide, kSide), Kv3DBase::kNoName);
}

TEST(Kv3DBase, WallsStandBehindTheModelOnly) {
    SceneView view;
    view.drawWalls = true;
    view.camera.backWalls = true;
    const KvImage walls = view.RenderScene(kSide, kSide, kWhite);
    // The middle stays red with walls on, so they lie behind the box.
    EXPECT_TRUE(reddish(walls.Pixel(kSide / 2, kSide / 2))) << "the box stands before them";
    view.camera.backWalls = false;
    const KvImage none = view.RenderScene(kSide, kSide, kWhite);
    // The two pictures differ, so camera.backWalls changes what DrawBackWalls draws.
    EXPECT_NE(walls.pixels, none.pixels);
    EXPECT_EQ(view.ThumpPoint(5, kSide / 2, kSide, kSide), Kv3DBase::kNoName)
        << "walls are not picked";
}

TEST(Kv3DBase, DraggingTurnsWithCoarserSolidsAndKeysTurnAndZoom) {
    SceneView view;
    // Kept to check that the end of the drag puts it back.
    const int precision = Kv3DShapes::precision;
    const double turned = view.camera.rotateZ;
    // A move with no drag begun returns false.
    EXPECT_FALSE(view.Drag3D(10, 10, false, false, Kv3DBase::MouseRotateXY)) << "no drag under way";
    // MouseSelect is refused, so the view can handle selection itself.
    EXPECT_FALSE(view.Drag3D(10, 10, true, false, Kv3DBase::MouseSelect))
        << "selecting is the view's own gesture";
    // Third argument true begins a drag; solids are drawn at precision 3 while it lasts.
    ASSERT_TRUE(view.Drag3D(10, 10, true, false, Kv3DBase::MouseRotateXY));
    EXPECT_TRUE(view.IAmZooming());
    EXPECT_EQ(Kv3DShapes::precision, 3);
    // 20 pixels across add 10 to rotateZ, half a unit per pixel.
    view.Drag3D(30, 10, false, false, Kv3DBase::MouseRotateXY);
    EXPECT_DOUBLE_EQ(view.camera.rotateZ, turned + 10.0);
    // Fourth argument true ends the drag, which clears the zooming state and restores the
    // precision.
    view.Drag3D(30, 10, false, true, Kv3DBase::MouseRotateXY);
    EXPECT_FALSE(view.IAmZooming());
    EXPECT_EQ(Kv3DShapes::precision, precision);
    const double shift = view.camera.translateX;
    // A single ending move still applies its motion: 40 pixels right raise translateX.
    ASSERT_TRUE(view.Drag3D(0, 0, true, false, Kv3DBase::MousePan));
    view.Drag3D(40, 0, false, true, Kv3DBase::MousePan);
    EXPECT_GT(view.camera.translateX, shift);
    // The left button selects until it is rebound.
    EXPECT_EQ(view.MouseBinding(Kv3DBase::LeftButton), Kv3DBase::MouseSelect);
    view.BindMouse(Kv3DBase::LeftButton, Kv3DBase::MouseRotateZ);
    EXPECT_EQ(view.MouseBinding(Kv3DBase::LeftButton), Kv3DBase::MouseRotateZ);
    const double scale = view.camera.scaleFactor;
    // VK_ADD multiplies scaleFactor by 1.1.
    EXPECT_TRUE(view.Do3DKey(static_cast<int>(VK_ADD)));
    EXPECT_DOUBLE_EQ(view.camera.scaleFactor, scale * 1.1);
    // rotateZ stood at turned + 10 after the drag, so VK_LEFT takes 5 off.
    EXPECT_TRUE(view.Do3DKey(static_cast<int>(VK_LEFT)));
    EXPECT_DOUBLE_EQ(view.camera.rotateZ, turned + 5.0);
    // A key Kv3DBase does not use returns false and changes nothing.
    EXPECT_FALSE(view.Do3DKey('Q'));
}

TEST(Kv3DBase, TextsLieInTheSceneInTheCurrentColour) {
    SceneView view;
    // Both rotations are zeroed so the text faces the viewer.
    view.camera.rotateX = 0;
    view.camera.rotateZ = 0;
    view.text = "MMMMMMMM";
    // A loose bound: eight letters measure more than twice as wide as two.
    EXPECT_GT(view.Kv3DBase::MeasureString("MMMMMMMM", 1.0),
              2.0 * view.Kv3DBase::MeasureString("MM", 1.0));
    EXPECT_DOUBLE_EQ(view.Kv3DBase::MeasureString("MM", 0.5),
                     0.5 * view.Kv3DBase::MeasureString("MM", 1.0));
    constexpr int side = 240;
    const KvImage image = view.RenderScene(side, side, kWhite);
    // Pixels where red stands out of the white, anti-aliased edges included.
    int red = 0;
    int found = 0;
    // Nine rows around the middle across the full width, so found ends at 9 × 240 = 2160.
    for (int y = side / 2 - 4; y <= side / 2 + 4; ++y) {
        for (int x = 0; x < side; ++x) {
            const std::uint32_t p = image.Pixel(x, y);
            red += ((p >> 16) & 0xFF) > ((p >> 8) & 0xFF) + 60 ? 1 : 0;
            ++found;
        }
    }
    // With found 2160, red must lie between 108 and 1620 pixels.
    EXPECT_GT(red, found / 20) << "the letters cross the middle rows";
    EXPECT_LT(red, found * 3 / 4) << "with the gaps between their strokes";
    // ThumpPoint takes its own size, so kSide here is independent of the 240-pixel render.
    EXPECT_EQ(view.ThumpPoint(kSide / 2, kSide / 2, kSide, kSide), Kv3DBase::kNoName)
        << "texts are not picked";
}

TEST(Kv3DBase, TransparentColoursTakeTheCamerasAlpha) {
    SceneView view;
    view.camera.transparent = true;
    view.camera.alpha = 0.25;
    const KvImage image = view.RenderScene(kSide, kSide, kWhite);
    const std::uint32_t pixel = image.Pixel(kSide / 2, kSide / 2);
    // Opaque red has green near 0; with plain blending at alpha 0.25, white gives green of about
    // 0.75 × 255 ≈ 191.
    EXPECT_GT((pixel >> 8) & 0xFF, 100U) << "the white shows through the box";
    // Blending changes the colour channels only; the picture's alpha stays full.
    EXPECT_EQ(pixel >> 24, 0xFFU);
}

} // namespace
