/*
 * Shows sales orders in three linked levels, routes, localities of the current route and orders of
 * the current locality, with totals beside the first two, and prints them as a paged listing.
 * Selecionar turns the filter controls into three parametrised statements, opens the routes and
 * keeps the other two statements as members. From there the cursor drives everything: a move in
 * QueryRota reopens QueryLoc, and a move in QueryLoc reopens QueryPV. The listing relies on the
 * same chain, since it walks the three queries in nested loops and lets the scroll handlers load
 * the details. Hence the handlers must be bound before anything is selected or printed.
 */
#include "sales_queries/FormConsultaPVCar.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormConsulta.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/Exportacao.h"
#include "core/system/UtilSistema.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportCanvas.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "sales_queries/AjudaEmpresa.h"
#include "sales_queries/UtilTelasConsulta.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself once the form is destroyed, so test it before use.
QPointer<TFormConsultaPVCar> FormConsultaPVCar;

namespace {

// The filter group's heights: the first line only, or every filter.
constexpr int AlturaFiltrosFechado = 58;
// The toggle in bbMaisFiltrosClick compares the group's height with this value to know whether it
// is open, so the two heights must differ and the group must be able to take exactly this one.
constexpr int AlturaFiltrosAberto = 226;

// The listing's page rules (inches).
constexpr double TopoPaginaPVCar = 0.5;
// Tested before a line is printed, not after: a line may still start at 7.99 and reach below 8,
// while one due at 8.0 goes to the next page.
constexpr double LimitePaginaPVCar = 8;
// A second page rule beside the height: with 30 orders already on the page, the 31st starts a new
// one.
constexpr int PedidosPorPaginaPVCar = 30;

// The product's description and sold packagings of the session's company.
const char *const SQLDescricaoProduto =
    "cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254))";
// Inner joins on the packagings marked as sold (uvecom='S'): a product sold in three packagings
// gives three rows, and one sold in none does not appear. EditProCodExit therefore uses left joins
// of its own to find the latter.
const char *const JuncoesProdutoVendido =
    "from pro join seg on segcod=prosegcod join marcas on marcascod=promarcascod "
    "join uve on uveestprocod=procod and uvecom='S' join sseg on ssegcod=uvessegcod";

// A text cut or padded to `largura` characters.
QString LarguraFixa(const QString &texto, int largura)
{
    // leftJustified alone pads but does not shorten, so the text is cut first: width 10 turns
    // "Pedido" into "Pedido" plus four blanks, and a 50-character name keeps its first 10.
    return texto.left(largura).leftJustified(largura);
}

} // namespace

// The order of the steps matters. The queries and data sources exist before MontaResultado hands
// them to the grids, BarraConsulta fills the tool button pointers before their OnClick is set, and
// MontaFiltros creates the edits and buttons that LigaLookups and the bbMaisFiltros handler use.
TFormConsultaPVCar::TFormConsultaPVCar(QWidget *parent)
    : TFormConsulta(parent, QStringLiteral("FormConsultaPVCar"),
                    QStringLiteral("Consulta Pedido de Venda Carregamento"), 1100, 680)
{

    QueryRota = ConsultaSomenteLeitura(this, "QueryRota");
    QueryLoc = ConsultaSomenteLeitura(this, "QueryLoc");
    QueryPV = ConsultaSomenteLeitura(this, "QueryPV");
    DsRota = FonteConsulta(this, QueryRota);
    DsLoc = FonteConsulta(this, QueryLoc);
    DsPV = FonteConsulta(this, QueryPV);
    // Values and weights as "#,##0.00".
    for (TQuery *q : {QueryRota, QueryLoc, QueryPV})
        q->AfterOpen = [](TDataSet &d) {
            // One list serves three queries with different columns: FindField gives null for a
            // column the query lacks, and that name is skipped.
            for (const char *nome : {"pvvt", "pvvtate", "pvvtatecar", "valor", "peso"})
                if (TField *f = d.FindField(QLatin1String(nome)))
                    f->SetDisplayFormat(QStringLiteral("#,##0.00"));
        };
    // These two handlers are the master-detail link between the grids. DesenhaListagem depends on
    // them as well, because it moves the cursors and opens no detail query itself.
    QueryRota->AfterScroll = [this](TDataSet &) { QueryRotaAfterScroll(); };
    QueryLoc->AfterScroll = [this](TDataSet &) { QueryLocAfterScroll(); };
    FechaAoSair({QueryPV, QueryLoc, QueryRota});

    BarraConsulta({{&tbSelecionar, "tbSelecionar", "&Selecionar"},
                   {&tbExportar, "tbExportar", "Exportar"},
                   {&tbImprimir, "tbImprimir", "Imprimir"},
                   {&tbAjuda, "tbAjuda", "A&juda"},
                   {&tbSair, "tbSair", "&Sair"}});
    gbFiltros = new TGroupBox(QStringLiteral("Filtros"), Cliente());
    gbFiltros->SetName(QStringLiteral("gbFiltros"));
    // Starts closed, matching the hidden PainelMaisFiltros set in MontaFiltros. The toggle reads
    // its state from this height, so height and visibility have to begin in step.
    gbFiltros->SetHeight(AlturaFiltrosFechado);
    Coluna()->addWidget(gbFiltros);
    MontaFiltros();
    auto *resultado = new QWidget(Cliente());
    Coluna()->addWidget(resultado, 1);
    MontaResultado(resultado);
    LigaLookups();

    tbSelecionar->OnClick = [this](QObject *) { Selecionar(); };
    tbExportar->OnClick = [this](QObject *) { Exportar(); };
    tbImprimir->OnClick = [this](QObject *) { Imprimir(); };
    tbSair->OnClick = [this](QObject *) { Close(); };
    bbMaisFiltros->OnClick = [this](QObject *) { bbMaisFiltrosClick(); };

    RvConsRota.AllowSetup = false;
    RvConsRota.DefaultDestination = TRvDestination::Printer;
    // DesenhaListagem gives its positions in inches, with columns out to x = 11 across the page,
    // so both this unit and the landscape orientation belong to its layout.
    RvConsRota.Units = TReportUnits::Inch;
    RvConsRota.Orientation = QPageLayout::Landscape;
    RvConsRota.Title = QStringLiteral("Consulta de Pedidos por Rota");
    RvConsRota.OnPrint = [this](TReportCanvas &canvas) { DesenhaListagem(canvas); };

    DefineAjudaEmpresa();
}

