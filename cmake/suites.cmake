# Registers one test per GoogleTest suite found in the sources: each run under
# Wine costs seconds to start, so tests of a suite share one process.
function(veld_add_suites target prefix)
  get_target_property(srcs ${target} SOURCES)
  set(suites "")
  foreach(src ${srcs})
    if(NOT IS_ABSOLUTE ${src})
      set(src ${CMAKE_CURRENT_SOURCE_DIR}/${src})
    endif()
    file(STRINGS ${src} lines REGEX "^TEST(_F)?\\(")
    foreach(line ${lines})
      string(REGEX REPLACE "^TEST(_F)?\\(([A-Za-z0-9_]+),.*" "\\2" suite "${line}")
      list(APPEND suites ${suite})
    endforeach()
    # A typed suite runs as <instance>/<suite>/<type index>.
    file(STRINGS ${src} lines REGEX "^INSTANTIATE_TYPED_TEST_SUITE_P\\(")
    foreach(line ${lines})
      string(REGEX REPLACE "^INSTANTIATE_TYPED_TEST_SUITE_P\\(([A-Za-z0-9_]+), *([A-Za-z0-9_]+),.*"
             "\\1/\\2" suite "${line}")
      list(APPEND suites ${suite})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  foreach(suite ${suites})
    string(REPLACE "/" "." name ${suite})
    # The suite's own deadline comes before the runner's, so that a hang is reported.
    add_test(NAME ${prefix}.${name} COMMAND env VELD_SUITE_SECONDS=280
             ${CMAKE_SOURCE_DIR}/scripts/wine-desktop-run.sh
             $<TARGET_FILE:${target}> --gtest_filter=${suite}.*:${suite}/*)
    set_tests_properties(${prefix}.${name} PROPERTIES RUN_SERIAL TRUE TIMEOUT 300
      ENVIRONMENT "VELD_BUILD_ROOT=${VELD_BUILD_ROOT}")
  endforeach()
endfunction()
