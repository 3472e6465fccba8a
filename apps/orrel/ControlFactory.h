// The classes a script may create with Orrel.create, by ProgID. The server module registers
// a creator for each of its controls; tests register controls of their own. A ProgID is
// found with or without its version suffix (".1") and without regard to case.
#pragma once

#include "apps/orrel/ScriptControl.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

class ControlFactory {
public:
    // Makes a control in a new headless top-level window of width x height client pixels.
    // Throws (any std::exception, whose message the script sees) when it cannot.
    using Creator = std::function<ScriptControl(int width, int height)>;

    // The registry `orrel run` creates from.
    static ControlFactory& Instance();

    // Registers (or replaces) the creator of `progId`; a versioned ProgID of the type
    // library also answers to its version-independent form, and the other way round.
    void Register(std::string_view progId, Creator creator);
    void Unregister(std::string_view progId);
    bool Has(std::string_view progId) const;
    // A new control of class `progId`. Throws std::runtime_error ("no control is registered
    // for X") for a ProgID without a creator, and passes on the creator's failures.
    ScriptControl Create(std::string_view progId, int width, int height) const;

private:
    // The registry key: the versioned ProgID of the type library's classes, lower case.
    static std::string Key(std::string_view progId);

    std::map<std::string, Creator> creators_;
};
