/*
 * Keeps bordereaux of documents: a set of receivables or payables handed to one recipient, saved
 * as one bordero row plus a link from each chosen document. Whether QBordero is inserting drives
 * the screen: while it is, the filter fills QueryDoc with candidates and rows can be marked;
 * otherwise QueryDoc lists the documents of the bordereau shown. Both lists are opened by
 * AbreDocumentos. Saving collects the marks, writes row and links in one transaction, then reopens
 * the bordereau by its code, and moving to a saved record reloads its documents. Printing uses the
 * same two queries, through the report registered at the end.
 */
#include "finance/documents/FormBorDoc.h"

#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/grids/PainelGRID.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/DMImpressao.h"
#include "finance/documents/ServicoBordero.h"
#include "finance/receivables/DMCxmv.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/GradeBaixa.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/print/TBandReport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "products/CamposCadastroProduto.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so test it before use.
QPointer<TFormBorDoc> FormBorDoc;

namespace {

// The report is registered and requested under this one key; the two uses must stay the same.
const QString ProjetoBorderoDoc = QStringLiteral("BorderoDoc.RAV");

// The mark column has to stay first, because the grid code reaches it as column 0. Each name here
// must also be a column of SQLDocumentosBordero.
const QList<TColunaGradeBaixa> &ColunasBordero()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<TColunaGradeBaixa> colunas{
        {"check", " ", false},
        {"docdvenc", "Dt.Venc", false},
        {"docdevparcod", "Cod.Parceiro", false},
        {"pardes", "Parceiro", false},
        {"cob", "Cob", false},
        {"doc_notafiscal", "N.Fiscal", false},
        {"docnum", "Doc/Cheque", false},
        {"docv", "Valor", false},
        {"dias_atraso", "Dias_Atraso", false},
        {"cobranca", "Cobrança", false},
        {"vend", "Vendedor", false},
        {"docnn", "N.Número", false},
        {"docsta", "Sta", false},
        {"docdesc", "Desc", false},
        {"docjuros", "Juros", false},
    };
    return colunas;
}

// The situations of the list, in its order.
const QStringList kSituacoesBordero{
    QStringLiteral(" and d.docsta not in ('EX','RN','BA','DD')"),
    QStringLiteral(" and d.docsta in ('LA')"), QStringLiteral(" and d.docsta in ('AC')"),
    QStringLiteral(" and d.docsta in ('AN')"), QStringLiteral(" and d.docsta in ('DR')")};

// The recipients: representatives and drivers.
const QString SQLDestinatarios = QStringLiteral(
    "(select parcod, pardes from par join rca on parcod = rcaparcod union select parcod, pardes "
    "from par join mot on parcod = motparcod) as t");

// The text ends in "where ", so the caller must append at least one condition. The joins to tc and
// conta are inner and leave out a document with no matching row there; ban and par are left joins,
// so a missing bank or partner only leaves those columns null.
QString SQLDocumentosBordero()
{
    return QStringLiteral(
               "select d.docdevparcod, p.pardes, d.doccod, cast('' as varchar(1)) as \"check\", "
               "d.doctipo, d.docsta, cast(d.docdvenc as date) as docdvenc, d.docv, d.docnum, "
               "d.doctccod, d.docbancod, d.docdescb, d.docjurosb, d.docnn, d.docdesc, "
               "d.docjuros, d.docdpag, d.docdbai, d.docag, d.doccc, cast(left(d.docobs, 254) as "
               "varchar(254)) as docobs, cast(d.docdlan as date) as docdlan, d.docdsta, "
               "d.docfunparcod, d.doc_conta_id, p.parfone, d.doc_notafiscal, d.docempparcod, ") +
           SQLValorPag(QStringLiteral("d")) +
           QStringLiteral(" as valor_pag, tc.tctdoc as cob, tc.tcdes as cobranca, ban.bandes as "
                          "banco, conta.conta_descricao as conta, ") +
           SQLDiasAtraso(QStringLiteral("d")) +
           QStringLiteral(" as dias_atraso, d.docobsbol, cast((select pardes from par where "
                          "parcod = d.docrcaparcod) as varchar(254)) as vend from doc d join tc "
                          "on d.doctccod = tc.tccod join conta on d.doc_conta_id = "
                          "conta.conta_id left join ban on d.docbancod = ban.bancod left join "
                          "par p on d.docdevparcod = p.parcod where ");
}

} // namespace

TFormBorDoc::TFormBorDoc(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormBorDoc"));
    SetCaption(QStringLiteral("Borderô de Documentos"));
    // With key preview the form receives keys ahead of the focused control, which lets FormKeyDown
    // catch Esc from inside an edit.
    SetKeyPreview(true);
    resize(1100, 690);
    // Controls and queries are built here, before FormCreate attaches the lookups to them.
    MontaTela();
}

TFormBorDoc::~TFormBorDoc() = default;

