# CPack runs this after staging the files of a package: it compresses every manual page there with
# gzip -9n, as Debian packages ship them (-n leaves out the name and time, so builds are reproducible).
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
list(FILTER staged INCLUDE REGEX "/man/man[^/]+/[^/]+$")
list(FILTER staged EXCLUDE REGEX "\\.gz$")
foreach(page IN LISTS staged)
  execute_process(COMMAND gzip -9nf "${page}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${page}")
  endif()
endforeach()