// Clears the global pointer only when it refers to this form, so destroying one instance leaves a
// pointer to another untouched.
TFormConsultaPVCar::~TFormConsultaPVCar()
{
    if (FormConsultaPVCar == this)
        FormConsultaPVCar = nullptr;
}

// Builds the group in two parts: a first line that stays visible and a panel with the further
// filters. The helper lambdas capture p and g by reference, so they place controls in whichever
// parent and grid those two variables name at the time of the call.
void TFormConsultaPVCar::MontaFiltros()
{
    auto *v = new QVBoxLayout(gbFiltros);
    v->setContentsMargins(4, 0, 4, 0);
    v->setSpacing(2);
    QWidget *p = new QWidget(gbFiltros);
    v->addWidget(p);
    auto *g = new QGridLayout(p);
    g->setContentsMargins(0, 0, 0, 0);
    auto rotulo = [&](const QString &texto, int l, int c) {
        g->addWidget(new TLabel(texto, p), l, c);
    };
    // Creates the code edit, an optional description edit and the "..." button, writing the edits
    // straight into the members passed in. A null descricao means the filter has no description,
    // as with EditCarCod, and nomeDescricao is then not read.
    auto lookup = [&](TEdit *&codigo, const char *nomeCodigo, TEdit **descricao,
                      const char *nomeDescricao) {
        codigo = EditConsulta(p, nomeCodigo);
        codigo->setMaximumWidth(80);
        if (descricao)
            *descricao = EditConsulta(p, nomeDescricao, true);
        auto *botao = new TSpeedButton(p);
        // The button's name derives from its edit's name, for instance "bbEditcli" for "Editcli".
        // LigaLookups later asks for the button by giving the edit alone.
        botao->SetName(QLatin1String("bb") + QLatin1String(nomeCodigo));
        botao->SetCaption(QStringLiteral("..."));
        return botao;
    };
    // Takes two grid columns: the title goes in c and the code, button and description share c +
    // 1. A filter placed at column 2 thus fills columns 2 and 3, and the next one on that row
    // starts at 4.
    auto linhaLookup = [&](const QString &titulo, int l, int c, TEdit *codigo, TSpeedButton *botao,
                           TEdit *descricao) {
        rotulo(titulo, l, c);
        auto *h = new QHBoxLayout;
        h->addWidget(codigo);
        h->addWidget(botao);
        if (descricao)
            h->addWidget(descricao, 1);
        g->addLayout(h, l, c + 1);
    };

    // First line: what the closed group shows.
    ComboSta = ComboStatusOperacao(p);
    rotulo(QStringLiteral("Operações"), 0, 0);
    g->addWidget(ComboSta, 0, 1);
    // Filtros passes on the item's index, not its text, so the order of this list is part of what
    // the SQL builders receive. Inserting or moving an item shifts the meaning of the ones after
    // it.
    ComboStaPed =
        ComboConsulta(p, "ComboStaPed",
                      {QStringLiteral("Todos"), QStringLiteral("AA Aceito/Aprovado"),
                       QStringLiteral("AP Aceito/Pendente"), QStringLiteral("CA Crédito/Analisado"),
                       QStringLiteral("EX Excluido"), QStringLiteral("FN Finalizado"),
                       QStringLiteral("FT Faturado"), QStringLiteral("RE Recusado"),
                       QStringLiteral("RJ Rejeitado")});
    ComboStaPed->SetItemIndex(1);
    rotulo(QStringLiteral("Status"), 0, 2);
    g->addWidget(ComboStaPed, 0, 3);
    // Has to come before the lines below, which place Dti, Dtf and CheckQData in the layout.
    CriaPeriodo(p, true);
    rotulo(QStringLiteral("Dt. Lanc"), 0, 4);
    auto *datas = new QHBoxLayout;
    datas->addWidget(Dti);
    datas->addWidget(Dtf);
    datas->addWidget(CheckQData);
    g->addLayout(datas, 0, 5);
    bbMaisFiltros = new TBitBtn(QStringLiteral("&Mais Filtros"), p);
    bbMaisFiltros->SetName(QStringLiteral("bbMaisFiltros"));
    g->addWidget(bbMaisFiltros, 0, 6);

    // The further filters, shown while the group is open.
    PainelMaisFiltros = new QWidget(gbFiltros);
    PainelMaisFiltros->setObjectName(QStringLiteral("PainelMaisFiltros"));
    PainelMaisFiltros->setVisible(false);
    v->addWidget(PainelMaisFiltros);
    v->addStretch(1);
    // From here on p and g name the hidden panel and its own grid, and the lambdas above follow
    // because they hold references. Controls created after this point appear and disappear with
    // the panel.
    p = PainelMaisFiltros;
    g = new QGridLayout(p);
    g->setContentsMargins(0, 0, 0, 0);
    TSpeedButton *b = lookup(Editcli, "Editcli", &EditCliDes, "EditCliDes");
    linhaLookup(QStringLiteral("Cliente"), 1, 0, Editcli, b, EditCliDes);
    b = lookup(EditCarCod, "EditCarCod", nullptr, nullptr);
    linhaLookup(QStringLiteral("Carregamento"), 1, 2, EditCarCod, b, nullptr);
    b = lookup(EditOpnfCod, "EditOpnfCod", &EditOpnfDes, "EditOpnfDes");
    linhaLookup(QStringLiteral("Operação"), 1, 4, EditOpnfCod, b, EditOpnfDes);
    b = lookup(EditRcaCod, "EditRcaCod", &EditRcaDes, "EditRcaDes");
    linhaLookup(QStringLiteral("R.C.A."), 2, 0, EditRcaCod, b, EditRcaDes);
    b = lookup(EditRcaAltCod, "EditRcaAltCod", &EditRcaAltDes, "EditRcaAltDes");
    linhaLookup(QStringLiteral("R.C.A. Alt."), 2, 2, EditRcaAltCod, b, EditRcaAltDes);
    EditApelido = EditConsulta(p, "EditApelido");
    rotulo(QStringLiteral("Apelido"), 2, 4);
    g->addWidget(EditApelido, 2, 5);
    b = lookup(EditRotaCod, "EditRotaCod", &EditRotaDes, "EditRotaDes");
    linhaLookup(QStringLiteral("Rota"), 3, 0, EditRotaCod, b, EditRotaDes);
    // The button is kept in bbPro because the product does not use TCriadorLookup: LigaLookups
    // gives it a click handler of its own.
    bbPro = lookup(EditProCod, "EditProCod", &EditProDes, "EditProDes");
    linhaLookup(QStringLiteral("Produto"), 3, 2, EditProCod, bbPro, EditProDes);
    EditUveCod = EditConsulta(p, "EditUveCod", true);
    // Carries the packaging code that goes with the chosen product. It stays invisible and out of
    // the grid layout, yet Filtros reads it and EditProCodExit decides by whether it is filled.
    EditUveCod->setVisible(false);
    ComboBoxStaEmb = ComboConsulta(
        p, "ComboBoxStaEmb",
        {QStringLiteral("Todos"), QStringLiteral("Original"), QStringLiteral("Convertida")});
    rotulo(QStringLiteral("Sta. Embalagens"), 3, 4);
    g->addWidget(ComboBoxStaEmb, 3, 5);

    // The helper creates the condition combo and both value edits with the label between them. The
    // members are set from its result because Filtros reads the condition's index and the two
    // texts separately.
    const TFaixaValor faixa = CriaFaixaValor(p, "ComboFlagV", "Edit1", "LabelE", "Edit3");
    ComboFlagV = faixa.Condicao;
    Edit1 = faixa.De;
    LabelE = faixa.E;
    Edit3 = faixa.Ate;
    rotulo(QStringLiteral("Valor do Pedido"), 4, 0);
    auto *valor = new QHBoxLayout;
    // The list type is spelled out because the controls have different pointer types, from which a
    // plain braced list could not deduce a common one.
    for (QWidget *w : std::initializer_list<QWidget *>{ComboFlagV, Edit1, LabelE, Edit3})
        valor->addWidget(w);
    g->addLayout(valor, 4, 1);
    // The index goes to Filtros as Ordem, from 0 for "Dt. Lançamento" to 4 for "Carregamento", so
    // these items must keep the order the SQL builders expect.
    ComboBox1 = ComboConsulta(p, "ComboBox1",
                              {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Emissão"),
                               QStringLiteral("Dt. Saída"), QStringLiteral("Vendedor"),
                               QStringLiteral("Carregamento")});
    cbCrescente = CheckConsulta(p, "cbCrescente", QStringLiteral("Crescente"), true);
    rotulo(QStringLiteral("Ordenar por"), 4, 2);
    auto *ordem = new QHBoxLayout;
    ordem->addWidget(ComboBox1);
    ordem->addWidget(cbCrescente);
    g->addLayout(ordem, 4, 3);
    g->setColumnStretch(5, 1);

    TCompCtrl::Cria(Edit1)->AceitarDecimal();
    TCompCtrl::Cria(Edit3)->AceitarDecimal();
    TCompCtrl::Cria(EditApelido)->AceitarMaiusculas();
}

