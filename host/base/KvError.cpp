/*
 * Builds the host library's errors, filling the message once when the error is made.
 */
#include "host/base/KvError.h"

#include "host/base/KvPattern.h"
#include "host/base/KvTextSource.h"

#include <utility>

// message_ is declared last, so it is filled from the members after the pattern and values have
// been moved into them.
KvError::KvError(std::string pattern, std::string code, KvValueList values)
    : pattern_(std::move(pattern)), code_(std::move(code)), values_(std::move(values)),
      message_(KvPattern::Fill(pattern_, values_)) {}

KvError KvError::FromResource(int textId, std::string_view fallback, std::string code,
                              KvValueList values) {
    // The code and values are the same whether the text came from the resource library or from the
    // fallback.
    return KvError(KvTextSource::Text(textId, fallback), std::move(code), std::move(values));
}
