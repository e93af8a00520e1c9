# Sources of the memory targets, the script parser and the linker.
set(VV_LINK_SOURCES
  MemTarg.cpp
  LinMemTarg.cpp
  SectionDesc.cpp
  Parser.cpp
  ParserCommandLine.cpp
  ParserScript.cpp
  ParserAttributes.cpp
  ParserPreprocessor.cpp
  Linker.cpp
  LinkerMemory.cpp
  LinkerSettings.cpp
)