void TFormConsultaPVCar::MontaResultado(QWidget *pai)
{
    auto *v = new QVBoxLayout(pai);
    v->setContentsMargins(0, 0, 0, 0);
    // Builds one box of totals and returns it, storing the five new edits in the members received
    // by reference. PreencheTotaisPVCar later writes to those same edits, so they must be created
    // before any query is opened.
    auto caixaTotais = [&](const QString &titulo, const char *nome, TEdit *&pedidos, TEdit *&valor,
                           TEdit *&peso, TEdit *&clientes, TEdit *&itens, const char *prefixo) {
        auto *caixa = new TGroupBox(titulo, pai);
        caixa->SetName(QLatin1String(nome));
        auto *g = new QGridLayout(caixa);
        const QString p = QLatin1String(prefixo);
        int i = 0;
        // Each entry holds the address of a member pointer, so assigning through edit sets the
        // form's member and not a copy. The edit's name is prefix plus suffix, for example
        // "EditRota" and "QtdPed" give "EditRotaQtdPed".
        for (auto [edit, rot, sufixo] :
             {std::tuple<TEdit **, const char *, const char *>{&pedidos, "Qtd pedidos:", "QtdPed"},
              {&valor, "Valor Total:", "Valor"},
              {&peso, "Peso:", "Peso"},
              {&clientes, "Qtd Clientes:", "QtdCli"},
              {&itens, "Qtd Itens:", "QtdItens"}}) {
            *edit = EditConsulta(caixa, (p + QLatin1String(sufixo)).toLatin1().constData(), true);
            (*edit)->setAlignment(Qt::AlignRight);
            g->addWidget(new TLabel(QString::fromUtf8(rot), caixa), i, 0);
            // The increment sits here, after the label has used i, so that label and edit land on
            // the same row.
            g->addWidget(*edit, i++, 1);
        }
        return caixa;
    };

    auto *cima = new QHBoxLayout;
    auto *rotas = new TGroupBox(QStringLiteral("Rotas"), pai);
    auto *vr = new QVBoxLayout(rotas);
    DBGrid2 = GradeConsulta(rotas, "DBGrid2", DsRota, {{"rotacod", "Código"}, {"rotades", "Rota"}});
    vr->addWidget(DBGrid2);
    cima->addWidget(rotas, 2);
    gbTotaisRota =
        caixaTotais(QStringLiteral("Totais por Rota"), "gbTotaisRota", EditRotaQtdPed,
                    EditRotaValor, EditRotaPeso, EditRotaQtdCli, EditRotaQtdItens, "EditRota");
    cima->addWidget(gbTotaisRota, 1);
    auto *locs = new TGroupBox(QStringLiteral("Localidades"), pai);
    auto *vl = new QVBoxLayout(locs);
    DBGrid3 =
        GradeConsulta(locs, "DBGrid3", DsLoc, {{"loccod", "Código"}, {"locdes", "Localidade"}});
    vl->addWidget(DBGrid3);
    cima->addWidget(locs, 2);
    gbTotaisLoc = caixaTotais(QStringLiteral("Totais por Localidade"), "gbTotaisLoc", EditLocQtdPed,
                              EditLocValor, EditLocPeso, EditLocQtdCli, EditLocQtdItens, "EditLoc");
    cima->addWidget(gbTotaisLoc, 1);
    v->addLayout(cima, 1);

    auto *pedidos = new TGroupBox(QStringLiteral("Pedidos"), pai);
    auto *vp = new QVBoxLayout(pedidos);
    DBGrid1 = GradeConsulta(pedidos, "DBGrid1", DsPV,
                            {{"pvcod", "Pedido"},
                             {"parcod", "Cliente"},
                             {"pardes", "Razão Social"},
                             {"pvvt", "Valor"},
                             {"pvvtate", "Vl. Atendido"},
                             {"pvvtatecar", "Vl. Carregado"},
                             {"tcdes", "Tipo Cobrança"},
                             {"pvdlanc", "Dt. Lançamento"},
                             {"vendedor", "Vendedor"},
                             {"pvsta", "Sta"},
                             {"parcnpjcpf", "CNPJ/CPF"},
                             {"opnfdes", "Operação"}});
    // Columns are counted from zero, so 2 is "pardes" in the list above. Change this index if a
    // column is inserted before it.
    DBGrid1->Columns()[2]->SetWidth(260);
    vp->addWidget(DBGrid1);
    v->addWidget(pedidos, 2);

    BuscaPorTitulo(DBGrid2);
}

