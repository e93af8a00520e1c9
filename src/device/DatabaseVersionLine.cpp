#include "DatabaseVersionLine.h"

#include "DeviceDatabase.h"
#include "Platform.h"

std::string deviceDatabaseVersionLine() {
  // The loader takes the version from the database's first line before it
  // looks for the part, so the result of loading the probe part does not
  // matter; the probe part stays loaded until the user's part replaces it.
  const std::string programPath = platform::programPath();
  resLoadPart("XT4420", programPath.c_str());
  return "Device Database Version " + resDatabaseVersion();
}
