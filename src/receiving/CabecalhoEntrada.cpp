/*
 * Applies the shared checks on an entry's header: its dates, its freight type and the codes that
 * depend on a look-up. A check that refuses shows its own message and returns true, so the caller
 * has only to stop; false lets the edit go on. Dates that may be empty are read through DataCampo,
 * whose invalid QDateTime stands for an empty field. The code checks end in RestauraDescricoes,
 * which relies on look-up state held outside it, CodigoLookupAtual and LookupConcluido.
 */
#include "receiving/CabecalhoEntrada.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/text/Texto.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBEdit.h"

namespace entrada {

namespace {

TField &Campo(TDataSet &nf, const char *nome)
{
    return nf.FieldByName(QString::fromLatin1(nome));
}

} // namespace

QDateTime DataCampo(const TField &campo)
{
    return campo.IsNull() ? QDateTime() : campo.AsDateTime();
}

void PreencheDataSaida(TDataSet &nf)
{
    TField &saida = Campo(nf, "nfdtsai");
    if (saida.IsNull())
        saida.SetValue(Campo(nf, "nfdtemi").Value());
}

bool RecusaDataEmissao(TDataSet &nf)
{
    const QDateTime emissao = DataCampo(Campo(nf, "nfdtemi"));
    if (!emissao.isValid())
        return false;
    // Both sides carry a time: with an entry moment of 10:00, an emission at 14:00 of the same day
    // is refused.
    if (emissao > Campo(nf, "nfcadhorario").AsDateTime()) {
        MostraMensagem(QStringLiteral("A data de emissão não pode ser posterior à data atual."),
                       MENS_ADVERTENCIA);
        return true;
    }
    PreencheDataSaida(nf);
    return false;
}

bool RecusaDataSaida(TDataSet &nf)
{
    const QDateTime emissao = DataCampo(Campo(nf, "nfdtemi"));
    const QDateTime saida = DataCampo(Campo(nf, "nfdtsai"));
    if (!emissao.isValid() || !saida.isValid() ||
        !ValidaData(FormatDateTime(QStringLiteral("dd/mm/yyyy"), saida)))
        return false;
    // Here days are compared, not moments: an exit at 08:00 on the day of a 15:00 emission passes.
    if (emissao.date() > saida.date()) {
        MostraMensagem(QStringLiteral("A data de saída não pode ser anterior à data de emissão."),
                       MENS_ADVERTENCIA);
        return true;
    }
    const QString tipo = RetornaValorSQL(QStringLiteral("select opnftopnfcod from opnf where "
                                                        "opnfcod=:0"),
                                         Campo(nf, "nfopnfcod").AsInteger())
                             .AsString();
    if (saida > Campo(nf, "nfcadhorario").AsDateTime() && tipo != QLatin1String("EF")) {
        MostraMensagem(QStringLiteral("A data de saída não pode ser posterior à data atual."),
                       MENS_ADVERTENCIA);
        return true;
    }
    return false;
}

bool RecusaDataLancamento(TDataSet &nf)
{
    const QDateTime lancamento = DataCampo(Campo(nf, "nfcadhorario"));
    if (!lancamento.isValid() || lancamento <= DataHoraServidor())
        return false;
    MostraMensagem(QStringLiteral("A data de lançamento não pode ser posterior à data atual."),
                   MENS_ADVERTENCIA);
    return true;
}

bool ExisteDespesaFrete(TDataSet *despesas)
{
    if (!despesas || !despesas->Active())
        return false;
    bool achou = false;
    despesas->DisableControls();
    const TBookmark marca = despesas->GetBookmark();
    // The walk stops at the first hit, and the bookmark then undoes the moves, including the extra
    // Next made before achou is tested.
    for (despesas->First(); !despesas->Eof() && !achou; despesas->Next())
        achou = ExisteRegistroSQL(QStringLiteral("Select opnfcod from opnf where (opnftopnfcod "
                                                 "= 'CF') and (opnfcod = :0)"),
                                  despesas->FieldByName(QStringLiteral("nfodopnfcod")).Value());
    if (despesas->BookmarkValid(marca))
        despesas->GotoBookmark(marca);
    despesas->EnableControls();
    return achou;
}

bool RecusaMudancaTipoFrete(TDataSet *despesas, bool editando, const QString &novo,
                            const QString &anterior)
{
    // With either freight type empty the change passes, so a first choice is not blocked by
    // documents already there.
    if (!editando || !despesas || !despesas->Active() || despesas->IsEmpty() || novo.isEmpty() ||
        novo == anterior || anterior.isEmpty())
        return false;
    // The database is asked after the cheap tests above, and the documents, at one query per row,
    // after the company's flag.
    if (RetornaValorSQL(QStringLiteral("select conf_critica_tfrete from conf where "
                                       "confempparcod=:0"),
                        Sessao.CodigoEmpresa)
                .AsString() != QLatin1String("S") ||
        !ExisteDespesaFrete(despesas))
        return false;
    MostraMensagem(QStringLiteral("O Tipo de Frete não pode ser alterado quando existe uma "
                                  "despesa do tipo frete em \"Outras Despesas.\""),
                   MENS_INFORMACAO);
    return true;
}

bool CodigoInalterado(TDBEdit *edit, const QString &entrada, const QList<QWidget *> &descricoes)
{
    // "007" and "7" count as the same code.
    if (RemoveZerosEsquerda(edit->Text().trimmed()) != RemoveZerosEsquerda(entrada))
        return false;
    // Typing another code and then the same one again emptied the description on the way.
    RestauraDescricoes(edit, entrada, descricoes);
    return true;
}

void RestauraDescricoes(TDBEdit *edit, const QString &entrada, const QList<QWidget *> &descricoes)
{
    // An empty CodigoLookupAtual is ruled out first, as an empty entrada would otherwise match it
    // and put descriptions back for no code.
    if (!CodigoLookupAtual.isEmpty() && RemoveZerosEsquerda(entrada) == CodigoLookupAtual) {
        MemorizaDescricoes(descricoes, u'p');
        LookupConcluido = true;
        return;
    }
    // Nothing memorised for this code on entry: the description is read again.
    LookupConcluido = true;
    // The look-up runs again when the first description is blank and the editor holds a code;
    // otherwise the text on screen stays.
    auto *lookup = edit->findChild<TCriadorLookup *>();
    if (lookup && !descricoes.isEmpty() && TextoControle(descricoes.first()).isEmpty() &&
        !edit->Text().trimmed().isEmpty())
        lookup->Executar(edit);
}

bool CodigoTravadoPorItens(bool temItens, TDBEdit *edit, TField &campo, const QString &entrada,
                           const QList<QWidget *> &descricoes, const QString &mensagem, int flags)
{
    if (!temItens)
        return false;
    MostraMensagem(mensagem, flags);
    // The field goes back before the descriptions, since RestauraDescricoes may run the look-up on
    // the editor's text.
    campo.SetAsString(entrada);
    RestauraDescricoes(edit, entrada, descricoes);
    return true;
}

} // namespace entrada
