// The control base's files and data sources: the data files it loaded, the help file and the
// data browser's connection settings and component.
#include "host/control/CKvBaseCOM.h"
#include "host/control/CKvBaseCOMDetail.h"
#include "host/control/KvDataFolder.h"
#include "host/control/KvSecretStore.h"
#include "host/files/KvInputFile.h"
#include "host/pool/KvNamedFile.h"
#include "host/pool/KvTable.h"
#include "host/readers/KvFileReader.h"
#include "host/text/KvParseArgs.h"

#include <algorithm>
#include <mutex>

using namespace kv_base_com_detail;

namespace {

// Both have namespace scope, so one factory is shared by every control in the process;
// gFactoryLock guards each read and write of it.
std::mutex gFactoryLock;
CKvBaseCOM::BrowserFactory gBrowserFactory;

constexpr DISPID kFiles = 48;

} // namespace

std::string CKvBaseCOM::resolveFile(const std::string& name) const {
    // Only an untrusted control maps names through the data folder; otherwise the name is used as
    // given.
    return m_untrusted ? KvDataFolder::Resolve(name) : name;
}

std::vector<const KvTable*> CKvBaseCOM::usedTables() const {
    // The list may hold null: the bound table and any ColorBy table that is not found are pushed
    // anyway, and reportedFiles skips nulls.
    std::vector<const KvTable*> tables{boundTable()};
    const std::vector<std::string> colorBy = KvParseArgs::SplitFields(m_colorBy);
    for (std::size_t i = 0; i + 1 < colorBy.size(); i += 2) {
        tables.push_back(m_pool->FindTable(colorBy[i]));
    }
    return tables;
}

const KvTable* CKvBaseCOM::listedTable(const std::string& entry) const {
    try {
        // A parse or resolve failure is a KvError caught below. An entry without a name looks up
        // the table name the reader gives for the resolved path.
        const KvNamedFile file = KvNamedFile::Parse(entry);
        const std::string path = resolveFile(file.path);
        return m_pool->FindLoaded(path,
                                  file.name.empty() ? KvFileReader::TableName(path) : file.name);
    } catch (const KvError&) {
        // An entry the data folder no longer resolves claims no table.
        return nullptr;
    }
}

// The result is every entry of m_files as written, then one KvNamedFile::Text entry for each used
// table that has a path and that no entry claims. Adding each table to listed keeps a table that
// is used twice from being reported twice.
std::vector<std::string> CKvBaseCOM::reportedFiles() const {
    std::vector<std::string> files = m_files;
    std::vector<const KvTable*> listed;
    for (const std::string& entry : m_files) {
        listed.push_back(listedTable(entry));
    }
    for (const KvTable* table : usedTables()) {
        if (table != nullptr && !table->Path().empty() &&
            std::find(listed.begin(), listed.end(), table) == listed.end()) {
            files.push_back(KvNamedFile::Text(*table));
            listed.push_back(table);
        }
    }
    return files;
}

HRESULT CKvBaseCOM::get_Files(BSTR* files) {
    return Guarded([&] {
        const std::vector<std::string> reported = reportedFiles();
        return answer(reported.empty() ? std::string() : KvParseArgs::CollectFields(reported),
                      files);
    });
}

