// A member of a KvRegistry: iterators register with the set they walk, subscribers with the
// publisher they listen to. Destroying a registrant unregisters it.
#pragma once

class KvRegistry;

class KvRegistrantNode {
public:
    KvRegistrantNode() = default;
    KvRegistrantNode(const KvRegistrantNode&) = delete;
    KvRegistrantNode& operator=(const KvRegistrantNode&) = delete;
    virtual ~KvRegistrantNode();

    // Registers with `registry` (leaving any earlier one); a null registry only unregisters.
    void attach(KvRegistry* registry);
    void detach();
    KvRegistry* registry() const noexcept { return registry_; }

private:
    friend class KvRegistry;
    KvRegistry* registry_ = nullptr;
    KvRegistrantNode* prev_ = nullptr;
    KvRegistrantNode* next_ = nullptr;
};