// Gives most code filters a TCriadorLookup fed by one shared SQL callback, which tells the filters
// apart by sender. The product is wired by hand, because it has to settle a packaging together
// with the code.
void TFormConsultaPVCar::LigaLookups()
{
    auto botao = [this](TEdit *codigo) { return BotaoLookup(this, codigo); };
    // A tipo of 1 asks for the statement that looks up a typed code; other values ask for the
    // listing searched by text. Either way :0 stands for what was typed. An unknown sender leaves
    // texto as it was, so a new lookup needs its own branch here. The operation's branch ignores
    // tipo and gives the listing form both times.
    const TSQLLookupEvent sql = [this](QObject *sender, int tipo, QString &texto) {
        const bool codigo = tipo == 1;
        if (sender == Editcli)
            texto = SQLLookupClientePV(codigo);
        else if (sender == EditCarCod)
            texto = codigo ? QStringLiteral("select carcod from car where carcod = :0")
                           : QStringLiteral(
                                 "select carcod as Carregamento, pardes as Motorista from car "
                                 "left join par on carparcod=parcod where cast(carcod as "
                                 "varchar(254)) like :0  group by carcod,pardes order by "
                                 "carcod,pardes ");
        else if (sender == EditOpnfCod)
            texto = SQLLookupOpnfPV(false, QStringLiteral("Descrição"));
        else if (sender == EditRcaCod || sender == EditRcaAltCod)
            texto = SQLLookupRcaPV(codigo);
        else if (sender == EditRotaCod)
            texto = codigo ? QStringLiteral("select rotades as rota from rota where rotacod =:0 ")
                           : QStringLiteral("select rotacod,rotades as Rota from rota where "
                                            "rotades like :0 order by Rota");
    };
    TCriadorLookup::Create(Editcli, {EditCliDes}, botao(Editcli), sql);
    TCriadorLookup::Create(EditCarCod, {}, botao(EditCarCod), sql);
    TCriadorLookup::Create(EditRcaCod, {EditRcaDes}, botao(EditRcaCod), sql);
    TCriadorLookup::Create(EditRcaAltCod, {EditRcaAltDes}, botao(EditRcaAltCod), sql);
    TCriadorLookup::Create(EditRotaCod, {EditRotaDes}, botao(EditRotaCod), sql);
    // The operation's description comes from its listing button only.
    TCriadorLookup::Create(EditOpnfCod, {EditOpnfDes}, botao(EditOpnfCod), sql);
    // Set after Create so that it replaces an exit handler installed there. Leaving the field with
    // a typed code then runs no lookup.
    EditOpnfCod->OnExit = [](QObject *) {};

    // The product: its own exit (product and packaging) and listing.
    EditProCod->OnChange = [this](QObject *) {
        EditProDes->Clear();
        EditUveCod->Clear();
    };
    EditProCod->OnExit = [this](QObject *) { EditProCodExit(); };
    EditProCod->OnKeyPress = [this](QObject *, QChar &key) {
        if (key == QLatin1Char(' ')) {
            // Space opens the listing, and the emptied key keeps the blank from being typed into
            // the code.
            key = QChar();
            ListaProdutos(QString());
            return;
        }
        FiltraTeclaNumerica(key);
    };
    bbPro->OnClick = [this](QObject *) { ListaProdutos(QString()); };
}

