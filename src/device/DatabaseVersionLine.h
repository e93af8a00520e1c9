// The linker's second banner line, read from the device database beside the
// program.
#pragma once

#include <string>

// "Device Database Version " and the version of the device database beside
// the program. Loads the probe part "XT4420" to read the database; the loader
// ends the process with status 1 when the database cannot be found.
std::string deviceDatabaseVersionLine();
