// TFormNF: the instalments typed on "Condições de Pagamento" and the payables the save writes —
// the title of each other document, the entry's own title with its instalments and documents,
// and the return credit of a customer return.
#include "receiving/FormNF.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ModeloBase.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/grids/PainelGRID.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/ValidacoesTela.h"
#include "finance/cash/TituloPagar.h"
#include "finance/receivables/ServicoEfetivacao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressBar.h"
#include "receiving/PaineisEntrada.h"
#include "receiving/TituloPagarEntrada.h"

#include <optional>

TFormNF::TControlesDesligados::TControlesDesligados(TDataSet *dataSet) : dataSet_(dataSet)
{
    dataSet_->DisableControls();
}

TFormNF::TControlesDesligados::~TControlesDesligados()
{
    dataSet_->EnableControls();
}

namespace {

const QString ObservacaoDocumento =
    QStringLiteral("Lancamento automatico ref despesas entrada mercadoria");

QString ProximoTitulo()
{
    return QStringLiteral("seq_cpr") + QString::number(Sessao.CodigoEmpresa);
}

} // namespace

void TFormNF::SomaParcelas(double delta)
{
    totais_.Parcelas += delta;
    totais_.DifTotalNF = CampoNF("nfvl").AsFloat() - totais_.Parcelas;
    lbTotalParcelas->SetCaption(FormatFloat(QStringLiteral("#,##0.00"), totais_.Parcelas));
    lbDifTotalNF->SetCaption(FormatFloat(QStringLiteral("#,##0.00"), totais_.DifTotalNF));
    AlinhaTotalPainelParcelas();
}

// The panel confirms nothing here (IncluiCondicoes adds the rows: it checks the instalment,
// renumbers by due date and moves the totals), so its totals change only when a row is
// deleted through it: "Excluir" after the question about an instalment already typed.
void TFormNF::CriaPainelParcelas()
{
    // A saved entry's instalments are not edited: their editors are off, and so is the
    // double click.
    DBGridCP->OnDblClick = {this, [this](QObject *sender) {
                                if (EditCprpgCod->isEnabled()) {
                                    numeroParcelaIncluida_.clear();
                                    PainelParcelas->GridDblClick(sender);
                                }
                            }};
    PainelParcelas = TPainelGRID::Create(DBGridCP);
    auto campo = [this](const char *nome) -> TField & {
        return QueryCPRPg->FieldByName(QString::fromLatin1(nome));
    };
    PainelParcelas->AdicionarCampo(campo("cprpgcod"), EditCprpgCod, false, 0);
    PainelParcelas->AdicionarCampo(campo("cprpgtccod"), EditTCCod, false, 1);
    PainelParcelas->AdicionarCampo(campo("tcdes"), EditTCDes, false, 1);
    PainelParcelas->AdicionarCampo(campo("cprpgv"), EditCprpgValor, false, 1);
    PainelParcelas->AdicionarCampo(campo("cprpgdvenc"), MkVenc, false, 1);
    PainelParcelas->AdicionarTotal(campo("cprpgv"), 0);
    // The question about an instalment already typed belongs to typing an entry: cancelling or
    // saving turns the editors off, which takes the focus away from the number as well. The
    // number an addition leaves in the editor is the instalment just added: leaving it as it is
    // (Enter on to the next editor, another page, a button) asks nothing about it.
    TNotifyEvent saidaPainel = EditCprpgCod->OnExit;
    EditCprpgCod->OnExit = {this, [this, saidaPainel](QObject *sender) {
                                const bool deixadoPelaInclusao =
                                    !numeroParcelaIncluida_.isEmpty() &&
                                    !EditCprpgCod->Modified() &&
                                    EditCprpgCod->Text() == numeroParcelaIncluida_;
                                if (EditCprpgCod->isEnabled() && Editando() && !deixadoPelaInclusao)
                                    saidaPainel(sender);
                                else
                                    RestauraCorControle(sender);
                            }};
    PainelParcelas->OnTotaisAlterados = [this](const TCatalogoCampo &) {
        DescontaParcelaExcluida();
    };
}

void TFormNF::AlinhaTotalPainelParcelas()
{
    if (PainelParcelas)
        PainelParcelas->Totais()
            .Adicionar(QueryCPRPg->FieldByName(QStringLiteral("cprpgv")), 0)
            .SetValor(totais_.Parcelas);
}

