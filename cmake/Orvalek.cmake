# Helper functions shared by every folder's CMakeLists.txt.
#
#   orv_add_library(<target> SOURCES <files…> [DEPS <targets…>])
#       A static library; headers are included as "folder/File.h" relative to src/.
#
#   orv_add_test(<name> SOURCES <files…> LIBS <targets…> [DB] [TIMEOUT <s>] [DEPENDS <targets…>])
#       A group of GoogleTest cases linked with orv_testsupport (which brings main()). The groups
#       of one folder are linked into one program, the folder's test program (see
#       orv_programa_testes_da_pasta below); <name> stays a target that builds it.
#       DB marks a group that needs the database: it is registered as one ctest entry (one
#       process, one database copy) that requires the template fixture and runs just the group's
#       cases. The cases of groups without DB are registered one by one (gtest_discover_tests).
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

# Test programs. Most of a test source's compile is the headers it parses (Qt's, GoogleTest's,
# ours), paid once per unity batch, and most of a link is the libraries taken in, paid once per
# program: one program per folder pays both once for all the folder's groups, its sources compiled
# in unity batches across groups, so names private to a test file (anonymous namespaces, static
# functions) must be unique within the folder. Each group keeps its ctest entries and runs alone.
# The tests' own code is compiled without optimisation: the code under test is the libraries',
# built as the program users run; the tests' code only drives it, and optimising it took half of
# every test compile. -DORV_TESTES_OTIMIZADOS=ON compiles it with the build's flags.
option(ORV_TESTES_OTIMIZADOS "Compile the test programs' own sources with the build's optimisation"
    OFF)

