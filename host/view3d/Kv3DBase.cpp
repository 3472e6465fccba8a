/*
 * Draws a model box with OpenGL 1.1 into an offscreen context and returns the picture, and redraws
 * the same frame for picking, each named part in a flat colour that encodes its name. drawFrame
 * sets depth, culling, projection, lights or pick state and the camera matrix, then calls the
 * view's DrawScene. Its drawing helpers check picking_ so that only name colours reach a pick
 * image. Texts become alpha textures cached while the context lasts. Drags, keys and a window
 * timer change the camera and expose the view, and a drag lowers the shared Kv3DShapes::precision
 * until it ends.
 */
#include "host/view3d/Kv3DBase.h"

#include "host/draw/KvDrawTypes.h"
#include "host/draw/KvPicture.h"
#include "host/draw/KvWindow.h"
#include "host/view/KvBaseView.h"
#include "host/view3d/Kv3DShapes.h"
#include "platform/win/Timer.h"
#include "platform/win/WinMessages.h"

#include <GL/gl.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kTurnStep = 5.0;     // degrees per arrow key
constexpr double kZoomStep = 1.1;     // per + or - key
constexpr double kDragTurn = 0.5;     // degrees per pixel dragged
// A drag of −100 pixels in y multiplies the scale factor by e, and +100 divides it by e.
constexpr double kDragZoom = 0.01;    // e-fold per 100 pixels dragged
constexpr double kFieldOfView = 30.0; // degrees, perspective
constexpr int kMovingPrecision = 3;   // the coarsest solids while the view moves
constexpr int kMaxTextPixels = 2048;  // a text's texture, at most

// A name as a flat colour: 0 is the background, so names are shifted by one.
void nameColor(unsigned name) {
    // Shifting by one keeps name 0 apart from the cleared background; e.g. name 5 is drawn as
    // colour (0, 0, 6), and NameAt turns 6 back into 5.
    const unsigned code = name == Kv3DBase::kNoName ? 0U : (name + 1U) & 0xFFFFFFU;
    glColor3ub(static_cast<GLubyte>(code >> 16), static_cast<GLubyte>(code >> 8),
               static_cast<GLubyte>(code));
}

double diagonalOf(const Kv3DCamera& c) {
    const double d = std::sqrt(c.rangeX * c.rangeX + c.rangeY * c.rangeY + c.rangeZ * c.rangeZ);
    // A zero, NaN or infinite box size falls back to 1 so projection and eye distance stay finite.
    return d > 0 && std::isfinite(d) ? d : 1.0;
}

} // namespace

Kv3DBase::Kv3DBase(std::string name, KvBaseView& view) : name_(std::move(name)), view_(view) {}

Kv3DBase::~Kv3DBase() {
    // Kv3DShapes::precision is static, shared by every view, so a base destroyed mid-drag must put
    // it back.
    if (moving_) {
        Kv3DShapes::precision = keptPrecision_;
    }
    if (spinning_ && view_.WindowHandle() != nullptr) {
        KillTimer(view_.WindowHandle(), kSpinTimer);
    }
}

void Kv3DBase::SetSpinning(bool on) {
    if (on == spinning_) {
        return;
    }
    spinning_ = on;
    // Without a window only the flag changes; no timer is started.
    if (view_.WindowHandle() == nullptr) {
        return;
    }
    if (on) {
        // A 50 ms tick at kSpinStep degrees turns the scene about 40 degrees a second.
        SetTimer(view_.WindowHandle(), kSpinTimer, 50);
    } else {
        KillTimer(view_.WindowHandle(), kSpinTimer);
    }
}

bool Kv3DBase::On3DTimer(UINT_PTR id) {
    // The base's timer id is claimed even when spinning is off, so a late tick is swallowed, not
    // passed on.
    if (id != kSpinTimer) {
        return false;
    }
    if (spinning_) {
        camera.rotateZ = std::fmod(camera.rotateZ + kSpinStep, 360.0);
        view_.ExposeAll(false);
    }
    return true;
}

// ---- The scene ----

KvImage Kv3DBase::RenderScene(int width, int height, unsigned background) {
    picking_ = false;
    // Cached textures belong to a context, so they are dropped when none has been made.
    if (!context_.Made()) {
        texts_.clear(); // textures live in a context
    }
    return context_.Render(width, height, background,
                           [&] { drawFrame(width, height, background); });
}

