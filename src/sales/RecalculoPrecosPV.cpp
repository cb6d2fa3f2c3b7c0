#include "sales/RecalculoPrecosPV.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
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
        std::size_t i = 0;
        for (ds->First(); !ds->Eof() && i < precos.size(); ds->Next(), ++i) {
            ds->Edit();
            valor.SetAsFloat(precos[i]);
            ds->Post();
        }
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}
