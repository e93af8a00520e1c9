// The messages of the linker core's phases, as a user sees them: inputs,
// processor and configuration checks, section tables, SECTION attributes and
// external symbols. Each case ends the link with status 1 and its one error
// line (quiet runs print nothing else).
#include "LinkCase.h"

namespace linktest {
namespace {

// Quiet run for processor xt1220 with the script link.lkr; no /o is given, because each case stops
// with an error before any output is needed.
const std::vector<std::string> kLinkAB = {"/q", "/p", "xt1220", "link.lkr", "a.o", "b.o"};
const std::vector<std::string> kLinkA = {"/q", "/p", "xt1220", "link.lkr", "a.o"};

// An object with one code section "text" of two bytes that defines `name`.
ObjectBuilder codeObject(const std::string& name, std::uint32_t procType = kXT1220,
                         std::uint16_t flags = 0) {
  // The section is named after the symbol plus "_s". Two objects defining the same name therefore
  // share a relocatable, non-overlay code section of the same kind, so only the symbol clash is
  // reported.
  ObjectBuilder obj = object(procType, flags);
  auto& text = obj.section(name + "_s", kCode);
  text.data({0x00, 0x00});
  obj.symbol(name, 0, text, kFunctionType, kExternal);
  return obj;
}

// Adds a typeless symbol of value 0. As the cases below use it, section number 0 makes a
// reference, a positive number a definition in that section, and -1 an absolute symbol.
ObjectBuilder withSymbol(ObjectBuilder obj, const std::string& name, std::int16_t scnum,
                         std::int8_t sclass = kExternal) {
  obj.symbol(name, 0, scnum, 0, sclass);
  return obj;
}

// The error text gets the "Error - " prefix and a newline, and the case expects status 1.
LinkCase twoObjects(const std::string& title, const ObjectBuilder& a, const ObjectBuilder& b,
                    const std::string& error, const std::string& script = kVelmoScript) {
  return {title, {objectFile("a.o", a), objectFile("b.o", b), scriptFile(script)}, kLinkAB,
          "Error - " + error + "\n", 1};
}

LinkCase oneObject(const std::string& title, const ObjectBuilder& a, const std::string& error,
                   const std::string& script = kVelmoScript,
                   std::vector<std::string> extra = {}) {
  // Extra options go after the object, e.g. {"/z", "zed=5"}.
  std::vector<std::string> arguments = kLinkA;
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  return {title, {objectFile("a.o", a), scriptFile(script)}, arguments, "Error - " + error + "\n",
          1};
}

// File lookup. Each found object is built for another processor, so the link gets past lookup and
// the mismatch message shows the path the linker opened. LIBPATH "objs" gives "objs/a.o", and
// backslashes in a name or a LIBPATH come out as "/". Without a LIBPATH, x.lib is not found even
// though it lies in the run's directory; the empty-name cases below add "LIBPATH .\n" for that
// reason. When FILES names two missing files, only the first is reported.
std::vector<LinkCase> inputCases() {
  return {
      {"object of FILES not found",
       {scriptFile(std::string(kVelmoScript) + "FILES missing.o\n")},
       {"/q", "/p", "xt1220", "link.lkr"},
       "Error - could not find file 'missing.o'.\n",
       1},
      {"only the first of two missing files is named",
       {scriptFile(std::string(kVelmoScript) + "FILES missing1.o missing2.o\n")},
       {"/q", "/p", "xt1220", "link.lkr"},
       "Error - could not find file 'missing1.o'.\n",
       1},
      {"object found in a LIBPATH directory is named by its path",
       {{"objs/a.o", codeObject("f", kXT2440).bytes()},
        scriptFile(std::string(kVelmoScript) + "LIBPATH objs\nFILES a.o\n")},
       {"/q", "/p", "xt1220", "link.lkr"},
       "Error - Mismatch between processors from /p option and in file 'objs/a.o'\n",
       1},
      {"object named with a backslash directory is opened under the name tested",
       {{"sub/a.o", codeObject("f", kXT2440).bytes()}, scriptFile(kVelmoScript)},
       {"/q", "/p", "xt1220", "link.lkr", "sub\\a.o"},
       "Error - Mismatch between processors from /p option and in file 'sub/a.o'\n",
       1},
      {"LIBPATH directory written with a backslash",
       {{"objs/a.o", codeObject("f", kXT2440).bytes()},
        scriptFile(std::string(kVelmoScript) + "LIBPATH objs\\\nFILES a.o\n")},
       {"/q", "/p", "xt1220", "link.lkr"},
       "Error - Mismatch between processors from /p option and in file 'objs/a.o'\n",
       1},
      {"library not searched in the current directory",
       {objectFile("a.o", codeObject("f")), libraryFile("x.lib", LibraryBuilder()),
        scriptFile(kVelmoScript)},
       {"/q", "/p", "xt1220", "link.lkr", "a.o", "x.lib"},
       "Error - could not find file 'x.lib'.\n",
       1},
  };
}

// The order of the inputs selects the message. A first input that mismatches /p is named as
// "./a.o". With kAnyProcessor the first input is exempt, so the check falls to b.o. A second input
// that mismatches a matching first one gives "do not agree". The id 0x10001220 has the same low
// bits as kXT1220 but still differs.
std::vector<LinkCase> processorCases() {
  return {
      twoObjects("first input of another processor", codeObject("f", kXT2440),
                 codeObject("g"), "Mismatch between processors from /p option and in file './a.o'"),
      twoObjects("exempt first input, second of another processor",
                 codeObject("f", kXT2440, kAnyProcessor), codeObject("g", kXT2440),
                 "Mismatch between processors from /p option and in file './b.o'"),
      twoObjects("second input of another processor", codeObject("f"), codeObject("g", kXT2440),
                 "processor types do not agree across all input files."),
      oneObject("processor id with high bits", codeObject("f", 0x10001220),
                "processor types do not agree across all input files."),
      twoObjects("extended mode mixed with non-extended", codeObject("f"),
                 codeObject("g", kXT1220, kExtendedMode | kAnyProcessor),
                 "mixing extended and non-extended mode modules not allowed."),
  };
}

std::vector<LinkCase> configurationCases() {
  // One module references "_configuration" (section 0) and the other defines it (section 1). Both
  // count as uses of the macro, so the error names b.o as the second module.
  const ObjectBuilder macro = withSymbol(codeObject("f"), "_configuration", 0);
  const ObjectBuilder macroB = withSymbol(codeObject("g"), "_configuration", 1);
  // A ".config" section is the __CONFIG directive form.
  const ObjectBuilder directive = sectionObject(".config", kRomData);
  const ObjectBuilder pragma = sectionObject(".config_2007", kRomData, 2, 0x2007);
  const ObjectBuilder pragma2 = sectionObject(".config_x", kRomData, 2, 0x2007);
  const ObjectBuilder twoPragmas = [] {
    ObjectBuilder obj = sectionObject(".config_a", kRomData, 2, 0x2007);
    obj.section(".config_b", kRomData, 0x2007).data({0, 0});
    return obj;
  }();
  return {
      twoObjects("macro in two modules", macro, macroB,
                 "The _CONFIG_DECL macro can only be specified in one module.  Found in './b.o', "
                 "previously found in './a.o'"),
      twoObjects("one configuration address in two modules", pragma, pragma2,
                 "Configuration settings have been specified for address 0x00002007 in more than "
                 "one object module.  Found in './b.o', previously found in './a.o'"),
      oneObject("one configuration address twice in one module", twoPragmas,
                "Configuration settings have been specified for address 0x00002007 in more than "
                "one object module.  Found in './a.o', previously found in './a.o'"),
      twoObjects("directive and pragma", directive, pragma,
                 "QORSK's __CONFIG directive (found in './a.o') cannot be used with either ORMIX "
                 "Tellic's #pragma config directive or QORSK's CONFIG directive (found in "
                 "'./b.o')"),
      twoObjects("macro and directive", macro, directive,
                 "The _CONFIG_DECL macro (found in './a.o') cannot be used with QORSK's __CONFIG "
                 "directive (found in './b.o')"),
      twoObjects("pragma and macro", pragma, macroB,
                 "The _CONFIG_DECL macro (found in './b.o') cannot be used with either ORMIX "
                 "Tellic's #pragma config directive or QORSK's CONFIG directive (found in "
                 "'./a.o')"),
  };
}

// In these cases several attributes differ at once, which shows the order of the checks. In
// "overlay flag differs" the kinds also differ, but the overlay message wins. In the absolute case
// the kinds differ as well, yet the absolute message is reported. A later occurrence without a
// kind gives the type mismatch, not the "unknown section type" of a lone section. A non-overlay
// absolute section clashes with any second occurrence, whether that one is absolute or
// relocatable.
std::vector<LinkCase> sectionTableCases() {
  return {
      oneObject("section without a kind", sectionObject("odd", 0),
                "unknown section type for 'odd' in file './a.o'."),
      twoObjects("overlay flag differs", sectionObject("s", kCode | kOverlay),
                 sectionObject("s", kUData),
                 "section overlay types for 's' do not match across input files."),
      twoObjects("absolute flag of an overlay section differs",
                 sectionObject("s", kCode | kOverlay | kAbs, 2, 0x100),
                 sectionObject("s", kUData | kOverlay),
                 "section absolute types for 's' do not match across input files."),
      twoObjects("start of an absolute overlay section differs",
                 sectionObject("s", kCode | kOverlay | kAbs, 2, 0x100),
                 sectionObject("s", kCode | kOverlay | kAbs, 2, 0x102),
                 "starting addresses for absolute overlay section 's' do not match across all "
                 "input files."),
      twoObjects("kind differs", sectionObject("s", kCode), sectionObject("s", kRomData),
                 "section types for 's' do not match across input files."),
      twoObjects("later occurrence without a kind", sectionObject("s", kCode),
                 sectionObject("s", 0),
                 "section types for 's' do not match across input files."),
      twoObjects("shared flag differs", sectionObject("s", kUData),
                 sectionObject("s", kUData | kShared),
                 "section share types for 's' do not match across input files."),
      twoObjects("access flag differs", sectionObject("s", kUData | kAccess),
                 sectionObject("s", kUData),
                 "section access types for 's' do not match across input files."),
      twoObjects("absolute non-overlay section twice",
                 sectionObject("s", kCode | kAbs, 2, 0x100),
                 sectionObject("s", kCode | kAbs, 2, 0x100),
                 "section 's' type is non-overlay and absolute but occurs in more than one input "
                 "file."),
      twoObjects("non-overlay section relocatable, then absolute", sectionObject("s", kCode),
                 sectionObject("s", kCode | kAbs, 2, 0x100),
                 "section 's' type is non-overlay and absolute but occurs in more than one input "
                 "file."),
  };
}

std::vector<LinkCase> attributeCases() {
  // Appends a SECTION statement that puts "s" in a RAM bank. Each kind below is paired with the
  // memory it may not have.
  const std::string ram = std::string(kVelmoScript) + "SECTION NAME=s RAM=gpr0\n";
  const std::string rom = std::string(kVelmoScript) + "SECTION NAME=s ROM=page0\n";
  return {
      oneObject("code with a RAM memory", sectionObject("s", kCode),
                "section 's' contains code and can not have a 'RAM' memory attribute specified "
                "in the linker command file.",
                ram),
      oneObject("initialized data with a ROM memory", sectionObject("s", kIData),
                "section 's' contains initialized data and can not have a 'ROM' memory "
                "attribute specified in the linker command file.",
                rom),
      oneObject("uninitialized data with a ROM memory", sectionObject("s", kUData),
                "section 's' contains uninitialized data and can not have a 'ROM' memory "
                "attribute specified in the linker command file.",
                rom),
      oneObject("rom data with a RAM memory", sectionObject("s", kRomData),
                "section 's' contains initialized rom data and can not have a 'RAM' memory "
                "attribute specified in the linker command file.",
                ram),
  };
}

std::vector<LinkCase> symbolCases() {
  // The STACK statement makes the linker define _stack, so an input that defines it clashes.
  // Without the statement, a reference to _stack finds no definition.
  const std::string stack = std::string(kVelmoScript) + "STACK SIZE=0x10 RAM=gpr1\n";
  return {
      twoObjects("external defined twice", codeObject("f"), codeObject("f"),
                 "symbol 'f' has multiple definitions."),
      oneObject("external defined twice in one input", withSymbol(codeObject("f"), "f", 1),
                "symbol 'f' has multiple definitions."),
      oneObject("input defines _cinit", codeObject("_cinit"),
                "symbol '_cinit' has multiple definitions."),
      oneObject("input defines _stack beside a STACK statement", codeObject("_stack"),
                "symbol '_stack' has multiple definitions.", stack),
      oneObject("reference without a definition", withSymbol(codeObject("f"), "g", 0),
                "could not find definition of symbol 'g' in file './a.o'."),
      oneObject("reference to _stack without a STACK statement",
                withSymbol(codeObject("f"), "_stack", 0),
                "could not find definition of symbol '_stack' in file './a.o'."),
      oneObject("absolute external is no definition",
                withSymbol(withSymbol(codeObject("f"), "k", -1), "k", 0),
                "could not find definition of symbol 'k' in file './a.o'."),
      oneObject("a /z name is no definition", withSymbol(codeObject("f"), "zed", 0),
                "could not find definition of symbol 'zed' in file './a.o'.", kVelmoScript,
                {"/z", "zed=5"}),
      // Long names, read through the merged string table.
      twoObjects("long external defined twice", codeObject("long_function"),
                 withSymbol(codeObject("other_function"), "long_function", 1),
                 "symbol 'long_function' has multiple definitions."),
      oneObject("long reference without a definition",
                withSymbol(codeObject("long_function"), "missing_long_name", 0),
                "could not find definition of symbol 'missing_long_name' in file './a.o'."),
  };
}

// The linker names the section of each unused range of a FILL code page
// ".fill_" and its number from 1 on; an input section may not bear one of
// those names, in absolute mode neither.
std::vector<LinkCase> fillNameCases() {
  // Page0 has FILL and is left unused except for a.o's two-byte section, so there is one unused
  // range and the linker makes only ".fill_1".
  const std::string fillScript =
      "CODEPAGE   NAME=vectors START=0x0   END=0x4    PROTECTED\n"
      "CODEPAGE   NAME=page0   START=0x5   END=0x7FF  FILL=0x3FFF\n"
      "DATABANK   NAME=gpr0    START=0x20  END=0x6F\n";
  const std::string absoluteScript =
      "CODEPAGE   NAME=vectors START=0x0   END=0x1F   PROTECTED FILL=0x3FFF\n"
      "CODEPAGE   NAME=page0   START=0x20  END=0x7FF\n"
      "DATABANK   NAME=gpr0    START=0x20  END=0x6F\n";
  // An absolute object whose ".fill_1" sits at 0x10 inside the FILL page "vectors" (0x0 to 0x1F).
  ObjectBuilder absolute = object(kXT1220, kAbsoluteObject);
  absolute.section(".fill_1", kCode | kAbs, 0x10).data({0x00, 0x00});
  return {
      oneObject("input section of a fill section name", sectionObject(".fill_1", kCode),
                "section '.fill_1' of an input file has the name of a section that the linker "
                "makes.",
                fillScript),
      oneObject("absolute input section of a fill section name", absolute,
                "section '.fill_1' of an input file has the name of a section that the linker "
                "makes.",
                absoluteScript),
      // One unused range: the linker makes ".fill_1" only.
      {"input section named like a fill section the link does not make",
       {objectFile("a.o", sectionObject(".fill_2", kCode)), scriptFile(fillScript)},
       kLinkA,
       "",
       0},
      {"input section of a fill section name without FILL",
       {objectFile("a.o", sectionObject(".fill_1", kCode)), scriptFile(kVelmoScript)},
       kLinkA,
       "",
       0},
  };
}

// A section whose name field begins with a NUL byte but is not a string
// offset (bytes 1 to 3 not all zero) has an empty name: the input is refused,
// whether an object file or an imported library member, whatever its kind.
std::vector<LinkCase> emptyNameCases() {
  // Each section kind is tested once as an object file and once as a library member.
  struct Kind {
    const char* title;
    std::uint32_t flags;
  };
  const Kind kinds[] = {{"code", kCode},
                        {"initialized data", kIData},
                        {"uninitialized data", kUData},
                        {"rom data", kRomData},
                        {"activation record", kActRec}};
  auto withEmptyName = [](ObjectBuilder obj, std::uint32_t flags) {
    auto& scn = obj.section("e", flags);
    if ((flags & kUData) != 0) {
      scn.size(2);
    } else {
      scn.data({0x00, 0x00});
    }
    // The 8-byte name field starts with a NUL byte but has "nm" in bytes 1 and 2, so it is neither
    // an inline name nor a string offset.
    scn.setNameField(std::string("\0nm\0\0\0\0\0", 8));
    return obj;
  };
  std::vector<LinkCase> cases;
  for (const Kind& kind : kinds) {
    // The message says section number 2 because codeObject's "f_s" is section 1 and "e" is added
    // after it.
    cases.push_back(oneObject(std::string("section of an empty name in an object, ") + kind.title,
                              withEmptyName(codeObject("f"), kind.flags),
                              "Coff file './a.o' section number 2 has an empty name."));
    // a.o references f, so the member m.o that defines f is pulled from x.lib. The member is
    // reported by its own name, followed by the library error, whose text ends with a space before
    // the newline.
    LibraryBuilder lib;
    lib.member("m.o", withEmptyName(codeObject("f"), kind.flags));
    cases.push_back(
        {std::string("section of an empty name in a library member, ") + kind.title,
         {objectFile("a.o", withSymbol(codeObject("main"), "f", 0)), libraryFile("x.lib", lib),
          scriptFile(std::string(kVelmoScript) + "LIBPATH .\n")},
         {"/q", "/p", "xt1220", "link.lkr", "a.o", "x.lib"},
         "Error - Coff file 'm.o' section number 2 has an empty name.\n"
         "Error - Could not build member 'm.o' in library file './x.lib'. \n",
         1});
  }
  return cases;
}

// caseName derives each row's test name from its title. Titles within one table must therefore
// differ in letters or digits, since gtest rejects duplicate parameter names.
INSTANTIATE_TEST_SUITE_P(Inputs, LinkCaseTest, ::testing::ValuesIn(inputCases()), caseName);
INSTANTIATE_TEST_SUITE_P(Processor, LinkCaseTest, ::testing::ValuesIn(processorCases()),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Configuration, LinkCaseTest, ::testing::ValuesIn(configurationCases()),
                         caseName);
INSTANTIATE_TEST_SUITE_P(SectionTables, LinkCaseTest, ::testing::ValuesIn(sectionTableCases()),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Attributes, LinkCaseTest, ::testing::ValuesIn(attributeCases()),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Symbols, LinkCaseTest, ::testing::ValuesIn(symbolCases()), caseName);
INSTANTIATE_TEST_SUITE_P(FillNames, LinkCaseTest, ::testing::ValuesIn(fillNameCases()),
                         caseName);
INSTANTIATE_TEST_SUITE_P(EmptyNames, LinkCaseTest, ::testing::ValuesIn(emptyNameCases()),
                         caseName);

}  // namespace
}  // namespace linktest
