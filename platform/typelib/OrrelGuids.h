// Every identifier of the OrrelLib type library and of the module's registration, in one
// place: the library, its six classes, its interfaces and the module's two component
// categories, with the ProgIDs and display names the registry carries. These values were
// chosen once and are never changed: stored files, registries and scripts refer to them.
#pragma once

#include "platform/com/Guid.h"

#include <string_view>

// The type library.
// {BB4EDE13-AACC-4006-832C-959BA9039E6B}
inline constexpr GUID LIBID_OrrelLib{
    0xBB4EDE13u, 0xAACCu, 0x4006u, {0x83u, 0x2Cu, 0x95u, 0x9Bu, 0xA9u, 0x03u, 0x9Eu, 0x6Bu}};

// The six creatable classes.
// {1A3AD87E-860A-4E54-B773-174BAE70253D}
inline constexpr GUID CLSID_KvScatterPlotTool{
    0x1A3AD87Eu, 0x860Au, 0x4E54u, {0xB7u, 0x73u, 0x17u, 0x4Bu, 0xAEu, 0x70u, 0x25u, 0x3Du}};
// {D36B4754-C53E-46BC-87D8-47510CE7AA56}
inline constexpr GUID CLSID_ScatPPg{
    0xD36B4754u, 0xC53Eu, 0x46BCu, {0x87u, 0xD8u, 0x47u, 0x51u, 0x0Cu, 0xE7u, 0xAAu, 0x56u}};
// {ABDA57C3-EC14-4F1D-8699-809A87BE6619}
inline constexpr GUID CLSID_KvTimeTableTool{
    0xABDA57C3u, 0xEC14u, 0x4F1Du, {0x86u, 0x99u, 0x80u, 0x9Au, 0x87u, 0xBEu, 0x66u, 0x19u}};
// {03FB0553-6FA8-4770-B26E-D2D291B18510}
inline constexpr GUID CLSID_TimeTablePPg{
    0x03FB0553u, 0x6FA8u, 0x4770u, {0xB2u, 0x6Eu, 0xD2u, 0xD2u, 0x91u, 0xB1u, 0x85u, 0x10u}};
// {0EAFC4C6-60D5-479C-ABEE-BE1689E64E61}
inline constexpr GUID CLSID_KvTesseraTool{
    0x0EAFC4C6u, 0x60D5u, 0x479Cu, {0xABu, 0xEEu, 0xBEu, 0x16u, 0x89u, 0xE6u, 0x4Eu, 0x61u}};
// {5CA0E769-D21A-4109-B177-FD86FB4A453D}
inline constexpr GUID CLSID_TesseraPPg{
    0x5CA0E769u, 0xD21Au, 0x4109u, {0xB1u, 0x77u, 0xFDu, 0x86u, 0xFBu, 0x4Au, 0x45u, 0x3Du}};

// The interfaces.
// {C7AFEF3B-BA49-4C8D-970F-53A3D56E4F18}
inline constexpr GUID IID_IKvView{
    0xC7AFEF3Bu, 0xBA49u, 0x4C8Du, {0x97u, 0x0Fu, 0x53u, 0xA3u, 0xD5u, 0x6Eu, 0x4Fu, 0x18u}};
// {D53E6DBE-2E41-493A-B0EF-501476622924}
inline constexpr GUID IID_IKvView2{
    0xD53E6DBEu, 0x2E41u, 0x493Au, {0xB0u, 0xEFu, 0x50u, 0x14u, 0x76u, 0x62u, 0x29u, 0x24u}};
// {1974BB4C-2639-4898-A699-942C7B7132A6}
inline constexpr GUID IID_IKvView3{
    0x1974BB4Cu, 0x2639u, 0x4898u, {0xA6u, 0x99u, 0x94u, 0x2Cu, 0x7Bu, 0x71u, 0x32u, 0xA6u}};
// {FE4970C6-DADC-467E-B1BD-DC8BB54A01CD}
inline constexpr GUID IID_IKvView4{
    0xFE4970C6u, 0xDADCu, 0x467Eu, {0xB1u, 0xBDu, 0xDCu, 0x8Bu, 0xB5u, 0x4Au, 0x01u, 0xCDu}};
