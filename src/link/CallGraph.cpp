// The call and interference graphs of the functions whose locals are
// overlaid: which functions each function calls or can be interrupted by,
// closed transitively into the functions that can be active together, and
// which function owns each activation-record section. A failure here ends
// the process at once.
#include <vector>

#include "Linker.h"
#include "Message.h"
#include "SymbolWalk.h"

namespace {

constexpr std::uint32_t kIndirectCall = 0xFFFFFFFF;

[[noreturn]] void failOverlayLink(const std::string& where, const std::string& text) {
  Message::report(msgError, where, text, false);
  Message::exit(1);
}

bool isDefinedFunction(const CoffSymbol& sym) { return isFunction(sym) && !isUndefinedExtern(sym); }

// The function's activation-record section number; 0 when it has none. Only
// a function entry by its kind holds one (a function of an array type has
// an array entry).
std::int16_t actRecSectionOf(const CoffSymbol& sym, std::span<const CoffSymEntry> aux) {
  return aux.empty() || auxKindOf(sym) != AuxFcn ? 0 : aux[0].fcn.x_actscnum;
}

}  // namespace

void Linker::buildCallGraph() {
  bool indirectCall = false;
  for (const std::unique_ptr<Coff>& input : cCoff) addDirectCalls(*input, indirectCall);
  // The last "main" in the order the records were made is the root.
  const CallGraphNode* root = nullptr;
  for (const CallGraphNode& node : cCallGraphNodes) {
    if (node.cName == "main") root = &node;
  }
  if (root == nullptr) failOverlayLink("Linker::buildCallGraph", "unable to resolve symbol 'main'");
  propagateInterrupts(root->cSymbol);
  if (indirectCall) {
    failOverlayLink("Linker::buildCallGraph",
                    "higher order function calls not supported yet in the presence of the "
                    "overlay storage class");
  }
}

// One node per defined function of the input, and an edge per direct call of
// its call list; notes whether any call goes through a pointer.
void Linker::addDirectCalls(Coff& input, bool& indirectCall) {
  for (auto [index, sym, aux] : symbolsOf(input)) {
    if (!isDefinedFunction(sym)) continue;
    CallGraphNode node{&sym, nameOf(input, sym), actRecSectionOf(sym, aux) != 0, 0};
    // The first aux entry describes the function; the others are its calls.
    for (std::size_t k = 1; k < aux.size(); ++k) {
      const CoffAuxCalls& call = aux[k].calls;
      if (call.x_is_interrupt != 0) {
        node.cInterruptKind = call.x_is_interrupt;
      } else if (call.x_calleendx == kIndirectCall) {
        indirectCall = true;
      } else if (CoffSymbol* callee = calleeOf(input, call.x_calleendx, node.cName)) {
        cCallGraph[&sym].insert(callee);
      }
    }
    cCallGraphNodes.push_back(std::move(node));
  }
}

// The defining entry of the function at `index` of the input's table: the
// entry itself, or for an external reference the definition it was matched
// to (none when it was not matched).
CoffSymbol* Linker::calleeOf(Coff& input, std::uint32_t index, const std::string& caller) {
  const bool isSymbol = index < input.cSymTbl.size() &&
                        (index >= input.cAuxKind.size() || input.cAuxKind[index] == AuxNone);
  if (!isSymbol) {
    failOverlayLink("Linker::buildCallGraph",
                    "function '" + caller + "' in file '" + input.cName +
                        "' calls symbol index " + std::to_string(index) +
                        ", which is not a symbol of the file.");
  }
  CoffSymbol& entry = input.cSymTbl[index].sym;
  if (!isUndefinedExtern(entry)) return &entry;
  return definitionOf(entry);
}

