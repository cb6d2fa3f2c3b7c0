/*
 * Writes new table prices into the open item rows of an order. Both routines pass over the rows
 * twice: first to collect product and packaging, then, after one price call for the whole list, to
 * write the prices back by position, so both passes must meet the rows in the same order. The
 * controls are switched back on whether the work ends normally or by an exception, which is passed
 * on.
 */
#include "sales/RecalculoPrecosPV.h"

#include "core/text/Valores.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "products/PrecoTabelaCanal.h"

#include <cmath>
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
        // Stops at the shorter of rows and prices; rows beyond the last price keep their value.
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

void ReprecificaItensPlanoPV(TDataSet &pedido, TDataSet &itens, const QString &canal, int cliente,
                             int livro, int coluna, int plano, int rca)
{
    auto campo = [&itens](const char *nome) -> TField & {
        return itens.FieldByName(QString::fromLatin1(nome));
    };
    auto quatroCasas = [](double v) { return std::round(v * 10000) / 10000; };
    std::vector<TItemPrecoTabela> linhas;
    itens.DisableControls();
    try {
        for (itens.First(); !itens.Eof(); itens.Next())
            linhas.push_back({campo("pviprocod").AsInteger(), campo("pviuvessegcod").AsInteger()});
        const std::vector<double> precos =
            RetornaPrecosItensTabela(canal, cliente, livro, coluna, plano, rca, true, linhas);
        double total = 0;
        std::size_t i = 0;
        for (itens.First(); !itens.Eof(); itens.Next(), ++i) {
            // at() throws on a missing price instead of leaving the row as it was.
            const double novo = quatroCasas(precos.at(i));
            const double antigo = campo("pvivv").AsFloat();
            const double venda = campo("pvivvate").AsFloat();
            // The discount share of the old list price carries over: old 100, sold 90, new 120
            // gives 120 - 120 x 10 / 100 = 108. An old price of 0 has no share to keep and would
            // divide by zero.
            const double vendaNova =
                antigo != 0 ? quatroCasas(novo - novo * (antigo - venda) / antigo) : novo;
            itens.Edit();
            campo("pvivv").SetAsFloat(novo);
            campo("pvivvate").SetAsFloat(vendaNova);
            itens.Post();
            total += campo("pviqtde").AsFloat() * vendaNova;
        }
        pedido.FieldByName(QStringLiteral("pvvt")).SetAsFloat(ArredondaDuasCasas(total));
    } catch (...) {
        itens.EnableControls();
        throw;
    }
    itens.EnableControls();
}
