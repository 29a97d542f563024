# A launcher as it is shipped: without debug information, so that a packed application starts at
# the launcher's real size. On Linux the debug information (and the symbols) go into <file>.debug
# beside it, which gdb finds through the file's debug link and a crash report's addresses can be
# read against; the Windows builds are compiled without it and linked without symbols.
option(WENDMOOR_SEPARATE_DEBUG_INFO "Ship the launchers without debug information" ON)

function(wendmoor_release_executable target)
  if(NOT WENDMOOR_SEPARATE_DEBUG_INFO)
    return()
  endif()
  if(WIN32)
    target_link_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-s>)
    return()
  endif()
  set(file "$<TARGET_FILE:${target}>")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_OBJCOPY}" --only-keep-debug "${file}" "${file}.debug"
    COMMAND "${CMAKE_OBJCOPY}" --strip-all "--add-gnu-debuglink=${file}.debug" "${file}"
    WORKING_DIRECTORY "$<TARGET_FILE_DIR:${target}>"
    COMMENT "Moving the debug information of ${target} into its .debug file"
    VERBATIM)
endfunction()
