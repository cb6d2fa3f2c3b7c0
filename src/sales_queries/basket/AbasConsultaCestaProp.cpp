/*
 * Builds the three query tabs and runs their searches. The constructor creates the queries and
 * data sources first, then the tabs whose grids read them, and last the lookups, which need the
 * finished edits. QueryRes and QueryNFI keep a fixed text and take new parameter values, while
 * QueryVenAcum and QueryNF receive a text built from the filters on each click. In the history tab
 * the invoice list drives the item list through its AfterScroll event. IniciaFiltros writes to the
 * edits, so it can run only once the tabs exist.
 */
#include "sales_queries/basket/AbasConsultaCestaProp.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormConsulta.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "products/FrameFormPrecoFiltros.h"
#include "sales_queries/UtilTelasConsulta.h"
#include "sales_queries/basket/ConsultasCestaProp.h"
#include "sales_queries/basket/FormCestaProp.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

TSpeedButton *BotaoListaCesta(QWidget *pai, const char *nome)
{
    auto *b = new TSpeedButton(pai);
    b->SetName(QLatin1String(nome));
    b->SetCaption(QStringLiteral("..."));
    return b;
}

TBitBtn *BotaoCesta(QWidget *pai, const char *nome, const QString &texto)
{
    auto *b = new TBitBtn(texto, pai);
    b->SetName(QLatin1String(nome));
    return b;
}

TDateTimePicker *DataCesta(QWidget *pai, const char *nome)
{
    auto *d = new TDateTimePicker(pai);
    d->SetName(QLatin1String(nome));
    return d;
}

// Money as "#,##0.00" once a dataset opens.
void FormataValoresCesta(TQuery *q)
{
    // The work waits for AfterOpen because the fields are known only once the dataset is open, and
    // QueryVenAcum and QueryNF get a new text for each search. The test is on the field type, not
    // its name, so a quantity such as nfiqtde also shows two decimals if the database returns it
    // as one of these types. Integer fields keep their own format.
    q->AfterOpen = [](TDataSet &d) {
        for (int i = 0; i < d.FieldCount(); ++i) {
            TField &campo = d.Fields(i);
            if (campo.DataType() == ftFloat || campo.DataType() == ftBCD ||
                campo.DataType() == ftCurrency)
                campo.SetDisplayFormat(QStringLiteral("#,##0.00"));
        }
    };
}

// The companies' lookups: `par` of the registered companies.
void SQLEmpresaCesta(int tipo, QString &sql)
{
    // Type 1 resolves a typed code to its description; any other type lists the matches for a
    // typed part of the name. The join with emp keeps out partners that are not companies. Both
    // texts take the typed value as :0, so it never becomes part of the SQL.
    sql = tipo == 1 ? QStringLiteral("select pardes from par join emp on empparcod = parcod "
                                     "where parcod=:0")
                    : QStringLiteral("select parcod as Código, pardes as Descrição from par join "
                                     "emp on empparcod = parcod where pardes like :0 order by "
                                     "pardes");
}

// Zero stands for "no company": the SQL builders add the company condition only for a value above
// zero. So " 12 " gives 12 and filters, while an empty or non-numeric text gives 0 and reads every
// company.
int CodigoOuZeroCesta(const TEdit *edit)
{
    bool ok = false;
    const int codigo = Trim(edit->Text()).toInt(&ok);
    return ok ? codigo : 0;
}

} // namespace

