# CPack runs this after staging the files of a package: it compresses every manual page and the
# Debian changelog there with gzip -9n, as Debian packages ship them (-n leaves out the name and
# time, so builds are reproducible).
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
list(FILTER staged INCLUDE REGEX "(/man/man[^/]+/[^/]+|/doc/[^/]+/changelog)$")
list(FILTER staged EXCLUDE REGEX "\\.gz$")
foreach(document IN LISTS staged)
  execute_process(COMMAND gzip -9nf "${document}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${document}")
  endif()
endforeach()
