/*
 * Lists the open receivable titles of the current company and moves the ticked ones to another
 * carteira. SelecionaDocumentos turns the filter fields into a query and resets marks, totals and
 * status bar; ticking rows in the grid changes the totals, which AtualizaPaineis shows.
 * bbTransferirClick collects the codes of the ticked rows, asks for confirmation, leaves the
 * change to MoveDocumentosCarteira and selects again. Column 0 of the grid and the positions of
 * the status panels are fixed points shared by several methods.
 */
#include "finance/cash/FormTransfCart.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "finance/cash/CarteiraTitulos.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "products/CamposCadastroProduto.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <tuple>

QPointer<TFormTransfCart> FormTransfCart;

namespace {

// The same list creates the grid columns in MontaTela and labels the query's fields after each
// opening, so each name must exist in the select of SelecionaDocumentos. The check entry has to
// stay first, since the marking column is taken as item 0.
const QList<TColunaGradeBaixa> &ColunasTransferencia()
{
    static const QList<TColunaGradeBaixa> colunas{
        {"check", " ", false},
        {"docempparcod", "Filial", false},
        {"doccod", "Cód.Doc", false},
        {"docdlan", "Dt.Emissão", false},
        {"docdvenc", "Dt.Venc", false},
        {"doc_notafiscal", "Nota Fiscal", false},
        {"docdevparcod", "Cód.Cli", false},
        {"pardes", "Cliente", false},
        {"docv", "Valor", false},
        {"docnum", "Nº.Documento", false},
        {"tcdes", "Cobrança", false},
        {"docobs", "Observação", false},
        {"cart_descricao", "Carteira", false},
    };
    return colunas;
}

} // namespace

TFormTransfCart::TFormTransfCart(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormTransfCart"));
    SetCaption(QStringLiteral("Transferência de Carteira de Títulos"));
    SetKeyPreview(true);
    resize(1000, 640);
    MontaTela();
}

TFormTransfCart::~TFormTransfCart() = default;

void TFormTransfCart::MontaTela()
{
    PanelTitulo = CriaPainelTitulo(
        this, QStringLiteral("TRANSFERÊNCIA DE CARTEIRA DE TÍTULOS [v20.04.15.01]"));
    AdicionaBarraTopo(PanelTitulo);
    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(2, 2, 2, 2);
    GroupBoxFiltro = new TGroupBox(QStringLiteral("Filtro"), Cliente());
    GroupBoxFiltro->setObjectName(QStringLiteral("GroupBoxFiltro"));
    auto *grade = new QGridLayout(GroupBoxFiltro);
    // The two date captions stand in the same order as the two date fields passed to
    // Filtro.Aplica, entry date and then due date. Changing one list without the other would
    // filter on the wrong date.
    Filtro.Monta(GroupBoxFiltro, grade, 0, QString(),
                 {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Vencimento")}, 0,
                 "Doc/Cheque");
    TLayoutFiltros l(GroupBoxFiltro, grade);
    // Shown, as always, but no filter.
    Editnn = l.Edit(3, 0, "Editnn", "N.Número");
    l.Codigo(3, 2, "Carteira", "EditCartCod", EditCartCod, "EditCartDes", EditCartDes, "bbCart",
             bbCart);
    bbSelecionar = BotaoSelecionar(GroupBoxFiltro, grade, 3, 6, "bbSelecionar",
                                   [this] { SelecionaDocumentos(); });
    v->addWidget(GroupBoxFiltro);

    // Creates the query and data source that the grid is attached to a few lines below, so it has
    // to come first.
    CriaListaDocumentos(this, "QueryDoc", "DsDoc", QueryDoc, DsDoc);
    GroupBoxTitulos = new TGroupBox(QStringLiteral("Títulos a Transferir"), Cliente());
    GroupBoxTitulos->setObjectName(QStringLiteral("GroupBoxTitulos"));
    auto *t = new QVBoxLayout(GroupBoxTitulos);
    DBGrid1 = new TDBGrid(GroupBoxTitulos);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsDoc);
    DBGrid1->SetReadOnly(true);
    AdicionaColunasBaixa(DBGrid1, ColunasTransferencia());
    GradeDoc = TGridCustomizado::Create(DBGrid1);
    GradeDoc->DefinirColunaMarcacao(DBGrid1->Columns().Items(0));
    GradeDoc->DefinirBusca(QStringLiteral("Busca de Documentos"),
                           QStringLiteral("Documento não encontrado."));
    // Every change of the grid's totals refreshes the status bar; no other code here writes the
    // two panels of selected titles.
    GradeDoc->OnTotaisAlterados = [this](const TCatalogoCampo &) { AtualizaPaineis(); };
    t->addWidget(DBGrid1);
    v->addWidget(GroupBoxTitulos, 1);
    StatusTitulos = new TStatusBar(Cliente());
    StatusTitulos->SetName(QStringLiteral("StatusTitulos"));
    // Labels and values alternate, so the values sit at positions 1, 3 and 5, which
    // AtualizaPaineis and SelecionaDocumentos address by number. A panel inserted in between would
    // shift them.
    for (const char *texto : {"Nº títulos selecionados:", "0",
                              "Total títulos selecionados:", "00,00", "Nº de Títulos:", "0"}) {
        TStatusPanel &p = StatusTitulos->Panels().Add();
        p.SetText(QString::fromUtf8(texto));
        // Length tells labels from values: 00,00 has 5 characters and gets 90, while the shortest
        // label has 14 and gets 170.
        p.SetWidth(QString::fromUtf8(texto).size() > 6 ? 170 : 90);
    }
    v->addWidget(StatusTitulos);

    GroupBoxCarteira = new TGroupBox(QStringLiteral("Dados da Carteira"), Cliente());
    GroupBoxCarteira->setObjectName(QStringLiteral("GroupBoxCarteira"));
    auto *gc = new QGridLayout(GroupBoxCarteira);
    TLayoutFiltros lc(GroupBoxCarteira, gc);
    lc.Codigo(0, 0, "Carteira", "EditCartDestCod", EditCartDestCod, "EditCartDestDes",
              EditCartDestDes, "bbCartDest", bbCartDest);
    bbTransferir = new TBitBtn(QStringLiteral("Transferir"), GroupBoxCarteira);
    bbTransferir->SetName(QStringLiteral("bbTransferir"));
    bbTransferir->OnClick = [this](QObject *s) { bbTransferirClick(s); };
    // Stays disabled until a selection brings at least one title.
    bbTransferir->setEnabled(false);
    gc->addWidget(bbTransferir, 0, 4);
    gc->setColumnStretch(3, 1);
    v->addWidget(GroupBoxCarteira);
}

