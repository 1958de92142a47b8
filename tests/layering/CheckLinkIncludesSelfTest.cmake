# The include check must refuse every include from outside the frame layer
# and accept the ones it may use: one file per line, each checked alone.
#   cmake -DCHECKER=<CheckLinkIncludes.cmake> -DLINK_DIR=... -DQTCORE_DIR=... -DWORK_DIR=... -P ...
cmake_minimum_required(VERSION 3.22)

set(_refused
  "#include \"AppState.h\""
  "#include <AppState.h>"
  "#include \"params/ParamState.h\""
  "#include \"shell/core/ShellState.h\""
  "#include \"link/../AppState.h\""
  "#include \"../AppState.h\""
  "#include \"link/NoSuchHeader.h\""
  "#include <QWidget>"
  "#include <QtWidgets/QWidget>"
  "#include <QSqlQuery>"
  "#include <QSerialPort>"
  "#include <QtSerialPort/QSerialPort>"
  "#include <QtCore/../QtWidgets/QWidget>"
  "#include <QPainter>"
  "#include <gtest/gtest.h>"
  "#include <unistd.h>"
  "  #  include \"AppState.h\""
  "#include FOREIGN_HEADER")
set(_accepted
  "#include \"link/LinkState.h\""
  "#include <link/Frames.h>"
  "#include \"Crc.h\""
  "#include <QByteArray>"
  "#include <QtCore/QDateTime>"
  "#include <QRandomGenerator>"
  "#include <array>"
  "  #  include <functional>")

file(MAKE_DIRECTORY "${WORK_DIR}")
set(_wrong "")
function(run_check line out)
  string(MD5 _h "${line}")
  set(_file "${WORK_DIR}/${_h}.cpp")
  file(WRITE "${_file}" "// fixture\n${line}\nint x;\n")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DLINK_DIR=${LINK_DIR} -DQTCORE_DIR=${QTCORE_DIR}
                          -DFILES=${_file} -P "${CHECKER}"
                  RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_QUIET)
  set(${out} ${_rc} PARENT_SCOPE)
endfunction()

foreach(_l IN LISTS _refused)
  run_check("${_l}" _rc)
  if(_rc EQUAL 0)
    list(APPEND _wrong "accepted: ${_l}")
  endif()
endforeach()
foreach(_l IN LISTS _accepted)
  run_check("${_l}" _rc)
  if(NOT _rc EQUAL 0)
    list(APPEND _wrong "refused: ${_l}")
  endif()
endforeach()

if(_wrong)
  list(JOIN _wrong "\n  " _text)
  message(FATAL_ERROR "the link include check is wrong about:\n  ${_text}")
endif()
