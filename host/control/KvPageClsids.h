// The class identifiers of the host library's shared property pages, which the controls'
// property maps name beside each control's own page: the data page (files, fields, the data
// browser), the colour page, the view page (indication and locating) and the 3D page. Chosen
// once and never changed: stored page lists and registries refer to them.
#pragma once

#include "platform/com/Guid.h"

// {5AE7AE5B-235C-45E3-BC56-1E755B9AEDBC}
inline constexpr CLSID CLSID_KvDataPage{
    0x5AE7AE5Bu, 0x235Cu, 0x45E3u, {0xBCu, 0x56u, 0x1Eu, 0x75u, 0x5Bu, 0x9Au, 0xEDu, 0xBCu}};
// {CB857858-0E7D-4075-BD8D-BC6D26FD48B1}
inline constexpr CLSID CLSID_KvColorPage{
    0xCB857858u, 0x0E7Du, 0x4075u, {0xBDu, 0x8Du, 0xBCu, 0x6Du, 0x26u, 0xFDu, 0x48u, 0xB1u}};
// {ABCD6FB0-2B64-423B-9138-13FDD4084E19}
inline constexpr CLSID CLSID_KvViewPage{
    0xABCD6FB0u, 0x2B64u, 0x423Bu, {0x91u, 0x38u, 0x13u, 0xFDu, 0xD4u, 0x08u, 0x4Eu, 0x19u}};
// {DC39D508-125A-4245-BB21-3A08B5441779}
inline constexpr CLSID CLSID_Kv3DPage{
    0xDC39D508u, 0x125Au, 0x4245u, {0xBBu, 0x21u, 0x3Au, 0x08u, 0xB5u, 0x44u, 0x17u, 0x79u}};
