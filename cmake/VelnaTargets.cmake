# Warning flags, kept in one place and applied per target.
set(VELNA_WARNINGS -Wall -Wextra -Wpedantic)
if(VELNA_WERROR)
  list(APPEND VELNA_WARNINGS -Werror)
endif()

set(VELNA_SANITIZER_FLAGS)
if(VELNA_SANITIZE)
  set(VELNA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
endif()
# A fuzz build instruments every target of ours for coverage; the fuzz targets add
# -fsanitize=fuzzer themselves.
set(VELNA_FUZZ_COMPILE_FLAGS)
set(VELNA_FUZZ_LINK_FLAGS)
if(VELNA_FUZZ)
  set(VELNA_FUZZ_COMPILE_FLAGS -fsanitize=fuzzer-no-link,address,undefined)
  set(VELNA_FUZZ_LINK_FLAGS -fsanitize=address,undefined)
endif()

# velna_target(<target>): the house settings of every target of ours.
function(velna_target target)
  target_compile_options(${target} PRIVATE ${VELNA_WARNINGS} ${VELNA_SANITIZER_FLAGS}
                                           ${VELNA_FUZZ_COMPILE_FLAGS})
  target_link_options(${target} PRIVATE ${VELNA_SANITIZER_FLAGS} ${VELNA_FUZZ_LINK_FLAGS})
  # CP932 bytes never become text by accident.
  target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_BYTEARRAY QT_NO_CAST_TO_ASCII)
endfunction()

# velna_library(<name> SOURCES ... [PUBLIC_LIBS ...]): a static library of one src/ folder.
function(velna_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS})
  velna_target(${name})
endfunction()

# velna_test(<name> SOURCES ... LIBS ... [GUI] [SERIAL]): one GoogleTest executable, registered
# with CTest. GUI tests run on Qt's offscreen platform and never read the developer's own
# configuration. SERIAL: the cases share a file (such as the settings file beside the test
# program), so CTest never runs two of them at once.
function(velna_test name)
  cmake_parse_arguments(ARG "GUI;SERIAL" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  velna_target(${name})
  if(VELNA_WINE_TESTS)
    # Cross-built for Windows: each program runs whole under the emulator (Wine), one CTest
    # test per program; Wine finds the Qt and mingw DLLs through WINEPATH. Wine's user
    # folders stand in for HOME and XDG_CONFIG_HOME. Wine hands Unix variables QT_* to the
    # program only as WINEQT_*. Qt's offscreen platform on Windows knows only the fonts of
    # one folder: the IPA fonts, the metric twins of the faces the views name.
    # LC_ALL makes Wine a Japanese Windows (code page 932), as the program's users have it.
    set(env "WINEPATH=${VELNA_WINEPATH};WINEDEBUG=-all;LOCPATH=${VELNA_WINE_LOCALE};LC_ALL=ja_JP.UTF-8")
    if(ARG_GUI)
      list(APPEND env "WINEQT_QPA_PLATFORM=offscreen" "WINEQT_QPA_FONTDIR=${VELNA_WINE_FONTDIR}")
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 900)
    if(ARG_SERIAL)
      set_tests_properties(${name} PROPERTIES RESOURCE_LOCK ${name})
    endif()
    return()
  endif()
  set(env "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-config;HOME=${CMAKE_BINARY_DIR}/test-home")
  set(props ENVIRONMENT "${env}")
  if(ARG_SERIAL)
    list(APPEND props RESOURCE_LOCK ${name})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()
