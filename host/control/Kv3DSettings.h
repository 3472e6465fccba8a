// The settings of a three-dimensional view that a control keeps for it (projection, walls,
// transparency, zoom, translation, rotation, axis ranges, drawing precision, mouse bindings),
// its lighting, and the calculated measure of an aggregating view. Values are checked when
// they are set: a refused value throws KvError ("Parm") and changes nothing.
#pragma once

#include <map>
#include <string>

class Kv3DSettings {
public:
    Kv3DSettings();

    bool is3D = false;
    int projection = 0; // 0 parallel, 1 perspective
    bool backWalls = true;
    bool transparent = false;
    bool colorUnselected = false;
    double alpha = 0.5; // 0 .. 1
    double scaleFactor = 1.0;
    double translateX = 0.0;
    double translateY = 0.0;
    // A view from the front left, above the floor.
    double rotateX = -60.0;
    double rotateY = 0.0;
    double rotateZ = -30.0;
    double rangeX = 1.0;
    double rangeY = 1.0;
    double rangeZ = 1.0;
    bool easterEgg = false;
    int precision = 1; // 0 high, 1 regular, 2 low, 3 lowest

    double lightAmbient = 0.3;
    double lightDiffuse = 0.7;
    double lightSpecular = 0.2;

    std::string average;  // "weight count sumsq" triples
    std::string equation; // the calculated measure's equation
    int calcOption = 0;   // KvCalcOption
    bool modifyWeightName = false;

    void SetProjection(int value);
    void SetAlpha(double value);
    void SetScaleFactor(double value);
    void SetRange(double& range, double value);
    void SetPrecision(int value);
    void SetLight(double& light, double value);
    void SetAverage(const std::string& triples);
    void SetCalcOption(int value);

    // Mouse bindings: KvMouseKey values to KvMouseFunction values.
    void BindMouse(int key, int function);
    int MouseBinding(int key) const;
    // The bindings as "key=function" pairs, blank separated, in key order.
    std::string MouseText() const;
    // Replaces every binding from such a text; a malformed text changes nothing.
    void SetMouseText(const std::string& text);

    static bool IsMouseKey(int key) noexcept;
    static bool IsMouseFunction(int function) noexcept;

private:
    std::map<int, int> mouse_;
};
