/*
 * Lists the stock costs of filtered products and writes the new costs typed beside them.
 * tbSelecionarClick turns the filter page into one parameterised select and opens QueryPro, whose
 * edits stay in its cache; QueryProBeforePost marks each posted row in the field alterado.
 * bbAplicarClick then walks the marked rows and writes them with its own guarded updates in one
 * transaction, after which the listing is closed. CustoDifere serves both the marking and the
 * writing, so the two agree on what counts as changed.
 */
#include "products/FormAjusteCusto.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "products/CamposCadastroProduto.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QList>
#include <QStringList>
#include <QVBoxLayout>

#include <map>
#include <tuple>
#include <utility>

QPointer<TFormAjusteCusto> FormAjusteCusto;

namespace {

// A code line of the filter page: label, code edit, red list button, description.
void LinhaAjusteCusto(QGridLayout *grade, int linha, QWidget *pai, const char *rotulo,
                      const char *codigo, const char *botao, const char *descricao,
                      TEdit *&editCodigo, TBitBtn *&bb, TEdit *&editDescricao)
{
    // The label's object name is derived from the edit's: EditFForCod gives LabelEditFForCod.
    // Captions are read as UTF-8 because some carry accents, as in Seção.
    CriaRotuloGrade(grade, linha, QStringLiteral("Label") + QString::fromLatin1(codigo),
                    QString::fromUtf8(rotulo));
    editCodigo = new TEdit(pai);
    editCodigo->SetName(QString::fromLatin1(codigo));
    editCodigo->setMaximumWidth(90);
    bb = CriaBotaoLista(pai, QString::fromLatin1(botao), QString::fromUtf8(rotulo));
    bb->setStyleSheet(QStringLiteral("color: red"));
    editDescricao = CriaEditDescricao(pai, QString::fromLatin1(descricao));
    PoeLinhaCodigo(grade, linha, editCodigo, bb, nullptr, editDescricao);
}

// The costs compared as the stock row keeps them (four decimals).
bool CustoDifere(const TField &novo, const TField &atual)
{
    // An empty new cost means that no change was asked for, so a cost cannot be cleared from this
    // screen.
    if (novo.IsNull())
        return false;
    // Against a missing current cost, a typed value counts as a change even when it is zero.
    if (atual.IsNull())
        return true;
    // Both sides are rounded first, so noise beyond the fourth decimal is no change: with 10.5
    // stored, 10.50001 is equal and 10.5002 differs.
    return SimpleRoundTo(novo.AsFloat(), -4) != SimpleRoundTo(atual.AsFloat(), -4);
}

// One cost write: the new value only while the row still holds the value listed.
QString SQLCustoAjuste(const char *coluna)
{
    // The column name is joined into the text because a name cannot be a parameter; it comes from
    // the fixed pairs in bbAplicarClick. With 10.5 listed and 11 typed, the row is updated only if
    // it still holds 10.5000. The comparison is null-safe: a cost listed as null matches a row
    // that is still null, where plain equality would match nothing.
    const QString c = QString::fromLatin1(coluna);
    return QStringLiteral("update est set ") + c +
           QStringLiteral(" = :0 where estprocod = :1 and estempparcod = :2 and ") + c +
           QStringLiteral(" is not distinct from round(cast(:3 as numeric), 4)");
}

} // namespace

