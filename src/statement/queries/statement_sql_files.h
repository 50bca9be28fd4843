#pragma once
// Internal: the statement queries' SQL files, compiled in by embed_sql.cmake.
namespace quira::detail {

struct SqlFile {
    const char* name;  // file base name: "Q_Relatorio"
    const char* text;  // file contents, UTF-8
};

extern const SqlFile kSqlFiles[];
extern const int kSqlFileCount;

}  // namespace quira::detail
