/*
 * Builds the order billing screen and runs it: the filters become one parameterised select, its
 * rows are marked in the query's cache, and the marked order codes go to
 * TServicoFaturamentoPedidos. The constructor creates the controls, the lookups and the event
 * links; after that everything is driven by clicks and keys. The grid, the status bar and the
 * billing step all depend on QPv, with qtde_ and valor_ kept in step with its marks. A selection
 * has to come before marking, and marking before billing, since the codes are read back from the
 * open query. Failures in billing end in a message, on the page where the clerk can act on them.
 */
#include "invoicing/billing/FormFatPed.h"

#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/text/Valores.h"
#include "invoicing/billing/DadosFaturamentoTela.h"
#include "invoicing/billing/ServicoFaturamentoPedidos.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/DMVen.h"
#include "shell/MenuDispatcher.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

QPointer<TFormFatPed> FormFatPed;

namespace {

// One value serves both as the mark in a row's "check" field and as the caption of the mark
// column's title. The handlers compare against it exactly, so an unmarked row or title holds a
// single blank instead.
const QString MarcaFatPed = QStringLiteral("X");

// A filter lookup: the code edit takes digits only; statements by code and listing.
TCriadorLookup *LookupFiltro(TEdit *codigo, TEdit *descricao, TSpeedButton *botao,
                             const QString &porCodigo, const QString &listagem)
{
    // The callback answers type 1 with the statement by code and any other type with the listing.
    // Both strings are captured by value because the callback runs long after this function's
    // arguments are gone.
    return TCriadorLookup::Create(codigo, {descricao}, botao,
                                  [porCodigo, listagem](QObject *, int tipo, QString &sql) {
                                      sql = tipo == 1 ? porCodigo : listagem;
                                  });
}

} // namespace

