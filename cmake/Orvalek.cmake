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

# The programs that drive screens: the desk order screen's, the shell's, the registers', the
# products' and the program-wide walks (every registered screen opened and closed, the demo walks).
set(ORV_PASTAS_TELAS src/sales src/products src/registrations src/shell src/app
    CACHE STRING "Folders whose test programs form the sanitizer gate (label \"telas\")")

function(orv_add_test name)
    # TIMEOUT: seconds each discovered test may take (default 120), for programs whose tests
    # render and read back whole documents and slow down most on a loaded two-core machine.
    cmake_parse_arguments(ARG "DB" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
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
            PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${ARG_TIMEOUT} ${rotulo}
            DISCOVERY_TIMEOUT 60)
    endif()
endfunction()

function(orv_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# Programs whose own sources declare no Qt meta-object (most test and benchmark programs) skip the
# moc step: it scans, writes and compiles a file per program for nothing. A source counts when it
# or the header of the same name declares one, or it includes a moc output.
function(orv_automoc_so_onde_precisa dir)
    get_property(alvos DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(alvo IN LISTS alvos)
        get_target_property(tipo ${alvo} TYPE)
        if(NOT tipo STREQUAL "EXECUTABLE")
            continue()
        endif()
        get_target_property(fontes ${alvo} SOURCES)
        get_target_property(pasta_alvo ${alvo} SOURCE_DIR)
        set(precisa OFF)
        foreach(fonte IN LISTS fontes)
            get_filename_component(caminho ${fonte} ABSOLUTE BASE_DIR ${pasta_alvo})
            get_filename_component(pasta ${caminho} DIRECTORY)
            get_filename_component(nome ${caminho} NAME_WE)
            foreach(arquivo ${caminho} ${pasta}/${nome}.h ${pasta}/${nome}_p.h)
                if(EXISTS ${arquivo} AND NOT IS_DIRECTORY ${arquivo})
                    file(STRINGS ${arquivo} achados
                        REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|#include[ \t]*[\"<](moc_|[^\">]*\\.moc[\">])")
                    if(achados)
                        set(precisa ON)
                        break()
                    endif()
                endif()
            endforeach()
            if(precisa)
                break()
            endif()
        endforeach()
        if(NOT precisa)
            set_target_properties(${alvo} PROPERTIES AUTOMOC OFF)
        endif()
    endforeach()
    get_property(subpastas DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subpasta IN LISTS subpastas)
        orv_automoc_so_onde_precisa(${subpasta})
    endforeach()
endfunction()
