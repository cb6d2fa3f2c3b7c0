#pragma once

// What the CT-e benchmarks against the tax-authority mock share: the component set up for the
// mock over TLS with the test client certificate (the test kit's set-up), in one layout and
// saving nothing.

#include "documents/cte/component/FisCTe.h"
#include "documents/cte/tests/FiscoCTeTeste.h"

#include <QString>
#include <QStringList>

namespace fiscte {

// Layout `versao`, a 30 s time-out, the service addresses of `params` (the services table's
// lines), the files under `pasta` and nothing saved.
inline void ConfigurarCTeContraFisco(TFisCTe &cte, const QString &pasta, TVersaoCTe versao,
                                     const QStringList &params)
{
    ConfigurarCTeContraFisco(cte, pasta, pasta, params, 30000);
    TConfiguracoesCTe &conf = cte.Configuracoes();
    conf.Geral().SetVersaoDF(versao);
    conf.Arquivos().Salvar = false;
    conf.Geral().Salvar = false;
}

} // namespace fiscte
