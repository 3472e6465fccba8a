// 3D scenes drawn off screen: the picture's pixels and rows as the drawing surface keeps
// them, the refused sizes, the solids seen from above, and the normals of planes.
#include "host/view3d/Kv3DContext.h"

#include "host/base/KvError.h"
#include "host/view3d/Kv3DShapes.h"

#include <GL/gl.h>
#include <cmath>
#include <gtest/gtest.h>

namespace {

constexpr unsigned kWhite = 0xFFFFFF;

// Looking down the z axis at [-1, 1] x [-1, 1], without lighting.
void lookDown() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
}

TEST(Kv3DContext, APictureHasTheSurfacesPixelsWithItsTopRowFirst) {
    Kv3DContext context;
    // Red over the upper half of the view: the picture's first rows.
    const KvImage image = context.Render(40, 30, kWhite, [] {
        lookDown();
        glColor3d(1, 0, 0);
        glBegin(GL_QUADS);
        glVertex3d(-1, 0, 0);
        glVertex3d(1, 0, 0);
        glVertex3d(1, 1, 0);
        glVertex3d(-1, 1, 0);
        glEnd();
    });
    ASSERT_EQ(image.width, 40);
    ASSERT_EQ(image.height, 30);
    EXPECT_EQ(image.Pixel(20, 2), 0xFFFF0000U);
    EXPECT_EQ(image.Pixel(20, 27), 0xFFFFFFFFU);
    EXPECT_TRUE(context.Made());
    EXPECT_FALSE(context.Renderer().empty());
    // The context is made once and draws again at another size.
    const KvImage blue = context.Render(8, 8, 0x0000FF, [] {});
    EXPECT_EQ(blue.Pixel(3, 3), 0xFF0000FFU);
}

TEST(Kv3DContext, SizesOutsideTheRangeAreRefused) {
    Kv3DContext context;
    for (const auto& [w, h] :
         {std::pair{0, 10}, std::pair{10, -1}, std::pair{Kv3DContext::kMaxSide + 1, 10}}) {
        EXPECT_THROW(context.Render(w, h, kWhite, [] {}), KvError) << w << " x " << h;
    }
}

TEST(Kv3DShapes, EachSolidCoversItsPlaceSeenFromAbove) {
    Kv3DContext context;
    for (const int type :
         {Kv3DShapes::Box, Kv3DShapes::Disc, Kv3DShapes::Tube, Kv3DShapes::Marker}) {
        const KvImage image = context.Render(50, 50, kWhite, [type] {
            lookDown();
            glColor3d(0, 0, 1);
            Kv3DShapes::SolidShape(type, Kv3DShapes::Filled, 0.8, 0.8, 0.5);
        });
        EXPECT_EQ(image.Pixel(25, 25), 0xFF0000FFU) << "type " << type;
        EXPECT_EQ(image.Pixel(1, 1), 0xFFFFFFFFU) << "type " << type;
    }
    const KvImage none = context.Render(20, 20, kWhite, [] {
        lookDown();
        Kv3DShapes::SolidShape(5, Kv3DShapes::Filled, 1, 1, 1);
    });
    EXPECT_EQ(none.Pixel(10, 10), 0xFFFFFFFFU) << "an unknown type draws nothing";
}

TEST(Kv3DShapes, RoundSolidsHaveFewerFacetsAtLowerPrecision) {
    const int kept = Kv3DShapes::precision;
    int previous = 1 << 20;
    for (int p : {-1, 0, 1, 2, 3, 9}) {
        Kv3DShapes::precision = p;
        EXPECT_LE(Kv3DShapes::Slices(), previous) << p;
        EXPECT_GE(Kv3DShapes::Slices(), 6) << p;
        previous = Kv3DShapes::Slices();
    }
    Kv3DShapes::precision = kept;
}

TEST(Kv3DShapes, PerpnormGivesTheUnitNormal) {
    struct Case {
        double p1[3];
        double p2[3];
        double p3[3];
        double n[3];
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 0, 5}, {0, 3, 5}, {0, 0, 9}, {1, 0, 0}},
        {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 1}}, // on one line
        {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {0, 0, 1}}, // one point
    };
    for (const Case& c : cases) {
        double n[3];
        Kv3DShapes::perpnorm(c.p1, c.p2, c.p3, n);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(n[k], c.n[k], 1e-12);
        }
    }
}

} // namespace
