#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>

// A sleep through syscall(), which names only the call's number.
void SleepsThroughSyscall() {
  const timespec two_seconds{2, 0};
  ::syscall(SYS_nanosleep, &two_seconds, nullptr);
}
