// The host library's error: a message pattern, a short code naming the kind of failure
// (such as "WTCT", "SLot" or "VectorIndex") and the values the pattern is filled with.
#pragma once

#include "host/base/KvValueList.h"

#include <exception>
#include <string>
#include <string_view>

class KvError : public std::exception {
public:
    KvError(std::string pattern, std::string code, KvValueList values = {});

    // An error whose pattern is resource text `textId`, or `fallback` when the resource
    // library lacks it.
    static KvError FromResource(int textId, std::string_view fallback, std::string code,
                                KvValueList values = {});

    const std::string& Pattern() const noexcept { return pattern_; }
    const std::string& Code() const noexcept { return code_; }
    const KvValueList& Values() const noexcept { return values_; }

    // The pattern filled with the values.
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string pattern_;
    std::string code_;
    KvValueList values_;
    std::string message_;
};
