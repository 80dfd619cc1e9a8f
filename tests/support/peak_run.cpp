// peak_run REPORT PROGRAM [ARGUMENT...]: runs PROGRAM with the arguments,
// standard streams, directory and environment it is given, waits for it
// and writes "<exit status> <peak resident KiB>" to REPORT, the status -1
// when a signal ended it.
//
// The kernel counts a child's peak from the resident memory of the process
// that forked it (the pages they share until the exec), so a test that
// forked the program itself would read its own memory into the program's;
// this process, small, forks instead.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s REPORT PROGRAM [ARGUMENT...]\n", argv[0]);
    return 2;
  }
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    execv(argv[2], argv + 2);
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) return 1;
  }
  std::FILE* report = std::fopen(argv[1], "w");
  if (report == nullptr) return 1;
  std::fprintf(report, "%d %ld\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss);
  return std::fclose(report) == 0 ? 0 : 1;
}
