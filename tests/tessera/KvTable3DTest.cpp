// The Tessera in three dimensions through its control: ThreeD makes and unmakes the scene,
// the 3D settings reach its camera, cells are named for picking and picked under the
// pointer, the height axis, and the scene as a picture.
#include "tessera/KvTable3D.h"

#include "host/view3d/Kv3DShapes.h"
#include "tessera/CTable.h"
#include "tessera/KvTable.h"
#include "tests/framework/LiveControlTest.h"
#include "tests/host/pool/LoadedColumns.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

// Six cases: three origins by two cylinder counts, with signed amounts.
KvLoadedTable Cars() {
    // Six cases. US has cylinders 4, 8 and 8 with amounts -5, 15 and 10, EU has 4 and 8 with 2 and
    // -1, and JP has 4 with 3. These sums give the height-axis and picking tests their numbers.
    KvLoadedTable t;
    t.name = "Cars";
    t.rows = 6;
    t.columns.push_back(texts("Origin", {"US", "US", "EU", "JP", "US", "EU"}));
    t.columns.push_back(integers("Cyl", {4, 8, 4, 4, 8, 8}));
    t.columns.push_back(reals("Amount", {-5, 15, 2, 3, 10, -1}));
    return t;
}

class Tessera3DTest : public LiveControlTest<CTable> {
protected:
    void SetUp() override {
        LiveControlTest<CTable>::SetUp();
        // Each test starts from the same state: the table in the pool, bound to Origin and Cyl,
        // column and row order 0, and the control switched to 3D.
        cars = pool.Adopt(Cars());
        ASSERT_EQ(bind("Cars Origin Cyl"), S_OK);
        ASSERT_EQ(put("ColumnOrder", CComVariant(LONG{0})), S_OK);
        ASSERT_EQ(put("RowOrder", CComVariant(LONG{0})), S_OK);
        // lastDescription carries the control's error text, so a failed switch says why.
        ASSERT_EQ(control->put_ThreeD(VARIANT_TRUE), S_OK) << lastDescription;
    }
    KvTesseraScene& scene() const {
        // Returns the view as a scene, or throws a logic_error so that a test whose control left
        // 3D fails with a clear message instead of a null dereference.
        auto* made = dynamic_cast<KvTesseraScene*>(control->View());
        if (made == nullptr) {
            throw std::logic_error("the control has no 3D view");
        }
        return *made;
    }
    // The reference cast throws std::bad_cast if the view is no KvTesseraView.
    KvTesseraView& view() const { return dynamic_cast<KvTesseraView&>(*control->View()); }
    // A window point on the glyph of a cell, found in the picked scene.
    std::optional<std::pair<int, int>> pointOf(int column, int row) {
        // Renders a pick image at the view's size and scans it row by row from the top left. It
        // returns the first pixel whose pick name decodes to the requested cell, of either sign,
        // or nullopt if the cell shows nowhere.
        KvTesseraView& v = view();
        const KvImage picked = scene().PickImage(v.Width(), v.Height());
        for (int y = 0; y < v.Height(); ++y) {
            for (int x = 0; x < v.Width(); ++x) {
                int c = 0;
                int r = 0;
                bool negative = false;
                if (scene().CellOfName(Kv3DBase::NameAt(picked, x, y), c, r, negative) &&
                    c == column && r == row) {
                    return std::pair{x, y};
                }
            }
        }
        return std::nullopt;
    }

    KvTable* cars = nullptr;
};

TEST_F(Tessera3DTest, ThreeDMakesTheSceneOnlyWhenItChanges) {
    // The 3D view is a table keyed by text and integer, matching the Origin text column and the
    // Cyl integer column.
    EXPECT_NE((dynamic_cast<tessera::KvTable3D<KvCharStar, int>*>(control->View())), nullptr);
    EXPECT_EQ(get("Is3D").boolVal, VARIANT_TRUE);
    EXPECT_EQ(view().Method(), KvTesseraView::BlockPlot) << "a scene starts with blocks";
    KvBaseView* before = control->View();
    // Putting the value it already has must keep the very same view object, so no scene is
    // rebuilt.
    ASSERT_EQ(control->put_ThreeD(VARIANT_TRUE), S_OK);
    EXPECT_EQ(control->View(), before);
    ASSERT_EQ(control->put_ThreeD(VARIANT_FALSE), S_OK);
    EXPECT_EQ(dynamic_cast<KvTesseraScene*>(control->View()), nullptr);
    EXPECT_EQ(get("ColumnOrder").lVal, 0) << "the settings stay with the control";
    ASSERT_EQ(put("DisplayMethod", CComVariant(LONG{2})), S_OK);
    ASSERT_EQ(control->put_ThreeD(VARIANT_TRUE), S_OK);
    EXPECT_EQ(view().Method(), KvTesseraView::SideBlocks) << "a method put before holds";
}