// Control creation, lookups and event links follow in that order because the later steps use
// pointers set by the earlier ones. Children are created with a Qt parent, which deletes them;
// Dados is the exception, held by a unique_ptr.
TFormFatPed::TFormFatPed(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormFatPed"));
    SetCaption(QStringLiteral("Faturar Pedido"));
    SetKeyPreview(true);
    resize(1000, 680);

    QPv = new TQuery(&dbvux(), this);
    QPv->setObjectName(QStringLiteral("QPv"));
    QPv->SetCachedUpdates(true); // the marks live in the cache only
    // Abort raises the silent exception, so an attempt to add a row is dropped without a message
    // and the list holds just what the select returned.
    QPv->BeforeInsert = [](TDataSet &) { Abort(); };
    // Set on opening and not once, because the query gets new text and is opened again at each
    // selection.
    QPv->AfterOpen = [](TDataSet &d) {
        for (const char *c : {"pvvltotal", "pvvltotalate"})
            d.FieldByName(QString::fromLatin1(c)).SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
    DsPv = new TDataSource(this);
    DsPv->setObjectName(QStringLiteral("DsPv"));
    DsPv->SetDataSet(QPv);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetShowCaptions(true);
    ToolBar1->SetButtonWidth(150);
    ToolBar1->SetButtonHeight(36);
    ToolButton4 = ToolBar1->AddButton(QStringLiteral("ToolButton4"),
                                      QStringLiteral("Manutenção de volumes - NF"));
    tbSair = ToolBar1->AddButton(QStringLiteral("tbSair"), QStringLiteral("&Sair"));
    AdicionaBarraTopo(ToolBar1);

    auto *coluna = new QVBoxLayout(Cliente());
    coluna->setContentsMargins(0, 0, 0, 0);
    const TPaginasFaturamento paginas =
        CriaPaginasFaturamento(Cliente(), coluna, QStringLiteral("FATURAR PEDIDO [v26.05.21.01]"),
                               QStringLiteral("Faturamento"), QStringLiteral("TabSheetFaturamento"),
                               QStringLiteral("Resultado"), QStringLiteral("TabSheetResultado"));
    PanelTitulo = paginas.Titulo;
    PageControl1 = paginas.Paginas;
    TabSheetFaturamento = paginas.Primeira;
    TabSheetResultado = paginas.Segunda;

    auto *pagina = new QVBoxLayout(TabSheetFaturamento);
    auto *topo = new QHBoxLayout;
    Dados = std::make_unique<TGrupoDadosFaturamento>(TabSheetFaturamento, false);
    topo->addWidget(Dados->Grupo, 1);

    auto *filtros = new TGroupBox(TabSheetFaturamento);
    filtros->SetName(QStringLiteral("GroupBoxFiltros"));
    filtros->SetCaption(QStringLiteral("Filtros"));
    auto *gf = new QGridLayout(filtros);
    // These calls give the edit and button members their values, which are unset until then. The
    // rows therefore have to be built before the LookupFiltro calls below use the same members.
    LinhaLookupFaturamento(filtros, gf, 0, QStringLiteral("Cliente"), QStringLiteral("CliCod"),
                           EditCliCod, EditCliDes, bbCli, QStringLiteral("EditCliDes"),
                           QStringLiteral("bbCli"));
    LinhaLookupFaturamento(filtros, gf, 1, QStringLiteral("Grupo de Cliente"),
                           QStringLiteral("GCCod"), EditGCCod, EditGCDes, bbGC,
                           QStringLiteral("EditGCDes"), QStringLiteral("bbGC"));
    LinhaLookupFaturamento(filtros, gf, 2, QStringLiteral("R.C.A."), QStringLiteral("RcaCod"),
                           EditRcaCod, EditRcaDes, bbRca, QStringLiteral("EditRcaDes"),
                           QStringLiteral("bbRca"));
    LinhaLookupFaturamento(filtros, gf, 3, QStringLiteral("Operação da Nota Fiscal"),
                           QStringLiteral("OpnfCod"), EditOpnfCod, EditOpnfDes, bbOpnf,
                           QStringLiteral("EditOpnfDes"), QStringLiteral("bbOpnf"));
    LinhaLookupFaturamento(filtros, gf, 4, QStringLiteral("Tipo de Cobrança"),
                           QStringLiteral("TcCod"), EditTcCod, EditTcDes, bbTc,
                           QStringLiteral("EditTcDes"), QStringLiteral("bbTc"));
    LinhaLookupFaturamento(filtros, gf, 5, QStringLiteral("Plano de Pagamento"),
                           QStringLiteral("ppCod"), EditppCod, EditppDes, bbpp,
                           QStringLiteral("EditppDes"), QStringLiteral("bbpp"));
    gf->setColumnStretch(2, 1);
    topo->addWidget(filtros, 1);

    auto *periodo = new TGroupBox(TabSheetFaturamento);
    periodo->SetName(QStringLiteral("GroupBoxPeriodo"));
    periodo->SetCaption(QStringLiteral("Período"));
    auto *gp = new QVBoxLayout(periodo);
    ComboPVData = new TComboBox(periodo);
    ComboPVData->SetName(QStringLiteral("ComboPVData"));
    // The order of these two items matters: bbImprimirClick reads index 1 as the programmed date
    // (pvdtprog) and any other index as the entry date (pvcadhorario).
    ComboPVData->Items().Add(QStringLiteral("Lançamento"));
    ComboPVData->Items().Add(QStringLiteral("Programação"));
    ComboPVData->SetItemIndex(0);
    gp->addWidget(ComboPVData);
    PVDti = new TDateTimePicker(periodo);
    PVDti->SetName(QStringLiteral("PVDti"));
    PVDti->SetFormat(QStringLiteral("dd/MM/yyyy"));
    gp->addWidget(PVDti);
    PVDtf = new TDateTimePicker(periodo);
    PVDtf->SetName(QStringLiteral("PVDtf"));
    PVDtf->SetFormat(QStringLiteral("dd/MM/yyyy"));
    gp->addWidget(PVDtf);
    CBQDataAb = new TCheckBox(periodo);
    CBQDataAb->SetName(QStringLiteral("CBQDataAb"));
    CBQDataAb->SetCaption(QStringLiteral("Qualquer Data"));
    gp->addWidget(CBQDataAb);
    bbImprimir = new TBitBtn(QStringLiteral("&Selecionar"), periodo);
    bbImprimir->SetName(QStringLiteral("bbImprimir"));
    gp->addWidget(bbImprimir);
    bbFaturar = new TBitBtn(QStringLiteral("Faturar"), periodo);
    bbFaturar->SetName(QStringLiteral("bbFaturar"));
    // Stays disabled until a selection returns at least one row; bbImprimirClick decides it again
    // each time.
    bbFaturar->SetEnabled(false);
    gp->addWidget(bbFaturar);
    topo->addWidget(periodo);
    pagina->addLayout(topo);

    DBGrid1 = new TDBGrid(TabSheetFaturamento);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsPv);
    DBGrid1->SetReadOnly(true);
    // The mark column has to stay first. The click, key and title handlers recognise it by index
    // 0, not by its field name, so a column added before it would take over the marking.
    AdicionaColuna(DBGrid1, "check", QStringLiteral(" "));
    AdicionaColuna(DBGrid1, "pvcod", QStringLiteral("Pedido"));
    AdicionaColuna(DBGrid1, "parcod", QStringLiteral("Cód.Cliente"));
    AdicionaColuna(DBGrid1, "pardes", QStringLiteral("Cliente"));
    AdicionaColuna(DBGrid1, "pvvltotal", QStringLiteral("Valor"));
    AdicionaColuna(DBGrid1, "pvvltotalate", QStringLiteral("Vl.Total.Ate"));
    AdicionaColuna(DBGrid1, "pvcadhorario", QStringLiteral("Dt. Lanc"));
    AdicionaColuna(DBGrid1, "pvdtprog", QStringLiteral("Dt. Prog"));
    AdicionaColuna(DBGrid1, "tccod", QStringLiteral("Cód.Cob"));
    AdicionaColuna(DBGrid1, "tcdes", QStringLiteral("Cobrança"));
    AdicionaColuna(DBGrid1, "plpgcod", QStringLiteral("Cód.Plpg"));
    AdicionaColuna(DBGrid1, "plpgdes", QStringLiteral("Plano de Pagamento"));
    AdicionaColuna(DBGrid1, "rcacod", QStringLiteral("Cód.RCA"));
    AdicionaColuna(DBGrid1, "rcades", QStringLiteral("R.C.A."));
    pagina->addWidget(DBGrid1, 1);

    auto *resultado = new QVBoxLayout(TabSheetResultado);
    MemoLog = new TMemo(TabSheetResultado);
    MemoLog->SetName(QStringLiteral("MemoLog"));
    MemoLog->SetReadOnly(true);
    resultado->addWidget(MemoLog);
    PageControl1->SetActivePage(TabSheetFaturamento);

    StatusBar1->Panels()[0].SetWidth(200);
    StatusBar1->Panels()[1].SetWidth(250);

    // In each pair the first statement takes a code in ":0" and the second a name pattern. Both
    // carry the same restrictions, so a code typed by hand cannot reach a record that the listing
    // would hide, such as an R.C.A. whose parsit is not 'A'.
    LookupFiltro(EditCliCod, EditCliDes, bbCli,
                 QStringLiteral("select pardes from cli join par on cliparcod = parcod where "
                                "parcod = :0"),
                 QStringLiteral("select cliparcod as Codigo, pardes as Nome from cli join par on "
                                "cliparcod = parcod where pardes like :0 order by pardes"));
    LookupFiltro(EditGCCod, EditGCDes, bbGC,
                 QStringLiteral("select cg_descricao from cliente_grupo where cg_codigo = :0"),
                 QStringLiteral("select cg_codigo, cg_descricao from cliente_grupo where "
                                "cg_descricao like :0 order by cg_descricao"));
    LookupFiltro(EditRcaCod, EditRcaDes, bbRca,
                 QStringLiteral("select pardes from rca join par on rcaparcod = parcod where "
                                "parsit = 'A' and parcod = :0"),
                 QStringLiteral("select rcaparcod as Codigo, pardes as Nome from rca join par on "
                                "rcaparcod = parcod where parsit = 'A' and pardes like :0 order "
                                "by pardes"));
    // The coalesce calls guard against nulls: text joined to a null becomes null, which would lose
    // the description, and a null opnfsit compared with 'I' would drop the row. "order by 2" sorts
    // by the composed description.
    LookupFiltro(EditOpnfCod, EditOpnfDes, bbOpnf,
                 QStringLiteral("select opnfdes || ' - ' || coalesce(opnfsta, '') from opnf where "
                                "opnfnat = 'S' and coalesce(opnfsit, '') <> 'I' and opnfcod = :0"),
                 QStringLiteral("select opnfcod as Codigo, opnfdes || ' - ' || coalesce(opnfsta, "
                                "'') as Descricao from opnf where opnfnat = 'S' and "
                                "coalesce(opnfsit, '') <> 'I' and opnfdes like :0 order by 2"));
    LookupFiltro(EditTcCod, EditTcDes, bbTc,
                 QStringLiteral("select tcdes from tc where tccom = 'S' and tccod = :0"),
                 QStringLiteral("select tccod as Codigo, tcdes as Descricao from tc where tccom = "
                                "'S' and tcdes like :0 order by tcdes"));
    LookupFiltro(EditppCod, EditppDes, bbpp,
                 QStringLiteral("select plpgdes from plpg where plpgdisp = 'S' and plpgcod = :0"),
                 QStringLiteral("select plpgcod as Codigo, plpgdes as Descricao from plpg where "
                                "plpgdisp = 'S' and plpgdes like :0 order by plpgdes"));

    bbImprimir->OnClick = {this, &TFormFatPed::bbImprimirClick};
    bbFaturar->OnClick = {this, &TFormFatPed::bbFaturarClick};
    DBGrid1->OnDblClick = {this, &TFormFatPed::DBGrid1DblClick};
    DBGrid1->OnCellClick = {this, &TFormFatPed::DBGrid1CellClick};
    DBGrid1->OnKeyPress = {this, &TFormFatPed::DBGrid1KeyPress};
    DBGrid1->OnTitleClick = {this, &TFormFatPed::DBGrid1TitleClick};
    ToolButton4->OnClick = {this, &TFormFatPed::ToolButton4Click};
    tbSair->OnClick = [this](QObject *) { Close(); };
    OnCloseQuery = {this, &TFormFatPed::FormCloseQuery};

    // Read once here and kept for the life of the form, so a change to the company's setting takes
    // effect when the screen is next created. A null setting counts as 'N'.
    usaConfCega_ = RetornaValorSQL(QStringLiteral("select coalesce(conf_usa_conf_cega, 'N') from "
                                                  "conf where confempparcod = :0"),
                                   Sessao.CodigoEmpresa)
                       .AsString() == QLatin1String("S");
    MostraTotais();
}

