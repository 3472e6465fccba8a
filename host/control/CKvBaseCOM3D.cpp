// The control base's 3D and lighting store: the settings three-dimensional controls forward
// to, with the mouse bindings and the calculated measure.
#include "host/control/CKvBaseCOM.h"
#include "host/control/CKvBaseCOMDetail.h"

using namespace kv_base_com_detail;

// Read-only in this file: no put is defined, and kStore3D binds only a get for DISPID 148.
// giveBool returns E_POINTER on a null out-parameter and otherwise writes VARIANT_TRUE or
// VARIANT_FALSE.
HRESULT CKvBaseCOM::get_Is3D(VARIANT_BOOL* on) {
    return giveBool(m_3d.is3D, on);
}

// A plain getter: it returns E_POINTER on a null pointer and otherwise copies the member out. It
// makes no check and sends no notice, so it suits every type that copies by assignment.
#define KV_STORE_GET(name, member, type)                                                           \
    HRESULT CKvBaseCOM::get_##name(type* value) {                                                  \
        if (value == nullptr) {                                                                    \
            return E_POINTER;                                                                      \
        }                                                                                          \
        *value = member;                                                                           \
        return S_OK;                                                                               \
    }
// Defines the get and the put of a flag together. The put hands setBool the property's own DISPID,
// the same number kStore3D binds for it.
#define KV_STORE_BOOL(name, member, dispid)                                                        \
    HRESULT CKvBaseCOM::get_##name(VARIANT_BOOL* value) {                                          \
        return giveBool(member, value);                                                            \
    }                                                                                              \
    HRESULT CKvBaseCOM::put_##name(VARIANT_BOOL value) {                                           \
        return setBool(member, value, dispid);                                                     \
    }
// A put that checks its value through the store; a refused value changes nothing.
#define KV_STORE_PUT(name, type, dispid, statement)                                                \
    HRESULT CKvBaseCOM::put_##name(type value) {                                                   \
        return Guarded([&] {                                                                       \
            statement;                                                                             \
            Changed(dispid);                                                                       \
            return S_OK;                                                                           \
        });                                                                                        \
    }

// Each DISPID here must equal the one kStore3D binds for the same name, from Projection 146 to
// ModifyWeightName 331, because each put reports that number to Changed. Puts that go through a
// Set member (projection, alpha, scale, ranges, precision, lights, average, calc option) can be
// refused by the store. Plain assignments (translations, rotations, Equation) take any value.
// Mouse3D, Average and Equation get only their puts here; their gets are written out below because
// they answer text.
KV_STORE_GET(Projection, m_3d.projection, LONG)
KV_STORE_PUT(Projection, LONG, 146, m_3d.SetProjection(value))
KV_STORE_BOOL(BackWalls, m_3d.backWalls, 147)
KV_STORE_BOOL(Transparent, m_3d.transparent, 137)
KV_STORE_BOOL(ColorUnselected, m_3d.colorUnselected, 138)
KV_STORE_GET(Alpha, m_3d.alpha, double)
KV_STORE_PUT(Alpha, double, 139, m_3d.SetAlpha(value))
KV_STORE_GET(ScaleFactor, m_3d.scaleFactor, double)
KV_STORE_PUT(ScaleFactor, double, 140, m_3d.SetScaleFactor(value))
KV_STORE_GET(TranslateX, m_3d.translateX, double)
KV_STORE_PUT(TranslateX, double, 141, m_3d.translateX = value)
KV_STORE_GET(TranslateY, m_3d.translateY, double)
KV_STORE_PUT(TranslateY, double, 142, m_3d.translateY = value)
KV_STORE_GET(RotateX, m_3d.rotateX, double)
KV_STORE_PUT(RotateX, double, 143, m_3d.rotateX = value)
KV_STORE_GET(RotateY, m_3d.rotateY, double)
KV_STORE_PUT(RotateY, double, 144, m_3d.rotateY = value)
KV_STORE_GET(RotateZ, m_3d.rotateZ, double)
KV_STORE_PUT(RotateZ, double, 145, m_3d.rotateZ = value)
KV_STORE_GET(RangeX, m_3d.rangeX, double)
KV_STORE_PUT(RangeX, double, 134, m_3d.SetRange(m_3d.rangeX, value))
KV_STORE_GET(RangeY, m_3d.rangeY, double)
KV_STORE_PUT(RangeY, double, 135, m_3d.SetRange(m_3d.rangeY, value))
KV_STORE_GET(RangeZ, m_3d.rangeZ, double)
KV_STORE_PUT(RangeZ, double, 136, m_3d.SetRange(m_3d.rangeZ, value))
KV_STORE_BOOL(EasterEgg, m_3d.easterEgg, 278)
KV_STORE_GET(Precision3D, m_3d.precision, LONG)
KV_STORE_PUT(Precision3D, LONG, 279, m_3d.SetPrecision(value))
KV_STORE_PUT(Mouse3D, BSTR, 280, m_3d.SetMouseText(utf8(value)))
KV_STORE_GET(LightAmbient, m_3d.lightAmbient, double)
KV_STORE_PUT(LightAmbient, double, 317, m_3d.SetLight(m_3d.lightAmbient, value))
KV_STORE_GET(LightDiffuse, m_3d.lightDiffuse, double)
KV_STORE_PUT(LightDiffuse, double, 318, m_3d.SetLight(m_3d.lightDiffuse, value))
KV_STORE_GET(LightSpecular, m_3d.lightSpecular, double)
KV_STORE_PUT(LightSpecular, double, 319, m_3d.SetLight(m_3d.lightSpecular, value))
KV_STORE_PUT(Average, BSTR, 328, m_3d.SetAverage(utf8(value)))
KV_STORE_PUT(Equation, BSTR, 329, m_3d.equation = utf8(value))
KV_STORE_GET(CalcOption, m_3d.calcOption, LONG)
KV_STORE_PUT(CalcOption, LONG, 330, m_3d.SetCalcOption(value))
KV_STORE_BOOL(ModifyWeightName, m_3d.modifyWeightName, 331)

#undef KV_STORE_GET
#undef KV_STORE_BOOL
#undef KV_STORE_PUT

HRESULT CKvBaseCOM::get_Mouse3D(BSTR* bindings) {
    // The binding text is built by the store's MouseText rather than read from a field. answer can
    // still fail, with E_POINTER or E_OUTOFMEMORY.
    return Guarded([&] { return answer(m_3d.MouseText(), bindings); });
}

// Changing one binding changes the Mouse3D text, so the notice goes out under Mouse3D's DISPID 280
// rather than this method's 281.
HRESULT CKvBaseCOM::BindMouse3D(LONG key, LONG function) {
    return Guarded([&] {
        m_3d.BindMouse(key, function);
        Changed(280);
        return S_OK;
    });
}

HRESULT CKvBaseCOM::BindMouseReport3D(LONG key, LONG* function) {
    // The null check comes before Guarded, so a null out-parameter never reaches the store.
    if (function == nullptr) {
        return E_POINTER;
    }
    return Guarded([&] {
        *function = m_3d.MouseBinding(key);
        return S_OK;
    });
}

// Returns m_3d.average as SetAverage left it, not the text the caller last gave.
HRESULT CKvBaseCOM::get_Average(BSTR* triples) {
    return Guarded([&] { return answer(m_3d.average, triples); });
}

// Equation is assigned without a check, so this returns exactly the last text put.
HRESULT CKvBaseCOM::get_Equation(BSTR* equation) {
    return Guarded([&] { return answer(m_3d.equation, equation); });
}