void TFormNF::IncluiCondicoes()
{
    if (!ValidaParcela())
        return;
    GravaParcela();
    OrdenaRenumeraDataSet(DsCPRPg, QStringLiteral("cprpgcod"), QStringLiteral("cprpgdvenc"));
    EditCprpgCod->SetFocus();
    EditCprpgCod->SetModified(false);
    numeroParcelaIncluida_ = EditCprpgCod->Text();
}

bool TFormNF::ValidaParcela()
{
    if (EditCprpgCod->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Informe o Número da Parcela."), MENS_ADVERTENCIA);
        EditCprpgCod->SetFocus();
        return false;
    }
    return entrada::ValidaValoresParcela(EditTCCod, EditCprpgValor, MkVenc, &vencimentoConfirmado_);
}

void TFormNF::GravaParcela()
{
    const int numero = StrToInt(EditCprpgCod->Text().trimmed());
    if (!QueryCPRPg->Active()) {
        // A new entry: no title yet, the instalments start empty.
        QueryCPRPg->Params()[0].SetAsInteger(0);
        QueryCPRPg->Params()[1].SetAsInteger(Sessao.CodigoEmpresa);
        QueryCPRPg->Open();
    }
    if (QueryCPRPg->Locate(QStringLiteral("cprpgcod"), numero)) {
        QueryCPRPg->Edit();
        SomaParcelas(-QueryCPRPg->FieldByName(QStringLiteral("cprpgv")).AsFloat());
    } else {
        QueryCPRPg->Append();
    }
    auto campo = [this](const char *nome) -> TField & {
        return QueryCPRPg->FieldByName(QString::fromLatin1(nome));
    };
    const QDateTime vencimento = entrada::DataDigitada(MkVenc->Text());
    campo("cprpgcod").SetAsInteger(numero);
    campo("cprpgv").SetAsFloat(ExtraiValor(EditCprpgValor->Text()));
    campo("cprpgdvenc").SetAsDateTime(vencimento);
    campo("cprpgdvenco").SetAsDateTime(vencimento);
    campo("cprpgtccod").SetAsInteger(StrToInt(EditTCCod->Text().trimmed()));
    campo("tcdes").SetAsString(EditTCDes->Text());
    campo("cprpgmoradiav").SetAsFloat(0);
    campo("cprpgdescv").SetAsFloat(0);
    campo("cprpg_d_competencia").SetAsDateTime(vencimento);
    campo("cprpg_d_lanc").SetAsDateTime(DataHoraServidor());
    QueryCPRPg->Post();
    SomaParcelas(campo("cprpgv").AsFloat());
}

void TFormNF::DescontaParcelaExcluida()
{
    SomaParcelas(-valorParcelaExcluida_);
}

// Before the items: the other documents take the entry's keys; those whose operation
// generates payables become a one-instalment title of their own supplier.
void TFormNF::AtualizaOutrosDocumentos()
{
    if (!QueryNFOD->Active() || !QueryNFOD->UpdatesPending() || QueryNFOD->IsEmpty())
        return;
    TControlesDesligados desligados(QueryNFOD);
    int seq = 0;
    for (QueryNFOD->First(); !QueryNFOD->Eof(); QueryNFOD->Next()) {
        QueryNFOD->Edit();
        // Numbered in list order: part of the row's key.
        QueryNFOD->FieldByName(QStringLiteral("nfodseq")).SetAsInteger(++seq);
        for (const auto &[od, nf] : {std::pair{"nfodnfnum", "nfnum"},
                                     {"nfodnfserie", "nfserie"},
                                     {"nfodnfparcod", "nfparcod"},
                                     {"nfodnfcod", "nfcod"}})
            QueryNFOD->FieldByName(QString::fromLatin1(od)).SetValue(CampoNF(nf).Value());
        QueryNFOD->Post();
        if (RetornaValorSQL(QStringLiteral("Select opnfcpr from opnf where opnfcod = :0"),
                            QueryNFOD->FieldByName(QStringLiteral("nfodopnfcod")).AsInteger())
                .AsString() == QLatin1String("S"))
            GeraContaPagarOutroDocumento();
    }
}

