#include "host/view3d/Kv3DContext.h"

#include "host/base/KvError.h"

#include <GL/gl.h>
#include <GL/osmesa.h>

namespace {

OSMesaContext contextOf(void* context) {
    return static_cast<OSMesaContext>(context);
}

} // namespace

Kv3DContext::~Kv3DContext() {
    if (context_ != nullptr) {
        OSMesaDestroyContext(contextOf(context_));
    }
}

void Kv3DContext::make() {
    // BGRA bytes are the drawing surface's ARGB32 words on a little-endian machine.
    const OSMesaContext made = OSMesaCreateContextExt(OSMESA_BGRA, 24, 0, 0, nullptr);
    if (made == nullptr) {
        throw KvError::FromResource(8730, "?3D drawing is not available: no OpenGL context",
                                    "3DCX");
    }
    context_ = made;
}

KvImage Kv3DContext::Render(int width, int height, unsigned background,
                            const std::function<void()>& draw) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        throw KvError::FromResource(8731, "?A 3D scene of %1% x %2% pixels cannot be drawn", "3DSZ",
                                    {std::int64_t{width}, std::int64_t{height}});
    }
    if (context_ == nullptr) {
        make();
    }
    // The context keeps the buffer it draws into: a buffer of its own, copied out.
    buffer_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    if (!OSMesaMakeCurrent(contextOf(context_), buffer_.data(), GL_UNSIGNED_BYTE, width, height)) {
        throw KvError::FromResource(8730, "?3D drawing is not available: no OpenGL context",
                                    "3DCX");
    }
    // The top row first, as the drawing surface keeps its rows.
    OSMesaPixelStore(OSMESA_Y_UP, 0);
    if (renderer_.empty()) {
        const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        renderer_ = name != nullptr ? name : "";
    }
    glViewport(0, 0, width, height);
    glClearColor(static_cast<float>((background >> 16) & 0xFF) / 255.0F,
                 static_cast<float>((background >> 8) & 0xFF) / 255.0F,
                 static_cast<float>(background & 0xFF) / 255.0F, 1.0F);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw();
    glFinish();
    KvImage image;
    image.width = width;
    image.height = height;
    image.pixels = buffer_;
    // The scene stands on the view: every pixel opaque, whatever the blending left.
    for (std::uint32_t& pixel : image.pixels) {
        pixel |= 0xFF000000U;
    }
    return image;
}
