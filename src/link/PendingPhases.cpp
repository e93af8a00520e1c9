// Phases not built yet. Each phase moves out of this file into the file of
// its phase group when it is built; the file goes when it is empty.
#include "Linker.h"

