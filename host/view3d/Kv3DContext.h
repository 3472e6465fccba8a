// Off-screen OpenGL for a 3D view: one Mesa (OSMesa) context, made when the view first draws
// and freed with the view, rendering into a picture of the view's size whose pixels are
// already in the drawing surface's order (premultiplied ARGB32, top row first), so that a
// scene is composited into a view as an image. Software rendering: it runs headless and
// under the sanitizers.
#pragma once

#include "host/draw/KvImage.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Kv3DContext {
public:
    Kv3DContext() = default;
    Kv3DContext(const Kv3DContext&) = delete;
    Kv3DContext& operator=(const Kv3DContext&) = delete;
    ~Kv3DContext();

    // The largest side of a scene, in pixels.
    static constexpr int kMaxSide = 8192;

    // Clears a width x height picture to `background` (0xRRGGBB), with depth, and runs
    // `draw` with this context current; the picture is opaque. Throws KvError when the
    // size is out of range or no context can be made (the view still draws in 2D).
    KvImage Render(int width, int height, unsigned background, const std::function<void()>& draw);

    // Whether a context was made (a failed attempt is tried again at the next Render).
    bool Made() const noexcept { return context_ != nullptr; }
    // The renderer's name, once made ("llvmpipe ...", for instance).
    const std::string& Renderer() const noexcept { return renderer_; }

private:
    void make();

    void* context_ = nullptr;
    std::vector<std::uint32_t> buffer_;
    std::string renderer_;
};
