# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack on the staged package tree: the programs' folder gets the link to the shared journal.
# Absolute, since /usr and /var are separate trees.
file(GLOB staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/lib/velmora"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/usr/lib/velmora")
if(NOT staged)
    message(FATAL_ERROR "no usr/lib/velmora under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(folder ${staged})
    file(CREATE_LINK /var/lib/velmora/db.mdb ${folder}/db.mdb SYMBOLIC)
endforeach()