// The form must already have PageControl1 and PageControl2, since the tabs are created inside
// them. As a QObject child of the form, this object is deleted along with it.
TAbasConsultaCestaProp::TAbasConsultaCestaProp(TFormCestaProp *form) : QObject(form), form_(form)
{
    setObjectName(QStringLiteral("AbasConsultaCestaProp"));
    QueryRes = ConsultaSomenteLeitura(form, "QueryRes", SQLReservaCestaProp());
    QueryVenAcum = ConsultaSomenteLeitura(form, "QueryVenAcum");
    // The component is named QueryNFHist although the field is QueryNF, and likewise for QueryNFI
    // below; a search by component name has to use these longer names.
    QueryNF = ConsultaSomenteLeitura(form, "QueryNFHist");
    QueryNFI = ConsultaSomenteLeitura(form, "QueryNFIHist", SQLItensHistoricoCestaProp());
    DsRes = FonteConsulta(form, QueryRes);
    DsVenAcum = FonteConsulta(form, QueryVenAcum);
    DsNF = FonteConsulta(form, QueryNF);
    DsNFI = FonteConsulta(form, QueryNFI);
    // QueryRes is left out: its columns are stock and order quantities, not money, and
    // BitBtn2Click formats the stock figures itself.
    for (TQuery *q : {QueryVenAcum, QueryNF, QueryNFI})
        FormataValoresCesta(q);
    QueryNF->AfterScroll = [this](TDataSet &) { QueryNFAfterScroll(); };

    MontaReserva();
    MontaVendasAcumuladas();
    MontaHistorico();
    LigaLookups();
}

void TAbasConsultaCestaProp::MontaReserva()
{
    tsConsultaReserva = new TTabSheet(form_->PageControl2);
    tsConsultaReserva->SetName(QStringLiteral("tsConsultaReserva"));
    tsConsultaReserva->SetCaption(QStringLiteral("Consulta Reserva"));
    auto *v = new QVBoxLayout(tsConsultaReserva);
    auto *g = new QGridLayout;
    v->addLayout(g);
    EditProCodRes = EditConsulta(tsConsultaReserva, "EditProCodRes");
    EditProCodRes->setMaximumWidth(90);
    bbProRes = BotaoListaCesta(tsConsultaReserva, "bbProRes");
    EditProDesRes = EditConsulta(tsConsultaReserva, "EditProDesRes", true);
    BitBtn2 = BotaoCesta(tsConsultaReserva, "BitBtn2", QStringLiteral("Consultar"));
    g->addWidget(new TLabel(QStringLiteral("Produto"), tsConsultaReserva), 0, 0);
    g->addWidget(EditProCodRes, 0, 1);
    g->addWidget(bbProRes, 0, 2);
    g->addWidget(EditProDesRes, 0, 3, 1, 8);
    g->addWidget(BitBtn2, 0, 11);
    // Each row holds the address of a member pointer, so the loop below both creates the edit and
    // stores it in its field. These fields have no value before the loop runs, and BitBtn2Click
    // and the OnChange handler use them later.
    const struct
    {
        TEdit **edit;
        const char *nome, *titulo;
    } estoque[] = {{&EditQtde, "EditQtde", "Físico"},
                   {&EditQtdeBloq, "EditQtdeBloq", "Bloqueado (Entr)"},
                   {&EditQtdeRes, "EditQtdeRes", "Reservado (Ven)"},
                   {&EditQtdeDiverg, "EditQtdeDiverg", "Divergência (Sep)"},
                   {&EditQtdePend, "EditQtdePend", "Pendente (Dev)"},
                   {&EditQtdeDisp, "EditQtdeDisp", "DISPONÍVEL"}};
    // Each figure takes two grid columns: the six start at 0, 2, 4, 6, 8 and 10 and fill columns 0
    // to 11, the same width as the product row above, whose button sits in column 11.
    int coluna = 0;
    for (const auto &e : estoque) {
        *e.edit = EditConsulta(tsConsultaReserva, e.nome, true);
        (*e.edit)->SetAlignment(taRightJustify);
        g->addWidget(new TLabel(QString::fromUtf8(e.titulo), tsConsultaReserva), 1, coluna);
        g->addWidget(*e.edit, 2, coluna, 1, 2);
        coluna += 2;
    }
    // One row per open order item that uses the raw material. Qtde.MP is the number of baskets
    // times the quantity per basket: 50 baskets with 2 units each hold 100.
    DBGrid1 = GradeConsulta(tsConsultaReserva, "DBGrid1Res", DsRes,
                            {{"opcadhorario", "Data"},
                             {"vendes", "Vendedor"},
                             {"op", "OP"},
                             {"qtdecb", "Qtde.CB"},
                             {"qtdemp", "Qtde.MP"},
                             {"clides", "Cliente"},
                             {"prodes", "Cesta Básica"}});
    v->addWidget(DBGrid1, 1);
    BitBtn2->OnClick = [this](QObject *) { BitBtn2Click(); };
    // A new product code: its description and stock are no longer the ones shown.
    EditProCodRes->OnChange = [this](QObject *) {
        // Clearing here keeps the figures of one product from standing beside the code of another
        // until the next search.
        EditProDesRes->Clear();
        for (TEdit *e :
             {EditQtde, EditQtdeBloq, EditQtdeRes, EditQtdeDiverg, EditQtdePend, EditQtdeDisp})
            e->Clear();
    };
}

