// The call and interference graphs and the owners of the activation-record
// sections, built from objects of the test-side writer read by the product's
// reader. Graphs are compared as text: "file:function -> file:callee ...".
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>

#include "Message.h"
#include "PlacementTestSupport.h"
#include "SymbolWalk.h"

using namespace placementtest;

namespace {

constexpr std::uint32_t kFunctionType = 0x40;  // first derived type 2
// Written as a callee index in place of a symbol number to mark a call through a pointer; the
// IndirectCall test expects the graph phases to stop with an error on it.
constexpr std::uint32_t kIndirect = 0xFFFFFFFF;

// One function of an object: its calls (names in the same object), its
// interrupt kind, an activation-record section of its own.
struct Fn {
  std::string name;
  // Each name must be a function of the same vector, because objectOf looks it up with map::at and
  // would throw on any other name.
  std::vector<std::string> calls = {};
  bool actRec = false;
  // Zero means no interrupt entry is written; the tests give kinds 1 and 2 edges of their own and
  // show that kind 3 gains none.
  std::uint32_t interrupt = 0;
  bool indirect = false;
  // An undefined function is written as a bare reference with no section, no aux entries and class
  // 2, so its calls, record, interrupt and sclass are ignored.
  bool defined = true;
  std::int8_t sclass = 2;
};

// Counts the aux entries objectOf writes after a defined symbol: one function entry, one per call,
// one for an interrupt kind and one for an indirect call; e.g. a function calling f and g with
// interrupt kind 1 gets 1 + 2 + 1 = 4.
std::size_t auxCount(const Fn& f) {
  if (!f.defined) return 0;
  return 1 + f.calls.size() + (f.interrupt != 0 ? 1 : 0) + (f.indirect ? 1 : 0);
}

// An object with a code section, one activation-record section per function
// that has one ("<name>_rec", 2 bytes), and the functions in order.
ObjectBuilder objectOf(const std::vector<Fn>& functions) {
  ObjectBuilder object;
  object.fileHeader(0x1240, 0).optionalHeader(0x5678, 44200, 0x1110, 14, 8);
  SectionBuilder& code = object.section(".code", 0x20);
  code.data({0, 0});
  std::map<std::string, std::int16_t> recSection;
  for (const Fn& f : functions) {
    if (!f.actRec) continue;
    // Record sections are made before any symbol so that their numbers are known when the function
    // entries are written.
    SectionBuilder& rec = object.section(f.name + "_rec", 0x10000);
    rec.size(2);
    recSection[f.name] = rec.number();
  }
  // A first pass numbers every symbol before any is written, because a call may name a function
  // that comes later; e.g. for main calling f, then f: main is 0, its function and call entries
  // are 1 and 2, so f is 3.
  std::map<std::string, std::uint32_t> index;
  std::uint32_t next = 0;
  for (const Fn& f : functions) {
    index.emplace(f.name, next);
    next += 1 + static_cast<std::uint32_t>(auxCount(f));
  }
  for (const Fn& f : functions) {
    if (!f.defined) {
      object.symbol(f.name, 0, 0, kFunctionType, 2);
      continue;
    }
    SymbolBuilder& sym = object.symbol(f.name, 0, code, kFunctionType, f.sclass);
    // A section number of zero marks a function without a record.
    sym.auxFcn({.actscnum = f.actRec ? recSection.at(f.name) : std::int16_t{0}});
    // Call entries follow the function entry in the same order auxCount counts them, which keeps
    // the indices from the first pass right.
    for (const std::string& callee : f.calls) sym.auxCalls({.calleendx = index.at(callee)});
    if (f.interrupt != 0) sym.auxCalls({.isInterrupt = f.interrupt});
    if (f.indirect) sym.auxCalls({.calleendx = kIndirect});
  }
  return object;
}

class CallGraphTest : public ::testing::Test {
 protected:
  // Runs each death test in a child that re-executes the test binary, as gtest's threadsafe style
  // does.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  // Clears the messages' shared state, such as the error count, so one test's errors do not carry
  // into the next.
  void TearDown() override { Message::resetForTests(); }

