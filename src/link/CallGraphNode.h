// One defined function of the inputs, as the call-graph phases see it. The
// linker keeps the records in the order it made them (inputs in order,
// symbols in table order), and every walk over them follows that order, so
// the root "main" and the function a recursion report names do not depend on
// where the records happen to lie in memory.
#pragma once

#include <cstdint>
#include <string>

#include "CoffRecords.h"

struct CallGraphNode {
  // The function's identity in every graph: its own entry in its input's
  // symbol table.
  CoffSymbol* cSymbol = nullptr;
  std::string cName;
  // The function keeps its locals in an activation-record section.
  bool cHasActRec = false;
  // 0, or the interrupt kind of the function's last call-list element that
  // marks it as an interrupt function (1 and 2 are propagated).
  std::uint32_t cInterruptKind = 0;
};
