/*
 * Undoes the settlement of marked receivable or payable documents and puts each one back in the
 * status it had before. One form class does the work for both sides, and a record of flags and
 * texts, built once per side, decides how it looks, asks and reports. Saving filters the grid to
 * its marked rows, collects their codes and reverses them one by one, each call confirming its own
 * transaction. A document settled by a grouped cash movement takes its whole group along, so later
 * rows of that group are skipped. Inside a transaction the checks on status and closed cash
 * registers come before the first write.
 */
#include "finance/documents/FormBaiEstTitulos.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/validation/Excecoes.h"
#include "core/validation/ValidacaoCaixa.h"
#include "finance/receivables/DMDoc.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "sales/EstornoMovimentoCaixa.h"

#include <QLabel>

#include <memory>

// QPointer turns null by itself when the form is destroyed, so a closed form leaves no dangling
// global.
QPointer<TFormBaiEstCR> FormBaiEstCR;
QPointer<TFormBaiEstCP> FormBaiEstCP;

namespace {

// Passed as the note of each cash movement reversed here, the settlement's own and the others of
// its documents.
const QString ObservacaoEstornoTitulos = QStringLiteral("Movimento referente a Estorno no Caixa.");

// The document's status before its settlement: its latest history status that is not "BA" nor
// blank; "LA" when there is none.
QString StatusAntesDaBaixa(int codigo, int empresa)
{
    // Sorting by docsd takes the newest entry left once 'BA' and blanks are out: a history of LA,
    // AN, BA gives AN. A null status drops out too, since "not in" is not true for it.
    const QString status =
        RetornaValorSQL(QStringLiteral("select docsdocsta from docs where docsdoccod = :0 and "
                                       "docsdocempparcod = :1 and trim(docsdocsta) not in "
                                       "('BA','') order by docsd desc limit 1"),
                        VarArrayOf({Variant(codigo), Variant(empresa)}))
            .AsString()
            .trimmed();
    // Reached when the history holds only settlements or blanks, or has no row at all.
    return status.isEmpty() ? QStringLiteral("LA") : status;
}

// A label beside a filter control is hidden with it.
void OcultaComRotulo(QWidget *controle)
{
    // The control must have a parent, whose labels are searched at any depth. A label is matched
    // by its buddy, so one without that link stays visible.
    controle->setVisible(false);
    for (QLabel *rotulo : controle->parentWidget()->findChildren<QLabel *>())
        if (rotulo->buddy() == controle)
            rotulo->setVisible(false);
}

} // namespace

// Builds the list on the first call and returns the same static list by reference afterwards, so
// the reference stays valid for the whole run.
const QList<TColunaGradeBaixa> &ColunasEstornoTitulos()
{
    // The columns of the counter-movement reversal without its reversal date and slip number,
    // then the document's own columns.
    static const QList<TColunaGradeBaixa> colunas = [] {
        QList<TColunaGradeBaixa> lista;
        // QByteArray makes the comparison one of text; comparing the bare char pointers would
        // compare addresses. The third value of each copied column is replaced by false.
        for (const TColunaGradeBaixa &c : ColunasEstornoBaixa())
            if (QByteArray(c.campo) != "dtconciliacao" && QByteArray(c.campo) != "docnn")
                lista << TColunaGradeBaixa{c.campo, c.titulo, false};
        // These fields have no title of their own, so the field name serves as one.
        for (const char *campo : {"docsta", "docdesc", "docjuros", "docdbai", "docdevparcod",
                                  "docdsta", "docfunparcod", "doccod"})
            lista << TColunaGradeBaixa{campo, campo, false};
        lista << TColunaGradeBaixa{"docdonocxcod", "ID.Caixa", false}
              << TColunaGradeBaixa{"cxdes", "Caixa", false};
        return lista;
    }();
    return colunas;
}

