// The names of classes in the class registry: a ProgID's CLSID (its "CLSID" key's default
// value; a version-independent ProgID may instead name its current version under "CurVer"),
// and a CLSID's ProgID (its "ProgID" key's default value).
#pragma once

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"
#include "platform/registry/RegistryTree.h"

#include <string>
#include <string_view>

// CO_E_CLASSSTRING for a ProgID the registry does not know or that names no valid CLSID.
HRESULT CLSIDFromProgID(const RegistryTree& registry, std::string_view progId, CLSID* clsid);
// REGDB_E_CLASSNOTREG for a CLSID without a ProgID.
HRESULT ProgIDFromCLSID(const RegistryTree& registry, const CLSID& clsid, std::string* progId);
