# quira_add_module: the one way a module library of src/ is declared.
#
#   quira_add_module(NAME forms_report
#     SOURCES f_print_form5.cpp f_print_form5.h ...
#     DEPENDS forms report db core
#     LIBS Qt6::Widgets PkgConfig::XLSXWRITER)
#
# makes the static library quira_forms_report from the listed files (no globs: a file that is
# not listed is not built). DEPENDS names modules declared before this one, without the
# quira_ prefix; a name that is not declared yet is an error, so the order of the
# add_subdirectory() calls is the build order and a module cannot reach one declared after
# it. LIBS are outside libraries. A module whose SOURCES hold only headers is an interface
# library. Every module includes from src/ ("db/query.h").
function(quira_add_module)
  cmake_parse_arguments(M "" "NAME" "SOURCES;DEPENDS;LIBS" ${ARGN})
  if(NOT M_NAME)
    message(FATAL_ERROR "quira_add_module: NAME is missing")
  endif()
  if(M_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "quira_add_module(${M_NAME}): unknown arguments ${M_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT M_SOURCES)
    message(FATAL_ERROR "quira_add_module(${M_NAME}): SOURCES is empty")
  endif()
  set(target quira_${M_NAME})

  set(linked)
  foreach(dep IN LISTS M_DEPENDS)
    if(NOT TARGET quira_${dep})
      message(FATAL_ERROR "quira_add_module(${M_NAME}): module ${dep} is not declared before it")
    endif()
    list(APPEND linked quira_${dep})
  endforeach()

  set(compiled ${M_SOURCES})
  list(FILTER compiled INCLUDE REGEX "\\.(cpp|c)$")
  if(compiled)
    add_library(${target} STATIC ${M_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${linked} ${M_LIBS})
  else()
    add_library(${target} INTERFACE ${M_SOURCES})
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${linked} ${M_LIBS})
  endif()
endfunction()