// Shows a product listing and fills code, packaging and description from the chosen row. An empty
// sql selects the general listing of sold products; EditProCodExit passes a statement of its own
// to choose among one product's packagings. The selected columns follow the order of the edits,
// code, packaging, then description, and a new statement should keep it.
bool TFormConsultaPVCar::ListaProdutos(const QString &sql)
{
    // The :0 is left for the listing's search text. "order by 3" sorts by the third column, the
    // description, and the general listing stops at 100 rows, so a product further down is reached
    // by narrowing the search.
    const QString texto =
        sql.isEmpty() ? QStringLiteral("select procod as Código, uvessegcod as Embalagem, ") +
                            QLatin1String(SQLDescricaoProduto) + QStringLiteral(" as Descrição ") +
                            QLatin1String(JuncoesProdutoVendido) + QStringLiteral(" where ") +
                            QLatin1String(SQLDescricaoProduto) +
                            QStringLiteral(" like :0 order by 3 limit 100")
                      : sql;
    return MostraListagem(nullptr, {EditProCod, EditUveCod}, true, true, false, texto,
                          {EditProDes});
}

// Completes the product once its code has been entered. An empty code clears the companions; a
// packaging already chosen only needs its description; otherwise the number of sold packagings
// decides between filling the fields directly and asking through the listing.
void TFormConsultaPVCar::EditProCodExit()
{
    const QString codigo = RemoveZerosEsquerda(Trim(EditProCod->Text()));
    if (codigo.isEmpty()) {
        EditUveCod->Clear();
        EditProDes->Clear();
        return;
    }
    const int procod = CodigoFiltroConsulta(codigo);
    // Packaging already known, typically from the listing: the description is rebuilt for that
    // pair and the method ends here, otherwise a product with several packagings would bring up
    // the listing again on each exit.
    if (!Trim(EditUveCod->Text()).isEmpty()) {
        EditProDes->SetText(
            RetornaValorSQL(QStringLiteral("select ") + QLatin1String(SQLDescricaoProduto) +
                                QStringLiteral(" from pro join seg on segcod=prosegcod join "
                                               "marcas on marcascod=promarcascod join sseg on "
                                               "ssegcod=:0 where procod=:1"),
                            VarArrayOf({CodigoFiltroConsulta(EditUveCod->Text()), procod}))
                .AsString());
        return;
    }
    // The left joins keep a product without sold packagings, and count(uvessegcod) skips nulls, so
    // such a product gives one row with vendidas = 0. The group by matters for an unknown code: it
    // yields no row at all, whereas a bare aggregate would return one and IsEmpty could not detect
    // it.
    const std::unique_ptr<TQuery> produto = AbreConsultaSQL(
        QStringLiteral("select cast(segdes||' '||marcasdes as varchar(254)) as descricao, "
                       "min(uvessegcod) as uvessegcod, min(ssegdes) as ssegdes, "
                       "count(uvessegcod) as vendidas, procod from pro join seg on "
                       "segcod=prosegcod join marcas on marcascod=promarcascod left join uve on "
                       "uveestprocod=procod and uvecom='S' left join sseg on ssegcod=uvessegcod "
                       "where procod=:0 group by segdes, marcasdes, procod"),
        procod);
    // No product has this code, so the general listing is offered instead of an error message.
    if (produto->IsEmpty()) {
        ListaProdutos(QString());
        return;
    }
    const int vendidas = produto->FieldByName(QStringLiteral("vendidas")).AsInteger();
    if (vendidas == 0) {
        // Sold in no packaging: the product alone.
        EditProDes->SetText(produto->FieldByName(QStringLiteral("descricao")).AsString());
    } else if (vendidas == 1) {
        // With a single sold packaging min(uvessegcod) is that packaging, so it can be taken
        // without asking. With two, say 1 and 12, the minimum would be an arbitrary pick, hence
        // the listing below.
        EditUveCod->SetText(produto->FieldByName(QStringLiteral("uvessegcod")).AsString());
        EditProDes->SetText(produto->FieldByName(QStringLiteral("descricao")).AsString() +
                            QLatin1Char(' ') +
                            produto->FieldByName(QStringLiteral("ssegdes")).AsString());
    } else if (vendidas > 1) {
        // The general listing narrowed to this product, with extra columns to tell its packagings
        // apart. The description stays third because "order by 3" and the edits depend on it. The
        // .arg call applies only to the literal holding %1, and procod is already an integer.
        ListaProdutos(QStringLiteral("select procod as Código, uvessegcod as Embalagem, ") +
                      QLatin1String(SQLDescricaoProduto) +
                      QStringLiteral(" as Descrição, uveun as UN, uvemult as Mult, proref as "
                                     "Referência, uve_cod_barras as Código_Barras ") +
                      QLatin1String(JuncoesProdutoVendido) +
                      QStringLiteral(" where procod = %1 and ").arg(procod) +
                      QLatin1String(SQLDescricaoProduto) + QStringLiteral(" like :0 order by 3"));
    }
}

