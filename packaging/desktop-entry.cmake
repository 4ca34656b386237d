# SPDX-License-Identifier: GPL-3.0-or-later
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
function(quote_exec path out)
    set(exec "${path}")
    if(exec MATCHES "[ \t\"'\\\\><~|&;$*?#()`]")
        string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${exec}")
        set(exec "\"${exec}\"")
    endif()
    string(REPLACE "\\" "\\\\" exec "${exec}")
    string(REPLACE "%" "%%" exec "${exec}")
    if(exec MATCHES "\n")
        message(FATAL_ERROR "desktop-entry.cmake: a line break cannot be written into Exec: ${path}")
    endif()
    set(${out} "${exec}" PARENT_SCOPE)
endfunction()

# Every Exec line (the entry's and its actions') starts with the name of one of our programs,
# which lie together in PROGRAM's folder: the name becomes that absolute path, the words after it stay.
get_filename_component(folder "${PROGRAM}" DIRECTORY)
# Whole-text splicing: a CMake list would split the entry's lines at every ";" and "[".
file(READ "${SOURCE}" rest)
set(text "")
set(found OFF)
set(more ON) # a variable: a script run with -P sets no policy, and while(TRUE) there warns
while(more)
    string(FIND "${rest}" "\nExec=" start)
    if(start EQUAL -1)
        break()
    endif()
    set(found ON)
    math(EXPR start "${start} + 6")
    string(SUBSTRING "${rest}" 0 ${start} head)
    string(SUBSTRING "${rest}" ${start} -1 rest)
    string(FIND "${rest}" "\n" end)
    if(end EQUAL -1)
        set(line "${rest}")
        set(rest "")
    else()
        string(SUBSTRING "${rest}" 0 ${end} line)
        string(SUBSTRING "${rest}" ${end} -1 rest)
    endif()
    string(FIND "${line}" " " space)
    if(space EQUAL -1)
        set(name "${line}")
        set(words "")
    else()
        string(SUBSTRING "${line}" 0 ${space} name)
        string(SUBSTRING "${line}" ${space} -1 words)
    endif()
    if(name STREQUAL "" OR name MATCHES "[/\"\\\\]")
        message(FATAL_ERROR "desktop-entry.cmake: Exec must start with a program's plain name: ${line}")
    endif()
    quote_exec("${folder}/${name}" exec)
    string(APPEND text "${head}${exec}${words}")
endwhile()
if(NOT found)
    message(FATAL_ERROR "desktop-entry.cmake: ${SOURCE} has no Exec line")
endif()
file(WRITE "${OUTPUT}" "${text}${rest}")
