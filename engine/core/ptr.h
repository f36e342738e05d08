// Ptr<T>: owning smart pointer for eng::Ref objects (RAII retain/release).
// make<T>(args...) creates an object and returns the only reference to it.
#pragma once

#include <cstddef>
#include <utility>

#include "engine/core/ref.h"

namespace eng {

template <class T>
class Ptr {
public:
    Ptr() = default;
    Ptr(std::nullptr_t) {}
    // Takes a new reference to an existing object (retains it).
    Ptr(T* p) : p_(p) {
        if (p_) p_->retain();
    }
    Ptr(const Ptr& o) : Ptr(o.p_) {}
    Ptr(Ptr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    Ptr(const Ptr<U>& o) : Ptr(static_cast<T*>(o.get())) {}
    template <class U>
    Ptr(Ptr<U>&& o) noexcept : p_(static_cast<T*>(o.detach())) {}
    ~Ptr() { reset(); }

    Ptr& operator=(Ptr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }

    void reset() {
        if (T* p = std::exchange(p_, nullptr)) p->release();
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const { return p_; }

    // Gives up this reference without releasing it; the caller now owns it.
    T* detach() { return std::exchange(p_, nullptr); }
    // Moves this reference into the autorelease pool and returns the raw pointer, which stays
    // valid until the end of the frame unless someone retains it.
    T* autorelease() {
        T* p = detach();
        if (p) p->autorelease();
        return p;
    }

    // Wraps a pointer whose reference the caller already owns (no retain).
    static Ptr adopt(T* p) {
        Ptr r;
        r.p_ = p;
        return r;
    }

private:
    T* p_ = nullptr;
};

template <class T, class... A>
Ptr<T> make(A&&... args) {
    return Ptr<T>::adopt(new T(std::forward<A>(args)...));
}

template <class T, class U>
Ptr<T> ptr_cast(const Ptr<U>& p) {
    return Ptr<T>(dynamic_cast<T*>(p.get()));
}

}  // namespace eng
