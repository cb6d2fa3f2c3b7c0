/*
 * Shows sales quotas by seller and product in an editable grid and writes a change to cota_venda
 * as soon as its row is posted. CriaDados prepares the query and the insert, update and delete
 * statements, MontaTela builds the seller filter and the grid on top of them, and LigaEventos
 * joins the two. AbreCotas reloads the grid for the chosen seller. A posted row passes through
 * QCota_VendaAfterPost to the database, and a refused one returns to editing; EstadoMudou keeps
 * the filter and the toolbar in line with the dataset's state.
 */
#include "salesforce/FrmCota_Venda.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorLookupGrid.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFrmCota_Venda> FrmCota_Venda;

namespace {

constexpr int AjudaCotas = 38;

// The grid's columns, in order; the lookups name the code columns by these positions.
constexpr int ColunaVendedor = 0;
constexpr int ColunaProduto = 2;

// Requires a row in rca, so the code of another person in par finds no seller.
const QString SQLVendedor =
    QStringLiteral("select pardes from rca join par on rcaparcod=:0 and rcaparcod=parcod");
const QString SQLListaVendedores =
    QStringLiteral("select rcaparcod as Codigo,pardes as Vendedor from rca join par on pardes "
                   "like :0 and rcaparcod=parcod order by pardes");

// A product is described by its segment, brand and sub-segment; only products with a stock row
// in the company (:1) are found. A product without a brand or packaging is still found and
// described by the parts it has.
QString DescricaoProdutoSQL()
{
    // concat_ws leaves out null parts with their separator: segment ARROZ, no brand and
    // sub-segment TIPO 1 give 'ARROZ TIPO 1' with one space. The same expression is selected and
    // searched, so a search matches the text the user sees.
    return QStringLiteral("cast(concat_ws(' ',segdes,marcasdes,ssegdes) as varchar(254))");
}

QString JuncoesProduto()
{
    // The segment is an inner join, so a product without one is not found. The closing space
    // matters because SQLListaProdutos appends its where directly.
    return QStringLiteral("join seg on segcod=prosegcod left join marcas on "
                          "marcascod=promarcascod left join sseg on ssegcod=prossegcod ");
}

QString SQLProduto()
{
    return QStringLiteral("select ") + DescricaoProdutoSQL() +
           QStringLiteral(" as descrição from est join pro on procod=:0 and estprocod=procod and "
                          "estempparcod=:1 ") +
           JuncoesProduto();
}

QString SQLListaProdutos()
{
    // Uses :0 for the typed text and :1 for the company, the same place the company has in
    // SQLProduto, so one extra parameter serves both; order by 2 sorts on the description.
    return QStringLiteral("select estprocod,") + DescricaoProdutoSQL() +
           QStringLiteral(" as descrição,proref from est join pro on estprocod=procod ") +
           JuncoesProduto() + QStringLiteral("where ") + DescricaoProdutoSQL() +
           QStringLiteral(" like :0 and estempparcod=:1 order by 2");
}

} // namespace

TFrmCota_Venda::TFrmCota_Venda(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FrmCota_Venda"));
    SetCaption(QStringLiteral("Cotas de Venda"));
    SetKeyPreview(true);
    resize(820, 480);

    // The order is fixed: the grid needs DSCota_Venda from CriaDados, and LigaEventos needs both
    // the fields and the grid's columns.
    CriaDados();
    MontaTela();
    LigaEventos();
}

TFrmCota_Venda::~TFrmCota_Venda() = default;

