// An LD_PRELOAD library that makes one LIRC transmitter appear at a chosen
// path (/dev/lirc9) for the processes it is loaded into, answering at the
// system-call boundary the way the kernel's lirc_dev does, so that our own
// components and Debian's ir-ctl run unchanged against it.
//
// Everything lives in the folder named by ZAPLINE_LIRC_EMULATOR_DIR:
//   config   "key value" lines written by the test (see emulated_device.h)
//   device   the backing file: opening the device opens it for real, so
//            descriptors, dup, fork, close and flock behave as they do on a
//            device node, and two processes meet on the same file
//   state    carrier, duty cycle and mask (three u32): device-wide, kept
//            across processes and runs as the kernel keeps them
//   busy     flock'd while a write transmits; writes and set-up requests
//            queue on it as on the driver's mutex
//   log      one line per write: pid start_ns end_ns clock_read_ns carrier
//            duty mask errno count values...
// Without the variable every call passes straight through.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/lirc.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#define EXPORT __attribute__((visibility("default")))

// The kernel's IR_MAX_DURATION, in microseconds.
#define MAX_WRITE_MICROS 500000u

static struct {
  int active;
  char folder[4096];
  char path[4096];
  unsigned max_values;
  unsigned emitters;
  uint32_t features;
  int positive_setup_answers;
  int busy_while_sending;
  int open_error;
  int write_only;
  unsigned tick_micros;
  unsigned minor;
  dev_t backing_dev;
  ino_t backing_ino;
} config;

static void Join(char* out, size_t size, const char* name) {
  snprintf(out, size, "%s/%s", config.folder, name);
}

static int RawOpen(const char* path, int flags, mode_t mode) {
  return (int)syscall(SYS_openat, AT_FDCWD, path, flags | O_CLOEXEC, mode);
}

static void RawWriteAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    const ssize_t wrote = syscall(SYS_write, fd, bytes, size);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return;
    bytes += wrote;
    size -= (size_t)wrote;
  }
}

__attribute__((constructor)) static void Load(void) {
  const char* folder = getenv("ZAPLINE_LIRC_EMULATOR_DIR");
  if (!folder || !*folder) return;
  snprintf(config.folder, sizeof config.folder, "%s", folder);
  strcpy(config.path, "/dev/lirc9");
  config.max_values = 1023;
  config.emitters = 2;
  config.features = LIRC_CAN_SEND_PULSE | LIRC_CAN_SET_SEND_CARRIER |
                    LIRC_CAN_SET_SEND_DUTY_CYCLE |
                    LIRC_CAN_SET_TRANSMITTER_MASK;
  config.tick_micros = 4000;
  char name[4200];
  Join(name, sizeof name, "config");
  FILE* file = fopen(name, "re");
  if (file) {
    char key[64], value[4096];
    while (fscanf(file, "%63s %4095s", key, value) == 2) {
      const unsigned long number = strtoul(value, NULL, 0);
      if (!strcmp(key, "path")) snprintf(config.path, sizeof config.path,
                                         "%s", value);
      else if (!strcmp(key, "max_values")) config.max_values = number;
      else if (!strcmp(key, "emitters")) config.emitters = number;
      else if (!strcmp(key, "features")) config.features = number;
      else if (!strcmp(key, "positive_setup_answers"))
        config.positive_setup_answers = (int)number;
      else if (!strcmp(key, "busy_while_sending"))
        config.busy_while_sending = (int)number;
      else if (!strcmp(key, "open_error")) config.open_error = (int)number;
      else if (!strcmp(key, "write_only")) config.write_only = (int)number;
      else if (!strcmp(key, "tick_micros")) config.tick_micros = number;
    }
    fclose(file);
  }
  const char* digits = config.path + strcspn(config.path, "0123456789");
  config.minor = (unsigned)strtoul(digits, NULL, 10);
  Join(name, sizeof name, "device");
  struct stat backing;
  if (stat(name, &backing) != 0) {
    fprintf(stderr, "lirc emulator: no backing file %s\n", name);
    return;
  }
  config.backing_dev = backing.st_dev;
  config.backing_ino = backing.st_ino;
  config.active = 1;
}

static int IsDevicePath(const char* path) {
  return config.active && path && strcmp(path, config.path) == 0;
}

// Whether `st` is the backing file, which stands in for the device node.
static int IsBacking(const struct stat* st) {
  return config.active && st->st_dev == config.backing_dev &&
         st->st_ino == config.backing_ino;
}

static int IsDeviceFd(int fd) {
  if (!config.active || fd < 0) return 0;
  struct stat st;
  return syscall(SYS_fstat, fd, &st) == 0 && IsBacking(&st);
}

