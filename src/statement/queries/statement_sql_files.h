#pragma once
// Internal: the statement queries' SQL files, compiled in by the build step embed_sql
// (embed_sql_main.cpp, run from this folder's CMakeLists.txt).
namespace quira::detail {

struct SqlFile {
    const char* name;  // file base name: "Q_Relatorio"
    const char* text;  // file contents, UTF-8
};

extern const SqlFile kSqlFiles[];
extern const int kSqlFileCount;

}  // namespace quira::detail