TFormAjusteCusto::TFormAjusteCusto(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormAjusteCusto"));
    SetCaption(QStringLiteral("Ajuste de Custos"));
    SetKeyPreview(true);
    resize(980, 640);

    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("AJUSTE DE CUSTOS [v15.01.23.02]"));
    AdicionaBarraTopo(PanelTitulo);
    ToolBar1 = CriaBarraBotoes(this);
    tbSelecionar = AdicionaBotao(ToolBar1, QStringLiteral("tbSelecionar"),
                                 QStringLiteral("Selecionar"), QString(), 4);
    ToolBar1->AddSeparator();
    AdicionaBotoesSaida(ToolBar1, tbAjuda, tbSair);
    AdicionaBarraTopo(ToolBar1);

    auto *raiz = new QVBoxLayout(Cliente());
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    raiz->addWidget(PageControl1);
    TabFiltro = PageControl1->AddPage(QStringLiteral("Filtro"));
    TabFiltro->SetName(QStringLiteral("TabFiltro"));
    TabProdutos = PageControl1->AddPage(QStringLiteral("Produtos"));
    TabProdutos->SetName(QStringLiteral("TabProdutos"));
    MontaFiltro();
    MontaProdutos();

    tbSelecionar->OnClick = {this, &TFormAjusteCusto::tbSelecionarClick};
    tbAjuda->OnClick = {this, [](QObject *) {}};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    bbAplicar->OnClick = {this, [this](QObject *s) { bbAplicarClick(s); }};
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };

    // The session's company preset, its name looked up as on leaving the edit.
    EditEmpCod->SetText(QString::number(Sessao.CodigoEmpresa));
    // The lookup was attached to the edit in MontaFiltro and is found as its child, so this has to
    // come after that call.
    if (auto *lookup = EditEmpCod->findChild<TCriadorLookup *>())
        lookup->Executar(EditEmpCod);
}

TFormAjusteCusto::~TFormAjusteCusto() = default;

