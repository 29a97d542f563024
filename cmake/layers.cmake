# One static library per source folder. A library sees its own folder and the folders of the
# libraries it names after USES, nothing else: its include root holds only a link to its own
# folder, so an include of an undeclared layer fails to compile.
#
#   wendmoor_layer(<folder> [SOURCES <file>...] [USES <library>...] [SYSTEM <library>...])
#
# Without SOURCES the library holds every .cpp file of the folder itself (not of its subfolders).
# The libraries after USES are layers of our own (their includes do not pass on to the users of
# this one); SYSTEM names what the library needs from outside (JNI, the system libraries) and
# passes on to its users.
set(WENDMOOR_INCLUDE_ROOTS "${CMAKE_BINARY_DIR}/include-roots")

function(wendmoor_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 layer "" "" "SOURCES;USES;SYSTEM")
  if(NOT layer_SOURCES)
    file(GLOB layer_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  endif()
  set(target wendmoor_${folder})
  add_library(${target} STATIC ${layer_SOURCES})
  set(root "${WENDMOOR_INCLUDE_ROOTS}/${folder}")
  file(MAKE_DIRECTORY "${root}")
  file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
  target_include_directories(${target} PUBLIC "${root}")
  target_link_libraries(${target} PRIVATE ${layer_USES} PUBLIC ${layer_SYSTEM})
  set_target_properties(${target} PROPERTIES ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/layers")
  wendmoor_warnings(${target})
endfunction()
