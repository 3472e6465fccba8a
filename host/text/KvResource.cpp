#include "host/text/KvResource.h"

#include "host/text/KvResourceLibrary.h"
#include "resources/KvResApi.h"

#include <array>

namespace {

// The library's keys are ours: the colour of a key is asked for by its number.
static_assert(int{KvResource::KVCOLOR_FOREGROUND} == int{KVRES_COLOR_FOREGROUND});
static_assert(int{KvResource::KVCOLOR_GOALLINE} == int{KVRES_COLOR_GOALLINE});
static_assert(KvResource::kColorCount == KVRES_COLOR_COUNT);

// The same colours the resource library holds, for a process that runs without it.
constexpr std::array<KvColor, KvResource::kColorCount> kDefaults = {
    KvColor::FromRgb(0x000000), // foreground
    KvColor::FromRgb(0xFFFFFF), // background
    KvColor::FromRgb(0xF0F0F0), // second background
    KvColor::FromRgb(0xE31A1C), // selected
    KvColor::FromRgb(0x9E9E9E), // unselected
    KvColor::FromRgb(0x1F78B4), // overlay
    KvColor::FromRgb(0x505050), // selector
    KvColor::FromRgb(0x202020), // label
    KvColor::FromRgb(0xFF7F00), // overplot
    KvColor::FromRgb(0xC8C8C8), // missing
    KvColor::FromRgb(0xFFFFFF), // shine
    KvColor::FromRgb(0x646464), // shadow
    KvColor::FromRgb(0x000000), // colour contrast (borders)
    KvColor::FromRgb(0x33A02C), // goal line
};

bool isKey(int key) {
    return key >= 0 && key < KvResource::kColorCount;
}

} // namespace

KvColor KvResource::Color(ColorKey key) {
    if (!isKey(key)) {
        return KvColor::nocolor;
    }
    if (const KvResourceLibrary* library = KvResourceLibrary::FindResourceLibrary()) {
        if (const auto color = library->Color(key)) {
            return *color;
        }
    }
    return DefaultColor(key);
}

KvColor KvResource::DefaultColor(ColorKey key) {
    return isKey(key) ? kDefaults[static_cast<std::size_t>(key)] : KvColor::nocolor;
}
