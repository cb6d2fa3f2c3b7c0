#pragma once

// The large CT-e the CT-e benchmarks share: the test kit's road CT-e 4.00 carrying 2,000 NF-e.

#include "documents/core/FisDFeUtil.h"
#include "documents/cte/tests/CTeReferencia.h"

namespace fiscte {

// The road CT-e of the test kit with 2,000 NF-e keys (valid check digits); with `unidades`, each
// NF-e carries one unit of cargo with its seal.
inline void PrepararCTeGrande(TCTe &cte, bool unidades)
{
    PrepararCTeRodoviario400(cte);
    TInfNFeCollection &nfe = cte.infCTeNorm.infDoc.infNFe;
    nfe.Clear();
    for (int i = 0; i < 2000; ++i) {
        // The number goes in by its own arg: "%1" followed by digits would read as "%11".
        const QString chave43 = QStringLiteral("3524121122233300018155001%1%2")
                                    .arg(i + 1, 9, 10, QLatin1Char('0'))
                                    .arg(QStringLiteral("100001234"));
        int digito = 0;
        CalcularDigitoChave(digito, chave43);
        TInfNFeCollectionItem *item = nfe.New();
        item->chave = chave43 + QString::number(digito);
        if (!unidades)
            continue;
        TinfUnidCargaCollectionItem *carga = item->infUnidCarga.New();
        carga->tpUnidCarga = TUnidCarga::tpUnidCarga2;
        carga->idUnidCarga = QStringLiteral("P%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        carga->lacUnidCarga.New()->nLacre =
            QStringLiteral("L%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        carga->qtdRat = 1;
    }
}

} // namespace fiscte
