# The example device database: make_device_db (a host program, built without
# the sanitizer and fuzzer options of the tree) turns devices.src into
# bin/8bit_device.info and the plain part list data/8bit_device_parts.txt.
add_executable(make_device_db ${CMAKE_CURRENT_SOURCE_DIR}/generator/make_device_db.cpp)
set_target_properties(make_device_db PROPERTIES
  COMPILE_OPTIONS "-Wall;-Wextra"
  LINK_OPTIONS ""
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

set(VV_DEVICE_DB ${VARNEL_BIN_DIR}/8bit_device.info)
set(VV_DEVICE_PART_LIST ${CMAKE_CURRENT_BINARY_DIR}/8bit_device_parts.txt)
add_custom_command(
  OUTPUT ${VV_DEVICE_DB} ${VV_DEVICE_PART_LIST}
  COMMAND make_device_db ${CMAKE_CURRENT_SOURCE_DIR}/devices.src ${VV_DEVICE_DB} ${VV_DEVICE_PART_LIST}
  DEPENDS make_device_db ${CMAKE_CURRENT_SOURCE_DIR}/devices.src
  COMMENT "Generating the device database 8bit_device.info"
  VERBATIM)
add_custom_target(device_database ALL DEPENDS ${VV_DEVICE_DB} ${VV_DEVICE_PART_LIST})
install(FILES ${VV_DEVICE_DB} DESTINATION bin)