// {D078E1AA-7361-4C16-B24C-68DC123AC800}
inline constexpr GUID IID_IKvDataItems{
    0xD078E1AAu, 0x7361u, 0x4C16u, {0xB2u, 0x4Cu, 0x68u, 0xDCu, 0x12u, 0x3Au, 0xC8u, 0x00u}};
// {3543E642-F3BE-464C-8371-47C69EFD9435}
inline constexpr GUID IID_IKvPicture{
    0x3543E642u, 0xF3BEu, 0x464Cu, {0x83u, 0x71u, 0x47u, 0xC6u, 0x9Eu, 0xFDu, 0x94u, 0x35u}};
// {43D8FDC8-B4CA-4947-8F54-A4FE4AB6BBDA}
inline constexpr GUID IID_IKvDataBrowser{
    0x43D8FDC8u, 0xB4CAu, 0x4947u, {0x8Fu, 0x54u, 0xA4u, 0xFEu, 0x4Au, 0xB6u, 0xBBu, 0xDAu}};
// {10D3B1F7-920C-4C7E-9F72-FB8BD0CD849D}
inline constexpr GUID IID_IKvEventSource{
    0x10D3B1F7u, 0x920Cu, 0x4C7Eu, {0x9Fu, 0x72u, 0xFBu, 0x8Bu, 0xD0u, 0xCDu, 0x84u, 0x9Du}};
// {1379484D-8CA5-4629-B72F-A3F1916BD71C}
inline constexpr GUID IID_IKvScatterPlot{
    0x1379484Du, 0x8CA5u, 0x4629u, {0xB7u, 0x2Fu, 0xA3u, 0xF1u, 0x91u, 0x6Bu, 0xD7u, 0x1Cu}};
// {6C51FFA4-5B5F-47AC-A69D-F652CC45E696}
inline constexpr GUID IID_IKvScatterPlot2{
    0x6C51FFA4u, 0x5B5Fu, 0x47ACu, {0xA6u, 0x9Du, 0xF6u, 0x52u, 0xCCu, 0x45u, 0xE6u, 0x96u}};
// {7256AD3E-8E0B-43AD-8840-0C9F4417F06A}
inline constexpr GUID IID_IKvTimeTable{
    0x7256AD3Eu, 0x8E0Bu, 0x43ADu, {0x88u, 0x40u, 0x0Cu, 0x9Fu, 0x44u, 0x17u, 0xF0u, 0x6Au}};
// {26394B94-5168-478C-90BE-92B9E16619BF}
inline constexpr GUID IID_IKvTessera{
    0x26394B94u, 0x5168u, 0x478Cu, {0x90u, 0xBEu, 0x92u, 0xB9u, 0xE1u, 0x66u, 0x19u, 0xBFu}};
// {A5702E38-CEFB-40AE-9C00-0F07D0012E1A}
inline constexpr GUID IID_IKvTessera2{
    0xA5702E38u, 0xCEFBu, 0x40AEu, {0x9Cu, 0x00u, 0x0Fu, 0x07u, 0xD0u, 0x01u, 0x2Eu, 0x1Au}};
// {D9846F83-3C73-484F-BE58-EAF81A3C55C6}
inline constexpr GUID IID_IKv3D{
    0xD9846F83u, 0x3C73u, 0x484Fu, {0xBEu, 0x58u, 0xEAu, 0xF8u, 0x1Au, 0x3Cu, 0x55u, 0xC6u}};
// {B4984D3D-FFA2-4367-B474-5381DF2F3342}
inline constexpr GUID IID_IKv3DLighting{
    0xB4984D3Du, 0xFFA2u, 0x4367u, {0xB4u, 0x74u, 0x53u, 0x81u, 0xDFu, 0x2Fu, 0x33u, 0x42u}};