TEST_F(Tessera3DTest, TheControlsSettingsDriveTheCamera) {
    // Each 3D property put on the control must reach the scene's camera, or the shared shape
    // precision, at once.
    ASSERT_EQ(put("RotateX", CComVariant(-30.0)), S_OK);
    ASSERT_EQ(put("RangeZ", CComVariant(2.0)), S_OK);
    ASSERT_EQ(put("Projection", CComVariant(LONG{1})), S_OK);
    ASSERT_EQ(put("Precision3D", CComVariant(LONG{2})), S_OK);
    EXPECT_EQ(scene().camera.rotateX, -30.0);
    EXPECT_EQ(scene().camera.rangeZ, 2.0);
    EXPECT_EQ(scene().camera.projection, Kv3DCamera::Perspective);
    // The precision is static and shared by all scenes. The test puts it back to 1 so later tests
    // start from that value.
    EXPECT_EQ(Kv3DShapes::precision, 2);
    ASSERT_EQ(put("Precision3D", CComVariant(LONG{1})), S_OK);
}

TEST_F(Tessera3DTest, NamesCarryTheCellAndTheSign) {
    const KvTesseraScene& s = scene();
    for (int column = 0; column < view().Columns(); ++column) {
        for (int row = 0; row < view().Rows(); ++row) {
            for (bool negative : {false, true}) {
                int c = -1;
                int r = -1;
                bool n = !negative;
                // Naming and decoding must round-trip for every cell and both signs. c, r and n
                // start at values that would fail, so stale values cannot pass.
                ASSERT_TRUE(s.CellOfName(s.CellPickName(column, row, negative), c, r, n));
                EXPECT_EQ(c, column);
                EXPECT_EQ(r, row);
                EXPECT_EQ(n, negative);
            }
        }
    }
    int c = 0;
    int r = 0;
    bool n = false;
    EXPECT_FALSE(s.CellOfName(Kv3DBase::kNoName, c, r, n));
    // A failed decode leaves the column at -1.
    EXPECT_EQ(c, -1);
    // A column one past the last must not decode as a cell.
    EXPECT_FALSE(s.CellOfName(s.CellPickName(view().Columns(), 0, false), c, r, n));
}

TEST_F(Tessera3DTest, TheHeightAxisPutsTheZeroPlaneWhereTheValuesCrossIt) {
    ASSERT_EQ(put("WeightBy", CComVariant(CComBSTR::FromUtf8("Amount"))), S_OK);
    ASSERT_EQ(control->put_PoolWeights(VARIANT_TRUE), S_OK);
    // The layout and a render come first, since the axis values are read from the scene after it
    // has drawn.
    view().Layout();
    scene().RenderScene(40, 40, 0xFFFFFF);
    // Pooled: US by 4 is -5, US by 8 is 25: the axis runs from -5 to 25.
    EXPECT_EQ(scene().ValueOrigin3D(), -5.0);
    EXPECT_EQ(scene().ValueSpan3D(), 30.0);
    // The zero plane sits where 0 falls on the -5 to 25 axis: (0 - (-5)) / 30 = 1/6 of the way up.
    EXPECT_DOUBLE_EQ(scene().ZeroLevel3D(), 5.0 / 30.0);
}

TEST_F(Tessera3DTest, TheGlyphUnderThePointerIsIndicatedAndClickedCellsSelect) {
    KvTesseraView& v = view();
    // US (column 2) by 8 (row 1) holds cases 1 and 4.
    const auto point = pointOf(2, 1);
    ASSERT_TRUE(point.has_value());
    // The flat item lookup finds nothing at a 3D glyph. The cell is reached through IndicateAt and
    // MarkAt instead.
    EXPECT_EQ(v.ItemAt(point->first, point->second, nullptr, nullptr), -1);
    const std::vector<std::string> lines = v.IndicateAt(point->first, point->second);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "US-8");
    // One flag per case, set by MarkAt for the cases in the cell under the point.
    std::vector<unsigned char> inside(6);
    v.MarkAt(point->first, point->second, inside);
    EXPECT_EQ(inside, (std::vector<unsigned char>{0, 1, 0, 0, 1, 0}));
    EXPECT_TRUE(v.IndicateAt(0, 0).empty()) << "a corner shows nothing";
}

