# One precompiled header for the whole build: cmake/pch.h is compiled once,
# in the target velmora_pch, and every target that links the core (and so
# reaches the same headers) reuses it. A target whose flags make the compiled
# header unusable just parses the headers itself, so a mismatch costs time,
# never a failure.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)

option(VELMORA_PCH "Share one precompiled header across the build's targets" ON)

# Whether the target links velmora_core_base, directly or through the
# project's own targets.
function(_velmora_reaches_core target out)
  get_property(_seen GLOBAL PROPERTY _VELMORA_PCH_SEEN_${target} SET)
  if(_seen)
    get_property(_answer GLOBAL PROPERTY _VELMORA_PCH_SEEN_${target})
    set(${out} ${_answer} PARENT_SCOPE)
    return()
  endif()
  set_property(GLOBAL PROPERTY _VELMORA_PCH_SEEN_${target} FALSE)
  set(_answer FALSE)
  if(target STREQUAL "velmora_core_base")
    set(_answer TRUE)
  else()
    get_target_property(_links ${target} LINK_LIBRARIES)
    get_target_property(_type ${target} TYPE)
    if(_type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_links ${target} INTERFACE_LINK_LIBRARIES)
    endif()
    if(_links)
      foreach(_link IN LISTS _links)
        if(TARGET ${_link})
          get_target_property(_imported ${_link} IMPORTED)
          if(NOT _imported)
            _velmora_reaches_core(${_link} _found)
            if(_found)
              set(_answer TRUE)
              break()
            endif()
          endif()
        endif()
      endforeach()
    endif()
  endif()
  set_property(GLOBAL PROPERTY _VELMORA_PCH_SEEN_${target} ${_answer})
  set(${out} ${_answer} PARENT_SCOPE)
endfunction()


# A static library that compiles cmake/pch.h, for other targets to reuse.
function(_velmora_pch_target name)
  add_library(${name} STATIC "${CMAKE_SOURCE_DIR}/cmake/pch.cpp")
  # The usage requirements velmora_core_base passes on, without waiting for it.
  target_link_libraries(${name} PRIVATE Qt6::Core Qt6::Qml QCoro6::Core nlohmann_json::nlohmann_json)
  target_precompile_headers(${name} PRIVATE "${CMAKE_SOURCE_DIR}/cmake/pch.h")
endfunction()

# Gives every target below the folder that reaches the core the shared header.
function(velmora_share_pch dir)
  if(NOT VELMORA_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  _velmora_pch_target(velmora_pch)
  set(_unoptimised_made FALSE)
  velmora_targets_below("${dir}" _targets)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(NOT _type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$"
       OR _target MATCHES "^(velmora_pch|velmora_pch_O0|velmora_core_base)$")
      continue()
    endif()
    # Flags the compiled header cannot serve: libmpv's (-pthread) and an
    # optimisation level of the target's own, but for -O0 (the test
    # programs' own sources outside a Debug build), which has a compiled
    # header of its own.
    get_target_property(_links ${_target} LINK_LIBRARIES)
    get_target_property(_options ${_target} COMPILE_OPTIONS)
    if("PkgConfig::MPV" IN_LIST _links)
      continue()
    endif()
    set(_from velmora_pch)
    if(_options MATCHES "(^|;)-O0(;|$)" AND NOT _options MATCHES "(^|;)-O([1-3sg]?)(;|$)"
       AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
      if(NOT _unoptimised_made)
        _velmora_pch_target(velmora_pch_O0)
        target_compile_options(velmora_pch_O0 PRIVATE -O0)
        set(_unoptimised_made TRUE)
      endif()
      set(_from velmora_pch_O0)
    elseif(_options MATCHES "(^|;)-O[1-3sg]?(;|$)")
      continue()
    endif()
    _velmora_reaches_core(${_target} _reaches)
    if(_reaches)
      set_property(TARGET ${_target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM ${_from})
    endif()
  endforeach()
endfunction()