unsigned Kv3DBase::ThumpPoint(int x, int y, int width, int height) {
    // Points outside the view return kNoName without rendering; any other point renders a whole
    // pick image to read one pixel.
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return kNoName;
    }
    return NameAt(PickImage(width, height), x, y);
}

KvImage Kv3DBase::PickImage(int width, int height) {
    picking_ = true;
    // The guard resets picking_ whether Render returns or throws.
    struct Done {
        bool& picking;
        ~Done() { picking = false; }
    } done{picking_};
    return context_.Render(width, height, 0, [&] { drawFrame(width, height, 0); });
}

unsigned Kv3DBase::NameAt(const KvImage& picked, int x, int y) noexcept {
    if (x < 0 || y < 0 || x >= picked.width || y >= picked.height) {
        return kNoName;
    }
    // The top byte is masked off; 0 is the background, and any other code is a name plus one.
    const unsigned code = picked.Pixel(x, y) & 0xFFFFFFU;
    return code == 0 ? kNoName : code - 1;
}

void Kv3DBase::drawFrame(int width, int height, unsigned) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Solids are closed: their far faces need no drawing.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    SetupProjection(width, height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (picking_) {
        // No light, blending or dithering and flat shading leave each pixel exactly its name
        // colour.
        glDisable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glDisable(GL_DITHER);
        glShadeModel(GL_FLAT);
    } else {
        // The lights are set while the modelview is still the identity, so the light's position is
        // taken in eye space and moves with the eye.
        setupLights();
        glShadeModel(GL_SMOOTH);
        if (camera.transparent) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        } else {
            glDisable(GL_BLEND);
        }
    }
    SetupModelView();
    // Parts drawn before the first PickName get the background colour and so cannot be picked.
    pickName_ = kNoName;
    if (picking_) {
        nameColor(kNoName);
    }
    DrawScene();
}

void Kv3DBase::SetupProjection(int width, int height) {
    const double d = diagonalOf(camera);
    // A height of 0 counts as 1 so the aspect stays finite.
    const double aspect = static_cast<double>(width) / std::max(height, 1);
    const double scale = camera.scaleFactor > 0 ? camera.scaleFactor : 1.0;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The near plane lies one diagonal from the eye and the far plane four. The box centre sits
    // 2.5 diagonals away, and the box reaches about half a diagonal either side, so it always
    // fits. E.g. d = 10, scale 1: perspective half-height 10·tan 15° ≈ 2.68 at the near plane;
    // orthographic 7.5. A scale factor of 2 halves both, magnifying the model.
    if (camera.projection == Kv3DCamera::Perspective) {
        const double nearest = d;
        const double half = nearest * std::tan(kFieldOfView / 2 * std::numbers::pi / 180) / scale;
        glFrustum(-half * aspect, half * aspect, -half, half, nearest, 4 * d);
    } else {
        const double half = 0.75 * d / scale;
        glOrtho(-half * aspect, half * aspect, -half, half, d, 4 * d);
    }
}

// The eye looks at the middle of the model box from 2.5 diagonals away; the box turns about
// its middle.
void Kv3DBase::SetupModelView() {
    // The calls multiply onto the current matrix, so the caller loads the identity first, as
    // drawFrame does. Vertices move the box centre to the origin, turn about z, then y, then x,
    // and are pushed away from the eye.
    glMatrixMode(GL_MODELVIEW);
    glTranslated(camera.translateX, camera.translateY, -2.5 * diagonalOf(camera));
    glRotated(camera.rotateX, 1, 0, 0);
    glRotated(camera.rotateY, 0, 1, 0);
    glRotated(camera.rotateZ, 0, 0, 1);
    glTranslated(-camera.rangeX / 2, -camera.rangeY / 2, -camera.rangeZ / 2);
}