void TFormAjusteCusto::MontaFiltro()
{
    QWidget *f = TabFiltro;
    auto *colunas = new QHBoxLayout(f);
    auto *esquerda = new QVBoxLayout;
    auto *direita = new QVBoxLayout;
    colunas->addLayout(esquerda, 1);
    colunas->addLayout(direita, 1);

    QGridLayout *g = GrupoGradeProduto(f, esquerda, QStringLiteral("Fornecedores"),
                                       QStringLiteral("GroupBoxFornecedores"));
    LinhaAjusteCusto(g, 0, g->parentWidget(), "Fornecedor", "EditFForCod", "bbFForn", "EditFForDes",
                     EditFForCod, bbFForn, EditFForDes);
    g = GrupoGradeProduto(f, esquerda, QStringLiteral("Departamentalização"),
                          QStringLiteral("GroupBoxDepartamentalizacao"));
    LinhaAjusteCusto(g, 0, g->parentWidget(), "Departamento", "EditFDepCod", "bbFDepP",
                     "EditFDepDes", EditFDepCod, bbFDepP, EditFDepDes);
    LinhaAjusteCusto(g, 1, g->parentWidget(), "Seção", "EditFSecpCod", "bbFSec", "EditFSecpDes",
                     EditFSecpCod, bbFSec, EditFSecpDes);
    LinhaAjusteCusto(g, 2, g->parentWidget(), "Categoria", "EditFCatCod", "bbFCat", "EditFCatDes",
                     EditFCatCod, bbFCat, EditFCatDes);
    LinhaAjusteCusto(g, 3, g->parentWidget(), "SubCategoria", "EditFScatCod", "bbFSCat",
                     "EditFScatDes", EditFScatCod, bbFSCat, EditFScatDes);
    g = GrupoGradeProduto(f, esquerda, QStringLiteral("Busca Avançada"),
                          QStringLiteral("GroupBoxBusca"));
    CriaRotuloGrade(g, 0, QStringLiteral("LabelFBusca"), QStringLiteral("Trecho"));
    EditFBusca = new TEdit(g->parentWidget());
    EditFBusca->SetName(QStringLiteral("EditFBusca"));
    TCompCtrl::Cria(EditFBusca)->AceitarMaiusculas();
    g->addWidget(EditFBusca, 0, 1);
    CriaRotuloGrade(g, 1, QStringLiteral("LabelFCampo"), QStringLiteral("Campo"));
    CBFCampo = new TComboBox(g->parentWidget());
    CBFCampo->SetName(QStringLiteral("CBFCampo"));
    CBFCampo->SetStyle(csDropDownList);
    // The order must match the array campos in tbSelecionarClick, which is indexed by this combo:
    // item 1, Embalagem, searches uvedes. A new item needs its column at the same position there.
    for (const char *item : {"Descrição Produto", "Embalagem", "NCM", "Nat. Receita"})
        CBFCampo->Items().Add(QString::fromUtf8(item));
    CBFCampo->SetItemIndex(0);
    g->addWidget(CBFCampo, 1, 1, Qt::AlignLeft);
    esquerda->addStretch(1);

    g = GrupoGradeProduto(f, direita, QStringLiteral("Tributação"),
                          QStringLiteral("GroupBoxTributacao"));
    CriaRotuloGrade(g, 0, QStringLiteral("LabelNCM"), QStringLiteral("Possui NCM"));
    cbNCM = new TComboBox(g->parentWidget());
    cbNCM->SetName(QStringLiteral("cbNCM"));
    cbNCM->SetStyle(csDropDownList);
    for (const char *item : {"Indiferente", "Sim", "Não"})
        cbNCM->Items().Add(QString::fromUtf8(item));
    cbNCM->SetItemIndex(0);
    g->addWidget(cbNCM, 0, 1, Qt::AlignLeft);
    LinhaAjusteCusto(g, 1, g->parentWidget(), "NCM", "EditFNCMCod", "bbFNCM", "EditFNCMDes",
                     EditFNCMCod, bbFNCM, EditFNCMDes);
    LinhaAjusteCusto(g, 2, g->parentWidget(), "Grupo Trib.", "EditFGTCod", "bbFGT", "EditFGTDes",
                     EditFGTCod, bbFGT, EditFGTDes);
    LinhaAjusteCusto(g, 3, g->parentWidget(), "CST Pis/Cofins", "EditFCSTPISCod", "bbFCSTPIS",
                     "EditFCSTPISDes", EditFCSTPISCod, bbFCSTPIS, EditFCSTPISDes);
    g = GrupoGradeProduto(f, direita, QStringLiteral("Outros"), QStringLiteral("GroupBoxOutros"));
    LinhaAjusteCusto(g, 0, g->parentWidget(), "Cat. Comissão", "EditFCECod", "bbFCE", "EditFCEDes",
                     EditFCECod, bbFCE, EditFCEDes);
    LinhaAjusteCusto(g, 1, g->parentWidget(), "Aplicação", "EditFApCod", "bbFAp", "EditFApDes",
                     EditFApCod, bbFAp, EditFApDes);
    LinhaAjusteCusto(g, 2, g->parentWidget(), "Família", "EditFFamCod", "bbFFam", "EditFFamDes",
                     EditFFamCod, bbFFam, EditFFamDes);
    LinhaAjusteCusto(g, 3, g->parentWidget(), "Empresa", "EditEmpCod", "bbEmp", "EditEmpDes",
                     EditEmpCod, bbEmp, EditEmpDes);
    g = GrupoGradeProduto(f, direita, QStringLiteral("Limitar Número de Registros"),
                          QStringLiteral("GroupBoxLimite"));
    EditNumRegistros = new TEdit(g->parentWidget());
    EditNumRegistros->SetName(QStringLiteral("EditNumRegistros"));
    EditNumRegistros->setMaximumWidth(90);
    EditNumRegistros->SetText(QStringLiteral("1000"));
    TCompCtrl::Cria(EditNumRegistros)->AceitarNumeros();
    g->addWidget(EditNumRegistros, 0, 0, Qt::AlignLeft);
    direita->addStretch(1);

    // The lookups' statements; ":0" is the code or the search text.
    for (const auto &[codigo, descricao, botao, filtro] :
         std::initializer_list<std::tuple<TEdit *, TEdit *, TBitBtn *, TLookupFiltroProduto>>{
             {EditFForCod, EditFForDes, bbFForn, TLookupFiltroProduto::Fornecedor},
             {EditFDepCod, EditFDepDes, bbFDepP, TLookupFiltroProduto::Departamento},
             {EditFSecpCod, EditFSecpDes, bbFSec, TLookupFiltroProduto::Secao},
             {EditFCatCod, EditFCatDes, bbFCat, TLookupFiltroProduto::Categoria},
             {EditFScatCod, EditFScatDes, bbFSCat, TLookupFiltroProduto::SubCategoria},
             {EditFNCMCod, EditFNCMDes, bbFNCM, TLookupFiltroProduto::NCMDeProduto},
             {EditFGTCod, EditFGTDes, bbFGT, TLookupFiltroProduto::GrupoTrib},
             {EditFCECod, EditFCEDes, bbFCE, TLookupFiltroProduto::CatComissao},
             {EditFFamCod, EditFFamDes, bbFFam, TLookupFiltroProduto::Familia}})
        TCriadorLookup::Create(codigo, {descricao}, botao, ConsultasLookupFiltroProduto(filtro));
    // These lookups carry their own two statements: one returns the description of a code, the
    // other lists codes by description. The company lookup joins emp, so it finds only those par
    // rows that are also companies.
    const std::tuple<TEdit *, TEdit *, TBitBtn *, const char *, const char *> lookups[] = {
        {EditFCSTPISCod, EditFCSTPISDes, bbFCSTPIS,
         "select cast(cstpiscofins_descricao as varchar(254)) from cstpiscofins where "
         "cstpiscofinscod = :0",
         "select distinct cstpiscofinscod as Codigo,cast(cstpiscofins_descricao as "
         "varchar(254)) as Descrição from cstpiscofins where cstpiscofins_descricao like :0 "
         "order by cstpiscofins_descricao "},
        {EditFApCod, EditFApDes, bbFAp, "select appdes from app where appcod = :0",
         "select appcod as Codigo, appdes  as Descricao from app where appdes like :0 order by "
         "appdes"},
        {EditEmpCod, EditEmpDes, bbEmp,
         "select pardes from emp join par on parcod = empparcod  where parcod = :0",
         "select parcod as Codigo, pardes  as Razao,        parfan as Fantasia from par      "
         "join emp on empparcod = parcod where pardes like :0 order by pardes"},
    };
    for (const auto &[codigo, descricao, botao, porCodigo, listagem] : lookups)
        TCriadorLookup::Create(
            codigo, {descricao}, botao,
            ConsultasLookup(QString::fromUtf8(porCodigo), QString::fromUtf8(listagem)));
}

