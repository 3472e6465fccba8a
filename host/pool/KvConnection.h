// A subscriber to the data pool's change notices: every view is one. A connection names the
// tables it draws from (its sources) and is told, once per change, of every change to them.
// It also holds the view's parameters: named options that controls and property pages set
// by name, each change reported back through ParamsChanged and recorded for undo.
#pragma once

#include "containers/KvSet.h"
#include "host/pool/KvNotice.h"
#include "host/text/KvVal.h"
#include "host/view/KvViewParam.h"

#include <memory>
#include <string_view>
#include <vector>

class KvConnection {
public:
    KvConnection() = default;
    KvConnection(const KvConnection&) = delete;
    KvConnection& operator=(const KvConnection&) = delete;
    virtual ~KvConnection();

    // Subscribes to the notices of `table` (once, however often it is added).
    void AddSource(KvTable* table);
    void RemoveSource(KvTable* table);
    const KvTableList& Sources() const noexcept { return sources_; }

    // Tells this connection that `table` changed as a source (`what` says how, by the
    // caller's convention): a Data notice reaches this connection alone, after the current
    // notice batch (KvNoticeBatch) ends, or at once outside any batch.
    void ChangeSource(KvTable* table, int what);
    // The `what` of the Data notice being delivered (0 for a change of the values themselves).
    int SourceChange() const noexcept { return sourceChange_; }

    // Notifications, each with the tables it concerns. ConnectionChanged follows every
    // change of the sources, with all of them.
    virtual void ConnectionChanged(const KvTableList& tables);
    virtual void DataChanged(const KvTableList& tables);
    virtual void VisChanged(const KvTableList& tables);
    virtual void HighChanged(const KvTableList& tables);
    virtual void ColorChanged(const KvTableList& tables);
    virtual void NameChanged(const KvTableList& tables);
    virtual void FocusChanged(const KvTableList& tables);

    // Delivers one notice to this connection.
    void Deliver(KvNotice notice, const KvTableList& tables, int sourceChange = 0);

    // Parameters. DefineParameters is called once, by DeclareParameters, for the view to
    // declare its parameters with DefineParameter (in display order).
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
    friend class KvTable;
    void TableGone(KvTable* table) noexcept;

    const KvViewParam& checkedParameter(std::string_view name) const;

    KvTableList sources_;
    int sourceChange_ = 0;
    std::vector<std::unique_ptr<KvViewParam>> params_;
    // Undo steps outlive views; they reach the connection only while this is alive.
    std::shared_ptr<KvConnection*> self_ = std::make_shared<KvConnection*>(this);
};
