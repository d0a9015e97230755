// relaxed.h: relaxed<T>, the wrapper every shared game variable is declared with.
//
// The state is shared by the main thread (menus, drawing, per-frame bookkeeping) and the
// timer thread (every callback). Each global is a relaxed<T>: every single read or write is
// one whole relaxed atomic access, which compiles to the same plain load or store as an
// ordinary variable but keeps the program free of data races. A variable written by only
// one thread at a time uses the plain read-modify-write operators; the few written by both
// threads during play use the atomic helpers at the bottom of the wrapper (update_max,
// count_down, ...).
#pragma once

#include <atomic>

template <typename T> class relaxed
{
  public:
    constexpr relaxed(T v = T()) noexcept : v_(v) {}
    relaxed(const relaxed &) = delete;
    // x = y between two globals: one relaxed load, then one relaxed store.
    T operator=(const relaxed &o) noexcept { return *this = o.get(); }

    operator T() const noexcept { return v_.load(std::memory_order_relaxed); }
    T get() const noexcept { return v_.load(std::memory_order_relaxed); }
    T operator=(T x) noexcept
    {
        v_.store(x, std::memory_order_relaxed);
        return x;
    }

    // Read-modify-write by the one thread that writes this variable at the time.
    T operator+=(T d) noexcept { return *this = T(get() + d); }
    T operator-=(T d) noexcept { return *this = T(get() - d); }
    T operator++() noexcept { return *this += T(1); }
    T operator--() noexcept { return *this -= T(1); }

    // Updates that may meet a write from the other thread: none is ever lost.
    T fetch_add(T d) noexcept { return v_.fetch_add(d, std::memory_order_relaxed); }
    // Raises the value to at least x; returns the value now held.
    T update_max(T x) noexcept
    {
        T cur = get();
        while (cur < x && !v_.compare_exchange_weak(cur, x, std::memory_order_relaxed)) {
        }
        return cur < x ? x : cur;
    }
    // Lowers a positive value by one, never below 0; returns the value now held.
    T count_down() noexcept
    {
        T cur = get();
        T next;
        do {
            next = cur > 1 ? T(cur - 1) : T(0);
        } while (!v_.compare_exchange_weak(cur, next, std::memory_order_relaxed));
        return next;
    }
    // Replaces the value with f(value) atomically; returns the new value.
    template <typename F> T update(F f) noexcept
    {
        T cur = get();
        T next;
        do {
            next = f(cur);
        } while (!v_.compare_exchange_weak(cur, next, std::memory_order_relaxed));
        return next;
    }

  private:
    std::atomic<T> v_;
};
