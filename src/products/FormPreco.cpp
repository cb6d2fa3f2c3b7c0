/*
 * Prices products across price books. A selection loads the products into QueryPro and their rows,
 * one per product and book, into QueryPreco; moving in the products grid then only changes the
 * filter on QueryPreco, plus a fresh read of the linked books while consulting. Edits stay in the
 * dataset, with the products touched kept in produtosMarcados_, until tbGravarClick writes them or
 * Desiste takes them back. The instantaneous commands skip the rows: they update preco directly
 * through FiltroPrecosSelecionados, built by the last selection, and then select again. Cost,
 * ideal price and margins are calculated fields computed row by row from the cost and price
 * policies.
 */
#include "products/FormPreco.h"

#include "core/controls/FiltrosTecla.h"
#include "core/controls/FrameValorMinMax.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/listings/Listagens.h"
#include "core/system/Ajuda.h"
#include "core/text/Texto.h"
#include "core/text/ValoresSQL.h"
#include "core/validation/Excecoes.h"
#include "platform/db/PgLink.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "products/ComandosLotePreco.h"
#include "products/GravacaoPreco.h"
#include "products/PoliticaCusto.h"
#include "products/PoliticaPreco.h"
#include "products/TelaPrecificacao.h"
#include "shell/FormMensSenha.h"
#include "shell/MenuDispatcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPolygon>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>

QPointer<TFormPreco> FormPreco;

namespace {

// One declared field of QueryPreco. CriaDataSets turns each entry into a field, so the columns and
// the calculation can refer to fields before the query is ever opened.
struct TCampoPreco
{
    // Converted with fromLatin1, so it has to be plain ASCII and equal to the column alias in the
    // statement.
    const char *nome;
    TFieldType tipo;
    // Stays 0 for the numeric and date fields, and also for the string uvecodbar, which is
    // declared without a length.
    int tamanho;
    bool perc; // "#,##0.00"
};

// The fields of the price rows, in the order of the statement.
const std::vector<TCampoPreco> &CamposPreco()
{
    // A new column has to be added here and at the same place in the select list. The five
    // chkGravaPerc fields sit between the last column of SelectPreco and the two of
    // SelectPrecoFim, which is where MontaSQLPreco inserts ColunasTipoValorFpe().
    static const std::vector<TCampoPreco> campos{
        {"chk", ftString, 1, false},
        {"tem_trib", ftString, 1, false},
        {"lpcod", ftInteger, 0, false},
        {"lpdes", ftString, 80, false},
        {"lpuf", ftString, 2, false},
        {"lplpcod", ftInteger, 0, false},
        {"procod", ftInteger, 0, false},
        {"proref", ftString, 60, false},
        {"prodes", ftString, 254, false},
        {"uvecodbar", ftString, 0, false},
        {"proncm", ftString, 254, false},
        {"precoprocod", ftInteger, 0, false},
        {"lpempparcod", ftInteger, 0, false},
        {"estempparcod", ftInteger, 0, false},
        {"estcustoreal", ftFloat, 0, true},
        {"temcusto", ftString, 1, false},
        {"precoperccom", ftFloat, 0, true},
        {"precoperccomercial", ftFloat, 0, false},
        {"precopercoutrasdespvenda", ftFloat, 0, true},
        {"lppercfrete", ftFloat, 0, true},
        {"gtaliqefet", ftFloat, 0, true},
        {"gtaliqefetorig", ftFloat, 0, false},
        {"cstpiscofins_aliq_pis", ftFloat, 0, true},
        {"cstpiscofins_aliq_cofins", ftFloat, 0, true},
        {"estaliqipi", ftFloat, 0, false},
        {"indicest", ftFloat, 0, false},
        {"gtibsaliqmun", ftFloat, 0, true},
        {"gtibspercredmun", ftFloat, 0, true},
        {"gtibsaliquf", ftFloat, 0, true},
        {"gtibspercreduf", ftFloat, 0, true},
        {"gtcbsaliq", ftFloat, 0, true},
        {"gtcbspercred", ftFloat, 0, true},
        {"emppercirpj", ftFloat, 0, true},
        {"empperccsll", ftFloat, 0, true},
        {"emppercdespfixa", ftFloat, 0, true},
        {"precopercdespfixa", ftFloat, 0, true},
        {"empaprovcredpiscofins", ftString, 1, false},
        {"precomargideal", ftFloat, 0, true},
        {"precovlvendafuturo", ftFloat, 0, false},
        {"precovlvendaatual", ftFloat, 0, false},
        {"precodesc", ftFloat, 0, true},
        {"precoaum", ftFloat, 0, true},
        {"precopercncontr", ftFloat, 0, true},
        {"estdtultentr", ftDate, 0, false},
        {"estnfultentr", ftInteger, 0, false},
        {"estserieultentr", ftString, 4, false},
        {"estforparcodultentr", ftInteger, 0, false},
        {"estvlnfultentr", ftFloat, 0, true},
        {"estvlfreteultentr", ftFloat, 0, true},
        {"estvlipiultentr", ftFloat, 0, true},
        {"estvlstultentr", ftFloat, 0, true},
        {"estvloutrosultentr", ftFloat, 0, true},
        {"estvloutrosdespfornultentr", ftFloat, 0, true},
        {"estvldescultentr", ftFloat, 0, true},
        {"estcustocompra", ftFloat, 0, true},
        {"estcustocompramedio", ftFloat, 0, true},
        {"estaprovcredicms", ftString, 1, false},
        {"estvlcredicmsultentr", ftFloat, 0, true},
        {"estperccredicmsultentr", ftFloat, 0, true},
        {"vlcredicmsefet", ftFloat, 0, false},
        {"perccredicmsefet", ftFloat, 0, false},
        {"gtperccredicmsbenef", ftFloat, 0, false},
        {"estvlcredpiscofinsultentr", ftFloat, 0, false},
        {"estperccredpiscofinsultentr", ftFloat, 0, false},
        {"estaprovcredipi", ftString, 1, false},
        {"estvlcredipiultentr", ftFloat, 0, false},
        {"estperccredipiultentr", ftFloat, 0, false},
        {"estvlsiscomexultentr", ftFloat, 0, false},
        {"estvlmarmercultentr", ftFloat, 0, false},
        {"estvliiultentr", ftFloat, 0, false},
        {"estvlcredpisultentr", ftFloat, 0, false},
        {"estvlcredcofinsultentr", ftFloat, 0, false},
        {"estvlicmsultentr", ftFloat, 0, false},
        {"chkGravaPercFrete", ftString, 1, false},
        {"chkGravaPercIPI", ftString, 1, false},
        {"chkGravaPercST", ftString, 1, false},
        {"chkGravaPercOutrasDesp", ftString, 1, false},
        {"chkGravaPercOutrasDespForn", ftString, 1, false},
        {"atualizado", ftString, 1, false},
        {"ordem", ftInteger, 0, false},
    };
    return campos;
}

// The select list of the price rows (the fields above, in their order).
const char *const SelectPreco =
    "select cast(case when precodisp = 'S' then 'X' else '' end as varchar(1)) as chk,\n"
    " cast(case when coalesce(gtcod, 0) > 0 then 'S' else 'N' end as varchar(1)) as tem_trib,\n"
    " lpcod, lpdes, lpuf, lplpcod, p.procod, p.proref, p.prodes, p.uvecodbar, p.proncm,\n"
    " precoprocod, lpempparcod, estempparcod, estcustoreal,\n"
    " cast(case when coalesce(estcustoreal, 0) = 0 then 'N' else 'S' end as varchar(1)) as "
    "temcusto,\n"
    " coalesce(precoperccom, 0) as precoperccom,\n"
    " coalesce(precoperccomercial, 0) as precoperccomercial,\n"
    " coalesce(precopercoutrasdespvenda, 0) as precopercoutrasdespvenda,\n"
    " lppercfrete,\n"
    " case when gtbenefredaliqsaida > 0 then coalesce(gtaliqefet, 0) - coalesce(gtaliqefet, 0) "
    "* gtbenefredaliqsaida / 100 else coalesce(gtaliqefet, 0) end as gtaliqefet,\n"
    " coalesce(gtaliqefet, 0) as gtaliqefetorig,\n"
    " coalesce(cstpiscofins_aliq_pis, 0) as cstpiscofins_aliq_pis,\n"
    " coalesce(cstpiscofins_aliq_cofins, 0) as cstpiscofins_aliq_cofins,\n"
    " coalesce(estaliqipi, 0) as estaliqipi,\n"
    " case when gtaliqicmsret > 0 then ((100 - coalesce(gtpercrbcicmsret, 0) + (100 - "
    "coalesce(gtpercrbcicmsret, 0)) / 100 * coalesce(gtaliqiva, 0)) / 100 * gtaliqicmsret - "
    "coalesce(gtaliqicms, 0)) / 100 end as indicest,\n"
    " coalesce(gtibsaliqmun, 0) as gtibsaliqmun, coalesce(gtibspercredmun, 0) as "
    "gtibspercredmun,\n"
    " coalesce(gtibsaliquf, 0) as gtibsaliquf, coalesce(gtibspercreduf, 0) as gtibspercreduf,\n"
    " coalesce(gtcbsaliq, 0) as gtcbsaliq, coalesce(gtcbspercred, 0) as gtcbspercred,\n"
    " coalesce(emppercirpj, 0) as emppercirpj, coalesce(empperccsll, 0) as empperccsll,\n"
    " coalesce(emppercdespfixa, 0) as emppercdespfixa,\n"
    " coalesce(precopercdespfixa, emppercdespfixa, 0) as precopercdespfixa,\n"
    " empaprovcredpiscofins, precomargideal, precovlvendafuturo, precovlvendaatual, precodesc,\n"
    " precoaum, precopercncontr, estdtultentr, estnfultentr, estserieultentr,\n"
    " estforparcodultentr, estvlnfultentr, estvlfreteultentr, estvlipiultentr, estvlstultentr,\n"
    " estvloutrosultentr, estvloutrosdespfornultentr, estvldescultentr, estcustocompra,\n"
    " estcustocompramedio, estaprovcredicms, estvlcredicmsultentr, estperccredicmsultentr,\n"
    " case when gtbenefredaliqentrada > 0 then estvlcredicmsultentr - estvlcredicmsultentr * "
    "gtbenefredaliqentrada / 100 else estvlcredicmsultentr end as vlcredicmsefet,\n"
    " case when gtbenefredaliqentrada > 0 then estperccredicmsultentr - estperccredicmsultentr "
    "* gtbenefredaliqentrada / 100 else estperccredicmsultentr end as perccredicmsefet,\n"
    " coalesce(estperccredicmsefetultentr, gtperccredicmsbenef) as gtperccredicmsbenef,\n"
    " estvlcredpiscofinsultentr, estperccredpiscofinsultentr, estaprovcredipi,\n"
    " estvlcredipiultentr, estperccredipiultentr, estvlsiscomexultentr, estvlmarmercultentr,\n"
    " estvliiultentr, estvlcredpisultentr, estvlcredcofinsultentr, estvlicmsultentr,\n";
// … the fiscal entry's kinds of value, then these.
const char *const SelectPrecoFim = " cast('S' as varchar(1)) as atualizado,\n"
                                   " case when lplpcod > 0 then 1 else 0 end as ordem";

// The six columns the linked-book refresh reads again.
const QStringList &CamposVinculados()
{
    // The order is tied to the statement in QueryProAfterScroll: result column 0 there is the
    // book, and column i is entry i - 1 of this list, so column 1 is precovlvendaatual and column
    // 6 is precoperccom. Change both together, or values land in the wrong fields.
    static const QStringList campos{
        QStringLiteral("precovlvendaatual"), QStringLiteral("precovlvendafuturo"),
        QStringLiteral("precomargideal"),    QStringLiteral("precodesc"),
        QStringLiteral("precoaum"),          QStringLiteral("precoperccom")};
    return campos;
}

} // namespace

