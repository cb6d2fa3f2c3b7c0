/*
 * Lists the contracts with the amount used and still available, then lets a use of one of them be
 * recorded. Double-clicking a contract stores its code and supplier in contrato_ and fornecedor_
 * and moves to the second page, where the kind chosen decides whether the supplier's open
 * documents are loaded. Marks and typed discounts stay in QueryDocs, and the status bar is
 * recomputed from them against saldo_. Saving gathers the marked rows, hands them to
 * GravaUtilizacaoVerba and reads both lists again, so the figures on screen come from the database
 * once more.
 */
#include "finance/cash/FormUtilizacaoVerba.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/system/Ajuda.h"
#include "finance/cash/VerbaFornecedor.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"

#include <QVBoxLayout>

#include <cmath>
#include <tuple>

QPointer<TFormUtilizacaoVerba> FormUtilizacaoVerba;

namespace {

using TColunaVerba = std::tuple<const char *, TFieldType, int, const char *, int>;

// A read-only list of the given columns (field, kind, size, title, width) in its grid; money
// shown with "#,##0.00".
void MontaListaVerba(TQuery *q, TDBGrid *grid, std::initializer_list<TColunaVerba> colunas)
{
    // Columns appear in the order of the list. The field is created before its grid column because
    // the column takes its name and title from it.
    for (const auto &[campo, tipo, tamanho, titulo, largura] : colunas) {
        TField &f = q->AddField(QString::fromLatin1(campo), tipo, tamanho);
        f.SetDisplayLabel(QString::fromUtf8(titulo));
        f.SetReadOnly(true);
        // ftFloat is treated as money: 1234.5 is displayed with grouping and two decimals, while
        // the editor works on the plain "0.00" form.
        if (tipo == ftFloat)
            f.SetDisplayFormat(QStringLiteral("#,##0.00")).SetEditFormat(QStringLiteral("0.00"));
        // A width of 0 declares the field without giving it a grid column. QueryDocs uses this for
        // "descanterior", which ValorUtilizado and tbGravarClick read but the user does not see.
        if (largura <= 0)
            continue;
        TColumn *c = grid->Columns().Add();
        c->SetFieldName(f.FieldName());
        c->Title().SetCaption(f.DisplayLabel());
        c->SetWidth(largura);
    }
}

} // namespace

TFormUtilizacaoVerba::TFormUtilizacaoVerba(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormUtilizacaoVerba"));
    SetCaption(Txt("Utilização de Verba"));
    SetKeyPreview(true);
    resize(980, 600);
    MontaTela();
}

TFormUtilizacaoVerba::~TFormUtilizacaoVerba() = default;

