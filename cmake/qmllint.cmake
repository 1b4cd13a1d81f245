# qmllint over every QML file: the <target>_qmllint target that
# qt_add_qml_module makes for each module, and velmora_tests_qmllint for the
# Qt Quick tests' files, all under all_qmllint. A warning fails them; the
# CTest test "qmllint" builds all_qmllint, so scripts/test and CI run it.

set(VELMORA_QML_SYSTEM_IMPORTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_QML}")
set(VELMORA_QMLLINT_IMPORTS "${CMAKE_BINARY_DIR}/qmllint-imports")

# Qt 6.4: Debian's Qt5Compat.GraphicalEffects ships its private module
# without the type description that its qmldir names, and qmllint warns about
# that at every import of the module. A copy of the private module with an
# empty description, found before the system's, stands in for lint only.
set(_private "${VELMORA_QML_SYSTEM_IMPORTS}/Qt5Compat/GraphicalEffects/private")
if(EXISTS "${_private}/qmldir" AND NOT EXISTS "${_private}/plugins.qmltypes")
  set(_shim "${VELMORA_QMLLINT_IMPORTS}/Qt5Compat/GraphicalEffects/private")
  file(STRINGS "${_private}/qmldir" _lines)
  set(_qmldir "")
  foreach(_line IN LISTS _lines)
    if(NOT _line MATCHES "^(plugin|optional|classname|linktarget|prefer) ")
      string(APPEND _qmldir "${_line}\n")
    endif()
  endforeach()
  file(GLOB _private_qml "${_private}/*.qml")
  file(COPY ${_private_qml} DESTINATION "${_shim}")
  file(CONFIGURE OUTPUT "${_shim}/qmldir" CONTENT "${_qmldir}")
  file(CONFIGURE OUTPUT "${_shim}/plugins.qmltypes" CONTENT "import QtQuick.tooling 1.2\nModule {}\n")
endif()

# Every QML module below the folder lints with the stand-in imports first.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
function(velmora_qmllint_use_imports folder)
  velmora_targets_below("${folder}" _targets)
  foreach(_target IN LISTS _targets)
    get_target_property(_uri ${_target} QT_QML_MODULE_URI)
    if(_uri)
      set_property(TARGET ${_target} APPEND PROPERTY QT_QML_IMPORT_PATH "${VELMORA_QMLLINT_IMPORTS}")
    endif()
  endforeach()
endfunction()

# The Qt Quick tests' QML files (tests/**/*.qml), which belong to no module,
# are found when the lint runs (cmake/qmllint-tests.cmake), so a new test
# file needs no list, and a build that lints nothing never looks for them.
function(velmora_qmllint_tests)
  add_custom_target(velmora_tests_qmllint
    COMMAND "${CMAKE_COMMAND}"
      "-DQMLLINT=$<TARGET_FILE:Qt6::qmllint>"
      "-DSOURCE_DIR=${CMAKE_SOURCE_DIR}"
      "-DIMPORTS=${VELMORA_QMLLINT_IMPORTS}$<SEMICOLON>${CMAKE_BINARY_DIR}/qml$<SEMICOLON>${VELMORA_QML_SYSTEM_IMPORTS}"
      -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/qmllint-tests.cmake"
    VERBATIM)
  add_dependencies(velmora_tests_qmllint all_qmltyperegistrations)
  add_dependencies(all_qmllint velmora_tests_qmllint)
endfunction()
