#include "sales/RecalculoPrecosPV.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/rtl/Variant.h"
#include "products/PrecoTabelaCanal.h"

#include <vector>

void RecalculaPrecosItensPV(TDataSource *itens, int cliente, int plano, const QString &canal)
{
    TDataSet *ds = itens ? itens->DataSet() : nullptr;
    if (!ds || !ds->Active())
        return;
    ds->DisableControls();
    try {
        const TField &produto = ds->FieldByName(QStringLiteral("pviprocod"));
        const TField &embalagem = ds->FieldByName(QStringLiteral("pviuvessegcod"));
        TField &valor = ds->FieldByName(QStringLiteral("pvivv"));
        std::vector<TItemPrecoTabela> linhas;
        for (ds->First(); !ds->Eof(); ds->Next())
            linhas.push_back({produto.AsInteger(), embalagem.AsInteger()});
        const std::vector<double> precos = RetornaPrecosPlanoCliente(canal, cliente, plano, linhas);
        // Each line put in edit, its price set and posted, in one pass over the rows.
        ds->SetFieldValues(valor, std::vector<Variant>(precos.begin(), precos.end()));
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}
