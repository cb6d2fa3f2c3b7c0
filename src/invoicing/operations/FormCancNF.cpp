/*
 * Lets the user choose one invoice, type a reason and cancel it, then print a receipt of the
 * cancellation. QueryNF drives the screen: when its row changes, QueryNFAfterScroll reloads the
 * lots and the items, and the current item then filters the lots. The cancelling itself belongs to
 * a manager object created in tbCancelarClick, which is called in the order Validar, Cancelar,
 * Pedidos and then, for each order, PodeReaproveitar and Reaproveitar. AjustaModo moves the
 * buttons between idle and loaded. After a cancellation QueryNF stays open, so the receipt can
 * still be printed from the invoice on screen.
 */
#include "invoicing/operations/FormCancNF.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/Listagens.h"
#include "core/printing/FormImpressoras.h"
#include "core/system/Ajuda.h"
#include "core/validation/ExcecaoMemo.h"
#include "core/validation/Excecoes.h"
#include "invoicing/operations/CancelamentoNotaFiscal.h"
#include "invoicing/operations/ComprovanteCancelamentoNF.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TRawPrinter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/system/Processes.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Splitter.h"
#include "platform/ui/ToolBar.h"
#include "sales/ControlesPV.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QVBoxLayout>

#include <memory>

// A QPointer becomes null by itself when the form is destroyed, so code that reaches for the
// single instance must test it before use.
QPointer<TFormCancNF> FormCancNF;

namespace {

constexpr int AjudaCancNF = 54;

// A caption and its control side by side in the group's grid.
void PoeCampoCancNF(QGridLayout *grade, int linha, int coluna, const char *rotulo, QWidget *w,
                    int colunas = 1)
{
    // The label takes the parent the control already has, so the control must have been created
    // inside its group box before this call.
    auto *l = new TLabel(w->parentWidget());
    l->SetCaption(QString::fromUtf8(rotulo));
    // The span applies to the control alone: the caption fills one cell at coluna and the control
    // starts at coluna + 1. With linha 0 and coluna 2, "Número" sits in column 2 and its edit in
    // column 3, which is why the calls in MontaTela step the columns by two.
    grade->addWidget(l, linha, coluna);
    grade->addWidget(w, linha, coluna + 1, 1, colunas);
}

} // namespace

// MontaTela comes first because the handlers and AjustaModo reach through the pointers it fills
// in. AjustaModo(false) comes last, once the buttons and DBEdit8 exist, and starts the form idle
// with no invoice open.
TFormCancNF::TFormCancNF(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormCancNF"));
    SetCaption(QStringLiteral("Cancelamento de Nota Fiscal"));
    SetKeyPreview(true);
    resize(760, 560);
    MontaTela();

    tbNovo->OnClick = {this, &TFormCancNF::tbNovoClick};
    tbCancelar->OnClick = {this, &TFormCancNF::tbCancelarClick};
    tbImprimir->OnClick = {this, &TFormCancNF::tbImprimirClick};
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(AjudaCancNF); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    QueryNF->AfterScroll = {this, [this](TDataSet &) { QueryNFAfterScroll(); }};
    // Whether there is an invoice to cancel follows the invoice's dataset.
    const auto segueNota = [this](TDataSet &) {
        tbCancelar->SetEnabled(QueryNF->Active() && !QueryNF->IsEmpty());
    };
    // The button follows the dataset as well as the mode: an open that finds no row, as can happen
    // in MostraNota, disables Cancelar Nota although that path returns before AjustaModo.
    QueryNF->AfterOpen = {this, segueNota};
    QueryNF->AfterClose = {this, segueNota};
    // Opening the items and moving through them lead to the same method, so the lots match the
    // current item in both cases. Running it twice for one row gives the same filter.
    QueryNFI->AfterScroll = {this, [this](TDataSet &) { QueryNFIAfterScroll(); }};
    QueryNFI->AfterOpen = {this, [this](TDataSet &) { QueryNFIAfterScroll(); }};
    OnCloseQuery = {this, &TFormCancNF::FormCloseQuery};
    AjustaModo(false);
}

