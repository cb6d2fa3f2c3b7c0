/*
 * Settles a cash register by handing its pending amounts over to another register. tbNovoClick
 * loads one summary line per collection type plus the cash balance, and scrolling through them
 * filters the document grid below. The user unticks lines or keeps part of the cash in the drawer;
 * these edits stay in memory. Acerta then checks registers, dates and accounts, and in one
 * transaction either moves the documents or posts a debit and a credit for each ticked line. The
 * flag carregado_ separates the empty state from the loaded one, and EstadoVazio brings the form
 * back to the former.
 */
#include "finance/cash/FormAcertoCX.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/text/Valores.h"
#include "core/validation/Excecoes.h"
#include "core/validation/ValidacaoCaixa.h"
#include "finance/receivables/DMCxmv.h"
#include "finance/receivables/DMDoc.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <tuple>

// The QPointer turns null by itself when the form is destroyed, so it never dangles.
QPointer<TFormAcertoCX> FormAcertoCX;

namespace {

// The open documents a register holds up to the adjustment day: the lines and the writes of
// the adjustment read the same ones.
const QString DocumentosAbertosAcerto =
    QStringLiteral(" docsta = 'LA' and cast(docdlan as date) <= ");

} // namespace

TFormAcertoCX::TFormAcertoCX(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormAcertoCX"));
    SetCaption(QStringLiteral("Acerto de Caixa"));
    // The form sees keys before the focused control does, which lets FormKeyDown catch Escape from
    // inside a grid or an edit box.
    SetKeyPreview(true);
    resize(900, 640);

    QueryCob = new TQuery(&dbvux(), this);
    QueryCob->setObjectName(QStringLiteral("QueryCob"));
    // The first half sums the open documents by collection type; the second adds the cash balance
    // as a line of type 0, left out when the balance is zero. All lines start ticked ("X"), and
    // "CX" sorts before "DOC", so cash comes first. The parameters are the day (:0), the day
    // passed to the balance function (:1) and the register (:2), which filters both halves from
    // outside the union. The shared document condition ends in "<=", so a parameter must follow it
    // directly.
    QueryCob->SQL().SetText(
        QStringLiteral("select cast('X' as char(1)) as \"check\", r.* from (select docdonocxcod, "
                       "cast('DOC' as varchar(3)) as tipo, tcbaidoc, tclancx, tccod, tcdes, "
                       "tctdoc, round(sum(coalesce(docv,0)),2) as docv, count(distinct doccod) "
                       "as qtdoc, 0.0000 as vlgaveta from doc join tc on doctccod=tccod where") +
        DocumentosAbertosAcerto +
        QStringLiteral(":0 group by docdonocxcod, tcbaidoc, tclancx, tccod, tcdes, tctdoc union "
                       "all select cxcod, 'CX', 'S', 'S', 0, 'DINHEIRO (SALDO EM CAIXA)', 'CX', "
                       "round(coalesce(fretsaldovlsaldo,0),2), 1, 0.0000 from cx join "
                       "f_retornar_saldo_anterior(:1) on cxcod = fretsaldocxcod where "
                       "fretsaldovlsaldo <> 0) r where docdonocxcod = :2 order by tipo, tcdes"));
    // Ticks and drawer amounts are edited in the cached rows only. The form never applies them to
    // the database; Acerta reads them back from the dataset.
    QueryCob->SetCachedUpdates(true);
    // The fields are declared here, before the query is ever opened, because MontaTela takes the
    // grid titles from their labels while the dataset is still closed.
    for (const auto &[campo, tipo, tamanho, titulo] :
         std::initializer_list<std::tuple<const char *, TFieldType, int, const char *>>{
             {"check", ftString, 1, "X"},
             {"docdonocxcod", ftInteger, 0, "Caixa"},
             {"tipo", ftString, 3, "Tipo"},
             {"tcbaidoc", ftString, 1, "Baixa"},
             {"tclancx", ftString, 1, "Lança"},
             {"tccod", ftInteger, 0, "Cód.Cob"},
             {"tcdes", ftString, 60, "Cobrança"},
             {"tctdoc", ftString, 4, "Cob"},
             {"docv", ftFloat, 0, "Valor"},
             {"qtdoc", ftInteger, 0, "Qt.Doc"},
             {"vlgaveta", ftFloat, 0, "Fundo Reserva"}}) {
        TField &f = QueryCob->AddField(QString::fromLatin1(campo), tipo, tamanho);
        f.SetDisplayLabel(QString::fromUtf8(titulo));
        if (tipo == ftFloat)
            f.SetDisplayFormat(QStringLiteral("#,##0.00")).SetEditFormat(QStringLiteral("0.00"));
    }
    // The net value is what Acerta posts as a movement: with 1000.00 in cash and 150.00 kept in
    // the drawer, 850.00 is transferred.
    QueryCob->AddCalcField(QStringLiteral("vlliq"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Vl. Liq"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    QueryCob->OnCalcFields = [](TDataSet &d) {
        d.FieldByName(QStringLiteral("vlliq"))
            .SetAsFloat(d.FieldByName(QStringLiteral("docv")).AsFloat() -
                        d.FieldByName(QStringLiteral("vlgaveta")).AsFloat());
    };
    // The lines come from the query alone, so adding or deleting one in the grid is cancelled
    // silently by Abort.
    QueryCob->BeforeInsert = [](TDataSet &) { Abort(); };
    QueryCob->BeforeDelete = [](TDataSet &) { Abort(); };
    QueryCob->BeforePost = [this](TDataSet &) { QueryCobBeforePost(); };
    QueryCob->AfterScroll = [this](TDataSet &) { QueryCobAfterScroll(); };
    DsCob = new TDataSource(this);
    DsCob->setObjectName(QStringLiteral("DsCob"));
    DsCob->SetDataSet(QueryCob);

    QueryDoc = new TQuery(&dbvux(), this);
    QueryDoc->setObjectName(QStringLiteral("QueryDoc"));
    // The left joins keep documents that have no client, owner or company. The condition on state
    // and day is the same as in the summary, so the rows listed are those added up there.
    QueryDoc->SQL().SetText(
        QStringLiteral("select docdlan, doccod, docdevparcod, p.pardes, p.parfan, tccod, tcdes, "
                       "tctdoc, docdemi, docdvenc, doc_notafiscal, docv, docbancod, docag, "
                       "doccc, docnn, doctipo, docnum, docdonousuparcod, u.pardes as dono, "
                       "docempparcod, e.parfan as empresa from doc join tc on doctccod = tccod "
                       "left join par p on p.parcod = docdevparcod left join par u on u.parcod "
                       "= docdonousuparcod left join par e on e.parcod = docempparcod where "
                       "docdonocxcod = :0 and") +
        DocumentosAbertosAcerto + QStringLiteral(":1 order by docdlan"));
    DsDoc = new TDataSource(this);
    DsDoc->setObjectName(QStringLiteral("DsDoc"));
    DsDoc->SetDataSet(QueryDoc);
    MontaTela();
}

TFormAcertoCX::~TFormAcertoCX() = default;

void TFormAcertoCX::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    const TBotoesEdicao edicao = AdicionaBotoesEdicao(ToolBar1, true, false, true, false, false);
    tbNovo = edicao.Novo;
    tbGravar = edicao.Gravar;
    tbGravar->SetCaption(QStringLiteral("&Acertar"));
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    AdicionaBarraTopo(ToolBar1);
    tbNovo->OnClick = {this, &TFormAcertoCX::tbNovoClick};
    tbGravar->OnClick = {this, &TFormAcertoCX::tbGravarClick};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    auto *v = new QVBoxLayout(Cliente());
    // Builds the origin and destination boxes alike and stores the new controls in the members
    // passed by reference. It returns the grid so that the caller can add rows to it.
    const auto grupo = [&](const char *titulo, const char *nome, const char *codigo,
                           const char *descricao, const char *botao, TEdit *&edCodigo,
                           TEdit *&edDescricao, TSpeedButton *&bb, TEdit *&banco, TEdit *&agencia,
                           TEdit *&conta, TEdit *&sigla) {
        auto *g = new TGroupBox(QString::fromUtf8(titulo), Cliente());
        g->setObjectName(QString::fromLatin1(nome));
        auto *grade = new QGridLayout(g);
        TLayoutFiltros l(g, grade);
        l.Codigo(0, 0, "Caixa", codigo, edCodigo, descricao, edDescricao, botao, bb);
        banco = l.Edit(1, 0, "", "Número do Banco");
        agencia = l.Edit(1, 2, "", "Agência");
        conta = l.Edit(2, 0, "", "Conta Corrente");
        sigla = l.Edit(2, 2, "", "Sigla");
        // These boxes only show what the register lookup fills in, so they are read-only and left
        // out of the tab order.
        for (TEdit *e : {banco, agencia, conta, sigla}) {
            e->SetReadOnly(true);
            e->SetTabStop(false);
            e->SetColor(clBtnFace);
        }
        // Relies on the code box's name starting with the six characters "EditCX"; a name with
        // another prefix would give the four boxes wrong names.
        const QString sufixo = QString::fromLatin1(codigo).mid(6); // "Orig" / "Dest"
        banco->SetName(QStringLiteral("EditBanco") + sufixo);
        agencia->SetName(QStringLiteral("EditAgencia") + sufixo);
        conta->SetName(QStringLiteral("EditConta") + sufixo);
        sigla->SetName(QStringLiteral("EditSigla") + sufixo);
        grade->setColumnStretch(4, 1);
        v->addWidget(g);
        return grade;
    };
    QGridLayout *go = grupo("Dados do Caixa a ser acertado", "GroupBoxOrigem", "EditCXOrig",
                            "EditCXOrigDes", "bbCXOrig", EditCXOrig, EditCXOrigDes, bbCXOrig,
                            EditBancoOrig, EditAgenciaOrig, EditContaOrig, EditSiglaOrig);
    // The two dates belong to the origin box: they take row 3 of its grid, under the lookup and
    // the bank details in rows 0 to 2.
    TLayoutFiltros ld(go->parentWidget(), go);
    DtConc = ld.Data(3, 0, "DtConc", "Data de Conciliação");
    DtFech = ld.Data(3, 2, "DtFech", "Data do Acerto");
    grupo("Transferir para:", "GroupBoxDestino", "EditCXDest", "EditCXDestDes", "bbCXDest",
          EditCXDest, EditCXDestDes, bbCXDest, EditBancoDest, EditAgenciaDest, EditContaDest,
          EditSiglaDest);

    DBGridDoc = new TDBGrid(Cliente());
    DBGridDoc->SetName(QStringLiteral("DBGridDoc"));
    DBGridDoc->SetDataSource(DsCob);
    // "check" has to stay first, because the marking column is picked below as item 0.
    for (const char *campo :
         {"check", "tccod", "tcdes", "tctdoc", "qtdoc", "docv", "vlgaveta", "vlliq"}) {
        TColumn *c = DBGridDoc->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QueryCob->FieldByName(c->FieldName()).DisplayLabel());
    }
    GridDoc = TGridCustomizado::Create(DBGridDoc);
    GridDoc->DefinirColunaMarcacao(DBGridDoc->Columns().Items(0));
    GridDoc->OnTotaisAlterados = [this](const TCatalogoCampo &) { AtualizaTotal(); };
    auto *resumo = new TGroupBox(QStringLiteral("Resumo pendente"), Cliente());
    auto *vr = new QVBoxLayout(resumo);
    vr->addWidget(DBGridDoc);
    PanelTotal = new TPanel(resumo);
    PanelTotal->setObjectName(QStringLiteral("PanelTotal"));
    vr->addWidget(PanelTotal);
    v->addWidget(resumo, 1);

    DBGrid1 = new TDBGrid(Cliente());
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsDoc);
    DBGrid1->SetReadOnly(true);
    for (const auto &[campo, titulo] : std::initializer_list<std::pair<const char *, const char *>>{
             {"empresa", "Empresa"},
             {"docdlan", "Dt.Lan"},
             {"doccod", "Cód.Doc"},
             {"docdemi", "Dt.Emissão"},
             {"docdvenc", "Dt.Venc"},
             {"docv", "Valor"},
             {"docdevparcod", "Cód.Cli"},
             {"parfan", "Fantasia"},
             {"tccod", "Cód.Cob"},
             {"tcdes", "Cobrança"},
             {"tctdoc", "Cob"},
             {"doc_notafiscal", "N.Fiscal"},
             {"docnum", "Doc/Cheque"},
             {"docbancod", "Banco"},
             {"docag", "Agência"},
             {"doccc", "C.Corr"},
             {"docnn", "N.Número"},
             {"doctipo", "Tipo"},
             {"docdonousuparcod", "Cód.Usu"},
             {"dono", "Usuário"}}) {
        TColumn *c = DBGrid1->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
        c->SetWidth(80);
    }
    auto *documentos = new TGroupBox(QStringLiteral("Documentos"), Cliente());
    auto *vd = new QVBoxLayout(documentos);
    vd->addWidget(DBGrid1);
    v->addWidget(documentos, 1);
}

