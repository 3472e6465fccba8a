// The colours a control gives its view: one entry per resource colour key, empty where the
// control keeps the resource colour. While a control draws its view it opens a Scope, and
// KvViewColors::Current answers the colours of that control on the drawing thread, so the
// view draws with the control's colours rather than the process-wide resource colours.
#pragma once

#include "host/pool/KvColor.h"
#include "host/text/KvResource.h"

#include <array>
#include <optional>

class KvViewColors {
public:
    // The control's colour of `key`, else the resource colour.
    KvColor Color(KvResource::ColorKey key) const;
    bool IsSet(KvResource::ColorKey key) const;
    // Sets the control's own colour of `key` (no colour: back to the resource colour).
    void Set(KvResource::ColorKey key, KvColor color);

    // The colour to draw `key` with on this thread: the innermost open scope's, else the
    // resource colour.
    static KvColor Current(KvResource::ColorKey key);

    // Makes `colors` the drawing colours of this thread while it lives; scopes nest.
    class Scope {
    public:
        explicit Scope(const KvViewColors& colors) noexcept;
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope();

    private:
        const KvViewColors* previous_;
    };

private:
    static bool isKey(KvResource::ColorKey key) noexcept;

    std::array<std::optional<KvColor>, KvResource::kColorCount> colors_;
};
