// Shared between the record module and the database file reader only.
#pragma once

#include "DeviceDatabase.h"

namespace partrecord {

// Replaces the loaded record by a new empty one and returns it.
PartInfo& startNewRecord();
// The family string is one of the five the traits know.
bool isKnownFamily(const std::string& familyName);

}  // namespace partrecord