// Built on the first call and then kept, so the returned reference stays valid for as long as the
// program runs.
const QStringList &TFormPreco::CamposRastreados()
{
    static const QStringList campos = CamposRastreadosPrecos({}, true);
    return campos;
}

// The order of the steps matters. The datasets and their fields come first because the save
// object, the grids and the column titles use them; the layout creates the grids that MontaColunas
// fills and that the bulk commands receive. HabilitaConsulta comes near the end because it touches
// buttons, filters and datasets alike.
TFormPreco::TFormPreco(QWidget *parent)
    : TFormGradePrecos(parent, QStringLiteral("FormPreco"), QStringLiteral("Precificação"), 1100,
                       690)
{
    CriaDataSets();
    TColunasGravacaoPreco colunas;
    // The stock columns the save writes are chosen here and handed to the save object together
    // with the number of price decimals.
    colunas.Estoque = CamposEstoqueGravados(true);
    gravacao_ = std::make_unique<TGravacaoPreco>(*QueryPreco, colunas, casasPreco_);
    MontaLayout();
    MontaColunas();
    // Each bulk command supplies only the change for one row. The callback runs it through
    // PercorreLinhasProduto, so a command covers the rows QueryPreco shows at that moment, which
    // is the current product in its books.
    comandos_ = std::make_unique<TComandosLotePreco>(
        *DBGrid2, CamposAjustaveis(),
        [this](const TComandosLotePreco::TPasso &passo) { PercorreLinhasProduto(passo); });
    GridCustomizado6 = TGridCustomizado::Create(DBGrid6);
    LigaGradesPrecos();
    DBGrid6->OnKeyDown = {this, &TFormPreco::DBGrid6KeyDown};
    // Both grids share one title handler. It can tell them apart because it receives the clicked
    // column, and it changes the title of that column only.
    for (TDBGrid *grid : {DBGrid1, DBGrid2})
        grid->OnTitleClick = {this, &TFormPreco::DBGrid2TitleClick};
    Detalhado1->OnClick = {this, &TFormPreco::Detalhado1Click};
    ExibirDadosdaUltimaEntrada1->OnClick = {this, &TFormPreco::ExibirDadosdaUltimaEntrada1Click};
    HabilitaConsulta(true);
    tbAlterar->SetEnabled(false);
}

TFormPreco::~TFormPreco() = default;

