// ISpecifyPropertyPagesImpl<T>: ISpecifyPropertyPages of a class with a property map: the
// distinct pages its entries name, in order of first appearance (T::GetPropertyMap()).
#pragma once

#include "platform/atl/PropertyMap.h"
#include "platform/com/OleControl.h"
#include "platform/com/TaskMem.h"

#include <algorithm>
#include <new>
#include <vector>

// Answers ISpecifyPropertyPages for class T by asking AtlPropertyPages for the page CLSIDs of T's
// property map and handing them back in a task-memory array that the caller owns and frees with
// CoTaskMemFree.
template <class T>
class ISpecifyPropertyPagesImpl : public ISpecifyPropertyPages {
public:
    HRESULT GetPages(CAUUID* pages) override {
        if (pages == nullptr) {
            return E_POINTER;
        }
        // Clearing the counted array first means every failure return leaves the caller nothing to
        // free.
        pages->cElems = 0;
        pages->pElems = nullptr;
        std::vector<CLSID> found;
        // Building the vector can throw, and an exception must not leave a COM method, so
        // bad_alloc becomes E_OUTOFMEMORY.
        try {
            found = AtlPropertyPages(T::GetPropertyMap());
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        // No pages gives S_OK with cElems 0 and pElems null, with no zero-size allocation.
        if (found.empty()) {
            return S_OK;
        }
        // Each CLSID is a 16-byte GUID, so three pages take 48 bytes.
        auto* list = static_cast<GUID*>(CoTaskMemAlloc(found.size() * sizeof(GUID)));
        if (list == nullptr) {
            return E_OUTOFMEMORY;
        }
        std::copy(found.begin(), found.end(), list);
        pages->cElems = static_cast<ULONG>(found.size());
        pages->pElems = list;
        return S_OK;
    }

protected:
    ~ISpecifyPropertyPagesImpl() = default;
};