TFormCancNF::~TFormCancNF() = default;

// Creates the queries first and the controls after them, because the edits and grids are bound to
// DsNF, DsNFI and DsNFILote as they are created. Nothing is opened here; the three queries wait
// for the invoice code in parameter :0.
void TFormCancNF::MontaTela()
{
    QueryNF = new TQuery(&dbvux(), this);
    QueryNF->setObjectName(QStringLiteral("QueryNF"));
    // The join brings opnfsta, which tbCancelarClick reads to choose the manager. It is an inner
    // join, so an invoice whose operation is not found gives no row and cannot be loaded.
    QueryNF->SQL().SetText(QStringLiteral("select nf.*,opnfsta\nfrom nf\n  join opnf on opnfcod = "
                                          "nfopnfcod\nwhere nfcod = :0"));
    // Cached updates hold changes to the dataset in memory, and nothing in this form applies them.
    // The cancellation reaches the database through the manager, not through this query.
    QueryNF->SetCachedUpdates(true);
    QueryNF->AddField(QStringLiteral("nfcod"), ftInteger).SetDisplayLabel(QStringLiteral("Código"));
    QueryNF->AddField(QStringLiteral("nfnum"), ftInteger).SetDisplayLabel(QStringLiteral("Número"));
    QueryNF->AddField(QStringLiteral("nfserie"), ftString, 4)
        .SetDisplayLabel(QStringLiteral("Série"));
    QueryNF->AddField(QStringLiteral("nfparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Parceiro"));
    QueryNF->AddField(QStringLiteral("nfdtemi"), ftDateTime)
        .SetDisplayLabel(QStringLiteral("Dt. Emi"))
        .SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    QueryNF->AddField(QStringLiteral("nfopnfcod"), ftInteger);
    QueryNF->AddField(QStringLiteral("nfvlpro"), ftFloat)
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    QueryNF->AddField(QStringLiteral("nfvl"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Valor"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    QueryNF->AddField(QStringLiteral("nfempparcod"), ftInteger);
    QueryNF->AddField(QStringLiteral("nfcarcod"), ftInteger);
    QueryNF->AddField(QStringLiteral("opnfsta"), ftString, 2);
    DsNF = new TDataSource(this);
    DsNF->setObjectName(QStringLiteral("DsNF"));
    DsNF->SetDataSet(QueryNF);
    DsNF->SetAutoEdit(false);

    QueryNFI = new TQuery(&dbvux(), this);
    QueryNFI->setObjectName(QStringLiteral("QueryNFI"));
    QueryNFI->SQL().SetText(
        QStringLiteral("select nfi.*,prodes,uvedes\nfrom nfi\n  join pro on procod = nfiprocod\n  "
                       "join uve on uveprocod = procod and\n              uvecod =  nfiuvecod "
                       "\nwhere nfinfcod = :0 "));
    QueryNFI->SetCachedUpdates(true);
    QueryNFI->AddField(QStringLiteral("nfiprocod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryNFI->AddField(QStringLiteral("prodes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    // Not a grid column, but QueryNFIAfterScroll reads it: product and packaging together tie an
    // item to its lots.
    QueryNFI->AddField(QStringLiteral("nfiuvecod"), ftInteger);
    QueryNFI->AddField(QStringLiteral("nfiuvedes"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Embalagem"));
    QueryNFI->AddField(QStringLiteral("nfiuveun"), ftString, 2)
        .SetDisplayLabel(QStringLiteral("Unidade"));
    QueryNFI->AddField(QStringLiteral("nfiqtde"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Qtde"))
        .SetDisplayFormat(QStringLiteral("#,##0.###"));
    QueryNFI->AddField(QStringLiteral("nfivl"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Vl. Total"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    DsNFI = new TDataSource(this);
    DsNFI->setObjectName(QStringLiteral("DsNFI"));
    DsNFI->SetDataSet(QueryNFI);

    QueryNFILote = new TQuery(&dbvux(), this);
    QueryNFILote->setObjectName(QStringLiteral("QueryNFILote"));
    // Fetches the lots of the whole invoice at once. The lots of one item are then picked by a
    // filter, with no new query when the user moves through the items.
    QueryNFILote->SQL().SetText(QStringLiteral("select nfilote.*,lotedes\nfrom nfilote\n  join "
                                               "lote on lotecod = nfilotelotecod \nwhere   "
                                               "nfilotenfcod      = :0"));
    QueryNFILote->SetCachedUpdates(true);
    QueryNFILote->AddField(QStringLiteral("nfilotelotecod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Lote"));
    QueryNFILote->AddField(QStringLiteral("lotedes"), ftString, 200)
        .SetDisplayLabel(QStringLiteral("."));
    QueryNFILote->AddField(QStringLiteral("nfiloteqtde"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Qtde"))
        .SetDisplayFormat(QStringLiteral("#,##0.###"));
    // These two fields are not shown in DBGrid4, yet the filter built in QueryNFIAfterScroll names
    // both of them.
    QueryNFILote->AddField(QStringLiteral("nfiloteprocod"), ftInteger);
    QueryNFILote->AddField(QStringLiteral("nfiloteuvecod"), ftInteger);
    DsNFILote = new TDataSource(this);
    DsNFILote->setObjectName(QStringLiteral("DsNFILote"));
    DsNFILote->SetDataSet(QueryNFILote);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetShowCaptions(true);
    tbNovo = ToolBar1->AddButton(QStringLiteral("tbNovo"), QStringLiteral("&Novo"));
    tbCancelar =
        ToolBar1->AddButton(QStringLiteral("tbCancelar"), QStringLiteral("&Cancelar Nota"));
    tbImprimir = ToolBar1->AddButton(QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"));
    tbAjuda = ToolBar1->AddButton(QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = ToolBar1->AddButton(QStringLiteral("tbSair"), QStringLiteral("&Sair"));
    AdicionaBarraTopo(ToolBar1);

    QWidget *area = Cliente();
    auto *coluna = new QVBoxLayout(area);
    coluna->setContentsMargins(4, 4, 4, 4);
    PanelTitulo = new TPanel(area);
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetCaption(TituloPainel);
    PanelTitulo->setMinimumHeight(28);
    coluna->addWidget(PanelTitulo);

    GroupBox1 = new TGroupBox(area);
    GroupBox1->SetName(QStringLiteral("GroupBox1"));
    GroupBox1->SetCaption(QStringLiteral("Nota Fiscal"));
    auto *grade = new QGridLayout(GroupBox1);
    DBEdit8 = CriaCampoPV(GroupBox1, QStringLiteral("DBEdit8"), DsNF, QStringLiteral("nfcod"), 90);
    DBEdit1 = CriaCampoPV(GroupBox1, QStringLiteral("DBEdit1"), DsNF, QStringLiteral("nfnum"), 90);
    DBEdit2 =
        CriaCampoPV(GroupBox1, QStringLiteral("DBEdit2"), DsNF, QStringLiteral("nfserie"), 50);
    DBEdit3 =
        CriaCampoPV(GroupBox1, QStringLiteral("DBEdit3"), DsNF, QStringLiteral("nfparcod"), 90);
    EditCliDes = CriaExibicao(GroupBox1, QStringLiteral("EditCliDes"));
    DBEdit4 =
        CriaCampoPV(GroupBox1, QStringLiteral("DBEdit4"), DsNF, QStringLiteral("nfdtemi"), 90);
    DBEdit5 =
        CriaCampoPV(GroupBox1, QStringLiteral("DBEdit5"), DsNF, QStringLiteral("nfopnfcod"), 90);
    EditOpNFDes = CriaExibicao(GroupBox1, QStringLiteral("EditOpNFDes"));
    DBEdit6 =
        CriaCampoPV(GroupBox1, QStringLiteral("DBEdit6"), DsNF, QStringLiteral("nfvlpro"), 120);
    DBEdit7 = CriaCampoPV(GroupBox1, QStringLiteral("DBEdit7"), DsNF, QStringLiteral("nfvl"), 120);
    // The invoice is shown here, not edited; the reason in MemoObs is what the user types.
    for (TDBEdit *e : {DBEdit8, DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit7})
        e->SetReadOnly(true);
    PoeCampoCancNF(grade, 0, 0, "Código", DBEdit8);
    PoeCampoCancNF(grade, 0, 2, "Número", DBEdit1);
    PoeCampoCancNF(grade, 0, 4, "Série", DBEdit2);
    PoeCampoCancNF(grade, 0, 6, "Dt. Emissão", DBEdit4);
    PoeCampoCancNF(grade, 1, 0, "Parceiro", DBEdit3);
    grade->addWidget(EditCliDes, 1, 2, 1, 6);
    PoeCampoCancNF(grade, 2, 0, "Operação", DBEdit5);
    grade->addWidget(EditOpNFDes, 2, 2, 1, 6);
    PoeCampoCancNF(grade, 3, 0, "Vl. Produtos", DBEdit6);
    PoeCampoCancNF(grade, 3, 2, "Vl. Total", DBEdit7);
    coluna->addWidget(GroupBox1);

    GroupBox2 = new TGroupBox(area);
    GroupBox2->SetName(QStringLiteral("GroupBox2"));
    GroupBox2->SetCaption(QStringLiteral("Motivo"));
    auto *motivo = new QVBoxLayout(GroupBox2);
    MemoObs = new TMemo(GroupBox2);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->SetHint(QStringLiteral("Motivo"));
    MemoObs->setMaximumHeight(70);
    motivo->addWidget(MemoObs);
    coluna->addWidget(GroupBox2);

    Splitter1 = new TSplitter(Qt::Vertical, area);
    Splitter1->SetName(QStringLiteral("Splitter1"));
    DBGrid1 = CriaGradeLeitura(Splitter1, QStringLiteral("DBGrid1"), DsNFI);
    AdicionaColunas(*DBGrid1, {{"nfiprocod", "Código"},
                               {"prodes", "Descrição"},
                               {"nfiuvedes", "Embalagem"},
                               {"nfiuveun", "Unidade"},
                               {"nfiqtde", "Qtde"},
                               {"nfivl", "Vl. Total"}});
    Splitter1->AddControl(DBGrid1);
    GroupBox4 = new TGroupBox(Splitter1);
    GroupBox4->SetName(QStringLiteral("GroupBox4"));
    GroupBox4->SetCaption(QStringLiteral("Lotes usados"));
    auto *lotes = new QVBoxLayout(GroupBox4);
    DBGrid4 = CriaGradeLeitura(GroupBox4, QStringLiteral("DBGrid4"), DsNFILote);
    AdicionaColunas(*DBGrid4,
                    {{"nfilotelotecod", "Lote"}, {"lotedes", "."}, {"nfiloteqtde", "Qtde"}});
    lotes->addWidget(DBGrid4);
    Splitter1->AddControl(GroupBox4);
    // Starts hidden and is shown by QueryNFIAfterScroll when the current item has lots, so the
    // items get the full height otherwise.
    GroupBox4->SetVisible(false);
    coluna->addWidget(Splitter1, 1);
}

// The search text is matched with like against nfcod as text, so "123" finds that code alone while
// "12%" finds the codes that start with 12. When the session has no company set, nullif yields
// null, the comparison is not true and the list is empty. The newest 50 matches are returned, so
// an older invoice needs a narrower search text. The value is formatted in SQL: 1234.5 is listed
// as 1234.50, padded on the left.
QString TFormCancNF::SQLBusca()
{
    // Exit invoices of any operation status (an NF-e's too: the manager is chosen by the
    // status), never a work copy (nfcod 0 or less); the company is the session's. A coupon sale
    // is listed when no fiscal printer documented it (an NFC-e, cancelled under the NF-e rule);
    // a fiscal printer's coupons are cancelled on the printer's own screen.
    return QStringLiteral(
        "select nfcod,nfnum,nfserie,nfparcod,nfpvcod as \"Pedido\", cast(pardes as "
        "varchar(254)) as \"Descrição\", cast(to_char(nfvl,'99999999.99') as varchar(254)) as "
        "nfvl, nfdtemi, nfopnfcod as \"Operacao\", opnfdes as \"Operação\" from nf join opnf on "
        "opnfcod = nfopnfcod join par on parcod = nfparcod where nfsta <> 'EX' and opnfnat = 'S' "
        "and nfcod > 0 and nfempparcod = cast(nullif(current_setting('orvalek.empresa', true), "
        "'') as integer) and nftipoemissao = 'P' and (opnfesp <> 'CF' or "
        "coalesce(nf_numserieecf, '') = '') and nfserie <> 'ECF' and "
        "cast(nfcod as varchar(254)) like :0 group by nfcod,nfnum,nfserie,nfparcod,nfpvcod,"
        "pardes,nfvl,nfdtemi,nfopnfcod,opnfdes order by nfdtemi desc, nfnum desc, nfserie, "
        "nfparcod limit 50");
}

// Returns 0 when no invoice is open, so callers test for a code above 0 instead of checking the
// dataset themselves.
int TFormCancNF::CodigoNota() const
{
    return QueryNF->Active() && !QueryNF->IsEmpty()
               ? QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger()
               : 0;
}

// In the loaded mode Novo and Sair are disabled, so the user leaves it by cancelling the invoice
// or with Esc. Imprimir looks at the text of DBEdit8, not at the dataset, so this must run after
// the dataset has been opened or closed.
void TFormCancNF::AjustaModo(bool carregado)
{
    tbNovo->SetEnabled(!carregado);
    tbSair->SetEnabled(!carregado);
    tbCancelar->SetEnabled(carregado);
    tbImprimir->SetEnabled(!carregado && !DBEdit8->Text().trimmed().isEmpty());
    MemoObs->SetReadOnly(!carregado);
}

// The queries are closed before AjustaModo(false) so that DBEdit8 no longer shows a code and
// Imprimir is disabled with the rest. MemoObs keeps its text, read only, until the next invoice is
// loaded and clears it.
void TFormCancNF::LimpaTela()
{
    QueryNF->Close();
    QueryNFI->Close();
    QueryNFILote->Close();
    EditCliDes->SetText(QString());
    EditOpNFDes->SetText(QString());
    GroupBox4->SetVisible(false);
    AjustaModo(false);
}

void TFormCancNF::MostraNota(int nfcod)
{
    // The query is closed first so that the new code in the parameter is used by the next Open,
    // which also brings in the items and lots through the dataset events.
    QueryNF->Close();
    QueryNF->Params()[0].SetValue(nfcod);
    QueryNF->Open();
    if (QueryNF->IsEmpty())
        return;
    MemoObs->Clear();
    AjustaModo(true);
}

// PesquisaRegistro runs the search over DsNF. If it returns false or leaves no row, the mode and
// the reason stay as they were. Otherwise the reason is cleared, so the text typed for one invoice
// is not carried over to the next, and the focus goes to it because a cancellation requires it.
void TFormCancNF::tbNovoClick(QObject *)
{
    if (!PesquisaRegistro(SQLBusca(), DsNF, nullptr, true) || QueryNF->IsEmpty())
        return;
    MemoObs->Clear();
    AjustaModo(true);
    if (MemoObs->CanFocus())
        MemoObs->SetFocus();
}

// Reloads what depends on the invoice. The lots must be open before the items: opening QueryNFI
// calls QueryNFIAfterScroll, which returns at once while the lots are closed, and the first item
// would then show no filtered lots.
void TFormCancNF::QueryNFAfterScroll()
{
    const int nfcod = CodigoNota();
    QueryNFILote->Close();
    // Drops the filter left by the previous invoice's item, which names a product and packaging
    // that the new invoice may not have.
    QueryNFILote->SetFiltered(false);
    QueryNFILote->Params()[0].SetValue(nfcod);
    QueryNFILote->Open();
    QueryNFI->Close();
    QueryNFI->Params()[0].SetValue(nfcod);
    QueryNFI->Open();
    // The joins to nfi and pv are inner ones, so the name is found for an invoice that has items
    // and an order of the same company.
    EditCliDes->SetText(
        RetornaValorSQL(QStringLiteral("select pardes as Descrição                 from nf        "
                                       "                                 join par on parcod     = "
                                       "nfparcod          join nfi on nfinfcod   = nfcod         "
                                       "    join pv on pvcod       = nfpvcod and                  "
                                       "pvempparcod = nfempparcod  where nfcod = :0"),
                        nfcod)
            .AsString());
    CarregaControlesSQL(QStringLiteral("select opnfdes from opnf where opnfcod = :0 "),
                        QueryNF->FieldByName(QStringLiteral("nfopnfcod")).Value(), {EditOpNFDes});
}

// Narrows the lots to the current item and shows their group when some are left. The codes count
// as 0 when there is no item, and then no filter is set.
void TFormCancNF::QueryNFIAfterScroll()
{
    if (!QueryNFILote->Active())
        return;
    const int produto = QueryNFI->Active() && !QueryNFI->IsEmpty()
                            ? QueryNFI->FieldByName(QStringLiteral("nfiprocod")).AsInteger()
                            : 0;
    const int embalagem = QueryNFI->Active() && !QueryNFI->IsEmpty()
                              ? QueryNFI->FieldByName(QStringLiteral("nfiuvecod")).AsInteger()
                              : 0;
    if (produto > 0 && embalagem > 0) {
        // Product 10 in packaging 2 gives the filter "nfiloteprocod = 10 and nfiloteuvecod = 2".
        // Both codes are needed, since one product may be on the invoice in two packagings.
        QueryNFILote->SetFilter(QStringLiteral("nfiloteprocod = ") + QString::number(produto) +
                                QStringLiteral(" and nfiloteuvecod = ") +
                                QString::number(embalagem));
        QueryNFILote->SetFiltered(true);
    }
    GroupBox4->SetVisible(!QueryNFILote->IsEmpty());
}

void TFormCancNF::tbCancelarClick(QObject *)
{
    if (CodigoNota() <= 0)
        return;
    if (MostraMensagem(QStringLiteral("Deseja realmente cancelar esta nota fiscal?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // Tells the handlers below whether a failure came before or after the cancellation. It stays
    // false when the reason is blank or when Validar or Cancelar throws, and the form then stays
    // loaded for another try.
    bool cancelada = false;
    try {
        ValidarMemo::MemoPreenchido(MemoObs, QStringLiteral("Informe o motivo do cancelamento."),
                                    true);
        // The screen title goes in front of the typed text, so the reason handed to the manager
        // also tells which screen the cancellation came from.
        const QString motivo = PanelTitulo->Caption() + QStringLiteral(" - ") + MemoObs->Text();
        const int nfcod = CodigoNota();
        std::unique_ptr<TGerenteCancelamentoNotaFiscal> gerente;
        if (QueryNF->FieldByName(QStringLiteral("opnfsta")).AsString() != QLatin1String("G"))
            gerente = std::make_unique<TGerenteCancelamentoNotaFiscalEletronica>(nfcod, motivo);
        else
            gerente = std::make_unique<TGerenteCancelamentoNotaFiscal>(nfcod, motivo);
        // Its result is not looked at, so Validar can stop the cancellation only by throwing,
        // which skips Cancelar and the questions about the orders.
        gerente->Validar();
        cancelada = gerente->Cancelar();
        // Each order of the invoice may go back to billing as a new order.
        const std::vector<int> pedidos = gerente->Pedidos();
        for (int pedido : pedidos) {
            if (!gerente->PodeReaproveitar(pedido))
                continue;
            // The order number is added only when there is more than one: with orders 101 and 102
            // the first question ends in "Pedido: 101", while a single order is asked about
            // without a number.
            const QString pergunta =
                QStringLiteral("Deseja disponibilizar esse pedido para novo faturamento?") +
                (pedidos.size() > 1 ? QStringLiteral("\r\nPedido: ") + QString::number(pedido)
                                    : QString());
            if (MostraMensagem(pergunta, MENS_CONFIRMACAO) != mrYes)
                continue;
            gerente->Reaproveitar(pedido);
            MostraMensagem(gerente->MensagemReaproveitamento(), MENS_INFORMACAO);
        }
        MostraMensagem(QStringLiteral("Nota Fiscal Cancelada com sucesso"), MENS_INFORMACAO);
        // Goes back to idle without closing QueryNF: the invoice stays on screen, DBEdit8 still
        // holds its code and Imprimir becomes available.
        AjustaModo(false);
    } catch (const TExcecaoMemo &e) {
        e.Mostrar();
    } catch (const Exception &e) {
        MostraTextoExcecao(e);
        // Cancelled already, only the re-use failed: the invoice is no longer to cancel.
        if (cancelada)
            AjustaModo(false);
    }
}

// Once the wait window is up, each way out closes it before a message is shown: nothing to print,
// success and exception. A new return inside the try must do the same.
void TFormCancNF::tbImprimirClick(QObject *)
{
    const int nfcod = CodigoNota();
    if (nfcod <= 0)
        return;
    TImpressoraEscolhida saida;
    if (!EscolheImpressora(saida))
        return;
    const QString destino = saida.Porta;
    const int copias = saida.Copias;
    MostraAguarde(1);
    try {
        // Asks about the invoice again instead of relying on the mode, because the button is
        // enabled by the code on screen, not by the cancellation.
        if (!NotaCanceladaParaComprovante(nfcod)) {
            FechaAguarde();
            MostraMensagem(QStringLiteral("Não existe nada a ser impresso."), MENS_INFORMACAO);
            return;
        }
        // The file destination gets a path and the document is opened afterwards; for another
        // destination the path stays empty and the receipt goes to the chosen port.
        const bool arquivo = destino == TRawPrinter::FileDestination;
        const QString caminho = arquivo ? ArquivoComprovanteCancelamentoNF() : QString();
        TRawPrinter impressora(destino, caminho);
        EscreveComprovanteCancelamentoNF(impressora, nfcod, copias);
        // Closed explicitly, before the end of the scope, so that the file is finished when
        // OpenDocument hands it to another program and an error on closing still reaches the
        // handler below.
        impressora.Close();
        FechaAguarde();
        if (arquivo)
            OpenDocument(QFileInfo(caminho).absoluteFilePath());
    } catch (const Exception &e) {
        FechaAguarde();
        MostraTextoExcecao(e);
    }
}

// Esc closes the form when no invoice is open and otherwise asks before clearing the screen. The
// question also comes after a cancellation, because the invoice is still open then.
void TFormCancNF::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        // Zeroing the key marks it as handled, so Esc is not acted on a second time.
        key = 0;
        if (CodigoNota() <= 0) {
            Close();
            return;
        }
        if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                           MENS_CONFIRMACAO) == mrYes)
            LimpaTela();
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

// Uses the state of Cancelar Nota as the sign of the loaded mode, so a screen that is empty or
// whose invoice was already cancelled closes without a question.
void TFormCancNF::FormCloseQuery(QObject *, bool &canClose)
{
    if (!tbCancelar->Enabled())
        return;
    const int resposta =
        MostraMensagem(QStringLiteral("Deseja cancelar a nota antes de sair?"), MENS_GRAVACAO);
    if (resposta == mrCancel)
        canClose = false;
    else if (resposta == mrYes)
        tbCancelarClick(tbCancelar);
}

// Closing QueryNF first also disables Cancelar Nota through AfterClose; the base class then
// decides what becomes of the form.
void TFormCancNF::FormClose(QObject *sender, TCloseAction &action)
{
    QueryNF->Close();
    QueryNFI->Close();
    QueryNFILote->Close();
    TFormBase::FormClose(sender, action);
}
