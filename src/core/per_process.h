#pragma once
#include <pthread.h>

#include <mutex>

namespace kv {

// One T per process for a writer with a thread of its own, made at first use.
// A child of fork has none of its parent's threads: it makes a T of its own,
// and nothing the parent's T held is locked in it (T's `mutex` is taken
// across the fork). The parent's T stays behind in the child, unused.
template <class T>
class Per_Process {
 public:
  // Once, before the first Get.
  static void Renew_In_Fork_Child() { pthread_atfork(&Prepare, &Parent, &Child); }

  static T& Get() {
    std::lock_guard lock(Mutex());
    if (!Ptr()) Ptr() = new T;
    return *Ptr();
  }

  // The process's T where one was made, without making one.
  static T* Made() {
    std::lock_guard lock(Mutex());
    return Ptr();
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static T*& Ptr() {
    static T* made = nullptr;
    return made;
  }
  static void Prepare() {
    Mutex().lock();
    if (Ptr()) Ptr()->mutex.lock();
  }
  static void Parent() {
    if (Ptr()) Ptr()->mutex.unlock();
    Mutex().unlock();
  }
  static void Child() {
    Ptr() = nullptr;
    Mutex().unlock();
  }
};

}  // namespace kv
