// TFormNF: the other documents of an entry (freight bills and expense invoices) typed on the
// page "Despesas": validation, adding or replacing a row, the question about a document typed
// again, and whether the entry carries a freight bill.
#include "receiving/FormNF.h"

#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/ValidacoesTela.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "receiving/EditoresNF.h"

#include <cmath>

namespace {

QDateTime DataDespesa(const TEdit *edit)
{
    return QDateTime(QDate::fromString(edit->Text(), QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
}

} // namespace

void TFormNF::IncluiOutroDocumento()
{
    if (ValidaOutroDocumento())
        IncluiOutroDocumentoLinha();
    Edit3->SetFocus();
}

bool TFormNF::ValidaOutroDocumento()
{
    const auto recusa = [](const QString &texto, TEdit *edit, int flag = MENS_ADVERTENCIA) {
        MostraMensagem(texto, flag);
        edit->SetFocus();
        return false;
    };
    if (Edit3->Text().trimmed().isEmpty())
        return recusa(QStringLiteral("Informe a operação da nota fiscal."), Edit3);
    if (Edit4->Text().trimmed().isEmpty())
        return recusa(QStringLiteral("Informe o fornecedor."), Edit4);
    if (Edit5->Text().trimmed().isEmpty())
        return recusa(QStringLiteral("Informe o número da nota."), Edit5);
    if (Edit6->Text().trimmed().isEmpty())
        return recusa(QStringLiteral("Informe a série da nota fiscal."), Edit6);
    for (TEdit *e : {Edit7, Edit8})
        if (e->Text().trimmed().isEmpty())
            e->SetText(QStringLiteral("0"));
    if (EditNFODObs->Text().trimmed().isEmpty())
        EditNFODObs->SetText(
            QStringLiteral("Lancamento automatico ref despesas entrada mercadoria"));
    if (EditTCODCod->Text().trimmed().isEmpty())
        return recusa(QStringLiteral("Informe o Tipo de Cobrança."), EditTCODCod);
    if (Edit9->Text().trimmed().isEmpty())
        Edit9->SetText(QStringLiteral("0"));
    for (TEdit *e : {MKDEmi, MKDSaid, MKVencDesp}) {
        e->SetText(CompletaData(e->Text()));
        if (!ValidaData(e->Text()) || !DataDespesa(e).isValid()) {
            e->SetFocus();
            return false;
        }
    }
    lancamentoDespesa_ = DataHoraServidor();
    const QDateTime emissao = DataDespesa(MKDEmi), saida = DataDespesa(MKDSaid),
                    vencimento = DataDespesa(MKVencDesp);
    if (emissao > saida)
        return recusa(QStringLiteral("A data de emissão não pode ser posterior à data de saída."),
                      MKDEmi);
    if (emissao > lancamentoDespesa_)
        return recusa(QStringLiteral("A data de emissão não pode ser posterior à data atual."),
                      MKDEmi);
    if (saida > vencimento &&
        MostraMensagem(QStringLiteral("A data de vencimento é anterior à data de saída.\r\nDeseja "
                                      "lançar mesmo assim?"),
                       MENS_CONFIRMACAO) != mrYes)
        return false;
    if (ExtraiValor(Edit9->Text()) <= 0)
        return recusa(QStringLiteral("O valor desta nota de despesas deve ser maior que zero!"),
                      Edit9, MENS_INFORMACAO);
    if (std::llround(ExtraiValor(Edit8->Text()) * 100) >
        std::llround(ExtraiValor(Edit7->Text()) * 100))
        return recusa(QStringLiteral("O valor da base de cálculo deve ser maior que o valor do "
                                     "ICMS!"),
                      Edit7, MENS_INFORMACAO);
    return true;
}

void TFormNF::IncluiOutroDocumentoLinha()
{
    if (!QueryNFOD->Active()) {
        // The other documents of this entry (none yet for a new one).
        for (const auto &[i, c] :
             {std::pair{0, "nfnum"}, {1, "nfserie"}, {2, "nfparcod"}, {3, "nfempparcod"}})
            QueryNFOD->Params()[i].SetValue(CampoNF(c).Value());
        QueryNFOD->Open();
    }
    bool ok = false;
    const int numero = Edit5->Text().trimmed().toInt(&ok);
    const int fornecedor = Edit4->Text().trimmed().toInt(&ok);
    if (QueryNFOD->Locate(QStringLiteral("nfodnum;nfodserie;nfodforparcod"),
                          VarArrayOf({numero, Edit6->Text(), fornecedor}))) {
        QueryNFOD->Edit();
        totais_.OutrosDocumentos -= QueryNFOD->FieldByName(QStringLiteral("nfodvc")).AsFloat();
    } else {
        QueryNFOD->Append();
    }
    GravaOutroDocumento();
    LimpaOutroDocumento();
}

// The editors into the current row. A code or amount that is not a number stops here with
// "Valor inválido: " and the editor's caption: the row is cancelled, the list as it was.
void TFormNF::GravaOutroDocumento()
{
    auto campo = [this](const char *nome) -> TField & {
        return QueryNFOD->FieldByName(QString::fromLatin1(nome));
    };
    try {
        const int operacao = InteiroEditor(Edit3, QStringLiteral("Operação"));
        const int fornecedor = InteiroEditor(Edit4, QStringLiteral("Fornecedor"));
        const int numero = InteiroEditor(Edit5, QStringLiteral("Nota Fiscal"));
        const int cobranca = InteiroEditor(EditTCODCod, QStringLiteral("Tipo de Cobrança"));
        const double base = ValorEditor(Edit7, QStringLiteral("B. Cálc. ICMS"));
        const double icms = ValorEditor(Edit8, QStringLiteral("Valor ICMS"));
        const double valor = ValorEditor(Edit9, QStringLiteral("Valor Total"));
        campo("nfodopnfcod").SetAsInteger(operacao);
        campo("nfodforparcod").SetAsInteger(fornecedor);
        campo("nfodnum").SetAsInteger(numero);
        campo("nfodtccod").SetAsInteger(cobranca);
        campo("nfodserie").SetAsString(Edit6->Text());
        campo("nfoddemi").SetAsDateTime(DataDespesa(MKDEmi));
        campo("nfoddsai").SetAsDateTime(DataDespesa(MKDSaid));
        campo("nfoddvenc").SetAsDateTime(DataDespesa(MKVencDesp));
        campo("nfoddlan")
            .SetAsDateTime(lancamentoDespesa_.isValid() ? lancamentoDespesa_ : DataHoraServidor());
        campo("nfodbcicms").SetAsFloat(base);
        campo("nfodvicms").SetAsFloat(icms);
        campo("nfodvc").SetAsFloat(valor);
        campo("nfodobs").SetAsString(EditNFODObs->Text());
        QueryNFOD->Post();
    } catch (const Exception &e) {
        QueryNFOD->Cancel();
        totais_ = TServicoEntradaNF::SomaTotais(QueryNFI, QueryCPRPg, QueryNFOD,
                                                CampoNF("nfvl").AsFloat());
        MostraTotais();
        throw;
    }
    totais_.OutrosDocumentos += campo("nfodvc").AsFloat();
    lbTotalNFOD->SetCaption(FormatFloat(QStringLiteral("#,##0.00"), totais_.OutrosDocumentos));
}

void TFormNF::TrataOutroDocumentoExistente()
{
    if (!QueryNFOD->Active())
        return;
    bool ok = false;
    const int fornecedor = Edit4->Text().trimmed().toInt(&ok);
    const int numero = Edit5->Text().trimmed().toInt(&ok);
    if (!QueryNFOD->Locate(QStringLiteral("nfodforparcod;nfodnum;nfodserie"),
                           VarArrayOf({fornecedor, numero, Edit6->Text()})))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        const QString operacao = QueryNFOD->FieldByName(QStringLiteral("nfodopnfcod")).AsString();
        if (Edit3->Text() == operacao)
            Edit3->SetText(operacao);
        else
            QueryNFOD->Edit();
        CarregaOutroDocumento();
    } else if (resposta == QLatin1String("mrExcluir")) {
        totais_.OutrosDocumentos -= QueryNFOD->FieldByName(QStringLiteral("nfodvc")).AsFloat();
        lbTotalNFOD->SetCaption(FormatFloat(QStringLiteral("#,##0.00"), totais_.OutrosDocumentos));
        QueryNFOD->Delete();
        LimpaOutroDocumento();
    } else {
        LimpaOutroDocumento();
    }
}

void TFormNF::CarregaOutroDocumento()
{
    auto campo = [this](const char *nome) -> TField & {
        return QueryNFOD->FieldByName(QString::fromLatin1(nome));
    };
    const auto data = [&campo](const char *nome) {
        return campo(nome).IsNull()
                   ? QString()
                   : FormatDateTime(QStringLiteral("dd/mm/yyyy"), campo(nome).AsDateTime());
    };
    Edit4->SetText(campo("nfodforparcod").AsString());
    Edit5->SetText(campo("nfodnum").AsString());
    Edit6->SetText(campo("nfodserie").AsString());
    MKDEmi->SetText(data("nfoddemi"));
    MKDSaid->SetText(data("nfoddsai"));
    Edit7->SetText(FormatFloat(QStringLiteral("#0.00"), campo("nfodbcicms").AsFloat()));
    Edit8->SetText(FormatFloat(QStringLiteral("#0.00"), campo("nfodvicms").AsFloat()));
    EditNFODObs->SetText(campo("nfodobs").AsString());
    EditTCODCod->SetText(campo("nfodtccod").AsString());
    EditTCODDes->SetText(campo("TCDes").AsString());
    Edit9->SetText(FormatFloat(QStringLiteral("#0.00"), campo("nfodvc").AsFloat()));
    MKVencDesp->SetText(data("nfoddvenc"));
}

bool TFormNF::ExisteConhecimentoFrete()
{
    if (!QueryNFOD->Active())
        return false;
    TControlesDesligados desligados(QueryNFOD);
    for (QueryNFOD->First(); !QueryNFOD->Eof(); QueryNFOD->Next())
        if (RetornaValorSQL(QStringLiteral("Select opnftopnfcod from opnf where opnfcod = :0"),
                            QueryNFOD->FieldByName(QStringLiteral("nfodopnfcod")).AsInteger())
                .AsString() == QLatin1String("CT"))
            return true;
    return false;
}
