#pragma once
// Saves a global (any copyable value, or an atomic) and puts it back when the scope ends,
// whatever ends it (a failed ASSERT too), so that a test that changes it can never leak the
// change into the next test.
//
//   cScopedGlobal bpp(g_nBpp, 16);   // g_nBpp is 16 until bpp goes out of scope
//   cScopedGlobal system(g_SystemData);  // free to change; restored afterwards
//   cScopedGlobal palette(g_Palette);     // arrays too, element by element
//
// A hook or handler the program keeps behind a setter that returns the one it replaces is set
// the same way; guards of one global nest, each putting back what was there before it:
//
//   cScopedGlobal fault(&platform::SetReplaceFaultHook, &Interrupt);
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <type_traits>
#include <utility>

template <class T>
class cScopedGlobal {
 public:
  explicit cScopedGlobal(T& global) : m_pGlobal(&global), m_Saved(global) {}
  cScopedGlobal(T& global, std::type_identity_t<T> value) : cScopedGlobal(global) {
    global = std::move(value);
  }
  // setter(value) makes value the global and returns the value it replaced.
  cScopedGlobal(T (*setter)(T), std::type_identity_t<T> value)
      : m_Setter(setter), m_Saved(setter(std::move(value))) {}
  ~cScopedGlobal() {
    if (m_Setter)
      m_Setter(std::move(m_Saved));
    else
      *m_pGlobal = std::move(m_Saved);
  }
  cScopedGlobal(const cScopedGlobal&) = delete;
  cScopedGlobal& operator=(const cScopedGlobal&) = delete;

 private:
  T* m_pGlobal = nullptr;
  T (*m_Setter)(T) = nullptr;
  T m_Saved;
};

template <class T>
class cScopedGlobal<std::atomic<T>> {
 public:
  explicit cScopedGlobal(std::atomic<T>& global) : m_Global(global), m_Saved(global.load()) {}
  template <class U>
  cScopedGlobal(std::atomic<T>& global, U&& value) : cScopedGlobal(global) {
    m_Global.store(static_cast<T>(std::forward<U>(value)));
  }
  ~cScopedGlobal() { m_Global.store(m_Saved); }
  cScopedGlobal(const cScopedGlobal&) = delete;
  cScopedGlobal& operator=(const cScopedGlobal&) = delete;

 private:
  std::atomic<T>& m_Global;
  T m_Saved;
};

template <class T, std::size_t N>
class cScopedGlobal<T[N]> {
 public:
  explicit cScopedGlobal(T (&global)[N]) : m_Global(global) { std::copy(global, global + N, m_Saved); }
  ~cScopedGlobal() { std::copy(m_Saved, m_Saved + N, m_Global); }
  cScopedGlobal(const cScopedGlobal&) = delete;
  cScopedGlobal& operator=(const cScopedGlobal&) = delete;

 private:
  T (&m_Global)[N];
  T m_Saved[N];
};

template <class T>
cScopedGlobal(T&) -> cScopedGlobal<T>;
template <class T, class U>
cScopedGlobal(T&, U&&) -> cScopedGlobal<T>;
template <class T>
cScopedGlobal(T (*)(T), std::type_identity_t<T>) -> cScopedGlobal<T>;
