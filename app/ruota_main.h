#pragma once
// The program from its command line (command_line.h): the window, an
// export, the help or the version. Returns the exit status: 0 done, 1 a
// file or the display failed, 2 a usage error.
int RuotaMain(int argc, char** argv);
