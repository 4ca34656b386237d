# Writes the desktop entry SOURCE to OUTPUT with an absolute Exec for PROGRAM, so the menu entry
# works whether or not the folder of the links is on the desktop session's PATH.
#   cmake -DSOURCE=... -DOUTPUT=... -DPROGRAM=/abs/path/velmora -P desktop-entry.cmake
# The same file is included by the install rules with those variables set.
foreach(var SOURCE OUTPUT PROGRAM)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
        message(FATAL_ERROR "desktop-entry.cmake: ${var} is not set")
    endif()
endforeach()
if(NOT IS_ABSOLUTE "${PROGRAM}")
    message(FATAL_ERROR "desktop-entry.cmake: PROGRAM must be absolute: ${PROGRAM}")
endif()

# A path with a reserved character is quoted; inside the quotes ", `, $ and \ take a backslash.
# The value as a whole is then a string, so every backslash is doubled once more, and a % is
# doubled because Exec treats it as a field code.
set(exec "${PROGRAM}")
if(exec MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${exec}")
    set(exec "\"${exec}\"")
endif()
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
if(exec MATCHES "\n")
    message(FATAL_ERROR "desktop-entry.cmake: a line break cannot be written into Exec: ${PROGRAM}")
endif()

# Whole-text splicing: a CMake list would split the entry's lines at every ";" and "[".
file(READ "${SOURCE}" text)
string(FIND "${text}" "\nExec=" start)
if(start EQUAL -1)
    message(FATAL_ERROR "desktop-entry.cmake: ${SOURCE} has no Exec line")
endif()
math(EXPR start "${start} + 1")
string(SUBSTRING "${text}" 0 ${start} head)
string(SUBSTRING "${text}" ${start} -1 tail)
string(FIND "${tail}" "\n" end)
if(end EQUAL -1)
    set(tail "")
else()
    string(SUBSTRING "${tail}" ${end} -1 tail)
endif()
file(WRITE "${OUTPUT}" "${head}Exec=${exec}${tail}")