void TFormNF::GeraContaPagarOutroDocumento()
{
    TTituloOutroDocumento titulo = TituloOutroDocumento(*QueryNFOD);
    titulo.Empresa = Sessao.CodigoEmpresa;
    titulo.Usuario = Sessao.CodigoUsuario;
    titulo.Nota = CampoNF("nfcod").Value();
    titulo.NumeroNota = QueryNFOD->FieldByName(QStringLiteral("nfodnfnum")).AsString();
    titulo.Lancamento = Variant(CampoNF("nfcadhorario").AsDateTime().date());
    titulo.Horario = HorarioGravacao();
    LancaTituloOutroDocumento(titulo);
}

// After the items: the entry's title from the instalments typed. The title and the instalments
// are written here (the documents refer to the instalments); the caches are committed by the
// save once its transaction is confirmed, so a failed save keeps what was typed.
void TFormNF::GeraContasPagar()
{
    if (!QueryCPRPg->Active() || !QueryCPRPg->UpdatesPending())
        return;
    if (!opnf_.GeraConta) {
        QueryCPRPg->CancelUpdates();
        return;
    }
    // A save that failed earlier left its title in the cache: this run makes its own.
    if (QueryCPR->UpdatesPending())
        QueryCPR->CancelUpdates();
    const bool autorizacao = TAutorizacaoCPag::Le().UsaAutorizacao;
    std::optional<TControlesDesligados> desligados(std::in_place, QueryCPRPg);
    double total = 0;
    for (QueryCPRPg->First(); !QueryCPRPg->Eof(); QueryCPRPg->Next())
        total += QueryCPRPg->FieldByName(QStringLiteral("cprpgv")).AsFloat();
    pBImportar->StepIt();
    InsereTituloPagar(total);
    int k = 1;
    for (QueryCPRPg->First(); !QueryCPRPg->Eof(); QueryCPRPg->Next())
        AtualizaParcelaDocumento(k++);
    QueryCPR->ApplyUpdates();
    QueryCPRPg->ApplyUpdates();
    if (!autorizacao) {
        k = 1;
        for (QueryCPRPg->First(); !QueryCPRPg->Eof(); QueryCPRPg->Next(), ++k) {
            auto parcela = [this](const char *nome) {
                return QueryCPRPg->FieldByName(QString::fromLatin1(nome)).Value();
            };
            const QDateTime d = HorarioGravacao();
            TDocumentoParcela doc;
            doc.Empresa = Sessao.CodigoEmpresa;
            doc.Conta = QueryCPR->FieldByName(QStringLiteral("cprcod")).AsInteger();
            doc.Parcela = k;
            doc.Documento =
                RetornaValorSQL(QStringLiteral("select nextval('seq_doc')")).AsInteger();
            doc.DataHistorico = d;
            doc.Colunas = {{QStringLiteral("doctipo"), Variant("CPF")},
                           {QStringLiteral("docsta"), Variant("LA")},
                           {QStringLiteral("docdsta"), d},
                           {QStringLiteral("docfunparcod"), Sessao.CodigoUsuario},
                           {QStringLiteral("docdlan"), d},
                           {QStringLiteral("docdemi"), CampoNF("nfdtemi").Value()},
                           {QStringLiteral("docdvenc"), parcela("cprpgdvenc")},
                           {QStringLiteral("docdvenco"), parcela("cprpgdvenc")},
                           {QStringLiteral("docv"), parcela("cprpgv")},
                           {QStringLiteral("doctccod"), parcela("cprpgtccod")},
                           {QStringLiteral("docdesc"), 0},
                           {QStringLiteral("docjuros"), 0},
                           {QStringLiteral("docdevparcod"), CampoNF("nfparcod").Value()},
                           {QStringLiteral("docobs"), ObservacaoDocumento},
                           {QStringLiteral("doc_d_competencia"), Variant(d.date())},
                           {QStringLiteral("doc_cart_codigo"), 1},
                           {QStringLiteral("doc_conta_id"),
                            QueryCPR->FieldByName(QStringLiteral("cpr_conta_id")).Value()},
                           {QStringLiteral("doc_cc_id"),
                            QueryCPR->FieldByName(QStringLiteral("cpr_cc_id")).Value()},
                           {QStringLiteral("doc_notafiscal"), CampoNF("nfnum").AsString()},
                           {QStringLiteral("docparc"), parcela("cprpgparc")}};
            InsereDocumentoParcela(doc);
        }
    }
    desligados.reset();
    pBImportar->StepIt();
}