void TFormAjusteCusto::MontaProdutos()
{
    QueryPro = new TQuery(&dbvux(), this);
    QueryPro->setObjectName(QStringLiteral("QueryPro"));
    // Edits stay in memory and nothing here sends the cache to the database: bbAplicarClick reads
    // the rows and writes est itself. The cache also lets tbSelecionarClick ask before typed costs
    // are lost.
    QueryPro->SetCachedUpdates(true);
    // EAbort stops the operation without an error message, so listed rows can be edited but
    // neither added nor removed.
    QueryPro->BeforeInsert = [](TDataSet &) { throw EAbort(); };
    QueryPro->BeforeDelete = [](TDataSet &) { throw EAbort(); };
    QueryPro->BeforePost = [this](TDataSet &d) { QueryProBeforePost(d); };
    QueryPro->AfterOpen = [this](TDataSet &d) { QueryProAfterOpen(d); };
    DsPro = new TDataSource(this);
    DsPro->setObjectName(QStringLiteral("DsPro"));
    DsPro->SetDataSet(QueryPro);

    auto *l = new QVBoxLayout(TabProdutos);
    DBGrid1 = new TDBGrid(TabProdutos);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsPro);
    DBGrid1->SetOptions(DBGrid1->Options() | dgEditing);
    const std::tuple<const char *, const char *, int> colunas[] = {
        {"procod", "Cod.Prod.", 60},
        {"proref", "Referencia", 80},
        {"prodes", "Descrição Produto", 250},
        {"uvedes", "Embalagem", 100},
        {"estcustoreal", "Custo Real", 80},
        {"estcustocompra", "Custo Compra", 85},
        {"ncustoreal", "Novo Custo Real", 100},
        {"ncustocompra", "Novo Custo Compra", 115},
        {"estempparcod", "Empresa", 55},
        {"empdes", ".", 150}};
    for (const auto &[campo, titulo, largura] : colunas) {
        TColumn *c = DBGrid1->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
        c->SetWidth(largura);
        // The prefix picks out ncustoreal and ncustocompra, the two columns open to typing. The
        // rest are read-only, so the current costs stay as listed for the later comparison.
        const bool novo = QByteArray(campo).startsWith("ncusto");
        c->SetReadOnly(!novo);
        c->SetColor(novo ? clWindow : clInfoBk);
    }
    l->addWidget(DBGrid1);
    bbAplicar = new TBitBtn(TabProdutos);
    bbAplicar->SetName(QStringLiteral("bbAplicar"));
    bbAplicar->SetCaption(QStringLiteral("&Aplicar"));
    l->addWidget(bbAplicar, 0, Qt::AlignRight);
}

