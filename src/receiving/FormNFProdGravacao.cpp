// TFormNFProd's save, deletion and printing.
#include "receiving/FormNFProd.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/printing/FormImpressoras.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Memo.h"
#include "receiving/TelasEntrada.h"
#include "sales/FaturamentoPVVarejo.h"

// Takes the invoice on screen through saving, deletion and printing. Saving checks the focused
// code edit, then QueryNFBeforePost, which also writes the computed totals into the header, and
// then gives NotaDigitada's snapshot of header, items and instalments to the service. Saving and
// deletion both end in AbreNota with the invoice's key, so the screen shows what is stored; only a
// failed save returns earlier and leaves the typed rows alone. Deletion and printing work on an
// open, stored invoice and do nothing while one is being entered.
void TFormNFProd::tbGravarClick(QObject *)
{
    if (!Inserindo())
        return;
    // The focused code edit: its code must exist.
    QWidget *ativo = ActiveControl();
    // A click on the toolbar can leave the focus in the code edit, so its exit check may not have
    // run yet. A blank code passes here and is refused later as a missing field. Text that is no
    // number is looked up as -1.
    if (ativo == DBEdit1 || ativo == DBEdit2) {
        auto *edit = static_cast<TDBEdit *>(ativo);
        const QString codigo = edit->Text().trimmed();
        if (!codigo.isEmpty() &&
            !ExisteRegistroSQL(RetornaSQLLookup(ativo, 1), StrToIntDef(codigo, -1))) {
            MostraMensagem(QStringLiteral("Código \"") +
                               (ativo == DBEdit1 ? QStringLiteral("Operação da Nota Fiscal")
                                                 : QStringLiteral("Parceiro")) +
                               QStringLiteral("\" inexistente!"),
                           MENS_ADVERTENCIA);
            return;
        }
    }
    if (!QueryNFBeforePost())
        return;
    // NotaDigitada carries neither number nor series, so the key returned by Grava is what
    // identifies the stored invoice afterwards.
    TServicoNFProd::TChave chave;
    try {
        chave = TServicoNFProd::Grava(NotaDigitada());
    } catch (const Exception &e) {
        // Nothing was stored: what was typed stays on screen for a new attempt.
        MostraMensagem(QStringLiteral("Não foi possível gravar a nota fiscal.\r\n") + e.Message(),
                       MENS_ADVERTENCIA);
        return;
    }
    // The service has already stored everything, so the header being inserted and the pending item
    // and instalment rows are dropped, not posted. Posting them as well would write the invoice a
    // second time. The reopening by key comes last, once no dataset holds pending changes.
    QueryNF->Cancel();
    QueryNFI->CancelUpdates();
    QueryNFPg->CancelUpdates();
    AbreNota(chave);
}

