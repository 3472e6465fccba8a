/*
 * Draws the glyph solids in OpenGL immediate mode, each standing on z = 0 around the origin, so a
 * GL context must be current. SolidShape picks a builder for the type, and each builder sends its
 * faces through quad or through its own glBegin batches. Every face gets a normal, either from a
 * fixed table or from perpnorm over its first three corners, so corners must run counter-clockwise
 * as seen from outside. Slices reads the shared precision on each round solid, so a change shows
 * at the next draw.
 */
#include "host/view3d/Kv3DShapes.h"

#include <GL/gl.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

// Starts at regular precision, so round solids have 24 facets until a view changes it.
int Kv3DShapes::precision = 1;

namespace {

using Point = std::array<double, 3>;

void vertex(const Point& p) {
    glVertex3d(p[0], p[1], p[2]);
}

// A flat face of four corners, counter-clockwise seen from outside.
void quad(const Point& a, const Point& b, const Point& c, const Point& d, int style) {
    double n[3];
    // The normal comes from a, b and c only, so d is taken to lie in their plane.
    Kv3DShapes::perpnorm(a.data(), b.data(), c.data(), n);
    // Wire style outlines the same four corners as one closed line instead of filling them.
    glBegin(style == Kv3DShapes::Wire ? GL_LINE_LOOP : GL_QUADS);
    glNormal3d(n[0], n[1], n[2]);
    vertex(a);
    vertex(b);
    vertex(c);
    vertex(d);
    glEnd();
}

void box(int style, double a, double b, double c) {
    const double x = a / 2;
    const double y = b / 2;
    // Corners 0 to 3 form the bottom ring and 4 to 7 the top ring, counter-clockwise from (-x,
    // -y); for a = 2, b = 4, c = 3 the box spans x in [-1, 1], y in [-2, 2] and z in [0, 3].
    const Point p[8] = {{-x, -y, 0}, {x, -y, 0}, {x, y, 0}, {-x, y, 0},
                        {-x, -y, c}, {x, -y, c}, {x, y, c}, {-x, y, c}};
    // Bottom, top, front, right, back, left, each with its outward normal.
    static constexpr int kFaces[6][4] = {{3, 2, 1, 0}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                         {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    static constexpr double kNormals[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0},
                                              {1, 0, 0},  {0, 1, 0}, {-1, 0, 0}};
    // Wire boxes go through quad so each face is its own line loop, because a single GL_QUADS
    // batch would fill them.
    if (style == Kv3DShapes::Wire) {
        for (const auto& face : kFaces) {
            quad(p[face[0]], p[face[1]], p[face[2]], p[face[3]], style);
        }
        return;
    }
    // One batch for the six faces: a block is drawn by the thousand.
    glBegin(GL_QUADS);
    for (int f = 0; f < 6; ++f) {
        glNormal3d(kNormals[f][0], kNormals[f][1], kNormals[f][2]);
        for (const int corner : kFaces[f]) {
            vertex(p[corner]);
        }
    }
    glEnd();
}

// A round solid: an elliptic cylinder of radii a, b from z = 0 to z = c with its two caps.
void cylinder(int style, double a, double b, double c) {
    const int slices = Kv3DShapes::Slices();
    // At regular precision, 24 slices give a step of 15 degrees; rim(slices, z) equals rim(0, z),
    // which closes both the side and the caps.
    const double step = 2 * std::numbers::pi / slices;
    const auto rim = [&](int k, double z) {
        return Point{a * std::cos(k * step), b * std::sin(k * step), z};
    };
    for (int k = 0; k < slices; ++k) {
        quad(rim(k, 0), rim(k + 1, 0), rim(k + 1, c), rim(k, c), style);
    }
    for (const double z : {0.0, c}) {
        glBegin(style == Kv3DShapes::Wire ? GL_LINE_LOOP : GL_POLYGON);
        // The cap at z = 0 faces down and the cap at c faces up; with c = 0 both caps lie at z = 0
        // and face down.
        glNormal3d(0, 0, z > 0 ? 1 : -1);
        for (int k = 0; k < slices; ++k) {
            // Seen from outside: counter-clockwise on top, clockwise below.
            vertex(rim(z > 0 ? k : slices - k, z));
        }
        glEnd();
    }
}

// Eight triangles, an upper one and a lower one for each edge of the square ring at height c; the
// depth b plays no part.
void marker(int style, double a, double c) {
    const Point top{0, 0, c + a};
    const Point bottom{0, 0, c - a};
    const Point ring[4] = {{a, 0, c}, {0, a, c}, {-a, 0, c}, {0, -a, c}};
    for (int k = 0; k < 4; ++k) {
        const Point& p = ring[k];
        const Point& q = ring[(k + 1) % 4];
        for (const bool upper : {true, false}) {
            const Point& tip = upper ? top : bottom;
            double n[3];
            if (upper) {
                // For p = (a, 0, c), q = (0, a, c) and the top tip, the cross product is (a², a²,
                // a²), so the normal is (1, 1, 1)/√3 and points outward.
                Kv3DShapes::perpnorm(p.data(), q.data(), tip.data(), n);
            } else {
                // Below the ring, the order is swapped so the lower faces stay counter-clockwise
                // from outside and their normals point downward.
                Kv3DShapes::perpnorm(q.data(), p.data(), tip.data(), n);
            }
            glBegin(style == Kv3DShapes::Wire ? GL_LINE_LOOP : GL_TRIANGLES);
            glNormal3d(n[0], n[1], n[2]);
            vertex(upper ? p : q);
            vertex(upper ? q : p);
            vertex(tip);
            glEnd();
        }
    }
}

} // namespace

int Kv3DShapes::Slices() noexcept {
    static constexpr int kSlices[] = {48, 24, 12, 6};
    // Precision is clamped, so any value below 0 gives 48 facets and any value above 3 gives 6.
    return kSlices[std::clamp(precision, 0, 3)];
}

void Kv3DShapes::SolidShape(int type, int style, double a, double b, double c) {
    switch (type) {
    case Box:
        box(style, a, b, c);
        break;
    // A disc and a tube are the same cylinder; only what c stands for differs.
    case Disc:
    case Tube:
        cylinder(style, a, b, c);
        break;
    case Marker:
        marker(style, a, c);
        break;
    default:
        break;
    }
}

void Kv3DShapes::perpnorm(const double p1[3], const double p2[3], const double p3[3], double n[3]) {
    const double u[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    const double v[3] = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
    n[0] = u[1] * v[2] - u[2] * v[1];
    n[1] = u[2] * v[0] - u[0] * v[2];
    n[2] = u[0] * v[1] - u[1] * v[0];
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // The negated test also catches a NaN length; collinear or repeated points give length 0 and
    // fall back to (0, 0, 1).
    if (!(length > 0) || !std::isfinite(length)) {
        n[0] = 0;
        n[1] = 0;
        n[2] = 1;
        return;
    }
    n[0] /= length;
    n[1] /= length;
    n[2] /= length;
}