// The base is built before lado_ is filled, so whatever depends on the side is set in this body
// and not by the base constructor.
TFormBaiEstTitulos::TFormBaiEstTitulos(QWidget *parent, const TLadoEstornoTitulos &lado)
    : TFormBaiEst(parent, ColunasEstornoTitulos()), lado_(lado)
{
    setObjectName(lado_.Nome);
    TipoConta = lado_.TipoConta;
    SetCaption(lado_.Caption);
    PanelTitulo->SetCaption(lado_.Caption.toUpper());
    bbSelecionar->setObjectName(QStringLiteral("ToolButton3"));
    // Replaces the click handler of the inherited button, so selecting goes through this class.
    bbSelecionar->OnClick = {this, [this](QObject *s) { ToolButton3Click(s); }};
    GroupBoxDocumentos->setTitle(QStringLiteral("Documentos a Baixar"));
    EditTCCod->setToolTip(QStringLiteral("Listagem de Tipos de Cobrança"));
    bbTC->setToolTip(QStringLiteral("Listagem de Tipos de Cobrança"));
    // The side without these two filters keeps the controls, only hidden, so code that reads them
    // still finds valid pointers.
    if (!lado_.FiltrosNossoNumeroObs) {
        OcultaComRotulo(Editnn);
        OcultaComRotulo(EditObs);
    }
    CheckQData->OnClick = {this, [this](QObject *s) { CheckQDataClick(s); }};
}

TFormBaiEstTitulos::~TFormBaiEstTitulos() = default;

void TFormBaiEstTitulos::FormShow(QObject *sender)
{
    // Both ends of the due date range start at the server's date, not the workstation's, and are
    // set before the base class's own show step runs.
    const QDate hoje = DataHoraServidor().date();
    DTPVenc1->SetDate(hoje);
    DTPVenc2->SetDate(hoje);
    TFormBaiEst::FormShow(sender);
    // A collection type found on leaving its code selects at once.
    if (!EditTCCod->property("orvSelecionaAoSair").toBool()) {
        // The mark on the edit lets the handler be wrapped only once. FormShow can run again, and
        // each further wrap would add another selection to a single exit.
        EditTCCod->setProperty("orvSelecionaAoSair", true);
        // The earlier handler is kept and runs first, so the description tested below is the one
        // it leaves. A blank code or description selects nothing.
        const auto anterior = EditTCCod->OnExit;
        EditTCCod->OnExit = {this, [this, anterior](QObject *s) {
                                 if (anterior)
                                     anterior(s);
                                 if (!EditTCCod->Text().trimmed().isEmpty() &&
                                     !EditTCDes->Text().trimmed().isEmpty())
                                     SelecionaDocumentos();
                             }};
    }
}

void TFormBaiEstTitulos::CheckQDataClick(QObject *)
{
    // Index -1 leaves the date kind combo with no choice. Unticking the box does not bring the
    // former choice back.
    if (lado_.QualquerDataLimpaTipo && CheckQData->Checked())
        ComboData->SetItemIndex(-1);
}

void TFormBaiEstTitulos::ToolButton3Click(QObject *)
{
    SelecionaDocumentos();
}

