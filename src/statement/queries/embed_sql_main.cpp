// embed_sql OUTPUT.cpp SQL_OUT_DIR INCLUDE_DIR QUERY.sql ...
//
// The build step that compiles the statement queries in: expands each query file's
// directives (sql_expander.h), writes the expanded SQL as SQL_OUT_DIR/<name>.sql for people
// to read, and writes OUTPUT.cpp holding every query as a raw string keyed by its base name.
// Any expansion fault prints file:line: reason and fails the build.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>

#include "statement/queries/sql_expander.h"

namespace {

bool writeIfChanged(const QString& path, const QByteArray& bytes)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return true;
    existing.close();
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 4) {
        err << "usage: embed_sql OUTPUT.cpp SQL_OUT_DIR INCLUDE_DIR QUERY.sql ...\n";
        return 2;
    }
    const QString output = args.takeFirst();
    const QString sqlOut = args.takeFirst();
    const QString includeDir = args.takeFirst();
    std::sort(args.begin(), args.end());
    QDir().mkpath(sqlOut);

    QString cpp = QStringLiteral(
        "// Generated from src/statement/sql by embed_sql; do not edit.\n"
        "#include \"statement/queries/statement_sql_files.h\"\n\n"
        "namespace quira::detail {\n\nconst SqlFile kSqlFiles[] = {\n");
    try {
        for (const QString& path : args) {
            const QString name = QFileInfo(path).completeBaseName();
            const QString text = quira::expandSqlFile(path, includeDir);
            if (text.contains(QLatin1String(")quirasql\"")))
                throw quira::SqlExpansionError(
                    (path + QStringLiteral(": holds the raw-string delimiter )quirasql\"")).toStdString());
            if (!writeIfChanged(sqlOut + QLatin1Char('/') + name + QStringLiteral(".sql"), text.toUtf8()))
                throw quira::SqlExpansionError(("cannot write " + sqlOut + "/" + name + ".sql").toStdString());
            cpp += QStringLiteral("    {\"%1\", R\"quirasql(%2)quirasql\"},\n").arg(name, text);
        }
    } catch (const quira::SqlExpansionError& e) {
        err << "embed_sql: " << e.what() << "\n";
        return 1;
    }
    cpp += QStringLiteral("};\n\nconst int kSqlFileCount = %1;\n\n}  // namespace quira::detail\n").arg(args.size());
    if (!writeIfChanged(output, cpp.toUtf8())) {
        err << "embed_sql: cannot write " << output << "\n";
        return 1;
    }
    return 0;
}