  // Reads the written object back through the product's reader and hands it to the scene; the
  // returned reference stays usable because only the owning pointer is moved.
  Coff& add(const std::vector<Fn>& functions, const std::string& name = "a.o") {
    std::unique_ptr<Coff> input = readObject(objectOf(functions), name);
    Coff& added = *input;
    scene.state().addInput(std::move(input));
    return added;
  }

  // The entry of the first symbol of that name in the input.
  static CoffSymbol* symbolOf(Coff& input, const std::string& name) {
    for (auto [index, sym, aux] : symbolsOf(input)) {
      if (Coff::getName(sym, input.cStringTbl) == name) return &sym;
    }
    // Records a failure without stopping the test and yields nullptr when no symbol has that name.
    ADD_FAILURE() << name;
    return nullptr;
  }

  // Matches by address, so only pointers into the loaded inputs' own symbol tables get a name; any
  // other pointer, such as a free-standing CoffSymbol, prints as "?".
  std::string nameOf(const CoffSymbol* sym) {
    for (const std::unique_ptr<Coff>& input : scene.state().cCoff) {
      for (auto [index, entry, aux] : symbolsOf(*input)) {
        if (&entry == sym) return input->cName + ":" + Coff::getName(entry, input->cStringTbl);
      }
    }
    return "?";
  }

  // Every non-empty entry, by name.
  std::string text(const Linker::FunctionGraph& graph) {
    // Callees and then lines are sorted because sets keyed by pointers follow addresses; e.g. main
    // calling g and f prints "a.o:main -> a.o:f a.o:g".
    std::vector<std::string> lines;
    for (const auto& [function, set] : graph) {
      if (set.empty()) continue;
      std::vector<std::string> names;
      for (const CoffSymbol* callee : set) names.push_back(nameOf(callee));
      std::sort(names.begin(), names.end());
      std::string line = nameOf(function) + " ->";
      for (const std::string& n : names) line += " " + n;
      lines.push_back(line + "\n");
    }
    std::sort(lines.begin(), lines.end());
    std::string all;
    for (const std::string& line : lines) all += line;
    return all;
  }

  // The interference graph is built from the finished call graph, so the order of these calls
  // matters; records are mapped last.
  void buildGraphs() {
    scene.linker().buildCallGraph();
    scene.linker().buildInterferenceGraph();
    scene.linker().mapActRecSections();
  }

