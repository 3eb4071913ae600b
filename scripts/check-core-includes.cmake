# Fails when a file of app/core includes a feature folder: features plug into core through their
# entry points and the interfaces core declares, never the other way round.
file(GLOB_RECURSE core_files ${SOURCE_DIR}/core/*.h ${SOURCE_DIR}/core/*.cpp)
set(offenders)
foreach(file ${core_files})
  file(STRINGS ${file} lines REGEX "^#include \"(net|messages|calls|contacts|settings|desktop)/")
  if(lines)
    list(APPEND offenders "${file}: ${lines}")
  endif()
endforeach()
if(offenders)
  string(REPLACE ";" "\n" report "${offenders}")
  message(FATAL_ERROR "app/core includes feature folders:\n${report}")
endif()
