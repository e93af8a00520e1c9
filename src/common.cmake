# Sources of subsystem 2 (object files and common support).
set(VV_COMMON_SOURCES
  # common support
  RawData.cpp
  FileName.cpp
  Message.cpp
  Trace.cpp
  StringUtil.cpp
  ToolIdentity.cpp
  # object files and libraries
  CoffRecords.cpp
  CoffFile.cpp
  CoffRead.cpp
  CoffWrite.cpp
  CoffVerify.cpp
  Archive.cpp
)
