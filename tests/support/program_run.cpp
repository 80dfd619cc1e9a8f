#include "program_run.h"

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
