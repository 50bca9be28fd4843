#pragma once
// The client-side row filter's text: FIELD = 'literal'.
//
//   parseRowFilter("DATA_FATURAMENTO = '05/01/2024'")  -> {"DATA_FATURAMENTO", "05/01/2024"}
//   parseRowFilter("\"Código\" = 'it''s'")              -> {"Código", "it's"}
//   parseRowFilter("VALOR = 12.5")                      -> {"VALOR", "12.5"}
//
// The field name is a run of letters, digits and underscores, or any text in double quotes;
// blanks around '=' and around the whole text are ignored; inside the quoted literal '' is
// one quote. A bare value must read as a number. Anything else throws UsageError naming the
// fault. Matching rows against it is the query's business (db/query.h, "Filter").
#include <QString>

namespace db {

struct RowFilter {
    QString field;
    QString literal;
};

RowFilter parseRowFilter(const QString& filter);

}  // namespace db