// Defined in this file because the header only declares TGrupoDadosFaturamento, and the unique_ptr
// needs the complete type to delete it.
TFormFatPed::~TFormFatPed() = default;

// The dates of Dados are started before its exit date is read. Both ends of the period take that
// date, so the first selection covers a single day unless the clerk widens it.
void TFormFatPed::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    Dados->IniciaDatas();
    PVDti->SetDate(Dados->DSaida->Date());
    PVDtf->SetDate(Dados->DSaida->Date());
}

// Shows the two counters as they stand and computes nothing; whoever changes qtde_ or valor_ calls
// it afterwards.
void TFormFatPed::MostraTotais()
{
    StatusBar1->Panels()[0].SetText(QStringLiteral("Qtde Total: ") + QString::number(qtde_));
    StatusBar1->Panels()[1].SetText(QStringLiteral("Valor Total: ") + FormataValor(valor_));
}

void TFormFatPed::bbImprimirClick(QObject *)
{
    // Closing discards the previous rows together with the marks cached on them, which is why the
    // totals go back to zero after the new opening.
    QPv->Close();
    // Every typed value is bound: the filters' codes and the period's dates.
    QList<Variant> valores{Variant(Sessao.CodigoEmpresa)};
    // The mark starts as a constant blank and comes from no table. The inner joins leave out
    // orders whose billing type, operation or payment plan is not found, while the left join keeps
    // orders without an R.C.A. A null pvcarcod counts as zero, that is, as being in no loading.
    QString sql = QStringLiteral(
        "select cast(' ' as char(1)) as check, pvcod, c.parcod, c.pardes, clicg.cli_cg_codigo, "
        "cast(pvcadhorario as date) as pvcadhorario, cast(pvdtprog as date) as pvdtprog, "
        "pvvltotal, tccod, tcdes, plpgcod, plpgdes, r.parcod as rcacod, r.pardes as rcades, "
        "pvcarcod, pvvltotalate from pv join par c on c.parcod = pvcliparcod join cli clicg on "
        "clicg.cliparcod = pvcliparcod left join par r on r.parcod = pvrcaparcod join tc on tccod "
        "= pvtccod join opnf on opnfcod = pvopnfcod join plpg on plpgcod = pvplpgcod where "
        "pvempparcod = :0 and pvsta in ('AA','MP') and pvsit = 'APROVADO' and pvbloq = 'N' and "
        "coalesce(pvcarcod, 0) = 0 and pvvltotalate > 0");
    // With the blind check in use, an order passes when its operation has opnfsta 'C' or when the
    // order itself is released with 'S'. A null release counts as 'N' and keeps the order out.
    if (usaConfCega_)
        sql += QStringLiteral(" and (case when opnfsta = 'C' then true else "
                              "coalesce(pv_conf_cega_liberado, 'N') = 'S' end) = true");
    // The placeholder's number is the size of the value list before the value is added, so text
    // and values stay aligned whichever filters are empty. With the company at 0, a client group
    // 12 and an R.C.A. 7 give ":1" bound to 12 and ":2" bound to 7. An empty edit adds neither
    // condition nor value.
    const auto filtro = [&](TEdit *edit, const char *condicao) {
        const QString codigo = edit->Text().trimmed();
        if (codigo.isEmpty())
            return;
        sql += QLatin1String(condicao) + QString::number(valores.size());
        valores << Variant(codigo.toLongLong());
    };
    filtro(EditGCCod, " and clicg.cli_cg_codigo = :");
    filtro(EditCliCod, " and pvcliparcod = :");
    filtro(EditppCod, " and pvplpgcod = :");
    filtro(EditRcaCod, " and pvrcaparcod = :");
    filtro(EditTcCod, " and pvtccod = :");
    filtro(EditOpnfCod, " and pvopnfcod = :");
    // Both placeholder numbers are worked out before the dates are appended: after the company and
    // two filters the size is 3, giving ":3" and ":4". The column is cast to a date, so an order
    // entered at 17:30 on the last day still falls within the period.
    if (!CBQDataAb->Checked()) {
        const QString coluna = ComboPVData->ItemIndex() == 1 ? QStringLiteral("pvdtprog")
                                                             : QStringLiteral("pvcadhorario");
        sql += QStringLiteral(" and (cast(") + coluna + QStringLiteral(" as date) between :") +
               QString::number(valores.size()) + QStringLiteral(" and :") +
               QString::number(valores.size() + 1) + QStringLiteral(")");
        valores << Variant(PVDti->Date()) << Variant(PVDtf->Date());
    }
    // Listed in order number, the same way at every selection.
    sql += QStringLiteral(" order by pvcod");
    QPv->SQL().SetText(sql);
    QPv->Params().SetValues(VarArrayOf(valores));
    QPv->Open();
    qtde_ = 0;
    valor_ = 0;
    MostraTotais();
    bbFaturar->SetEnabled(!QPv->IsEmpty());
}

