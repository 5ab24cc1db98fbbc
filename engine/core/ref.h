#pragma once
// Weak references to objects and components. A Ref reads as null once its
// target has been destroyed (at the end of the frame it was destroyed in).
#include <memory>

namespace eng {

// Liveness token shared by an object or component and the Refs to it.
class Lifetime {
public:
    Lifetime() : token_(std::make_shared<char>(0)) {}
    Lifetime(const Lifetime&) : Lifetime() {}  // a copy is a new life
    Lifetime& operator=(const Lifetime&) { return *this; }
    std::weak_ptr<char> watch() const { return token_; }
    void end() { token_.reset(); }

private:
    std::shared_ptr<char> token_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }  // NOLINT: implicit like a pointer

    void reset(T* target = nullptr) {
        ptr_ = target;
        alive_ = target ? target->lifetime().watch() : std::weak_ptr<char>{};
    }
    T* get() const { return alive_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    // The raw target even if destroyed; only for identity during remapping.
    T* raw() const { return ptr_; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<char> alive_;
};

}  // namespace eng
