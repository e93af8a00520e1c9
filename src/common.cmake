# Sources of subsystem 2 (object files and common support).
set(VV_COMMON_SOURCES
)
