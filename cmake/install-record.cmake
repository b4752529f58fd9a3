# Run by the install, through install(CODE), so that uninstall.cmake can
# later remove this install and nothing else.  install_manifest.txt cannot
# tell it: it lies in the build tree, leaves out a DESTDIR, and the next
# install anywhere overwrites it.  So the install writes a record of its own
# beside uninstall.cmake: its files, and the folders it made, each as a path
# relative to the record's folder, so that it holds with a DESTDIR too.
#
# With RECORD_STEP "before", ahead of every file, it notes which of the
# folders in RECORD_FOLDERS (relative to the prefix) and above them are
# missing; with "after", past the last file, it writes the record into
# RECORD_DIR (relative to the prefix).  An earlier record there is of an
# earlier install at the same place, whose files and folders stay this
# install's to remove.

# The install script sets no policies; this one is written for today's.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)
# A relative prefix is one in the current folder, as for the install.
set(_record_root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
cmake_path(ABSOLUTE_PATH _record_root NORMALIZE)
set(_record_dir "${_record_root}/${RECORD_DIR}")
set(_record "${_record_dir}/installed.txt")

if(RECORD_STEP STREQUAL "before")
  set(_record_made)
  set(_record_earlier)
  foreach(folder IN LISTS RECORD_FOLDERS)
    cmake_path(SET path NORMALIZE "${_record_root}/${folder}")
    while(NOT EXISTS "${path}")
      list(APPEND _record_made "${path}")
      cmake_path(GET path PARENT_PATH parent)
      if(parent STREQUAL path)
        break()
      endif()
      set(path "${parent}")
    endwhile()
  endforeach()
  if(EXISTS "${_record}")
    file(STRINGS "${_record}" lines)
    foreach(line IN LISTS lines)
      if(line MATCHES "^(file|folder) (.*)$")
        set(kind ${CMAKE_MATCH_1})
        cmake_path(SET path NORMALIZE "${_record_dir}/${CMAKE_MATCH_2}")
        string(REGEX REPLACE "(.)/+$" "\\1" path "${path}")
        if(kind STREQUAL "folder" AND IS_DIRECTORY "${path}")
          list(APPEND _record_made "${path}")
        elseif(kind STREQUAL "file")
          list(APPEND _record_earlier "${path}")
        endif()
      endif()
    endforeach()
  endif()
elseif(RECORD_STEP STREQUAL "after")
  set(files)
  foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    list(APPEND files "$ENV{DESTDIR}${file}")
  endforeach()
  foreach(file IN LISTS _record_earlier)
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
      list(APPEND files "${file}")
    endif()
  endforeach()
  list(APPEND files "${_record}")
  list(REMOVE_DUPLICATES files)
  list(REMOVE_DUPLICATES _record_made)
  set(text "")
  foreach(kind IN ITEMS file folder)
    if(kind STREQUAL "file")
      set(paths ${files})
    else()
      set(paths ${_record_made})
    endif()
    foreach(path IN LISTS paths)
      file(RELATIVE_PATH relative "${_record_dir}" "${path}")
      string(REGEX REPLACE "(.)/+$" "\\1" relative "${relative}")
      if(relative STREQUAL "")
        set(relative .)
      endif()
      string(APPEND text "${kind} ${relative}\n")
    endforeach()
  endforeach()
  message(STATUS "Installing: ${_record}")
  file(WRITE "${_record}" "${text}")
  # install_manifest.txt lists it too, as it lists every file the install
  # wrote.
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES
       "${CMAKE_INSTALL_PREFIX}/${RECORD_DIR}/installed.txt")
endif()
cmake_policy(POP)
