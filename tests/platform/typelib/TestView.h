// A small control for the dispatcher tests: it implements IKvDataItems, IKvScatterPlot,
// IKvScatterPlot2 and IKv3D of OrrelLib over plain fields, with one binding table for all.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/Dispatch.h"
#include "platform/typelib/DispatchBinding.h"

#include <span>

enum class Axis3D : LONG { Parallel = 0, Perspective = 1 };
enum class MouseKey : LONG { None = 0, Left = 4 };
enum class MouseFunction : LONG { Indicate = 0, Select = 2, Pan = 3, None = 8 };

// Fields are public: the binding table reads and writes them directly.
struct CTestView {
    // The table binding every member of the three interfaces.
    static std::span<const DispatchBinding> Bindings();

    // IKvDataItems
    HRESULT TableName(BSTR* name);
    HRESULT FirstIndex(LONG* index);
    HRESULT GetEnum(IUnknown** enumerator);
    // Fails with error information for an index outside 0..Count-1.
    HRESULT get_Item(LONG index, LONG* value);
    HRESULT get_Count(LONG* count);

    // IKvScatterPlot members with behaviour of their own.
    HRESULT put_Font(IDispatch* font);
    HRESULT get_Font(IDispatch** font);
    // Fails with error information for a size not above 0.
    HRESULT put_PointSize(double size);
    HRESULT Jitter(LONG which);

    // IKvScatterPlot2 members with behaviour of their own: the category names of an axis as
    // an array of strings, and a new order given as one.
    HRESULT CategoryNames(LONG axis, VARIANT* names);
    HRESULT CategoryOrdering(LONG axis, VARIANT* ordering);

    // IKv3D members with behaviour of their own.
    HRESULT BindMouse3D(MouseKey key, MouseFunction function);
    HRESULT BindMouseReport3D(MouseKey key, MouseFunction* function);

    CComPtr<IDispatch> font;
    LONG window = 0x1234;
    CComBSTR colorBy, files, data, mouse3D;
    LONG colorScale = 0, trendLine = 0, xTransform = 0, yTransform = 0, jitter = 0;
    VARIANT_BOOL continuousIndicate = VARIANT_FALSE, showUnselected = VARIANT_TRUE;
    SHORT highlightedSize = 0, xJitters = 0, yJitters = 0;
    double trendSmooth = 0, pointSize = 1, zoomScale = 1;
    LONG panX = 0, panY = 0;

    VARIANT_BOOL linkedScaling = VARIANT_TRUE;
    double zoomXScale = 1, zoomYScale = 1;
    CComBSTR xCategoryOrdering, yCategoryOrdering, glyphSizeField, glyphStyleField;

    Axis3D projection = Axis3D::Parallel;
    VARIANT_BOOL is3D = VARIANT_TRUE, backWalls = VARIANT_FALSE, transparent = VARIANT_FALSE,
                 colorUnselected = VARIANT_FALSE, easterEgg = VARIANT_FALSE;
    double alpha = 0.5, scaleFactor = 1, translateX = 0, translateY = 0, rotateX = 0, rotateY = 0,
           rotateZ = 0, rangeX = 1, rangeY = 1, rangeZ = 1;
    LONG precision3D = 1;
    MouseFunction leftButton = MouseFunction::Select;
};
