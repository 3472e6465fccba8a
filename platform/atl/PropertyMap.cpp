/*
 * Collects the distinct pages named by a property map, in order of first appearance, skipping
 * entries with no page; duplicates are found by a linear search.
 */
#include "platform/atl/PropertyMap.h"

#include <algorithm>

std::vector<CLSID> AtlPropertyPages(std::span<const ATL_PROPMAP_ENTRY> map) {
    std::vector<CLSID> pages;
    for (const ATL_PROPMAP_ENTRY& entry : map) {
        if (entry.page == nullptr || *entry.page == CLSID_NULL) {
            continue;
        }
        if (std::find(pages.begin(), pages.end(), *entry.page) == pages.end()) {
            pages.push_back(*entry.page);
        }
    }
    return pages;
}
