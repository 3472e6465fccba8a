// The two threading models an object can be written for. A single-threaded object (one
// apartment's thread only) counts its references with plain arithmetic and needs no lock; a
// multi-threaded one counts atomically and guards its state with a mutex.
#pragma once

#include "platform/com/WinTypes.h"

#include <atomic>
#include <mutex>

// A lock that locks nothing, for objects only ever used from one thread.
class CComFakeCriticalSection {
public:
    void Lock() noexcept {}
    void Unlock() noexcept {}
};

class CComAutoCriticalSection {
public:
    void Lock() { mutex_.lock(); }
    void Unlock() noexcept { mutex_.unlock(); }

private:
    std::mutex mutex_;
};

class CComSingleThreadModel {
public:
    using Count = ULONG;
    using AutoCriticalSection = CComFakeCriticalSection;
};

class CComMultiThreadModel {
public:
    using Count = std::atomic<ULONG>;
    using AutoCriticalSection = CComAutoCriticalSection;
};