// What stat says about the device node: a character device of the LIRC
// major, owned as the backing file is.
static void AsDeviceNode(struct stat* st) {
  st->st_mode = S_IFCHR | (st->st_mode & 07777);
  st->st_rdev = makedev(251, config.minor);
  st->st_size = 0;
}

// --- open ------------------------------------------------------------------

typedef int (*OpenFn)(const char*, int, ...);
typedef int (*OpenAtFn)(int, const char*, int, ...);

static int OpenEmulated(int flags) {
  if (config.open_error) {
    errno = config.open_error;
    return -1;
  }
  if (config.write_only && (flags & O_ACCMODE) != O_WRONLY) {
    errno = EACCES;
    return -1;
  }
  char name[4200];
  Join(name, sizeof name, "device");
  const int keep_cloexec = flags & O_CLOEXEC;
  flags &= ~(O_CREAT | O_TRUNC | O_EXCL | O_APPEND | O_CLOEXEC);
  return (int)syscall(SYS_openat, AT_FDCWD, name, flags | keep_cloexec, 0);
}

#define MODE_ARG(flags, mode)                             \
  mode_t mode = 0;                                        \
  if ((flags) & (O_CREAT | __O_TMPFILE)) {                \
    va_list args;                                         \
    va_start(args, flags);                                \
    mode = va_arg(args, mode_t);                          \
    va_end(args);                                         \
  }

EXPORT int open(const char* path, int flags, ...) {
  MODE_ARG(flags, mode);
  if (IsDevicePath(path)) return OpenEmulated(flags);
  static OpenFn next;
  if (!next) next = (OpenFn)dlsym(RTLD_NEXT, "open");
  return next(path, flags, mode);
}

EXPORT int open64(const char* path, int flags, ...) {
  MODE_ARG(flags, mode);
  if (IsDevicePath(path)) return OpenEmulated(flags);
  static OpenFn next;
  if (!next) next = (OpenFn)dlsym(RTLD_NEXT, "open64");
  return next(path, flags, mode);
}

EXPORT int openat(int dir, const char* path, int flags, ...) {
  MODE_ARG(flags, mode);
  if (IsDevicePath(path)) return OpenEmulated(flags);
  static OpenAtFn next;
  if (!next) next = (OpenAtFn)dlsym(RTLD_NEXT, "openat");
  return next(dir, path, flags, mode);
}

EXPORT int openat64(int dir, const char* path, int flags, ...) {
  MODE_ARG(flags, mode);
  if (IsDevicePath(path)) return OpenEmulated(flags);
  static OpenAtFn next;
  if (!next) next = (OpenAtFn)dlsym(RTLD_NEXT, "openat64");
  return next(dir, path, flags, mode);
}

// The fortified forms _FORTIFY_SOURCE builds call.
EXPORT int __open_2(const char* path, int flags) {
  return open(path, flags);
}
EXPORT int __open64_2(const char* path, int flags) {
  return open64(path, flags);
}
EXPORT int __openat_2(int dir, const char* path, int flags) {
  return openat(dir, path, flags);
}
EXPORT int __openat64_2(int dir, const char* path, int flags) {
  return openat64(dir, path, flags);
}

// --- stat ------------------------------------------------------------------

static int StatDevice(struct stat* st) {
  char name[4200];
  Join(name, sizeof name, "device");
  if (syscall(SYS_newfstatat, AT_FDCWD, name, st, 0) != 0) return -1;
  AsDeviceNode(st);
  return 0;
}

typedef int (*StatFn)(const char*, struct stat*);
typedef int (*FstatFn)(int, struct stat*);
typedef int (*FstatAtFn)(int, const char*, struct stat*, int);

EXPORT int fstat(int fd, struct stat* st) {
  static FstatFn next;
  if (!next) next = (FstatFn)dlsym(RTLD_NEXT, "fstat");
  const int result = next(fd, st);
  if (result == 0 && IsBacking(st)) AsDeviceNode(st);
  return result;
}

EXPORT int fstat64(int fd, struct stat64* st) {
  return fstat(fd, (struct stat*)st);
}

EXPORT int stat(const char* path, struct stat* st) {
  if (IsDevicePath(path)) return StatDevice(st);
  static StatFn next;
  if (!next) next = (StatFn)dlsym(RTLD_NEXT, "stat");
  return next(path, st);
}

EXPORT int stat64(const char* path, struct stat64* st) {
  return stat(path, (struct stat*)st);
}

EXPORT int lstat(const char* path, struct stat* st) {
  if (IsDevicePath(path)) return StatDevice(st);
  static StatFn next;
  if (!next) next = (StatFn)dlsym(RTLD_NEXT, "lstat");
  return next(path, st);
}

EXPORT int lstat64(const char* path, struct stat64* st) {
  return lstat(path, (struct stat*)st);
}