  Scene scene;
};

TEST_F(CallGraphTest, MainAloneHasEmptyEntries) {
  // A lone main with a record has one record owner and prints no edges in either graph.
  add({{"main", {}, true}});
  buildGraphs();
  EXPECT_EQ(text(scene.state().cCallGraph), "");
  EXPECT_EQ(text(scene.state().cInterferenceGraph), "");
  // Every defined function has its (empty) entry.
  EXPECT_EQ(scene.state().cInterferenceGraph.size(), 1u);
  EXPECT_EQ(scene.state().cActRecSym.size(), 1u);
  EXPECT_TRUE(scene.state().cCallGraphNodes.empty());
}

TEST_F(CallGraphTest, DirectCallsAndTheirClosure) {
  // For main -> f -> g the call graph keeps the two direct edges, while the interference graph
  // adds main -> g through f.
  add({{"main", {"f"}, true}, {"f", {"g"}, true}, {"g", {}, false}});
  buildGraphs();
  EXPECT_EQ(text(scene.state().cCallGraph), "a.o:f -> a.o:g\na.o:main -> a.o:f\n");
  EXPECT_EQ(text(scene.state().cInterferenceGraph),
            "a.o:f -> a.o:g\na.o:main -> a.o:f a.o:g\n");
}

TEST_F(CallGraphTest, CallsToExternalAndStaticFunctions) {
  // In a.o, f is only a reference; the pair pushed into cExtRefDef resolves it to b.o's
  // definition, so main's edge lands on b.o:f, while the class-3 s is called within a.o.
  Coff& a = add({{"main", {"f", "s"}, true}, {"f", {}, false, 0, false, false},
                 {"s", {}, false, 0, false, true, 3}});
  Coff& b = add({{"f", {}, true}}, "b.o");
  scene.state().cExtRefDef.emplace_back(symbolOf(a, "f"), symbolOf(b, "f"));
  buildGraphs();
  EXPECT_EQ(text(scene.state().cCallGraph), "a.o:main -> a.o:s b.o:f\n");
}

TEST_F(CallGraphTest, AReferenceWithoutDefinitionAddsNoEdge) {
  // With no cExtRefDef pair, the reference to f leads to no definition and no edge is made.
  add({{"main", {"f"}, true}, {"f", {}, false, 0, false, false}});
  buildGraphs();
  EXPECT_EQ(text(scene.state().cCallGraph), "");
}

TEST_F(CallGraphTest, InterruptsOfKindOneReachWhatMainReaches) {
  // The kind-1 interrupts i1 and i2 become callees of main and of f, which main calls, but not of
  // h, which only i2 reaches.
  add({{"main", {"f"}, true}, {"f", {}, true}, {"i1", {}, true, 1}, {"i2", {"h"}, true, 1},
       {"h", {}, true}});
  buildGraphs();
  EXPECT_EQ(text(scene.state().cCallGraph),
            "a.o:f -> a.o:i1 a.o:i2\n"
            "a.o:i2 -> a.o:h\n"
            "a.o:main -> a.o:f a.o:i1 a.o:i2\n");
}

TEST_F(CallGraphTest, InterruptsOfKindTwoAlsoReachWhatKindOneReaches) {
  // The kind-2 h is added to main, to the kind-1 i and to g, which i calls; x of kind 3 gains no
  // edge, and main's interference entry reaches g through i.
  add({{"main", {}, true}, {"i", {"g"}, true, 1}, {"g", {}, true}, {"h", {}, true, 2},
       {"x", {}, true, 3}});
  buildGraphs();
  EXPECT_EQ(text(scene.state().cCallGraph),
            "a.o:g -> a.o:h\n"
            "a.o:i -> a.o:g a.o:h\n"
            "a.o:main -> a.o:h a.o:i\n");
  EXPECT_EQ(text(scene.state().cInterferenceGraph),
            "a.o:g -> a.o:h\n"
            "a.o:i -> a.o:g a.o:h\n"
            "a.o:main -> a.o:g a.o:h a.o:i\n");
}

TEST_F(CallGraphTest, TheLastMainMadeIsTheRoot) {
  // Both inputs define a class-3 main; the root is the main of b.o, added last, so only that main
  // gains the edge to the kind-1 isr.
  add({{"main", {}, false, 0, false, true, 3}, {"isr", {}, true, 1}});
  add({{"main", {}, false, 0, false, true, 3}}, "b.o");
  buildGraphs();
  EXPECT_EQ(text(scene.state().cCallGraph), "b.o:main -> a.o:isr\n");
}

TEST_F(CallGraphTest, TheLastActRecOwnerOfASectionNameIsKept) {
  // Both inputs define f with a section named f_rec; the record map keeps the f of b.o, which was
  // added later.
  Coff& a = add({{"main", {}, true}, {"f", {}, true}});
  Coff& b = add({{"f", {}, true, 0, false, true, 3}}, "b.o");
  buildGraphs();
  const std::map<std::string, CoffSymbol*> expected = {
      {"f_rec", symbolOf(b, "f")}, {"main_rec", symbolOf(a, "main")}};
  EXPECT_EQ(scene.state().cActRecSym, expected);
}

TEST_F(CallGraphTest, AnActRecNumberNamingNoSectionGivesNoRecord) {
  Coff& a = add({{"main", {}, true}});
  a.cScnNum.erase(2);  // the record section was removed as empty
  buildGraphs();
  EXPECT_TRUE(scene.state().cActRecSym.empty());
}

using CallGraphDeathTest = CallGraphTest;

// Runs the graph phases in a child whose standard output is its error
// output, and expects it to end with status 1 and the message.
#define EXPECT_OVERLAY_FAILURE(text) \
  EXPECT_EXIT(                       \
      {                              \
        dup2(2, 1);                  \
        buildGraphs();               \
      },                             \
      ::testing::ExitedWithCode(1), text)

TEST_F(CallGraphDeathTest, NoMain) {
  // The only function is start, so no root is found.
  add({{"start", {}, true, 0, true}});
  EXPECT_OVERLAY_FAILURE("Error - unable to resolve symbol 'main'\n");
}

TEST_F(CallGraphDeathTest, IndirectCall) {
  // main makes an indirect call, which the phases reject.
  add({{"main", {}, true, 0, true}});
  EXPECT_OVERLAY_FAILURE(
      "Error - higher order function calls not supported yet in the presence of the overlay "
      "storage class\n");
}

TEST_F(CallGraphDeathTest, SelfRecursionWithARecord) {
  // f calls itself and owns a record, so the error names f.
  add({{"main", {"f"}, true}, {"f", {"f"}, true}});
  EXPECT_OVERLAY_FAILURE("Error - Recursion not supported for functions with locals of "
                         "\"overlay\" storage class: f\n");
}

TEST_F(CallGraphDeathTest, MutualRecursionNamesTheFunctionWithARecord) {
  // The cycle g -> f -> g passes through g, which has no record, and f, which has one; only f is
  // named.
  add({{"main", {"g"}, true}, {"g", {"f"}, false}, {"f", {"g"}, true}});
  EXPECT_OVERLAY_FAILURE("storage class: f\n");
}

TEST_F(CallGraphDeathTest, TheFirstRecursiveFunctionMadeIsReported) {
  // Both r2 in a.o and r1 in b.o recurse with records; the error names r2, from the input added
  // first.
  add({{"main", {}, true}, {"r2", {"r2"}, true}});
  add({{"r1", {"r1"}, true}}, "b.o");
  EXPECT_OVERLAY_FAILURE("storage class: r2\n");
}

// Records made in the opposite order of their entries' addresses: the order
// made decides, not the addresses.
TEST_F(CallGraphDeathTest, TheOrderMadeDecidesNotTheAddresses) {
  std::vector<CoffSymbol> entries(2);
  LinkerTestAccess& s = scene.state();
  // entries[1] has the higher address but is pushed first, and each entry calls itself.
  s.cCallGraphNodes.push_back({&entries[1], "made_first", true, 0});
  s.cCallGraphNodes.push_back({&entries[0], "made_second", true, 0});
  s.cCallGraph[&entries[0]].insert(&entries[0]);
  s.cCallGraph[&entries[1]].insert(&entries[1]);
  // Only the interference phase runs here, on the nodes and edges set by hand.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        scene.linker().buildInterferenceGraph();
      },
      ::testing::ExitedWithCode(1), "storage class: made_first\n");
}