void TFormConsultaPVCar::bbMaisFiltrosClick()
{
    // The state is read from the height rather than kept in a flag: at 58 the click opens the
    // group to 226, at 226 it closes it again.
    const bool abrir = gbFiltros->Height() != AlturaFiltrosAberto;
    gbFiltros->SetHeight(abrir ? AlturaFiltrosAberto : AlturaFiltrosFechado);
    // What the closed group cuts off is not reachable either.
    PainelMaisFiltros->setVisible(abrir);
}

// Copies the controls as they stand, codes and values as raw text and combos as indexes. It does
// not look at whether the panel is open, so a filter filled in and then hidden still restricts the
// selection.
TFiltrosConsultaPVCar TFormConsultaPVCar::Filtros() const
{
    TFiltrosConsultaPVCar f;
    f.StatusOperacao = ComboSta->ItemIndex();
    f.Cliente = Editcli->Text();
    f.StatusPedido = ComboStaPed->ItemIndex();
    f.QualquerData = CheckQData->Checked();
    f.DataInicial = Dti->Date();
    f.DataFinal = Dtf->Date();
    f.Carregamento = EditCarCod->Text();
    f.Opnf = EditOpnfCod->Text();
    f.ItemValor = ComboFlagV->ItemIndex();
    f.Valor1 = Edit1->Text();
    f.Valor2 = Edit3->Text();
    f.Rca = EditRcaCod->Text();
    f.RcaAlt = EditRcaAltCod->Text();
    f.Apelido = EditApelido->Text();
    f.StatusEmbalagem = ComboBoxStaEmb->ItemIndex();
    f.Rota = EditRotaCod->Text();
    f.Produto = EditProCod->Text();
    f.Embalagem = EditUveCod->Text();
    f.Ordem = ComboBox1->ItemIndex();
    f.Crescente = cbCrescente->Checked();
    return f;
}