void TAbasConsultaCestaProp::MontaVendasAcumuladas()
{
    tsVendasAcumuladas = new TTabSheet(form_->PageControl1);
    tsVendasAcumuladas->SetName(QStringLiteral("tsVendasAcumuladas"));
    tsVendasAcumuladas->SetCaption(QStringLiteral("Vendas Acumuladas"));
    auto *v = new QVBoxLayout(tsVendasAcumuladas);
    auto *g = new QGridLayout;
    v->addLayout(g);
    EditVenAcumEmp = EditConsulta(tsVendasAcumuladas, "EditVenAcumEmp");
    EditVenAcumEmp->setMaximumWidth(90);
    bbVenAcumEmp = BotaoListaCesta(tsVendasAcumuladas, "bbVenAcumEmp");
    EditVenAcumEmpDes = EditConsulta(tsVendasAcumuladas, "EditVenAcumEmpDes", true);
    DtiVenAcum = DataCesta(tsVendasAcumuladas, "DtiVenAcum");
    DtfVenAcum = DataCesta(tsVendasAcumuladas, "DtfVenAcum");
    // The items come from the same table that MontaSQLVendasAcumuladas indexes, so the chosen
    // position is the grouping itself. Sorting or filtering this list here would make a caption
    // run another grouping.
    cbApresentacao =
        ComboConsulta(tsVendasAcumuladas, "cbApresentacao", ApresentacoesVendasAcumuladas());
    // The position matters: bbSelecionarClick takes index 1 as ordering by share and anything else
    // as ordering by description.
    cbClass = ComboConsulta(tsVendasAcumuladas, "cbClass",
                            {QStringLiteral("Alfabética"), QStringLiteral("Maior Participação")});
    bbSelecionar = BotaoCesta(tsVendasAcumuladas, "bbSelecionar", QStringLiteral("&Selecionar"));
    g->addWidget(new TLabel(QStringLiteral("Empresa"), tsVendasAcumuladas), 0, 0);
    g->addWidget(EditVenAcumEmp, 0, 1);
    g->addWidget(bbVenAcumEmp, 0, 2);
    g->addWidget(EditVenAcumEmpDes, 0, 3, 1, 3);
    g->addWidget(new TLabel(QStringLiteral("Período"), tsVendasAcumuladas), 1, 0);
    g->addWidget(DtiVenAcum, 1, 1, 1, 2);
    g->addWidget(DtfVenAcum, 1, 3);
    g->addWidget(new TLabel(QStringLiteral("Apresentação"), tsVendasAcumuladas), 2, 0);
    g->addWidget(cbApresentacao, 2, 1, 1, 3);
    g->addWidget(new TLabel(QStringLiteral("Classificação"), tsVendasAcumuladas), 3, 0);
    g->addWidget(cbClass, 3, 1, 1, 3);
    g->addWidget(bbSelecionar, 3, 5);
    g->setColumnStretch(4, 1);
    // The field names are the aliases of the SQL in MontaSQLVendasAcumuladas and must change with
    // them. Part. is the group's share of the live sales: 250.00 out of 1000.00 shows 25.00, and a
    // period without sales shows 0 instead of dividing by zero. The total comes as the last row,
    // because its type 'T' sorts after the 'D' of the details.
    DBGrid2 = GradeConsulta(tsVendasAcumuladas, "DBGrid2VenAcum", DsVenAcum,
                            {{"aprcod", "Código"},
                             {"aprdes", "Descrição"},
                             {"part", "Part."},
                             {"part_classif", "Part. Class."},
                             {"vl_fat", "Vl Fat."},
                             {"custo_fat", "Custo Fat."},
                             {"cmv", "CMV"},
                             {"marg", "Margem"},
                             {"vl_dc", "Vl Dev."},
                             {"vl_ven_apurada", "Ven Apurada"},
                             {"marg_apurada", "Marg. Apurada"},
                             {"vl_bo", "Vl Bon."},
                             {"vl_tr", "Vl. Troca"},
                             {"vl_canc", "Vl. Canc"}});
    DBGrid2->Columns()[0]->SetWidth(90);
    DBGrid2->Columns()[1]->SetWidth(200);
    // Starts at 2 because code and description have their own widths above; columns added at the
    // end get this width too.
    for (int i = 2; i < DBGrid2->Columns().Count(); ++i)
        DBGrid2->Columns()[i]->SetWidth(80);
    v->addWidget(DBGrid2, 1);
    bbSelecionar->OnClick = [this](QObject *) { bbSelecionarClick(); };
}