void TFormUtilizacaoVerba::MontaTela()
{
    // Builds the controls in dependency order: bars, pages, then for each page its grid, query and
    // data source. The handlers of the second page use QueryDocs, grade_ and StatusBar1 without
    // testing the pointers, so those must exist before a handler can run.
    ToolBar1 = CriaBarraBotoes(this);
    // "&Novo", "&Alterar", "&Excluir" and "&Buscar" are there without action.
    AdicionaBotoesEdicao(ToolBar1, tbNovo, tbAlterar, tbGravar, tbExcluir, tbBuscar);
    AdicionaBotoesSaida(ToolBar1, tbAjuda, tbSair);
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, Txt("UTILIZAÇÃO DE VERBA [v25.07.15.01]"));
    AdicionaBarraTopo(PanelTitulo);
    tbGravar->OnClick = {this, &TFormUtilizacaoVerba::tbGravarClick};
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(87); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    auto *v = new QVBoxLayout(Cliente());
    PageControl1 = new TPageControl(Cliente());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheetVerbas = new TTabSheet(PageControl1);
    TabSheetVerbas->setObjectName(QStringLiteral("TabSheetVerbas"));
    TabSheetVerbas->SetCaption(QStringLiteral("Verbas"));
    TabSheetUtilizacao = new TTabSheet(PageControl1);
    TabSheetUtilizacao->setObjectName(QStringLiteral("TabSheetUtilizacao"));
    TabSheetUtilizacao->SetCaption(Txt("Utilização"));
    v->addWidget(PageControl1, 1);

    auto *pv = new QVBoxLayout(TabSheetVerbas);
    DBGridVerbas = new TDBGrid(TabSheetVerbas);
    DBGridVerbas->SetName(QStringLiteral("DBGridVerbas"));
    DBGridVerbas->SetReadOnly(true);
    pv->addWidget(DBGridVerbas);
    QueryVerbas = new TQuery(&dbvux(), this);
    QueryVerbas->setObjectName(QStringLiteral("QueryVerbas"));
    // The lateral subquery sums, for each contract, its uses with status 'LA'; a contract without
    // uses gets 0 instead of null. The available amount is the total less that sum: a total of
    // 1000 with 'LA' uses of 300 and 200 shows 500 used and 500 available. A null total counts as
    // 0. Contracts that end latest come first and those without an end date last.
    QueryVerbas->SQL().SetText(QStringLiteral(
        "select contratoverbacod, contratoverbaforparcod, pardes, contratoverbatipoverba, "
        "contratoverbavalortotal, u.valorutilizado, coalesce(contratoverbavalortotal, 0) - "
        "u.valorutilizado as valordisponivel, contratoverbadtinicio, contratoverbadtfim, "
        "contratoverbastatus, contratoverbafinalidade from contratoverba left join par on parcod "
        "= contratoverbaforparcod cross join lateral (select "
        "coalesce(sum(utilizacaoverbavalorutilizado), 0) as valorutilizado from utilizacaoverba "
        "where utilizacaoverbacontrverbacod = contratoverbacod and utilizacaoverbasta = 'LA') u "
        "order by contratoverbadtfim desc nulls last, contratoverbacod desc"));
    MontaListaVerba(QueryVerbas, DBGridVerbas,
                    {{"contratoverbacod", ftInteger, 0, "Cód", 50},
                     {"contratoverbaforparcod", ftInteger, 0, "Parceiro", 60},
                     {"pardes", ftString, 100, "Fornecedor", 220},
                     {"contratoverbatipoverba", ftString, 50, "Tipo", 140},
                     {"contratoverbavalortotal", ftFloat, 0, "R$ Valor", 90},
                     {"valorutilizado", ftFloat, 0, "R$ Valor Utilizado", 110},
                     {"valordisponivel", ftFloat, 0, "R$ Valor Disponível", 110},
                     {"contratoverbadtinicio", ftDate, 0, "dt.Inicio", 80},
                     {"contratoverbadtfim", ftDate, 0, "dt.Fim", 80},
                     {"contratoverbastatus", ftString, 10, "Status", 60},
                     {"contratoverbafinalidade", ftString, 50, "Finalidade", 100}});
    DsVerbas = new TDataSource(this);
    DsVerbas->setObjectName(QStringLiteral("DsVerbas"));
    DsVerbas->SetDataSet(QueryVerbas);
    DBGridVerbas->SetDataSource(DsVerbas);
    DBGridVerbas->OnDblClick = {this, &TFormUtilizacaoVerba::DBGridVerbasDblClick};

    auto *pu = new QVBoxLayout(TabSheetUtilizacao);
    // The order of the items is part of the logic: index 0 is the money kind tested in
    // RadioGroupTipoClick and AtualizaStatusBar, and the index is what tbGravarClick passes to
    // TextoTipoUsoVerba. Reordering the captions would change what is recorded.
    RadioGroupTipo = new TRadioGroup(TabSheetUtilizacao);
    RadioGroupTipo->setObjectName(QStringLiteral("RadioGroupTipo"));
    RadioGroupTipo->SetCaption(Txt("Tipo da utilização"));
    RadioGroupTipo->SetColumns(3);
    RadioGroupTipo->Items().SetText(
        Txt("Dinheiro - (Desconto em documentos)\nProduto\nBonificação"));
    pu->addWidget(RadioGroupTipo);
    GroupBoxDinheiro = new TGroupBox(QStringLiteral("Verba em Dinheiro"), TabSheetUtilizacao);
    GroupBoxDinheiro->setObjectName(QStringLiteral("GroupBoxDinheiro"));
    auto *pd = new QVBoxLayout(GroupBoxDinheiro);
    DBGridDocs = new TDBGrid(GroupBoxDinheiro);
    DBGridDocs->SetName(QStringLiteral("DBGridDocs"));
    pd->addWidget(DBGridDocs);
    pu->addWidget(GroupBoxDinheiro, 1);
    // Stays hidden until the money kind is chosen, since the other two kinds do not involve
    // documents.
    GroupBoxDinheiro->setVisible(false);

    QueryDocs = new TQuery(&dbvux(), this);
    QueryDocs->setObjectName(QStringLiteral("QueryDocs"));
    // Marks and typed discounts are kept as pending changes of this dataset. They reach the
    // database through GravaUtilizacaoVerba, which receives the values collected by tbGravarClick.
    QueryDocs->SetCachedUpdates(true);
    QueryDocs->SQL().SetText(SQLDocumentos());
    // "check" has to remain the first entry, because the mark column is fixed below as column 0 of
    // the grid. The names must match the columns of SQLDocumentos.
    MontaListaVerba(QueryDocs, DBGridDocs,
                    {{"check", ftString, 1, "X", 20},
                     {"docdvenc", ftDate, 0, "D.Venc", 80},
                     {"docparc", ftString, 20, "Parcela", 60},
                     {"docdevparcod", ftInteger, 0, "Parceiro", 60},
                     {"pardes", ftString, 100, "Nome", 180},
                     {"doctccod", ftInteger, 0, "Tipo Cob.", 50},
                     {"tcdes", ftString, 60, "Tipo de Cobrança", 120},
                     {"doctipo", ftString, 3, "Tipo", 40},
                     {"docsta", ftString, 2, "Status", 40},
                     {"docv", ftFloat, 0, "Valor", 90},
                     {"docdesc", ftFloat, 0, "Desc", 80},
                     {"docjuros", ftFloat, 0, "Juros", 70},
                     {"doc_notafiscal", ftString, 20, "Nota Fiscal", 80},
                     {"docnum", ftString, 18, "Doc/Cheque", 90},
                     {"docbancod", ftInteger, 0, "Banco", 50},
                     {"docag", ftString, 10, "Agência", 60},
                     {"doccc", ftString, 10, "Conta", 70},
                     {"doc_d_competencia", ftDate, 0, "Competência", 80},
                     {"doc_conta_id", ftInteger, 0, "Conta Ger.", 60},
                     {"conta_descricao", ftString, 100, "Descrição da Conta", 140},
                     {"doc_cc_id", ftInteger, 0, "C.Custo", 60},
                     {"cc_descricao", ftString, 100, "Centro de Custo", 140},
                     {"docnn", ftString, 20, "Nosso Número", 90},
                     {"docdemi", ftDate, 0, "Emissão", 80},
                     {"doc_arq_remessa", ftString, 80, "Arq.Remessa", 100},
                     {"doccod", ftInteger, 0, "Cod.Lanc", 70},
                     {"docdescb", ftFloat, 0, "Desc.Baixa", 80},
                     {"docjurosb", ftFloat, 0, "Juros Baixa", 80},
                     {"doc_cart_codigo", ftInteger, 0, "Carteira", 60},
                     {"docobs", ftString, 254, "Observação", 200},
                     {"docobsbol", ftString, 254, "Obs.Boleto", 150},
                     {"doccxmvcod", ftInteger, 0, "Mov.Caixa", 70},
                     {"descanterior", ftFloat, 0, "", 0}});
    // MontaListaVerba made all the fields read-only. These two are opened again: the mark, and the
    // discount the user types as the new value for the document.
    QueryDocs->FieldByName(QStringLiteral("check")).SetReadOnly(false);
    QueryDocs->FieldByName(QStringLiteral("docdesc")).SetReadOnly(false);
    // The list stands for existing documents, so an insertion is aborted; otherwise moving past
    // the last row of an editable grid could start an empty one.
    QueryDocs->BeforeInsert = [](TDataSet &) { Abort(); };
    DsDocs = new TDataSource(this);
    DsDocs->setObjectName(QStringLiteral("DsDocs"));
    DsDocs->SetDataSet(QueryDocs);
    DBGridDocs->SetDataSource(DsDocs);
    grade_ = TGridCustomizado::Create(DBGridDocs);
    grade_->DefinirColunaMarcacao(DBGridDocs->Columns().Items(0));
    // Marking a row through grade_ changes its totals, and this callback carries the change on to
    // the three status-bar panels.
    grade_->OnTotaisAlterados = [this](const auto &) { AtualizaStatusBar(); };
    DBGridDocs->OnDblClick = {this, &TFormUtilizacaoVerba::DBGridDocsDblClick};
    DBGridDocs->OnTitleClick = {this, [this](TColumn *c) { grade_->GridTitleClick(c); }};
    // Enter posts a row still being edited before the panels are recomputed, so the discount just
    // typed is part of the sum.
    DBGridDocs->OnKeyDown = {this, [this](QObject *, int &key, TShiftState) {
                                 if (key == VK_RETURN) {
                                     if (QueryDocs->State() == dsEdit)
                                         QueryDocs->Post();
                                     AtualizaStatusBar();
                                 }
                             }};
    RadioGroupTipo->OnClick = {this, &TFormUtilizacaoVerba::RadioGroupTipoClick};
    for (int i = 0; i < StatusBar1->Panels().Count(); ++i)
        StatusBar1->Panels()[i].SetWidth(260);
}

