# Renders the manual pages into the user text of the Windows ZIP, whose
# readers have no man, at 80 columns, as plain text that Notepad shows as it
# is: first the short texts of START, which tell a Windows user how to start
# the programs, then the pages, each list in the order given (German first).
#
#   cmake -DGROFF=groff -DOUTPUT=LIESMICH.txt -DSTART=s.roff -DPAGES=a.1;b.1
#         -P liesmich.cmake
#
# A start is written with the man macros, as the pages are, so that it
# looks like them; the header and footer that its .TH gives it are dropped,
# since it is no page of the manual.
#
# UTF-8 with a byte order mark, since Notepad before Windows 10 1903 could
# take UTF-8 without one for the ANSI code page, and CR LF line ends, since
# Notepad before Windows 10 1809 shows no other line end.

cmake_minimum_required(VERSION 3.25)
set(text "")
foreach(page IN LISTS START PAGES)
  execute_process(
    COMMAND ${GROFF} -man -Tutf8 -K utf8 -P-cbou -rLL=78n -rLT=78n ${page}
    OUTPUT_VARIABLE rendered
    ERROR_VARIABLE complaints
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT complaints STREQUAL "")
    message(FATAL_ERROR "groff could not render ${page}: ${complaints}")
  endif()
  # Trailing blanks, the margins around a page and its header and footer,
  # are a terminal's page layout; in a file, one empty line between
  # paragraphs is enough, as man shows them, and two between pages.
  string(REGEX REPLACE "[ ]+\n" "\n" rendered "${rendered}")
  string(REGEX REPLACE "\n\n\n+" "\n\n" rendered "${rendered}")
  string(REGEX REPLACE "^\n+" "" rendered "${rendered}")
  string(REGEX REPLACE "\n+$" "\n" rendered "${rendered}")
  if(page IN_LIST START)
    string(REGEX REPLACE "^[^\n]*\n\n" "" rendered "${rendered}")
    string(REGEX REPLACE "\n\n[^\n]*\n$" "\n" rendered "${rendered}")
  endif()
  if(NOT text STREQUAL "")
    string(APPEND text "\n\n")
  endif()
  string(APPEND text "${rendered}")
endforeach()

# A groff that sets hyphens, minus signs and apostrophes as typographic
# characters would make a message or a command copied from the text differ
# from what the programs print and the consoles take.
foreach(pair "‐:-" "−:-" "’:'" "‘:'")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  string(REPLACE "${from}" "${to}" text "${text}")
endforeach()

string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 bom)
file(WRITE ${OUTPUT} "${bom}${text}")