// One light over the viewer's shoulder, fixed to the eye, and colours that follow glColor.
void Kv3DBase::setupLights() {
    const auto level = [](double v) {
        // Light levels are clamped to [0, 1] and used as grey.
        const auto f = static_cast<GLfloat>(std::clamp(v, 0.0, 1.0));
        return std::array<GLfloat, 4>{f, f, f, 1.0F};
    };
    // A w of 0 makes a directional light coming from up, right and in front of the eye.
    const std::array<GLfloat, 4> position{0.3F, 0.5F, 1.0F, 0.0F};
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_POSITION, position.data());
    glLightfv(GL_LIGHT0, GL_AMBIENT, level(camera.lightAmbient).data());
    glLightfv(GL_LIGHT0, GL_DIFFUSE, level(camera.lightDiffuse).data());
    glLightfv(GL_LIGHT0, GL_SPECULAR, level(camera.lightSpecular).data());
    const std::array<GLfloat, 4> none{0.0F, 0.0F, 0.0F, 1.0F};
    // With no global ambient, all ambient light comes from the camera's lightAmbient level.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, none.data());
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
    // Colour material lets ForeColorAlpha's glColor set the ambient and diffuse colour of lit
    // surfaces.
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    const std::array<GLfloat, 4> shine{1.0F, 1.0F, 1.0F, 1.0F};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, shine.data());
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 32.0F);
    // Normals are renormalised because the model matrix may scale, as it does for texts.
    glEnable(GL_NORMALIZE);
}

// ---- Drawing ----

void Kv3DBase::PickName(unsigned name) {
    pickName_ = name;
    if (picking_) {
        nameColor(name);
    }
}

void Kv3DBase::ForeColorAlpha(KvColor color, double alpha) {
    // While picking, colours are ignored so the current name colour stays.
    if (picking_) {
        return;
    }
    // E.g. alpha −1 with a transparent camera of alpha 0.4 gives 0.4, with an opaque camera 1, and
    // an explicit 0.5 gives 0.5 either way.
    const double a = alpha >= 0 ? alpha : (camera.transparent ? camera.alpha : 1.0);
    glColor4d(color.Red() / 255.0, color.Green() / 255.0, color.Blue() / 255.0,
              std::clamp(a, 0.0, 1.0));
}

void Kv3DBase::DrawGrid(double z, int columns, int rows) {
    if (picking_) {
        return;
    }
    // Pushing the enable and current bits brings lighting and the caller's colour back afterwards.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glColor3d(0.55, 0.55, 0.55);
    glBegin(GL_LINES);
    const double rx = camera.rangeX;
    const double ry = camera.rangeY;
    for (int c = 0; c <= std::max(columns, 0); ++c) {
        // E.g. columns 4 and rangeX 8 put lines at x = 0, 2, 4, 6 and 8, the outer ones being the
        // floor's outline.
        const double x = columns > 0 ? rx * c / columns : (c == 0 ? 0 : rx);
        glVertex3d(x, 0, z);
        glVertex3d(x, ry, z);
    }
    for (int r = 0; r <= std::max(rows, 0); ++r) {
        const double y = rows > 0 ? ry * r / rows : (r == 0 ? 0 : ry);
        glVertex3d(0, y, z);
        glVertex3d(rx, y, z);
    }
    glEnd();
    glPopAttrib();
}

// A face of the box is behind the model when its outward normal points away from the eye.
void Kv3DBase::DrawBackWalls() {
    if (picking_ || !camera.backWalls) {
        return;
    }
    // The current modelview matrix is read, so the walls chosen follow whatever transform is
    // current at the call.
    std::array<GLdouble, 16> m{};
    glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
    // The eye-space z of a model direction (column-major matrix).
    const auto eyeZ = [&m](double x, double y, double z) {
        // The eye looks along −z, so a negative eye z means the outward normal points away from
        // it. Unturned, the floor's normal (0, 0, −1) gives −1 and the floor is drawn. Opposite
        // walls give opposite signs, so at most three are drawn.
        return m[2] * x + m[6] * y + m[10] * z;
    };
    const double rx = camera.rangeX;
    const double ry = camera.rangeY;
    const double rz = camera.rangeZ;
    struct Wall {
        std::array<double, 3> normal;
        std::array<std::array<double, 3>, 4> corners;
    };
    const Wall walls[] = {
        {{-1, 0, 0}, {{{0, 0, 0}, {0, ry, 0}, {0, ry, rz}, {0, 0, rz}}}},
        {{1, 0, 0}, {{{rx, 0, 0}, {rx, ry, 0}, {rx, ry, rz}, {rx, 0, rz}}}},
        {{0, -1, 0}, {{{0, 0, 0}, {rx, 0, 0}, {rx, 0, rz}, {0, 0, rz}}}},
        {{0, 1, 0}, {{{0, ry, 0}, {rx, ry, 0}, {rx, ry, rz}, {0, ry, rz}}}},
        {{0, 0, -1}, {{{0, 0, 0}, {rx, 0, 0}, {rx, ry, 0}, {0, ry, 0}}}},
        {{0, 0, 1}, {{{0, 0, rz}, {rx, 0, rz}, {rx, ry, rz}, {0, ry, rz}}}},
    };
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE); // a wall behind is seen from inside the box
    // The fill is pushed back in depth so lines in the same plane, the grid and the wall's own
    // outline, draw over it.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0F, 1.0F);
    for (const Wall& wall : walls) {
        if (eyeZ(wall.normal[0], wall.normal[1], wall.normal[2]) >= 0) {
            continue;
        }
        glColor3d(0.93, 0.93, 0.95);
        glBegin(GL_QUADS);
        for (const auto& p : wall.corners) {
            glVertex3d(p[0], p[1], p[2]);
        }
        glEnd();
        glColor3d(0.7, 0.7, 0.7);
        glBegin(GL_LINE_LOOP);
        for (const auto& p : wall.corners) {
            glVertex3d(p[0], p[1], p[2]);
        }
        glEnd();
    }
    glPopAttrib();
}