// Runs its checks in a fixed order and stops at the first failure with a message. It also changes
// the header: the totals are written before the required fields are checked, so they stay updated
// even when it returns false.
bool TFormNFProd::QueryNFBeforePost()
{
    if (CampoNF("nfopnfcod").IsNull()) {
        MostraMensagem(QStringLiteral("Informe a operação da nota fiscal."), MENS_ADVERTENCIA);
        return false;
    }
    if (!TemItens()) {
        MostraMensagem(QStringLiteral("Informe os itens da nota fiscal."), MENS_ADVERTENCIA);
        return false;
    }
    // Compares calendar days only, so the time of day plays no part: leaving on the day of issue
    // passes, leaving one day earlier is refused. A null date skips this test because the required
    // fields below report it.
    if (!CampoNF("nfdsai").IsNull() && !CampoNF("nfdemi").IsNull() &&
        CampoNF("nfdsai").AsDateTime().date() < CampoNF("nfdemi").AsDateTime().date()) {
        MostraMensagem(QStringLiteral("Data de emissão não pode ser posterior à data de saída."),
                       MENS_ADVERTENCIA);
        return false;
    }
    // The totals come from the item rows and the header amounts together, replacing whatever the
    // header held. The nfvp written here is also the divisor with which Edit4Exit shares out the
    // discount.
    const TTotaisNotaProdutor t = TServicoNFProd::CalculaTotaisNota(NotaDigitada());
    const std::pair<const char *, double> totais[] = {
        {"nfbcicms", t.BaseICMS},  {"nfvicms", t.ICMS},  {"nfbcicmssub", t.BaseSub},
        {"nfvicmssub", t.ICMSSub}, {"nfvp", t.Produtos}, {"nfvodesp", t.OutrasDespesas},
        {"nfvipi", t.IPI},         {"nfvc", t.Total}};
    for (const auto &[coluna, valor] : totais)
        CampoNF(coluna).SetAsFloat(valor);
    // The operation record is read again only when it belongs to another code than the header's,
    // so that Operacao() agrees with the invoice being saved.
    if (CampoNF("nfopnfcod").AsInteger() != opnf_.Codigo)
        CarregaOpnf(CampoNF("nfopnfcod").AsInteger(), opnf_);
    // The required header fields, with their editors.
    const std::tuple<const char *, const char *, TDBEdit *> obrigatorios[] = {
        {"nfparcod", "Parceiro", DBEdit2},
        {"nfdlan", "Data de Lançamento", DBEdit5},
        {"nfdemi", "Data de Emissão", DBEdit7},
        {"nfdsai", "Data de Saída", DBEdit8}};
    // The first null field in table order is reported, one per attempt. The page is switched
    // before SetFocus because an edit on a hidden page cannot take the focus.
    for (const auto &[coluna, rotulo, edit] : obrigatorios)
        if (CampoNF(coluna).IsNull()) {
            PageControl1->SetActivePageIndex(0);
            edit->SetFocus();
            MostraMensagem(QStringLiteral("É obrigatório o preenchimento do campo \"") +
                               QString::fromUtf8(rotulo) + QStringLiteral("\""),
                           MENS_ADVERTENCIA);
            return false;
        }
    return true;
}

// Builds a plain copy of the screen that no longer depends on the datasets. It is called twice per
// save, for the totals and for the service, and the first call comes before the required fields
// are checked, so supplier and dates may still be null then. Though const, it moves the cursors of
// both detail datasets and leaves them at the end.
TNotaProdutor TFormNFProd::NotaDigitada() const
{
    TNotaProdutor n;
    n.Empresa = CampoNF("nfempparcod").AsInteger();
    n.Fornecedor = CampoNF("nfparcod").AsInteger();
    n.Operacao = CampoNF("nfopnfcod").AsInteger();
    n.Usuario = Sessao.CodigoUsuario;
    n.Emissao = CampoNF("nfdemi").AsDateTime().date();
    n.Saida = CampoNF("nfdsai").AsDateTime().date();
    // Date and time of entry sit in two columns and are joined here. A time text not in the form
    // HH:mm:ss parses as invalid, and QDateTime then takes midnight of that date.
    n.Lancamento =
        QDateTime(CampoNF("nfdlan").AsDateTime().date(),
                  QTime::fromString(CampoNF("nfhlan").AsString(), QStringLiteral("HH:mm:ss")));
    n.TipoFrete = CampoNF("nftf").AsString();
    n.Frete = CampoNF("nfvf").AsFloat();
    n.Seguro = CampoNF("nfvs").AsFloat();
    n.Desconto = CampoNF("nfvodesc").AsFloat();
    n.Isento = CampoNF("nfvisento").AsFloat();
    n.Outros = CampoNF("nfvoutros").AsFloat();
    // The observation only when it changed from what was loaded (nothing for an empty memo).
    if (Mnfobs->Text() != observacao_)
        n.Observacao = Mnfobs->Text();
    // A closed dataset simply yields an empty list. For the items, QueryNFBeforePost has refused
    // that case before the service is called.
    if (QueryNFI->Active()) {
        auto *q = QueryNFI;
        auto v = [q](const char *c) { return q->FieldByName(QString::fromLatin1(c)).AsFloat(); };
        for (q->First(); !q->Eof(); q->Next()) {
            TNotaProdutor::TItem i;
            i.Produto = q->FieldByName(QStringLiteral("nfipprocod")).AsInteger();
            i.Embalagem = q->FieldByName(QStringLiteral("nfipuvessegcod")).AsInteger();
            i.Unidade = q->FieldByName(QStringLiteral("nfipuveun")).AsString();
            i.Qtde = v("nfiqtde");
            i.Mult = v("nfipuvemult");
            i.Total = v("nfivt");
            i.Desconto = v("nfivdesc");
            i.AliqICMS = v("nfialiqicms");
            i.BaseICMS = v("nfivbcicms");
            i.Isento = v("nfivisento");
            i.Outros = v("nfivoutros");
            i.BaseSub = v("nfivbcicmsret");
            i.ValorSub = v("nfivret");
            i.OutrasDespesas = v("nfivodesp");
            i.IPI = v("nfivipi");
            i.CFOP = q->FieldByName(QStringLiteral("nfigtcfopcod")).AsInteger();
            i.CST = q->FieldByName(QStringLiteral("nfigtcst")).AsString();
            n.Itens << i;
        }
    }
    if (QueryNFPg->Active()) {
        auto *q = QueryNFPg;
        // In number order, which the renumbering keeps equal to the due dates' order.
        for (q->First(); !q->Eof(); q->Next())
            n.Parcelas << TNotaProdutor::TParcela{
                q->FieldByName(QStringLiteral("nfpgtccod")).AsInteger(),
                q->FieldByName(QStringLiteral("nfpgv")).AsFloat(),
                q->FieldByName(QStringLiteral("nfpgdvenc")).AsDateTime().date()};
    }
    return n;
}

