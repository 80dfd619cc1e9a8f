/*
 * Passes the arguments to RuotaMain and returns its exit status.
 */
#include "ruota_main.h"

int main(int argc, char** argv) { return RuotaMain(argc, argv); }