TEST_F(CallGraphTest, TheLastMainMadeIsTheRootWhateverItsAddress) {
  std::vector<CoffSymbol> entries(3);
  LinkerTestAccess& s = scene.state();
  // entries[0], the lower address, is the main pushed last and is expected as the root, with the
  // kind-1 isr entry as its one callee.
  s.cCallGraphNodes.push_back({&entries[2], "main", false, 0});
  s.cCallGraphNodes.push_back({&entries[0], "main", false, 0});
  s.cCallGraphNodes.push_back({&entries[1], "isr", false, 1});
  scene.linker().buildCallGraph();
  const Linker::FunctionGraph expected = {{&entries[0], {&entries[1]}}};
  EXPECT_EQ(s.cCallGraph, expected);
}

TEST_F(CallGraphDeathTest, AKindOneInterruptReachedFromMainInterferesWithItself) {
  // main calls the kind-1 isr directly, so isr also becomes its own callee and the recursion check
  // names it.
  add({{"main", {"isr"}, true}, {"isr", {}, true, 1}});
  EXPECT_OVERLAY_FAILURE("storage class: isr\n");
}

TEST_F(CallGraphDeathTest, ACalleeIndexBeyondTheTable) {
  ObjectBuilder object = objectOf({{"main", {}, true}});
  // Appends a second call entry to main, with an index past every entry of the object.
  object.symbolNamed("main").auxCalls({.calleendx = 99});
  scene.state().addInput(readObject(object, "a.o"));
  EXPECT_OVERLAY_FAILURE("Error - function 'main' in file 'a.o' calls symbol index 99, which "
                         "is not a symbol of the file.\n");
}