void TFormConsultaPVCar::Selecionar()
{
    // All three statements come from this one snapshot. Edits made to the filters afterwards do
    // not reach the details until the next selection, so localities and orders keep matching the
    // routes on screen.
    const TFiltrosConsultaPVCar filtros = Filtros();
    TSQLParametrizado rotas;
    // This statement runs once and can be local, while sqlLoc_ and sqlPV_ are members because the
    // scroll handlers run them again for each new current row.
    MontaSQLRotasPVCar(filtros, Sessao.CodigoEmpresa, rotas);
    MontaSQLLocalidadesPVCar(filtros, Sessao.CodigoEmpresa, sqlLoc_);
    MontaSQLPedidosPVCar(filtros, Sessao.CodigoEmpresa, sqlPV_);
    // Closes the details of the previous selection, orders before localities, before the routes
    // change under them.
    QueryPV->Close();
    QueryLoc->Close();
    AbreSelecao(*QueryRota, rotas);
    // Called directly so that totals and details are loaded for the first route, and cleared when
    // none is found, without depending on the opening to fire the scroll event.
    QueryRotaAfterScroll();
}

namespace {

// Shows the totals of the current row, which the query has already computed; nothing is summed
// here. Both the route and the locality query must therefore supply these five columns.
void PreencheTotaisPVCar(const TDataSet &q, TEdit *pedidos, TEdit *valor, TEdit *peso,
                         TEdit *clientes, TEdit *itens)
{
    // Active is tested first, so a closed query leads to blank edits and its fields are not read.
    const bool vazio = !q.Active() || q.IsEmpty();
    auto numero = [&](const char *campo) {
        return vazio ? QString() : FormataValor(q.FieldByName(QLatin1String(campo)).AsFloat());
    };
    pedidos->SetText(numero("qtde_pedidos"));
    valor->SetText(numero("valor"));
    peso->SetText(numero("peso"));
    clientes->SetText(numero("qtde_clientes"));
    itens->SetText(numero("qtde_itens"));
}

} // namespace

// Shows the current route's totals and reopens the localities for it. Each step down ends in
// QueryLocAfterScroll, so the orders never remain from another route.
void TFormConsultaPVCar::QueryRotaAfterScroll()
{
    PreencheTotaisPVCar(*QueryRota, EditRotaQtdPed, EditRotaValor, EditRotaPeso, EditRotaQtdCli,
                        EditRotaQtdItens);
    // Without routes both details are closed, and the call below then finds QueryLoc inactive and
    // blanks the locality totals.
    if (QueryRota->IsEmpty()) {
        QueryLoc->Close();
        QueryPV->Close();
        QueryLocAfterScroll();
        return;
    }
    // Runs the stored statement again with the current code as "rotaatual": moving to route 12
    // loads the localities for 12, with the other filters unchanged.
    AbreSelecao(*QueryLoc, sqlLoc_, true, "rotaatual",
                QueryRota->FieldByName(QStringLiteral("rotacod")).AsInteger());
    QueryLocAfterScroll();
}

// Shows the current locality's totals and reopens the orders with its code as "locatual". It is
// also called directly after QueryLoc has been closed, which is why it tests Active before reading
// a code.
void TFormConsultaPVCar::QueryLocAfterScroll()
{
    PreencheTotaisPVCar(*QueryLoc, EditLocQtdPed, EditLocValor, EditLocPeso, EditLocQtdCli,
                        EditLocQtdItens);
    if (!QueryLoc->Active() || QueryLoc->IsEmpty()) {
        QueryPV->Close();
        return;
    }
    AbreSelecao(*QueryPV, sqlPV_, true, "locatual",
                QueryLoc->FieldByName(QStringLiteral("loccod")).AsInteger());
}

// Exports QueryPV as it is at that moment, which is opened for the current locality, and not the
// orders of the whole route list.
void TFormConsultaPVCar::Exportar()
{
    ExportaSelecao(QueryPV, ArquivoNaAreaDeTrabalho(QStringLiteral("Consulta de Pedidos ")));
}

void TFormConsultaPVCar::Imprimir()
{
    // Active is tested first, so printing before any selection ends in the message as well.
    if (!QueryRota->Active() || QueryRota->IsEmpty()) {
        MostraMensagem(QStringLiteral("Nestas condições não há o que ser impresso."),
                       MENS_INFORMACAO);
        return;
    }
    // Runs the report, whose OnPrint calls DesenhaListagem with the canvas.
    RvConsRota.Execute();
}

