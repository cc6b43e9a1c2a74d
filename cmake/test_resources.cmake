# End-to-end tests each start an X server, the program with its web processes and a WebDriver;
# many of them at once starve one another on a busy machine. Each asks CTest for one "display"
# slot, so at most this many run at the same time, whatever --parallel says.
cmake_host_system_information(RESULT zarvel_cores QUERY NUMBER_OF_LOGICAL_CORES)
math(EXPR zarvel_display_slots "${zarvel_cores} / 4")
if(zarvel_display_slots LESS 1)
  set(zarvel_display_slots 1)
elseif(zarvel_display_slots GREATER 3)
  set(zarvel_display_slots 3)
endif()
set(ZARVEL_E2E_AT_ONCE ${zarvel_display_slots} CACHE STRING "End-to-end tests that CTest runs at the same time")

set(zarvel_displays "")
foreach(i RANGE 1 ${ZARVEL_E2E_AT_ONCE})
  list(APPEND zarvel_displays "{\"id\": \"${i}\", \"slots\": 1}")
endforeach()
list(JOIN zarvel_displays ", " zarvel_displays)
file(WRITE ${CMAKE_BINARY_DIR}/test-resources.json
  "{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{\"display\": [${zarvel_displays}]}]}\n")
# ctest reads this without being told (CTestTestfile.cmake names it).
set(CTEST_RESOURCE_SPEC_FILE ${CMAKE_BINARY_DIR}/test-resources.json)