TEST_F(CallGraphDeathTest, ACalleeIndexOfAnAuxEntry) {
  ObjectBuilder object = objectOf({{"main", {}, true}});
  // Index 1 is main's own function aux entry, not a symbol, and is rejected in the same way.
  object.symbolNamed("main").auxCalls({.calleendx = 1});
  scene.state().addInput(readObject(object, "a.o"));
  EXPECT_OVERLAY_FAILURE("calls symbol index 1, which is not a symbol of the file.\n");
}

TEST_F(CallGraphTest, RecursionWithoutRecordsIsAllowed) {
  // Without records the cycle between g and f is allowed, and each of them interferes with itself.
  add({{"main", {"g"}, true}, {"g", {"f"}, false}, {"f", {"g"}, false}});
  buildGraphs();
  EXPECT_EQ(text(scene.state().cInterferenceGraph),
            "a.o:f -> a.o:f a.o:g\na.o:g -> a.o:f a.o:g\na.o:main -> a.o:f a.o:g\n");
}

// The closure as the sweeps compute it: for each node, union the entries of
// its members into its entry until a whole sweep changes nothing.
Linker::FunctionGraph sweptClosure(const Linker::FunctionGraph& calls,
                                   const std::vector<CoffSymbol*>& nodes) {
  Linker::FunctionGraph graph = calls;
  bool changed = true;
  while (changed) {
    changed = false;
    for (CoffSymbol* f : nodes) {
      // joined starts as the node's own set, so it can only grow and the size test below catches
      // any change; this operator[] also gives every node a key, so expected.at never throws.
      std::set<CoffSymbol*> joined = graph[f];
      for (CoffSymbol* g : graph[f]) {
        // operator[] gives a callee that is not yet a key an empty set; the iteration over
        // graph[f] stays valid because std::map insertion keeps iterators.
        const std::set<CoffSymbol*>& more = graph[g];
        joined.insert(more.begin(), more.end());
      }
      if (joined.size() > graph[f].size()) {
        graph[f] = joined;
        changed = true;
      }
    }
  }
  return graph;
}

TEST_F(CallGraphTest, TheClosureEqualsTheSweepsOnRandomGraphs) {
  // A fixed seed makes every round repeat exactly from run to run.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    Linker linker;
    LinkerTestAccess c(linker);
    std::vector<CoffSymbol> entries(12);
    // Between 1 and 10 of the 12 entries are nodes, so at least 2 entries appear only as callees
    // or as keys outside the node list.
    const std::size_t nodeCount = 1 + random() % 10;  // the rest are callees only
    std::vector<CoffSymbol*> nodes;
    for (std::size_t i = 0; i < nodeCount; ++i) {
      nodes.push_back(&entries[i]);
      c.cCallGraphNodes.push_back({&entries[i], "f" + std::to_string(i), false, 0});
    }
    const std::size_t edgeCount = random() % 30;
    for (std::size_t e = 0; e < edgeCount; ++e) {
      // Edges join any two of the 12 entries, self-loops included; repeated edges merge in the
      // set.
      c.cCallGraph[&entries[random() % entries.size()]].insert(
          &entries[random() % entries.size()]);
    }
    const Linker::FunctionGraph expected = sweptClosure(c.cCallGraph, nodes);
    // The fresh linker has no inputs, so the closure runs on the hand-set nodes and edges alone.
    linker.buildInterferenceGraph();
    for (CoffSymbol* f : nodes) {
      // operator[] lets a node without edges compare as an empty set.
      EXPECT_EQ(c.cInterferenceGraph[f], expected.at(f)) << "round " << round;
    }
  }
}

}  // namespace
