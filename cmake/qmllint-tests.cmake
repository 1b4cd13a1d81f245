# Runs qmllint over the QML files of the tests (tests/**/*.qml), found when
# the lint runs rather than when CMake configures: a file added to a Qt Quick
# test's folder is linted at once, and no configure-time glob makes every
# build check the folders first.
#   cmake -DQMLLINT=<qmllint> -DSOURCE_DIR=<tree> -DIMPORTS=<dir;dir;...> -P qmllint-tests.cmake
foreach(_var QMLLINT SOURCE_DIR IMPORTS)
  if(NOT DEFINED ${_var})
    message(FATAL_ERROR "qmllint-tests.cmake needs -D${_var}=...")
  endif()
endforeach()

file(GLOB_RECURSE _files RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/tests/*.qml")
if(NOT _files)
  return()
endif()
list(SORT _files)
set(_imports "")
foreach(_dir IN LISTS IMPORTS)
  list(APPEND _imports -I "${_dir}")
endforeach()
execute_process(
  COMMAND "${QMLLINT}" --bare ${_imports} ${_files}
  WORKING_DIRECTORY "${SOURCE_DIR}"
  RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "qmllint found problems in the tests' QML files")
endif()