// ---- Texts ----

KvImage Kv3DBase::textImage(std::string_view text, int& width, int& height) const {
    const KvFont font = view_.ViewFont();
    KvWindow measure;
    const KvTextExtent extent = measure.MeasureString(text, font);
    // Sizes are clamped to 1..kMaxTextPixels, as MeasureString clamps them, so both agree on a
    // text's proportions.
    width = std::clamp(extent.width, 1, kMaxTextPixels);
    height = std::clamp(extent.height, 1, kMaxTextPixels);
    // Black text on white: its coverage is what the white loses.
    return KvPicture::Render(width, height, [&](KvWindow& window) {
        // A black pixel has red 0 and becomes coverage 255; a white one becomes 0.
        window.ForeColor(KvColor::FromRgb(0xFFFFFF));
        window.FillRect(0, 0, width, height);
        window.SetFont(font);
        window.ForeColor(KvColor::FromRgb(0x000000));
        window.DrawString(0, 0, text, KVDRAW_LEFT | KVDRAW_TOP);
    });
}

const Kv3DBase::TextTexture& Kv3DBase::textTexture(std::string_view text) {
    // The map's transparent comparator finds a string_view without building a string.
    if (const auto found = texts_.find(text); found != texts_.end()) {
        return found->second;
    }
    TextTexture texture;
    const KvImage image = textImage(text, texture.width, texture.height);
    texture.side = 1;
    // The side is the next power of two at or above the larger size, which OpenGL 1.1 textures
    // need; e.g. 300 x 40 pixels gives side 512, the text in its top-left corner and the rest at
    // coverage 0.
    while (texture.side < std::max(texture.width, texture.height)) {
        texture.side *= 2;
    }
    std::vector<GLubyte> coverage(
        static_cast<std::size_t>(texture.side) * static_cast<std::size_t>(texture.side), 0);
    for (int y = 0; y < texture.height; ++y) {
        for (int x = 0; x < texture.width; ++x) {
            coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(texture.side) +
                     static_cast<std::size_t>(x)] =
                static_cast<GLubyte>(255 - ((image.Pixel(x, y) >> 16) & 0xFF));
        }
    }
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Rows are one byte per texel and a side of 1 or 2 is not a multiple of 4, so rows are
    // unpacked unaligned.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, texture.side, texture.side, 0, GL_ALPHA,
                 GL_UNSIGNED_BYTE, coverage.data());
    texture.id = id;
    return texts_.emplace(std::string(text), texture).first->second;
}

double Kv3DBase::MeasureString(std::string_view text, double scale) {
    int width = 0;
    int height = 0;
    const auto found = texts_.find(text);
    if (found != texts_.end()) {
        width = found->second.width;
        height = found->second.height;
    } else {
        const KvTextExtent extent = KvWindow().MeasureString(text, view_.ViewFont());
        width = std::clamp(extent.width, 1, kMaxTextPixels);
        height = std::clamp(extent.height, 1, kMaxTextPixels);
    }
    // E.g. a 300 x 40 text at scale 2 is 15 units long.
    return scale * width / height;
}

