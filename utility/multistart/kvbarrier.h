// The named objects through which the programs that multistart starts meet at a barrier, for
// those programs (and multistart, which only creates and releases them):
//
// - the mutex "/KVOR7QT_MUTEX_BARRIER", a named semaphore of initial value 1 (mode 0600);
// - the manual-reset events "/KVOR7QT_EVENT_IN" and "/KVOR7QT_EVENT_OUT", each a shared-memory
//   segment holding a process-shared mutex, a condition and a flag, created not signalled: set
//   wakes every waiter and stays signalled until reset.
//
// multistart creates them before it starts the programs (objects that exist already are opened
// as they are) and removes their names once every program has ended; a program opens them with
// openmutex and openevent. Header only, on the system's interfaces alone, so a program of any
// build can include it. Every routine answers false when the system call fails.
#pragma once

#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace kvbarrier {

inline constexpr const char* kMutexName = "/KVOR7QT_MUTEX_BARRIER";
inline constexpr const char* kEventInName = "/KVOR7QT_EVENT_IN";
inline constexpr const char* kEventOutName = "/KVOR7QT_EVENT_OUT";

// ---- the mutex -----------------------------------------------------------------------------

struct Mutex {
  sem_t* sem = SEM_FAILED;
};

// Creates the mutex, or opens it when it exists.
inline bool createmutex(Mutex& m) {
  m.sem = ::sem_open(kMutexName, O_CREAT, 0600, 1);
  return m.sem != SEM_FAILED;
}
// Opens the existing mutex.
inline bool openmutex(Mutex& m) {
  m.sem = ::sem_open(kMutexName, 0);
  return m.sem != SEM_FAILED;
}
inline bool lock(Mutex& m) {
  while (::sem_wait(m.sem) != 0)
    if (errno != EINTR) return false;
  return true;
}
inline bool unlock(Mutex& m) {
  return ::sem_post(m.sem) == 0;
}
inline void closemutex(Mutex& m) {
  if (m.sem != SEM_FAILED) ::sem_close(m.sem);
  m.sem = SEM_FAILED;
}

// ---- the events ----------------------------------------------------------------------------

// The segment of an event. ready holds kReady once the creator has set up the rest.
struct EventData {
  std::atomic<std::uint32_t> ready;
  pthread_mutex_t mutex;
  pthread_cond_t cond;
  int flag;  // signalled
};
inline constexpr std::uint32_t kReady = 0x4b564556;  // "KVEV"

struct Event {
  EventData* data = nullptr;
};

namespace detail {

inline EventData* map(int fd) {
  void* p = ::mmap(nullptr, sizeof(EventData), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  return p == MAP_FAILED ? nullptr : static_cast<EventData*>(p);
}

// Locks the event's mutex; one left locked by a program that died is taken over.
inline bool lockdata(EventData* d) {
  const int r = ::pthread_mutex_lock(&d->mutex);
  if (r == EOWNERDEAD) return ::pthread_mutex_consistent(&d->mutex) == 0;
  return r == 0;
}

// A wait of up to 2 s for a segment that its creator is still setting up.
inline bool waitready(int fd, EventData*& d) {
  for (int i = 0; i < 2000; ++i) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) break;
    if (static_cast<std::size_t>(st.st_size) >= sizeof(EventData)) {
      d = map(fd);
      fd = -1;
      for (int k = 0; d && k < 2000; ++k) {
        if (d->ready.load(std::memory_order_acquire) == kReady) return true;
        ::usleep(1000);
      }
      break;
    }
    ::usleep(1000);
  }
  if (fd >= 0) ::close(fd);
  if (d) ::munmap(d, sizeof(EventData));
  d = nullptr;
  return false;
}

}  // namespace detail

// Opens the existing event of that name.
inline bool openevent(Event& e, const char* name) {
  const int fd = ::shm_open(name, O_RDWR, 0);
  return fd >= 0 && detail::waitready(fd, e.data);
}

// Creates the event, not signalled, or opens it as it is when it exists.
inline bool createevent(Event& e, const char* name) {
  const int fd = ::shm_open(name, O_RDWR | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return errno == EEXIST && openevent(e, name);
  if (::ftruncate(fd, sizeof(EventData)) != 0) {
    ::close(fd);
    ::shm_unlink(name);
    return false;
  }
  EventData* d = detail::map(fd);
  if (!d) {
    ::shm_unlink(name);
    return false;
  }
  pthread_mutexattr_t ma;
  pthread_mutexattr_init(&ma);
  pthread_mutexattr_setpshared(&ma, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&ma, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_init(&d->mutex, &ma);
  pthread_mutexattr_destroy(&ma);
  pthread_condattr_t ca;
  pthread_condattr_init(&ca);
  pthread_condattr_setpshared(&ca, PTHREAD_PROCESS_SHARED);
  pthread_cond_init(&d->cond, &ca);
  pthread_condattr_destroy(&ca);
  d->flag = 0;
  d->ready.store(kReady, std::memory_order_release);
  e.data = d;
  return true;
}

// Signals the event: every waiter goes on, and so does every later wait until it is reset.
inline bool setevent(Event& e) {
  if (!detail::lockdata(e.data)) return false;
  e.data->flag = 1;
  ::pthread_cond_broadcast(&e.data->cond);
  return ::pthread_mutex_unlock(&e.data->mutex) == 0;
}
inline bool resetevent(Event& e) {
  if (!detail::lockdata(e.data)) return false;
  e.data->flag = 0;
  return ::pthread_mutex_unlock(&e.data->mutex) == 0;
}
// Waits until the event is signalled; with timeoutms >= 0 at most that many milliseconds (false
// when the time ran out).
inline bool waitevent(Event& e, long timeoutms = -1) {
  timespec until{};
  ::clock_gettime(CLOCK_MONOTONIC, &until);
  until.tv_sec += timeoutms / 1000;
  until.tv_nsec += (timeoutms % 1000) * 1000000L;
  if (until.tv_nsec >= 1000000000L) {
    until.tv_sec += 1;
    until.tv_nsec -= 1000000000L;
  }
  if (!detail::lockdata(e.data)) return false;
  int r = 0;
  while (!e.data->flag && (r == 0 || r == EOWNERDEAD)) {
    if (r == EOWNERDEAD) ::pthread_mutex_consistent(&e.data->mutex);
    r = timeoutms < 0
            ? ::pthread_cond_wait(&e.data->cond, &e.data->mutex)
            : ::pthread_cond_clockwait(&e.data->cond, &e.data->mutex, CLOCK_MONOTONIC, &until);
  }
  if (r == EOWNERDEAD) ::pthread_mutex_consistent(&e.data->mutex);
  const bool signalled = e.data->flag != 0;
  ::pthread_mutex_unlock(&e.data->mutex);
  return signalled;
}
inline void closeevent(Event& e) {
  if (e.data) ::munmap(e.data, sizeof(EventData));
  e.data = nullptr;
}

// Removes the three names (objects still open stay usable until closed).
inline void unlinkall() {
  ::sem_unlink(kMutexName);
  ::shm_unlink(kEventInName);
  ::shm_unlink(kEventOutName);
}

}  // namespace kvbarrier
