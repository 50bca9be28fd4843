#pragma once
// The search tests' rows: a table to search (hostile texts included) in a scratch database
// connected as "Data_Base", one per test binary (every test reads the same rows).
#include <QString>

#include "data_base.h"

namespace searchtest {

// Hostile texts are rows too: a search must find them as plain text.
inline const char* const kSearchRows = R"SQL(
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

// The binary's scratch database with search_fixture, made at first use.
inline testsupport::DataBase& scratch()
{
    static testsupport::DataBase database(QString::fromUtf8(kSearchRows));
    return database;
}

using testsupport::column;

}  // namespace searchtest