void TFormAjusteCusto::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    PageControl1->SetActivePage(TabFiltro);
}

void TFormAjusteCusto::QueryProAfterOpen(TDataSet &d)
{
    // The formats belong to the fields of the opened dataset, so they are set after each Open.
    // They change only the text shown: 12.3456 appears as 12.35, while CustoDifere and the write
    // guard use the field's value.
    for (const char *nome : {"estcustoreal", "estcustocompra", "ncustoreal", "ncustocompra"})
        if (TField *c = d.FindField(QString::fromLatin1(nome))) {
            c->SetDisplayFormat(QStringLiteral("#,##0.00"));
            c->SetEditFormat(QStringLiteral("#,##0.00"));
        }
    if (TField *c = d.FindField(QStringLiteral("uvedes")))
        c->SetDisplayLabel(QStringLiteral("Embalagem"));
    if (TField *c = d.FindField(QStringLiteral("uveun")))
        c->SetDisplayLabel(QStringLiteral("UN"));
}

void TFormAjusteCusto::QueryProBeforePost(TDataSet &d)
{
    // The mark is worked out again at each post and can go back: a new cost emptied again, or made
    // equal to the current one, turns S into N. One changed cost is enough for S.
    const bool mudou = CustoDifere(d.FieldByName(QStringLiteral("ncustoreal")),
                                   d.FieldByName(QStringLiteral("estcustoreal"))) ||
                       CustoDifere(d.FieldByName(QStringLiteral("ncustocompra")),
                                   d.FieldByName(QStringLiteral("estcustocompra")));
    d.FieldByName(QStringLiteral("alterado"))
        .SetAsString(mudou ? QStringLiteral("S") : QStringLiteral("N"));
}

