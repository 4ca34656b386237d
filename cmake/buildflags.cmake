# SPDX-License-Identifier: GPL-3.0-or-later
# The programs are built with the hardening Debian builds its packages with, as dpkg-buildflags
# gives it (stack protector, _FORTIFY_SOURCE, format checks, RELRO with immediate binding; PIE is
# the compiler's default): so the package made from any plain tree carries it, and the tests run
# the code that ships. The build type keeps deciding optimisation and debug information, and paths
# stay as they are (the tests find files through __FILE__). Not in the sanitized tree, whose
# instrumentation the fortified functions would bypass.
option(VELMORA_DEB_BUILDFLAGS "Build with the hardening flags of dpkg-buildflags" ON)
if(NOT VELMORA_DEB_BUILDFLAGS OR VELMORA_SANITIZE)
    return()
endif()
find_program(VELMORA_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT VELMORA_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "dpkg-buildflags is missing (apt-get install dpkg-dev), or configure with -DVELMORA_DEB_BUILDFLAGS=OFF")
endif()

set(velmora_compile_flags)
set(velmora_link_flags)
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${VELMORA_DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    foreach(flag ${flags})
        if(flag MATCHES "^-(O|g)" OR flag MATCHES "^-f(file|debug|macro)-prefix-map=")
            continue()
        elseif(flag MATCHES "^-D_FORTIFY_SOURCE")
            # The C library refuses it without optimisation, so a Debug tree goes without.
            list(APPEND velmora_compile_flags "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${flag}>")
        elseif(kind STREQUAL "LDFLAGS")
            list(APPEND velmora_link_flags ${flag})
        else()
            list(APPEND velmora_compile_flags ${flag})
        endif()
    endforeach()
endforeach()
add_compile_options(${velmora_compile_flags})
add_link_options(${velmora_link_flags})
