# Fails when a source of the frame layer includes anything but its own
# headers ("link/..."), Qt Core and the C++ standard library.
#   cmake -DLINK_DIR=<src/link> -DQTCORE_DIR=<QtCore include dir> -P CheckLinkIncludes.cmake
# FILES (a list) checks those files instead of the folder's, against the same
# link/ headers.
cmake_minimum_required(VERSION 3.22)
if(NOT LINK_DIR OR NOT IS_DIRECTORY "${LINK_DIR}")
  message(FATAL_ERROR "LINK_DIR '${LINK_DIR}' is not a folder")
endif()
if(NOT QTCORE_DIR OR NOT IS_DIRECTORY "${QTCORE_DIR}")
  message(FATAL_ERROR "QTCORE_DIR '${QTCORE_DIR}' is not a folder")
endif()
if(NOT FILES)
  file(GLOB FILES "${LINK_DIR}/*.h" "${LINK_DIR}/*.cpp")
endif()
if(NOT FILES)
  message(FATAL_ERROR "no sources to check in '${LINK_DIR}'")
endif()

set(_std
  algorithm any array atomic barrier bit bitset charconv chrono cmath compare complex concepts
  condition_variable coroutine cstddef cstdint cstdio cstdlib cstring ctime cctype cerrno cfloat
  climits clocale csignal cstdarg cwchar cwctype cassert cfenv cinttypes cuchar
  deque exception execution expected filesystem format forward_list functional future
  initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map
  memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio
  regex scoped_allocator semaphore set shared_mutex source_location span sstream stack
  stdexcept stop_token streambuf string string_view syncstream system_error thread tuple
  type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector
  version)

set(_bad "")
foreach(_f IN LISTS FILES)
  file(STRINGS "${_f}" _lines REGEX "^[ \t]*#[ \t]*include")
  foreach(_l IN LISTS _lines)
    set(_ok FALSE)
    if(_l MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      # A header of this folder, named "link/X.h" or "X.h".
      string(REGEX REPLACE "^link/" "" _n "${CMAKE_MATCH_1}")
      if(_n MATCHES "^[A-Za-z0-9_]+\\.h$" AND EXISTS "${LINK_DIR}/${_n}")
        set(_ok TRUE)
      endif()
    elseif(_l MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]+)>")
      set(_n "${CMAKE_MATCH_1}")
      string(REGEX REPLACE "^link/" "" _own "${_n}")
      if(_n MATCHES "^link/[A-Za-z0-9_]+\\.h$" AND EXISTS "${LINK_DIR}/${_own}")
        set(_ok TRUE)
      elseif(_n IN_LIST _std)
        set(_ok TRUE)
      else()
        string(REGEX REPLACE "^QtCore/" "" _q "${_n}")
        if(_q MATCHES "^[A-Za-z0-9_]+(\\.h)?$" AND EXISTS "${QTCORE_DIR}/${_q}")
          set(_ok TRUE)
        endif()
      endif()
    endif()
    if(NOT _ok)
      list(APPEND _bad "${_f}: ${_l}")
    endif()
  endforeach()
endforeach()

if(_bad)
  list(JOIN _bad "\n  " _text)
  message(FATAL_ERROR "link/ may include only link/, Qt Core and the standard library:\n  ${_text}")
endif()
