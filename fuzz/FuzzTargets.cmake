# The fuzz targets: the name of each (its corpus is corpus/<name>, its fixed
# crashes crashes/<name>) and its source file.
set(QUOR_FUZZ_TARGETS json_reader filter server_url client_answer http_request)
set(QUOR_FUZZ_SOURCE_json_reader ${CMAKE_CURRENT_LIST_DIR}/JsonReaderFuzz.cpp)
set(QUOR_FUZZ_SOURCE_filter ${CMAKE_CURRENT_LIST_DIR}/FilterFuzz.cpp)
set(QUOR_FUZZ_SOURCE_server_url ${CMAKE_CURRENT_LIST_DIR}/ServerUrlFuzz.cpp)
set(QUOR_FUZZ_SOURCE_client_answer ${CMAKE_CURRENT_LIST_DIR}/ClientAnswerFuzz.cpp)
set(QUOR_FUZZ_SOURCE_http_request ${CMAKE_CURRENT_LIST_DIR}/HttpRequestFuzz.cpp)
# The server's library reaches every layer that the targets read with.
set(QUOR_FUZZ_LIBS quor_server_core)
