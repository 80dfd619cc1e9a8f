/*
 * Starts a program through the small runner at `peakRun`, polls for its end against a deadline,
 * and gathers what was left in two files of the directory: peak.txt, the runner's report, and
 * stderr.txt, where descriptor 2 was sent. The runner leads a process group that the program it
 * forks inherits, which lets a late run be ended as a whole. `failure` is set on the two early
 * returns and stays empty otherwise.
 */
#include "measured_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>

namespace {

std::string ReadText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

}  // namespace

MeasuredRun RunMeasured(const std::string& peakRun, const QString& program, const QStringList& arguments,
                        const QString& directory, int limitSeconds, const QProcessEnvironment& environment) {
  MeasuredRun run;
  const QDir dir(directory);
  const QString report = dir.filePath("peak.txt");
  std::vector<std::string> words{peakRun, report.toStdString(), program.toStdString()};
  for (const QString& argument : arguments) words.push_back(argument.toStdString());
  std::vector<std::string> settings;
  for (const QString& setting : environment.toStringList()) settings.push_back(setting.toStdString());
  // These pointers lead into the strings of `words` and `settings`, so both vectors must be
  // complete first: a later push_back could move the strings.
  std::vector<char*> argv, envp;
  for (std::string& word : words) argv.push_back(word.data());
  for (std::string& setting : settings) envp.push_back(setting.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  // File actions run in the order added: this path is opened before the change of directory, so a
  // relative `directory` is still taken from the caller's.
  posix_spawn_file_actions_addopen(&actions, 2, dir.filePath("stderr.txt").toLocal8Bit().constData(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addchdir_np(&actions, directory.toLocal8Bit().constData());
  // A group of its own, so that a run that does not end is ended whole.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t runner = 0;
  const int spawned = posix_spawn(&runner, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (spawned != 0) {
    run.failure = std::string("cannot start ") + argv[0] + ": " + std::strerror(spawned);
    return run;
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  pid_t ended = 0;
  while ((ended = waitpid(runner, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (ended == 0) {
    // A negative id signals the whole group; the wait then reaps the runner, so no zombie stays
    // behind.
    kill(-runner, SIGKILL);
    waitpid(runner, &status, 0);
    run.failure = "the program did not end within " + std::to_string(limitSeconds) + " s";
    return run;
  }
  // An absent report reads as empty text, from which nothing is extracted: status stays -1 and the
  // peak 0.
  std::istringstream(ReadText(report)) >> run.status >> run.peakKiB;
  run.err = ReadText(dir.filePath("stderr.txt"));
  return run;
}
