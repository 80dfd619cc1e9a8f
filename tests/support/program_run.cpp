/*
 * Runs a program as a child process and collects its exit status and output, in one of three ways:
 * through QProcess, over two pipes that keep the exact bytes, or on a pseudo-terminal. Each way
 * kills a child whose output or end does not come within the time limit, and leaves the status at
 * -1 for one that was killed or crashed. The batch runner and the Italian report both build on the
 * QProcess way.
 */
#include "program_run.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include "language_environment.h"
#include "session_bus.h"

// Built afresh at each call from this process's own environment, of which it changes only a copy.
QProcessEnvironment HeadlessEnvironment() {
  QProcessEnvironment environment = WithoutSessionBus(WithLanguage(QProcessEnvironment::systemEnvironment()));
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    environment.remove(QString::fromLatin1(name));
  return environment;
}

ProgramResult RunCommand(const QString& program, const QStringList& arguments, const QString& workingDirectory,
                         const QProcessEnvironment& environment, int timeoutMs) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(workingDirectory);
  process.start(program, arguments);
  ProgramResult result;
  // A program that cannot be started comes this way too. The result then has status -1 and no
  // output, unlike the pipe and terminal runs, which keep what they read before the limit.
  if (!process.waitForFinished(timeoutMs)) {
    process.kill();
    process.waitForFinished();
    return result;
  }
  result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
  result.err = QString::fromLocal8Bit(process.readAllStandardError());
  if (process.exitStatus() == QProcess::NormalExit) result.status = process.exitCode();
  return result;
}

std::vector<ProgramResult> RunCommands(const QString& program, const std::vector<QStringList>& runs,
                                       const QString& workingDirectory) {
  std::vector<ProgramResult> results(runs.size());
  std::atomic<size_t> next{0};
  const auto work = [&] {
    // Each thread draws the next index from the shared counter until none is left, and writes only
    // the result of that index, so the vector, sized beforehand, needs no lock.
    for (size_t n = next++; n < runs.size(); n = next++) results[n] = RunCommand(program, runs[n], workingDirectory);
  };
  // hardware_concurrency may answer 0 when it cannot tell; the clamp turns that into one thread.
  std::vector<std::thread> threads(std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8));
  for (std::thread& thread : threads) thread = std::thread(work);
  for (std::thread& thread : threads) thread.join();
  return results;
}

ProgramBytes RunWithBytes(const QString& program, const std::vector<QByteArray>& arguments,
                          const QString& workingDirectory, int timeoutMs) {
  // Everything the child needs, made before the fork.
  std::vector<QByteArray> words{QFile::encodeName(program)};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<std::string> variables;
  for (const QString& variable : HeadlessEnvironment().toStringList()) {
    variables.push_back(variable.toLocal8Bit().toStdString());
  }
  std::vector<char*> argv, envp;
  for (QByteArray& word : words) argv.push_back(word.data());
  for (std::string& variable : variables) envp.push_back(variable.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  const std::string directory = QFile::encodeName(workingDirectory).toStdString();

  ProgramBytes result;
  int out[2] = {-1, -1}, err[2] = {-1, -1};
  if (::pipe(out) != 0 || ::pipe(err) != 0) return result;
  const pid_t child = ::fork();
  if (child < 0) return result;
  // Only system calls from here to the exec: another thread may have held the allocator's lock at
  // the fork, and in the child nobody would release it.
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    // The copies on 1 and 2 are enough; a spare write end left open would keep its pipe from
    // reaching end of file.
    for (const int end : {out[0], out[1], err[0], err[1]}) ::close(end);
    // Status 127 stands for a directory that could not be entered or a program that could not be
    // started.
    if (::chdir(directory.c_str()) == 0) ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  // Both read as they come, so that neither pipe fills while the other waits.
  pollfd ends[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  QByteArray* into[2] = {&result.out, &result.err};
  int open = 2;
  QElapsedTimer clock;
  clock.start();
  while (open > 0 && clock.elapsed() < timeoutMs) {
    // Wakes at least every 100 ms, so that the time limit is checked even while the child is
    // silent.
    if (::poll(ends, 2, 100) <= 0) continue;
    for (int n = 0; n < 2; ++n) {
      // Any event leads to a read, since a closed pipe may report POLLHUP without POLLIN; the read
      // then returns 0.
      if (ends[n].fd < 0 || ends[n].revents == 0) continue;
      char bytes[4096];
      const ssize_t got = ::read(ends[n].fd, bytes, sizeof bytes);
      if (got > 0) {
        into[n]->append(bytes, got);
      } else if (got == 0 || errno != EINTR) {
        ::close(ends[n].fd);
        // poll passes over a negative descriptor, so the other end can be read on alone.
        ends[n].fd = -1;
        --open;
      }
    }
  }
  // An end still open means that time ran out; the kill must come before the wait below, which has
  // no limit of its own.
  if (open > 0) ::kill(child, SIGKILL);
  for (const pollfd& end : ends) {
    if (end.fd >= 0) ::close(end.fd);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  if (open == 0 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

ProgramResult RunOnTerminal(const QString& program, const QStringList& arguments, const QString& workingDirectory,
                            const QProcessEnvironment& environment, int timeoutMs) {
  // Everything the child needs, made before the fork.
  std::vector<std::string> words{QFile::encodeName(program).toStdString()};
  for (const QString& argument : arguments) words.push_back(argument.toLocal8Bit().toStdString());
  std::vector<std::string> variables;
  for (const QString& variable : environment.toStringList()) variables.push_back(variable.toLocal8Bit().toStdString());
  std::vector<char*> argv, envp;
  for (std::string& word : words) argv.push_back(word.data());
  for (std::string& variable : variables) envp.push_back(variable.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  const std::string directory = QFile::encodeName(workingDirectory).toStdString();

  ProgramResult result;
  int terminal = -1;
  // The child gets the new terminal as its standard input, output and error, so the two output
  // streams arrive here as one.
  const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child < 0) return result;
  if (child == 0) {
    if (::chdir(directory.c_str()) == 0) ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  // Read until the terminal's other end is closed by the child's end
  // (Linux says so with EIO), or the time is up.
  QByteArray shown;
  QElapsedTimer clock;
  clock.start();
  bool open = true;
  while (open && clock.elapsed() < timeoutMs) {
    pollfd ready{terminal, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    char bytes[4096];
    const ssize_t got = ::read(terminal, bytes, sizeof bytes);
    if (got > 0) {
      shown.append(bytes, got);
    } else if (got == 0 || errno != EINTR) {
      open = false;
    }
  }
  if (open) ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(terminal);
  result.out = QString::fromLocal8Bit(shown);
  // As with the pipes, a status counts only if the output ended in time and the child exited by
  // itself.
  if (!open && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

QString ItalianReport(const QString& program, const QStringList& arguments, const QString& workingDirectory) {
  const QString output = QDir(workingDirectory).filePath(QStringLiteral("italian-report.gif"));
  const ProgramResult run = RunCommand(program, QStringList{QStringLiteral("--export"), output} + arguments,
                                       workingDirectory, WithLanguage(HeadlessEnvironment(), "it_IT.UTF-8"));
  // The export may have succeeded and left a picture, but only its words are wanted.
  QFile::remove(output);
  const QString prefix = QStringLiteral("ruota: ");
  // Skipping empty parts drops the piece after the final line feed, so one finished line counts as
  // one.
  const QStringList lines = run.err.split('\n', Qt::SkipEmptyParts);
  if (lines.size() != 1 || !lines.front().startsWith(prefix)) return run.err;
  return lines.front().mid(prefix.size());
}
