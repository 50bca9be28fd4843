#pragma once
// The statement variants by the names statement-print takes on its command line, for the
// benchmarks' options and output.
#include <QString>
#include <optional>

#include "statement/options/statement_options.h"

namespace bench {

struct VariantName {
    quira::StatementVariant variant;
    const char* name;
};

inline constexpr VariantName kVariantNames[] = {
    {quira::StatementVariant::Analitico, "analitico"},
    {quira::StatementVariant::Sintetico, "sintetico"},
    {quira::StatementVariant::SinteticoCliente, "sintetico-cliente"},
    {quira::StatementVariant::SomenteResumo, "resumo"},
};

inline const char* variantName(quira::StatementVariant variant)
{
    for (const VariantName& v : kVariantNames)
        if (v.variant == variant)
            return v.name;
    return "";
}

inline std::optional<quira::StatementVariant> variantNamed(const QString& name)
{
    for (const VariantName& v : kVariantNames)
        if (name == QLatin1String(v.name))
            return v.variant;
    return std::nullopt;
}

}  // namespace bench
