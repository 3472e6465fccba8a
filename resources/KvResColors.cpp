// The resource library's colours: the defaults every view starts with for drawing, selection
// and decoration, until a control sets its own.
#include "resources/KvResApi.h"

#include <iterator>

namespace {

// 0x00RRGGBB, indexed by KvResColorKey.
constexpr unsigned kColors[] = {
    0x000000u, // foreground: axes, frames and text
    0xFFFFFFu, // background of the window
    0xF0F0F0u, // second background: plot area, header bands
    0xE31A1Cu, // selected cases
    0x9E9E9Eu, // unselected cases when shown in grey
    0x1F78B4u, // overlays: pointer readouts and trend lines
    0x505050u, // the selection rectangle while dragging
    0x202020u, // labels of cases and categories
    0xFF7F00u, // marks of cases drawn on top of one another
    0xC8C8C8u, // cases and cells without a value
    0xFFFFFFu, // the lit edge of raised shapes
    0x646464u, // the shaded edge of raised shapes
    0x000000u, // borders that set colours apart
    0x33A02Cu, // goal lines
};
static_assert(std::size(kColors) == KVRES_COLOR_COUNT);

} // namespace

extern "C" unsigned kvres_color(int key) {
    return key >= 0 && key < KVRES_COLOR_COUNT ? kColors[key] : kKvResNoColor;
}