void TAbasConsultaCestaProp::MontaHistorico()
{
    tsHistorico = new TTabSheet(form_->PageControl1);
    tsHistorico->SetName(QStringLiteral("tsHistorico"));
    tsHistorico->SetCaption(QStringLiteral("Histórico de Compras do Cliente"));
    auto *v = new QVBoxLayout(tsHistorico);
    auto *g = new QGridLayout;
    v->addLayout(g);
    EditHistEmp = EditConsulta(tsHistorico, "EditHistEmp");
    EditHistEmp->setMaximumWidth(90);
    bbHistEmp = BotaoListaCesta(tsHistorico, "bbHistEmp");
    EditHistEmpDes = EditConsulta(tsHistorico, "EditHistEmpDes", true);
    DtiHist = DataCesta(tsHistorico, "DtiHist");
    DtfHist = DataCesta(tsHistorico, "DtfHist");
    bbSelHist = BotaoCesta(tsHistorico, "bbSelHist", QStringLiteral("&Selecionar"));
    g->addWidget(new TLabel(QStringLiteral("Empresa"), tsHistorico), 0, 0);
    g->addWidget(EditHistEmp, 0, 1);
    g->addWidget(bbHistEmp, 0, 2);
    g->addWidget(EditHistEmpDes, 0, 3, 1, 3);
    g->addWidget(new TLabel(QStringLiteral("Período"), tsHistorico), 1, 0);
    g->addWidget(DtiHist, 1, 1, 1, 2);
    g->addWidget(DtfHist, 1, 3);
    g->addWidget(bbSelHist, 1, 5);
    g->setColumnStretch(4, 1);
    // The invoice list. Its query also returns fat_nf_cod, which has no column here but is the key
    // QueryNFAfterScroll uses to find the items, so it must stay in the select.
    DBGrid4 = GradeConsulta(tsHistorico, "DBGrid4", DsNF,
                            {{"fat_par_cod", "Parceiro"},
                             {"fat_par_des", "Razão"},
                             {"fat_nf_dtemi", "Dt. Emi."},
                             {"fat_emp_cod", "Empresa"},
                             {"fat_nf_num", "Número"},
                             {"fat_nf_serie", "Série"},
                             {"fat_vl", "Vl"},
                             {"fat_nf_sta", "Sta."},
                             {"fat_opnf_cod", "Operação"},
                             {"fat_opnf_des", "Desc. Operação"},
                             {"fat_opnf_tipo", "Tipo"}});
    // Items of the invoice selected above. v_un is the item's value divided by its quantity, so
    // 30.00 for 12 units shows 2.50; a zero quantity gives null, not an error.
    DBGrid3 = GradeConsulta(tsHistorico, "DBGrid3", DsNFI,
                            {{"procod", "Produto.Cód"},
                             {"prodes", "Produto.Descrição"},
                             {"nfipuveun", "Un"},
                             {"nfiqtde", "Qtde"},
                             {"v_un", "Vl.Un"},
                             {"nfivt", "Valor"}});
    v->addWidget(DBGrid4, 3);
    v->addWidget(DBGrid3, 2);
    bbSelHist->OnClick = [this](QObject *) { bbSelHistClick(); };
}