void TFormUtilizacaoVerba::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    aviso_ = std::make_unique<TAvisoExcecaoInstalado>();
    bool incluir = false, alterar = false, excluir = false;
    LePrivilegiosTela(QStringLiteral("formutilizacaoverba"), incluir, alterar, excluir);
}

void TFormUtilizacaoVerba::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // Each time the form is shown it starts on the contract list with the contracts read anew;
    // AbreVerbas goes back to the contract chosen earlier, if there is one.
    IniciaFormulario(this);
    PageControl1->SetActivePage(TabSheetVerbas);
    AbreVerbas();
}

void TFormUtilizacaoVerba::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    TrataTeclasCadastro(nullptr, key, 87, PageControl1, this,
                        [&] { TFormBase::FormKeyDown(sender, key, shift); });
}

// Documents qualify when their kind is 'CPF' or 'CPO', they have no "docdbai" date and their
// status is not 'RN', 'BA' or 'EX'. The joins to tc and par are inner, so a document without a
// matching collection type or party is not listed, while cost centre and account may be missing.
// "descanterior" is a second copy of the discount, null as 0, that remains unchanged while
// "docdesc" is edited.
QString TFormUtilizacaoVerba::SQLDocumentos()
{
    return QStringLiteral(
        "select cast('' as char(1)) as check, cast(docdvenc as date) as docdvenc, docparc, "
        "docdevparcod, pardes, doctccod, tcdes, doctipo, docsta, docv, docdesc, docjuros, "
        "doc_notafiscal, docnum, docbancod, docag, doccc, doc_d_competencia, doc_conta_id, "
        "conta_descricao, doc_cc_id, cc_descricao, docnn, cast(docdemi as date) as docdemi, "
        "doc_arq_remessa, doccod, docdescb, docjurosb, doc_cart_codigo, cast(left(docobs, 254) "
        "as varchar(254)) as docobs, docobsbol, doccxmvcod, coalesce(docdesc, 0) as "
        "descanterior from doc join tc on tccod = doctccod join par on parcod = docdevparcod "
        "left join centro_custo on cc_id = doc_cc_id left join conta on conta_id = doc_conta_id "
        "where doctipo in ('CPF','CPO') and docdbai is null and docsta not in ('RN','BA','EX') "
        "and docempparcod = :0 and docdevparcod = :1 order by cast(docdvenc as date) desc, "
        "doccod");
}