function(orv_add_test name)
    # TIMEOUT: seconds each discovered test may take (default 120), for groups whose tests render
    # and read back whole documents and slow down most on a loaded two-core machine.
    # DEPENDS: targets to build before the folder's program (e.g. files its tests read).
    cmake_parse_arguments(ARG "DB" "TIMEOUT" "SOURCES;LIBS;DEPENDS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    set(fontes "")
    foreach(fonte IN LISTS ARG_SOURCES)
        get_filename_component(fonte ${fonte} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        list(APPEND fontes ${fonte})
    endforeach()
    # <name> stays a target: building it builds the folder's program, and sources or dependencies
    # added to it later (target_sources, add_dependencies) go to the group.
    add_custom_target(${name})
    set_target_properties(${name} PROPERTIES ORV_FONTES "${fontes}" ORV_LIBS "${ARG_LIBS}"
        ORV_DB "${ARG_DB}" ORV_TIMEOUT ${ARG_TIMEOUT} ORV_DEPENDS "${ARG_DEPENDS}")
    get_property(grupos DIRECTORY PROPERTY ORV_GRUPOS_TESTE)
    if(NOT grupos)
        cmake_language(DEFER CALL orv_programa_testes_da_pasta)
    endif()
    set_property(DIRECTORY APPEND PROPERTY ORV_GRUPOS_TESTE ${name})
endfunction()

# The gtest filter of a group's cases: a suite only this group has is taken whole (plain, typed and
# value-parameterised names), a suite shared with another group of the folder case by case.
function(orv_filtro_grupo out grupo)
    set(padroes "")
    get_target_property(suites ${grupo} ORV_SUITES)
    foreach(suite IN LISTS suites)
        get_property(donos DIRECTORY PROPERTY ORV_DONOS_SUITE_${suite})
        list(LENGTH donos n)
        if(n EQUAL 1)
            list(APPEND padroes "${suite}.*" "*/${suite}.*" "${suite}/*")
        else()
            get_target_property(casos ${grupo} ORV_CASOS_${suite})
            foreach(caso IN LISTS casos)
                list(APPEND padroes "${suite}.${caso}" "*/${suite}.${caso}/*" "${suite}/*.${caso}")
            endforeach()
        endif()
    endforeach()
    list(JOIN padroes ":" filtro)
    set(${out} "${filtro}" PARENT_SCOPE)
endfunction()

# Run at the end of a folder's CMakeLists.txt: the folder's test program and its ctest entries.
function(orv_programa_testes_da_pasta)
    get_property(grupos DIRECTORY PROPERTY ORV_GRUPOS_TESTE)
    file(RELATIVE_PATH pasta ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "^src/" "" programa "${pasta}")
    string(REPLACE "/" "_" programa "testes_${programa}")
    set(fontes "")
    set(libs "")
    set(dependencias "")
    set(timeout 0)
    foreach(grupo IN LISTS grupos)
        get_target_property(deles ${grupo} ORV_FONTES)
        get_target_property(acrescentadas ${grupo} SOURCES)
        if(acrescentadas)
            list(APPEND deles ${acrescentadas})
        endif()
        list(APPEND fontes ${deles})
        get_target_property(item ${grupo} ORV_LIBS)
        list(APPEND libs ${item})
        get_target_property(item ${grupo} ORV_DEPENDS)
        list(APPEND dependencias ${item})
        get_target_property(item ${grupo} MANUALLY_ADDED_DEPENDENCIES)
        if(item)
            list(APPEND dependencias ${item})
        endif()
        get_target_property(db ${grupo} ORV_DB)
        if(NOT db)
            get_target_property(item ${grupo} ORV_TIMEOUT)
            if(item GREATER timeout)
                set(timeout ${item})
            endif()
        endif()
        # The group's suites and cases, read from its sources (a typed suite whose cases live in a
        # header counts by its instantiation's prefix, which starts its tests' names).
        set(suites "")
        foreach(fonte IN LISTS deles)
            if(NOT fonte MATCHES "\\.(cpp|cxx|cc)$")
                continue()
            endif()
            file(STRINGS ${fonte} linhas
                REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|INSTANTIATE_TYPED_TEST_SUITE_P)\\([ \t]*[A-Za-z0-9_]+[ \t]*,[ \t]*[A-Za-z0-9_]+")
            foreach(linha IN LISTS linhas)
                string(REGEX MATCH "\\([ \t]*([A-Za-z0-9_]+)[ \t]*,[ \t]*([A-Za-z0-9_]+)" _ "${linha}")
                set(suite ${CMAKE_MATCH_1})
                set(caso ${CMAKE_MATCH_2})
                if(NOT suite IN_LIST suites)
                    list(APPEND suites ${suite})
                    set_property(DIRECTORY APPEND PROPERTY ORV_DONOS_SUITE_${suite} ${grupo})
                endif()
                set_property(TARGET ${grupo} APPEND PROPERTY ORV_CASOS_${suite} ${caso})
            endforeach()
        endforeach()
        if(NOT suites)
            message(FATAL_ERROR "orv_add_test(${grupo}): no test case found in its sources")
        endif()
        set_target_properties(${grupo} PROPERTIES ORV_SUITES "${suites}")
    endforeach()
    list(REMOVE_DUPLICATES fontes)
    list(REMOVE_DUPLICATES libs)
    add_executable(${programa} ${fontes})
    target_link_libraries(${programa} PRIVATE ${libs} orv_testsupport)
    if(dependencias)
        list(REMOVE_DUPLICATES dependencias)
        add_dependencies(${programa} ${dependencias})
    endif()
    if(NOT ORV_TESTES_OTIMIZADOS)
        target_compile_options(${programa} PRIVATE -O0)
    endif()
    set(rotulo "")
    foreach(pasta_telas IN LISTS ORV_PASTAS_TELAS)
        if(pasta STREQUAL pasta_telas OR pasta MATCHES "^${pasta_telas}/")
            set(rotulo LABELS telas)
            set_property(GLOBAL APPEND PROPERTY ORV_TESTES_TELAS ${programa})
        endif()
    endforeach()
    set(filtro_sem_banco "")
    foreach(grupo IN LISTS grupos)
        add_dependencies(${grupo} ${programa})
        orv_filtro_grupo(filtro ${grupo})
        get_target_property(db ${grupo} ORV_DB)
        if(db)
            add_test(NAME ${grupo} COMMAND ${programa} "--gtest_filter=${filtro}")
            set_tests_properties(${grupo} PROPERTIES FIXTURES_REQUIRED orvalek_db
                ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600 ${rotulo})
        else()
            list(APPEND filtro_sem_banco "${filtro}")
        endif()
    endforeach()
    if(filtro_sem_banco)
        list(JOIN filtro_sem_banco ":" filtro)
        gtest_discover_tests(${programa} TEST_FILTER "${filtro}"
            PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT ${timeout} ${rotulo}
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
