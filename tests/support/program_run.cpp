#include "program_run.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include <QProcess>

QProcessEnvironment HeadlessEnvironment() {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(QString::fromLatin1(name));
  return environment;
}

ProgramResult RunCommand(const QString& program, const QStringList& arguments, const QString& workingDirectory,
                         const QProcessEnvironment& environment, int timeoutMs) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(workingDirectory);
  process.start(program, arguments);
  ProgramResult result;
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
    for (size_t n = next++; n < runs.size(); n = next++) results[n] = RunCommand(program, runs[n], workingDirectory);
  };
  std::vector<std::thread> threads(std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8));
  for (std::thread& thread : threads) thread = std::thread(work);
  for (std::thread& thread : threads) thread.join();
  return results;
}
