// What a 3D view is seen through: the projection, the model's turn, shift and scale, the
// extents of the model box, the lights, and how its walls and transparent solids look. The
// control keeps the same settings and hands them over; the view changes them as the user
// turns and zooms it.
#pragma once

struct Kv3DCamera {
    enum Projection : int { Parallel = 0, Perspective = 1 };

    int projection = Parallel;
    double rotateX = -60.0; // degrees about each axis, x first
    double rotateY = 0.0;
    double rotateZ = -30.0;
    double translateX = 0.0; // in model units, after the turn
    double translateY = 0.0;
    double scaleFactor = 1.0;
    double rangeX = 1.0; // the model box: [0, rangeX] x [0, rangeY] x [0, rangeZ]
    double rangeY = 1.0;
    double rangeZ = 1.0;
    double lightAmbient = 0.3;
    double lightDiffuse = 0.7;
    double lightSpecular = 0.2;
    bool backWalls = true;
    bool transparent = false;
    double alpha = 0.5;
    bool colorUnselected = false;
};
