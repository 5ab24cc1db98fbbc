#pragma once
// Weak references to objects and components. A Ref reads as null once its
// target has been destroyed (at the end of the frame it was destroyed in).
//
// Copying a hierarchy (World::instantiate) points the copy's Refs into the
// copy with no list kept by hand: while objects and components are copied,
// every Ref that is copied, moved or assigned registers with the copy in
// progress, which afterwards maps targets inside the original onto their
// copies. Refs in arrays, vectors and callbacks' captures take part alike.
#include <memory>
#include <type_traits>
#include <vector>

namespace eng {

class Object;
class Component;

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

namespace detail {

// Originals to copies for one hierarchy copy; anything else maps to itself.
class CopyMap {
public:
    virtual Object* map(Object* original) const = 0;
    virtual Component* map(Component* original) const = 0;

protected:
    ~CopyMap() = default;
};

// The Refs made on this thread while a hierarchy is copied. It collects
// from construction until remapAll(); a copy inside a copy has its own.
class RefCollector {
public:
    using Remap = void (*)(void* ref, const CopyMap& map);

    RefCollector() : previous_(active_) { active_ = this; }
    ~RefCollector() { stop(); }
    RefCollector(const RefCollector&) = delete;
    RefCollector& operator=(const RefCollector&) = delete;

    static RefCollector* active() { return active_; }
    void add(void* ref, Remap remap) { entries_.push_back({ref, remap}); }
    // A collected Ref that goes away before the remap (a temporary, a moved
    // vector's old storage) must not be written to.
    void remove(const void* ref) {
        std::erase_if(entries_, [ref](const Entry& e) { return e.ref == ref; });
    }
    // Stops collecting and points every collected Ref at the copy.
    void remapAll(const CopyMap& map) {
        stop();
        for (const Entry& e : entries_) e.remap(e.ref, map);
        entries_.clear();
    }

private:
    struct Entry {
        void* ref;
        Remap remap;
    };
    void stop() {
        if (active_ == this) active_ = previous_;
    }

    static inline thread_local RefCollector* active_ = nullptr;
    RefCollector* previous_;
    std::vector<Entry> entries_;
};

}  // namespace detail

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }  // NOLINT: implicit like a pointer
    Ref(const Ref& o) : ptr_(o.ptr_), alive_(o.alive_), remap_(o.remap_) { collect(); }
    Ref(Ref&& o) noexcept : ptr_(o.ptr_), alive_(std::move(o.alive_)), remap_(o.remap_) { collect(); }
    Ref& operator=(const Ref& o) {
        ptr_ = o.ptr_;
        alive_ = o.alive_;
        remap_ = o.remap_;
        collect();
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        ptr_ = o.ptr_;
        alive_ = std::move(o.alive_);
        remap_ = o.remap_;
        collect();
        return *this;
    }
    ~Ref() {
        if (auto* c = detail::RefCollector::active()) c->remove(this);
    }

    void reset(T* target = nullptr) {
        ptr_ = target;
        alive_ = target ? target->lifetime().watch() : std::weak_ptr<char>{};
        remap_ = target ? &remapInCopy : nullptr;
    }
    T* get() const { return alive_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    // Only a Ref with a target has anything to remap.
    void collect() {
        if (!remap_) return;
        if (auto* c = detail::RefCollector::active()) c->add(this, remap_);
    }
    static void remapInCopy(void* self, const detail::CopyMap& map) {
        auto& r = *static_cast<Ref*>(self);
        if (r.alive_.expired()) return;  // a destroyed target stays null, whatever its address holds now
        T* to;
        if constexpr (std::is_same_v<T, Object>)
            to = map.map(r.ptr_);
        else
            to = static_cast<T*>(map.map(static_cast<Component*>(r.ptr_)));
        if (to != r.ptr_) r.reset(to);
    }

    T* ptr_ = nullptr;
    std::weak_ptr<char> alive_;
    // Chosen where a target is set, the one place T must be complete: a Ref
    // may name a kind that is only declared.
    detail::RefCollector::Remap remap_ = nullptr;
};

}  // namespace eng
