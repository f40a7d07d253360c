# The Windows download, knobflip-<version>-win64.zip (cpack -G ZIP): knobflip.exe, and beside it the
# README, the licence and the manual page rendered as text, each with CR LF line ends.
find_program(KNOBFLIP_GROFF groff REQUIRED)
set(zip_folder "${PROJECT_BINARY_DIR}/zip")

# Makes the file NAME of the zip folder from INPUT, with the further arguments for WindowsText.cmake.
function(knobflip_windows_text input name)
  add_custom_command(OUTPUT "${zip_folder}/${name}"
                     COMMAND "${CMAKE_COMMAND}" "-DINPUT=${input}" "-DOUTPUT=${zip_folder}/${name}" ${ARGN}
                             -P "${PROJECT_SOURCE_DIR}/cmake/WindowsText.cmake"
                     DEPENDS "${input}" "${PROJECT_SOURCE_DIR}/cmake/WindowsText.cmake"
                     COMMENT "Writing ${name} for Windows" VERBATIM)
endfunction()

knobflip_windows_text("${PROJECT_SOURCE_DIR}/README.md" README.txt)
knobflip_windows_text("${PROJECT_SOURCE_DIR}/LICENSE" LICENSE.txt)
knobflip_windows_text("${PROJECT_BINARY_DIR}/doc/knobflip.1" knobflip.txt "-DGROFF=${KNOBFLIP_GROFF}")
set(zip_texts "${zip_folder}/README.txt" "${zip_folder}/LICENSE.txt" "${zip_folder}/knobflip.txt")
add_custom_target(windows_texts ALL DEPENDS ${zip_texts})

install(TARGETS knobflip RUNTIME DESTINATION .)
install(FILES ${zip_texts} DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_SYSTEM_NAME win64)
# The files stand in the folder the zip is unpacked into, which Windows names after the zip.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