void TFormAjusteCusto::tbSelecionarClick(QObject *)
{
    // Posting first moves the row being edited into the cache, so that UpdatesPending counts it
    // too; otherwise a cost just typed would be lost without a question. Any answer but yes keeps
    // the listing.
    if (QueryPro->Active()) {
        if (QueryPro->State() == dsEdit)
            QueryPro->Post();
        if (QueryPro->UpdatesPending() &&
            MostraMensagem(QStringLiteral("Algumas ações não foram aplicadas, tem certeza que "
                                          "deseja dispensá-las?"),
                           MENS_CONFIRMACAO) != mrYes)
            return;
    }
    // The limit first: a text that is not a whole number selects nothing.
    const QString limite = EditNumRegistros->Text().trimmed();
    // -1 stands for no limit and comes from an empty edit. 0 is accepted and lists no rows, while
    // abc or -5 only warn. The check precedes Close, so a rejected limit leaves the present
    // listing open.
    int numRegistros = -1;
    if (!limite.isEmpty()) {
        bool ok = false;
        numRegistros = limite.toInt(&ok);
        if (!ok || numRegistros < 0) {
            MostraMensagem(QStringLiteral("Informe um número inteiro de registros."),
                           MENS_ADVERTENCIA);
            return;
        }
    }
    QueryPro->Close();
    // Filters are appended at the point of the text where they belong, so the order of the calls
    // below is the order of the SQL. The new costs start as nulls cast to numeric, which gives the
    // grid two empty fields to edit. No supplier column is selected, so distinct folds the repeats
    // made by the supplier joins: three suppliers of one product do not give three equal rows.
    QStringList sql{
        QStringLiteral("select"),
        QStringLiteral("distinct cast(' ' as char(1)) as chk,"),
        QStringLiteral("procod,proref,prodes,uveun,uvedes,"),
        QStringLiteral("estcustoreal,estcustocompra,"),
        QStringLiteral("cast(null as numeric(14,4)) as ncustoreal,"),
        QStringLiteral("cast(null as numeric(14,4)) as ncustoCompra,estempparcod,e.pardes as "
                       "empdes"),
        QStringLiteral(",cast('' as varchar(1)) as alterado"),
        QStringLiteral("from pro"),
        QStringLiteral("join est on procod = estprocod")};
    QList<std::pair<QString, Variant>> valores{
        {QStringLiteral("sessao"), Variant(Sessao.CodigoEmpresa)}};
    // Adds a condition together with its bound value, or neither when the edit is empty, so an
    // unused filter leaves no parameter behind.
    auto inteiro = [&](TEdit *edit, const char *linha, const char *nome) {
        const QString texto = edit->Text().trimmed();
        if (texto.isEmpty())
            return;
        sql << QString::fromLatin1(linha);
        valores.append({QString::fromLatin1(nome), Variant(texto.toInt())});
    };
    // For codes kept as text: 01 stays 01 here, while inteiro would bind 1.
    auto texto = [&](TEdit *edit, const char *linha, const char *nome) {
        const QString t = edit->Text().trimmed();
        if (t.isEmpty())
            return;
        sql << QString::fromLatin1(linha);
        valores.append({QString::fromLatin1(nome), Variant(t)});
    };
    // Must directly follow the join with est, whose condition it extends. With the edit empty,
    // stock rows of every company can be listed, though the supplier subselect below stays with
    // the session's company.
    inteiro(EditEmpCod, "and estempparcod = :empresa", "empresa");
    // The inner joins also filter: a product without a brand, a package of type P, a supplier link
    // of type P or a department is not listed. The left joins keep products that lack a section,
    // category, subcategory or tax data.
    sql << QStringLiteral("join marcas on promarcascod  = marcascod")
        << QStringLiteral("join uve on procod           = uveprocod")
        << QStringLiteral("and uvetipo      = 'P'")
        << QStringLiteral("join fpe on fpeprocod=procod and fpetipo='P'")
        << QStringLiteral("join par pf on fpeforparcod = pf.parcod")
        << QStringLiteral("join par e on estempparcod = e.parcod")
        << QStringLiteral("join depp on prodeppcod    = deppcod")
        << QStringLiteral("left join secp on prosecpcod    = secpcod")
        << QStringLiteral("left join  cat on  procatcod    = catcod")
        << QStringLiteral("left join scat on proscatcod    = scatcod")
        << QStringLiteral("left join tribpro on tribproprocod = procod")
        << QStringLiteral("left join trib on tribncm = proncm") << QStringLiteral("left join (")
        << QStringLiteral("select distinct fpeempparcod,fpeforparcod,fpeprocod")
        << QStringLiteral("from fpe") << QStringLiteral("where fpeempparcod  = :sessao");
    // Goes inside the subselect, whose where is still open here. The supplier is tested again
    // after the joins because f is left joined: only that second condition drops the products with
    // no match in f.
    inteiro(EditFForCod, "and fpeforparcod = :fornecedor", "fornecedor");
    // The neutral 1=1 lets each later filter start with "and", whichever of them are in use.
    sql << QStringLiteral(") as f on  f.fpeempparcod = :sessao and")
        << QStringLiteral("f.fpeprocod    = procod") << QStringLiteral("where 1=1");
    if (!EditFForCod->Text().trimmed().isEmpty())
        sql << QStringLiteral("and f.fpeforparcod = :fornecedor");
    if (cbNCM->ItemIndex() == 1)
        sql << QStringLiteral("and (proncm is not null)");
    else if (cbNCM->ItemIndex() == 2)
        sql << QStringLiteral("and (proncm is null)");
    texto(EditFNCMCod, "and proncm = :ncm", "ncm");
    inteiro(EditFDepCod, "and prodeppcod = :departamento", "departamento");
    inteiro(EditFSecpCod, "and prosecpcod = :secao", "secao");
    inteiro(EditFCatCod, "and procatcod = :categoria", "categoria");
    inteiro(EditFScatCod, "and proscatcod = :subcategoria", "subcategoria");
    inteiro(EditFCECod, "and estcecod = :comissao", "comissao");
    inteiro(EditFApCod, "and estappcod = :aplicacao", "aplicacao");
    // The group may come from the product's own tribpro row or from the trib row of its NCM;
    // either match lists the product.
    inteiro(EditFGTCod, "and (tribprogtcod = :grupo or tribgtcod = :grupo)", "grupo");
    texto(EditFCSTPISCod, "and estcstpiscofinscod = :cst", "cst");
    inteiro(EditFFamCod, "and profamcod = :familia", "familia");
    const QString trecho = EditFBusca->Text().trimmed();
    // The text is matched from the start of the column: "par" with Embalagem chosen becomes uvedes
    // like 'PAR%'. A leading % typed by the user finds it at any position. qBound turns an index
    // of -1, nothing selected, into 0, which searches prodes.
    if (!trecho.isEmpty()) {
        static const char *const campos[] = {"prodes", "uvedes", "proncm", "estnatreceita"};
        sql << QStringLiteral(" and ") +
                   QString::fromLatin1(campos[qBound(0, CBFCampo->ItemIndex(), 3)]) +
                   QStringLiteral(" like :trecho");
        valores.append({QStringLiteral("trecho"), Variant(trecho.toUpper() + QLatin1Char('%'))});
    }
    // With distinct, the sort column has to be in the select list, as prodes is.
    sql << QStringLiteral("order by prodes");
    if (numRegistros >= 0) {
        sql << QStringLiteral("limit :limite");
        valores.append({QStringLiteral("limite"), Variant(numRegistros)});
    }
    QueryPro->SQL().SetText(sql.join(QLatin1Char('\n')));
    for (const auto &[nome, valor] : valores)
        if (TParam *p = QueryPro->Params().FindParam(nome))
            p->SetValue(valor);
    QueryPro->Open();
    PageControl1->SetActivePage(TabProdutos);
}

