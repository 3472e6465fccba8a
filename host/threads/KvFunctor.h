// A piece of work a KvThreader worker runs.
#pragma once

class KvFunctor {
public:
    KvFunctor() = default;
    KvFunctor(const KvFunctor&) = default;
    KvFunctor& operator=(const KvFunctor&) = default;
    virtual ~KvFunctor() = default;

    virtual void run() = 0;
};
