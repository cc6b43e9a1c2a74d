# The core's unit tests for a 32-bit target with the undefined-behaviour sanitizer, built as a
# project of their own (zarvel-core/tests/target32, with g++ -m32) and run by one test here.
include(ExternalProject)

find_program(ZARVEL_GXX NAMES g++ REQUIRED)
find_program(ZARVEL_GCC NAMES gcc REQUIRED)
set(core32_dir ${CMAKE_BINARY_DIR}/core32)
ExternalProject_Add(zarvel_core32
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/zarvel-core/tests/target32
  BINARY_DIR ${core32_dir}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=RelWithDebInfo
             -DCMAKE_C_COMPILER=${ZARVEL_GCC} -DCMAKE_CXX_COMPILER=${ZARVEL_GXX}
             -DCMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER}
             -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
             -DZARVEL_ROOT=${CMAKE_SOURCE_DIR}
             -DZARVEL_WERROR=${ZARVEL_WERROR}
  INSTALL_COMMAND ""
  # Its sources are outside what this build tracks; its own build tool finds changes quickly.
  BUILD_ALWAYS ON
  USES_TERMINAL_BUILD ON)

add_test(NAME core_32bit_ubsan
  COMMAND ${CMAKE_CTEST_COMMAND} --test-dir ${core32_dir} --output-on-failure --parallel 4 --timeout 300)