// An interrupt function of kind 1 can become active while anything that
// "main" reaches is; one of kind 2 also while anything that a kind 1
// function reaches is. The walks follow direct calls only.
void Linker::propagateInterrupts(CoffSymbol* root) {
  const FunctionGraph directCalls = cCallGraph;
  std::vector<CoffSymbol*> kind1;
  std::vector<CoffSymbol*> kind2;
  for (const CallGraphNode& node : cCallGraphNodes) {
    if (node.cInterruptKind == 1) kind1.push_back(node.cSymbol);
    if (node.cInterruptKind == 2) kind2.push_back(node.cSymbol);
  }
  for (CoffSymbol* interrupt : kind1) propagateInterrupt(interrupt, root, directCalls);
  for (CoffSymbol* interrupt : kind2) {
    propagateInterrupt(interrupt, root, directCalls);
    for (CoffSymbol* from : kind1) propagateInterrupt(interrupt, from, directCalls);
  }
}

void Linker::propagateInterrupt(CoffSymbol* interrupt, CoffSymbol* from,
                                const FunctionGraph& directCalls) {
  std::set<CoffSymbol*> visited;
  cCallGraph[from].insert(interrupt);
  visited.insert(from);
  const auto callees = directCalls.find(from);
  if (callees == directCalls.end()) return;
  for (CoffSymbol* callee : callees->second) {
    if (visited.count(callee) == 0) visitCallGraph(visited, directCalls, callee, interrupt);
  }
}

// Adds the interrupt function to every function reached from `function`
// over direct calls that is not visited yet. A work list rather than
// recursion, so that a long call chain cannot exhaust the stack.
void Linker::visitCallGraph(std::set<CoffSymbol*>& visited, const FunctionGraph& directCalls,
                            CoffSymbol* function, CoffSymbol* interrupt) {
  std::vector<CoffSymbol*> pending{function};
  while (!pending.empty()) {
    CoffSymbol* current = pending.back();
    pending.pop_back();
    if (!visited.insert(current).second) continue;
    cCallGraph[current].insert(interrupt);
    const auto callees = directCalls.find(current);
    if (callees == directCalls.end()) continue;
    for (CoffSymbol* callee : callees->second) {
      if (visited.count(callee) == 0) pending.push_back(callee);
    }
  }
}

void Linker::buildInterferenceGraph() {
  cInterferenceGraph = cCallGraph;
  // Each function's entry is what it reaches over one or more edges: the
  // same sets as sweeping unions over the graph until nothing changes.
  for (const CallGraphNode& node : cCallGraphNodes) {
    cInterferenceGraph[node.cSymbol] = reachableFrom(node.cSymbol);
  }
  for (const CallGraphNode& node : cCallGraphNodes) {
    if (node.cHasActRec && cInterferenceGraph[node.cSymbol].count(node.cSymbol) != 0) {
      failOverlayLink("Linker::buildInterferenceGraph",
                      "Recursion not supported for functions with locals of \"overlay\" "
                      "storage class: " +
                          node.cName);
    }
  }
  cCallGraphNodes.clear();
}

std::set<CoffSymbol*> Linker::reachableFrom(CoffSymbol* function) const {
  std::set<CoffSymbol*> reached;
  std::vector<CoffSymbol*> pending{function};
  while (!pending.empty()) {
    CoffSymbol* current = pending.back();
    pending.pop_back();
    const auto callees = cCallGraph.find(current);
    if (callees == cCallGraph.end()) continue;
    for (CoffSymbol* callee : callees->second) {
      if (reached.insert(callee).second) pending.push_back(callee);
    }
  }
  return reached;
}

void Linker::mapActRecSections() {
  for (const std::unique_ptr<Coff>& input : cCoff) {
    for (auto [index, sym, aux] : symbolsOf(*input)) {
      const std::int16_t number = actRecSectionOf(sym, aux);
      if (!isDefinedFunction(sym) || number == 0) continue;
      // A number that names no section of the input (the section was
      // removed as empty) gives the function no record to place.
      const auto section = input->cScnNum.find(number);
      if (section != input->cScnNum.end()) cActRecSym[section->second] = &sym;
    }
  }
}