HRESULT CKvBaseCOM::put_Files(BSTR files) {
    return Guarded([&] {
        const std::vector<std::string> names = KvParseArgs::SplitFields(utf8(files));
        // Every entry is checked before the first file is read.
        std::vector<KvNamedFile> named;
        // Parsing and CheckPath run on every entry before any Load, so a malformed entry refuses
        // the whole list with nothing loaded. CheckPath sees the path as given, before resolution.
        for (const std::string& name : names) {
            KvNamedFile file = KvNamedFile::Parse(name);
            KvInputFile::CheckPath(file.path, "data file");
            file.path = resolveFile(file.path);
            named.push_back(std::move(file));
        }
        // The count taken here lets the catch tell whether any entry was added before the failure.
        const std::size_t listed = m_files.size();
        try {
            for (std::size_t i = 0; i < names.size(); ++i) {
                m_pool->Load(named[i].path, named[i].name);
                // The entry is stored in its original text, not the resolved path, and an entry
                // already listed is not added twice.
                if (std::find(m_files.begin(), m_files.end(), names[i]) == m_files.end()) {
                    m_files.push_back(names[i]);
                }
            }
        } catch (...) {
            // The files loaded before the failure are listed now: the control changed.
            if (m_files.size() != listed) {
                PropertyChanged(kFiles);
            }
            throw;
        }
        PropertyChanged(kFiles);
        return S_OK;
    });
}

void CKvBaseCOM::LoadBegins() {
    // The snapshot is taken so that LoadEnded can put the list back if the load fails.
    m_filesBeforeLoad = m_files;
}

void CKvBaseCOM::LoadEnded(bool succeeded) {
    // std::exchange clears the snapshot on every call, so a second LoadEnded, or one without
    // LoadBegins, restores nothing.
    std::optional<std::vector<std::string>> before = std::exchange(m_filesBeforeLoad, {});
    if (!succeeded && before && *before != m_files) {
        // The tables the failed load read stay in the pool, but this control does not claim
        // them.
        m_files = std::move(*before);
        PropertyChanged(kFiles);
    }
}

HRESULT CKvBaseCOM::get_HelpFileName(BSTR* name) {
    return Guarded([&] { return answer(m_helpFile, name); });
}

HRESULT CKvBaseCOM::put_HelpFileName(BSTR name) {
    return Guarded([&] {
        const std::string given = utf8(name);
        if (!given.empty()) {
            KvInputFile::CheckPath(given, "help file");
            // The resolved name is not kept: m_helpFile holds the name as given.
            resolveFile(given);
        }
        m_helpFile = given;
        PropertyChanged(315);
        return S_OK;
    });
}

HRESULT CKvBaseCOM::get_BrowserScript(BSTR* script) {
    return Guarded([&] { return answer(m_browserScript, script); });
}

HRESULT CKvBaseCOM::put_BrowserScript(BSTR script) {
    return Guarded([&] {
        // The script is stored in its protected form, and get_BrowserScript returns that stored
        // form.
        m_browserScript = KvSecretStore::Protect(utf8(script));
        PropertyChanged(323);
        return S_OK;
    });
}

HRESULT CKvBaseCOM::get_BrowserComponent(BSTR* progId) {
    return Guarded([&] { return answer(m_browserComponent, progId); });
}

void CKvBaseCOM::SetBrowserFactory(BrowserFactory factory) {
    std::lock_guard lock(gFactoryLock);
    gBrowserFactory = std::move(factory);
}

HRESULT CKvBaseCOM::put_BrowserComponent(BSTR progId) {
    return Guarded([&] {
        const std::string given = utf8(progId);
        // The old component is dropped and the new name is stored and announced before any
        // creation. A failure below leaves the name set and no component. Untrusted controls and
        // empty names never create one.
        m_browser = nullptr;
        m_browserComponent = given;
        PropertyChanged(324);
        if (m_untrusted || given.empty()) {
            return S_OK;
        }
        BrowserFactory factory;
        {
            // The factory is copied under the lock and called outside it, so a concurrent
            // SetBrowserFactory neither blocks on nor changes the call in progress.
            std::lock_guard lock(gFactoryLock);
            factory = gBrowserFactory;
        }
        // With no factory registered, the name is kept and success is returned with no component
        // made.
        if (!factory) {
            return S_OK;
        }
        CComPtr<IUnknown> made;
        const HRESULT hr = factory(given, &made);
        if (FAILED(hr)) {
            return Fail(hr, 8417, "?The data browser component \"%1%\" could not be made", {given});
        }
        m_browser = made;
        return S_OK;
    });
}
