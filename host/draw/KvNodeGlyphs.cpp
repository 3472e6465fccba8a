/*
 * Sends glyph drawing to the view's window, and reads the base sizes from the view's two
 * referenced doubles.
 */
#include "host/draw/KvNodeGlyphs.h"

#include "host/draw/KvWindow.h"

KvNodeGlyphs::KvNodeGlyphs(KvWindow& window, double& largest, double& smallest)
    : window_(window), largest_(largest), smallest_(smallest) {}

void KvNodeGlyphs::Draw(int style, int x, int y, int radius, KvColor color) {
    window_.StampGlyph(style, x, y, radius, color);
}
