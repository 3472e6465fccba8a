// The dispatch binding tables of IKvTessera2 (with the IKvTessera members it inherits) and
// of IKvCalculatedMeasure, each member bound once. Generic members go to the control base's
// accessors.
#include "tessera/CTable.h"

namespace {

using T = CTable;

// The names are pasted, so KV_PROPERTY(57, ShowUnselected) needs get_ShowUnselected and
// put_ShowUnselected on CTable, both bound under dispid 57.
#define KV_PROPERTY(id, name) BindGet<&T::get_##name>(id), BindPut<&T::put_##name>(id)
// The base's accessors are wrapped in captureless lambdas, which unary plus turns into function
// pointers; the value type is spelled out for the lambda's parameter.
#define KV_BASE_PROPERTY(id, name, Type)                                                           \
    BindGet<+[](T& self, Type* value) { return self.get_##name(value); }>(id),                     \
        BindPut<+[](T& self, Type value) { return self.put_##name(value); }>(id)

// Where a member is in the property map too, the dispid matches it: Files is 48 here and 0x30
// there.
constexpr DispatchBinding kTable[] = {
    KV_BASE_PROPERTY(-512, Font, IDispatch*),
    BindGet<+[](T& self, LONG* window) { return self.get_Window(window); }>(-515),
    KV_BASE_PROPERTY(37, ColorBy, BSTR),
    KV_BASE_PROPERTY(38, ColorScale, LONG),
    KV_BASE_PROPERTY(48, Files, BSTR),
    KV_BASE_PROPERTY(112, ContinuousIndicate, VARIANT_BOOL),
    KV_PROPERTY(1, Data),
    KV_PROPERTY(57, ShowUnselected),
    KV_PROPERTY(1004, ShowGrid),
    KV_PROPERTY(1003, DisplayMethod),
    KV_PROPERTY(1002, ColumnOrder),
    KV_PROPERTY(1001, RowOrder),
    KV_PROPERTY(284, ThreeD),
    KV_PROPERTY(7, WeightBy),
    KV_PROPERTY(1006, CustomRowOrder),
    KV_PROPERTY(1007, CustomColumnOrder),
    BindMethod<&T::ColorByWeight>(1005),
    KV_BASE_PROPERTY(39, ZoomScale, double),
    KV_BASE_PROPERTY(40, PanX, LONG),
    KV_BASE_PROPERTY(41, PanY, LONG),
    KV_PROPERTY(306, PoolWeights),
};

constexpr DispatchBinding kMeasure[] = {
    KV_BASE_PROPERTY(328, Average, BSTR),
    BindGet<+[](T& self, BSTR* value) { return self.get_Equation(value); }>(329),
    BindPut<+[](T& self, BSTR value) { return self.put_Equation(value); }>(329),
    KV_PROPERTY(330, CalcOption),
    KV_PROPERTY(331, ModifyWeightName),
};

#undef KV_BASE_PROPERTY
#undef KV_PROPERTY

} // namespace

std::span<const DispatchBinding> CTable::TableBindings() {
    return kTable;
}

std::span<const DispatchBinding> CTable::MeasureBindings() {
    return kMeasure;
}
