# An empty archive with both tables beside the program. Made only when the
# file is missing; an existing archive (with the user's rows) is never replaced.
add_executable(make-archive ${CMAKE_CURRENT_LIST_DIR}/tool/MakeArchive.cpp)
target_link_libraries(make-archive PRIVATE appstate Qt6::Core Qt6::Sql)

get_target_property(_archive_dir programmazione-gsm RUNTIME_OUTPUT_DIRECTORY)
if(NOT _archive_dir)
  set(_archive_dir ${CMAKE_CURRENT_BINARY_DIR})
endif()

# The simulated board's sets go into an archive of their own, made alike.
add_custom_target(archive_file ALL
  COMMAND make-archive ${_archive_dir}/DBZorlLocal.mdb
  COMMAND make-archive ${_archive_dir}/DBZorlLocal-simulata.mdb
  COMMENT "Archives DBZorlLocal.mdb and DBZorlLocal-simulata.mdb beside the program (kept when present)"
  VERBATIM)
add_dependencies(programmazione-gsm archive_file)
