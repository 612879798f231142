# Writes attendra.manifest into the installed program folder (PROGRAM_DIR, under the install
# prefix unless absolute, under DESTDIR when set): every entry under it,
# one a line, relative to it, a folder's path ending in "/". The updater replaces only a folder
# whose manifest lists all it holds (src/update/updater/ProgramFolder.h reads the same form).
if(NOT IS_ABSOLUTE "${PROGRAM_DIR}")
  set(PROGRAM_DIR "${CMAKE_INSTALL_PREFIX}/${PROGRAM_DIR}")
endif()
set(PROGRAM_DIR "$ENV{DESTDIR}${PROGRAM_DIR}")
message(STATUS "Writing: ${PROGRAM_DIR}/attendra.manifest")
file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${PROGRAM_DIR}" "${PROGRAM_DIR}/*")
list(REMOVE_ITEM entries attendra.manifest)
set(lines "")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${PROGRAM_DIR}/${entry}" AND NOT IS_SYMLINK "${PROGRAM_DIR}/${entry}")
    string(APPEND entry "/")
  endif()
  list(APPEND lines "${entry}")
endforeach()
list(SORT lines)
list(JOIN lines "\n" text)
if(NOT text STREQUAL "")
  string(APPEND text "\n")
endif()
file(WRITE "${PROGRAM_DIR}/attendra.manifest" "${text}")