void TAbasConsultaCestaProp::LigaLookups()
{
    TCriadorLookup::Create(
        EditProCodRes, {EditProDesRes}, bbProRes, [](QObject *, int tipo, QString &sql) {
            // The join is built inside the handler, so each lookup uses the company of the session
            // at that moment. It admits only products that have a stock record in that company and
            // a packaging row of type 'P'. The company code is a number placed in the text; what
            // the user types goes through :0.
            const QString juncao = QStringLiteral("from pro join est on estprocod=procod and "
                                                  "estempparcod=%1 join uve_base on "
                                                  "procod=uveprocod and uvetipo='P' ")
                                       .arg(Sessao.CodigoEmpresa);
            // The pieces are joined as plain text, so the space that ends each one is needed to
            // keep the SQL words apart.
            sql = tipo == 1 ? QStringLiteral("select prodes ") + juncao +
                                  QStringLiteral("where procod=:0 ")
                            : QStringLiteral("select procod as Código, "
                                             "cast(prodes as varchar(100)) as "
                                             "Descrição, uvedes as Embalagem ") +
                                  juncao +
                                  QStringLiteral("where prodes like :0 order "
                                                 "by prodes ");
        });
    // One handler serves both company edits; it captures nothing, so it does not depend on this
    // object's lifetime.
    const TSQLLookupEvent empresas = [](QObject *, int tipo, QString &sql) {
        SQLEmpresaCesta(tipo, sql);
    };
    TCriadorLookup::Create(EditVenAcumEmp, {EditVenAcumEmpDes}, bbVenAcumEmp, empresas);
    TCriadorLookup::Create(EditHistEmp, {EditHistEmpDes}, bbHistEmp, empresas);
}

void TAbasConsultaCestaProp::IniciaFiltros()
{
    // The month comes from the server's clock, so a workstation with a wrong date still starts in
    // the right period.
    const QDate hoje = DataHoraServidor().date();
    const QDate inicio(hoje.year(), hoje.month(), 1);
    // Going to the first day of the next month and back one day gives the right end for any month:
    // 2024-02-01 leads to 2024-03-01 and then 2024-02-29, and December crosses into the next year
    // correctly.
    const QDate fim = inicio.addMonths(1).addDays(-1);
    EditVenAcumEmp->SetText(QString::number(Sessao.CodigoEmpresa));
    EditVenAcumEmpDes->SetText(
        RetornaValorSQL(QStringLiteral("select pardes from par where parcod = :0"),
                        Sessao.CodigoEmpresa)
            .AsString());
    for (TDateTimePicker *d : {DtiVenAcum, DtiHist})
        d->SetDate(inicio);
    for (TDateTimePicker *d : {DtfVenAcum, DtfHist})
        d->SetDate(fim);
    cbApresentacao->SetItemIndex(0);
    cbClass->SetItemIndex(0);
    // Unlike the sales tab, the history starts without a company, which CodigoOuZeroCesta reads as
    // 0: the client's invoices from every company are listed.
    EditHistEmp->Clear();
    EditHistEmpDes->Clear();
}

