// The OrrelLib type library: every class, interface, member and enumeration the module
// declares to hosts and scripts, as one description that dispatch, registration and the
// printed IDL all read.
#pragma once

#include "platform/typelib/TypeLibModel.h"

// The library; built on first use and never changed afterwards.
const TypeLibraryDesc& OrrelLib();

// The interface `name` of OrrelLib with the members it inherits, as a dispatcher serves it;
// nullptr for a name the library does not declare. Built with the library, never changed.
const InterfaceDesc* OrrelDispatchInterface(std::string_view name);
