# Sources of subsystem 2 (object files and common support).
set(VV_COMMON_SOURCES
  # common support
  RawData.cpp
  FileName.cpp
  Message.cpp
  Trace.cpp
  StringUtil.cpp
  ToolIdentity.cpp
)