void TFormAcertoCX::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    TCriadorSQL *sql = TCriadorSQL::Create(
        QStringLiteral("cx"), QStringLiteral("cxcod"),
        QStringLiteral("cxdes as Descricao, cxbancod as Banco,  cxag as Agencia,    cxcc as "
                       "Conta,      cxsigla as Sigla    "),
        this);
    // The boxes are filled in the order of the columns selected above: description, bank, branch,
    // account and abbreviation. Changing one list means changing the other, here and for the
    // destination.
    TCriadorLookup::Create(
        EditCXOrig, {EditCXOrigDes, EditBancoOrig, EditAgenciaOrig, EditContaOrig, EditSiglaOrig},
        bbCXOrig, sql->Callback());
    TCriadorLookup::Create(
        EditCXDest, {EditCXDestDes, EditBancoDest, EditAgenciaDest, EditContaDest, EditSiglaDest},
        bbCXDest, sql->Callback());
    // The dates start from the server's day, so a wrong clock on the workstation does not shift
    // the adjustment.
    const QDate hoje = DataHoraServidor().date();
    DtConc->SetDate(hoje);
    DtFech->SetDate(hoje);
}

void TFormAcertoCX::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    EstadoVazio();
}

// Returns to the state in which a register can be chosen: datasets closed, register boxes cleared,
// loading enabled and saving disabled. Both dates keep their values, so a second register can be
// settled for the same day.
void TFormAcertoCX::EstadoVazio()
{
    carregado_ = false;
    QueryCob->Close();
    QueryDoc->Close();
    for (TEdit *e :
         {EditCXOrig, EditCXOrigDes, EditBancoOrig, EditAgenciaOrig, EditContaOrig, EditSiglaOrig,
          EditCXDest, EditCXDestDes, EditBancoDest, EditAgenciaDest, EditContaDest, EditSiglaDest})
        e->SetText(QString());
    PanelTotal->SetCaption(QStringLiteral("TOTAL: 0,00"));
    tbNovo->SetEnabled(true);
    tbGravar->SetEnabled(false);
    for (QWidget *w : std::initializer_list<QWidget *>{EditCXOrig, bbCXOrig, DtConc, DtFech})
        w->setEnabled(true);
    if (EditCXOrig->CanFocus())
        EditCXOrig->SetFocus();
}

