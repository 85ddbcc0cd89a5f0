# cmake -P run_fuzz.cmake: builds the fuzz target TARGET of the project in FUZZ_DIR with clang (given the source
# folder and the main build's application folder APP_DIR) and runs it for SECONDS seconds over the project's seed
# corpus FUZZ_DIR/CORPUS, on inputs up to MAX_LEN bytes. Any crash, leak or sanitizer report fails the test.
execute_process(COMMAND ${CMAKE_COMMAND} -S ${FUZZ_DIR} -B ${BINARY_DIR}
                        -DCMAKE_CXX_COMPILER=${CLANGXX} -DKARVELO_SOURCE_DIR=${SOURCE_DIR}
                        -DKARVELO_APP_DIR=${APP_DIR} --no-warn-unused-cli
                        -DCMAKE_BUILD_TYPE=RelWithDebInfo
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "configuring the fuzz target failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --target ${TARGET} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "building the fuzz target failed")
endif()
file(REMOVE_RECURSE ${BINARY_DIR}/corpus)
file(COPY ${FUZZ_DIR}/${CORPUS}/ DESTINATION ${BINARY_DIR}/corpus)
execute_process(COMMAND ${BINARY_DIR}/${TARGET} -max_total_time=${SECONDS} -max_len=${MAX_LEN}
                        -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 ${BINARY_DIR}/corpus
                WORKING_DIRECTORY ${BINARY_DIR}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the fuzz target found a fault (see the report above; the input is in ${BINARY_DIR})")
endif()
