// The C interface of the resource library libkvres.so: numbered English texts and the
// resource colours. The host library opens it at run time (dlopen) and looks these functions
// up by name, so the library holds data only and links nothing else of ours.
#pragma once

// The interface's version; a host accepts a library that answers exactly this number.
inline constexpr int kKvResVersion = 1;

// What kvres_color answers for a key the library has no colour for.
inline constexpr unsigned kKvResNoColor = 0xFFFFFFFFu;

// The names the host looks up with dlsym.
inline constexpr const char kKvResVersionSymbol[] = "kvres_version";
inline constexpr const char kKvResStringSymbol[] = "kvres_string";
inline constexpr const char kKvResColorSymbol[] = "kvres_color";

// The colour keys, in the order of the host's KvResource::ColorKey.
enum KvResColorKey {
    KVRES_COLOR_FOREGROUND = 0,
    KVRES_COLOR_BACKGROUND,
    KVRES_COLOR_BACKGROUND2,
    KVRES_COLOR_SELECTED,
    KVRES_COLOR_UNSELECTED,
    KVRES_COLOR_OVERLAY,
    KVRES_COLOR_SELECTOR,
    KVRES_COLOR_LABEL,
    KVRES_COLOR_OVERPLOT,
    KVRES_COLOR_MISSING,
    KVRES_COLOR_SHINE,
    KVRES_COLOR_SHADOW,
    KVRES_COLOR_COLORCONTRAST,
    KVRES_COLOR_GOALLINE,
    KVRES_COLOR_COUNT
};

extern "C" {

// The interface version (kKvResVersion).
int kvres_version(void);

// The UTF-8 text numbered `id`, or null when the library has none.
const char* kvres_string(int id);

// How many texts the library holds, and the `index`-th of them in ascending order of numbers
// with its number in `id` (null, and `id` untouched, when index is out of range).
int kvres_string_count(void);
const char* kvres_string_at(int index, int* id);

// The colour of `key` as 0x00RRGGBB, or kKvResNoColor.
unsigned kvres_color(int key);
}
