// The 3D side of a view: the scene of a model box seen through a camera, drawn off screen
// (Kv3DContext) and put on the view as a picture; the grid and back walls around the model;
// colours with transparency; picking of what lies under a window point; and turning and
// zooming by mouse and keys, with coarser solids while the view moves.
//
// A view derives from its KvBaseView and from this base, and draws its model in DrawScene
// with OpenGL 1.1, naming each pickable part with PickName.
#pragma once

#include "host/draw/KvImage.h"
#include "host/pool/KvColor.h"
#include "host/view3d/Kv3DCamera.h"
#include "host/view3d/Kv3DContext.h"
#include "platform/win/WinDefs.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

class KvBaseView;

class Kv3DBase {
public:
    // The name of nothing under a point.
    static constexpr unsigned kNoName = 0xFFFFFFFFU;

    // `view` is the view this base draws for; `name` names the scene.
    Kv3DBase(std::string name, KvBaseView& view);
    Kv3DBase(const Kv3DBase&) = delete;
    Kv3DBase& operator=(const Kv3DBase&) = delete;
    virtual ~Kv3DBase();

    Kv3DCamera camera;
    // Told when the user moved the camera (a drag ended, a key turned or zoomed the scene),
    // so that whoever keeps the settings keeps the new ones.
    std::function<void()> cameraMoved;

    // The scene as a width x height picture on `background` (0xRRGGBB). Throws KvError when
    // no 3D drawing is possible.
    KvImage RenderScene(int width, int height, unsigned background);
    // The name of the front-most named part under window point (x, y) of a width x height
    // view, or kNoName.
    unsigned ThumpPoint(int x, int y, int width, int height);
    // The scene with every named part in the colour of its name: NameAt reads a pixel.
    KvImage PickImage(int width, int height);
    static unsigned NameAt(const KvImage& picked, int x, int y) noexcept;

    // ---- Drawing, for DrawScene ----

    // Names the parts drawn from now on (kNoName: unnamed); picking reads the names back.
    void PickName(unsigned name);
    // Sets the colour of what follows; `alpha` < 0 takes the camera's alpha when the scene
    // is transparent, else opaque.
    void ForeColorAlpha(KvColor color, double alpha = -1.0);
    // The floor of the model box at height z: its outline, and `columns` x `rows` cells.
    void DrawGrid(double z, int columns, int rows);
    // The three walls behind the model as the camera sees it, when the camera shows them.
    void DrawBackWalls();
    // Texts in the scene are laid out in the view's font, a line one model unit high at
    // scale 1 (scale it with the model matrix).
    // The length of `text` in model units at `scale`.
    double MeasureString(std::string_view text, double scale);
    // Draws `text` in the current colour from the origin along +x, its line from y = 0 to
    // y = 1, facing +z.
    void DrawString3DLeft(std::string_view text);
    // Whether the scene is drawn for picking (flat named colours, no light).
    bool Picking() const noexcept { return picking_; }

    // ---- Moving the view ----

    // What a drag with a mouse button and keys does (KvMouseFunction values).
    enum MouseFunction : int {
        MouseIndicate = 0,
        MouseIndicateContinuous = 1,
        MouseSelect = 2,
        MousePan = 3,
        MouseZoom = 4,
        MouseRotateXY = 5,
        MouseRotateZ = 6,
        MousePopup = 7,
        MouseNone = 8,
    };
    // Mouse and key combinations (KvMouseKey values).
    enum MouseKey : int {
        NoButton = 0,
        LeftButton = 4,
        LeftShift = 6,
        LeftControl = 5,
        RightButton = 12,
        RightShift = 8,
        RightShiftControl = 11,
    };
    // The function bound to a combination; the bindings start as the control's defaults.
    int MouseBinding(int key) const noexcept;
    void BindMouse(int key, int function);

    // A drag of `function` (pan, zoom, or a turn about x and y or about z) from its start to
    // its end; true when the drag moves the view.
    bool Drag3D(int x, int y, bool start, bool end, int function);
    // Arrow keys turn the model, + and - zoom it; true when the key was taken.
    bool Do3DKey(int key);
    // Whether a turn or zoom is under way (the solids are coarser meanwhile).
    bool IAmZooming() const noexcept { return moving_; }

    // The easter egg: the scene turns slowly on its own, a step per tick of a timer of the
    // view's window, until it is turned off.
    void SetSpinning(bool on);
    bool Spinning() const noexcept { return spinning_; }
    static constexpr UINT_PTR kSpinTimer = 0x3D;
    static constexpr double kSpinStep = 2.0; // degrees per tick
    // A tick of the view's timer `id`; true when it was the base's.
    bool On3DTimer(UINT_PTR id);

protected:
    // Draws the model in model units (the box [0, rangeX] x [0, rangeY] x [0, rangeZ]).
    virtual void DrawScene() = 0;
    virtual void SetupProjection(int width, int height);
    virtual void SetupModelView();

private:
    void setupLights();
    void drawFrame(int width, int height, unsigned background);
    // A text laid out once, as a texture of the context (its coverage as alpha).
    struct TextTexture {
        unsigned id = 0;
        int width = 0; // the text's pixels
        int height = 0;
        int side = 0; // the texture's square, a power of two
    };
    const TextTexture& textTexture(std::string_view text);
    KvImage textImage(std::string_view text, int& width, int& height) const;

    std::string name_;
    KvBaseView& view_;
    Kv3DContext context_;
    std::map<std::string, TextTexture, std::less<>> texts_;
    bool picking_ = false;
    unsigned pickName_ = kNoName;
    bool moving_ = false;
    int keptPrecision_ = 1;
    int lastX_ = 0;
    int lastY_ = 0;
    int dragFunction_ = MouseNone;
    bool spinning_ = false;
    std::map<int, int> mouse_{{NoButton, MouseNone},
                              {LeftButton, MouseSelect},
                              {LeftShift, MouseIndicate},
                              {LeftControl, MousePan},
                              {RightButton, MousePopup},
                              {RightShift, MouseZoom},
                              {RightShiftControl, MouseRotateXY}};
};