void TFormTransfCart::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    Filtro.Liga(QStringLiteral("select pardes from par join cli on cliparcod = parcod where "
                               "parcod=:0"),
                QStringLiteral("select parcod,pardes from par join cli on cliparcod = parcod "
                               "where pardes like :0 order by pardes"),
                QStringLiteral("select tccod,tcdes from tc where tcdes like :0 order by tcdes"));
    // The carteira used as filter and the one used as destination share the same pair of queries;
    // only their fields and buttons differ.
    for (const auto &[codigo, descricao, botao] :
         {std::tuple{EditCartCod, EditCartDes, bbCart},
          std::tuple{EditCartDestCod, EditCartDestDes, bbCartDest}})
        TCriadorLookup::Create(codigo, {descricao}, botao,
                               ConsultasLookup(SQLCarteiraPorCodigo(), SQLListagemCarteiras()));
}

void TFormTransfCart::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // The filter dates start from the server's day, not the workstation's, each time the form is
    // shown.
    Filtro.DefineDatas(DataHoraServidor().date());
}

void TFormTransfCart::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        // The key is consumed because SaidaTelaBaixa takes over the way out, with the query at
        // hand, and the base form must not handle Escape a second time.
        key = 0;
        SaidaTelaBaixa(this, QueryDoc);
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