// Reopening loses the current row, so the chosen contract is located again by code. contrato_ is 0
// until a contract has been double-clicked, and then the list stays where it opened.
void TFormUtilizacaoVerba::AbreVerbas()
{
    QueryVerbas->Close();
    QueryVerbas->Open();
    if (contrato_ > 0)
        QueryVerbas->Locate(QStringLiteral("contratoverbacod"), Variant(contrato_));
}

// Fixes the contract and its supplier before switching pages. The kind handler is called directly
// at the end so the balance and, for the money kind, the new supplier's documents are loaded even
// though the user did not touch the radio group.
void TFormUtilizacaoVerba::DBGridVerbasDblClick(QObject *)
{
    if (!QueryVerbas->Active() || QueryVerbas->IsEmpty())
        return;
    contrato_ = QueryVerbas->FieldByName(QStringLiteral("contratoverbacod")).AsInteger();
    fornecedor_ = QueryVerbas->FieldByName(QStringLiteral("contratoverbaforparcod")).AsInteger();
    PageControl1->SetActivePage(TabSheetUtilizacao);
    RadioGroupTipoClick(RadioGroupTipo);
}

// Runs on a click on the kind and is also called after choosing a contract and after saving. It
// takes the balance from the current row of QueryVerbas, so that row must be the chosen contract;
// the double click and the Locate in AbreVerbas put it there.
void TFormUtilizacaoVerba::RadioGroupTipoClick(QObject *)
{
    const bool dinheiro = RadioGroupTipo->ItemIndex() == 0;
    GroupBoxDinheiro->setVisible(dinheiro);
    // Rounds to four decimals, the same precision ValorUtilizado sums in: 123.45678 becomes
    // 1234568 ten-thousandths and then 123.4568. With no contract row the balance is 0.
    saldo_ =
        QueryVerbas->Active() && !QueryVerbas->IsEmpty()
            ? std::round(QueryVerbas->FieldByName(QStringLiteral("valordisponivel")).AsFloat() *
                         10000.0) /
                  10000.0
            : 0;
    if (dinheiro)
        AbreDocumentos();
    AtualizaStatusBar();
}