// Gives true only after the commit; a closed listing, a refusal, a failed post or a failed write
// gives false.
bool TFormAjusteCusto::bbAplicarClick(QObject *)
{
    if (!QueryPro->Active())
        return false;
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja aplicar as modificações nos "
                                      "Custos?"),
                       MENS_CONFIRMACAO) != mrYes)
        return false;
    // The row in edit is posted so that QueryProBeforePost marks it before the scan. If the post
    // fails, its message is shown and nothing has been written.
    try {
        if (QueryPro->State() == dsEdit)
            QueryPro->Post();
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return false;
    }

    // The rows to write, in grid order, and the stock rows they touch (locked first, company
    // then product, as the program locks stock rows).
    struct TEscritaCusto
    {
        const char *Coluna;
        Variant Novo, Listado;
        int Produto, Empresa;
    };
    std::vector<TEscritaCusto> escritas;
    // Serves as a sorted set: a stock row reached twice, for example with both costs changed,
    // gives one entry, and the keys come out by company, then product.
    std::map<std::pair<int, int>, bool> linhasEstoque;
    // The scan moves the cursor of the dataset behind the grid, so display updates are held back
    // and the user's row is restored before EnableControls.
    QueryPro->DisableControls();
    const TBookmark posicao = QueryPro->Bookmark();
    for (QueryPro->First(); !QueryPro->Eof(); QueryPro->Next()) {
        auto f = [this](const char *nome) -> TField & {
            return QueryPro->FieldByName(QString::fromLatin1(nome));
        };
        if (f("alterado").AsString() != QLatin1String("S"))
            continue;
        const int produto = f("procod").AsInteger();
        const int empresa = f("estempparcod").AsInteger();
        // The field alterado speaks for the whole row, so each cost is compared again: with just
        // ncustocompra typed, one write is queued and estcustoreal is left alone. The listed value
        // is kept for the guard in SQLCustoAjuste.
        for (const auto &[novo, atual] :
             {std::pair{"ncustoreal", "estcustoreal"}, std::pair{"ncustocompra", "estcustocompra"}})
            if (CustoDifere(f(novo), f(atual))) {
                escritas.push_back({atual, f(novo).Value(), f(atual).Value(), produto, empresa});
                linhasEstoque[{empresa, produto}] = true;
            }
    }
    if (QueryPro->BookmarkValid(posicao))
        QueryPro->GotoBookmark(posicao);
    QueryPro->EnableControls();

    try {
        TEscopoTransacao transacao(this);
        TCommandBatch lote(dbvux());
        QStringList empresas, produtos;
        // The keys become two parallel array texts: (1,20) and (2,7) give {1,2} and {20,7}, which
        // unnest pairs up again. Taking the locks in one fixed order keeps two runs that share
        // rows from waiting on each other in a circle.
        for (const auto &[chave, usado] : linhasEstoque) {
            Q_UNUSED(usado);
            empresas << QString::number(chave.first);
            produtos << QString::number(chave.second);
        }
        if (!linhasEstoque.empty())
            lote.Add(QStringLiteral("select 1 from est where (estempparcod, estprocod) in "
                                    "(select * from unnest(cast(:0 as integer[]), cast(:1 as "
                                    "integer[]))) order by estempparcod, estprocod for update"),
                     VarArrayOf({Variant(QLatin1Char('{') + empresas.join(QLatin1Char(',')) +
                                         QLatin1Char('}')),
                                 Variant(QLatin1Char('{') + produtos.join(QLatin1Char(',')) +
                                         QLatin1Char('}'))}));
        // The values follow the numbers in SQLCustoAjuste: new cost, product, company, listed
        // cost. When both costs of a product changed, the first update does not upset the second,
        // because each guard reads its own column.
        for (const TEscritaCusto &e : escritas)
            lote.Add(SQLCustoAjuste(e.Coluna),
                     VarArrayOf({e.Novo, Variant(e.Produto), Variant(e.Empresa), e.Listado}),
                     QStringLiteral("O custo do produto ") + QString::number(e.Produto) +
                         QStringLiteral(" foi alterado por outro usuário. Selecione novamente."));
        lote.Execute();
        transacao.Confirmar();
    } catch (const Exception &e) {
        // Rolled back by the scope: the grid keeps what was typed.
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return false;
    }
    // The typed costs are in the database now, so the cached copies are discarded, not applied.
    // With the query closed, another click on bbAplicar ends at the Active test until products are
    // selected again.
    QueryPro->CancelUpdates();
    QueryPro->Close();
    MostraMensagem(QStringLiteral("Custo aplicado com sucesso."), MENS_INFORMACAO);
    return true;
}

void TFormAjusteCusto::DBGrid1TitleClick(TColumn *coluna)
{
    // Only the texts are chosen here; the field to search follows from the clicked column.
    LocalizaPorColuna(coluna, QStringLiteral("Busca de Produtos"),
                      QStringLiteral("Produto não encontrado."));
}