// {5B88A500-C43A-42AC-A922-68EDEB26BC19}
inline constexpr GUID IID_IKvCalculatedMeasure{
    0x5B88A500u, 0xC43Au, 0x42ACu, {0xA9u, 0x22u, 0x68u, 0xEDu, 0xEBu, 0x26u, 0xBCu, 0x19u}};

// The component categories the module registers.
// {A7BE6691-7701-4880-AB52-FF3311B1DBE2}
inline constexpr GUID CATID_NorvaneTools{
    0xA7BE6691u, 0x7701u, 0x4880u, {0xABu, 0x52u, 0xFFu, 0x33u, 0x11u, 0xB1u, 0xDBu, 0xE2u}};
// {5EFA88A3-AF94-490D-A284-73F6A9DFD74E}
inline constexpr GUID CATID_NorvaneComponents{
    0x5EFA88A3u, 0xAF94u, 0x490Du, {0xA2u, 0x84u, 0x73u, 0xF6u, 0xA9u, 0xDFu, 0xD7u, 0x4Eu}};

// ProgIDs (versioned, then version-independent) and the display names of the classes.
inline constexpr std::string_view kProgIdScatterPlot = "KvLibrary.KvScatterPlot.1";
// The same text as the versioned ProgID above without its trailing ".1". Each class below keeps
// this pairing: the versioned string first, then the version-independent one.
inline constexpr std::string_view kProgIdScatterPlotCurrent = "KvLibrary.KvScatterPlot";
// A display name, with spaces and no dots, so it is not in the dotted ProgID form of the two
// strings above.
inline constexpr std::string_view kNameScatterPlot = "Norvane Scatter Plot";
// The same form as the scatter plot's ProgID: a library prefix, the class part, then the version.
inline constexpr std::string_view kProgIdTimeTable = "KvLibrary.KvTimeTable.1";
inline constexpr std::string_view kProgIdTimeTableCurrent = "KvLibrary.KvTimeTable";
// Display name of the time table class, paired with the two ProgIDs above it.
inline constexpr std::string_view kNameTimeTable = "Norvane Time Table";
// The Tessera class's versioned ProgID, in the same three-part form.
inline constexpr std::string_view kProgIdTessera = "KvLibrary.KvTessera.1";
inline constexpr std::string_view kProgIdTesseraCurrent = "KvLibrary.KvTessera";
// Display name of the Tessera class.
inline constexpr std::string_view kNameTessera = "Norvane Tessera";
// The property pages keep the same pairing of a versioned and a version-independent ProgID as the
// tools.
inline constexpr std::string_view kProgIdScatterPage = "KvLibrary.KvScatterPPg.1";
inline constexpr std::string_view kProgIdScatterPageCurrent = "KvLibrary.KvScatterPPg";
// Display name of the scatter plot's property page.
inline constexpr std::string_view kNameScatterPage = "Norvane Scatter Plot Property Page";
// The class part is KvTTablePPg and does not follow the tool's KvTimeTable, so the page's ProgID
// cannot be built from the tool's by adding a suffix. These strings are used exactly as written.
inline constexpr std::string_view kProgIdTimeTablePage = "KvLibrary.KvTTablePPg.1";
inline constexpr std::string_view kProgIdTimeTablePageCurrent = "KvLibrary.KvTTablePPg";
inline constexpr std::string_view kNameTimeTablePage = "Norvane Time Table Property Page";
// Unlike the other five classes, this class part has no Kv prefix; it is kept as it stands.
inline constexpr std::string_view kProgIdTesseraPage = "KvLibrary.TesseraPPg.1";
inline constexpr std::string_view kProgIdTesseraPageCurrent = "KvLibrary.TesseraPPg";
// Display name of the Tessera property page.
inline constexpr std::string_view kNameTesseraPage = "Norvane Tessera Property Page";

// Descriptions of the two component categories (registered with locale 1033).
inline constexpr std::string_view kCategoryToolsName = "Norvane Tools";
// Description of the second category, matched with the components CATID above, as the first
// description is with the tools CATID.
inline constexpr std::string_view kCategoryComponentsName = "Norvane Components";
