# Removes the install that put this file here (cmake -P FILE): the files
# that the record beside it lists, and then the folders that the install
# made, those that are empty.  What the install did not write stays, and
# so does a folder that it did not make or that holds something else.  The
# paths are relative to this folder and are resolved as written, not
# through symbolic links, as the install wrote them.
cmake_minimum_required(VERSION 3.25)
set(here "${CMAKE_CURRENT_LIST_DIR}")
set(record "${here}/installed.txt")
if(NOT EXISTS "${record}")
  message(FATAL_ERROR "${record} is missing, so it is not known what the "
                      "install put there: nothing was removed")
endif()
file(STRINGS "${record}" lines)
set(files)
set(folders)
foreach(line IN LISTS lines)
  if(line MATCHES "^(file|folder) (.*)$")
    set(kind ${CMAKE_MATCH_1})
    cmake_path(SET path NORMALIZE "${here}/${CMAKE_MATCH_2}")
    string(REGEX REPLACE "(.)/+$" "\\1" path "${path}")
    list(APPEND ${kind}s "${path}")
  else()
    message(FATAL_ERROR "${record} holds a line that is neither a file nor "
                        "a folder, \"${line}\": nothing was removed")
  endif()
endforeach()

# This file and the record go last, so that a removal cut short can be
# run again.
list(REMOVE_ITEM files "${CMAKE_CURRENT_LIST_FILE}" "${record}")
list(APPEND files "${CMAKE_CURRENT_LIST_FILE}" "${record}")
foreach(file IN LISTS files)
  if(IS_SYMLINK "${file}" OR (EXISTS "${file}" AND NOT IS_DIRECTORY "${file}"))
    message(STATUS "Removing: ${file}")
    file(REMOVE "${file}")
  endif()
endforeach()

# A folder sorts before everything in it, so in reverse order each folder
# comes after what it holds.  rmdir removes only an empty one.
list(SORT folders)
list(REVERSE folders)
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    execute_process(COMMAND rmdir "${folder}" RESULT_VARIABLE status
                    OUTPUT_QUIET ERROR_QUIET)
    if(status EQUAL 0)
      message(STATUS "Removing: ${folder}/")
    endif()
  endif()
endforeach()
