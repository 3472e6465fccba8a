// Small classes written against the template library the way a control is: interfaces of
// their own, a COM map, a connection point, a property map and a class table, with counters
// that show what the library did to them.
#pragma once

#include "platform/atl/CComCoClass.h"
#include "platform/atl/CComObjectRootEx.h"
#include "platform/atl/IConnectionPointContainerImpl.h"
#include "platform/atl/IConnectionPointImpl.h"
#include "platform/atl/IObjectSafetyImpl.h"
#include "platform/atl/ISupportErrorInfoImpl.h"
#include "platform/atl/InterfaceMap.h"
#include "platform/atl/PropertyMap.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/ObjectSafety.h"

#include <atomic>

// The class IDs differ only in their last byte; the two page IDs appear in the widget's property
// map.
inline constexpr CLSID CLSID_TestWidget{
    0x11111111u, 0x2222u, 0x3333u, {0x44u, 0x44u, 0x55u, 0x55u, 0x55u, 0x55u, 0x55u, 0x01u}};
inline constexpr CLSID CLSID_TestPlain{
    0x11111111u, 0x2222u, 0x3333u, {0x44u, 0x44u, 0x55u, 0x55u, 0x55u, 0x55u, 0x55u, 0x02u}};
inline constexpr CLSID CLSID_TestPage{
    0x11111111u, 0x2222u, 0x3333u, {0x44u, 0x44u, 0x55u, 0x55u, 0x55u, 0x55u, 0x55u, 0x03u}};
inline constexpr CLSID CLSID_OtherPage{
    0x11111111u, 0x2222u, 0x3333u, {0x44u, 0x44u, 0x55u, 0x55u, 0x55u, 0x55u, 0x55u, 0x04u}};
inline constexpr CLSID CLSID_Unknown{
    0x11111111u, 0x2222u, 0x3333u, {0x44u, 0x44u, 0x55u, 0x55u, 0x55u, 0x55u, 0x55u, 0x05u}};

// These interface IDs likewise differ only in their last byte. IID_IShapeAlias has no interface of
// its own.
inline constexpr IID IID_IShape{
    0xAAAA0001u, 0x0000u, 0x0000u, {0x00u, 0x00u, 0x00u, 0x00u, 0x00u, 0x00u, 0x00u, 0x01u}};
inline constexpr IID IID_IShapeAlias{
    0xAAAA0002u, 0x0000u, 0x0000u, {0x00u, 0x00u, 0x00u, 0x00u, 0x00u, 0x00u, 0x00u, 0x02u}};
inline constexpr IID IID_IColour{
    0xAAAA0003u, 0x0000u, 0x0000u, {0x00u, 0x00u, 0x00u, 0x00u, 0x00u, 0x00u, 0x00u, 0x03u}};
inline constexpr IID IID_IBaseThing{
    0xAAAA0004u, 0x0000u, 0x0000u, {0x00u, 0x00u, 0x00u, 0x00u, 0x00u, 0x00u, 0x00u, 0x04u}};

struct IShape : IUnknown {
    // Lets code that holds only the interface type find its IID.
    static constexpr const IID& kIid = IID_IShape;
    virtual int Sides() = 0;

protected:
    // The destructor is protected, so nothing can delete an object through this interface pointer.
    // Objects are destroyed through their own class instead.
    ~IShape() = default;
};

struct IColour : IUnknown {
    static constexpr const IID& kIid = IID_IColour;
    virtual int Rgb() = 0;

protected:
    ~IColour() = default;
};

struct IBaseThing : IUnknown {
    static constexpr const IID& kIid = IID_IBaseThing;
    virtual int Answer() = 0;

protected:
    ~IBaseThing() = default;
};

// What the test objects report to the test: how many live, how many hooks ran.
struct TestCounters {
    // The widget constructor adds one and its destructor takes one away, so a non-zero value after
    // a test means a widget was never freed.
    static inline std::atomic<int> live{0};
    // Raised once by each call to CTestWidget::FinalRelease.
    static inline std::atomic<int> finalReleases{0};
    // Raised by each CCountingFactory constructor; factoriesGone is raised by its destructor, so
    // equal values mean every factory went away.
    static inline std::atomic<int> factories{0};
    static inline std::atomic<int> factoriesGone{0};
    // Returned by CTestWidget::FinalConstruct, so a test sets it to make widget creation fail.
    static inline HRESULT failConstruct = S_OK;

    // The counters are static and outlive each test, so call this first. It also puts
    // failConstruct back to S_OK; otherwise every later widget creation would keep failing.
    static void Reset() {
        live = 0;
        finalReleases = 0;
        factories = 0;
        factoriesGone = 0;
        failConstruct = S_OK;
    }
};

// A base class with a map of its own, chained into the widget's map.
class CBaseThing : public IBaseThing {
public:
    int Answer() override { return 42; }

    static const AtlInterfaceEntry* _GetEntries() noexcept {
        // The table ends at the all-null entry. Each entry pairs an IID with a function that turns
        // the object pointer into that interface.
        static constexpr AtlInterfaceEntry entries[] = {{&IID_IBaseThing,
                                                         [](void* self) -> IUnknown* {
                                                             // The void pointer must address a CBaseThing for
                                                             // this cast to be valid; the second cast then picks
                                                             // the IBaseThing face.
                                                             return static_cast<IBaseThing*>(
                                                                 static_cast<CBaseThing*>(self));
                                                         },
                                                         nullptr},
                                                        {nullptr, nullptr, nullptr}};
        // A function-local static, so every call returns the same table.
        return entries;
    }

protected:
    ~CBaseThing() = default;
};

