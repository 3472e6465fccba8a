/*
 * Binds a named view parameter to a member it points at: Get reads that member and Set writes it.
 * Each factory fixes the kind and the range Set checks. Choice allows 0 to the last option index,
 * Int and Double use the given bounds, Toggle stores any integer as 0 or 1, and IntList has no
 * bounds. Set writes only a value that converts and passes; otherwise refuse throws a KvError
 * naming the value and the parameter.
 */
#include "host/view/KvViewParam.h"

#include "host/base/KvError.h"
#include "host/base/KvTextSource.h"

#include <cmath>

KvViewParam::KvViewParam(Kind kind, std::string name, std::string description, int flags,
                         int labelResource)
    : kind_(kind), name_(std::move(name)), description_(std::move(description)), flags_(flags),
      labelResource_(labelResource) {}

KvViewParam KvViewParam::ToggleParam(std::string name, std::string description, int flags,
                                     int& member, int labelResource) {
    KvViewParam p(Kind::Toggle, std::move(name), std::move(description), flags, labelResource);
    // Only the member's address is kept, so the member must outlive the parameter.
    p.intMember_ = &member;
    p.maximum_ = 1;
    return p;
}

KvViewParam KvViewParam::ChoiceParam(std::string name, std::string description, int flags,
                                     int& member, std::vector<Option> options, int labelResource) {
    KvViewParam p(Kind::Choice, std::move(name), std::move(description), flags, labelResource);
    p.intMember_ = &member;
    p.options_ = std::move(options);
    // The maximum is the last option index, so 3 options allow up to 2.
    p.maximum_ = static_cast<double>(p.options_.size()) - 1;
    return p;
}

KvViewParam KvViewParam::IntParam(std::string name, std::string description, int flags, int& member,
                                  int minimum, int maximum, int labelResource) {
    KvViewParam p(Kind::Int, std::move(name), std::move(description), flags, labelResource);
    p.intMember_ = &member;
    p.minimum_ = minimum;
    p.maximum_ = maximum;
    return p;
}

KvViewParam KvViewParam::DoubleParam(std::string name, std::string description, int flags,
                                     double& member, double minimum, double maximum,
                                     int labelResource) {
    KvViewParam p(Kind::Double, std::move(name), std::move(description), flags, labelResource);
    p.doubleMember_ = &member;
    p.minimum_ = minimum;
    p.maximum_ = maximum;
    return p;
}

KvViewParam KvViewParam::IntListParam(std::string name, std::string description, int flags,
                                      std::vector<int>& member, int labelResource) {
    KvViewParam p(Kind::IntList, std::move(name), std::move(description), flags, labelResource);
    p.listMember_ = &member;
    return p;
}

std::string KvViewParam::Label() const {
    // A nonzero resource looks the label up through KvTextSource, passing the name as well; zero
    // uses the name itself.
    return labelResource_ ? KvTextSource::Text(labelResource_, name_) : name_;
}

std::string KvViewParam::OptionLabel(int index) const {
    // Indices outside the option list give an empty label rather than failing.
    if (index < 0 || index >= static_cast<int>(options_.size())) {
        return {};
    }
    const Option& option = options_[static_cast<std::size_t>(index)];
    return option.resource ? KvTextSource::Text(option.resource, option.text) : option.text;
}

KvVal KvViewParam::Get() const {
    // Toggle, Choice and Int all read the int member, which the default branch covers.
    switch (kind_) {
    case Kind::Double:
        return *doubleMember_;
    case Kind::IntList:
        return *listMember_;
    default:
        return *intMember_;
    }
}

void KvViewParam::refuse(const KvVal& value) const {
    throw KvError::FromResource(8614, "?%1% is not a valid value of the parameter %2%", "Parm",
                                {value.ToString(), name_});
}

void KvViewParam::Set(const KvVal& value) const {
    switch (kind_) {
    case Kind::Toggle: {
        const auto v = value.AsInt();
        if (!v) {
            refuse(value);
        }
        *intMember_ = *v != 0;
        return;
    }
    case Kind::Choice:
    case Kind::Int: {
        const auto v = value.AsInt();
        // Choice and Int share the range check, so an Int ranging from 1 to 10 refuses 0 and 11.
        if (!v || *v < minimum_ || *v > maximum_) {
            refuse(value);
        }
        *intMember_ = *v;
        return;
    }
    case Kind::Double: {
        const auto v = value.AsDouble();
        // NaN must be refused explicitly because it fails every comparison and would slip past the
        // range check.
        if (!v || std::isnan(*v) || *v < minimum_ || *v > maximum_) {
            refuse(value);
        }
        *doubleMember_ = *v;
        return;
    }
    case Kind::IntList:
        // A value that already holds an int list is copied as it is, without checks.
        if (const auto* list = value.IntList()) {
            *listMember_ = *list;
            return;
        }
        if (value.IsText()) {
            std::vector<int> parsed;
            std::string text = value.ToString();
            std::size_t pos = 0;
            while (pos < text.size()) {
                // Text splits at spaces, tabs and commas, and empty tokens are skipped, so "1,
                // 2,,3" gives 1, 2, 3. A token that isn't an integer refuses the whole value
                // before the member is touched.
                const std::size_t end = text.find_first_of(" \t,", pos);
                const std::string token = text.substr(pos, end - pos);
                if (!token.empty()) {
                    const auto v = KvVal(token).AsInt();
                    if (!v) {
                        refuse(value);
                    }
                    parsed.push_back(*v);
                }
                pos = end == std::string::npos ? text.size() : end + 1;
            }
            *listMember_ = std::move(parsed);
            return;
        }
        // Any other kind of value is refused.
        refuse(value);
    }
}
