# Writes one gcc response file per translation unit of src/ as a Windows
# build would compile it, for scripts/check-windows:
#
#   cmake -DSOURCE_DIR=<repo> -DBUILD_DIR=<host build> -DOUT_DIR=<folder> -P cmake/windows-syntax.cmake
#
# The flags come from the host build's compile_commands.json (its include
# folders hold the generated headers and moc files). Back-ends are chosen as
# src/platform/CMakeLists.txt chooses them for WIN32: posix/ is left out, and
# windows/ and the Win32 layer, which the host build does not compile, take
# the flags of the platform library plus what the Win32 layer adds.
cmake_minimum_required(VERSION 3.22)

foreach(var SOURCE_DIR BUILD_DIR OUT_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "windows-syntax: ${var} is not set")
  endif()
endforeach()

set(db "${BUILD_DIR}/compile_commands.json")
if(NOT EXISTS "${db}")
  message(FATAL_ERROR "windows-syntax: ${db} is missing; configure the build first")
endif()
# CMake writes one field a line, command before file; reading the lines is
# linear, where string(JSON) would parse the whole database for every field.
file(STRINGS "${db}" fields REGEX "^  \"(command|file)\": \"")

# Headers of /usr/include that the sources use, seen through a folder of
# their own: the whole of /usr/include would put glibc before mingw-w64.
set(shim "${OUT_DIR}/include")
file(MAKE_DIRECTORY "${shim}")
foreach(entry nlohmann sodium sodium.h mpv)
  if(EXISTS "/usr/include/${entry}" AND NOT EXISTS "${shim}/${entry}")
    file(CREATE_LINK "/usr/include/${entry}" "${shim}/${entry}" SYMBOLIC)
  endif()
endforeach()

# The compiler's arguments for a command of the database, without the
# compiler, the output, the input and what only the host needs.
function(windows_flags command out)
  separate_arguments(args UNIX_COMMAND "${command}")
  list(POP_FRONT args)
  set(kept)
  set(skip_next FALSE)
  foreach(arg IN LISTS args)
    if(skip_next)
      set(skip_next FALSE)
      continue()
    endif()
    if(arg STREQUAL "-o" OR arg STREQUAL "-c" OR arg STREQUAL "-MF" OR arg STREQUAL "-MT" OR arg STREQUAL "-MQ")
      set(skip_next TRUE)
      continue()
    endif()
    if(arg MATCHES "^-(fPIC|fPIE|g|MD|MMD|O[0-3s]?)$")
      continue()
    endif()
    # Linux's platform definitions (qplatformdefs.h), with the flag before them.
    if(arg MATCHES "/mkspecs/")
      list(GET kept -1 before)
      if(before STREQUAL "-isystem" OR before STREQUAL "-I")
        list(POP_BACK kept)
      endif()
      continue()
    endif()
    list(APPEND kept "${arg}")
  endforeach()
  set(${out} "${kept}" PARENT_SCOPE)
endfunction()

# A JSON string's text: the quotes and backslashes it escapes.
string(ASCII 1 marker)
function(json_text value out)
  string(REPLACE "\\\\" "${marker}" value "${value}")
  string(REPLACE "\\\"" "\"" value "${value}")
  string(REPLACE "${marker}" "\\" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

set(platform_flags)
set(command "")
foreach(field IN LISTS fields)
  if(field MATCHES "^  \"command\": \"(.*)\",?$")
    json_text("${CMAKE_MATCH_1}" command)
    continue()
  endif()
  if(NOT field MATCHES "^  \"file\": \"(.*)\",?$")
    continue()
  endif()
  json_text("${CMAKE_MATCH_1}" file)
  file(TO_CMAKE_PATH "${file}" file)
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
  if(NOT rel MATCHES "^src/")
    continue()
  endif()
  windows_flags("${command}" flags)
  string(MAKE_C_IDENTIFIER "${rel}" key)
  set(flags_${key} "${flags}")
  if(rel STREQUAL "src/platform/platform.cpp")
    set(platform_flags "${flags}")
  endif()
endforeach()
if(NOT platform_flags)
  message(FATAL_ERROR "windows-syntax: src/platform/platform.cpp is not in ${db}")
endif()

# What velmora_win32 gives the platform library on Windows.
set(win32_flags "-I${SOURCE_DIR}/src/platform/win32" -DUNICODE -D_UNICODE -DWIN32_LEAN_AND_MEAN -DNOMINMAX
  -D_WIN32_WINNT=0x0601)

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/src/*.cpp")
list(SORT sources)
set(n 0)
set(listing)
foreach(rel IN LISTS sources)
  if(rel MATCHES "^src/platform/posix/")
    continue()
  endif()
  string(MAKE_C_IDENTIFIER "${rel}" key)
  if(DEFINED flags_${key})
    set(flags "${flags_${key}}")
  elseif(rel MATCHES "^src/platform/")
    set(flags "${platform_flags}")
  else()
    message(FATAL_ERROR "windows-syntax: ${rel} is not built here, so its flags are unknown")
  endif()
  if(rel MATCHES "^src/platform/")
    list(APPEND flags ${win32_flags})
  endif()
  list(APPEND flags "-isystem" "${shim}" "-fsyntax-only" "${SOURCE_DIR}/${rel}")
  set(text "")
  foreach(arg IN LISTS flags)
    string(REPLACE "\\" "\\\\" arg "${arg}")
    string(REPLACE "\"" "\\\"" arg "${arg}")
    string(APPEND text "\"${arg}\"\n")
  endforeach()
  math(EXPR n "${n} + 1")
  file(WRITE "${OUT_DIR}/${n}.rsp" "${text}")
  string(APPEND listing "${n}.rsp ${rel}\n")
endforeach()
file(WRITE "${OUT_DIR}/units.txt" "${listing}")