// Filters to the marked rows, confirms and reverses. Every path after the filter must go through
// fim, or the grid stays filtered or disabled.
void TFormBaiEstTitulos::tbGravarClick(QObject *)
{
    if (!QueryDoc->Active())
        return;
    FiltraMarcados();
    // Restores the grid before any new selection, so the list is loaded without the marked filter.
    // The flag tells whether to select again.
    const auto fim = [this](bool seleciona) {
        RemoveFiltro();
        DBGrid1->setEnabled(true);
        if (seleciona)
            SelecionaDocumentos();
    };
    const QString nadaMarcado = QStringLiteral("Selecione ao menos um documento.");
    const QString pergunta =
        QStringLiteral("Deseja realmente efetuar o estorno de baixa dos documentos marcados?");
    // The two sides differ in order: one tests for marked rows and then asks, the other asks first
    // and only then warns that nothing is marked.
    if (!lado_.PerguntaAntesDeVerificar) {
        if (QueryDoc->IsEmpty()) {
            MostraMensagem(nadaMarcado, MENS_INFORMACAO);
            fim(lado_.SelecionaSempre);
            return;
        }
        if (MostraMensagem(pergunta, MENS_CONFIRMACAO) != mrYes) {
            fim(lado_.SelecionaSempre);
            return;
        }
    } else {
        if (MostraMensagem(pergunta, MENS_CONFIRMACAO) != mrYes) {
            fim(lado_.SelecionaSempre);
            return;
        }
        if (QueryDoc->IsEmpty()) {
            fim(lado_.SelecionaSempre);
            MostraMensagem(nadaMarcado, MENS_ADVERTENCIA);
            return;
        }
    }
    DBGrid1->setEnabled(false);
    try {
        EstornaBaixas();
    } catch (const EAbort &) {
        // EAbort is caught ahead of the general handler and ends the operation without a message.
        fim(lado_.SelecionaSempre);
        return;
    } catch (const Exception &e) {
        // The grid is released before the error is shown or rethrown, so it is usable again in
        // both cases. The list is not selected again here, whatever SelecionaSempre says.
        fim(false);
        if (lado_.ErrosAoTratadorAplicacao)
            throw;
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    // After success the list is always selected again, since the reversed documents have changed
    // status.
    fim(true);
}

// Reverses each marked document once and shows one message per document. With 10, 11 and 12 marked
// and 10 and 12 in one grouped movement, the call for 10 returns both, 11 follows, and 12 is
// skipped.
void TFormBaiEstTitulos::EstornaBaixas()
{
    // The marked rows in grid order, read before anything is written.
    QList<QPair<int, int>> documentos;
    QSet<int> marcados;
    for (QueryDoc->First(); !QueryDoc->Eof(); QueryDoc->Next()) {
        const int codigo = QueryDoc->FieldByName(QStringLiteral("doccod")).AsInteger();
        documentos << qMakePair(codigo,
                                QueryDoc->FieldByName(QStringLiteral("docempparcod")).AsInteger());
        marcados << codigo;
    }
    QSet<int> estornados;
    for (const auto &[codigo, empresa] : documentos) {
        // Without this test, a document already reversed with its group would be tried again and
        // refused, as its status is no longer "BA".
        if (estornados.contains(codigo))
            continue;
        for (const int feito : EstornaBaixaDocumento(codigo, empresa, marcados)) {
            estornados << feito;
            MostraMensagem(QStringLiteral("Documento estornado com sucesso."), MENS_INFORMACAO);
        }
    }
}

// Throws when the cash register is closed on the given day and returns silently otherwise. The
// code only names the document in the message.
void TFormBaiEstTitulos::ValidaEstorno(int codigo, int empresa, int caixa, const QDate &dia) const
{
    if (CaixaFechadoNaData(empresa, caixa, dia))
        throw Exception(QStringLiteral("A baixa do documento: ") + QString::number(codigo) +
                        QStringLiteral("  não pode ser estornada, o caixa deste movimento já está "
                                       "fechado."));
}

// Reverses one settlement, or the whole group it belongs to, and returns the codes reversed. Every
// refusal is an exception thrown before Confirmar, so a caller that gets a list back knows all of
// it was confirmed.
QList<int> TFormBaiEstTitulos::EstornaBaixaDocumento(int codigo, int empresa,
                                                     const QSet<int> &marcados)
{
    TEscopoTransacao transacao(this);
    TDMDoc dm(this);
    dm.Abrir(VarArrayOf({Variant(codigo), Variant(empresa)}));
    if (dm.Q().IsEmpty())
        throw Exception(QStringLiteral("O Documento: ") + QString::number(codigo) +
                        QStringLiteral(" não foi encontrado."));
    TDMDoc::TMovimentoBaixa movimento;
    // With no movement the document's own data is still restored; only the cash part and its
    // closed register checks are left out.
    bool comMovimento = dm.MovimentoDaBaixa(movimento);
    if (comMovimento &&
        RetornaValorSQL(QStringLiteral("select cxmvtipo from cxmv where cxmvcod = :0 and "
                                       "cxmvempparcod = :1"),
                        VarArrayOf({Variant(movimento.Codigo), Variant(empresa)}))
                .AsString()
                .trimmed() != lado_.NaturezaMovimento)
        // Not a settlement of this side: nothing of it is reversed.
        comMovimento = false;

    // A grouped movement goes back only with every document it settled.
    QList<int> grupo{codigo};
    // Say a movement settled documents 4, 7 and 9 and only 4 and 7 are marked: 9 is missing from
    // marcados and the call throws before anything is written.
    if (comMovimento && movimento.Agrupado) {
        grupo.clear();
        const std::unique_ptr<TQuery> membros = AbreConsultaSQL(
            QStringLiteral("select doccod from doc where doccxmvcod = :0 and docempparcod = :1 "
                           "order by doccod"),
            VarArrayOf({Variant(movimento.Codigo), Variant(empresa)}));
        for (membros->First(); !membros->Eof(); membros->Next())
            grupo << membros->FieldByName(QStringLiteral("doccod")).AsInteger();
        // Guarantees that the requested document is in the group even if the query by movement
        // does not return it.
        if (!grupo.contains(codigo))
            grupo.prepend(codigo);
        for (const int membro : grupo)
            if (!marcados.contains(membro))
                throw Exception(QStringLiteral("A baixa do documento: ") + QString::number(codigo) +
                                QStringLiteral(" foi lançada em um movimento de caixa agrupado "
                                               "com outros documentos; marque todos para "
                                               "estornar."));
    }

    // The instalments of their titles, then the documents, locked; each must still be settled.
    const auto situacao = TDMDoc::TravaDocumentos(grupo);
    for (const int membro : grupo) {
        const TDMDoc::TSituacaoDocumento atual = situacao.value(membro);
        if (atual.Status != QStringLiteral("BA"))
            throw Exception(QStringLiteral("O Documento: ") +
                            (atual.Numero.isEmpty() ? QString::number(membro) : atual.Numero) +
                            QStringLiteral(" está com a situação ") + atual.Status +
                            QStringLiteral(" e não pode ser estornado."));
    }
    // Read again under the lock.
    dm.Abrir(VarArrayOf({Variant(codigo), Variant(empresa)}));
    // The movement may have changed between the first reading and the lock. This can only withdraw
    // the cash reversal, never switch it on.
    if (comMovimento && (!dm.MovimentoDaBaixa(movimento)))
        comMovimento = false;

    // The earlier status of the requested document decides for the whole group whether the
    // movement is reversed. If it is "AN", the cash movement stays and only the documents are
    // restored.
    const QString restaurado = StatusAntesDaBaixa(codigo, empresa);
    const bool estornaMovimento = comMovimento && restaurado != QStringLiteral("AN");
    if (comMovimento) {
        for (const int membro : grupo) {
            const QDateTime baixa =
                RetornaValorSQL(QStringLiteral("select docdbai from doc where doccod = :0 and "
                                               "docempparcod = :1"),
                                VarArrayOf({Variant(membro), Variant(empresa)}))
                    .AsDateTime();
            // The register must be open on the settlement date of every member, even when the
            // movement itself is to stay.
            ValidaEstorno(membro, empresa, movimento.Caixa, baixa.date());
        }
        // Reversing the movement also touches its conciliation day, which may differ from the
        // settlement dates.
        if (estornaMovimento)
            ValidaEstorno(codigo, empresa, movimento.Caixa, movimento.DataConciliacao.date());
    }
    if (estornaMovimento) {
        EstornarMovimento(empresa, movimento.Codigo, ObservacaoEstornoTitulos, Variant::Null());
        if (lado_.EstornaOutrosMovimentos) {
            // Every other live movement of the documents, never half of a transfer.
            const QString lista = [&grupo] {
                // Writes the codes as a PostgreSQL array, such as {4,7}, so that one parameter
                // carries a group of any size.
                QStringList codigos;
                for (const int membro : grupo)
                    codigos << QString::number(membro);
                return u'{' + codigos.join(u',') + u'}';
            }();
            // "of m" limits the row locks to cxmv; PostgreSQL refuses to lock the optional side of
            // a left join. The day is the conciliation date or, when that is null, the launch
            // date. The movement just reversed is excluded by its code.
            const std::unique_ptr<TQuery> outros = AbreConsultaSQL(
                QStringLiteral(
                    "select m.cxmvcod, cast(coalesce(m.cxmv_d_conc, m.cxmvdlanc) as date) as dia, "
                    "m.cxmvcxcod, m.cxmvdoccod from cxmv m left join tcxmv t on t.tcxmvcod = "
                    "m.cxmvtcxmvcod where m.cxmvdoccod = any(cast(:0 as integer[])) and "
                    "m.cxmvempparcod = :1 and m.cxmvsta <> 'X' and m.cxmvcod <> :2 and "
                    "coalesce(m.cxmv_cheq_id_transf, 0) = 0 and coalesce(t.tcxmvsigla, '') <> "
                    "'TR' order by m.cxmvcod for update of m"),
                VarArrayOf({Variant(lista), Variant(empresa), Variant(movimento.Codigo)}));
            // A full pass of checks comes before the first reversal of these movements, so a
            // closed register is found before any of them is touched.
            for (outros->First(); !outros->Eof(); outros->Next())
                ValidaEstorno(outros->FieldByName(QStringLiteral("cxmvdoccod")).AsInteger(),
                              empresa, outros->FieldByName(QStringLiteral("cxmvcxcod")).AsInteger(),
                              outros->FieldByName(QStringLiteral("dia")).AsDateTime().date());
            for (outros->First(); !outros->Eof(); outros->Next())
                EstornarMovimento(empresa,
                                  outros->FieldByName(QStringLiteral("cxmvcod")).AsInteger(),
                                  ObservacaoEstornoTitulos, Variant::Null());
        }
    }
    for (const int membro : grupo) {
        // Each member returns to the status from its own history, so documents of one group can
        // end in different ones.
        const QString status = membro == codigo ? restaurado : StatusAntesDaBaixa(membro, empresa);
        // The restored status also goes into the history with the current user, which makes it the
        // newest entry that StatusAntesDaBaixa finds after a later settlement.
        ExecutaSQL(QStringLiteral("insert into docs (docsdocempparcod,docsdoccod,docsdocsta,docsd,"
                                  "docsfunparcod) values (:0,:1,:2,now(),:3)"),
                   VarArrayOf({Variant(empresa), Variant(membro), Variant(status),
                               Variant(Sessao.CodigoUsuario)}));
        // Clears the settlement and payment dates and zeroes docjurosb and docdescb, so no
        // settlement amount stays on a reopened document.
        ExecutaSQL(QStringLiteral("update doc set docsta = :0, docdbai = null, docdpag = null, "
                                  "docjurosb = 0, docdescb = 0 where doccod = :1 and "
                                  "docempparcod = :2"),
                   VarArrayOf({Variant(status), Variant(membro), Variant(empresa)}));
    }
    transacao.Confirmar();
    return grupo;
}

// Receivable side: it asks before checking the marks, leaves the list as it is after a refusal,
// shows errors as a warning and also reverses the documents' other movements. Only movements of
// type "C" count as its settlements.
TLadoEstornoTitulos TFormBaiEstCR::LadoReceber()
{
    TLadoEstornoTitulos l;
    l.Nome = QStringLiteral("FormBaiEstCR");
    l.Caption = QStringLiteral("Estorno de baixas a receber");
    l.TipoConta = QStringLiteral("RECEBER");
    l.Tipos = QStringLiteral("('CRC','CRO')");
    l.FiltrosNossoNumeroObs = false;
    l.NotaComParcela = false;
    l.QualquerDataLimpaTipo = false;
    l.NaturezaMovimento = QStringLiteral("C");
    l.EstornaOutrosMovimentos = true;
    l.PerguntaAntesDeVerificar = true;
    l.ErrosAoTratadorAplicacao = false;
    l.SelecionaSempre = false;
    return l;
}

// Payable side: it checks the marks before asking, selects again even after a refusal and passes
// errors on to the caller. Only the settlement's own movement, of type "D", is reversed.
TLadoEstornoTitulos TFormBaiEstCP::LadoPagar()
{
    TLadoEstornoTitulos l;
    l.Nome = QStringLiteral("FormBaiEstCP");
    l.Caption = QStringLiteral("Estorno de baixas a pagar");
    l.TipoConta = QStringLiteral("PAGAR");
    l.Tipos = QStringLiteral("('CPF','CPO')");
    l.FiltrosNossoNumeroObs = true;
    l.NotaComParcela = true;
    l.QualquerDataLimpaTipo = true;
    l.NaturezaMovimento = QStringLiteral("D");
    l.EstornaOutrosMovimentos = false;
    l.PerguntaAntesDeVerificar = false;
    l.ErrosAoTratadorAplicacao = true;
    l.SelecionaSempre = true;
    return l;
}

// The side is built while the base is being initialised, so LadoReceber must not depend on any
// state of the form. The same holds for LadoPagar below.
TFormBaiEstCR::TFormBaiEstCR(QWidget *parent) : TFormBaiEstTitulos(parent, LadoReceber()) {}

TFormBaiEstCP::TFormBaiEstCP(QWidget *parent) : TFormBaiEstTitulos(parent, LadoPagar()) {}
