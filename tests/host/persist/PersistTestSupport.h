// Helpers of the persistence tests: the thread's error description, files in a scratch
// folder, and values compared bit for bit.
#pragma once

#include "platform/com/ErrorInfo.h"
#include "platform/com/Variant.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

// The description of the calling thread's error information, taken (and so cleared).
inline std::string TakeErrorDescription() {
    CComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) != S_OK) {
        return "(no error info)";
    }
    CComBSTR description;
    info->GetDescription(&description);
    return description.ToUtf8();
}

// A scratch folder for one test, removed with it.
class ScratchFolder {
public:
    ScratchFolder() {
        path_ = std::filesystem::temp_directory_path() /
                ("orrel-persist-" + std::to_string(::getpid()) + "-" + std::to_string(next_++));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    static inline int next_ = 0;
    std::filesystem::path path_;
};

inline std::string ReadFileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void WriteFileText(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

// Same type and same bits (strings by their units), so -0.0 differs from 0.0 and NaNs
// compare by payload.
inline bool SameBits(const VARIANT& a, const VARIANT& b) {
    if (a.vt != b.vt) {
        return false;
    }
    std::size_t size = 0;
    switch (a.vt) {
    case VT_BSTR:
        return BstrView(a.bstrVal) == BstrView(b.bstrVal);
    case VT_I1:
    case VT_UI1:
        size = 1;
        break;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        size = 2;
        break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
        size = 4;
        break;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_DATE:
        size = 8;
        break;
    default:
        break;
    }
    return std::memcmp(&a.llVal, &b.llVal, size) == 0;
}
