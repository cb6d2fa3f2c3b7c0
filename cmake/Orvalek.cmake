# Helper functions shared by every folder's CMakeLists.txt.
#
#   orv_add_library(<target> SOURCES <files…> [DEPS <targets…>])
#       A static library; headers are included as "folder/File.h" relative to src/.
#
#   orv_add_test(<name> SOURCES <files…> LIBS <targets…> [DB])
#       A GoogleTest program linked with orv_testsupport (which brings main()).
#       DB marks a program that needs the database: it is registered as one ctest
#       entry (one process, one database copy) that requires the template fixture.
#       Programs without DB are registered per test case with gtest_discover_tests.
#       Programs of the folders in ORV_PASTAS_TELAS carry the ctest label "telas" and are
#       built by the target orv_testes_telas: the sanitizer gate (scripts/test
#       --sanitize-gate) builds and runs just those.

set(ORV_SRC_ROOT ${CMAKE_SOURCE_DIR}/src)

function(orv_add_library target)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${ORV_SRC_ROOT})
    if(ARG_DEPS)
        target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    endif()
endfunction()

# The desk order screen's programs and the program-wide walks (every registered screen opened and
# closed, the demo walks): what CI's sanitizer gate has time for on a small machine.
set(ORV_PASTAS_TELAS src/sales src/app
    CACHE STRING "Folders whose test programs form the sanitizer gate (label \"telas\")")

function(orv_add_test name)
    cmake_parse_arguments(ARG "DB" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} orv_testsupport)
    set(rotulo "")
    file(RELATIVE_PATH pasta ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    foreach(pasta_telas IN LISTS ORV_PASTAS_TELAS)
        if(pasta STREQUAL pasta_telas OR pasta MATCHES "^${pasta_telas}/")
            set(rotulo LABELS telas)
            set_property(GLOBAL APPEND PROPERTY ORV_TESTES_TELAS ${name})
        endif()
    endforeach()
    if(ARG_DB)
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED orvalek_db
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600 ${rotulo})
    else()
        gtest_discover_tests(${name}
            PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120 ${rotulo}
            DISCOVERY_TIMEOUT 60)
    endif()
endfunction()

function(orv_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
