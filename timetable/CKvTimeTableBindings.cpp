// The dispatch binding table of IKvTimeTable, each member bound once. Generic members go to
// the control base's accessors.
#include "timetable/CKvTimeTable.h"

namespace {

using T = CKvTimeTable;

// Members of the control's own are bound by member pointer. The name is pasted onto get_ and put_,
// so each name listed with this macro needs both a getter and a setter on the control.
#define KV_PROPERTY(id, name) BindGet<&T::get_##name>(id), BindPut<&T::put_##name>(id)
// Base accessors are reached through a capture-free lambda, which the unary plus turns into a
// function pointer. Type must match the accessor's value type, because each lambda is declared
// with it as a pointer for the get and by value for the put.
#define KV_BASE_PROPERTY(id, name, Type)                                                           \
    BindGet<+[](T& self, Type* value) { return self.get_##name(value); }>(id),                     \
        BindPut<+[](T& self, Type value) { return self.put_##name(value); }>(id)

// Each entry pairs a DISPID with a getter, setter or method. The ids agree with the property map
// (0x25 is 37, 0x5E is 94, 0x6A is 106). The list is not in numeric order: 106 comes before 102.
// -515 binds only a getter, so Window cannot be put through this table.
constexpr DispatchBinding kTable[] = {
    KV_BASE_PROPERTY(-512, Font, IDispatch*),
    BindGet<+[](T& self, LONG* window) { return self.get_Window(window); }>(-515),
    KV_BASE_PROPERTY(37, ColorBy, BSTR),
    KV_BASE_PROPERTY(38, ColorScale, LONG),
    KV_BASE_PROPERTY(48, Files, BSTR),
    KV_BASE_PROPERTY(112, ContinuousIndicate, VARIANT_BOOL),
    KV_PROPERTY(1, Data),
    KV_PROPERTY(57, ShowUnselected),
    KV_PROPERTY(94, AsAngles),
    KV_PROPERTY(95, FilledDurations),
    BindMethod<&T::ShowGroup>(96),
    BindMethod<&T::HideGroup>(97),
    BindMethod<&T::PointsDefault>(98),
    BindMethod<&T::PointsLarger>(99),
    BindMethod<&T::PointsSmaller>(100),
    KV_PROPERTY(101, PointsSize),
    KV_PROPERTY(106, GroupVisibility),
    KV_PROPERTY(102, Group),
    KV_PROPERTY(103, Size),
    KV_PROPERTY(104, GlyphAngle),
    KV_PROPERTY(105, Duration),
    KV_BASE_PROPERTY(39, ZoomScale, double),
    KV_BASE_PROPERTY(40, PanX, LONG),
    KV_BASE_PROPERTY(41, PanY, LONG),
};

#undef KV_BASE_PROPERTY
#undef KV_PROPERTY

} // namespace

// The span views the constexpr array at namespace scope, so it stays valid for the life of the
// program.
std::span<const DispatchBinding> CKvTimeTable::TableBindings() {
    return kTable;
}
