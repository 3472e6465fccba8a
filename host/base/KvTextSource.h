// The seam through which host-library code asks for a numbered text of the resource library.
// Until the resource library installs its lookup, every text is the caller's own fallback.
#pragma once

#include <string>
#include <string_view>

class KvTextSource {
public:
    // Writes the text numbered `id` to `out` and answers true, or answers false when the
    // resource library has no such text.
    using Lookup = bool (*)(int id, std::string& out);

    // Installs (or, with nullptr, removes) the resource library's lookup.
    static void Install(Lookup lookup);

    // The resource text `id`, or `fallback` unchanged (by convention it starts with "?", so
    // an untranslated text is visible as such).
    static std::string Text(int id, std::string_view fallback);
};
