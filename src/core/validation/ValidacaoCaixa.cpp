/*
 * Applies the closing rule of cash registers: a date is open only when it is later than the
 * register's latest closing. The forms without a company use the session's;
 * DataAposFechamentoCaixa compares and CaixaFechadoNaData gives the opposite answer. The
 * validators build on these and differ in how they refuse: one throws, the other warns and returns
 * false. Nothing is cached, so a new check reads the closing again.
 */
#include "core/validation/ValidacaoCaixa.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Edit.h"

namespace {

const QString MensagemInformeCaixa = QStringLiteral("Informe o Caixa.");
const QString MensagemCaixaFechado =
    QStringLiteral("Data de Lançamento não permitida. Caixa fechado.");

} // namespace

QDate RetornaDataFechamentoCaixa(int caixa)
{
    return RetornaDataFechamentoCaixa(Sessao.CodigoEmpresa, caixa);
}

QDate RetornaDataFechamentoCaixa(int empresa, int caixa)
{
    // max() without a group by yields one row even when no closing matches, holding NULL.
    return RetornaValorSQL(QStringLiteral("select max(cxfdfech) from cxf where "
                                          "cxfcxempparcod=:0 and cxfcxcod=:1"),
                           VarArrayOf({Variant(empresa), Variant(caixa)}))
        .AsDate();
}

bool CaixaFechadoNaData(int empresa, int caixa, const QDate &data)
{
    // The closing day itself is closed: after a closing on the 10th, the 10th is refused and the
    // 11th accepted.
    return !(RetornaDataFechamentoCaixa(empresa, caixa) < data);
}

bool DataAposFechamentoCaixa(int caixa, const QDate &data, QDate &ultimoFechamento)
{
    ultimoFechamento = RetornaDataFechamentoCaixa(caixa);
    return ultimoFechamento < data;
}

bool DataAposFechamentoCaixa(int caixa, const QDate &data)
{
    QDate ultimo;
    return DataAposFechamentoCaixa(caixa, data, ultimo);
}

bool DataAposFechamentoCaixa(int caixa, const QDateTime &data)
{
    return DataAposFechamentoCaixa(caixa, data.date());
}

bool CaixaFechadoNaData(int caixa, const QDate &data)
{
    return !DataAposFechamentoCaixa(caixa, data);
}

bool ValidaDataLancamentoCaixaExcecao(int caixa, const QDate &data)
{
    if (caixa <= 0)
        throw Exception(MensagemInformeCaixa);
    // Reached only with a positive code, so a missing register costs no query.
    if (CaixaFechadoNaData(caixa, data))
        throw Exception(MensagemCaixaFechado);
    return true;
}

bool ValidaDataLancamentoCaixaExcecao(int caixa, const QDateTime &data)
{
    return ValidaDataLancamentoCaixaExcecao(caixa, data.date());
}

bool ValidaDataLancamentoCaixaEdit(TCustomEdit *edit, const QDate &data)
{
    int caixa = 0;
    if (!edit || !TryStrToInt(edit->Text().trimmed(), caixa)) {
        MostraMensagem(MensagemInformeCaixa, MENS_ADVERTENCIA);
        // SetFocus is called only on an edit that can take it; a null edit still gets the warning.
        if (edit && edit->Enabled() && !edit->ReadOnly() && edit->CanFocus())
            edit->SetFocus();
        return false;
    }
    if (CaixaFechadoNaData(caixa, data)) {
        MostraMensagem(MensagemCaixaFechado, MENS_ADVERTENCIA);
        return false;
    }
    return true;
}

bool ValidaDataLancamentoCaixaEdit(TCustomEdit *edit, const QDateTime &data)
{
    return ValidaDataLancamentoCaixaEdit(edit, data.date());
}