void TFrmCota_Venda::CriaDados()
{
    // Starts without SQL, which AbreCotas supplies on each load. Declaring the fields here lets
    // LigaEventos find them before the query is first opened.
    QCota_Venda = NovaQueryCadastro(this, QStringLiteral("QCota_Venda"), QString());
    NovosCampos(QCota_Venda, 0,
                {{"cv_ven_id", ftInteger, 0, "Vendedor"},
                 {"cv_pro_id", ftInteger, 0, "Produto"},
                 {"cv_qtde", ftInteger, 0, "Qtde"}});
    // The descriptions are read, never typed (Enter passes over them).
    QCota_Venda->AddCalcField(QStringLiteral("vendedor"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Vendedor"))
        .SetReadOnly(true);
    QCota_Venda->AddCalcField(QStringLiteral("Produto"), ftString, 80)
        .SetDisplayLabel(QStringLiteral("Produto"))
        .SetReadOnly(true);
    DSCota_Venda =
        ConcluiQueryCadastro(this, QCota_Venda, USCota_Venda, QStringLiteral("USCota_Venda"),
                             QStringLiteral("DSCota_Venda"));
    // Typing in the grid starts editing the row.
    DSCota_Venda->SetAutoEdit(true);
    USCota_Venda->InsertSQL().SetText(
        QStringLiteral("insert into cota_venda (cv_ven_id, cv_pro_id, cv_qtde) values "
                       "(:cv_ven_id, :cv_pro_id, :cv_qtde)"));
    // Seller and product identify the row and both can be edited, so it is found by its former
    // values: changing product 100 to 200 for seller 7 sets cv_pro_id to 200 where it is still
    // 100.
    USCota_Venda->ModifySQL().SetText(
        QStringLiteral("update cota_venda set cv_ven_id = :cv_ven_id, cv_pro_id = :cv_pro_id, "
                       "cv_qtde = :cv_qtde where cv_ven_id = :OLD_cv_ven_id and cv_pro_id = "
                       ":OLD_cv_pro_id"));
    USCota_Venda->DeleteSQL().SetText(
        QStringLiteral("delete from cota_venda where cv_ven_id = :OLD_cv_ven_id and cv_pro_id = "
                       ":OLD_cv_pro_id"));
}

void TFrmCota_Venda::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    // "Imprimir" and "Ajuda" have no action on this screen; F1 opens its help.
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("Imprimir"),
                               QStringLiteral("Imprimir"), 8);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    AdicionaBarraTopo(ToolBar1);

    auto *coluna = new QVBoxLayout(Cliente());
    PanelFiltro = new TPanel(Cliente());
    PanelFiltro->SetName(QStringLiteral("PanelFiltro"));
    LabelVen = new TLabel(QStringLiteral("Vendedor"), PanelFiltro);
    LabelVen->SetName(QStringLiteral("LabelVen"));
    EditVen = new TEdit(PanelFiltro);
    EditVen->SetName(QStringLiteral("EditVen"));
    EditVen->setMaximumWidth(80);
    bbVen = NovoBotaoLista(PanelFiltro, "bbVen", QStringLiteral("Listagem de Vendedores"));
    bbVen->SetEnabled(true);
    EditVenDes = NovaDescricao(PanelFiltro, "EditVenDes");
    auto *linha = LinhaControles({LabelVen, EditVen, bbVen, EditVenDes});
    PanelFiltro->setLayout(linha);
    coluna->addWidget(PanelFiltro);

    DBGrid1 = GradeColunas(Cliente(), "DBGrid1", DSCota_Venda,
                           {{"cv_ven_id", "Vendedor", 80},
                            {"vendedor", "Vendedor", 220},
                            {"cv_pro_id", "Produto", 80},
                            {"Produto", "Produto", 280},
                            {"cv_qtde", "Qtde", 70}});
    DBGrid1->SetReadOnly(false);
    // Positions 1 and 3 are the calculated descriptions, so only the codes and the quantity accept
    // typing.
    for (int i : {1, 3})
        DBGrid1->Columns()[i]->SetReadOnly(true);
    coluna->addWidget(DBGrid1, 1);
}

void TFrmCota_Venda::LigaEventos()
{
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    lookupVen_ = TCriadorLookup::Create(
        EditVen, {EditVenDes}, bbVen,
        [this](QObject *s, int tipo, QString &sql) { MontaSQLLookup(s, tipo, sql); });
    // Assigned after the lookup is created so that these handlers stay in force; they run the
    // lookup themselves and reload the grid when it succeeds.
    EditVen->OnExit = {this, &TFrmCota_Venda::EditVenExit};
    bbVen->OnClick = {this, &TFrmCota_Venda::bbVenClick};

    lookupGrade_ = TCriadorLookupGrid::Create(DBGrid1);
    lookupGrade_->AdicionarColuna(DBGrid1->Columns()[ColunaVendedor],
                                  {&QCota_Venda->FieldByName(QStringLiteral("vendedor"))},
                                  [](QObject *, int, int tipo, QString &sql) {
                                      sql = tipo == 1 ? SQLVendedor : SQLListaVendedores;
                                  });
    // The company is the extra value for :1, read from the session each time the function is
    // called and not fixed when the screen is built.
    lookupGrade_
        ->AdicionarColuna(DBGrid1->Columns()[ColunaProduto],
                          {&QCota_Venda->FieldByName(QStringLiteral("Produto"))},
                          [](QObject *, int, int tipo, QString &sql) {
                              sql = tipo == 1 ? SQLProduto() : SQLListaProdutos();
                          })
        ->SetParametros([] { return QList<Variant>{Variant(Sessao.CodigoEmpresa)}; });
    DBGrid1->OnTitleClick = {this, [](TColumn *coluna) {
                                 LocalizaPorColuna(coluna, QStringLiteral("Buscar Cota"),
                                                   QStringLiteral("Cota não encontrada."));
                             }};

    QCota_Venda->OnCalcFields = {this, [this](TDataSet &d) { QCota_VendaCalcFields(d); }};
    QCota_Venda->OnNewRecord = {this,
                                [this](TDataSet &) { DBGrid1->SetSelectedIndex(ColunaVendedor); }};
    QCota_Venda->BeforeDelete = {this, [this](TDataSet &d) { QCota_VendaBeforeDelete(d); }};
    QCota_Venda->AfterPost = {this, [this](TDataSet &d) { QCota_VendaAfterPost(d); }};
    QCota_Venda->AfterCancel = {this, [this](TDataSet &d) { QCota_VendaAfterCancel(d); }};
    QCota_Venda->AfterDelete = {this, [this](TDataSet &d) {
                                    AplicaExclusaoCadastro(*DSCota_Venda, d,
                                                           [this] { EstadoMudou(); });
                                }};
    DSCota_Venda->OnStateChange = {this, [this](QObject *) { EstadoMudou(); }};
}

