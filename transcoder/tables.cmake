# The table layer's part of DocumentTranscoder: the database road (record conversion, output table and
# Schema.ini) and the field, table and worksheet dialogs. Included by transcoder/CMakeLists.txt after the
# DocumentTranscoder target is made; the road installs itself when the library loads.
target_sources(DocumentTranscoder PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/output_table.h
  ${CMAKE_CURRENT_LIST_DIR}/output_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_conversion.h
  ${CMAKE_CURRENT_LIST_DIR}/record_conversion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/field_choice.h
  ${CMAKE_CURRENT_LIST_DIR}/field_choice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_choice.h
  ${CMAKE_CURRENT_LIST_DIR}/table_choice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_dialogs.h
  ${CMAKE_CURRENT_LIST_DIR}/table_dialogs.cpp)
target_link_libraries(DocumentTranscoder PRIVATE KarveloTables)
