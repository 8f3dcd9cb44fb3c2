# Every header compiles on its own: for each header of the listed folders a
# source file that includes nothing else is generated, and they are compiled
# one file at a time (never batched in a unity build, where another file of
# the batch could bring in what a header forgot). A header that leans on what
# its includer happened to include first fails the build here, not on the
# machine of a player who builds the game another way.
#
#   duskmarrow_check_headers(TARGET name FOLDERS folder... EXCLUDE pattern...
#                            LINKS library... INCLUDES folder...)
# FOLDERS are relative to the repository's root and searched with their
# subfolders, less the paths matching an EXCLUDE pattern (a regular
# expression); LINKS give the headers the include folders they need (SDL's,
# GoogleTest's), INCLUDES any more.
function(duskmarrow_check_headers)
  cmake_parse_arguments(ARG "" "TARGET" "FOLDERS;EXCLUDE;LINKS;INCLUDES" ${ARGN})
  set(sources)
  foreach(folder ${ARG_FOLDERS})
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
         ${CMAKE_SOURCE_DIR}/${folder}/*.h)
    foreach(pattern ${ARG_EXCLUDE})
      list(FILTER headers EXCLUDE REGEX "${pattern}")
    endforeach()
    foreach(header ${headers})
      string(REPLACE "/" "__" stem "${header}")
      set(source ${CMAKE_BINARY_DIR}/header_check/${stem}.cpp)
      set(text "#include \"${header}\"\n")
      # Written only when it changes, so that a configure does not rebuild it.
      if(EXISTS ${source})
        file(READ ${source} old)
      else()
        set(old "")
      endif()
      if(NOT old STREQUAL text)
        file(WRITE ${source} "${text}")
      endif()
      list(APPEND sources ${source})
    endforeach()
  endforeach()
  add_library(${ARG_TARGET} OBJECT ${sources})
  set_target_properties(${ARG_TARGET} PROPERTIES UNITY_BUILD OFF)
  target_include_directories(${ARG_TARGET} PRIVATE ${CMAKE_SOURCE_DIR} ${ARG_INCLUDES})
  target_link_libraries(${ARG_TARGET} PRIVATE ${ARG_LINKS})
  # Nothing is generated from a lone header but the check itself.
  target_compile_options(${ARG_TARGET} PRIVATE -O0 -g0)
endfunction()
