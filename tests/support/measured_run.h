#pragma once
// The real program run once with arguments in a directory, headless
// (program_run.h) or in the environment given, its standard error kept, and its peak resident memory as
// the kernel counts it for that one process, read by peak_run
// (tests/support/peak_run.cpp). A run that does not end within
// `limitSeconds` is ended whole, and said so.

#include <string>

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "program_run.h"

struct MeasuredRun {
  int status = -1;  // -1: killed, or did not end in time
  std::string err;
  long peakKiB = 0;
  std::string failure;  // why it could not be run or did not end; empty when it ended
};

MeasuredRun RunMeasured(const std::string& peakRun, const QString& program, const QStringList& arguments,
                        const QString& directory, int limitSeconds = 60,
                        const QProcessEnvironment& environment = HeadlessEnvironment());
