#include "statement/run/statement_drill.h"

namespace quira {

CompositionKeys statementCompositionKeys(StatementLayoutId layout)
{
    CompositionKeys keys;
    switch (layout) {
    case StatementLayoutId::ResultadoVenda:
        break;
    case StatementLayoutId::ResultadoVendaSintetico:
    case StatementLayoutId::ResultadoVendaSinteticoCliente:
        keys.set(QStringLiteral("com_cliente"));
        break;
    case StatementLayoutId::ResultadoVendaResumo:
        keys.set(QStringLiteral("com_cliente")).set(QStringLiteral("com_linha"));
        break;
    case StatementLayoutId::DevAnalitico:
    case StatementLayoutId::DevSintetico:
    case StatementLayoutId::DevSinteticoCliente:
        keys.set(QStringLiteral("lado"), QStringLiteral("D"));
        break;
    }
    return keys;
}

}  // namespace quira