// Adds up the ticked lines by walking the whole dataset, with the grid's updates held back
// meanwhile. It sums the gross docv, so cash kept in the drawer does not lower the total shown.
// With the query closed the total is zero.
void TFormAcertoCX::AtualizaTotal()
{
    double total = 0;
    if (QueryCob->Active()) {
        // The collection type serves as a bookmark: the walk ends past the last row, and Locate
        // brings the user back to the line they were on.
        const Variant marca = QueryCob->FieldByName(QStringLiteral("tccod")).Value();
        QueryCob->DisableControls();
        for (QueryCob->First(); !QueryCob->Eof(); QueryCob->Next())
            if (QueryCob->FieldByName(QStringLiteral("check")).AsString() == QStringLiteral("X"))
                total += QueryCob->FieldByName(QStringLiteral("docv")).AsFloat();
        QueryCob->Locate(QStringLiteral("tccod"), marca);
        QueryCob->EnableControls();
    }
    PanelTotal->SetCaption(QStringLiteral("Total: ") + FormataValor(total));
}

// Loads the lines of the chosen register and freezes the choice. An empty, non-numeric or
// non-positive code stops here with a warning, before any query is opened.
void TFormAcertoCX::tbNovoClick(QObject *)
{
    const int origem = StrToIntDef(EditCXOrig->Text().trimmed(), 0);
    if (origem <= 0) {
        MostraMensagem(QStringLiteral("Selecione o caixa a ser acertado."), MENS_ADVERTENCIA);
        if (EditCXOrig->CanFocus())
            EditCXOrig->SetFocus();
        return;
    }
    const QDate dia = DtFech->Date();
    QueryCob->Close();
    QueryCob->Params()[0].SetAsDate(dia);
    // The balance function gets the following day while the documents take the day itself: for an
    // adjustment on the 10th, documents launched up to the 10th are read and the balance is asked
    // for the 11th.
    QueryCob->Params()[1].SetAsDate(dia.addDays(1));
    QueryCob->Params()[2].SetAsInteger(origem);
    QueryCob->Open();
    QueryDoc->Close();
    QueryDoc->Params()[0].SetAsInteger(origem);
    QueryDoc->Params()[1].SetAsDate(dia);
    QueryDoc->Open();
    carregado_ = true;
    AtualizaTotal();
    // Called by hand because the documents were opened after the summary; without it they would
    // not yet be filtered to the current line.
    QueryCobAfterScroll();
    tbNovo->SetEnabled(false);
    tbGravar->SetEnabled(true);
    // Acerta reads the register and both dates again from these controls, so they stay locked
    // while lines are loaded; otherwise the writes could target a register or day other than the
    // one on screen.
    for (QWidget *w : std::initializer_list<QWidget *>{EditCXOrig, bbCXOrig, DtConc, DtFech})
        w->setEnabled(false);
}

