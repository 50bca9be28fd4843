# Writes OUTPUT, a C++ source holding each file of INPUTS (a list of .sql paths) as a raw
# string, keyed by the file's base name. A line "-- @include NAME.sql" stands for the file
# NAME.sql of the include/ folder beside the query, so blocks that several queries share
# (the parameter set, the billing-row source and its filters) are written once.

# Expands the directives of TEXT (read from a file in DIR) into RESULT; included blocks may
# include others.
function(expand_text dir text result)
  string(REGEX MATCHALL "(^|\n)-- @include [A-Za-z0-9_]+\\.sql(\n|$)" directives "${text}")
  foreach(directive IN LISTS directives)
    string(STRIP "${directive}" directive)
    string(REGEX REPLACE "^-- @include " "" name "${directive}")
    set(fragment ${dir}/include/${name})
    if(NOT EXISTS ${fragment})
      message(FATAL_ERROR "${directive}: no file ${fragment}")
    endif()
    file(READ ${fragment} body)
    get_filename_component(fragment_dir ${fragment} DIRECTORY)
    get_filename_component(fragment_dir ${fragment_dir} DIRECTORY)
    expand_text(${fragment_dir} "${body}" body)
    string(REPLACE "${directive}\n" "${body}" text "${text}")
  endforeach()
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

function(expand_includes path result)
  get_filename_component(dir ${path} DIRECTORY)
  file(READ ${path} text)
  expand_text(${dir} "${text}" text)
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

set(out "// Generated from src/statement/sql by embed_sql.cmake; do not edit.\n")
string(APPEND out "#include \"statement/queries/statement_sql_files.h\"\n\n")
string(APPEND out "namespace quira::detail {\n\nconst SqlFile kSqlFiles[] = {\n")
set(count 0)
list(SORT INPUTS)
foreach(path IN LISTS INPUTS)
  get_filename_component(name ${path} NAME_WE)
  expand_includes(${path} text)
  string(FIND "${text}" ")quirasql\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${path} holds the raw-string delimiter )quirasql\"")
  endif()
  string(APPEND out "    {\"${name}\", R\"quirasql(${text})quirasql\"},\n")
  math(EXPR count "${count} + 1")
endforeach()
string(APPEND out "};\n\nconst int kSqlFileCount = ${count};\n\n}  // namespace quira::detail\n")
file(WRITE ${OUTPUT} "${out}")
