// A parameter a view declares: a named option bound to a member of the view, with a label
// (a resource text, else the name), a description, flags kept for the view's own use, and
// the rules of its values. Controls and property pages set parameters by name.
#pragma once

#include "host/text/KvVal.h"

#include <string>
#include <vector>

class KvViewParam {
public:
    enum class Kind { Toggle, Choice, Int, Double, IntList };

    // A choice's option: its text, and the resource that translates it (0: none).
    struct Option {
        std::string text;
        int resource = 0;
    };

    static KvViewParam ToggleParam(std::string name, std::string description, int flags,
                                   int& member, int labelResource = 0);
    static KvViewParam ChoiceParam(std::string name, std::string description, int flags,
                                   int& member, std::vector<Option> options, int labelResource = 0);
    static KvViewParam IntParam(std::string name, std::string description, int flags, int& member,
                                int minimum, int maximum, int labelResource = 0);
    static KvViewParam DoubleParam(std::string name, std::string description, int flags,
                                   double& member, double minimum, double maximum,
                                   int labelResource = 0);
    static KvViewParam IntListParam(std::string name, std::string description, int flags,
                                    std::vector<int>& member, int labelResource = 0);

    const std::string& Name() const noexcept { return name_; }
    // The resource text of the label, or the name when there is none.
    std::string Label() const;
    const std::string& Description() const noexcept { return description_; }
    int Flags() const noexcept { return flags_; }
    Kind GetKind() const noexcept { return kind_; }
    double Minimum() const noexcept { return minimum_; }
    double Maximum() const noexcept { return maximum_; }
    const std::vector<Option>& Options() const noexcept { return options_; }
    // An option's text, translated through its resource when it has one.
    std::string OptionLabel(int index) const;

    // The member's current value.
    KvVal Get() const;
    // Stores `value` in the member after checking it (a toggle takes any integer, non-zero
    // meaning on; a choice an option index; numbers their bounds; a list its integers).
    // Throws KvError naming the parameter and the value, and leaves the member, otherwise.
    void Set(const KvVal& value) const;

private:
    KvViewParam(Kind kind, std::string name, std::string description, int flags, int labelResource);
    [[noreturn]] void refuse(const KvVal& value) const;

    Kind kind_;
    std::string name_;
    std::string description_;
    int flags_;
    int labelResource_;
    double minimum_ = 0;
    double maximum_ = 0;
    std::vector<Option> options_;
    int* intMember_ = nullptr;
    double* doubleMember_ = nullptr;
    std::vector<int>* listMember_ = nullptr;
};
