# Run by the Windows build (cmake -P): writes the text file INPUT to OUTPUT with CR LF line ends, the
# line ends Windows programs expect. With GROFF, the path of groff, INPUT is a manual page, and it is
# written rendered as plain text: no bold, underlining or other terminal sequences.
if(DEFINED GROFF)
  execute_process(COMMAND "${GROFF}" -ww -man -Tascii -P-cbou "${INPUT}"
                  OUTPUT_VARIABLE text ERROR_VARIABLE warnings RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "groff could not render ${INPUT} cleanly:\n${warnings}")
  endif()
else()
  file(READ "${INPUT}" text)
endif()
# Lines that end in CR LF already keep a single CR.
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${OUTPUT}" "${text}")
