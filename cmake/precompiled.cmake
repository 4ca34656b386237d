# SPDX-License-Identifier: GPL-3.0-or-later
# Precompiled headers. Most of each file's compile time is spent parsing Qt's headers, so three
# shared headers are compiled once each and reused by every target of the same kind:
#   core     targets that link Qt Core only (store, access, report, import, the tool)
#   widgets  targets that link Qt Widgets (ui, journal, app, the program)
#   tests    the test programs and their support libraries (Qt Test and Widgets)
# A reused header is only valid where the compiler sees the same Qt macros, so each kind has a host
# target linking exactly what its users link; the compiler refuses a mismatch (-Winvalid-pch under
# -Werror), so a target filed under the wrong kind fails to build rather than silently slowing down.
option(VELMORA_PCH "Precompile the Qt headers shared by most files" ON)

set(VELMORA_PCH_DIR ${CMAKE_CURRENT_LIST_DIR}/precompiled)

# Qt Test defines the test's own source and build folders on every target that links it; those differ
# between tests and would make one precompiled header per test. The tests never look files up through
# them, so they link Qt Test without its definitions and get only the library's own macro.
add_library(velmora_qttest INTERFACE)
target_link_libraries(velmora_qttest INTERFACE $<LINK_ONLY:Qt6::Test> Qt6::Widgets)
target_include_directories(velmora_qttest SYSTEM INTERFACE $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(velmora_qttest INTERFACE QT_TESTLIB_LIB)
# The test programs' own code is built for a quick build, not for speed: what they test, the layers,
# keeps the optimisation that ships. -Og takes a third off a test file's build, the part the
# precompiled header cannot save. Everything of the tests kind links this, so its header is built
# with the same level, as GCC requires.
target_compile_options(velmora_qttest INTERFACE $<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-Og>)

function(velmora_pch_host kind)
    set(host velmora_pch_${kind})
    if(TARGET ${host})
        return()
    endif()
    set(source ${CMAKE_BINARY_DIR}/velmora_pch_${kind}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// Host of the ${kind} precompiled header.\n")
    add_library(${host} OBJECT ${source})
    if(kind STREQUAL "core")
        target_link_libraries(${host} PRIVATE Qt6::Core velmora_warnings)
    elseif(kind STREQUAL "widgets")
        target_link_libraries(${host} PRIVATE Qt6::Widgets velmora_warnings)
    else()
        target_link_libraries(${host} PRIVATE velmora_qttest velmora_warnings)
    endif()
    target_precompile_headers(${host} PRIVATE ${VELMORA_PCH_DIR}/${kind}.h)
endfunction()

# velmora_precompile(TARGET core|widgets|tests)
# A layer's files are also compiled a few at a time as one (a unity build): the header is then
# loaded, and the Qt code the files share generated, once per batch instead of once per file. That
# took two thirds off the layers' build. A test is one file and gains nothing.
function(velmora_precompile target kind)
    if(NOT kind STREQUAL "tests")
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    endif()
    if(NOT VELMORA_PCH)
        return()
    endif()
    velmora_pch_host(${kind})
    target_precompile_headers(${target} REUSE_FROM velmora_pch_${kind})
endfunction()