// Loads the documents of the session's company and of the supplier kept by the double click, in
// the order of :0 and :1. Reopening discards earlier marks and typed discounts, so the totals
// grade_ accumulated from them are cleared too.
void TFormUtilizacaoVerba::AbreDocumentos()
{
    QueryDocs->Close();
    QueryDocs->Params()[0].SetAsInteger(Sessao.CodigoEmpresa);
    QueryDocs->Params()[1].SetAsInteger(fornecedor_);
    QueryDocs->Open();
    grade_->ZerarTotais();
}

void TFormUtilizacaoVerba::DBGridDocsDblClick(QObject *sender)
{
    if (QueryDocs->Active() && !QueryDocs->IsEmpty())
        grade_->GridDblClick(sender);
    AtualizaStatusBar();
}

// Sums in whole ten-thousandths to keep floating-point residue out of the total. A marked document
// raised from 5.00 to 15.00 adds 100000 and another raised from 0 to 2.50 adds 25000, giving
// 12.50. A lowered discount counts as negative, and unmarked rows do not count whatever was typed
// in them.
double TFormUtilizacaoVerba::ValorUtilizado() const
{
    if (!QueryDocs->Active())
        return 0;
    qint64 total = 0;
    // The scan moves the dataset's cursor. The bookmark and the disabled controls bring the user
    // back to the same row without the grid scrolling along.
    TBookmark marca = QueryDocs->GetBookmark();
    QueryDocs->DisableControls();
    for (QueryDocs->First(); !QueryDocs->Eof(); QueryDocs->Next())
        if (QueryDocs->FieldByName(QStringLiteral("check")).AsString() == QStringLiteral("X"))
            total +=
                std::llround((QueryDocs->FieldByName(QStringLiteral("docdesc")).AsFloat() -
                              QueryDocs->FieldByName(QStringLiteral("descanterior")).AsFloat()) *
                             10000.0);
    QueryDocs->GotoBookmark(marca);
    QueryDocs->EnableControls();
    return double(total) / 10000.0;
}

