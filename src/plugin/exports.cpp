// The library's three exports. They catch nothing: a failure leaves as a C++ exception
// (derived from std::exception, what() in UTF-8) to the host's call.
#include <libpq-fe.h>

#include "plugin/plugin_core.h"

#define QUIRA_EXPORT extern "C" __attribute__((visibility("default")))

// First and third arguments: passed by the host, ignored. Second: the host's open PGconn*.
QUIRA_EXPORT void DBSync(void* /*ignored*/, void* hostConnection, void* /*ignored*/)
{
    quira::plugin::dbSync(static_cast<PGconn*>(hostConnection));
}

// First argument ignored; modal non-zero shows the window modally.
QUIRA_EXPORT void Ex_F_RDemonstrativoResultadoVendaFaturamento(void* /*ignored*/, unsigned char modal)
{
    quira::plugin::openStatementWindow(modal != 0);
}

QUIRA_EXPORT void LibExit()
{
    quira::plugin::libExit();
}