// Draws routes, their localities and their orders with a subtotal per locality and a total per
// route. The form's own queries are used, so the grids' cursors move while it runs. Position y and
// the order counter are shared by the lambdas, and a new page resets both.
void TFormConsultaPVCar::DesenhaListagem(TReportCanvas &c)
{
    c.SetFont(QStringLiteral("Verdana"), 10);
    double y = TopoPaginaPVCar;
    int pedidosNaPagina = 0;
    auto novaPagina = [&] {
        c.NewPage();
        y = TopoPaginaPVCar;
        pedidosNaPagina = 0;
    };
    // Every line: a new page first when the position reached the page's end.
    auto linha = [&](const QList<std::tuple<double, QString, int>> &textos) {
        // One check covers every text of the line, so a line is not split between two pages.
        if (y >= LimitePaginaPVCar)
            novaPagina();
        for (const auto &[x, texto, largura] : textos)
            c.PrintText(x, y, LarguraFixa(texto, largura));
        y += c.LineHeight();
    };
    auto campo = [](const TDataSet &q, const char *nome) {
        return q.FieldByName(QLatin1String(nome)).AsString();
    };
    auto valor = [](const TDataSet &q, const char *nome) {
        return FormataValor(q.FieldByName(QLatin1String(nome)).AsFloat());
    };

    // First and Next fire QueryRotaAfterScroll, which reopens QueryLoc for the route reached; the
    // loop below depends on that. Disabling the scroll events here would repeat one route's
    // localities under the others.
    for (QueryRota->First(); !QueryRota->Eof(); QueryRota->Next()) {
        linha({{0.3,
                QStringLiteral("ROTA: ") + campo(*QueryRota, "rotades") + QLatin1Char('-') +
                    campo(*QueryRota, "rotacod"),
                50}});
        // In the same way, each move here reopens QueryPV for the locality reached, so the order
        // loop starts on fresh rows.
        for (QueryLoc->First(); !QueryLoc->Eof(); QueryLoc->Next()) {
            // An empty text prints only blanks but still advances y by one line and can itself
            // cause a page break.
            linha({{0.3, QString(), 24}});
            linha({{1,
                    QStringLiteral("LOCALIDADE: ") + campo(*QueryLoc, "locdes") + QLatin1Char('-') +
                        campo(*QueryLoc, "loccod"),
                    50}});
            linha({{0.3, QString(), 24}});
            linha({{1.5, QStringLiteral("Pedido"), 10},
                   {2, QStringLiteral("Data"), 10},
                   {3, QStringLiteral("Cod.Cli"), 10},
                   {3.5, QStringLiteral("Razão Social"), 35},
                   {6.5, QStringLiteral("Fantasia"), 20},
                   {8.2, QStringLiteral("Valor"), 15},
                   {9, QStringLiteral("Peso"), 10},
                   {9.6, QStringLiteral("Qtde.Itens"), 10},
                   {10.5, QStringLiteral("Tip.Cob"), 10}});
            linha({{0.15, QString(), 1}});
            for (QueryPV->First(); !QueryPV->Eof(); QueryPV->Next()) {
                // The counter runs across localities and routes and returns to zero only with a
                // new page. After this break y is back at the top, so linha does not break a
                // second time.
                if (pedidosNaPagina >= PedidosPorPaginaPVCar)
                    novaPagina();
                // The widths cut as well as pad: tcdes keeps two characters, so "Boleto" would
                // print as "Bo".
                linha({{1.5, campo(*QueryPV, "pvcod"), 10},
                       {2,
                        QueryPV->FieldByName(QStringLiteral("pvdlanc"))
                            .AsDateTime()
                            .toString(QStringLiteral("dd/MM/yyyy")),
                        10},
                       {3, campo(*QueryPV, "parcod"), 10},
                       {3.5, campo(*QueryPV, "pardes"), 40},
                       {6.5, campo(*QueryPV, "parfan"), 20},
                       {8.2, valor(*QueryPV, "valor"), 15},
                       {9, valor(*QueryPV, "peso"), 10},
                       {9.6, campo(*QueryPV, "qtde_itens"), 10},
                       {10.5, campo(*QueryPV, "tcdes"), 2}});
                // Counted after printing, because linha may have started a new page and reset the
                // counter; this order is then the first one on it.
                ++pedidosNaPagina;
            }
            // The rule is drawn straight on the canvas, without the check in linha. Testing here
            // keeps it on the page and together with the subtotal printed at the same y.
            if (y >= LimitePaginaPVCar)
                novaPagina();
            // The pen width is in inches like the positions: 2/72 is about 0.028.
            c.SetPen(2.0 / 72); // two points
            c.Line(1.5, y, 11, y);
            linha({{6.7, QStringLiteral("Subtotal Localidade:"), 23},
                   {8.2, valor(*QueryLoc, "valor"), 35},
                   {9, valor(*QueryLoc, "peso"), 20}});
        }
        // The inner loops have not moved QueryRota, so its current row is still the route just
        // printed and holds its totals.
        linha({{7.3, QStringLiteral("Total Rota:  "), 14},
               {8.2, valor(*QueryRota, "valor"), 15},
               {9, valor(*QueryRota, "peso"), 20}});
        linha({{0.3, QString(), 24}});
    }
    // Leaves the form on the first route, with its details reloaded through the scroll handler,
    // and not on the row selected before printing.
    QueryRota->First();
}

void TFormConsultaPVCar::FormShow(QObject *sender)
{
    TFormConsulta::FormShow(sender);
    IniciaFormulario(this);
    // The period comes last, so whatever the two calls above do to the dates does not outlast it.
    PeriodoDeHoje();
}

void TFormConsultaPVCar::FormKeyPress(QObject *sender, QChar &key)
{
    // The key is passed by reference and handled here first, so the base class receives it as
    // EnterComoTab leaves it.
    EnterComoTab(this, key);
    TFormConsulta::FormKeyPress(sender, key);
}

void TFormConsultaPVCar::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // The base handler is handed over as a callback instead of being called here, so
    // TrataTeclasCadastro decides whether and when it runs. The callback holds key by reference:
    // it sees changes made to the key and is valid only during this call.
    TrataTeclasCadastro(DsPV, key, 54, nullptr, this, [this, sender, &key, shift] {
        TFormConsulta::FormKeyDown(sender, key, shift);
    });
}