// The control-like class: two interfaces of its own, a chained base, error info, object
// safety, a property-change connection point and a property map.
class CTestWidget : public IShape,
                    public IColour,
                    public CBaseThing,
                    public ISupportErrorInfoImpl<&IID_IShape, &IID_IColour>,
                    public IObjectSafetyImpl<CTestWidget, INTERFACESAFE_FOR_UNTRUSTED_CALLER |
                                                              INTERFACESAFE_FOR_UNTRUSTED_DATA>,
                    public IConnectionPointContainerImpl<CTestWidget>,
                    public IPropertyNotifySinkCP<CTestWidget>,
                    public CComObjectRootEx<CComSingleThreadModel>,
                    public CComCoClass<CTestWidget, &CLSID_TestWidget> {
public:
    // Paired with the destructor to keep TestCounters::live equal to the number of widgets alive.
    CTestWidget() { ++TestCounters::live; }
    ~CTestWidget() override { --TestCounters::live; }

    DECLARE_NO_REGISTRY()
    DECLARE_PROGID("Orrel.TestWidget.1")

    BEGIN_COM_MAP(CTestWidget)
    COM_INTERFACE_ENTRY(IShape)
    COM_INTERFACE_ENTRY2_IID(IID_IShapeAlias, IUnknown, IShape)
    COM_INTERFACE_ENTRY(IColour)
    COM_INTERFACE_ENTRY_IID(IID_IShapeAlias, IColour)
    COM_INTERFACE_ENTRY(ISupportErrorInfo)
    COM_INTERFACE_ENTRY(IObjectSafety)
    COM_INTERFACE_ENTRY(IConnectionPointContainer)
    COM_INTERFACE_ENTRY_CHAIN(CBaseThing)
    END_COM_MAP()

    BEGIN_CONNECTION_POINT_MAP(CTestWidget)
    CONNECTION_POINT_ENTRY(IID_IPropertyNotifySink)
    END_CONNECTION_POINT_MAP()

    BEGIN_PROP_MAP(CTestWidget)
    PROP_ENTRY("Files", 48, CLSID_OtherPage)
    PROP_ENTRY_TYPE("Data", 1, CLSID_OtherPage, VT_BSTR)
    PROP_ENTRY("PointSize", 82, CLSID_TestPage)
    PROP_ENTRY("ColorBy", 37, CLSID_OtherPage)
    PROP_ENTRY("Average", 328, CLSID_NULL)
    PROP_DATA_ENTRY("Zoom", zoom, VT_R8)
    PROP_PAGE(CLSID_TestPage)
    END_PROP_MAP()

    HRESULT FinalConstruct() {
        // A reference taken and dropped here must not destroy the object under construction.
        CComPtr<IUnknown> self(GetUnknown());
        // Returns the failure a test asked for, after the temporary self-reference has already
        // been dropped.
        return TestCounters::failConstruct;
    }
    // Counts calls, so a test can check it ran exactly once per destroyed widget.
    void FinalRelease() { ++TestCounters::finalReleases; }

    int Sides() override { return 4; }
    int Rgb() override { return 0xFF8000; }

    // Holds the extent read and written by the map's _cx and _cy entries. Those entries are VT_UI4
    // while the fields are LONG, so negative values cannot be read and values above the LONG range
    // cannot be written.
    struct {
        LONG cx = 0;
        LONG cy = 0;
    } m_sizeExtent;
    // Written by the Zoom data entry as a VT_R8, starting from 1.0.
    double zoom = 1.0;
};

// A plain object that cannot be aggregated; it has a class factory that counts itself.
class CCountingFactory : public CComClassFactory {
public:
    // Counting both construction and destruction shows whether each factory the library made was
    // also freed.
    CCountingFactory() { ++TestCounters::factories; }
    ~CCountingFactory() override { ++TestCounters::factoriesGone; }
};

// A second object, with the multi-threaded model and a single interface, used beside the widget.
class CTestPlain : public IShape,
                   public CComObjectRootEx<CComMultiThreadModel>,
                   public CComCoClass<CTestPlain, &CLSID_TestPlain> {
public:
    // Refuses aggregation, and its class factory is CCountingFactory, so tests can see when that
    // factory is made and freed.
    DECLARE_NOT_AGGREGATABLE(CTestPlain)
    DECLARE_CLASSFACTORY_EX(CCountingFactory)
    DECLARE_REGISTRY_RESOURCEID(181)

    BEGIN_COM_MAP(CTestPlain)
    COM_INTERFACE_ENTRY(IShape)
    END_COM_MAP()

    int Sides() override { return 3; }
};

// Binds each class ID to its class, so the library can create either object from its CLSID.
BEGIN_OBJECT_MAP(TestObjectMap)
OBJECT_ENTRY(CLSID_TestWidget, CTestWidget)
OBJECT_ENTRY(CLSID_TestPlain, CTestPlain)
END_OBJECT_MAP()