void TFrmCota_Venda::MontaSQLLookup(QObject *, int tipo, QString &sql)
{
    if (tipo == 1)
        sql = SQLVendedor;
    else if (tipo == 2)
        sql = SQLListaVendedores;
}

// Gives an empty text for a null code without querying, as on a new row. Otherwise the array
// supplies the product as :0 and the company as :1.
QString TFrmCota_Venda::DescricaoProduto(const Variant &produto)
{
    if (VarIsNull(produto))
        return QString();
    return VarToStr(RetornaValorSQL(SQLProduto(), VarArrayOf({produto, Sessao.CodigoEmpresa})));
}

QString TFrmCota_Venda::NomeVendedor(const Variant &vendedor)
{
    if (VarIsNull(vendedor))
        return QString();
    return VarToStr(RetornaValorSQL(SQLVendedor, vendedor));
}

// Runs when the dataset calculates a row, with one select for each code that is not null, so
// anything heavier added here slows the whole grid.
void TFrmCota_Venda::QCota_VendaCalcFields(TDataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("vendedor"))
        .SetAsString(NomeVendedor(dataSet.FieldByName(QStringLiteral("cv_ven_id")).Value()));
    dataSet.FieldByName(QStringLiteral("Produto"))
        .SetAsString(DescricaoProduto(dataSet.FieldByName(QStringLiteral("cv_pro_id")).Value()));
}

// Reloads the grid, filtered or not: with 12 in EditVen the SQL gains where cv_ven_id=:0 and the
// parameter is 12; a blank filter leaves out both and lists the quotas of every seller. The query
// is closed before its text is replaced.
void TFrmCota_Venda::AbreCotas()
{
    QString sql = QStringLiteral("select * from cota_venda ");
    const QString codigo = EditVen->Text().trimmed();
    const bool filtrado = !codigo.isEmpty();
    if (filtrado)
        sql += QStringLiteral("where cv_ven_id=:0 ");
    sql += QStringLiteral("order by cv_pro_id,cv_ven_id");
    QCota_Venda->Close();
    QCota_Venda->SQL().SetText(sql);
    if (filtrado)
        QCota_Venda->Params()[0].SetAsInteger(codigo.toInt());
    QCota_Venda->Open();
    EstadoMudou();
}

void TFrmCota_Venda::EditVenExit(QObject *)
{
    // An empty filter is valid and skips the lookup, listing everything; a code the lookup refuses
    // leaves the current rows in place.
    if (EditVen->Text().trimmed().isEmpty() || lookupVen_->Executar(EditVen))
        AbreCotas();
}

void TFrmCota_Venda::bbVenClick(QObject *)
{
    if (lookupVen_->Executar(bbVen))
        AbreCotas();
}

void TFrmCota_Venda::QCota_VendaBeforeDelete(TDataSet &)
{
    // Throwing before the delete keeps the row; EAbort is the exception for a silent cancel, so
    // answering no is not reported as an error.
    if (MostraMensagem(QStringLiteral("Deseja realmente excluir esta cota?"), MENS_CONFIRMACAO) !=
        mrYes)
        throw EAbort();
}

void TFrmCota_Venda::QCota_VendaAfterPost(TDataSet &dataSet)
{
    try {
        // Writes the row as soon as it is posted. The rethrow below lets the caller of Post still
        // learn of the failure once the row is back in editing.
        AplicaAtualizacoesPendentes(*DSCota_Venda, false);
    } catch (...) {
        // Refused by the database: the row goes back to editing with what was typed.
        VoltaEdicaoAposFalha(&dataSet);
        throw;
    }
}

void TFrmCota_Venda::QCota_VendaAfterCancel(TDataSet &dataSet)
{
    // Only a row the database refused is still pending: giving it up drops it.
    if (dataSet.UpdatesPending())
        dataSet.CancelUpdates();
}

void TFrmCota_Venda::EstadoMudou()
{
    // Changing the seller reloads the query, which would interrupt a row being typed, so the
    // filter is off until the row is posted or cancelled.
    PanelFiltro->SetEnabled(!QCota_Venda->EmEdicao());
    AtualizaBotoesToolbar(DSCota_Venda, this);
}

void TFrmCota_Venda::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
    AbreCotas();
}

void TFrmCota_Venda::FormClose(QObject *sender, TCloseAction &action)
{
    FechaFormularioDataSet(this, QCota_Venda);
    TFormBase::FormClose(sender, action);
}

void TFrmCota_Venda::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // The base handler is passed as a callback, so TrataTeclasCadastro decides whether a key
    // reaches it; calling the base here as well could handle a key twice.
    TrataTeclasCadastro(DSCota_Venda, key, AjudaCotas, nullptr, this,
                        [&] { TFormBase::FormKeyDown(sender, key, shift); });
}