void Kv3DBase::DrawString3DLeft(std::string_view text) {
    // Textures need a made context, so without one nothing is drawn.
    if (picking_ || text.empty() || !context_.Made()) {
        return;
    }
    const TextTexture& texture = textTexture(text);
    const double length = static_cast<double>(texture.width) / texture.height;
    // s and t are the share of the square the text fills, e.g. 300/512 and 40/512.
    const double s = static_cast<double>(texture.width) / texture.side;
    const double t = static_cast<double>(texture.height) / texture.side;
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE); // a text reads from either side
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Modulate multiplies the texture by the current colour, so the text takes the colour set last
    // and its alpha from the coverage.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    // The picture's top row is the text's top: y = 1.
    glBegin(GL_QUADS);
    glTexCoord2d(0, t);
    glVertex3d(0, 0, 0);
    glTexCoord2d(s, t);
    glVertex3d(length, 0, 0);
    glTexCoord2d(s, 0);
    glVertex3d(length, 1, 0);
    glTexCoord2d(0, 0);
    glVertex3d(0, 1, 0);
    glEnd();
    glPopAttrib();
}

// ---- Moving the view ----

int Kv3DBase::MouseBinding(int key) const noexcept {
    const auto found = mouse_.find(key);
    // A combination with no binding does nothing (MouseNone).
    return found != mouse_.end() ? found->second : MouseNone;
}

void Kv3DBase::BindMouse(int key, int function) {
    mouse_[key] = function;
}

bool Kv3DBase::Drag3D(int x, int y, bool start, bool end, int function) {
    if (start) {
        // Only these four functions start a drag; any other returns false and leaves the state
        // alone.
        if (function != MousePan && function != MouseZoom && function != MouseRotateXY &&
            function != MouseRotateZ) {
            return false;
        }
        dragFunction_ = function;
        moving_ = true;
        keptPrecision_ = Kv3DShapes::precision;
        // Coarser solids while the view moves; the kept value is restored when the drag ends.
        Kv3DShapes::precision = kMovingPrecision;
    } else if (moving_) {
        const double dx = x - lastX_;
        const double dy = y - lastY_;
        switch (dragFunction_) {
        case MouseZoom:
            camera.scaleFactor =
                std::clamp(camera.scaleFactor * std::exp(-dy * kDragZoom), 1e-3, 1e3);
            break;
        case MousePan: {
            // A pixel moves the model by about a pixel's share of the model box.
            const double unit = diagonalOf(camera) / 400.0 / std::max(camera.scaleFactor, 1e-3);
            camera.translateX += dx * unit;
            camera.translateY -= dy * unit;
            break;
        }
        case MouseRotateZ:
            camera.rotateZ = std::fmod(camera.rotateZ + dx * kDragTurn, 360.0);
            break;
        // The default branch serves MouseRotateXY: x motion turns about z and y motion about x.
        default:
            camera.rotateZ = std::fmod(camera.rotateZ + dx * kDragTurn, 360.0);
            camera.rotateX = std::fmod(camera.rotateX + dy * kDragTurn, 360.0);
            break;
        }
    } else {
        return false;
    }
    lastX_ = x;
    lastY_ = y;
    // The end of a drag restores precision before cameraMoved reports the final camera.
    if (end) {
        moving_ = false;
        Kv3DShapes::precision = keptPrecision_;
        if (cameraMoved) {
            cameraMoved();
        }
    }
    view_.ExposeAll(false);
    return true;
}

bool Kv3DBase::Do3DKey(int key) {
    switch (static_cast<UINT>(key)) {
    case VK_LEFT:
        camera.rotateZ -= kTurnStep;
        break;
    case VK_RIGHT:
        camera.rotateZ += kTurnStep;
        break;
    case VK_UP:
        camera.rotateX -= kTurnStep;
        break;
    case VK_DOWN:
        camera.rotateX += kTurnStep;
        break;
    // The numeric pad's and the main keyboard's + and − both zoom, by a factor of 1.1 kept within
    // [1e−3, 1e3].
    case VK_ADD:
    case VK_OEM_PLUS:
        camera.scaleFactor = std::min(camera.scaleFactor * kZoomStep, 1e3);
        break;
    case VK_SUBTRACT:
    case VK_OEM_MINUS:
        camera.scaleFactor = std::max(camera.scaleFactor / kZoomStep, 1e-3);
        break;
    default:
        return false;
    }
    if (cameraMoved) {
        cameraMoved();
    }
    view_.ExposeAll(false);
    return true;
}
