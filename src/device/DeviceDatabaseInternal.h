// Shared between the record module and the database file reader only.
#pragma once

#include "DeviceDatabase.h"

namespace partrecord {

// Replaces the loaded record by a new empty one and returns it.
PartInfo& startNewRecord();

}  // namespace partrecord
