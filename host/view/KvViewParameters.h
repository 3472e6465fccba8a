// The parameters of a view: named options that controls and property pages set by name, each
// change reported back through ParamsChanged and recorded for undo. A view's connection to
// the pool carries them, so that one object is what the pool notifies and what a control
// sets.
#pragma once

#include "containers/KvSet.h"
#include "host/pool/KvConnection.h"
#include "host/text/KvVal.h"
#include "host/view/KvViewParam.h"

#include <memory>
#include <string_view>
#include <vector>

class KvViewParameters : public KvConnection {
public:
    // DefineParameters is called once, by DeclareParameters, for the view to declare its
    // parameters with DefineParameter (in display order).
    virtual void DefineParameters();
    void DeclareParameters();
    void DefineParameter(KvViewParam param);
    int ParameterCount() const noexcept { return static_cast<int>(params_.size()); }
    const KvViewParam& Parameter(int i) const { return *params_[static_cast<std::size_t>(i)]; }
    const KvViewParam* FindParameter(std::string_view name) const noexcept;

    // Sets a parameter by name through DoSetParameter, records the change for undo inside a
    // named transaction, and reports it with ParamsChanged. Throws KvError for an unknown
    // name or a refused value (the parameter keeps its value). Setting the value it already
    // has changes and reports nothing.
    void SetParameter(std::string_view name, const KvVal& value);
    KvVal GetParameter(std::string_view name) const;
    // Reports a parameter whose member the view changed by itself.
    virtual void UpdateParameter(const char* name);
    // Stores a value in a parameter; views may override to react or to refuse.
    virtual void DoSetParameter(const KvViewParam& param, const KvVal& value);
    // Told which parameters changed (their names).
    virtual void ParamsChanged(KvSet<const char*>& names, int flag);

private:
    const KvViewParam& checkedParameter(std::string_view name) const;

    std::vector<std::unique_ptr<KvViewParam>> params_;
    // Undo steps outlive views; they reach the parameters only while this is alive.
    std::shared_ptr<KvViewParameters*> self_ = std::make_shared<KvViewParameters*>(this);
};
