// A control's picture as a PNG file's bytes: what IDataObject hands out under the
// clipboard format "PNG". The picture is drawn through a device context over an image of
// its own.
#pragma once

#include "platform/com/ClipboardFormat.h"
#include "platform/com/Persist.h"
#include "platform/win/WinDefs.h"

#include <functional>

// The largest width or height of a picture drawn for a container.
inline constexpr LONG kAtlMaxPictureSize = 16384;

// The number of the clipboard format "PNG".
CLIPFORMAT AtlPngClipboardFormat();

// Draws width x height pixels through `draw` (given the device context and the picture's
// bounds, on a white ground) and encodes them as PNG into a new memory stream (one
// reference, positioned at the start). OLE_E_BLANK for an empty size, E_OUTOFMEMORY for one
// beyond kAtlMaxPictureSize or when the image cannot be made; draw's failure is passed on.
HRESULT AtlRenderPngStream(LONG width, LONG height,
                           const std::function<HRESULT(HDC dc, const RECT& bounds)>& draw,
                           IStream** out);
