# Translation units that parse the same headers are compiled together.
#
# The C++ that qmlcachegen writes for each QML file parses the same Qt QML
# headers, which costs several seconds a file; the files of one module are
# compiled as a few translation units instead (each file keeps its code in a
# namespace of its own, so they can share one). Outside a Debug build the
# program's own sources (src/), the demo service (dev/) and the tests'
# support library are batched the same way, a few to a unit: a Debug build,
# where one file is edited and built again, keeps one unit a file.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)

option(VELMORA_QML_UNITY "Compile the generated QML code of a module in batches" ON)
set(VELMORA_QML_UNITY_BATCH 24 CACHE STRING "Generated QML files per translation unit")
set(_velmora_code_unity_default ON)
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(_velmora_code_unity_default OFF)
endif()
option(VELMORA_UNITY "Compile the sources of src/, dev/ and tests/support/ a few to a translation unit" ${_velmora_code_unity_default})
# A Debug folder that batches (a newcomer's, scripts/run) rebuilds a batch
# for each edit: smaller batches there.
set(_velmora_unity_batch_default 16)
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(_velmora_unity_batch_default 8)
endif()
set(VELMORA_UNITY_BATCH ${_velmora_unity_batch_default} CACHE STRING "Sources per translation unit")

# Puts the files in UNITY_GROUP <prefix>_<n>, batch files to a group.
function(_velmora_unity_groups target dir prefix batch)
  set(_index 0)
  foreach(_source IN LISTS ARGN)
    math(EXPR _group "${_index} / ${batch}")
    set_source_files_properties("${_source}" DIRECTORY "${dir}" TARGET_DIRECTORY ${target}
      PROPERTIES UNITY_GROUP "${prefix}_${_group}")
    math(EXPR _index "${_index} + 1")
  endforeach()
endfunction()

function(velmora_unity dir)
  velmora_targets_below("${dir}" _targets)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(_type STREQUAL "INTERFACE_LIBRARY" OR _type STREQUAL "UTILITY")
      continue()
    endif()
    # Qt's own parts of a QML module (its resources, the plugin's import
    # and the compiled QML) hold nothing for moc: a moc pass and an empty
    # compile each is all AUTOMOC would add to them.
    if(_target MATCHES "(_resources_[0-9]+|plugin_init|_qmlcache)$")
      set_target_properties(${_target} PROPERTIES AUTOMOC OFF AUTOUIC OFF)
    endif()
    # A target that sets up its own units (the test programs) keeps them.
    get_target_property(_own ${_target} UNITY_BUILD)
    if(_own)
      continue()
    endif()
    get_target_property(_sources ${_target} SOURCES)
    if(NOT _sources)
      continue()
    endif()
    get_target_property(_srcdir ${_target} SOURCE_DIR)
    get_target_property(_bindir ${_target} BINARY_DIR)
    set(_generated "")
    set(_code "")
    foreach(_source IN LISTS _sources)
      if(_source MATCHES "/\\.rcc/qmlcache/[^/]+_qml\\.cpp$" AND NOT _source MATCHES "_qmlcache_loader\\.cpp$")
        list(APPEND _generated "${_source}")
        continue()
      endif()
      if(NOT _source MATCHES "\\.cpp$" OR _source MATCHES "^\\$<")
        continue()
      endif()
      if(NOT IS_ABSOLUTE "${_source}")
        set(_source "${_srcdir}/${_source}")
      endif()
      get_source_file_property(_skip "${_source}" TARGET_DIRECTORY ${_target} SKIP_UNITY_BUILD_INCLUSION)
      if(_source MATCHES "^${CMAKE_SOURCE_DIR}/(src|dev|tests/support)/" AND _srcdir MATCHES "^${CMAKE_SOURCE_DIR}/(src|dev|tests/support)(/|$)" AND NOT _skip)
        list(APPEND _code "${_source}")
      endif()
    endforeach()
    set(_grouped FALSE)
    list(LENGTH _generated _count)
    if(VELMORA_QML_UNITY AND _count GREATER 1)
      _velmora_unity_groups(${_target} "${_bindir}" qmlcache ${VELMORA_QML_UNITY_BATCH} ${_generated})
      set(_grouped TRUE)
    endif()
    list(LENGTH _code _count)
    if(VELMORA_UNITY AND _count GREATER 1)
      _velmora_unity_groups(${_target} "${_srcdir}" code ${VELMORA_UNITY_BATCH} ${_code})
      set(_grouped TRUE)
      # GCC takes a batched source for a header and warns of each of its
      # classes that holds a type of the file's anonymous namespace, which is
      # right for a file that is compiled into one unit only.
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${_target} PRIVATE -Wno-subobject-linkage)
      endif()
    endif()
    if(_grouped)
      set_target_properties(${_target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    endif()
  endforeach()
endfunction()