void TFormNF::InsereTituloPagar(double total)
{
    const bool autorizacao = TAutorizacaoCPag::Le().UsaAutorizacao;
    const int titulo = ProximoValorSequencia(ProximoTitulo()).AsInteger();
    if (!QueryCPR->Active())
        QueryCPR->Open();
    QueryCPR->Append();
    auto campo = [this](const char *nome) -> TField & {
        return QueryCPR->FieldByName(QString::fromLatin1(nome));
    };
    campo("cprempparcod").SetAsInteger(Sessao.CodigoEmpresa);
    campo("cprnfcod").SetValue(CampoNF("nfcod").Value());
    campo("cprcod").SetAsInteger(titulo);
    campo("cprtipo").SetAsString(QStringLiteral("CPF"));
    // The account and cost centre typed on the header: a code that is not a number stops the
    // save with the conversion error.
    campo("cpr_conta_id").SetAsInteger(StrToInt(EditContaCod->Text().trimmed()));
    campo("cpr_cc_id").SetAsInteger(StrToInt(EditCentroCustoCod->Text().trimmed()));
    campo("cprmodg").SetAsString(QStringLiteral("NF"));
    campo("cprparcod").SetValue(CampoNF("nfparcod").Value());
    campo("cprdocnum").SetValue(CampoNF("nfnum").Value());
    campo("cprdocserie").SetValue(CampoNF("nfserie").Value());
    campo("cprprev").SetAsString(QStringLiteral("N"));
    campo("cprdemi").SetValue(CampoNF("nfdtemi").Value());
    campo("cprdlan").SetValue(CampoNF("nfcadhorario").Value());
    campo("cprvt").SetAsFloat(total);
    campo("cprobs").SetAsString(QStringLiteral("Referente a entrada de Mercadoria"));
    campo("cprfunparcod").SetAsInteger(Sessao.CodigoUsuario);
    campo("cprdevparcod").SetValue(CampoNF("nfparcod").Value());
    campo("cpr_cart_codigo").SetAsInteger(1);
    campo("cpr_notafiscal").SetAsString(CampoNF("nfnum").AsString());
    campo("cprsta").SetAsString(autorizacao ? QStringLiteral("P") : QStringLiteral("A"));
    QueryCPR->Post();
}

void TFormNF::AtualizaParcelaDocumento(int k)
{
    Q_UNUSED(k);
    QueryCPRPg->Edit();
    QueryCPRPg->FieldByName(QStringLiteral("cprpgcprcod"))
        .SetValue(QueryCPR->FieldByName(QStringLiteral("cprcod")).Value());
    QueryCPRPg->FieldByName(QStringLiteral("cprpgparc"))
        .SetAsString(QueryCPRPg->FieldByName(QStringLiteral("cprpgcod")).AsString() +
                     QStringLiteral(" / ") + QString::number(QueryCPRPg->RecordCount()));
    QueryCPRPg->Post();
}

// The part of a customer return that its instalments do not cover becomes a credit: on the
// returned invoice when it was validated, else on the entry itself.
void TFormNF::LancaCreditoDevolucao()
{
    if (opnf_.TipoOperacao != QLatin1String("DC"))
        return;
    double soma = 0;
    if (QueryCPRPg->Active()) {
        TControlesDesligados desligados(QueryCPRPg);
        for (QueryCPRPg->First(); !QueryCPRPg->Eof(); QueryCPRPg->Next())
            soma += QueryCPRPg->FieldByName(QStringLiteral("cprpgv")).AsFloat();
    }
    const double diferenca = CampoNF("nfvl").AsFloat() - soma;
    if (std::llround(diferenca * 100) <= 0)
        return;
    const bool validada =
        RetornaValorSQL(QStringLiteral("select opnfnaovalidanfentrada from opnf where opnfcod = "
                                       ":0"),
                        CampoNF("nfopnfcod").AsInteger())
            .AsString() == QLatin1String("N");
    const Variant nota = validada ? CampoNF("nfdevolnfcod").Value() : CampoNF("nfcod").Value();
    ExecutaSQL(QStringLiteral("update nf set nfvlcreddevol = coalesce(nfvlcreddevol,0) + "
                              "cast(:0 as numeric(15,2)) where nfcod = :1"),
               VarArrayOf({RoundTo(diferenca, -2), nota}));
}