void TFormPreco::CriaDataSets()
{
    QueryPro = new TQuery(&dbvux(), this);
    QueryPro->setObjectName(QStringLiteral("QueryPro"));
    QueryPro->AddField(QStringLiteral("procod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryPro->AddField(QStringLiteral("proref"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Ref"))
        .SetDisplayWidth(12);
    QueryPro->AddField(QStringLiteral("uvecodbar"), ftString, 0)
        .SetDisplayLabel(QStringLiteral("Cód.Barra (F6)"))
        .SetDisplayWidth(14);
    QueryPro->AddField(QStringLiteral("prodes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetDisplayWidth(40);
    QueryPro->AddField(QStringLiteral("uvedes"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Embalagem"))
        .SetDisplayWidth(14);
    QueryPro->AddField(QStringLiteral("proncm"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("NCM"))
        .SetDisplayWidth(10);
    QueryPro->AddField(QStringLiteral("marcasdes"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Marca"))
        .SetDisplayWidth(16);
    QueryPro->AddField(QStringLiteral("qtdetotal"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Est. Total"));
    // The grid never adds or removes products: attempts are refused silently.
    QueryPro->SetCachedUpdates(true);
    QueryPro->BeforeInsert = [](TDataSet &) { Abort(); };
    QueryPro->BeforeDelete = [](TDataSet &) { Abort(); };
    // This is the link between the two grids: each move to another product filters QueryPreco down
    // to that product.
    QueryPro->AfterScroll = {this, &TFormPreco::QueryProAfterScroll};
    // Takes effect only while QueryPro is filtered, which bbSelClick switches on when the value
    // filter is in use. It then hides products none of whose rows passed, so produtosComLinhas_
    // has to be filled before QueryPro is opened.
    QueryPro->OnFilterRecord = {this, [this](TDataSet &d, bool &aceita) {
                                    aceita = produtosComLinhas_.contains(
                                        d.FieldByName(QStringLiteral("procod")).AsInteger());
                                }};
    DsPro = new TDataSource(this);
    DsPro->setObjectName(QStringLiteral("DsPro"));
    DsPro->SetDataSet(QueryPro);
    DsPro->SetAutoEdit(false);

    // The fields are declared once from the table above and survive closing and reopening the
    // query, which is what lets QueryPrecoCalcFields keep pointers to them.
    for (const TCampoPreco &c : CamposPreco()) {
        TField &f = QueryPreco->AddField(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
        // The cell drawing writes numbers with the edit format.
        if (c.perc)
            f.SetDisplayFormat(FormatoPerc).SetEditFormat(FormatoPerc);
    }
    for (const char *nome : {"precovlvendafuturo", "precovlvendaatual"})
        QueryPreco->FieldByName(QString::fromLatin1(nome))
            .SetDisplayFormat(mascaraPreco_)
            .SetEditFormat(mascaraPreco_);
    // These eight have no column in the statement; QueryPrecoCalcFields fills them. A new one
    // needs an entry here and also in TCampoCalc and NomesCamposCalc.
    for (const char *nome : {"custoContabil", "percfederal", "pmz", "vlvendaideal", "margfuturo",
                             "margatual", "precofinalcomibs", "vlcredicms"}) {
        TField &f = QueryPreco->AddCalcField(QString::fromLatin1(nome), ftFloat);
        f.SetDisplayFormat(FormatoPerc).SetEditFormat(FormatoPerc);
    }
    // The loop above gave this field the percentage format like the others. It holds a price, so
    // the price mask replaces it and must be set after the loop.
    QueryPreco->FieldByName(QStringLiteral("vlvendaideal"))
        .SetDisplayFormat(mascaraPreco_)
        .SetEditFormat(mascaraPreco_);
    LimitaPercentualDesconto(QueryPreco->FieldByName(QStringLiteral("precodesc")));
    // Rows come by product: the product filter finds them without testing every row.
    QueryPreco->SetFilterKeyField(QStringLiteral("procod"));
}

void TFormPreco::MontaLayout()
{
    // The callback creates the two buttons particular to this screen. Their pointers are used
    // right after the call, so MontaBarraPrecos has to have run the callback by the time it
    // returns; tbAjuda comes back through the last argument in the same way.
    MontaBarraPrecos(
        QStringLiteral("PRECIFICAÇÃO [v23.12.04.01]"),
        [this] {
            bbCopiarLivro = AdicionaBotao(ToolBar1, QStringLiteral("bbCopiarLivro"),
                                          QStringLiteral("Copiar Livro"), QString(), 11);
            ToolButton1 = AdicionaBotao(ToolBar1, QStringLiteral("ToolButton1"),
                                        QStringLiteral("&Exportar"), QString(), 12);
        },
        &tbAjuda);
    // There is nothing to copy before a selection. HabilitaConsulta and bbSelClick enable the
    // button once QueryPro has products.
    bbCopiarLivro->SetEnabled(false);
    bbCopiarLivro->OnClick = {this, &TFormPreco::bbCopiarLivroClick};
    ToolButton1->OnClick = {this, &TFormPreco::ToolButton1Click};
    tbAjuda->OnClick = {this, &TFormPreco::tbAjudaClick};

    QVBoxLayout *layout = nullptr;
    // Gives two layouts: the returned one belongs to the pricing page and receives the grids,
    // while the one filled through the argument is kept for MontaSimulacaoERodape at the end.
    QVBoxLayout *precificacao = MontaPaginasPrecos(layout);
    gbProdutos = new TGroupBox(TabSheet2);
    gbProdutos->SetName(QStringLiteral("gbProdutos"));
    gbProdutos->SetCaption(QStringLiteral("Produtos"));
    auto *lp = new QVBoxLayout(gbProdutos);
    DBGrid6 = new TDBGrid(gbProdutos);
    DBGrid6->SetName(QStringLiteral("DBGrid6"));
    DBGrid6->SetDataSource(DsPro);
    DBGrid6->SetReadOnly(true);
    lp->addWidget(DBGrid6, 1);
    lbQtdeProd = new TLabel(QStringLiteral("0 produtos selecionados."), gbProdutos);
    lbQtdeProd->SetName(QStringLiteral("lbQtdeProd"));
    lp->addWidget(lbQtdeProd);
    precificacao->addWidget(gbProdutos, 2);

    gbPrecos = new TGroupBox(TabSheet2);
    gbPrecos->SetName(QStringLiteral("gbPrecos"));
    gbPrecos->SetCaption(QStringLiteral(
        "Tributação (Botão direito para mais detalhes) | Composição de Precificação (F2)"));
    auto *lg = new QHBoxLayout(gbPrecos);
    DBGrid1 = new TDBGrid(gbPrecos);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    // Both price grids use the same data source, so they share the current row: moving in the list
    // of books on the left moves the prices on the right too.
    DBGrid1->SetDataSource(DsPreco);
    DBGrid2 = new TDBGrid(gbPrecos);
    DBGrid2->SetName(QStringLiteral("DBGrid2"));
    DBGrid2->SetDataSource(DsPreco);
    // Stretch factors 1 and 3 give the books about a quarter of the width and the prices the rest.
    lg->addWidget(DBGrid1, 1);
    lg->addWidget(DBGrid2, 3);
    precificacao->addWidget(gbPrecos, 3);

    PopupMenu2 = new TPopupMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Detalhado1 = new TMenuItem(PopupMenu2);
    Detalhado1->setObjectName(QStringLiteral("Detalhado1"));
    Detalhado1->SetCaption(QStringLiteral("Exibir Imposto Detalhado"));
    PopupMenu2->Items()->Add(Detalhado1);
    ExibirDadosdaUltimaEntrada1 = new TMenuItem(PopupMenu2);
    ExibirDadosdaUltimaEntrada1->setObjectName(QStringLiteral("ExibirDadosdaUltimaEntrada1"));
    ExibirDadosdaUltimaEntrada1->SetCaption(QStringLiteral("Exibir Dados da Ultima Entrada"));
    PopupMenu2->Items()->Add(ExibirDadosdaUltimaEntrada1);
    DBGrid1->SetPopupMenu(PopupMenu2);
    DBGrid2->SetPopupMenu(PopupMenu2);

    ImageList1 = new TImageList(this);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));
    MontaImagensPreco(*ImageList1);
    // The numbers are positions in ImageList1. Image 2, the linked book, is the one
    // DesenhaCelulaLivros draws, so the legend and the cells have to keep the same positions.
    MontaLegendaPrecos(false, {{2, "Livro Vinculado"},
                               {0, "Preço Menor que o Preço ideal"},
                               {1, "Preço Maior que o Preço ideal"}});
    precificacao->addWidget(PanelLegenda);

    MontaSimulacaoERodape(precificacao, layout, 420);
    // The new panel is widened below as panel 1, which is right only as long as
    // MontaSimulacaoERodape has left exactly one panel before it.
    StatusBar1->Panels().Add().SetText(
        QStringLiteral("[CTRL + Tecla -> p/ todos produtos selecionados]"));
    StatusBar1->Panels()[1].SetWidth(300);
}

void TFormPreco::MontaColunas()
{
    // The arguments after the grid are the field, the title, whether the column is visible and
    // whether it is read-only, the same order as the members of TColunaGradePreco.
    const auto coluna = &TFormGradePrecos::ColunaPreco;
    DBGrid1->Columns().BeginUpdate();
    // The mark column's title holds the state of the mark-all click (" " at start).
    coluna(DBGrid1, "chk", QStringLiteral(" "), true, false)->SetWidth(20);
    coluna(DBGrid1, "lpcod", QStringLiteral("Cód.Livro"), true, true);
    coluna(DBGrid1, "lpdes", QStringLiteral("Livro de Preço"), true, true)->SetWidth(180);
    coluna(DBGrid1, "lpuf", QStringLiteral("UF"), true, true)->SetWidth(30);
    DBGrid1->Columns().EndUpdate();

    // The books' columns hidden, the last entry's, then the price columns.
    std::vector<TColunaGradePreco> colunas{
        {"chk", "", false, false},
        {"lpcod", "", false, true},
        {"lpdes", "", false, true},
        {"lpuf", "", false, true},
    };
    // Positions in DBGrid2 matter, because other methods address its columns by number. Those
    // numbers fit when ColunasUltimaEntrada() holds eight columns, taking 4 to 11 after the four
    // hidden ones. Then estcustocompra is 12, gtaliqefet 19, percfederal 22, emppercdespfixa 25,
    // precomargideal 27 and precovlvendafuturo 29. Inserting or moving a column means correcting
    // each of those uses.
    colunas.insert(colunas.end(), ColunasUltimaEntrada().begin(), ColunasUltimaEntrada().end());
    colunas.insert(colunas.end(),
                   {
                       {"estcustocompra", "Custo Compra", false, true},
                       {"vlcredicms", "Vl Cred. ICMS", false, true},
                       {"estvlcredpiscofinsultentr", "Vl. Cred PIS/COFINS", false, false},
                       {"custoContabil", "Custo Contábil", true, true},
                       {"precoperccom", "% Comissão", true, false},
                       {"lppercfrete", "% Frete", true, false},
                       {"precopercoutrasdespvenda", "Outras Desp. Ven", true, true},
                       {"gtaliqefet", "% ICMS", false, false},
                       {"cstpiscofins_aliq_pis", "% PIS", false, false},
                       {"cstpiscofins_aliq_cofins", "% COFINS", false, false},
                       {"percfederal", "% Outros Impostos", true, true},
                       {"emppercirpj", "%IRPJ", true, true},
                       {"empperccsll", "%CSLL", true, true},
                       {"emppercdespfixa", "% Desp. Fixa", true, false},
                       {"pmz", "PMZ", true, true},
                       {"precomargideal", "% Marg. Ideal", true, false},
                       {"vlvendaideal", "Preço Ideal", true, true},
                       {"precovlvendafuturo", "Preço Futuro", true, false},
                       {"margfuturo", "% Marg. Futuro", true, true},
                       {"precovlvendaatual", "Preço Atual", true, true},
                       {"margatual", "% Marg. Atual", true, true},
                       {"precodesc", "% Desc", true, false},
                       {"precoaum", "% Aum", true, false},
                       {"precopercncontr", "% Não Contr.", true, false},
                       {"atualizado", "atualizado", true, false},
                   });
    DBGrid2->Columns().BeginUpdate();
    // Titles are decoded as UTF-8 because they carry accents, while field names are plain ASCII.
    // The hidden columns with an empty title leave the display label of their field alone.
    for (const TColunaGradePreco &c : colunas) {
        coluna(DBGrid2, c.campo, QString::fromUtf8(c.titulo), c.visivel, c.somenteLeitura);
        // The fields answer by the titles the user reads (messages, column search).
        if (*c.titulo)
            QueryPreco->FieldByName(QString::fromLatin1(c.campo))
                .SetDisplayLabel(QString::fromUtf8(c.titulo));
    }
    DBGrid2->Columns().EndUpdate();
}

// Switches the whole screen between consulting and altering. The enabled state of tbGravar and
// tbAlterar is also how other methods learn the mode, so there is no separate flag to keep in
// step. Altering becomes possible only with an open price query.
void TFormPreco::HabilitaConsulta(bool consultando)
{
    tbAlterar->SetEnabled(consultando && QueryPreco->Active());
    tbGravar->SetEnabled(!consultando);
    bbSel->SetEnabled(consultando);
    bbCopiarLivro->SetEnabled(consultando && QueryPro->Active() && !QueryPro->IsEmpty());
    bbLimpar->SetEnabled(consultando);
    tbSair->SetEnabled(consultando);
    // Typing in a price cell puts the row into edit state only while altering.
    DsPreco->SetAutoEdit(!consultando);
    FrameFormPrecoFiltros1->HabilitarFiltros(consultando);
    // Runs after the buttons are set, because the row rules decide what is read-only from the
    // state of tbAlterar and tbGravar.
    if (QueryPreco->Active())
        QueryPrecoAfterScroll(*QueryPreco);
}

// The row rules are applied again after the inherited step, since which cells accept input depends
// on the mode as well as on the current row.
void TFormPreco::tbAlterarClick(QObject *sender)
{
    TFormGradePrecos::tbAlterarClick(sender);
    QueryPrecoAfterScroll(*QueryPreco);
}

// Saves the marked rows of all the products, not only those of the product in view. It remembers
// the position, walks the marked products by changing the filter on QueryPreco, hands each row
// still to be saved to GravaLinhasMarcadas, and puts filter and position back at the end. A
// refused confirmation leaves everything as it was.
void TFormPreco::tbGravarClick(QObject *)
{
    if (!ConfirmaGravacao())
        return;
    // Product and book are read before the walk changes the filter. The value 0 stands for an
    // empty dataset, and RestauraFiltroProduto then does not try to locate anything.
    const int produto =
        QueryPro->IsEmpty() ? 0 : QueryPro->FieldByName(QStringLiteral("procod")).AsInteger();
    const int livro =
        QueryPreco->IsEmpty() ? 0 : QueryPreco->FieldByName(QStringLiteral("lpcod")).AsInteger();
    // The next selection returns to this product, if it is still among those found.
    if (!QueryPreco->IsEmpty())
        UltimoProdutoSelecionado = QueryPreco->FieldByName(QStringLiteral("procod")).AsInteger();

    // Every marked row of the selection, whatever the value filter shows: the rows of the
    // products that have marked rows, product by product in the grid's order (the product
    // filter takes a product's rows directly, where a filter on the mark would read, and
    // compute, every row of the selection).
    const bool filtrandoValores = filtrandoValores_;
    // With the value filter left on, changed rows outside its range would be skipped and not
    // saved. The previous state is put back by the last callback below.
    filtrandoValores_ = false;
    // The set has no useful order. Sorting by code gives the order of the price statement, which
    // sorts by p.procod first.
    QList<int> produtos(produtosMarcados_.begin(), produtosMarcados_.end());
    std::sort(produtos.begin(), produtos.end());
    TField &atualizado = QueryPreco->FieldByName(QStringLiteral("atualizado"));
    // Walks only the marked products and, within them, only the rows whose atualizado is N. The
    // statement loads every row with S, so untouched books of a marked product are passed over.
    auto percorreMarcadas = [&](const std::function<void()> &passo) {
        for (int p : std::as_const(produtos)) {
            QueryPreco->SetFilter(QStringLiteral(" procod = ") + QString::number(p));
            QueryPreco->SetFiltered(true);
            for (QueryPreco->First(); !QueryPreco->Eof(); QueryPreco->Next())
                if (atualizado.AsString() == QLatin1String("N"))
                    passo();
        }
    };
    // Names the current row by product and book. It reads the dataset when called, so the row in
    // question must still be the current one at that moment.
    auto descricaoLinha = [this] {
        return QStringLiteral("Produto: ") +
               QueryPreco->FieldByName(QStringLiteral("prodes")).AsString() +
               QStringLiteral(" -  Livro: ") +
               QueryPreco->FieldByName(QStringLiteral("lpcod")).AsString() + QLatin1Char(' ') +
               QueryPreco->FieldByName(QStringLiteral("lpdes")).AsString();
    };
    GravaLinhasMarcadas(
        percorreMarcadas, descricaoLinha, [] { return QString(); },
        [&] {
            filtrandoValores_ = filtrandoValores;
            RestauraFiltroProduto(produto, livro);
        });
    // Reached only when the call above returns normally. If an exception leaves it, the products
    // stay marked and another save still visits them.
    produtosMarcados_.clear();
    if (DBGrid6->isVisible())
        DBGrid6->SetFocus();
}

// Shows one product again and returns to one of its books. With product 0 the filter matches
// nothing, because the price statement only brings codes above zero.
void TFormPreco::RestauraFiltroProduto(int produto, int livro)
{
    QueryPreco->SetFilter(QStringLiteral(" procod = ") + QString::number(produto));
    QueryPreco->SetFiltered(true);
    if (produto > 0)
        QueryPro->Locate(QStringLiteral("procod"), Variant(produto));
    // The book comes last: moving QueryPro runs QueryProAfterScroll, which sets the filter again
    // and may end on the first row, losing a book located earlier.
    if (livro > 0)
        QueryPreco->Locate(QStringLiteral("lpcod"), Variant(livro));
}

namespace {
// Runs a statement whose values are all bound by name.
void ExecutaParametrizado(const TSQLParametrizado &sql)
{
    // A query of its own, alive only for this call, so the state of the two queries behind the
    // grids is not disturbed.
    TQuery comando(&dbvux());
    comando.SQL().SetText(sql.Texto());
    sql.AtribuiParametros(comando);
    comando.ExecSQL();
}

} // namespace

// Gives up all unsaved changes, including those of products not in view, and goes back to
// consulting on the same product and book.
void TFormPreco::Desiste()
{
    // A row still being edited has not been posted, so it is cancelled separately before the
    // pending changes of the dataset are undone.
    if (QueryPreco->State() == dsEdit)
        QueryPreco->Cancel();
    const int produto =
        QueryPro->IsEmpty() ? 0 : QueryPro->FieldByName(QStringLiteral("procod")).AsInteger();
    const int livro =
        QueryPreco->IsEmpty() ? 0 : QueryPreco->FieldByName(QStringLiteral("lpcod")).AsInteger();
    // Every unsaved change goes back to the values loaded (or last saved), marks included.
    QueryPreco->DisableControls();
    QueryPreco->CancelUpdates();
    // No row is waiting to be saved any more. Products left here would be walked for nothing by
    // the next save.
    produtosMarcados_.clear();
    RestauraFiltroProduto(produto, livro);
    QueryPreco->EnableControls();
    HabilitaConsulta(true);
}

// The checks go from general to particular: Ctrl on its own, the keys common to the price grids,
// the keys valid in both modes, and last the commands that need the altering mode. A handled key
// is set to 0 so that the control with the focus does not act on it as well.
void TFormPreco::FormKeyDown(QObject *, int &key, TShiftState shift)
{
    // Read at every key: the item dialog F2 opens follows the company's setting as it is now.
    const int formulario =
        RetornaValorSQL(QStringLiteral("select confformpreco from conf where confempparcod =:0"),
                        Variant(Sessao.CodigoEmpresa))
            .AsInteger();
    const bool alterando = tbGravar->Enabled();
    const bool ctrl = shift.testFlag(ssCtrl);
    // Only records that Ctrl went down. The flag stays set until one of F7, F8, F9 or F11 uses it
    // while altering, and those keys also accept Ctrl from the shift state.
    if (key == VK_CONTROL) {
        TeclaCtrlPressionada = true;
        return;
    }
    if (TeclaGradePrecos(key))
        return;
    switch (key) {
    case VK_F2:
        key = 0;
        // The setting picks one of three item dialogs. Another value opens none, although the key
        // still counts as handled.
        switch (formulario) {
        case 0:
            AbrePrecoItemAnterior();
            break;
        case 1:
            AbrePrecoItem();
            break;
        case 2:
            AbrePrecoItemDRE();
            break;
        default:
            break;
        }
        return;
    case VK_F6:
        key = 0;
        LocalizaProdutoPorCodigoBarras();
        return;
    default:
        break;
    }
    // Ctrl+P opens AbrePrecoItem whatever the company's setting, unlike F2.
    if (key == 'P' && ctrl) {
        key = 0;
        AbrePrecoItem();
        return;
    }
    if (!alterando)
        return;
    // F7 to F11 read the Ctrl flag and clear it, whether the command runs or not.
    const bool todos = TeclaCtrlPressionada || ctrl;
    switch (key) {
    case VK_F3:
    case VK_F4: {
        // Read before key is cleared on the next line; the other way round F3 would act like F4.
        const bool marcar = key == VK_F3;
        key = 0;
        // Here the scope comes from the shift state alone, so the stored Ctrl flag is neither used
        // nor cleared.
        MarcaTodos(marcar, ctrl);
        break;
    }
    case VK_F7:
        key = 0;
        TeclaCtrlPressionada = false;
        AtribuiPrecoSugeridoFuturo(todos);
        break;
    case VK_F8:
        key = 0;
        TeclaCtrlPressionada = false;
        // With Ctrl the command goes straight to the database for the whole selection; without it,
        // only through the rows of the product in view.
        if (todos)
            AtribuiPrecoFuturoAtualInstantaneo();
        else
            AtribuiPrecoFuturoAtual();
        break;
    case VK_F9:
        key = 0;
        TeclaCtrlPressionada = false;
        // The key has been consumed and the flag cleared by now, so pressing it on another column
        // does nothing more. The same holds for F11 below.
        if (ColunaAjustavel()) {
            if (todos)
                AtribuiMesmoValorInstantaneo();
            else
                AtribuiMesmoValor();
        }
        break;
    case VK_F11:
        key = 0;
        TeclaCtrlPressionada = false;
        if (ColunaAjustavel()) {
            if (todos)
                AjustaPercentualInstantaneo();
            else
                AjustaPercentual();
        }
        break;
    default:
        break;
    }
}

// The shared handling runs first. If it takes the key it leaves 0, and SaiDosLivros then receives
// a key that means nothing.
void TFormPreco::DBGrid1KeyDown(QObject *sender, int &key, TShiftState shift)
{
    DBGrid2KeyDown(sender, key, shift);
    SaiDosLivros(key);
}

// F5 moves the focus to the products grid, and DBGrid6KeyDown brings it back to DBGrid2, so the
// same key goes to and fro.
void TFormPreco::DBGrid2KeyDown(QObject *, int &key, TShiftState)
{
    if (key == VK_F5) {
        key = 0;
        DBGrid6->SetFocus();
        return;
    }
    SaiDosPrecos(key, true);
}

void TFormPreco::DBGrid6KeyDown(QObject *, int &key, TShiftState)
{
    if (key != VK_F5)
        return;
    key = 0;
    DBGrid2->SetFocus();
}

// RecusaSinalNegativo has the first word; only a key it did not refuse goes on to the numeric
// filter.
void TFormPreco::DBGrid2KeyPress(QObject *, QChar &key)
{
    if (!RecusaSinalNegativo(key))
        FiltraTeclaNumerica(key);
}

void TFormPreco::DBGrid2TitleClick(TColumn *coluna)
{
    if (!TituloDaMarca(coluna))
        return;
    // The caption itself holds the state: X means the last click marked the rows, so this one
    // clears them. Any other caption, a blank or an empty one included, leads to marking.
    const QString marca =
        coluna->Title().Caption() == QLatin1String("X") ? QStringLiteral(" ") : QStringLiteral("X");
    coluna->Title().SetCaption(marca);
    // Covers the rows of the product in view only. Marking the whole selection goes through
    // MarcaTodos, with its password question.
    MarcaTodosLinhas(marca);
}

void TFormPreco::LocalizaProdutoPorCodigoBarras()
{
    // The products grid searches the column its title names for F6, the barcode.
    for (int i = 0; i < DBGrid6->Columns().Count(); ++i) {
        TColumn *coluna = DBGrid6->Columns()[i];
        // The column is looked up by field name rather than position, so rearranging the products
        // grid does not break the key.
        if (coluna->FieldName().compare(QStringLiteral("uvecodbar"), Qt::CaseInsensitive) == 0) {
            LocalizaPorColuna(coluna);
            break;
        }
    }
    if (!QueryPreco->Active())
        return;
    if (DBGrid2->isVisible())
        DBGrid2->SetFocus();
    // Column 25 is emppercdespfixa, titled "% Desp. Fixa", by the positions explained in
    // MontaColunas. The focus lands there once the product has been searched.
    DBGrid2->SetSelectedIndex(25);
}

// ---- cell drawing and column toggles

bool TFormPreco::DesenhaCelulaLivros(TDBGrid *grid, const QRect &rect, TColor cor,
                                     TGridDrawState estado, TColumn *coluna)
{
    // Only the book code cell of a linked book, one whose lplpcod is above zero, gets the image.
    // The result tells the caller whether the cell was drawn here.
    if (QueryPreco->FieldByName(QStringLiteral("lplpcod")).AsInteger() <= 0 ||
        coluna->FieldName() != QLatin1String("lpcod"))
        return false;
    DesenhaImagemCelulaPreco(grid, this, ImageList1->Pixmap(2), rect, cor, estado, coluna);
    return true;
}

// Swaps the combined tax column for its parts. Column 22 is percfederal, and 19 to 21 are the
// ICMS, PIS and COFINS rates. At the start 22 is visible, so the first click hides it, shows the
// three rates and changes the menu text to "Ocultar".
void TFormPreco::Detalhado1Click(QObject *)
{
    TDBGridColumns &colunas = DBGrid2->Columns();
    const bool v = colunas[22]->Visible();
    colunas[22]->SetVisible(!v);
    for (int i : {19, 20, 21})
        colunas[i]->SetVisible(v);
    Detalhado1->SetCaption((v ? QStringLiteral("Ocultar") : QStringLiteral("Exibir")) +
                           QStringLiteral(" Imposto Detalhado"));
}

// Column 4 stands for the state of the whole group. The range 4 to 14 takes in the last entry's
// columns and also the purchase cost, the ICMS credit and the PIS/COFINS credit, which are 12 to
// 14; custoContabil at 15 stays visible.
void TFormPreco::ExibirDadosdaUltimaEntrada1Click(QObject *)
{
    TDBGridColumns &colunas = DBGrid2->Columns();
    const bool v = colunas[4]->Visible();
    for (int i = 4; i <= 14; ++i)
        colunas[i]->SetVisible(!v);
    ExibirDadosdaUltimaEntrada1->SetCaption(
        (v ? QStringLiteral("Exibir") : QStringLiteral("Ocultar")) +
        QStringLiteral(" dados da última Entrada"));
}

// The frame every bulk command runs in: each row that passes the current filter is edited, changed
// by passo and posted. EmLote keeps the simulation from being refreshed at each row. It ends on
// the first row, not on the row that was current before.
void TFormPreco::PercorreLinhasProduto(const std::function<void(TDataSet &)> &passo)
{
    // Keeps what the user was typing: the half-edited row is posted before the walk moves away
    // from it.
    if (QueryPreco->State() == dsEdit)
        QueryPreco->Post();
    // The earlier value is restored, not simply false, so a run inside a larger batch does not end
    // that batch. The destructor below does it also when passo throws.
    const bool emLote = EmLote;
    EmLote = true;
    struct TRestaura
    {
        bool &v;
        bool antes;
        ~TRestaura() { v = antes; }
    } restaura{EmLote, emLote};
    QueryPreco->DisableControls();
    try {
        for (QueryPreco->First(); !QueryPreco->Eof(); QueryPreco->Next()) {
            QueryPreco->Edit();
            passo(*QueryPreco);
            QueryPreco->Post();
        }
    } catch (...) {
        // Only the failing row is undone. Rows posted before it keep their change, still unsaved,
        // and can be taken back with Desiste.
        if (QueryPreco->State() == dsEdit)
            QueryPreco->Cancel();
        // Has to happen before the exception goes on, or the grids would stay frozen.
        QueryPreco->EnableControls();
        throw;
    }
    QueryPreco->First();
    QueryPreco->EnableControls();
}

// Repeats a step for each product QueryPro shows. Each move runs QueryProAfterScroll, which
// filters QueryPreco to the new product, so passo can work on the rows in view just as it does for
// a single product. Ends on the first product.
void TFormPreco::PercorreProdutos(const std::function<void()> &passo)
{
    ProgressBar1->SetMin(0);
    ProgressBar1->SetMax(QueryPro->RecordCount());
    ProgressBar1->SetPosition(0);
    PanelProgress->SetVisible(true);
    struct TEsconde
    {
        TPanel *p;
        // Hides the progress panel on every way out, including a step that throws.
        ~TEsconde() { p->SetVisible(false); }
    } esconde{PanelProgress};
    for (QueryPro->First(); !QueryPro->Eof(); QueryPro->Next()) {
        lbPro->SetCaption(QueryPro->FieldByName(QStringLiteral("prodes")).AsString());
        ProgressBar1->SetPosition(ProgressBar1->Position() + 1);
        // Lets the caption and the bar repaint during the loop, which would otherwise hold the
        // interface until the last product. Other waiting events are handled here too, between one
        // product and the next.
        Application().ProcessMessages();
        passo();
    }
    QueryPro->First();
}

void TFormPreco::MarcaTodosLinhas(const QString &marca)
{
    comandos_->MarcaTodosLinhas(marca);
}

void TFormPreco::MarcaTodos(bool marcar, bool todosProdutos)
{
    const QString marca = marcar ? QStringLiteral("X") : QStringLiteral(" ");
    if (!todosProdutos) {
        MarcaTodosLinhas(marca);
        return;
    }
    if (ConfirmaAcaoComSenha(
            QStringLiteral("Tem certeza que deseja ") +
            (marcar ? QStringLiteral("marcar") : QStringLiteral("desmarcar")) +
            QStringLiteral(" todos os produtos selecionados em todos os livros?")) != 6)
        return;
    PercorreProdutos([this, &marca] { MarcaTodosLinhas(marca); });
}

void TFormPreco::AtribuiPrecoSugeridoFuturoLinhas()
{
    comandos_->AtribuiPrecoSugeridoFuturoLinhas();
}

// The general question comes first in both cases. The wider scope adds the password question, and
// then repeats for each product the same step used for one.
void TFormPreco::AtribuiPrecoSugeridoFuturo(bool todosProdutos)
{
    if (!TComandosLotePreco::ConfirmaPrecoSugeridoFuturo())
        return;
    if (!todosProdutos) {
        AtribuiPrecoSugeridoFuturoLinhas();
        return;
    }
    if (ConfirmaAcaoComSenha(QStringLiteral("Tem certeza que deseja atribuir o Preço Sugerido ao "
                                            "Preço Futuro para todos os produtos e livros "
                                            "selecionados?")) != 6)
        return;
    PercorreProdutos([this] { AtribuiPrecoSugeridoFuturoLinhas(); });
}

namespace {
// The first question of every instantaneous command.
bool ConfirmaInstantaneo(bool campo)
{
    // The parameter only changes the wording, adding "desse campo" when a single chosen column is
    // updated. Unsaved edits are lost because the selection is loaded again afterwards, hence the
    // warning in the text.
    return MostraMensagem(
               QStringLiteral("Deseja fazer a atualização ") +
                   (campo ? QStringLiteral("desse campo ") : QString()) +
                   QStringLiteral("de forma instantânea?(Qualquer alteração não salva será "
                                  "perdida)\r\nDesse modo o processo é mais rápido."),
               MENS_CONFIRMACAO) == 6;
}
} // namespace

void TFormPreco::AtribuiPrecoFuturoAtualLinhas()
{
    comandos_->AtribuiPrecoFuturoAtualLinhas();
}

// Copies future to current price with one statement instead of walking the rows. The questions run
// in order and the first refusal stops the command before anything is written.
void TFormPreco::AtribuiPrecoFuturoAtualInstantaneo()
{
    if (!ConfirmaInstantaneo(false) || !TComandosLotePreco::ConfirmaPrecoFuturoAtual())
        return;
    if (ConfirmaAcaoComSenha(QStringLiteral("Tem certeza que deseja atribuir o Preço futuro ao "
                                            "Preço Atual para todos os produtos e livros "
                                            "selecionados?")) != 6)
        return;
    TSQLParametrizado sql;
    // Incomplete on purpose: there is no where clause yet, and on its own it would touch the whole
    // table. SQLAtualizacaoSelecao adds the audit columns and the restriction to the selected
    // rows.
    sql.Add(QStringLiteral("update preco set precovlvendaatual = precovlvendafuturo"));
    AtualizaSelecao(sql);
}

TSQLParametrizado TFormPreco::SQLAtualizacaoSelecao(const TSQLParametrizado &atribuicao) const
{
    // Works on a copy, so the caller's assignment stays unchanged. What is appended starts with a
    // comma and continues the set list, so the assignment has to end inside that list.
    TSQLParametrizado sql = atribuicao;
    // The audit columns of a row saved by the screen, so the price-change date finds it.
    sql.Add(QStringLiteral(", precoaltusuparcod = ") +
            sql.Parametro(QStringLiteral("inst_usuario"), Variant(Sessao.CodigoUsuario)) +
            QStringLiteral(", precoalthorario = ") +
            sql.Parametro(QStringLiteral("inst_horario"), Variant(DataHoraServidor())) +
            QStringLiteral(", acao = ") +
            sql.Parametro(QStringLiteral("inst_acao"),
                          Variant(QStringLiteral("ALTERAÇÃO DE PRECO NA TELA DE PRECIFICAÇÃO"))));
    // The filter's text refers to its parameters by name, so the values are copied under the same
    // names. The prefixes inst_ and fps_ keep them apart from those of the assignment.
    for (const auto &[nome, valor] : FiltroPrecosSelecionados.Parametros)
        sql.Parametro(nome, valor);
    // The where clause goes last, since no further column can be assigned after it.
    sql.Linhas.append(FiltroPrecosSelecionados.Linhas);
    return sql;
}

// Writes, returns to consulting and selects again, so that the grids show what the database now
// holds. If the statement throws, the two later steps do not run and the rows on the screen stay
// as they were.
void TFormPreco::AtualizaSelecao(const TSQLParametrizado &atribuicao)
{
    ExecutaParametrizado(SQLAtualizacaoSelecao(atribuicao));
    HabilitaConsulta(true);
    bbSelClick(bbSel);
}

// The columns that F9 and F11 may change. Their names go into the text of the instantaneous
// updates, so each one has to be a real column of preco, not a calculated field or a column of
// another table.
const QStringList &TFormPreco::CamposAjustaveis()
{
    static const QStringList campos{
        QStringLiteral("precoperccom"),       QStringLiteral("precomargideal"),
        QStringLiteral("precovlvendafuturo"), QStringLiteral("precovlvendaatual"),
        QStringLiteral("precodesc"),          QStringLiteral("precoaum"),
        QStringLiteral("precopercncontr")};
    return campos;
}

void TFormPreco::AtribuiMesmoValorLinhas(TField &campo, double valor)
{
    comandos_->AtribuiMesmoValorLinhas(campo, valor);
}

// Order of the steps: the warning, the column and value, then the password. A null field from
// LeMesmoValor means there is nothing to apply, and the password is not asked for.
void TFormPreco::AtribuiMesmoValorInstantaneo()
{
    if (!ConfirmaInstantaneo(true))
        return;
    double valor = 0;
    TField *campo = comandos_->LeMesmoValor(valor);
    if (!campo || ConfirmaAcaoComSenha(QStringLiteral("Tem certeza que deseja aplicar mesmo "
                                                      "valor para todos os produtos e livros "
                                                      "selecionados?")) != 6)
        return;
    // The column is one of the fixed price columns; only the value comes from the user.
    TSQLParametrizado sql;
    // A column name cannot be a bound parameter, so it is joined into the text while the value is
    // bound.
    sql.Add(QStringLiteral("update preco set ") + campo->FieldName() + QStringLiteral(" = ") +
            sql.Parametro(QStringLiteral("inst_valor"), Variant(valor)));
    AtualizaSelecao(sql);
}

void TFormPreco::AjustaPercentualLinhas(TField &campo, double percentual)
{
    comandos_->AjustaPercentualLinhas(campo, percentual);
}

// Raises or lowers the current column by a percentage directly in the database, each row starting
// from its own saved value and not from an unsaved edit on the screen.
void TFormPreco::AjustaPercentualInstantaneo()
{
    if (!ConfirmaInstantaneo(true))
        return;
    double percentual = 0;
    TField *campo = comandos_->LePercentualAjuste(percentual);
    if (!campo || ConfirmaAcaoComSenha(QStringLiteral("Tem certeza que deseja aplicar ") +
                                       FormatFloat(QStringLiteral("#,##0.00"), percentual) +
                                       QStringLiteral(" à todos os produtos filtrados?")) != 6)
        return;
    const QString f = campo->FieldName();
    TSQLParametrizado sql;
    // Gives f + f * p / 100. With 10, a price of 50.00 becomes 55.00; with -10 it becomes 45.00. A
    // null column stays null, as SQL arithmetic on null gives null.
    sql.Add(QStringLiteral("update preco set ") + f + QStringLiteral(" = ") + f +
            QStringLiteral(" + (") + f + QStringLiteral(" * ") +
            sql.Parametro(QStringLiteral("inst_perc"), Variant(percentual)) +
            QStringLiteral(" / 100)"));
    AtualizaSelecao(sql);
}

void TFormPreco::tbAjudaClick(QObject *)
{
    AbreAjuda(108);
}

// ---- calculated columns and row rules

// The fields the calculation reads and writes, resolved once (the fields are declared, so
// they live as long as the query): a row is computed for every row fetched or changed.
namespace {
// Positions in camposCalc_, one for each name in NomesCamposCalc. The two lists are matched by
// order alone, so an entry added to one needs the same place in the other; otherwise every later
// field is read from or written to its neighbour.
enum TCampoCalc {
    cEstVlCredICMS,
    cEstVlNF,
    cGtPercCredBenef,
    cEstVlCredPisCofins,
    cEstVlCredIPI,
    cEstVlIPI,
    cEstVlFrete,
    cEstVlOutros,
    cEstVlOutrosForn,
    cEstVlDesc,
    cEstVlST,
    cEstAprovICMS,
    cEmpAprovPisCofins,
    cEstAprovIPI,
    // The sale's inputs read alike (TVendaGrade).
    cVenda,
    // The sale's inputs take gvQtde places in a row. cVenda is 14, after the fourteen cost fields,
    // so this one is 14 + gvQtde and follows any change to that block.
    cIPI = cVenda + gvQtde,
    cIndiceST,
    // The rates read alike (TImpostoGrade), then the screen's own.
    cImpostos,
    // Likewise leaves room for the igQtde rates that start at cImpostos.
    cMargIdeal = cImpostos + igQtde,
    cFuturo,
    cAtual,
    cCustoContabil,
    cVlCredICMS,
    cPercFederal,
    cPMZ,
    cIdeal,
    cFinalIBS,
    cMargFuturo,
    cMargAtual,
    cQtdeCamposCalc
};
// Their fields, in that order.
const std::vector<const char *> &NomesCamposCalc()
{
    static const std::vector<const char *> nomes = [] {
        std::vector<const char *> n{
            "estvlcredicmsultentr",      "estvlnfultentr",      "gtperccredicmsbenef",
            "estvlcredpiscofinsultentr", "estvlcredipiultentr", "estvlipiultentr",
            "estvlfreteultentr",         "estvloutrosultentr",  "estvloutrosdespfornultentr",
            "estvldescultentr",          "estvlstultentr",      "estaprovcredicms",
            "empaprovcredpiscofins",     "estaprovcredipi",
        };
        // Each of the two shared name arrays must hold as many names as its count in the
        // enumeration, gvQtde here and igQtde below, or the positions after it shift.
        n.insert(n.end(), std::begin(NomesVendaGrade), std::end(NomesVendaGrade));
        n.insert(n.end(), {"estaliqipi", "indicest"});
        n.insert(n.end(), std::begin(NomesImpostosGrade), std::end(NomesImpostosGrade));
        n.insert(n.end(), {"precomargideal", "precovlvendafuturo", "precovlvendaatual",
                           "custoContabil", "vlcredicms", "percfederal", "pmz", "vlvendaideal",
                           "precofinalcomibs", "margfuturo", "margatual"});
        return n;
    }();
    return nomes;
}
} // namespace

// Computes a row in two stages: the last entry's values give the accounting cost, and that cost
// with the sale's percentages and taxes gives PMZ, ideal price and margins. It reads only fields
// of the same row, so it does not depend on other rows having been computed.
void TFormPreco::QueryPrecoCalcFields(TDataSet &d)
{
    // Looks the fields up by name on the first row only. Every later row uses the kept pointers,
    // which avoids dozens of name searches per row.
    if (camposCalc_.empty())
        for (const char *nome : NomesCamposCalc())
            camposCalc_.push_back(&d.FieldByName(QString::fromLatin1(nome)));
    const std::vector<TField *> &c = camposCalc_;
    auto v = [&c](TCampoCalc i) { return c[i]->AsFloat(); };
    // Only S counts as yes; N, an empty text or a null all switch the credit off.
    auto sim = [&c](TCampoCalc i) { return c[i]->AsString() == QLatin1String("S"); };
    TPoliticaCusto custo(0, 0);
    custo.SetVlCredICMS(v(cEstVlCredICMS));
    // A percentage of the invoice value: 200.00 with a benefit of 5 gives a credit of 10.00.
    custo.SetVlCredICMSEfet(v(cEstVlNF) * v(cGtPercCredBenef) / 100);
    custo.SetVlCredPisCofins(v(cEstVlCredPisCofins));
    custo.SetVlCredIPI(v(cEstVlCredIPI));
    custo.VlMercadoria = v(cEstVlNF);
    custo.VlIPI = v(cEstVlIPI);
    custo.VlFrete = v(cEstVlFrete);
    custo.VlOutrasDesp = v(cEstVlOutros);
    custo.VlOutrasDespForn = v(cEstVlOutrosForn);
    custo.VlDesconto = v(cEstVlDesc);
    custo.VlST = v(cEstVlST);
    custo.SetAproveitaCredICMS(sim(cEstAprovICMS));
    custo.SetAproveitaCredPisCofins(sim(cEmpAprovPisCofins));
    custo.SetAproveitaCredIPI(sim(cEstAprovIPI));
    // Taken once all the inputs are set, then used both for the cell and as the starting cost of
    // the price policy below.
    const double custoContabil = custo.CustoContabil();
    c[cCustoContabil]->SetAsFloat(custoContabil);
    // The ICMS credit the cost deducts ("Vl Cred. ICMS").
    c[cVlCredICMS]->SetAsFloat(
        custo.Contabil().AproveitaCredICMS ? custo.Contabil().CredICMSDeduzido() : 0);

    TPoliticaPreco preco;
    preco.VlCustoContabil = custoContabil;
    TDespesasVenda &despesas = preco.DespesasVenda();
    TImpostos &impostos = preco.Impostos();
    // The shared reader asks for its inputs by their position in the block, 0 to gvQtde - 1, and
    // the callback shifts that by cVenda to reach the field. LeImpostosGrade works the same way
    // from cImpostos.
    LeVendaGrade(despesas, impostos, [&c](int i) { return c[cVenda + i]->AsFloat(); });
    impostos.PercIPIVenda = v(cIPI);
    impostos.IndiceST = v(cIndiceST);
    LeImpostosGrade(impostos, preco.Previsao(),
                    [&c](int i) { return c[cImpostos + i]->AsFloat(); });
    preco.PercMargemIdeal = v(cMargIdeal);
    preco.VlPrecoFuturo = v(cFuturo);
    preco.VlPrecoAtual = v(cAtual);

    c[cPercFederal]->SetAsFloat(impostos.PercPisCofins());
    // A row whose percentages reach 100 % has no PMZ nor ideal price: those cells stay empty
    // instead of stopping the whole grid.
    try {
        // The three are tried in sequence. When one throws, those after it are left out, but a
        // value already set before it remains.
        c[cPMZ]->SetAsFloat(preco.VlPMZ());
        c[cIdeal]->SetAsFloat(preco.VlPrecoIdealMG());
        c[cFinalIBS]->SetAsFloat(preco.VlPrecoFinalIdeal());
    } catch (const EDivisaoPrecoPorZero &) {
    }
    // Outside the try, so the margins of the existing prices are worked out even for a row that
    // has no ideal price.
    c[cMargFuturo]->SetAsFloat(preco.PercMargemFuturo());
    c[cMargAtual]->SetAsFloat(preco.PercMargemAtual());
}

// Applies the rules of the current row: what may be typed, and the simulation panel. Returns at
// once during an internal walk over the rows, when the stops on the way mean nothing to the user.
void TFormPreco::QueryPrecoAfterScroll(TDataSet &d)
{
    if (percorrendo_)
        return;
    // Being able to start altering, or not being able to save, both count as consulting, so the
    // grids stay locked while the buttons are between the two modes.
    const bool consultando = tbAlterar->Enabled() || !tbGravar->Enabled();
    const bool vinculado = d.FieldByName(QStringLiteral("lplpcod")).AsInteger() > 0;
    // Columns 27 and 29 are the ideal margin and the future price. In a linked book they follow
    // the base book, so they are locked there even while altering.
    DBGrid2->Columns()[27]->SetReadOnly(consultando || vinculado);
    DBGrid2->Columns()[29]->SetReadOnly(consultando || vinculado);
    // A row without a tax group, tem_trib equal to N, locks the whole price grid. DBGrid1 is
    // locked only by the mode, so its mark can still be changed.
    DBGrid2->SetReadOnly(consultando || d.FieldByName(QStringLiteral("tem_trib")).AsString() ==
                                            QLatin1String("N"));
    DBGrid1->SetReadOnly(consultando);
    if (!EmLote)
        AtualizaSimulacao();
}

void TFormPreco::MarcaLinha(TDataSet &d)
{
    // Keeps each product once, however many of its books change. tbGravarClick visits only these
    // products, so a changed row whose product is not here would not be saved.
    produtosMarcados_.insert(d.FieldByName(QStringLiteral("procod")).AsInteger());
}

// ---- selection

QString TFormPreco::FiltroDataPreco(TSQLParametrizado &sql) const
{
    // The condition starts with " and", so it can only follow an existing where. It is empty when
    // the date filter is off. Both statements use it, and in each the column names resolve to that
    // statement's own price dates.
    const TFrameFormPrecoFiltros &f = *FrameFormPrecoFiltros1;
    if (f.checkUltAltPreco->Checked() || f.cbAlteracaoPreco->ItemIndex() != 0)
        return QString();
    // A price row that was never changed counts by its creation date. The cast to date drops the
    // time, so a change made at 17:40 on the last day is still inside the range.
    return QStringLiteral(
               " and cast(coalesce(precoalthorario, precocadhorario) as date) between ") +
           sql.Parametro(QStringLiteral("dtipreco"), Variant(f.DTI_Preco->Date())) +
           QStringLiteral(" and ") +
           sql.Parametro(QStringLiteral("dtfpreco"), Variant(f.DTF_Preco->Date()));
}

// Builds the list of products the filter finds, one row each. The text serves twice: as the
// statement of QueryPro and, inside MontaSQLPreco, as the source of the products to be priced.
// That keeps the two grids on the same products.
void TFormPreco::MontaSQLProduto(TSQLParametrizado &sql, bool comPrecodisp) const
{
    const TFrameFormPrecoFiltros &f = *FrameFormPrecoFiltros1;
    // Text that is not a whole number, such as 12a, is bound as null. The comparison is then true
    // for no row, so the result is empty instead of unfiltered.
    auto codigo = [&sql](const TEdit *edit, const char *nome) {
        bool ok = false;
        const int valor = edit->Text().trimmed().toInt(&ok);
        return sql.Parametro(QString::fromLatin1(nome), ok ? Variant(valor) : Variant::Null());
    };
    // Binds a list of codes as one array parameter, so the statement has the same shape whether
    // one code or fifty are chosen.
    auto lista = [&sql](QWidget *edit, QWidget *editLista, const char *nome) {
        return QStringLiteral("any(cast(") +
               sql.Parametro(QString::fromLatin1(nome),
                             Variant(ArrayInteiros(RetornaCodigosFiltro(edit, editLista, false)))) +
               QStringLiteral(" as integer[]))");
    };
    // Decides two things: the supplier restriction inside the joined subquery and the matching
    // condition in the where. The second is what drops products without that supplier, since a
    // left join alone would keep them.
    const bool temForn = !f.EditForn->Text().trimmed().isEmpty();
    // The total stock is that of the company in session, even when the filter lists other
    // companies.
    sql.Add(QStringLiteral("select procod,proref,prodes,uvedes,proncm,marcasdes,uvecodbar,"
                           "(select sum(estqtde) from est where estempparcod = ") +
            sql.Parametro(QStringLiteral("empresa"), Variant(Sessao.CodigoEmpresa)) +
            QStringLiteral(" and estprocod = procod) as qtdetotal"));
    // The price dates are in this list so that the outer level can filter by them. A product whose
    // books have three different dates therefore gives three rows here, and the outer group by
    // turns them back into one.
    sql.Add(QStringLiteral("from (select distinct procod,proref,prodes,uvedes,proncm,marcasdes,"
                           "uvecodbar,p1.precoalthorario,p1.precocadhorario"));
    sql.Add(QStringLiteral(" from pro"));
    sql.Add(QStringLiteral(" join marcas on marcascod = promarcascod"));
    sql.Add(QStringLiteral(" join uve on uveprocod = procod and uvetipo = 'P'"));
    sql.Add(
        QStringLiteral(" join est on estprocod = procod and coalesce(estforalinha,'N') <> 'S'"));
    sql.Add(QStringLiteral(" join emp on empparcod = estempparcod"));
    sql.Add(QStringLiteral(" join par on parcod = empparcod"));
    sql.Add(QStringLiteral(" join mun on muncod = parmuncod"));
    sql.Add(QStringLiteral(" join regtrib on regtribcod = empregtribcod"));
    sql.Add(QStringLiteral(" join cstpiscofins on cstpiscofinscod = estcstpiscofinscod and "
                           "cstpiscofins_regtribcod = empregtribcod"));
    // A left join, so that products without any price row are still listed and can receive their
    // first price.
    sql.Add(QStringLiteral(" left join preco p1 on p1.precoprocod = procod"));
    sql.Add(QStringLiteral(" left join lp on lpcod = p1.precolpcod and lpempparcod = empparcod"));
    sql.Add(QStringLiteral(" left join (select distinct fpeempparcod,fpeforparcod,fpeprocod from "
                           "fpe where 1 = 1") +
            (temForn ? QStringLiteral(" and fpeforparcod = ") + codigo(f.EditForn, "forn")
                     : QString()) +
            QStringLiteral(") as f on f.fpeprocod = procod and f.fpeempparcod = estempparcod"));
    sql.Add(QStringLiteral(" where 1 = 1"));
    if (temForn)
        sql.Add(QStringLiteral(" and f.fpeforparcod = ") + codigo(f.EditForn, "forn"));
    if (!f.EditProCod->Text().trimmed().isEmpty())
        sql.Add(QStringLiteral(" and procod = ") + lista(f.EditProCod, f.EditProDes, "pros"));
    if (!f.EditFamCod->Text().trimmed().isEmpty())
        sql.Add(QStringLiteral(" and profamcod = ") + codigo(f.EditFamCod, "fam"));
    if (!f.EditScatCod->Text().trimmed().isEmpty())
        sql.Add(QStringLiteral(" and proscatcod = ") + codigo(f.EditScatCod, "scat"));
    if (!f.EditCatCod->Text().trimmed().isEmpty())
        sql.Add(QStringLiteral(" and procatcod = ") + codigo(f.EditCatCod, "cat"));
    if (!f.EditSecpCod->Text().trimmed().isEmpty())
        sql.Add(QStringLiteral(" and prosecpcod = ") + codigo(f.EditSecpCod, "secp"));
    if (!f.EditDepCod->Text().trimmed().isEmpty())
        sql.Add(QStringLiteral(" and prodeppcod = ") + codigo(f.EditDepCod, "depp"));
    if (!f.EditMarcaCod->Text().trimmed().isEmpty())
        sql.Add(QStringLiteral(" and promarcascod = ") + codigo(f.EditMarcaCod, "marca"));
    if (!f.EditAppCod->Text().trimmed().isEmpty())
        sql.Add(QStringLiteral(" and estappcod = ") + codigo(f.EditAppCod, "app"));
    // The test is on a left-joined table, so it also removes products with no price row at all.
    if (comPrecodisp)
        sql.Add(QStringLiteral(" and p1.precodisp = 'S'"));
    if (!f.CBQ->Checked() && f.cbProd->ItemIndex() == 0)
        sql.Add(QStringLiteral(" and cast(estdtultentr as date) between ") +
                sql.Parametro(QStringLiteral("dtiprod"), Variant(f.DTI_Prod->Date())) +
                QStringLiteral(" and ") +
                sql.Parametro(QStringLiteral("dtfprod"), Variant(f.DTF_Prod->Date())));
    if (!f.EditEmpCod->Text().trimmed().isEmpty())
        sql.Add(QStringLiteral(" and estempparcod = ") + lista(f.EditEmpCod, f.EditEmpDes, "emps"));
    sql.Add(QStringLiteral(") as t"));
    sql.Add(QStringLiteral("where 1 = 1") + FiltroDataPreco(sql));
    sql.Add(QStringLiteral("group by procod,proref,prodes,uvedes,proncm,marcasdes,uvecodbar"));
    sql.Add(QStringLiteral("order by prodes"));
}

// Builds the rows of QueryPreco by crossing the selected products with the books and keeping the
// pairs whose company stocks the product. Prices, taxes and the last supplier's data are attached
// where they exist.
void TFormPreco::MontaSQLPreco(TSQLParametrizado &sql) const
{
    const TFrameFormPrecoFiltros &f = *FrameFormPrecoFiltros1;
    TSQLParametrizado produto;
    MontaSQLProduto(produto, cbPrecodisp->Checked());
    // Replaces the whole parameter list, so it has to come before the first parameter added here.
    // The product text is embedded below and still needs its own values.
    sql.Parametros = produto.Parametros;
    // The select list also computes rates. For indicest, no base reduction, a gtaliqiva of 40, a
    // withheld rate of 18 and an own rate of 12 give (140 / 100 * 18 - 12) / 100 = 0.132. For
    // gtaliqefet, a rate of 18 with a benefit of 10 becomes 16.2, while gtaliqefetorig keeps 18.
    sql.Add(QString::fromLatin1(SelectPreco) + ColunasTipoValorFpe() +
            QString::fromLatin1(SelectPrecoFim));
    sql.Add(QStringLiteral("from lp"));
    sql.Add(QStringLiteral(" join emp on lpempparcod = empparcod"));
    sql.Add(QStringLiteral(" join par on parcod = empparcod"));
    sql.Add(QStringLiteral(" join mun on muncod = parmuncod"));
    sql.Add(QStringLiteral(" join regtrib on regtribcod = empregtribcod"));
    // Joined on true, so each product meets each book. The stock join on the next line cuts this
    // down to books of companies that have the product in stock records and not out of line.
    sql.Add(QStringLiteral(" join ( ") + produto.Texto() + QStringLiteral(" ) as p on true"));
    sql.Add(QStringLiteral(" join est on p.procod = estprocod and coalesce(estforalinha,'N') <> "
                           "'S' and estempparcod = lpempparcod"));
    sql.Add(QStringLiteral(" join cstpiscofins on cstpiscofinscod = estcstpiscofinscod and "
                           "cstpiscofins_regtribcod = empregtribcod"));
    // Receives the statement itself, so that it can bind its own parameters. The text is empty
    // when no such join is wanted.
    const QString clientes = f.MontaJoinLivrosCliente(&sql);
    if (!clientes.isEmpty())
        sql.Add(clientes);
    // Takes the kinds of value from the supplier of the last entry only. The distinct merges fpe
    // rows that agree in these columns; without it, each repeated row would repeat the price row
    // in the grid.
    sql.Add(QStringLiteral(" left join (select distinct fpeempparcod as fpe_emp,fpeforparcod as "
                           "fpe_par,fpeprocod as fpe_pro,fpefretetipovalor,fpeipitipovalor,"
                           "fpesttipovalor,fpeoutrasdesptipovalor,fpeoutrasdespforntipovalor "
                           "from fpe) as f2 on f2.fpe_pro = p.procod and f2.fpe_par = "
                           "estforparcodultentr and f2.fpe_emp = estempparcod"));
    // A book in which the product has no price yet still gives a row, with null prices, so it can
    // be filled in and saved.
    sql.Add(QStringLiteral(" left join preco on p.procod = precoprocod and precolpcod = lpcod"));
    sql.Add(QStringLiteral(" left join tribpro on tribproregtribcod = regtribcod and "
                           "tribprouforig = munufsigla and tribproufdest = lpuf and "
                           "tribproprocod = p.procod"));
    sql.Add(QStringLiteral(" left join trib on tribregtribcod = regtribcod and tribuforig = "
                           "munufsigla and tribufdest = lpuf and tribncm = p.proncm"));
    // The tax group set for the product itself, from tribpro, wins over the one found by NCM in
    // trib. With neither, gtcod is null and the row gets tem_trib N.
    sql.Add(QStringLiteral(" left join gt on gtcod = coalesce(tribprogtcod, tribgtcod)"));
    sql.Add(QStringLiteral(" where p.procod > 0"));
    if (!f.EditUFSigla->Text().trimmed().isEmpty())
        sql.Add(QStringLiteral(" and lpuf = ") +
                sql.Parametro(QStringLiteral("uf"),
                              Variant(f.EditUFSigla->Text().trimmed().toUpper())));
    if (!f.EditLPCod->Text().trimmed().isEmpty())
        sql.Add(QStringLiteral(" and lpcod = any(cast(") +
                sql.Parametro(QStringLiteral("lps"), Variant(ArrayInteiros(RetornaCodigosFiltro(
                                                         f.EditLPCod, f.EditLPDes, false)))) +
                QStringLiteral(" as integer[]))"));
    if (!f.EditEmpCod->Text().trimmed().isEmpty())
        sql.Add(QStringLiteral(" and estempparcod = any(cast(") +
                sql.Parametro(QStringLiteral("emps"), Variant(ArrayInteiros(RetornaCodigosFiltro(
                                                          f.EditEmpCod, f.EditEmpDes, false)))) +
                QStringLiteral(" as integer[]))"));
    sql.Add(FiltroDataPreco(sql));
    // The product comes first because the product filter relies on rows grouped that way. Within a
    // product, ordem puts base books (0) before linked ones (1), and then the book's name decides.
    sql.Add(QStringLiteral("order by p.procod, ordem, lpdes"));
}

// Runs the range and comparison over the loaded rows and collects the products that still have a
// row, which is what the filter of QueryPro consults. The set is emptied first, so products of an
// earlier selection do not linger.
void TFormPreco::AplicaFiltroValores()
{
    produtosComLinhas_.clear();
    FiltraValores([this](int produto, int) { produtosComLinhas_.insert(produto); }, false);
}

// Has to run while QueryPreco is not yet filtered to one product; otherwise the bulk updates would
// reach only that product's rows.
void TFormPreco::MontaFiltroPrecosSelecionados()
{
    // The (product, book) pairs of the rows the selection shows (those that pass the range and
    // comparison when they apply), bound as two arrays: the bulk updates touch exactly these,
    // and the server finds them by the price rows' key.
    QList<int> pros, lps;
    if (filtrandoValores_) {
        for (qint64 chave : std::as_const(linhasAceitas_)) {
            // The key packs the book in the upper 32 bits and the product in the lower 32. Book 3
            // with product 5 is 3 * 4294967296 + 5 = 12884901893; the shift gives back 3 and the
            // mask 5.
            lps.append(int(chave >> 32));
            pros.append(qint32(quint32(chave & 0xFFFFFFFF)));
        }
    } else {
        TPercorreLinhas percorre(*this);
        const TField &produto = QueryPreco->FieldByName(QStringLiteral("procod"));
        const TField &livro = QueryPreco->FieldByName(QStringLiteral("lpcod"));
        pros.reserve(QueryPreco->RecordCount());
        lps.reserve(QueryPreco->RecordCount());
        for (QueryPreco->First(); !QueryPreco->Eof(); QueryPreco->Next()) {
            pros.append(produto.AsInteger());
            lps.append(livro.AsInteger());
        }
    }
    FiltroPrecosSelecionados.Limpa();
    // The two arrays are unnested side by side, the first product with the first book and so on,
    // so both must have the same length and order. Empty arrays give no pairs, and an update then
    // touches nothing.
    FiltroPrecosSelecionados.Add(
        QStringLiteral("where (precoprocod, precolpcod) in (select * from unnest(cast(") +
        FiltroPrecosSelecionados.Parametro(QStringLiteral("fps_pro"),
                                           Variant(ListaInteiros(pros))) +
        QStringLiteral(" as integer[]), cast(") +
        FiltroPrecosSelecionados.Parametro(QStringLiteral("fps_lp"), Variant(ListaInteiros(lps))) +
        QStringLiteral(" as integer[]))) "));
}

// Loads a new selection. The prices are opened first, the value filter is worked out from them,
// the list for the bulk updates is taken from all the rows, and only then are the products opened
// and one of them shown.
void TFormPreco::bbSelClick(QObject *)
{
    TSQLParametrizado produto;
    // Both statements are built before either query is closed, so an error while reading the
    // filter leaves the current selection on the screen.
    MontaSQLProduto(produto, cbPrecodisp->Checked());
    TSQLParametrizado preco;
    MontaSQLPreco(preco);

    QueryPro->DisableControls();
    QueryPreco->DisableControls();
    // Enables the controls again on every way out; an error while opening a query would otherwise
    // leave both grids frozen.
    struct TReabilita
    {
        TQuery *a, *b;
        ~TReabilita()
        {
            a->EnableControls();
            b->EnableControls();
        }
    } reabilita{QueryPro, QueryPreco};

    QueryPro->Close();
    QueryPro->SetFiltered(false);
    QueryPro->SQL().SetText(produto.Texto());
    produto.AtribuiParametros(*QueryPro);
    QueryPreco->Close();
    QueryPreco->SetFiltered(false);
    QueryPreco->SQL().SetText(preco.Texto());
    preco.AtribuiParametros(*QueryPreco);
    sqlPro_ = produto;
    sqlPreco_ = preco;

    // The old rows are gone, and their marks with them.
    produtosMarcados_.clear();
    // Opened before QueryPro, because the product filter needs to know which products have
    // accepted rows.
    AbreTabela(*QueryPreco);
    AplicaFiltroValores();
    const bool filtrar = filtrandoValores_;
    MontaFiltroPrecosSelecionados();
    // Matches no row, so nothing is shown until the scroll at the end sets the real product. It
    // comes after the filter for the updates, which needs to see all the rows.
    QueryPreco->SetFilter(QStringLiteral(" procod = 0"));
    QueryPreco->SetFiltered(true);

    QueryPro->SetFiltered(filtrar);
    {
        // The product scroll runs once, on the product the selection ends on.
        const bool abrindo = abrindo_;
        abrindo_ = true;
        struct TRestaura
        {
            bool &v;
            bool antes;
            ~TRestaura() { v = antes; }
        } restaura{abrindo_, abrindo};
        AbreTabela(*QueryPro);
        lbQtdeProd->SetCaption(QString::number(QueryPro->RecordCount()) +
                               QStringLiteral(" produto(s) seleionado(s)"));
        // Needs both queries open, since it enables the alter and copy buttons according to them.
        HabilitaConsulta(true);
        if (UltimoProdutoSelecionado > 0)
            QueryPro->Locate(QStringLiteral("procod"), Variant(UltimoProdutoSelecionado));
    }
    // Called by hand because the scrolls during the opening were ignored. It filters the prices to
    // the final product, reads its linked books again and settles whether altering is possible.
    QueryProAfterScroll(*QueryPro);
    bbCopiarLivro->SetEnabled(!QueryPro->IsEmpty());
    PageControl1->SetActivePage(TabSheet2);
}

// Shows the prices of the product just reached. While consulting it also refreshes the linked
// books from the database; while altering it stops before that, so values typed but not saved are
// not overwritten.
void TFormPreco::QueryProAfterScroll(TDataSet &d)
{
    if (!QueryPreco->Active() || abrindo_)
        return;
    // An empty product list gives 0, which matches no price row.
    const int produto = d.IsEmpty() ? 0 : d.FieldByName(QStringLiteral("procod")).AsInteger();
    QueryPreco->SetFilter(QStringLiteral(" procod = ") + QString::number(produto));
    QueryPreco->SetFiltered(true);
    // The mark in the title referred to the previous product's rows. Once cleared, the next click
    // on it marks instead of unmarking.
    DBGrid2->Columns()[0]->Title().SetCaption(QString());
    // Altering is offered only when consulting and when this product has at least one row to
    // change.
    tbAlterar->SetEnabled(!tbGravar->Enabled() && !QueryPreco->IsEmpty());
    if (!tbAlterar->Enabled() || EmLote)
        return;

    // The rows of linked books read again from the database: their prices follow the base
    // book's, which another station may have changed since the selection.
    QList<int> livros;
    QStringList lista;
    // Covers the two walks below, so that moving through the rows does not count as the user
    // changing rows.
    TPercorreLinhas percorre(*this);
    for (QueryPreco->First(); !QueryPreco->Eof(); QueryPreco->Next())
        if (QueryPreco->FieldByName(QStringLiteral("lplpcod")).AsInteger() > 0) {
            livros.append(QueryPreco->FieldByName(QStringLiteral("lpcod")).AsInteger());
            lista.append(QString::number(livros.last()));
        }
    // Most of the cost is avoided for products with no linked book: no statement is sent for them.
    if (!livros.isEmpty()) {
        // One prepared statement for all the linked books of the product, read straight from
        // its result: this runs at every move in the products grid.
        static const QByteArray sql =
            "select precolpcod, precovlvendaatual, precovlvendafuturo, precomargideal, "
            "precodesc, precoaum, precoperccom from preco where precoprocod = $1 and "
            "precolpcod = any(cast($2 as integer[]))";
        TPgParams parametros;
        parametros.Add(QStringLiteral("produto"), Variant(produto));
        // Written as a PostgreSQL array literal: books 3 and 7 become {3,7}. The statement's text
        // stays the same for any number of books, so the prepared one can be used again.
        parametros.Add(QStringLiteral("livros"),
                       Variant(QLatin1Char('{') + lista.join(QLatin1Char(',')) + QLatin1Char('}')));
        const TPgResult resultado = dbvux().ExecCached(sql, parametros);
        QHash<int, QList<double>> lidos;
        for (int linha = 0; linha < PQntuples(resultado.get()); ++linha) {
            QList<double> valores;
            // Starts at 1 because column 0 is the book, used as the key below. A null is taken as
            // 0 so that it compares equal to an empty field in the grid.
            for (int i = 1; i <= CamposVinculados().size(); ++i)
                valores.append(PQgetisnull(resultado.get(), linha, i)
                                   ? 0
                                   : std::strtod(PQgetvalue(resultado.get(), linha, i), nullptr));
            lidos.insert(std::atoi(PQgetvalue(resultado.get(), linha, 0)), valores);
        }
        TField &vinculo = QueryPreco->FieldByName(QStringLiteral("lplpcod"));
        TField &livro = QueryPreco->FieldByName(QStringLiteral("lpcod"));
        QList<TField *> campos;
        for (const QString &campo : CamposVinculados())
            campos.append(&QueryPreco->FieldByName(campo));
        for (QueryPreco->First(); !QueryPreco->Eof(); QueryPreco->Next()) {
            if (vinculo.AsInteger() <= 0)
                continue;
            // A missing price row gives 0, and an empty value reads as 0: a book still without
            // a price row stays as loaded, unmarked (its save would insert a row of zeros). A
            // row that already holds the values stays as it is.
            QList<double> valores = lidos.value(livro.AsInteger());
            // A book not found in the result comes back as an empty list and is filled up to six
            // zeros, so the comparison below always has a value for each field.
            while (valores.size() < campos.size())
                valores.append(0);
            bool igual = true;
            for (int i = 0; i < campos.size(); ++i)
                if (campos[i]->AsFloat() != valores[i])
                    igual = false;
            if (igual)
                continue;
            // Reached only when at least one of the six values differs; then all six are written
            // together, so the row matches what was read.
            QueryPreco->Edit();
            for (int i = 0; i < campos.size(); ++i)
                campos[i]->SetAsFloat(valores[i]);
            QueryPreco->Post();
        }
    }
    // The walk is ended before the move to the first row, so that this last move applies the row
    // rules and refreshes the simulation for the row the user will see.
    percorre.Termina();
    QueryPreco->First();
}