// The mark column answers a click and Space as the other marking grids do; a double click
// marks from any column (on the mark column its first click already did).
void TFormFatPed::DBGrid1CellClick(TColumn *coluna)
{
    // Remembered for the double click that may follow: its first click arrives here and has
    // already inverted the mark. A click on another column, or on none, clears the flag.
    marcouNoClique_ = coluna && coluna->Index() == 0;
    if (marcouNoClique_)
        InverteMarcaPedido();
}

void TFormFatPed::DBGrid1KeyPress(QObject *, QChar &key)
{
    // The key is cleared so that the grid does not act on the same Space after the mark is
    // inverted.
    if (key == QChar(u' ') && DBGrid1->SelectedIndex() == 0) {
        key = QChar();
        InverteMarcaPedido();
    }
}

void TFormFatPed::DBGrid1DblClick(QObject *)
{
    // Reads the flag and resets it in one step. Without this, a double click on the mark column
    // would invert the row twice and leave it as it was.
    if (std::exchange(marcouNoClique_, false))
        return;
    InverteMarcaPedido();
}

void TFormFatPed::InverteMarcaPedido()
{
    // Clicks and keys can arrive before the first selection or on an empty result, when there is
    // no current row to edit.
    if (!QPv->Active() || QPv->IsEmpty())
        return;
    TField &marca = QPv->FieldByName(QStringLiteral("check"));
    const double valor = QPv->FieldByName(QStringLiteral("pvvltotal")).AsFloat();
    // Edit and Post work on the dataset directly because the grid is read-only, and the change
    // stays in the cache. With 2 orders marked worth 350.00, unmarking one of 150.00 leaves 1 and
    // 200.00.
    QPv->Edit();
    if (marca.AsString() == MarcaFatPed) {
        marca.SetAsString(QStringLiteral(" "));
        --qtde_;
        valor_ -= valor;
    } else {
        marca.SetAsString(MarcaFatPed);
        ++qtde_;
        valor_ += valor;
    }
    QPv->Post();
    MostraTotais();
}

