// Runs registry scripts, the usual text that registers a component: nested keys under a
// root, each optionally with a default value (= s 'text' or = d 'number'), named values
// (val Name = s 'text'), and the flags ForceRemove (the key is made afresh: stale subkeys go),
// NoRemove (unregistering keeps the key, only what the script puts below it goes) and Delete
// (registering deletes the key). %NAME% in names and texts is replaced before anything runs.
//
//     HKCR
//     {
//         NoRemove CLSID
//         {
//             ForceRemove {...} = s 'A Control'
//             {
//                 InprocServer32 = s '%MODULE%'
//                 {
//                     val ThreadingModel = s 'Apartment'
//                 }
//             }
//         }
//     }
#pragma once

#include "platform/registry/RegistryTree.h"

#include <map>
#include <string>
#include <string_view>

class Registrar {
public:
    // The replacements of %NAME%, by NAME.
    explicit Registrar(std::map<std::string, std::string> replacements = {});

    // Throw RegistryError (naming the script's line) for a script that does not parse; the
    // tree is left as it was then.
    void Register(std::string_view script, RegistryTree& tree) const;
    void Unregister(std::string_view script, RegistryTree& tree) const;

private:
    struct Node;
    Node parse(std::string_view script) const;
    std::string replaced(std::string_view text, int line) const;

    std::map<std::string, std::string> replacements_;
};
