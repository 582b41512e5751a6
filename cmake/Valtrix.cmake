# Ninja's automoc step of CMake 3.25 does not notice a header added to a globbed folder, so a new
# Q_OBJECT header would link without its moc code. Forget the step's stamp whenever the list changes.
function(valtrix_refresh_autogen name sources)
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_sources.txt)
    string(JOIN "\n" current ${sources})
    set(previous "")
    if(EXISTS ${list_file})
        file(READ ${list_file} previous)
    endif()
    if(NOT previous STREQUAL current)
        file(WRITE ${list_file} "${current}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp)
    endif()
endfunction()

# Precompiled headers: the Qt and standard headers most units include, compiled once per kind of
# target (Qt Core only, or Qt Widgets) and reused by every target of that kind. GCC refuses a
# precompiled header when a macro its headers test (QT_TESTLIB_LIB, QT_NETWORK_LIB in <QTest>) is
# defined differently in the unit, so only headers that test none of them belong here.
option(VALTRIX_PCH "Use precompiled headers" ON)
set(VALTRIX_PCH_CORE
    <QString> <QStringList> <QVariant> <QList> <QHash> <QMap> <QByteArray> <QDate> <QDateTime>
    <QObject> <QPointer> <QFile> <QFileInfo> <QDir> <QRegularExpression> <QTimer> <QScopeGuard>
    <QCoreApplication> <QTemporaryDir> <functional> <memory> <optional> <string> <vector> <exception>
    <cmath>)
set(VALTRIX_PCH_GUI ${VALTRIX_PCH_CORE}
    <QWidget> <QApplication> <QLabel> <QLineEdit> <QPushButton> <QBoxLayout> <QGridLayout> <QAction>
    <QKeyEvent> <QTabWidget> <QGroupBox> <QComboBox> <QDialog> <QFrame> <QHeaderView> <QToolButton>
    <QPlainTextEdit> <QTableView> <QMenu> <QPainter> <QPixmap> <QScreen> <QMessageBox>)

function(valtrix_add_pch_targets)
    if(NOT VALTRIX_PCH)
        return()
    endif()
    set(stub ${CMAKE_BINARY_DIR}/valtrix_pch.cpp)
    file(WRITE ${stub} "// holds the precompiled headers\n")
    foreach(kind core gui)
        string(TOUPPER ${kind} upper)
        add_library(valtrix_pch_${kind} STATIC ${stub})
        target_precompile_headers(valtrix_pch_${kind} PRIVATE ${VALTRIX_PCH_${upper}})
    endforeach()
    target_link_libraries(valtrix_pch_core PRIVATE Qt6::Core)
    target_link_libraries(valtrix_pch_gui PRIVATE Qt6::Widgets)
endfunction()

# valtrix_use_pch(TARGET core|gui)
function(valtrix_use_pch name kind)
    if(VALTRIX_PCH)
        target_precompile_headers(${name} REUSE_FROM valtrix_pch_${kind})
    endif()
endfunction()

# valtrix_library(NAME DIRS dir... LIBS lib... [PCH core|gui])
# A static library made of every .cpp/.h in the given folders.
function(valtrix_library name)
    cmake_parse_arguments(ARG "" "PCH" "DIRS;LIBS;EXCLUDE" ${ARGN})
    if(NOT ARG_PCH)
        set(ARG_PCH gui)
    endif()
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
            ${dir}/*.cpp ${dir}/*.h ${dir}/*.c ${dir}/*.qrc)
        list(APPEND sources ${found})
    endforeach()
    foreach(ex IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${ex}")
    endforeach()
    if(NOT sources)
        set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
        file(WRITE ${stub} "// empty until the folder has sources\n")
        list(APPEND sources ${stub})
    endif()
    add_library(${name} STATIC ${sources})
    valtrix_refresh_autogen(${name} "${sources}")
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    valtrix_use_pch(${name} ${ARG_PCH})
endfunction()

# valtrix_test(NAME DIRS dir... LIBS lib... [GUI] [SKIPPABLE class...])
# One QtTest executable per test folder: every .cpp in it, with the shared main that runs every
# test class registered through VALTRIX_TEST (tests/testlib/TestMain.h). SKIPPABLE classes need what
# a machine may lack (a real SQL Server): each runs as a test of its own that ctest reports as
# skipped when it skips for want of one, so a skip never passes for a success.
function(valtrix_test name)
    cmake_parse_arguments(ARG "GUI" "TIMEOUT" "DIRS;LIBS;SKIPPABLE" ${ARGN})
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.qrc)
        list(APPEND sources ${found})
    endforeach()
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    valtrix_refresh_autogen(${name} "${sources}")
    target_link_libraries(${name} PRIVATE valtrix_testlib ${ARG_LIBS})
    valtrix_use_pch(${name} gui)
    set(args)
    if(ARG_SKIPPABLE)
        string(JOIN "," except ${ARG_SKIPPABLE})
        set(args -except ${except})
    endif()
    add_test(NAME ${name} COMMAND ${name} ${args})
    # A crashing test must end: Qt's stack dump attaches gdb, which can keep it alive past any limit.
    set(env "VALTRIX_DATABASE_DIR=${VALTRIX_DATABASE_DIR}" "QT_QPA_PLATFORM=offscreen"
        "QTEST_DISABLE_STACK_DUMP=1")
    if(ARG_GUI)
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 900)
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${ARG_TIMEOUT})
    foreach(class IN LISTS ARG_SKIPPABLE)
        add_test(NAME ${name}_${class} COMMAND ${name} -class ${class})
        set_tests_properties(${name}_${class} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${ARG_TIMEOUT}
            SKIP_REGULAR_EXPRESSION "SKIP +: ${class}::[A-Za-z_]+\\(\\) VALTRIX_TEST_MSSQL not set")
    endforeach()
endfunction()
