# Tests of a Windows build made on Linux run under Wine (CMAKE_CROSSCOMPILING_EMULATOR), which
# sees the Linux file system as drive Z:.
set(VELNA_TEST_SOURCE_ROOT ${PROJECT_SOURCE_DIR})
set(VELNA_WINE_TESTS OFF)
if(CMAKE_CROSSCOMPILING AND WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR)
  set(VELNA_WINE_TESTS ON)
  set(VELNA_TEST_SOURCE_ROOT Z:${PROJECT_SOURCE_DIR})
  # The DLLs the programs need: Qt's and the compiler's runtime.
  get_filename_component(velna_qt_bin "${Qt6_DIR}/../../../bin" ABSOLUTE)
  set(velna_wine_dirs "Z:${velna_qt_bin}")
  foreach(dll libstdc++-6.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE velna_dll OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(velna_dll_dir "${velna_dll}" DIRECTORY)
    list(APPEND velna_wine_dirs "Z:${velna_dll_dir}")
  endforeach()
  list(REMOVE_DUPLICATES velna_wine_dirs)
  string(REPLACE ";" "\\;" VELNA_WINEPATH "${velna_wine_dirs}")
endif()