// Rebuilds the list from the filter. It also runs after a transfer, so whatever depends on the
// rows (totals, count, button) is reset here.
void TFormTransfCart::SelecionaDocumentos()
{
    TFiltroSelecao filtro;
    Filtro.Aplica(filtro, {QStringLiteral("d.docdlan"), QStringLiteral("d.docdvenc")},
                  QStringLiteral("d.doc_notafiscal"));
    bool numero = false;
    // Only a typed zero skips this filter: 0 or 00 converts to 0 with numero true. A code such as
    // 12 is passed on, and so is text that is no number, because it converts to 0 with numero
    // false; it reaches Codigo as typed.
    if (EditCartCod->Text().trimmed().toLongLong(&numero) != 0 || !numero)
        filtro.Codigo(QStringLiteral("d.doc_cart_codigo"), EditCartCod->Text());
    QueryDoc->Close();
    // Only titles not yet settled (docdbai null) with status LA and type CRC or CRO are offered.
    // The inner join with carteiras drops titles that have no carteira, while the left joins with
    // cli and cliente_grupo keep parties without those rows. The invoice shows its instalment when
    // there is one: 1234 with 2 becomes 1234-2. The check column comes back empty, so each
    // selection starts unmarked.
    QueryDoc->SQL().SetText(
        QStringLiteral(
            "select cast('' as varchar(1)) as \"check\", d.docempparcod, d.doccod, d.docsta, "
            "d.docdsta, d.docfunparcod, d.doctipo, cast(d.docdlan as date) as docdlan, "
            "cast(d.docdvenc as date) as docdvenc, cast(case when coalesce(btrim(d.docparc), "
            "'') <> '' then d.doc_notafiscal || '-' || btrim(d.docparc) else d.doc_notafiscal "
            "end as varchar(60)) as doc_notafiscal, d.docdevparcod, p.pardes, cast(d.docv as "
            "double precision) as docv, d.docnum, d.docnn, d.docbancod, d.docag, d.doccc, "
            "cast(left(d.docobs, 254) as varchar(254)) as docobs, d.doctccod, tc.tcdes, "
            "d.doc_conta_id, d.doc_cc_id, d.docdonocxcod, d.docdonousuparcod, d.docdonodt, "
            "d.doc_cart_codigo, c.cart_descricao from doc d join tc on tc.tccod = d.doctccod "
            "join par p on p.parcod = d.docdevparcod join carteiras c on c.cart_codigo = "
            "d.doc_cart_codigo left join cli on cli.cliparcod = d.docdevparcod left join "
            "cliente_grupo cg on cg.cg_codigo = cli.cli_cg_codigo where d.doctipo in "
            "('CRC','CRO') and d.docdbai is null and d.docsta in ('LA') and d.docempparcod = "
            ":empresa") +
        filtro.SQL() + QStringLiteral(" order by d.docdvenc, d.docnum, d.doccod"));
    QueryDoc->ParamByName(QStringLiteral("empresa")).SetAsInteger(Sessao.CodigoEmpresa);
    // The filter's conditions are already part of the text, so their parameters exist by now and
    // must get their values before Open.
    filtro.AplicaParametros(*QueryDoc);
    QueryDoc->Open();
    // Labels and formats are set on the fields of the open query, hence after Open and again at
    // each selection.
    RotulaCamposBaixa(*QueryDoc, ColunasTransferencia());
    QueryDoc->FieldByName(QStringLiteral("docv")).SetDisplayFormat(QStringLiteral("#,#00.00"));
    for (const char *campo : {"docdlan", "docdvenc"})
        QueryDoc->FieldByName(QString::fromLatin1(campo))
            .SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    // These two names, doccod and docv, are the ones AtualizaPaineis reads back; both places must
    // change together.
    GradeDoc->AdicionarTotal(QueryDoc->FieldByName(QStringLiteral("doccod")), 1);
    GradeDoc->AdicionarTotal(QueryDoc->FieldByName(QStringLiteral("docv")), 0);
    QueryDoc->First();
    if (TColumn *marca = DBGrid1->Columns().Items(0))
        marca->Title().SetCaption(QString());
    // The new rows carry no marks, so sums from the previous list must not linger.
    GradeDoc->ZerarTotais();
    // Panel 5 counts every title listed, ticked or not.
    StatusTitulos->Panels()[5].SetText(QString::number(QueryDoc->RecordCount()));
    bbTransferir->setEnabled(!QueryDoc->IsEmpty());
}

void TFormTransfCart::AtualizaPaineis()
{
    // The total kept on doccod is shown as the number of selected titles, without decimals, and
    // the one on docv as their amount with two.
    const TCatalogoCampo totais(GradeDoc->Totais());
    StatusTitulos->Panels()[1].SetText(
        FormatFloat(QStringLiteral("#0"), totais.Total(QStringLiteral("doccod"))));
    StatusTitulos->Panels()[3].SetText(
        FormatFloat(QStringLiteral("#,#0.00"), totais.Total(QStringLiteral("docv"))));
}

void TFormTransfCart::bbTransferirClick(QObject *)
{
    if (!QueryDoc->Active())
        return;
    // Empty, non-numeric and out-of-range text all convert to 0, so the one test below refuses
    // them together.
    const int carteira = EditCartDestCod->Text().trimmed().toInt();
    if (carteira == 0) {
        MostraMensagem(QStringLiteral("Informe a carteira."), MENS_ADVERTENCIA);
        if (EditCartDestCod->isEnabled())
            EditCartDestCod->SetFocus();
        return;
    }
    // The codes are gathered into a list of their own first, so the question and the move no
    // longer depend on the grid's position or marks.
    QList<int> documentos;
    PercorreMarcados(*GradeDoc, [&documentos](TDataSet &d) {
        documentos << d.FieldByName(QStringLiteral("doccod")).AsInteger();
    });
    if (documentos.isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione ao menos um Título."), MENS_INFORMACAO);
        return;
    }
    // Any answer other than yes leaves the list and its marks as they are.
    if (MostraMensagem(QStringLiteral("Deseja transfeir de carteira os títulos selecionados?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // A refusal keeps the marks and reaches the application's handler.
    MoveDocumentosCarteira(documentos, carteira);
    // Reached only after a successful move. The titles come back unticked under their new
    // carteira, or drop out of the list when the filter names the old one.
    SelecionaDocumentos();
}