// On the mark column the title marks or clears the whole list; on the others it searches for a
// document by that column.
void TFormFatPed::DBGrid1TitleClick(TColumn *coluna)
{
    if (!coluna || !QPv->Active())
        return;
    if (coluna->Index() != 0) {
        LocalizaPorColuna(coluna, QStringLiteral("Busca de Documentos"),
                          QStringLiteral("Documento não encontrado."));
        return;
    }
    // The totals are rebuilt from zero instead of adjusted, since some rows may already be marked
    // and would otherwise be counted twice.
    qtde_ = 0;
    valor_ = 0;
    // The title's caption holds the state of the switch: a click on a blank title marks every row
    // and shows the mark, and the next click clears both. Marks on single rows do not change it.
    const bool marcar = coluna->Title().Caption() != MarcaFatPed;
    coluna->Title().SetCaption(marcar ? MarcaFatPed : QStringLiteral(" "));
    // Controls are detached while the loop moves the cursor, so the grid does not follow each row.
    // They come back after First, with the grid at the top of the list.
    QPv->DisableControls();
    for (QPv->First(); !QPv->Eof(); QPv->Next()) {
        QPv->Edit();
        QPv->FieldByName(QStringLiteral("check"))
            .SetAsString(marcar ? MarcaFatPed : QStringLiteral(" "));
        QPv->Post();
        if (marcar) {
            ++qtde_;
            valor_ += QPv->FieldByName(QStringLiteral("pvvltotal")).AsFloat();
        }
    }
    QPv->First();
    QPv->EnableControls();
    MostraTotais();
}