EXPORT int fstatat(int dir, const char* path, struct stat* st, int flags) {
  if (IsDevicePath(path)) return StatDevice(st);
  static FstatAtFn next;
  if (!next) next = (FstatAtFn)dlsym(RTLD_NEXT, "fstatat");
  const int result = next(dir, path, st, flags);
  if (result == 0 && IsBacking(st)) AsDeviceNode(st);
  return result;
}

EXPORT int fstatat64(int dir, const char* path, struct stat64* st,
                     int flags) {
  return fstatat(dir, path, (struct stat*)st, flags);
}

// --- device state ------------------------------------------------------------

struct State {
  uint32_t carrier, duty, mask;
};

// Opens and locks the state file; the caller writes back and closes.
static int LockState(struct State* state) {
  char name[4200];
  Join(name, sizeof name, "state");
  const int fd = RawOpen(name, O_RDWR | O_CREAT, 0600);
  if (fd < 0) return -1;
  flock(fd, LOCK_EX);
  if (pread(fd, state, sizeof *state, 0) != (ssize_t)sizeof *state) {
    state->carrier = 38000;
    state->duty = 50;
    state->mask = config.emitters >= 32 ? ~0u : (1u << config.emitters) - 1;
  }
  return fd;
}

static void UnlockState(int fd, const struct State* state) {
  pwrite(fd, state, sizeof *state, 0);
  close(fd);
}

// The transmitter's mutex, held across a write; a set-up request waits
// for it, or with busy_while_sending is answered EBUSY.
static int HoldTransmitter(int wait, int* waited) {
  char name[4200];
  Join(name, sizeof name, "busy");
  const int fd = RawOpen(name, O_RDWR | O_CREAT, 0600);
  if (fd < 0) return -1;
  if (waited) *waited = 0;
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK || !wait) {
      close(fd);
      return -1;
    }
    if (waited) *waited = 1;
    while (flock(fd, LOCK_EX) != 0) {
      if (errno == EINTR) continue;
      close(fd);
      return -1;
    }
    break;
  }
  return fd;
}

typedef int (*ClockGettimeFn)(clockid_t, struct timespec*);

static ClockGettimeFn RealClockGettime(void) {
  static ClockGettimeFn real;
  if (!real) real = (ClockGettimeFn)dlsym(RTLD_NEXT, "clock_gettime");
  return real;
}

static int64_t NowNs(void) {
  struct timespec now;
  RealClockGettime()(CLOCK_MONOTONIC, &now);
  return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}

// When this thread last read the monotonic clock. A sender times the
// silence after a write from such a reading just before it; should the
// scheduler hold it between the two (under load it may, for many ms), the
// light starts late and the silence after it is shorter on air than the
// sender made it. The log keeps the reading so that tests can tell that
// from a sender's fault.
static __thread int64_t clock_read_ns;

EXPORT int clock_gettime(clockid_t clock, struct timespec* now) {
  const int result = RealClockGettime()(clock, now);
  if (result == 0 && clock == CLOCK_MONOTONIC)
    clock_read_ns = (int64_t)now->tv_sec * 1000000000 + now->tv_nsec;
  return result;
}

static void SleepUntilNs(int64_t deadline) {
  struct timespec at = {(time_t)(deadline / 1000000000),
                        (long)(deadline % 1000000000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, NULL) == EINTR) {
  }
}

// --- ioctl -----------------------------------------------------------------

static int SetUp(unsigned long request, uint32_t value) {
  const int transmitter = HoldTransmitter(!config.busy_while_sending, NULL);
  if (transmitter < 0) {
    errno = EBUSY;
    return -1;
  }
  struct State state;
  const int fd = LockState(&state);
  int answer = 0;
  if (request == LIRC_SET_SEND_CARRIER) {
    state.carrier = value;
    if (config.positive_setup_answers) answer = (int)value;
  } else if (request == LIRC_SET_SEND_DUTY_CYCLE) {
    if (value < 1 || value > 99) answer = -EINVAL;
    else state.duty = value;
    if (answer == 0 && config.positive_setup_answers) answer = (int)value;
  } else if (request == LIRC_SET_TRANSMITTER_MASK) {
    const uint32_t present =
        config.emitters >= 32 ? ~0u : (1u << config.emitters) - 1;
    // No emitter at all is a mask like any other to the kernel (as
    // rc-loopback answers it): the device then sends on none.
    if (value & ~present) answer = (int)config.emitters;
    else state.mask = value;
  }
  UnlockState(fd, &state);
  close(transmitter);
  if (answer < 0) {
    errno = -answer;
    return -1;
  }
  return answer;
}

typedef int (*IoctlFn)(int, unsigned long, ...);