// Runs on each change of line: it opens the drawer amount for editing on the cash line alone and
// narrows the document grid to the line's collection type. It may be called while either dataset
// is closed, hence the two checks.
void TFormAcertoCX::QueryCobAfterScroll()
{
    if (!QueryCob->Active())
        return;
    const bool dinheiro =
        QueryCob->FieldByName(QStringLiteral("tipo")).AsString() == QStringLiteral("CX");
    QueryCob->FieldByName(QStringLiteral("vlgaveta")).SetReadOnly(!dinheiro);
    if (QueryDoc->Active()) {
        QueryDoc->SetFilter(
            QStringLiteral("tccod = ") +
            QString::number(QueryCob->FieldByName(QStringLiteral("tccod")).AsInteger()));
        QueryDoc->SetFiltered(true);
    }
}

// Keeps the drawer amount between zero and the line's value; the exception stops the post. With
// 500.00 in cash, 0.00 and 500.00 are accepted, while 500.01 is refused.
void TFormAcertoCX::QueryCobBeforePost()
{
    const double gaveta = QueryCob->FieldByName(QStringLiteral("vlgaveta")).AsFloat();
    if (gaveta < 0)
        throw Exception(
            QStringLiteral("O valor deixado na gaveta deve ser maior ou igual a zero."));
    if (gaveta > QueryCob->FieldByName(QStringLiteral("docv")).AsFloat())
        throw Exception(QStringLiteral("O valor deixado na gaveta deve ser menor ou igual que o "
                                       "valor que está na gaveta."));
}