// Goes from the data to the controls: QBordero and DsBordero must exist before the data-aware
// edits that bind to them, and QueryDoc and DsDoc before the grid.
void TFormBorDoc::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    tbNovo = AdicionaBotao(ToolBar1, QStringLiteral("tbNovo"), QStringLiteral("&Novo"),
                           QStringLiteral("Novo"), 0);
    tbGravar = AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"),
                             QStringLiteral("Gravar"), 1);
    tbExcluir = AdicionaBotao(ToolBar1, QStringLiteral("tbExcluir"), QStringLiteral("&Excluir"),
                              QStringLiteral("Excluir"), 3);
    tbBuscar = AdicionaBotao(ToolBar1, QStringLiteral("tbBuscar"), QStringLiteral("&Buscar"),
                             QStringLiteral("Buscar"), 5);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprimir"), 4);
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    tbSair->SetCaption(QStringLiteral("&Sair"));
    AdicionaBarraTopo(ToolBar1);
    tbNovo->OnClick = {this, [this](QObject *s) { tbNovoClick(s); }};
    tbGravar->OnClick = {this, [this](QObject *s) { tbGravarClick(s); }};
    tbExcluir->OnClick = {this, [this](QObject *s) { tbExcluirClick(s); }};
    tbBuscar->OnClick = {this, [this](QObject *s) { tbBuscarClick(s); }};
    tbImprimir->OnClick = {this, [this](QObject *s) { tbImprimirClick(s); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    QBordero = new TQuery(&dbvux(), this);
    QBordero->setObjectName(QStringLiteral("QBordero"));
    // Post only reaches the cache; the database is written when tbGravarClick calls ApplyUpdates
    // inside its transaction.
    QBordero->SetCachedUpdates(true);
    // The record is picked by the parameter, so showing another one means closing, setting the
    // code and opening again, as MostraBordero does.
    QBordero->SQL().SetText(QStringLiteral(
        "select bordcod, bordcadusuparcod, bordcadhorario, bordaltusuparcod, bordalthorario, "
        "bordacao, bordsta, bordrespparcod, bordobs from bordero where bordcod = :0"));
    QBordero->AddField(QStringLiteral("bordcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QBordero->AddField(QStringLiteral("bordcadusuparcod"), ftInteger);
    QBordero->AddField(QStringLiteral("bordcadhorario"), ftDateTime);
    QBordero->AddField(QStringLiteral("bordaltusuparcod"), ftInteger);
    QBordero->AddField(QStringLiteral("bordalthorario"), ftDateTime);
    QBordero->AddField(QStringLiteral("bordacao"), ftString, 254);
    QBordero->AddField(QStringLiteral("bordsta"), ftString, 2);
    // tbGravarClick skips its existence check when the recipient is null, so this required flag is
    // what is left to refuse an empty one at Post.
    QBordero->AddField(QStringLiteral("bordrespparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Destinatário"))
        .SetRequired(true);
    QBordero->AddField(QStringLiteral("bordobs"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Obs"));
    // Gets no SQL of its own here: the BeforePost handler hands table and key column to
    // MontaSQLGravacao ahead of each post.
    UsBordero = new TUpdateSQL(this);
    UsBordero->setObjectName(QStringLiteral("UsBordero"));
    QBordero->SetUpdateObject(UsBordero);
    DsBordero = CriaFonteCadastro(this, QStringLiteral("DsBordero"), QBordero);
    // Code 0 marks a record not saved yet. The real number is drawn only on saving, so giving up
    // an insert uses none, and both the document list and the printing treat 0 as nothing stored.
    QBordero->OnNewRecord = {
        this, [](TDataSet &d) {
            d.FieldByName(QStringLiteral("bordcod")).SetAsInteger(0);
            d.FieldByName(QStringLiteral("bordsta")).SetAsString(QStringLiteral("AA"));
        }};
    QBordero->BeforePost = {this, [this](TDataSet &) {
                                MontaSQLGravacao(DsBordero, QStringLiteral("bordero"),
                                                 Variant(QStringLiteral("bordcod")));
                            }};
    // Opening QBordero also fires this event, which is how MostraBordero gets the documents listed
    // without asking for them.
    QBordero->AfterScroll = {this, [this](TDataSet &d) { QBorderoAfterScroll(d); }};
    DsBordero->OnStateChange = {this, [this](QObject *s) { DsBorderoStateChange(s); }};

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(2, 2, 2, 2);
    PanelCodigo = CriaPainelCodigo(Cliente());
    v->addWidget(PanelCodigo);
    GroupBoxBordero = new TGroupBox(QStringLiteral("Dados do Borderô"), Cliente());
    GroupBoxBordero->SetName(QStringLiteral("GroupBoxBordero"));
    auto *gb = new QGridLayout(GroupBoxBordero);
    DBEdit1 = NovoDBEdit(GroupBoxBordero, "DBEdit1", DsBordero, "bordrespparcod", 9, 80, false);
    bbRCA = NovoBotaoLista(GroupBoxBordero, "bbRCA", QStringLiteral("Listagem de Destinatários"));
    EditRCADes = NovaDescricao(GroupBoxBordero, "EditRCADes");
    auto *rotuloRCA = new TLabel(QStringLiteral("Destinatário"), GroupBoxBordero);
    rotuloRCA->setBuddy(DBEdit1);
    gb->addWidget(rotuloRCA, 0, 0);
    gb->addLayout(LinhaControles({DBEdit1, bbRCA, EditRCADes}), 0, 1);
    DBEdit3 = NovoDBEdit(GroupBoxBordero, "DBEdit3", DsBordero, "bordobs", 254);
    auto *rotuloObs = new TLabel(QStringLiteral("Obs:."), GroupBoxBordero);
    rotuloObs->setBuddy(DBEdit3);
    gb->addWidget(rotuloObs, 1, 0);
    gb->addWidget(DBEdit3, 1, 1);
    gb->setColumnStretch(1, 1);
    v->addWidget(GroupBoxBordero);

    GroupBoxFiltro = new TGroupBox(QStringLiteral("Filtro"), Cliente());
    GroupBoxFiltro->SetName(QStringLiteral("GroupBoxFiltro"));
    auto *grade = new QGridLayout(GroupBoxFiltro);
    TLayoutFiltros l(GroupBoxFiltro, grade);
    EditDoc = l.Edit(0, 0, "EditDoc", "Doc/Cheque");
    EditNF = l.Edit(0, 2, "EditNF", "N.Fiscal");
    l.Codigo(0, 4, "Tipo de cobrança", "EditTCCod", EditTCCod, "EditTCDes", EditTCDes, "bbTC",
             bbTC);
    EditTCCod->SetMaxLength(3);
    l.Codigo(1, 0, "Cliente", "EditDev", EditDev, "EditDevDes", EditDevDes, "bbDev", bbDev);
    EditDevDes->SetCharCase(ecUpperCase);
    // The item order must match kSituacoesBordero, which is read by the same index: item 2,
    // "Aguardando Compensação", picks the entry with docsta in ('AC'). Add or move an item in both
    // places.
    ComboSituacao =
        l.Combo(1, 4, "ComboSituacao", "Situação",
                {QStringLiteral("Todos os Títulos"), QStringLiteral("Aguardando Baixa"),
                 QStringLiteral("Aguardando Compensação"), QStringLiteral("Antecipados"),
                 QStringLiteral("Devolvidos Reapresentáveis")});
    Editnn = l.Edit(2, 0, "Editnn", "N.Número");
    EditValor = l.Edit(2, 2, "EditValor", "Valor");
    // bbSelClick reads the index: 0 filters on docdlan, any other on docdvenc. The screen starts
    // on the due date.
    ComboData = l.Combo(2, 4, "ComboData", "Período",
                        {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Vencimento")});
    ComboData->SetItemIndex(1);
    DTPIni = l.Data(3, 0, "DTPIni", "De");
    DTPFim = l.Data(3, 2, "DTPFim", "Até");
    CheckQData = l.Check(3, 4, "CheckQData", "Qualquer Data");
    bbSel = new TSpeedButton(GroupBoxFiltro);
    bbSel->SetName(QStringLiteral("bbSel"));
    bbSel->SetCaption(QStringLiteral("&Selecionar"));
    bbSel->OnClick = {this, [this](QObject *s) { bbSelClick(s); }};
    grade->addWidget(bbSel, 3, 6);
    grade->setColumnStretch(5, 1);
    v->addWidget(GroupBoxFiltro);

    CriaListaDocumentos(this, "QueryDoc", "DsDoc", QueryDoc, DsDoc);
    // Without this, typing in the grid could put QueryDoc into edit state; marks are changed
    // through GradeDoc instead.
    DsDoc->SetAutoEdit(false);
    GradeDoc = CriaGradeDocumentosSituacao(this, Cliente(), DsDoc, ColunasBordero(), DBGrid1);
    DBGrid1->OnDblClick = [this](QObject *s) { DBGrid1DblClick(s); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    // Marking a row therefore refreshes the status figures without the click handlers having to do
    // it.
    GradeDoc->OnTotaisAlterados = [this](const TCatalogoCampo &) { AtualizaTotais(); };
    v->addWidget(DBGrid1, 1);
    LabelLegenda = NovaLegendaSituacao(Cliente());
    v->addWidget(LabelLegenda);
    // The marked documents' figures; StatusBar1 keeps the state of the bordereau.
    StatusDoc = new TStatusBar(Cliente());
    StatusDoc->SetName(QStringLiteral("StatusDoc"));
    v->addWidget(StatusDoc);
    // Labels and figures alternate, so the figures sit in panels 1, 3 and 5, the indexes
    // AtualizaTotais writes to.
    for (const QString &texto :
         {QStringLiteral("Doc selecionados"), QStringLiteral("0"),
          QStringLiteral("Valor Total Doc selecionados"), QStringLiteral("00,00"),
          QStringLiteral("Valor Total Pago Doc selecionados"), QStringLiteral("00,00")}) {
        TStatusPanel &p = StatusDoc->Panels().Add();
        p.SetText(texto);
        // Text length tells label from figure: "00,00" has 5 characters and gets 90, while "Doc
        // selecionados" has 16 and gets 200.
        p.SetWidth(texto.size() > 6 ? 200 : 90);
    }
}

void TFormBorDoc::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    // The three flags are read before the buttons are set from them in DsBorderoStateChange.
    LePrivilegiosTela(incluir_, alterar_, excluir_);
    // This lookup is tied to QBordero because the code is a field of the record, while the two
    // below serve plain filter edits. The union inside SQLDestinatarios removes duplicates, so a
    // partner who is both representative and driver is offered once. tbGravarClick checks against
    // the same set.
    TCriadorLookup::CreateComDataSet(
        DBEdit1, {EditRCADes}, bbRCA, QBordero,
        ConsultasLookup(QStringLiteral("select pardes as Descrição from ") + SQLDestinatarios +
                            QStringLiteral(" where parcod=:0"),
                        QStringLiteral("select parcod as Código, pardes as Descrição from ") +
                            SQLDestinatarios +
                            QStringLiteral(" where pardes like :0 order by Descrição")));
    TCriadorLookup::Create(
        EditTCCod, {EditTCDes}, bbTC,
        ConsultasLookup(QStringLiteral("select tcdes from tc where tccod=:0"),
                        QStringLiteral("select tccod,tcdes from tc where tcdes like :0 order by "
                                       "tcdes")));
    TCriadorLookup::Create(
        EditDev, {EditDevDes}, bbDev,
        ConsultasLookup(QStringLiteral("select pardes from par where parcod=:0"),
                        QStringLiteral("select parcod as Código,pardes as Razão, parcnpjcpf as "
                                       "CNPJCPF from par where pardes like :0 order by Razão;")));
}

void TFormBorDoc::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // Today comes from the server, so a wrong clock on the workstation does not shift the default
    // period, which starts as today to today.
    const QDate hoje = DataHoraServidor().date();
    DTPIni->SetDate(hoje);
    DTPFim->SetDate(hoje);
    IniciaFormulario(this, DsBordero);
    // Called directly so that buttons, filter and grid match the state of QBordero when the screen
    // appears, whether or not an event has fired.
    DsBorderoStateChange(DsBordero);
}

// Esc has two meanings: during an insert it offers to give the bordereau up, otherwise it closes
// the screen.
void TFormBorDoc::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        // Clearing the key, together with the return below, keeps the same Esc from being handled
        // a second time.
        key = 0;
        if (QBordero->State() == dsInsert) {
            // Any answer but yes leaves the record as typed. Yes closes QBordero, which drops the
            // new row; it was never sent to the database.
            if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                               MENS_CONFIRMACAO) == mrYes)
                QBordero->Close();
            DsBorderoStateChange(DsBordero);
        } else {
            Close();
        }
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

// The one place that turns the state of QBordero into what the user may do. Besides the data
// source event, other methods call it directly after opening, closing or a failed save, so it must
// bear being run repeatedly.
void TFormBorDoc::DsBorderoStateChange(QObject *)
{
    AtualizaBotoesToolbarPermissoes(DsBordero, this, incluir_, excluir_, alterar_);
    const bool inserindo = QBordero->Active() && QBordero->State() == dsInsert;
    bbRCA->SetEnabled(inserindo);
    // Candidates can be searched only while inserting; for a saved bordereau the list comes from
    // its links and the filter has no part in it.
    GroupBoxFiltro->setEnabled(inserindo);
    for (TEdit *e : {EditDoc, EditNF, Editnn, EditValor, EditTCCod, EditDev})
        e->SetColor(inserindo ? clWhite : clBtnFace);
    for (TEdit *e : {EditTCDes, EditDevDes})
        e->SetColor(inserindo ? clInfoBk : clBtnFace);
    ConfiguraGridBordero();
}

// Depends on both queries, so it runs after a state change of QBordero and again after QueryDoc is
// opened. Marking needs an insert in progress and at least one row.
void TFormBorDoc::ConfiguraGridBordero()
{
    const bool inserindo = QBordero->Active() && QBordero->State() == dsInsert;
    const bool comLinhas = inserindo && QueryDoc->Active() && !QueryDoc->IsEmpty();
    ModoGradeLinhas(DBGrid1, comLinhas);
    // Starts at 1 because column 0, the mark, is treated separately below.
    for (int i = 1; i < DBGrid1->Columns().Count(); ++i) {
        TColumn *coluna = DBGrid1->Columns().Items(i);
        coluna->SetReadOnly(true);
        // Caps wide text columns such as the partner name; narrower ones keep their width.
        if (coluna->Width() > 220)
            coluna->SetWidth(220);
    }
    if (TColumn *marca = DBGrid1->Columns().Items(0)) {
        // Read-only even while marking is allowed: a mark is set by double click or by the column
        // title, not by typing.
        marca->SetReadOnly(true);
        marca->SetColor(comLinhas ? clWhite : clInfoBk);
    }
    DBGrid1->SetSelectedIndex(0);
}

void TFormBorDoc::tbNovoClick(QObject *)
{
    // Insert needs an open dataset, and QBordero is closed after an insert was given up with Esc.
    if (!QBordero->Active())
        QBordero->Open();
    // Drops the documents of the bordereau shown before, so they cannot be taken for candidates of
    // the new one.
    QueryDoc->Close();
    QBordero->Insert();
    // The name is a plain edit outside the record, so a new record does not empty it by itself.
    EditRCADes->Clear();
    DsBorderoStateChange(DsBordero);
    DBEdit1->SetFocus();
}

// Shared by the candidate search and the display of a saved bordereau. The filter text is joined
// straight after condicao, so condicao must be a complete condition; a caller with nothing to add
// passes "true".
void TFormBorDoc::AbreDocumentos(const QString &condicao, const TFiltroSelecao &filtro)
{
    QueryDoc->Close();
    QueryDoc->SQL().SetText(SQLDocumentosBordero() + condicao + filtro.SQL() +
                            QStringLiteral(" order by d.docdvenc, d.docnum, d.doccod"));
    // The parameters belong to the new SQL text, so they are set after it and before the opening.
    filtro.AplicaParametros(*QueryDoc);
    AbreTabela(*QueryDoc);
    RotulaCamposBaixa(*QueryDoc, ColunasBordero());
    for (const char *campo : {"docv", "docdescb", "docjurosb", "valor_pag", "docdesc", "docjuros"})
        QueryDoc->FieldByName(QString::fromLatin1(campo))
            .SetDisplayFormat(QStringLiteral("#,##0.00"));
    // Registered with 1 where the amounts use 0, because AtualizaTotais shows this total as the
    // number of marked documents: codes 500 and 700 should read 2, not 1200.
    GradeDoc->AdicionarTotal(QueryDoc->FieldByName(QStringLiteral("doccod")), 1);
    GradeDoc->AdicionarTotal(QueryDoc->FieldByName(QStringLiteral("docv")), 0);
    GradeDoc->AdicionarTotal(QueryDoc->FieldByName(QStringLiteral("valor_pag")), 0);
    // A freshly opened list has no marks, so totals and status panels start again from zero
    // instead of keeping those of the previous list.
    GradeDoc->ZerarTotais();
    AtualizaTotais();
    if (TColumn *marca = DBGrid1->Columns().Items(0))
        marca->Title().SetCaption(QStringLiteral(" "));
    QueryDoc->First();
    // Comes after the opening because whether marking is allowed depends on the list having rows.
    ConfiguraGridBordero();
}

// Turns the filter controls into a condition on open documents. Fixed rules sit in the condition
// text; what the user types goes through TFiltroSelecao.
void TFormBorDoc::bbSelClick(QObject *)
{
    TFiltroSelecao filtro;
    // With "Qualquer Data" checked, no period is added and the two dates are ignored.
    if (!CheckQData->Checked())
        filtro.Periodo(ComboData->ItemIndex() == 0 ? QStringLiteral("d.docdlan")
                                                   : QStringLiteral("d.docdvenc"),
                       DTPIni->Date(), DTPFim->Date());
    filtro.Codigo(QStringLiteral("d.doctccod"), EditTCCod->Text());
    filtro.Codigo(QStringLiteral("d.docdevparcod"), EditDev->Text());
    filtro.Contem(QStringLiteral("d.docnum"), EditDoc->Text());
    filtro.Contem(QStringLiteral("d.doc_notafiscal"), EditNF->Text());
    filtro.Contem(QStringLiteral("d.docnn"), Editnn->Text());
    // The amount is cast to text so that it can go through the same Contem filter as the document
    // numbers, rather than being compared as a number.
    filtro.Contem(QStringLiteral("cast(d.docv as varchar(254))"), EditValor->Text());
    // Restricts the candidates to the company of the session; this cannot be changed on the
    // screen.
    filtro.Codigo(QStringLiteral("d.docempparcod"), QString::number(Sessao.CodigoEmpresa));
    // Only "RECEBER" selects receivables; any other TipoConta gives payables. A candidate must
    // also have no docdbai and pass SQLSemBordero. If the combo has no item selected, the index is
    // -1 and value() falls back to the first entry, the one for all open situations.
    AbreDocumentos(
        (TipoConta == QStringLiteral("RECEBER") ? QStringLiteral("d.doctipo in ('CRC','CRO')")
                                                : QStringLiteral("d.doctipo in ('CPF','CPO')")) +
            QStringLiteral(" and d.docdbai is null and ") + SQLSemBordero(QStringLiteral("d")) +
            kSituacoesBordero.value(ComboSituacao->ItemIndex(), kSituacoesBordero.first()),
        filtro);
}

// Copies the totals of GradeDoc to the status panels. The count arrives as a floating-point total,
// hence the conversion to int.
void TFormBorDoc::AtualizaTotais()
{
    const TCatalogoCampo totais(GradeDoc->Totais());
    StatusDoc->Panels()[1].SetText(QString::number(int(totais.Total(QStringLiteral("doccod")))));
    StatusDoc->Panels()[3].SetText(
        FormatFloat(QStringLiteral("#,#0.00"), totais.Total(QStringLiteral("docv"))));
    StatusDoc->Panels()[5].SetText(
        FormatFloat(QStringLiteral("#,#0.00"), totais.Total(QStringLiteral("valor_pag"))));
}

void TFormBorDoc::DBGrid1DblClick(QObject *)
{
    // Double click does nothing on a saved bordereau: its documents are fixed once written.
    if (QBordero->State() != dsInsert || !QueryDoc->Active() || QueryDoc->IsEmpty())
        return;
    if (QueryDoc->FieldByName(QStringLiteral("doc_conta_id")).IsNull()) {
        MostraMensagem(QStringLiteral("Esse documento não possui uma conta."), MENS_ADVERTENCIA);
        return;
    }
    // The totals change with the mark, and OnTotaisAlterados then updates the status panels.
    GradeDoc->InverterMarcacao();
}

void TFormBorDoc::DBGrid1TitleClick(TColumn *coluna)
{
    if (!coluna || !QueryDoc->Active() || QueryDoc->IsEmpty())
        return;
    // Only the mark column is tied to the insert; titles of the other columns still reach GradeDoc
    // when a saved bordereau is shown.
    if (coluna == DBGrid1->Columns().Items(0) && QBordero->State() != dsInsert)
        return;
    GradeDoc->GridTitleClick(coluna);
}

// Works in stages: check the recipient, collect the marked codes, stamp and post the row to the
// cache, then write row and links together. Each early return before the post leaves the typed
// record and the marks in place.
void TFormBorDoc::tbGravarClick(QObject *)
{
    if (QBordero->State() != dsInsert)
        return;
    // Has to come before the fields are read, so that the checks below see what is in the edits.
    RegistraDigitado(QBordero);
    const TField &destinatario = QBordero->FieldByName(QStringLiteral("bordrespparcod"));
    // A code can be typed without using the list, so it is checked against the same recipients the
    // lookup offers. A null one is left to the required field.
    if (!destinatario.IsNull() &&
        !ExisteRegistroSQL(QStringLiteral("select 1 from ") + SQLDestinatarios +
                               QStringLiteral(" where parcod = :0"),
                           destinatario.Value())) {
        MostraMensagem(QStringLiteral("Código \"Destinatário\" inexistente!"), MENS_ADVERTENCIA);
        return;
    }
    // The codes are gathered up front, so the transaction does not depend on walking the grid. If
    // no search was made, QueryDoc is closed and the list stays empty, which ends in the message
    // below.
    QList<int> documentos;
    if (QueryDoc->Active())
        PercorreMarcados(*GradeDoc, [&documentos](TDataSet &d) {
            documentos << d.FieldByName(QStringLiteral("doccod")).AsInteger();
        });
    if (documentos.isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione pelo menos um documento!"), MENS_ADVERTENCIA);
        return;
    }
    // Copies, not references: when the write fails the row is cancelled, and these two values are
    // what the catch block types back in.
    const Variant responsavel = destinatario.Value();
    const Variant observacao = QBordero->FieldByName(QStringLiteral("bordobs")).Value();
    const auto define = [this](const char *campo, const Variant &valor) {
        QBordero->FieldByName(QString::fromLatin1(campo)).SetValue(valor);
    };
    define("bordcadusuparcod", Variant(Sessao.CodigoUsuario));
    define("bordcadhorario", Variant(DataHoraServidor()));
    define("bordacao", Variant(QStringLiteral("INSERÇÃO DE BORDERÔ")));
    // Drawn as late as possible, but nextval is not undone by a rollback: if 120 is drawn and the
    // write fails, the next attempt gets 121. Gaps in the numbering are therefore normal.
    const int codigo =
        RetornaValorSQL(QStringLiteral("Select nextval('bordero_bordcod_seq')")).AsInteger();
    define("bordcod", Variant(codigo));
    // An EAbort ends the save quietly, with no message from here. Another attempt sets the stamps
    // and draws a code again.
    try {
        QBordero->Post();
    } catch (const EAbort &) {
        return;
    }
    try {
        // The row first: the documents' link is keyed to it.
        TEscopoTransacao transacao(this);
        // Sends the cached row inside the transaction. If this or the linking throws, Confirmar is
        // not reached, so a bordereau is not left without its documents.
        QBordero->ApplyUpdates();
        VinculaDocumentosBordero(codigo, documentos, Sessao.CodigoEmpresa);
        transacao.Confirmar();
    } catch (const Exception &e) {
        // Nothing was written: the bordereau goes back to being typed, the marks stay.
        QBordero->CancelUpdates();
        // The new row starts again from the OnNewRecord defaults, with code 0. QBorderoAfterScroll
        // leaves QueryDoc alone for that code, which is why the marks survive.
        QBordero->Insert();
        define("bordrespparcod", responsavel);
        define("bordobs", observacao);
        DsBorderoStateChange(DsBordero);
        MostraMensagem(QStringLiteral("Houve um problema com a gravação desse borderô!\n") +
                           e.Message(),
                       MENS_ADVERTENCIA);
        return;
    }
    // Clears the cached change once the transaction is confirmed. Done earlier, it would leave
    // CancelUpdates nothing to undo after a failure.
    QBordero->CommitUpdates();
    // Reads the record back from the database, so the list now comes from the stored links instead
    // of the marks.
    MostraBordero(codigo);
}

// Reopens QBordero on one code. The parameter takes effect only on opening, hence the close first;
// the documents follow through QBorderoAfterScroll.
void TFormBorDoc::MostraBordero(int codigo)
{
    QBordero->Close();
    QBordero->Params()[0].SetAsInteger(codigo);
    QBordero->Open();
    DsBorderoStateChange(DsBordero);
}

// Keeps the code panel, the recipient's name and the document list in step with the current
// record.
void TFormBorDoc::QBorderoAfterScroll(TDataSet &dataSet)
{
    MostraCodigoPainel(this, &dataSet);
    CarregaControlesSQL(QStringLiteral("Select (select pardes from par where "
                                       "parcod=bordrespparcod) as rca From bordero Where bordcod "
                                       "= :0 "),
                        dataSet.FieldByName(QStringLiteral("bordcod")).Value(), {EditRCADes});
    // An empty dataset counts as code 0, so an unknown code and a record still being typed both
    // stop here without touching QueryDoc.
    const int codigo =
        dataSet.IsEmpty() ? 0 : dataSet.FieldByName(QStringLiteral("bordcod")).AsInteger();
    if (codigo <= 0)
        return;
    TFiltroSelecao filtro;
    filtro.Codigo(QStringLiteral("d.docbordcod"), QString::number(codigo));
    // The link is the only condition: situation, settlement and company are not tested as they are
    // for candidates, so a document settled after it was linked still appears.
    AbreDocumentos(QStringLiteral("true"), filtro);
}

void TFormBorDoc::tbBuscarClick(QObject *)
{
    // The code is cast to text because the search compares it with like. The state is refreshed
    // only when the search reports a record.
    if (PesquisaRegistro(
            QStringLiteral("select bordcod,bordrespparcod,bordsta,pardes as Descrição from "
                           "bordero join par on bordrespparcod = parcod where cast(bordcod as "
                           "varchar(254)) like :0 order by pardes"),
            DsBordero, &QBordero->FieldByName(QStringLiteral("bordcod")), true))
        DsBorderoStateChange(DsBordero);
}

void TFormBorDoc::tbExcluirClick(QObject *)
{
    // Only a record at rest qualifies; one still being inserted is abandoned with Esc instead.
    if (!QBordero->Active() || QBordero->IsEmpty() || QBordero->State() != dsBrowse)
        return;
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja excluir esse borderô?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    const int codigo = QBordero->FieldByName(QStringLiteral("bordcod")).AsInteger();
    try {
        ExcluiBordero(codigo, Sessao.CodigoEmpresa, Sessao.CodigoUsuario);
    } catch (const Exception &e) {
        MostraMensagem(QStringLiteral("Houve um problema com a exclusão desse borderô!\n") +
                           e.Message(),
                       MENS_INFORMACAO);
        return;
    }
    // Opens the same code again so that the screen shows what the exclusion left in the database.
    // On failure this is skipped and the screen stays as it was.
    MostraBordero(codigo);
    MostraMensagem(QStringLiteral("Borderô excluido com sucesso!"), MENS_INFORMACAO);
}

void TFormBorDoc::tbImprimirClick(QObject *)
{
    // Off while the report runs, so a second click cannot start another one.
    tbImprimir->setEnabled(false);
    struct TReabilita
    {
        TFormBorDoc *tela;
        // The destructor runs on each way out, early return or exception included, and sets the
        // buttons from the current state rather than simply enabling this one.
        ~TReabilita() { tela->DsBorderoStateChange(tela->DsBordero); }
    } reabilita{this};
    // Code 0 or less is a bordereau not saved yet, which has no linked documents to print.
    if (!QBordero->Active() || QBordero->IsEmpty() ||
        QBordero->FieldByName(QStringLiteral("bordcod")).AsInteger() <= 0) {
        MostraMensagem(QStringLiteral("Nestas condições não há o que ser impresso."),
                       MENS_INFORMACAO);
        return;
    }
    const int codigo = QBordero->FieldByName(QStringLiteral("bordcod")).AsInteger();
    const QString funcionario = VarToStr(
        RetornaValorSQL(QStringLiteral("select pardes from par where parcod = :0"),
                        QBordero->FieldByName(QStringLiteral("bordcadusuparcod")).Value()));
    // Summed from the linked documents in the database, since the totals of GradeDoc cover only
    // marked rows. The coalesce gives 0 instead of null when there are none.
    const double total =
        RetornaValorSQL(QStringLiteral("select coalesce(sum(docv), 0) from doc where docbordcod "
                                       "= :0"),
                        Variant(codigo))
            .AsFloat();
    TDMImpressao impressao;
    // Names and values are parallel lists matched by position, so "valorTotal" must stay fourth in
    // both. The names, and those of the two datasets, are the ones the report reads.
    impressao.ExecutarProjetoRave(
        ProjetoBorderoDoc,
        {QStringLiteral("rcades"), QStringLiteral("fundes"), QStringLiteral("qtdeTitulos"),
         QStringLiteral("valorTotal")},
        {EditRCADes->Text(), funcionario, QString::number(QueryDoc->RecordCount()),
         FormatFloat(QStringLiteral("#,##0.00"), total)},
        {{QStringLiteral("RvQBordero"), QBordero}, {QStringLiteral("RvQueryDoc"), QueryDoc}});
    // The report takes its rows from the query behind the grid and moves its cursor, so the grid
    // is put back on the first row.
    QueryDoc->First();
}

// Registers the drawing routine under the key that tbImprimirClick asks for. The routine sees only
// its canvas and parameters, not the form, so whatever it prints must be passed in.
void RegistrarProjetoBorderoDoc()
{
    TDMImpressao::RegistrarProjetoRave(ProjetoBorderoDoc, [](TReportCanvas &canvas,
                                                             const TParametrosRave &p) {
        canvas.SetFont(QStringLiteral("Arial"), 8);
        TBandReport relatorio(canvas);
        relatorio.Top = 1;
        relatorio.Bottom = 28.7;
        // Each column gives its left edge and width and starts 0.1 after the previous one ends:
        // 3.1 + 5.4 = 8.5, so the next begins at 8.6. The last ends at 16.3 + 3.7 = 20, the edge
        // also used for the total and the page number.
        relatorio.Columns = {{QStringLiteral("Dt.Venc"), 1, 2},
                             {QStringLiteral("Parceiro"), 3.1, 5.4},
                             {QStringLiteral("N.Fiscal"), 8.6, 2},
                             {QStringLiteral("Doc/Cheque"), 10.7, 2.4},
                             {QStringLiteral("Cobrança"), 13.2, 3},
                             {QStringLiteral("Valor"), 16.3, 3.7, TTextAlign::Right}};
        // One field for each column, in the same order; a column added above needs its field at
        // the same position here.
        relatorio.NextRow = LinhasDataSetRave(
            p.DataSet(QStringLiteral("RvQueryDoc")),
            {QStringLiteral("docdvenc"), QStringLiteral("pardes"), QStringLiteral("doc_notafiscal"),
             QStringLiteral("docnum"), QStringLiteral("cobranca"), QStringLiteral("docv")});
        TDataSet *bordero = p.DataSet(QStringLiteral("RvQBordero"));
        // y is a reference, and each step added to it pushes down what follows: 0.5 + 0.5 + 0.8
        // puts the rows 1.8 below the company heading. p is captured by reference, so it must
        // outlive Execute.
        relatorio.PageHeader = [&p, bordero](TReportCanvas &c, double &y) {
            CabecalhoEmpresaRave(c, p, y, QStringLiteral("BORDERÔ DE DOCUMENTOS"));
            y += 0.5;
            c.SetFont(QStringLiteral("Arial"), 9, true);
            // The dataset may be null or closed; the heading then prints without a code, and the
            // note below is left out.
            const QString codigo = bordero && bordero->Active()
                                       ? bordero->FieldByName(QStringLiteral("bordcod")).AsString()
                                       : QString();
            c.PrintLeft(1, y, QStringLiteral("Borderô: ") + codigo);
            c.PrintLeft(5, y,
                        QStringLiteral("Destinatário: ") + p.Parametro(QStringLiteral("rcades")));
            y += 0.5;
            c.SetFont(QStringLiteral("Arial"), 8);
            c.PrintLeft(1, y,
                        QStringLiteral("Emitido por: ") + p.Parametro(QStringLiteral("fundes")));
            if (bordero && bordero->Active())
                c.PrintLeft(9, y,
                            QStringLiteral("Obs: ") +
                                bordero->FieldByName(QStringLiteral("bordobs")).AsString());
            y += 0.8;
        };
        // Room reserved for the summary, which uses 0.3 + 0.5 = 0.8 of it; raise it if another
        // line is added.
        relatorio.SummaryHeight = 1;
        relatorio.Summary = [&p](TReportCanvas &c, double &y) {
            y += 0.3;
            c.SetFont(QStringLiteral("Arial"), 9, true);
            c.PrintLeft(1, y,
                        QStringLiteral("Quantidade de títulos: ") +
                            p.Parametro(QStringLiteral("qtdeTitulos")));
            c.PrintRight(
                20, y, QStringLiteral("Valor total: ") + p.Parametro(QStringLiteral("valorTotal")));
            y += 0.5;
        };
        relatorio.FooterHeight = 0.6;
        relatorio.PageFooter = [](TReportCanvas &c, double y) {
            c.SetFont(QStringLiteral("Arial"), 7);
            c.PrintPageNumber(20, y + 0.1);
        };
        // Must come last: the columns, row source and bands set above are what it prints.
        relatorio.Execute();
    });
}
