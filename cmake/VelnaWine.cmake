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
  # The fonts of the offscreen platform: the IPA fonts of this system, linked into one folder.
  set(velna_fonts ${CMAKE_BINARY_DIR}/test-fonts)
  file(MAKE_DIRECTORY ${velna_fonts})
  file(GLOB velna_ipa_fonts /usr/share/fonts/opentype/ipafont-gothic/*.ttf
       /usr/share/fonts/opentype/ipafont-mincho/*.ttf)
  if(NOT velna_ipa_fonts)
    message(WARNING "No IPA fonts (fonts-ipafont-gothic, fonts-ipafont-mincho): text in the "
                    "GUI tests under Wine has no font")
  endif()
  foreach(font IN LISTS velna_ipa_fonts)
    get_filename_component(name ${font} NAME)
    file(CREATE_LINK ${font} ${velna_fonts}/${name} SYMBOLIC)
  endforeach()
  set(VELNA_WINE_FONTDIR Z:${velna_fonts})
  # Wine is a Japanese Windows (code page 932) when the Unix locale is Japanese; the locale is
  # made here from the system's locale sources (Debian package locales), so the system's own
  # locales stay as they are.
  set(VELNA_WINE_LOCALE ${CMAKE_BINARY_DIR}/test-locale)
  if(NOT EXISTS ${VELNA_WINE_LOCALE}/ja_JP.UTF-8)
    file(MAKE_DIRECTORY ${VELNA_WINE_LOCALE})
    find_program(VELNA_LOCALEDEF localedef PATHS /usr/bin /bin NO_CMAKE_FIND_ROOT_PATH)
    if(VELNA_LOCALEDEF)
      execute_process(COMMAND ${VELNA_LOCALEDEF} -i ja_JP -f UTF-8
                              ${VELNA_WINE_LOCALE}/ja_JP.UTF-8 OUTPUT_QUIET ERROR_QUIET)
    endif()
    if(NOT EXISTS ${VELNA_WINE_LOCALE}/ja_JP.UTF-8)
      message(WARNING "No Japanese locale for Wine (localedef, Debian package locales): the "
                      "tests of Japanese file names and messages will fail")
    endif()
  endif()
  string(REPLACE ";" "\\;" VELNA_WINEPATH "${velna_wine_dirs}")
endif()