EXPORT int ioctl(int fd, unsigned long request, ...) {
  va_list args;
  va_start(args, request);
  void* arg = va_arg(args, void*);
  va_end(args);
  if (!IsDeviceFd(fd)) {
    static IoctlFn next;
    if (!next) next = (IoctlFn)dlsym(RTLD_NEXT, "ioctl");
    return next(fd, request, arg);
  }
  uint32_t* value = (uint32_t*)arg;
  switch (request) {
    case LIRC_GET_FEATURES:
      *value = config.features;
      return 0;
    case LIRC_GET_SEND_MODE:
      if (!(config.features & LIRC_CAN_SEND_PULSE)) break;
      *value = LIRC_MODE_PULSE;
      return 0;
    case LIRC_SET_SEND_MODE:
      if (!(config.features & LIRC_CAN_SEND_PULSE)) break;
      // Scancode sending is not emulated.
      if (*value != LIRC_MODE_PULSE) {
        errno = EINVAL;
        return -1;
      }
      return 0;
    case LIRC_SET_SEND_CARRIER:
      if (!(config.features & LIRC_CAN_SET_SEND_CARRIER)) break;
      return SetUp(request, *value);
    case LIRC_SET_SEND_DUTY_CYCLE:
      if (!(config.features & LIRC_CAN_SET_SEND_DUTY_CYCLE)) break;
      return SetUp(request, *value);
    case LIRC_SET_TRANSMITTER_MASK:
      if (!(config.features & LIRC_CAN_SET_TRANSMITTER_MASK)) break;
      return SetUp(request, *value);
    default:
      break;
  }
  errno = ENOTTY;
  return -1;
}

// --- write -----------------------------------------------------------------

static void Log(int64_t start, int64_t end, int64_t clock_read,
                const struct State* state, int error, const uint32_t* values,
                size_t count) {
  size_t size = 160 + count * 12;
  char* line = malloc(size);
  if (!line) return;
  int used = snprintf(line, size, "%d %lld %lld %lld %u %u %u %d %zu",
                      getpid(), (long long)start, (long long)end,
                      (long long)clock_read, state->carrier, state->duty,
                      state->mask, error, count);
  for (size_t i = 0; i < count; ++i)
    used += snprintf(line + used, size - (size_t)used, " %u", values[i]);
  line[used++] = '\n';
  char name[4200];
  Join(name, sizeof name, "log");
  const int fd = RawOpen(name, O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (fd >= 0) {
    RawWriteAll(fd, line, (size_t)used);
    close(fd);
  }
  free(line);
}

static ssize_t WriteEmulated(int64_t called, const void* bytes,
                             size_t size) {
  // The light begins when the write is made, or once another write
  // transmitting has ended: taken as early as that can be known, so that
  // the silence before it is not cut short by what the emulator itself
  // does first.
  int waited = 0;
  const int transmitter = HoldTransmitter(1, &waited);
  const int64_t start = waited ? NowNs() : called;
  struct State state;
  const int state_fd = LockState(&state);
  UnlockState(state_fd, &state);
  const size_t count = size / sizeof(uint32_t);
  const uint32_t* values = bytes;
  int error = 0;
  uint64_t micros = 0;
  if (!(config.features & LIRC_CAN_SEND_PULSE) || size % sizeof(uint32_t) ||
      count % 2 == 0 || count > config.max_values) {
    error = EINVAL;
  } else {
    for (size_t i = 0; i < count && !error; ++i) {
      if (values[i] == 0 || values[i] > MAX_WRITE_MICROS - micros)
        error = EINVAL;
      else
        micros += values[i];
    }
  }
  int64_t end = start;
  if (!error) {
    // The kernel sleeps the rest of the signal in whole ticks.
    const uint64_t tick = config.tick_micros ? config.tick_micros : 1;
    const uint64_t slept = (micros + tick - 1) / tick * tick;
    SleepUntilNs(start + (int64_t)slept * 1000);
    end = NowNs();
  }
  const int64_t clock_read =
      clock_read_ns > 0 && clock_read_ns <= called ? clock_read_ns : called;
  Log(start, end, clock_read, &state, error,
      size % sizeof(uint32_t) ? NULL : values,
      size % sizeof(uint32_t) ? 0 : count);
  if (transmitter >= 0) close(transmitter);
  if (error) {
    errno = error;
    return -1;
  }
  return (ssize_t)size;
}

typedef ssize_t (*WriteFn)(int, const void*, size_t);

EXPORT ssize_t write(int fd, const void* bytes, size_t size) {
  const int64_t called = NowNs();
  if (IsDeviceFd(fd)) return WriteEmulated(called, bytes, size);
  static WriteFn next;
  if (!next) next = (WriteFn)dlsym(RTLD_NEXT, "write");
  return next(fd, bytes, size);
}