void TFormAcertoCX::tbGravarClick(QObject *)
{
    if (!carregado_)
        return;
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja acertar caixa?"), MENS_CONFIRMACAO) !=
        mrYes)
        return;
    // EAbort is caught first and passed on, so that a silent cancellation does not appear as a
    // warning. Other exceptions show their text and leave the lines loaded, letting the user
    // correct the data and try again; the form is cleared only after success.
    try {
        Acerta();
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    EstadoVazio();
}

// Does the adjustment in three stages: checks that throw before anything is written, a copy of the
// ticked lines, then the writes inside one transaction.
void TFormAcertoCX::Acerta()
{
    // An edit still open in the grid is posted first, so that the drawer amount just typed passes
    // the range check and enters the net value.
    if (QueryCob->State() == dsEdit)
        QueryCob->Post();
    // The time is read once, so every document and movement of the adjustment carries the same
    // moment.
    const QDateTime agora = DataHoraServidor();
    const int origem = StrToIntDef(EditCXOrig->Text().trimmed(), 0);
    const int destino = StrToIntDef(EditCXDest->Text().trimmed(), 0);
    const QDate dia = DtFech->Date();
    const QDate conciliacao = DtConc->Date();
    const auto foca = [](TEdit *e) {
        if (e->CanFocus())
            e->SetFocus();
    };
    if (destino <= 0) {
        foca(EditCXDest);
        throw Exception(QStringLiteral("Selecione o caixa para transferência."));
    }
    if (destino == origem) {
        foca(EditCXDest);
        throw Exception(QStringLiteral("Os caixas devem ser diferentes."));
    }
    // Neither register may take movements on the reconciliation day when it is closed.
    if (!DataAposFechamentoCaixa(origem, conciliacao))
        throw Exception(
            QStringLiteral("Data de Lançamento não permitida. Caixa de envio fechado."));
    if (!DataAposFechamentoCaixa(destino, conciliacao))
        throw Exception(
            QStringLiteral("Data de Lançamento não permitida. Caixa de destino fechado."));
    int tipoTR = 0;
    // Whatever the reason the movement type could not be found, the user gets this message in
    // place of the original one.
    try {
        tipoTR = TDMDoc::TipoMovimentoPelaSigla(QStringLiteral("TR"));
    } catch (const Exception &) {
        throw Exception(QStringLiteral("Não foi possível encontrar um Tipo de Movimentação de "
                                       "Crédito para transferência."));
    }
    const int contaCredito =
        RetornaValorSQL(QStringLiteral("select confcontacredtransfcx from conf where "
                                       "confempparcod=:0"),
                        Variant(Sessao.CodigoEmpresa))
            .AsInteger();
    if (contaCredito <= 0)
        throw Exception(QStringLiteral("Não foi possível encontrar um Conta de Crédito para "
                                       "transferência. Informar no conf."));
    const int contaDebito =
        RetornaValorSQL(QStringLiteral("select confcontadebtransfcx from conf where "
                                       "confempparcod=:0"),
                        Variant(Sessao.CodigoEmpresa))
            .AsInteger();
    if (contaDebito <= 0)
        throw Exception(QStringLiteral("Não foi possível encontrar um Conta de Débito para "
                                       "transferência. Informar no conf."));
    // A value of zero or less means no shortage type is set, and the voucher step below is then
    // skipped.
    const int tipoFalta =
        RetornaValorSQL(QStringLiteral("select confconta_tc_falta from confconta limit 1"))
            .AsInteger();

    struct TLinha
    {
        int TipoCobranca;
        QString LancaCaixa;
        double Valor, Liquido;
    };
    // The ticked lines are copied before any write, so the loop below does not depend on the
    // grid's cursor. Unticked lines stay with the register untouched.
    QList<TLinha> linhas;
    QueryCob->DisableControls();
    for (QueryCob->First(); !QueryCob->Eof(); QueryCob->Next())
        if (QueryCob->FieldByName(QStringLiteral("check")).AsString() == QStringLiteral("X"))
            linhas << TLinha{QueryCob->FieldByName(QStringLiteral("tccod")).AsInteger(),
                             QueryCob->FieldByName(QStringLiteral("tclancx")).AsString(),
                             QueryCob->FieldByName(QStringLiteral("docv")).AsFloat(),
                             QueryCob->FieldByName(QStringLiteral("vlliq")).AsFloat()};
    QueryCob->First();
    QueryCob->EnableControls();

    TEscopoTransacao transacao(this);
    for (const TLinha &l : linhas) {
        // Both shortage statements take these parameters in this order: collection type, origin
        // register and day.
        const Variant documentos =
            VarArrayOf({Variant(l.TipoCobranca), Variant(origem), Variant(dia)});
        if (tipoFalta > 0 && l.TipoCobranca == tipoFalta) {
            const QString funcionario =
                RetornaValorSQL(QStringLiteral("select parfan from par where parcod = (select "
                                               "docfunparcod from doc where doctccod = :0 and "
                                               "docdonocxcod = :1 and") +
                                    DocumentosAbertosAcerto +
                                    QStringLiteral(":2 order by doccod limit 1)"),
                                documentos)
                    .AsString();
            MostraMensagem(QStringLiteral("Sera lançado um vale para o funcionário \r\n") +
                               funcionario + QStringLiteral(" no valor de R$") +
                               FormataValor(l.Valor),
                           MENS_INFORMACAO);
            // Has to run before the change of owner below: once docdonocxcod points to the
            // destination, this condition on the origin register would no longer find the
            // documents.
            ExecutaSQL(QStringLiteral("update doc set doctipo = 'CRV' where doctccod = :0 and "
                                      "docdonocxcod = :1 and") +
                           DocumentosAbertosAcerto + QStringLiteral(":2"),
                       documentos);
        }
        // A type that does not post to cash moves as documents: the open ones up to the day get
        // the new register, user and time, and no movement is created. For types marked "S" the
        // documents keep their register and the value travels as movements.
        if (l.LancaCaixa != QStringLiteral("S")) {
            ExecutaSQL(QStringLiteral("update doc set docdonocxcod = :0, docdonousuparcod = :1, "
                                      "docdonodt = :2 where doctccod = :3 and docdonocxcod = :4 "
                                      "and") +
                           DocumentosAbertosAcerto + QStringLiteral(":5"),
                       VarArrayOf({Variant(destino), Variant(Sessao.CodigoUsuario), Variant(agora),
                                   Variant(l.TipoCobranca), Variant(origem), Variant(dia)}));
            continue;
        }
        // Movements carry positive amounts: a negative line moves the other way round.
        const bool inverte = l.Liquido < 0;
        // Holds what both halves share; each half works on its own copy and sets only register,
        // side, account, note and linked document.
        TDMCxmv::TNovoMovimento m;
        m.Empresa = Sessao.CodigoEmpresa;
        m.TipoMovimento = tipoTR;
        m.Status = QStringLiteral("B");
        m.Valor = inverte ? -l.Liquido : l.Liquido;
        m.DataConciliacao = QDateTime(conciliacao, QTime(0, 0));
        m.DataLancamento = agora;
        m.TipoCobranca = Variant(l.TipoCobranca);
        // Posts one half of the transfer and returns the new movement's key, which the other half
        // needs for its link.
        const auto metade = [&](int caixa, bool debito, const QString &obs, const Variant &par) {
            TDMCxmv::TNovoMovimento h = m;
            h.Caixa = caixa;
            h.Tipo = debito ? QStringLiteral("D") : QStringLiteral("C");
            h.Conta = debito ? contaDebito : contaCredito;
            h.Observacao = obs;
            h.Documento = par;
            return TDMCxmv::Lanca(h, this);
        };
        const QString obsOrigem =
            QStringLiteral("ACERTO-Deb.Transf-Cx.Dest:") + QString::number(destino);
        const QString obsDestino =
            QStringLiteral("ACERTO-Cred.Transf-Cx.Orig:") + QString::number(origem);
        // The debit is posted first in both directions, without a link, because the credit's key
        // does not exist yet.
        const int primeiro = inverte ? metade(destino, true, obsDestino, Variant::Null())
                                     : metade(origem, true, obsOrigem, Variant::Null());
        const int segundo = inverte ? metade(origem, false, obsOrigem, Variant(primeiro))
                                    : metade(destino, false, obsDestino, Variant(primeiro));
        // Closes the link in the other direction: if the debit got key 501 and the credit 502, the
        // credit was given 501 when posted and the debit receives 502 here.
        ExecutaSQL(QStringLiteral("update cxmv set cxmvdoccod = :0 where cxmvcod = :1"),
                   VarArrayOf({Variant(segundo), Variant(primeiro)}));
    }
    // Reached only when every line has been written; an exception in the loop leaves before the
    // confirmation.
    transacao.Confirmar();
}

void TFormAcertoCX::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // With lines loaded, Escape asks whether to give up instead of following the form's usual
    // handling. The key is zeroed and the method returns whichever answer is given, so refusing
    // keeps the lines and ticks as they were.
    if (key == VK_ESCAPE && carregado_) {
        key = 0;
        if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                           MENS_CONFIRMACAO) == mrYes)
            EstadoVazio();
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}
