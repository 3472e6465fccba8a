// Solids drawn with OpenGL at the origin, for the glyphs of 3D views, at the process-wide
// precision that decides how many facets a round solid has (fewer while a view turns).
#pragma once

class Kv3DShapes {
public:
    // 0 high, 1 regular, 2 low, 3 lowest.
    static int precision;

    enum Type : int { Box = 1, Disc = 2, Tube = 8, Marker = 9 };
    enum Style : int { Filled = 0, Wire = 1 };

    // Facets around a round solid at the current precision.
    static int Slices() noexcept;

    // A solid of `type` standing on the plane z = 0 around the origin:
    //   Box     a wide (x), b deep (y), c high (z);
    //   Disc    an elliptic disc of radii a (x) and b (y), c thick;
    //   Tube    a cylinder of radii a and b, c high;
    //   Marker  an octahedron of half-diagonal a, its centre at height c.
    // Faces carry their outward normals for lighting. An unknown type draws nothing.
    static void SolidShape(int type, int style, double a, double b, double c);

    // The unit normal of the plane through p1, p2, p3 (counter-clockwise seen from the side
    // it points to) in n; (0, 0, 1) for points on one line.
    static void perpnorm(const double p1[3], const double p2[3], const double p3[3], double n[3]);
};
