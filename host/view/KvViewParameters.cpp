/*
 * Keeps a view's declared parameters in declaration order and routes reads and writes by name to
 * them. DeclareParameters empties the list and lets the view refill it through DefineParameter.
 * SetParameter stores through the overridable DoSetParameter. Only when the value read back
 * differs does it record an undo/redo pair with the default session and report the name through
 * UpdateParameter to ParamsChanged.
 */
#include "host/view/KvViewParameters.h"

#include "host/base/KvError.h"
#include "host/pool/KvSession.h"

#include <string>
#include <utility>

void KvViewParameters::DefineParameters() {}

void KvViewParameters::DeclareParameters() {
    // Clearing first lets a repeated DeclareParameters start afresh instead of throwing on every
    // name declared before.
    params_.clear();
    DefineParameters();
}

void KvViewParameters::DefineParameter(KvViewParam param) {
    // A second declaration of a name throws before anything is added, so the first one stays.
    if (FindParameter(param.Name())) {
        throw KvError::FromResource(8612, "?The parameter %1% is declared twice", "Parm",
                                    {param.Name()});
    }
    params_.push_back(std::make_unique<KvViewParam>(std::move(param)));
}

const KvViewParam* KvViewParameters::FindParameter(std::string_view name) const noexcept {
    for (const auto& param : params_) {
        if (param->Name() == name) {
            return param.get();
        }
    }
    return nullptr;
}

const KvViewParam& KvViewParameters::checkedParameter(std::string_view name) const {
    const KvViewParam* param = FindParameter(name);
    if (!param) {
        throw KvError::FromResource(8613, "?This view has no parameter named %1%", "Parm",
                                    {std::string(name)});
    }
    return *param;
}

KvVal KvViewParameters::GetParameter(std::string_view name) const {
    return checkedParameter(name).Get();
}

void KvViewParameters::SetParameter(std::string_view name, const KvVal& value) {
    const KvViewParam& param = checkedParameter(name);
    // The test compares values read back before and after, not the requested value, so a
    // DoSetParameter that stores nothing new leaves no undo step and no report.
    const KvVal before = param.Get();
    DoSetParameter(param, value);
    const KvVal after = param.Get();
    if (after == before) {
        return;
    }
    // The undo steps hold only a weak pointer and the name, so they do nothing once this object is
    // gone. They replay through SetParameter, so DoSetParameter and ParamsChanged run on undo and
    // redo too.
    std::weak_ptr<KvViewParameters*> self = self_;
    const std::string key = param.Name();
    auto setTo = [self, key](const KvVal& v) {
        if (auto alive = self.lock()) {
            (*alive)->SetParameter(key, v);
        }
    };
    KvSession::Default()->Record(KvSession::Change{.undo = [setTo, before] { setTo(before); },
                                                   .redo = [setTo, after] { setTo(after); }});
    UpdateParameter(param.Name().c_str());
}

void KvViewParameters::UpdateParameter(const char* name) {
    // A null name is looked up as empty, and an unknown name is ignored rather than thrown.
    const KvViewParam* param = FindParameter(name ? name : "");
    if (!param) {
        return;
    }
    KvSet<const char*> names;
    names.Insert(param->Name().c_str());
    ParamsChanged(names, 0);
}

void KvViewParameters::DoSetParameter(const KvViewParam& param, const KvVal& value) {
    param.Set(value);
}

void KvViewParameters::ParamsChanged(KvSet<const char*>&, int) {}