TEST_F(Tessera3DTest, DragsDoWhatTheMouseBindingsSay) {
    const HWND hwnd = view().WindowHandle();
    // Presses at (100,100), moves halfway and then all the way with the button held, and releases
    // without MK_LBUTTON. The held keys come with every message.
    const auto drag = [hwnd](WPARAM keys, int dx, int dy) {
        SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(100, 100));
        SendMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON | keys, MAKELPARAM(100 + dx / 2, 100 + dy / 2));
        SendMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON | keys, MAKELPARAM(100 + dx, 100 + dy));
        SendMessage(hwnd, WM_LBUTTONUP, keys, MAKELPARAM(100 + dx, 100 + dy));
    };
    const Kv3DCamera before = scene().camera;
    // The left button selects by default: the camera stays.
    drag(0, 40, 0);
    EXPECT_EQ(scene().camera.rotateZ, before.rotateZ);
    // Bound to turning about x and y, the same drag turns the scene.
    ASSERT_EQ(call("BindMouse3D", DISPATCH_METHOD, {CComVariant(LONG{4}), CComVariant(LONG{5})}),
              S_OK)
        << lastDescription;
    drag(0, 40, 0);
    // A 40-pixel horizontal drag turns the scene by 20 degrees, half a degree per pixel.
    EXPECT_DOUBLE_EQ(scene().camera.rotateZ, before.rotateZ + 20.0);
    EXPECT_DOUBLE_EQ(getNumber("RotateZ"), before.rotateZ + 20.0) << "the control keeps the turn";
    // Precision is checked after a drag because the drag changes the shared setting. It must be
    // restored to 1 on release.
    EXPECT_EQ(Kv3DShapes::precision, 1) << "the precision is back after the drag";
    // The left button with Control pans by default.
    drag(MK_CONTROL, 40, 0);
    EXPECT_GT(scene().camera.translateX, before.translateX);
}

TEST_F(Tessera3DTest, TheEasterEggTurnsTheSceneOnTheTimersTicks) {
    ASSERT_EQ(put("EasterEgg", boolean(VARIANT_TRUE)), S_OK);
    EXPECT_TRUE(scene().Spinning());
    const double before = scene().camera.rotateZ;
    // A timer message with the spin timer's id advances the turn by exactly one spin step.
    SendMessage(view().WindowHandle(), WM_TIMER, Kv3DBase::kSpinTimer, 0);
    EXPECT_DOUBLE_EQ(scene().camera.rotateZ, before + Kv3DBase::kSpinStep);
    ASSERT_EQ(put("EasterEgg", boolean(VARIANT_FALSE)), S_OK);
    EXPECT_FALSE(scene().Spinning());
}

// What the picture shows where: the glyphs in front, the walls behind, the background around.
TEST_F(Tessera3DTest, ThePictureShowsGlyphsWallsAndBackground) {
    KvTesseraView& v = view();
    const int width = v.Width();
    const int height = v.Height();
    const KvImage picture = scene().RenderScene(width, height, 0xFFFFFF);
    const KvImage picked = scene().PickImage(width, height);
    const auto point = pointOf(2, 1);
    ASSERT_TRUE(point.has_value());
    // Colours are compared on their low 24 bits, so the top byte of a pixel is ignored.
    const std::uint32_t glyph = picture.Pixel(point->first, point->second) & 0xFFFFFFU;
    EXPECT_NE(glyph, 0xFFFFFFU);
    int wall = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // A wall pixel carries no pick name and has the wall colour 0xEDEDF2. More than one
            // pixel in fifty must be wall.
            if (Kv3DBase::NameAt(picked, x, y) == Kv3DBase::kNoName &&
                (picture.Pixel(x, y) & 0xFFFFFFU) == 0xEDEDF2U) {
                ++wall;
            }
        }
    }
    EXPECT_GT(wall, width * height / 50) << "the walls behind the cells";
    // The two opposite corners must show the white background given to RenderScene.
    EXPECT_EQ(picture.Pixel(0, 0) & 0xFFFFFFU, 0xFFFFFFU);
    EXPECT_EQ(picture.Pixel(width - 1, height - 1) & 0xFFFFFFU, 0xFFFFFFU);
    ASSERT_EQ(put("BackWalls", boolean(VARIANT_FALSE)), S_OK);
    const KvImage bare = scene().RenderScene(width, height, 0xFFFFFF);
    int left = 0;
    // After BackWalls is switched off, not one pixel may keep the wall colour.
    for (std::uint32_t p : bare.pixels) {
        left += (p & 0xFFFFFFU) == 0xEDEDF2U ? 1 : 0;
    }
    EXPECT_EQ(left, 0) << "no walls once they are off";
}