// Only a stored invoice that is not yet marked "EX" gets as far as the confirmation, which
// receives the current status.
void TFormNFProd::tbExcluirClick(QObject *)
{
    if (!QueryNF->Active() || QueryNF->IsEmpty() || Inserindo())
        return;
    const QString status = CampoNF("nfsta").AsString().trimmed();
    if (status == QLatin1String("EX")) {
        MostraMensagem(TServicoNFProd::MensagemJaExcluida(), MENS_ADVERTENCIA);
        return;
    }
    if (!entrada::ConfirmaExclusaoNota(status))
        return;
    // The key is copied out of the header first, because both outcomes reopen the invoice by it.
    // After a failure this replaces the screen with the state in the database, which may differ
    // from what was shown before.
    TServicoNFProd::TChave chave;
    chave.Empresa = CampoNF("nfempparcod").AsInteger();
    chave.Fornecedor = CampoNF("nfparcod").AsInteger();
    chave.Numero = CampoNF("nfnum").AsInteger();
    chave.Serie = CampoNF("nfserie").AsString();
    try {
        TServicoNFProd::Exclui(chave, Sessao.CodigoUsuario);
    } catch (const Exception &e) {
        MostraMensagem(QStringLiteral("Ocorreu erro ao tentar excluir nota.\r\n") + e.Message(),
                       MENS_ADVERTENCIA);
        AbreNota(chave);
        return;
    }
    MostraMensagem(QStringLiteral("Nota Excluída."), MENS_INFORMACAO);
    AbreNota(chave);
}

// Cancelling the printer choice ends the method before anything is printed.
void TFormNFProd::tbImprimirClick(QObject *)
{
    if (!QueryNF->Active() || QueryNF->IsEmpty() || Inserindo())
        return;
    TImpressoraEscolhida saida;
    if (!EscolheImpressora(saida))
        return;
    // The wait scope is opened only after the printer dialog has closed and lasts until the method
    // returns, thus spanning the printing.
    TAguardeEscopo aguarde(1);
    // The key is filled by position: number, series, supplier, company. This is not the order in
    // which the deletion above assigns its own key, so the fields must not be swapped.
    ImprimeNotasFiscais(TChaveNotaPV{CampoNF("nfnum").AsInteger(), CampoNF("nfserie").AsString(),
                                     CampoNF("nfparcod").AsInteger(),
                                     CampoNF("nfempparcod").AsInteger()},
                        QStringLiteral("E"), saida.Porta);
}