void TAbasConsultaCestaProp::BitBtn2Click()
{
    bool ok = false;
    const int produto = Trim(EditProCodRes->Text()).toInt(&ok);
    // Rejects empty or non-numeric text as well as zero and negative codes before the open query
    // is touched, so the last result stays on screen.
    if (!ok || produto <= 0) {
        MostraMensagem(QStringLiteral("Informe o produto!"), MENS_INFORMACAO);
        return;
    }
    // Each DisableControls needs its EnableControls, or the grid would stop following the query.
    // The catch block therefore enables the controls again before passing the error on.
    QueryRes->DisableControls();
    try {
        QueryRes->Close();
        // The positions follow the SQL of SQLReservaCestaProp: :0 is the company, :1 the raw
        // material.
        QueryRes->Params()[0].SetValue(Sessao.CodigoEmpresa);
        QueryRes->Params()[1].SetValue(produto);
        AbreTabela(*QueryRes);
    } catch (...) {
        QueryRes->EnableControls();
        throw;
    }
    QueryRes->EnableControls();
    // The query starts from orders in status 'AA' or 'SP', so a product held by none of them
    // returns no row even when it has stock.
    if (QueryRes->IsEmpty())
        return; // the stock shown stays as it was
    // The stock columns are joined to each order row, so the first row is enough to fill the
    // edits.
    QueryRes->First();
    const struct
    {
        TEdit *edit;
        const char *campo;
    } estoque[] = {{EditQtde, "estqtde"},         {EditQtdeBloq, "estqtdebloq"},
                   {EditQtdeRes, "estqtderes"},   {EditQtdeDiverg, "estqtdediverg"},
                   {EditQtdePend, "estqtdepend"}, {EditQtdeDisp, "qtdedisp"}};
    // The first five figures are the stored quantities, but qtdedisp is what remains after the
    // other four are taken from the physical stock, divided by the packaging's uvemult and cut to
    // a whole number. With 100 in stock, 40 held in all and 12 per package, it shows 5.
    for (const auto &e : estoque)
        e.edit->SetText(FormatFloat(QStringLiteral("#,##0"),
                                    QueryRes->FieldByName(QLatin1String(e.campo)).AsFloat()));
}

void TAbasConsultaCestaProp::bbSelecionarClick()
{
    // The SQL is built before the open query is closed: without a valid grouping the builder
    // throws, and the previous result stays in the grid. With no company typed, the details are
    // split by company, so the same code can appear in several rows.
    TSQLParametrizado sql;
    MontaSQLVendasAcumuladas(cbApresentacao->ItemIndex(), CodigoOuZeroCesta(EditVenAcumEmp),
                             DtiVenAcum->Date(), DtfVenAcum->Date(), cbClass->ItemIndex() == 1,
                             sql);
    QueryVenAcum->Close();
    QueryVenAcum->SQL().SetText(sql.Texto());
    // The values go in after the text, because the parameters they fill are those named in that
    // text; the company parameter exists only when a company was typed.
    sql.AtribuiParametros(*QueryVenAcum);
    AbreTabela(*QueryVenAcum);
}

void TAbasConsultaCestaProp::bbSelHistClick()
{
    // The client is read from the proposal at the moment of the click. With no proposal open it
    // stays 0, and the builder then leaves out the client condition, so the period and the company
    // alone limit the list.
    int cliente = 0;
    if (form_->QueryCBProp->Active() && !form_->QueryCBProp->IsEmpty())
        cliente = form_->QueryCBProp->FieldByName(QStringLiteral("cbpropcliparcod")).AsInteger();
    TSQLParametrizado sql;
    MontaSQLHistoricoCestaProp(CodigoOuZeroCesta(EditHistEmp), cliente, DtiHist->Date(),
                               DtfHist->Date(), sql);
    // The items are closed before their invoice list, so that no items of an earlier search remain
    // while the new list loads.
    QueryNFI->Close();
    QueryNF->Close();
    QueryNF->SQL().SetText(sql.Texto());
    sql.AtribuiParametros(*QueryNF);
    AbreTabela(*QueryNF);
    // An empty list has no row to move to, so the handler is called directly instead of relying on
    // a scroll event; it leaves the items closed.
    if (QueryNF->IsEmpty())
        QueryNFAfterScroll();
}

void TAbasConsultaCestaProp::QueryNFAfterScroll()
{
    // Closing first means the early return below leaves an empty item grid rather than the items
    // of another invoice. Each move to another invoice runs the item query again with that
    // invoice's key.
    QueryNFI->Close();
    if (!QueryNF->Active() || QueryNF->IsEmpty())
        return;
    QueryNFI->Params()[0].SetValue(QueryNF->FieldByName(QStringLiteral("fat_nf_cod")).AsInteger());
    AbreTabela(*QueryNFI);
}

void TAbasConsultaCestaProp::FechaHistorico()
{
    // The list belongs to the client read at the last click and does not follow the proposal by
    // itself. The filters are kept, so a new click searches the same period for the new client.
    QueryNFI->Close();
    QueryNF->Close();
}