void TFormFatPed::bbFaturarClick(QObject *)
{
    // The marked orders in grid order.
    QList<int> marcados;
    if (QPv->Active()) {
        // The walk below moves the cursor, so the clerk's row is kept and restored before the
        // controls are enabled again. A row number of zero means there is no row to return to.
        const int linha = QPv->RecNo();
        QPv->DisableControls();
        for (QPv->First(); !QPv->Eof(); QPv->Next())
            if (QPv->FieldByName(QStringLiteral("check")).AsString() == MarcaFatPed)
                marcados << QPv->FieldByName(QStringLiteral("pvcod")).AsInteger();
        if (linha > 0)
            QPv->SetRecNo(linha);
        QPv->EnableControls();
    }
    if (marcados.isEmpty()) {
        // Nothing else happens: no page change, no log.
        MostraMensagem(QStringLiteral("Selecione pelo menos um pedido para ser faturado."),
                       MENS_ADVERTENCIA);
        return;
    }
    // A service is made for each run, with the null database standing for the default one and this
    // form as the owner of the transaction. It has to be linked to the memo and the result page
    // before FaturarPedidos, which reports through its callbacks while it works.
    TServicoFaturamentoPedidos servico(Dados->Dados(), nullptr, this);
    LigaServicoTela(servico, MemoLog, PageControl1, TabSheetResultado);
    try {
        servico.FaturarPedidos(marcados);
    } catch (const TExcecaoBoleto &e) {
        // This failure has its own handler because the remedy is on the first page: the clerk goes
        // back there to choose a bank slip billing. Focus moves to the field just when it is
        // visible.
        PageControl1->SetActivePage(TabSheetFaturamento);
        if (Dados->EditBol->isVisible())
            Dados->EditBol->setFocus();
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    } catch (const Exception &e) {
        // The error goes to the log as well as to the message box, below the lines the run has
        // already written.
        PageControl1->SetActivePage(TabSheetResultado);
        MemoLog->Lines().Add(e.Message());
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
    // After any run, billed or failed, the NF-e sender (the checks alone start nothing).
    if (servico.Iniciou())
        TServicoFaturamentoPedidos::IniciaEnviadorNFe();
}

void TFormFatPed::ToolButton4Click(QObject *)
{
    AbrirTelaPorMenuForm(QStringLiteral("formmanvol"));
}

// The answer depends on the sales data module's loading query: billing counts as pending when that
// query has a row and both edits tested below are filled. PodeFecharSemFaturar also receives
// bbFaturarClick as a callback, so billing can be run from the closing question. Without the data
// module, podeFechar keeps the value it came with.
void TFormFatPed::FormCloseQuery(QObject *, bool &podeFechar)
{
    TDMVen *dm = DMVen;
    if (!dm)
        return;
    TQuery &car = *dm->QueryCar;
    podeFechar = PodeFecharSemFaturar(car.Active() && !car.IsEmpty() &&
                                          !Dados->EditT->Text().trimmed().isEmpty() &&
                                          !Dados->EditV->Text().trimmed().isEmpty(),
                                      [this] { bbFaturarClick(this); });
    // The query belongs to the data module and not to this form, so it is closed just when the
    // form is really going to close.
    if (podeFechar)
        car.Close();
}