// For kinds other than money the used amount is 0 and the remainder equals the balance. With a
// balance of 500.00 and 12.50 used the third panel shows 487.50; nothing here stops it from going
// negative.
void TFormUtilizacaoVerba::AtualizaStatusBar()
{
    const bool dinheiro = RadioGroupTipo->ItemIndex() == 0;
    const double usado = dinheiro ? ValorUtilizado() : 0;
    StatusBar1->Panels()[0].SetText(Format(Txt("Saldo disponível: R$ %.2f"), {saldo_}));
    StatusBar1->Panels()[1].SetText(Format(QStringLiteral("Valor utilizado: R$ %.2f"), {usado}));
    StatusBar1->Panels()[2].SetText(
        Format(QStringLiteral("Valor restante: R$ %.2f"), {saldo_ - usado}));
}

// Collects the marked documents and leaves the writing to GravaUtilizacaoVerba. Without a chosen
// contract it stops with a message; for kinds other than the discount the document list is passed
// empty.
void TFormUtilizacaoVerba::tbGravarClick(QObject *)
{
    if (contrato_ <= 0) {
        MostraMensagem(QStringLiteral("Selecione um contrato de verba."), MENS_ADVERTENCIA);
        return;
    }
    const QString tipo = TextoTipoUsoVerba(RadioGroupTipo->ItemIndex());
    QList<TDescontoVerba> documentos;
    if (tipo == QStringLiteral("Desconto") && QueryDocs->Active()) {
        // A discount still in the editor is posted first, so the loop reads the value the user
        // sees.
        if (QueryDocs->State() == dsEdit)
            QueryDocs->Post();
        for (QueryDocs->First(); !QueryDocs->Eof(); QueryDocs->Next()) {
            if (QueryDocs->FieldByName(QStringLiteral("check")).AsString() != QStringLiteral("X"))
                continue;
            TDescontoVerba d;
            d.Documento = QueryDocs->FieldByName(QStringLiteral("doccod")).AsInteger();
            d.Numero = QueryDocs->FieldByName(QStringLiteral("docnum")).AsString().trimmed();
            // A document without a number is identified by its code instead: code 4711 with a
            // blank number goes on as "4711".
            if (d.Numero.isEmpty())
                d.Numero = QString::number(d.Documento);
            d.Digitado = QueryDocs->FieldByName(QStringLiteral("docdesc")).AsFloat();
            d.Anterior = QueryDocs->FieldByName(QStringLiteral("descanterior")).AsFloat();
            documentos << d;
        }
        // The loop ends past the last row, so the cursor is put back on the first one for the
        // grid.
        QueryDocs->First();
    }
    // EAbort is the silent exception and passes through untouched. Any other Exception is shown
    // and the method returns before the lists are reloaded, so the marks and typed discounts are
    // still there for another attempt.
    try {
        GravaUtilizacaoVerba(contrato_, tipo, documentos);
    } catch (const EAbort &) {
        throw;
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
        return;
    }
    // The balance and the documents as they now stand.
    AbreVerbas();
    // Reloads the documents for the money kind, so the discounts just recorded become the new
    // "descanterior" and a second save starts from a difference of zero.
    RadioGroupTipoClick(RadioGroupTipo);
}