TEST_F(Tessera3DTest, EverySavedEntryComesBackInEveryForm) {
    // Every entry gets a value other than its default, so a round trip that drops one shows up as
    // a mismatch.
    ASSERT_EQ(put("DisplayMethod", CComVariant(LONG{2})), S_OK);
    ASSERT_EQ(put("ShowGrid", boolean(VARIANT_TRUE)), S_OK);
    ASSERT_EQ(put("WeightBy", CComVariant(CComBSTR::FromUtf8("Amount"))), S_OK);
    ASSERT_EQ(put("Projection", CComVariant(LONG{1})), S_OK);
    ASSERT_EQ(put("Transparent", boolean(VARIANT_TRUE)), S_OK);
    ASSERT_EQ(put("Alpha", CComVariant(0.25)), S_OK);
    ASSERT_EQ(put("RotateX", CComVariant(-45.0)), S_OK);
    ASSERT_EQ(put("RangeZ", CComVariant(1.5)), S_OK);
    ASSERT_EQ(put("LightAmbient", CComVariant(0.4)), S_OK);
    ASSERT_EQ(put("Precision3D", CComVariant(LONG{2})), S_OK);
    ASSERT_EQ(call("BindMouse3D", DISPATCH_METHOD, {CComVariant(LONG{4}), CComVariant(LONG{5})}),
              S_OK);
    const char* names[] = {"ThreeD",      "DisplayMethod", "ShowGrid",    "WeightBy",
                           "Projection",  "Transparent",   "Alpha",       "RotateX",
                           "RangeZ",      "LightAmbient",  "Precision3D", "Mouse3D",
                           "ColumnOrder", "RowOrder",      "PoolWeights", "CalcOption"};
    std::vector<CComVariant> saved;
    for (const char* name : names) {
        saved.push_back(get(name));
    }
    // For each saved form, a fresh control from the same pool loads what the first one saved. Each
    // of the 16 entries is read back by name through IDispatch and compared with the value saved
    // before.
    for (Form form : kForms) {
        SCOPED_TRACE(nameOf(form));
        MadeControl<CTable> loaded = makeControl<CTable>(pool);
        ASSERT_EQ(transfer(*control, *loaded.control, form), S_OK) << ErrorDescription();
        EXPECT_NE(dynamic_cast<KvTesseraScene*>(loaded.control->View()), nullptr);
        for (std::size_t i = 0; i < std::size(names); ++i) {
            CComVariant value;
            DISPID id = 0;
            CComBSTR name = CComBSTR::FromUtf8(names[i]);
            LPOLESTR text = name;
            IDispatch* dispatch = loaded.control->ControlDispatch();
            // The entries are read through GetIDsOfNames and Invoke rather than the fixture's
            // helpers, which act on the original control.
            ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, &text, 1, 0, &id), S_OK) << names[i];
            DISPPARAMS none{};
            ASSERT_EQ(dispatch->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &value,
                                       nullptr, nullptr),
                      S_OK)
                << names[i];
            EXPECT_TRUE(value == saved[i]) << names[i];
        }
    }
    // The precision was set to 2 above and is static, so it is put back to 1 for later tests.
    ASSERT_EQ(put("Precision3D", CComVariant(LONG{1})), S_OK);
}

TEST_F(Tessera3DTest, EveryMethodAndTheSurfaceDrawAPicture) {
    // Each of the five display methods, the last of them the surface, must draw more than 100
    // non-white pixels.
    for (LONG method : {0, 1, 2, 3, 4}) {
        ASSERT_EQ(put("DisplayMethod", CComVariant(method)), S_OK);
        KvTesseraView& v = view();
        const KvImage image = scene().RenderScene(v.Width(), v.Height(), 0xFFFFFF);
        int drawn = 0;
        for (std::uint32_t p : image.pixels) {
            drawn += (p & 0xFFFFFFU) != 0xFFFFFFU ? 1 : 0;
        }
        EXPECT_GT(drawn, 100) << "method " << method;
    }
}

TEST_F(Tessera3DTest, AOneByOneSurfaceDrawsNoStripButItsAxes) {
    KvLoadedTable t;
    t.name = "One";
    t.rows = 2;
    t.columns.push_back(texts("A", {"a", "a"}));
    t.columns.push_back(integers("B", {1, 1}));
    // Both cases are "a" by 1, so the surface has a single cell in each direction.
    pool.Adopt(std::move(t));
    ASSERT_EQ(bind("One A B"), S_OK);
    ASSERT_EQ(put("DisplayMethod", CComVariant(LONG{4})), S_OK);
    EXPECT_EQ(view().Columns(), 1);
    const KvImage image = scene().RenderScene(100, 100, 0xFFFFFF);
    EXPECT_EQ(image.width, 100);
    // Even with no strip drawn, the one cell must still be found under some pixel of the pick
    // image.
    EXPECT_TRUE(pointOf(0, 0).has_value()) << "the one cell is picked on the floor";
}

} // namespace
