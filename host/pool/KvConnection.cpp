#include "host/pool/KvConnection.h"

#include "host/base/KvError.h"
#include "host/pool/KvNoticeBatch.h"
#include "host/pool/KvSession.h"
#include "host/pool/KvTable.h"

#include <algorithm>

KvConnection::~KvConnection() {
    KvNoticeBatch::Forget(this);
    for (KvTable* table : sources_) {
        table->Unsubscribe(this);
    }
}

void KvConnection::AddSource(KvTable* table) {
    if (!table || std::find(sources_.begin(), sources_.end(), table) != sources_.end()) {
        return;
    }
    sources_.push_back(table);
    table->Subscribe(this);
    ConnectionChanged(sources_);
}

void KvConnection::RemoveSource(KvTable* table) {
    const auto it = std::find(sources_.begin(), sources_.end(), table);
    if (it == sources_.end()) {
        return;
    }
    sources_.erase(it);
    table->Unsubscribe(this);
    ConnectionChanged(sources_);
}

void KvConnection::TableGone(KvTable* table) noexcept {
    std::erase(sources_, table);
}

void KvConnection::ChangeSource(KvTable* table, int what) {
    KvNoticeBatch::Post(this, KvNotice::Data, table, what);
}

void KvConnection::Deliver(KvNotice notice, const KvTableList& tables, int sourceChange) {
    switch (notice) {
    case KvNotice::Data:
        sourceChange_ = sourceChange;
        DataChanged(tables);
        sourceChange_ = 0;
        break;
    case KvNotice::Vis:
        VisChanged(tables);
        break;
    case KvNotice::High:
        HighChanged(tables);
        break;
    case KvNotice::Color:
        ColorChanged(tables);
        break;
    case KvNotice::Name:
        NameChanged(tables);
        break;
    case KvNotice::Focus:
        FocusChanged(tables);
        break;
    }
}

void KvConnection::ConnectionChanged(const KvTableList&) {}
void KvConnection::DataChanged(const KvTableList&) {}
void KvConnection::VisChanged(const KvTableList&) {}
void KvConnection::HighChanged(const KvTableList&) {}
void KvConnection::ColorChanged(const KvTableList&) {}
void KvConnection::NameChanged(const KvTableList&) {}
void KvConnection::FocusChanged(const KvTableList&) {}

void KvConnection::DefineParameters() {}

void KvConnection::DeclareParameters() {
    params_.clear();
    DefineParameters();
}

void KvConnection::DefineParameter(KvViewParam param) {
    if (FindParameter(param.Name())) {
        throw KvError("?The parameter %1% is declared twice", "Parm", {param.Name()});
    }
    params_.push_back(std::make_unique<KvViewParam>(std::move(param)));
}

const KvViewParam* KvConnection::FindParameter(std::string_view name) const noexcept {
    for (const auto& param : params_) {
        if (param->Name() == name) {
            return param.get();
        }
    }
    return nullptr;
}

const KvViewParam& KvConnection::checkedParameter(std::string_view name) const {
    const KvViewParam* param = FindParameter(name);
    if (!param) {
        throw KvError("?This view has no parameter named %1%", "Parm", {std::string(name)});
    }
    return *param;
}

KvVal KvConnection::GetParameter(std::string_view name) const {
    return checkedParameter(name).Get();
}

void KvConnection::SetParameter(std::string_view name, const KvVal& value) {
    const KvViewParam& param = checkedParameter(name);
    const KvVal before = param.Get();
    DoSetParameter(param, value);
    const KvVal after = param.Get();
    if (after == before) {
        return;
    }
    std::weak_ptr<KvConnection*> self = self_;
    const std::string key = param.Name();
    auto setTo = [self, key](const KvVal& v) {
        if (auto alive = self.lock()) {
            (*alive)->SetParameter(key, v);
        }
    };
    KvSession::Default()->Record(
        {[setTo, before] { setTo(before); }, [setTo, after] { setTo(after); }});
    UpdateParameter(param.Name().c_str());
}

void KvConnection::UpdateParameter(const char* name) {
    const KvViewParam* param = FindParameter(name ? name : "");
    if (!param) {
        return;
    }
    KvSet<const char*> names;
    names.Insert(param->Name().c_str());
    ParamsChanged(names, 0);
}

void KvConnection::DoSetParameter(const KvViewParam& param, const KvVal& value) {
    param.Set(value);
}

void KvConnection::ParamsChanged(KvSet<const char*>&, int) {}
