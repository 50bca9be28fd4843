/*
 * Gives the search tests a table of awkward texts and a way to read a column back. The first
 * scratch() call creates the database, loads the rows and only then opens the connection; later
 * calls return the same object. column() names no connection of its own, so scratch() has to come
 * first.
 */
#include "search_fixture.h"

#include "db/query.h"
#include "test_database.h"

namespace searchtest {

// Hostile texts are rows too: a search must find them as plain text.
static const char* const kFixture = R"SQL(
CREATE TABLE public.search_fixture (
  codigo numeric PRIMARY KEY,
  descricao varchar(80),
  ativo numeric NOT NULL DEFAULT 1
);
INSERT INTO public.search_fixture (codigo, descricao, ativo) VALUES
  (1, 'Arroz branco', 1),
  (2, 'Arroz integral', 1),
  (3, 'Feijão preto', 1),
  (4, 'Farinha d''água', 1),
  (5, 'Caixa 10\20', 0),
  (6, 'Sal -- grosso', 1),
  (7, 'Óleo /* soja */', 0),
  (8, 'Açúcar; mascavo', 1),
  (9, 'Mel $$ puro', 1),
  (10, NULL, 1),
  (11, 'E''x''', 1),
  (12, 'Café :preço', 1);
-- ATIVO appears in this name only inside another word.
CREATE VIEW public.produtos_cativos AS SELECT codigo, descricao, ativo FROM public.search_fixture;
)SQL";

ScratchDatabase::ScratchDatabase() : m_conninfo(testsupport::scratchDatabase())
{
    testsupport::execSql(m_conninfo, QString::fromUtf8(kFixture));
    m_database.setParams({QStringLiteral("SERVER NAME=") + m_conninfo});
    m_database.open();
}

ScratchDatabase& scratch()
{
    static ScratchDatabase s;
    return s;
}

QStringList column(const QString& sql)
{
    db::Query q;
    q.setSql(sql);
    q.open();
    QStringList values;
    // Only the first field of a row is kept; further columns of the statement are ignored.
    for (q.first(); !q.eof(); q.next())
        values << q.field(0).asString();
    return values;
}

}  // namespace searchtest
