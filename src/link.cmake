# Sources of the memory targets, the script parser and the linker.
set(VV_LINK_SOURCES
)
