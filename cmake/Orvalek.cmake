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

# Programs and libraries whose own sources declare no Qt meta-object (most test and benchmark
# programs, the libraries without screens) skip the moc step: it scans, writes and compiles a file
# per target for nothing. A source counts when it or the header of the same name declares one, or
# it includes a moc output (the same files the moc step itself would look at).
function(orv_automoc_so_onde_precisa dir)
    get_property(alvos DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(alvo IN LISTS alvos)
        get_target_property(tipo ${alvo} TYPE)
        if(NOT tipo MATCHES "^(EXECUTABLE|STATIC_LIBRARY)$")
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

# Precompiled headers. Most of a unity batch's compile is parsing the Qt, standard library and
# GoogleTest headers every batch includes: they are compiled once into a precompiled header that
# every target reuses (REUSE_FROM) instead of each batch parsing them again. GCC takes a precompiled
# header only where the macros defined when it was made are defined the same way: every target that
# uses Qt gets the same Qt module macros (they only choose what QtTest's headers bring), and there
# is one precompiled header per kind of target: libraries and programs, test programs and
# libraries (GoogleTest's and QtTest's macros), each also with Qt's emit keyword switched off
# (QT_NO_EMIT, which the NF-e model's users carry). Targets that do not use Qt compile as before. A header the precompiled one brings is visible to every
# source, so a missing #include shows only with -DORV_PCH=OFF.
set(ORV_PCH_QT
    <QApplication> <QByteArray> <QCoreApplication> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo>
    <QGridLayout> <QHBoxLayout> <QHash> <QLabel> <QLineEdit> <QList> <QMap> <QObject> <QPointer>
    <QRegularExpression> <QSet> <QString> <QStringList> <QVBoxLayout> <QVariant> <QWidget>)
set(ORV_PCH_DEFINICOES QT_CORE_LIB QT_GUI_LIB QT_WIDGETS_LIB QT_NETWORK_LIB QT_PRINTSUPPORT_LIB)
set(ORV_PCH_DEFINICOES_TESTES QT_TESTLIB_LIB GTEST_HAS_PTHREAD=1)
set(ORV_PCH_STD
    <algorithm> <cmath> <functional> <map> <memory> <optional> <stdexcept> <string> <tuple>
    <utility> <vector> <libpq-fe.h>)

# Sets <out> to the targets <target> links, directly or through the libraries it links.
function(orv_link_closure target out)
    get_property(pronto GLOBAL PROPERTY ORV_CLOSURE_${target} SET)
    if(pronto)
        get_property(fechamento GLOBAL PROPERTY ORV_CLOSURE_${target})
        set(${out} ${fechamento} PARENT_SCOPE)
        return()
    endif()
    set_property(GLOBAL PROPERTY ORV_CLOSURE_${target} "")
    get_target_property(importado ${target} IMPORTED)
    get_target_property(tipo ${target} TYPE)
    set(ligadas "")
    if(NOT importado AND NOT tipo STREQUAL "INTERFACE_LIBRARY")
        get_target_property(ligadas ${target} LINK_LIBRARIES)
    endif()
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    set(fechamento "")
    foreach(item IN LISTS ligadas interface)
        # $<LINK_ONLY:x> (a static library's private links) still brings x's usage requirements.
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
        if(NOT item OR item MATCHES "NOTFOUND$" OR NOT TARGET ${item})
            continue()
        endif()
        get_target_property(alias ${item} ALIASED_TARGET)
        if(alias)
            set(item ${alias})
        endif()
        orv_link_closure(${item} deles)
        list(APPEND fechamento ${item} ${deles})
    endforeach()
    list(REMOVE_DUPLICATES fechamento)
    set_property(GLOBAL PROPERTY ORV_CLOSURE_${target} "${fechamento}")
    set(${out} ${fechamento} PARENT_SCOPE)
endfunction()

# The macros a precompiled header of the kind is made and used with.
function(orv_pch_definicoes target testes sem_emit)
    target_compile_definitions(${target} PRIVATE ${ORV_PCH_DEFINICOES})
    if(testes)
        target_compile_definitions(${target} PRIVATE ${ORV_PCH_DEFINICOES_TESTES})
    endif()
    if(sem_emit)
        target_compile_definitions(${target} PRIVATE QT_NO_EMIT)
    endif()
endfunction()

# The host of one kind of precompiled header (an empty library that compiles it), made once.
function(orv_pch_host host testes sem_emit)
    if(TARGET ${host})
        return()
    endif()
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/orv_pch_vazio.cpp
        CONTENT "// The precompiled headers' host.\n")
    add_library(${host} STATIC ${CMAKE_BINARY_DIR}/orv_pch_vazio.cpp)
    set_target_properties(${host} PROPERTIES AUTOMOC OFF AUTORCC OFF UNITY_BUILD OFF)
    target_link_libraries(${host} PRIVATE Qt6::Widgets PostgreSQL::PostgreSQL)
    orv_pch_definicoes(${host} ${testes} ${sem_emit})
    set(cabecalhos ${ORV_PCH_QT} ${ORV_PCH_STD})
    if(testes)
        target_link_libraries(${host} PRIVATE GTest::gtest)
        list(APPEND cabecalhos <gtest/gtest.h>)
    endif()
    target_precompile_headers(${host} PRIVATE ${cabecalhos})
endfunction()

# Gives every library and program under <dir> the precompiled header of its kind.
function(orv_precompiled_headers dir)
    get_property(alvos DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(alvo IN LISTS alvos)
        get_target_property(tipo ${alvo} TYPE)
        if(NOT tipo MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR alvo MATCHES "^orv_pch")
            continue()
        endif()
        get_target_property(fontes ${alvo} SOURCES)
        list(FILTER fontes INCLUDE REGEX "\\.(cpp|cxx|cc)$")
        if(NOT fontes)
            continue()
        endif()
        orv_link_closure(${alvo} fechamento)
        get_target_property(ja ${alvo} PRECOMPILE_HEADERS_REUSE_FROM)
        if(ja OR NOT "Qt6::Core" IN_LIST fechamento)
            continue()
        endif()
        set(host orv_pch)
        set(testes OFF)
        if("GTest::gtest" IN_LIST fechamento OR "GTest::gmock" IN_LIST fechamento
                OR "Qt6::Test" IN_LIST fechamento)
            set(host ${host}_testes)
            set(testes ON)
        endif()
        set(sem_emit OFF)
        get_target_property(definicoes ${alvo} COMPILE_DEFINITIONS)
        foreach(item IN LISTS fechamento)
            get_target_property(deles ${item} INTERFACE_COMPILE_DEFINITIONS)
            list(APPEND definicoes ${deles})
        endforeach()
        if("QT_NO_EMIT" IN_LIST definicoes)
            set(host ${host}_sem_emit)
            set(sem_emit ON)
        endif()
        orv_pch_host(${host} ${testes} ${sem_emit})
        orv_pch_definicoes(${alvo} ${testes} ${sem_emit})
        target_precompile_headers(${alvo} REUSE_FROM ${host})
    endforeach()
    get_property(subpastas DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subpasta IN LISTS subpastas)
        orv_precompiled_headers(${subpasta})
    endforeach()
endfunction()
