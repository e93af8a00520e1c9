#include "Linker.h"

Linker::Linker() {
  // The empty output object is laid out once, so that its headers are
  // consistent from the start.
  cOutput.preWrite();
}
