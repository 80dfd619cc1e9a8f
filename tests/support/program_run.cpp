#include "program_run.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include "language_environment.h"

QProcessEnvironment HeadlessEnvironment() {
  QProcessEnvironment environment = WithLanguage(QProcessEnvironment::systemEnvironment());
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

QString ItalianReport(const QString& program, const QStringList& arguments, const QString& workingDirectory) {
  const QString output = QDir(workingDirectory).filePath(QStringLiteral("italian-report.gif"));
  const ProgramResult run = RunCommand(program, QStringList{QStringLiteral("--export"), output} + arguments,
                                       workingDirectory, WithLanguage(HeadlessEnvironment(), "it_IT.UTF-8"));
  QFile::remove(output);
  const QString prefix = QStringLiteral("ruota: ");
  const QStringList lines = run.err.split('\n', Qt::SkipEmptyParts);
  if (lines.size() != 1 || !lines.front().startsWith(prefix)) return run.err;
  return lines.front().mid(prefix.size());
}
