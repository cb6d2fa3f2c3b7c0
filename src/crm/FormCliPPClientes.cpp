// The page "Clientes / PP Especiais" of the client payment plans: the filters and their
// lookups, the selection, each client's special plans and the printed list.
#include "core/data/Conexao.h"
#include "core/data/FiltrosConsulta.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/DMImpressao.h"
#include "crm/FormCliPP.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TBandReport.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/MontagemTela.h"
#include "reports/FormRelPlano.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// The same name registers the report and runs it in btImprimirClick. It stands outside the unnamed
// namespace because the header declares it extern.
const QString ProjetoCliXCliPP = QStringLiteral("CliXCliPP.RAV");

namespace {

// The statements of the filters' lookups: by code, then the listing. Every collection type is
// offered, not only those found on open payables.
struct TSQLFiltroCliPP
{
    // Receives the code as :0 and returns the description alone.
    const char *Codigo;
    // Receives the search text as :0 for a "like" and returns the code first, then the
    // description.
    const char *Lista;
};
// The join with rca leaves only the people registered as representatives, in the search by code as
// well as in the listing.
const TSQLFiltroCliPP SQLVendedor{
    "select pardes from par join rca on rcaparcod = parcod and parcod=:0",
    "select parcod,pardes as descricao from par join rca on rcaparcod = parcod and pardes like "
    ":0 order by pardes"};
const TSQLFiltroCliPP SQLLocalidade{
    "select locdes from loc where loccod =:0",
    "select loccod,locdes from loc where locdes like :0 order by locdes"};
const TSQLFiltroCliPP SQLRota{
    "Select RotaDes as Descricao from rota where Rotacod =:0 ",
    "Select Rotacod,RotaDes as Descricao from Rota where RotaDes Like :0 Order By Descricao "};
const TSQLFiltroCliPP SQLTipoCobranca{
    "select tcdes as descricao from tc where tccod =:0",
    "select tccod as codigo,tcdes as descricao from tc where tcdes like :0 order by descricao "};
const TSQLFiltroCliPP SQLRamo{"select rades from ra where racod =:0",
                              "select racod,rades from ra where rades like :0 order by rades"};
const TSQLFiltroCliPP SQLArea{
    "select av_descricao from area_venda where av_codigo=:0",
    "select av_codigo,av_descricao from area_venda where av_descricao like :0 order by "
    "av_descricao"};

// The order is part of the report layout: the drawing code picks these by position, with 0 and 1
// for code and name, 4 and 5 for town and state, and 6 for the locality.
const QStringList CamposCliente{QStringLiteral("cliparcod"), QStringLiteral("pardes"),
                                QStringLiteral("parfan"),    QStringLiteral("parfone"),
                                QStringLiteral("mundes"),    QStringLiteral("munufsigla"),
                                QStringLiteral("locdes")};
// These eight fields line up one by one with the print positions and headings in
// RegistrarProjetoCliXCliPP, so a field added here needs an entry in both arrays and a higher loop
// limit.
const QStringList CamposPlano{QStringLiteral("ppdes"),       QStringLiteral("clpdes"),
                              QStringLiteral("clpqtdedias"), QStringLiteral("clipptipo"),
                              QStringLiteral("clippparc"),   QStringLiteral("clipppercfin"),
                              QStringLiteral("clippdesc"),   QStringLiteral("clippprorrog")};

} // namespace

void RegistrarProjetoCliXCliPP()
{
    // Stores the drawing function under the project name; nothing is drawn until a print run asks
    // for that name. The datasets and parameters arrive through p, so the function does not depend
    // on the form.
    TDMImpressao::RegistrarProjetoRave(
        ProjetoCliXCliPP, [](TReportCanvas &canvas, const TParametrosRave &p) {
            canvas.SetFont(QStringLiteral("Arial"), 7);
            TBandReport relatorio(canvas);
            // Each client in bold, his plans under the headings of the plans.
            relatorio.NextRow =
                LinhasMestreDetalhes(p.DataSet(QStringLiteral("RvQCli")), CamposCliente,
                                     {{QStringLiteral("P"), p.DataSet(QStringLiteral("RvQPP")),
                                       CamposPlano, QStringLiteral("Planos")}});
            // Horizontal positions of the eight plan columns, shared by headings and rows so that
            // they stay aligned. Being static, both arrays can be used in the DrawRow function
            // without being captured.
            static const double x[] = {1.5, 5.5, 9.5, 10.8, 11.8, 15.2, 17, 18.6};
            static const char *const titulos[] = {
                "Plano de Pagamento", "Coluna",    "Dias",    "Tipo",
                "Condições (Parc.)",  "% C. Fin.", "% Desc.", "Prorrog."};
            relatorio.DrawRow = [](TReportCanvas &c, const QStringList &l, double y) {
                // The first element says what kind of row it is: "M" for a client, "PT" for the
                // plan headings, anything else for a plan. The values start at the next element,
                // so v(0) reads l[1], and a missing element gives an empty text.
                const QString marca = l.value(0);
                const auto v = [&l](int i) { return l.value(i + 1); };
                // Bold is switched off at the start of each row, so a plan row never inherits it
                // from the client or headings printed before.
                c.SetBold(false);
                if (marca == QStringLiteral("M")) {
                    c.SetBold(true);
                    c.PrintLeft(1, y, v(0) + QStringLiteral(" - ") + v(1));
                    c.SetBold(false);
                    c.PrintLeft(9.5, y, v(2));
                    c.PrintLeft(13, y, v(3));
                    // Town and state are printed as one text with a slash between them, taken from
                    // fields 4 and 5 of CamposCliente.
                    c.PrintLeft(15.5, y, v(4) + u'/' + v(5));
                    c.PrintRight(20, y, v(6));
                } else if (marca == QStringLiteral("PT")) {
                    c.SetBold(true);
                    for (int i = 0; i < 8; ++i)
                        c.PrintLeft(x[i], y, QString::fromUtf8(titulos[i]));
                    c.SetBold(false);
                } else {
                    for (int i = 0; i < 8; ++i)
                        c.PrintLeft(x[i], y, v(i));
                }
                return true;
            };
            MolduraProjetoPlano(relatorio, p,
                                QStringLiteral("CLIENTES COM PLANOS DE PAGAMENTO ESPECIAIS"));
            // The representative filtered, under the header of every page.
            const auto cabecalho = relatorio.PageHeader;
            // Copied into the header function by value, so each page prints the same text without
            // asking the parameters again.
            const QString vendedor = p.Parametro(QStringLiteral("Vendedor"));
            relatorio.PageHeader = [cabecalho, vendedor](TReportCanvas &c, double &y) {
                // The header saved above runs first and moves y down; the representative's line
                // goes where it stopped. The extra 0.5 keeps the first row clear of that line, and
                // without a representative no space is used.
                cabecalho(c, y);
                if (vendedor.isEmpty())
                    return;
                c.PrintLeft(1, y, vendedor);
                y += 0.5;
            };
            ResumoQtdeClientesPlano(relatorio, p);
            // Comes last, because the row source, the drawing, the header and the summary must all
            // be in place when the pages are produced.
            relatorio.Execute();
        });
}

void TFormCliPP::MontaPaginaClientes(QWidget *pagina)
{
    auto *coluna = new QVBoxLayout(pagina);
    auto *filtros = new TGroupBox(QStringLiteral("Filtros"), pagina);
    filtros->SetName(QStringLiteral("GroupBoxFiltros"));
    auto *grade = new QGridLayout(filtros);
    TLayoutFiltros l(filtros, grade);
    // Each call creates one filter's code, description and button and sets the members passed to
    // it, so the lookups below can be attached only afterwards. A filter takes four grid columns,
    // which puts the pairs at 0 and 4 and leaves column 8 for the buttons.
    l.Codigo(0, 0, "Vendedor", "EditRCA", EditRCA, "EditRCADes", EditRCADes, "bbRCA", bbRCA);
    l.Codigo(0, 4, "Localidade", "EditLoc", EditLoc, "EditLocDes", EditLocDes, "bbLoc", bbLoc);
    l.Codigo(1, 0, "Rota", "EditRota", EditRota, "EditRotaDes", EditRotaDes, "bbRota", bbRota);
    l.Codigo(1, 4, "Tipo de Cobrança", "EditTC", EditTC, "EditTCDes", EditTCDes, "bbTC", bbTC);
    l.Codigo(2, 0, "Ramo Atividade", "EditRA", EditRA, "EditRADes", EditRADes, "bbRA", bbRA);
    l.Codigo(2, 4, "Area de Venda", "EditAV", EditAV, "EditAVDes", EditAVDes, "bbAV", bbAV);
    btSelecionar = new TButton(QStringLiteral("&Selecionar"), filtros);
    btSelecionar->SetName(QStringLiteral("btSelecionar"));
    btImprimir = new TButton(QStringLiteral("Imprimir"), filtros);
    btImprimir->SetName(QStringLiteral("btImprimir"));
    grade->addWidget(btSelecionar, 0, 8);
    grade->addWidget(btImprimir, 1, 8);
    coluna->addWidget(filtros);
    btSelecionar->OnClick = {this, &TFormCliPP::btSelecionarClick};
    btImprimir->OnClick = {this, &TFormCliPP::btImprimirClick};

    // Each button and code field is paired with its statements here. The handler keeps only a
    // pointer to them, which stays valid because they are constants of the program and not of this
    // function.
    for (auto [codigo, descricao, botao, sql] :
         {std::tuple{EditRCA, EditRCADes, bbRCA, &SQLVendedor},
          std::tuple{EditLoc, EditLocDes, bbLoc, &SQLLocalidade},
          std::tuple{EditRota, EditRotaDes, bbRota, &SQLRota},
          std::tuple{EditTC, EditTCDes, bbTC, &SQLTipoCobranca},
          std::tuple{EditRA, EditRADes, bbRA, &SQLRamo},
          std::tuple{EditAV, EditAVDes, bbAV, &SQLArea}})
        TCriadorLookup::Create(codigo, {descricao}, botao,
                               [sql](QObject *, int tipo, QString &texto) {
                                   texto = QString::fromUtf8(tipo == 1 ? sql->Codigo : sql->Lista);
                               })
            ->Ativar();

    // Both queries have the form as parent and are freed with it, unlike the plan query of the
    // other page, which belongs to the data module.
    QCli = new TQuery(&dbvux(), this);
    QCli->setObjectName(QStringLiteral("QCli"));
    DsCli = new TDataSource(this);
    DsCli->setObjectName(QStringLiteral("DsCli"));
    DsCli->SetDataSet(QCli);
    DsCli->SetAutoEdit(false);
    QPP = new TQuery(&dbvux(), this);
    QPP->setObjectName(QStringLiteral("QPP"));
    // Its only parameter is the client code, set by the scroll handler below. The column names
    // have to match the plans grid and CamposPlano, since the printed list reads this same query.
    QPP->SQL().SetText(QStringLiteral(
        "select clpdes,ppdes,clpqtdedias,Clipptipo,clippparc,clipppercfin,clippdesc,clippprorrog "
        "from clipp join clp on clpcod = clippclpcod join pp on ppcod = clippppcod where "
        "clippcliparcod=:0 order by ppdes"));
    DsPP = new TDataSource(this);
    DsPP->setObjectName(QStringLiteral("DsPP"));
    DsPP->SetDataSet(QPP);
    DsPP->SetAutoEdit(false);
    // Every move along the clients shows the plans of the client reached.
    QCli->AfterScroll = {this, [this](TDataSet &clientes) {
                             // The query is closed, given the new client and opened again at each
                             // move. With no clients it is opened for code 0, so the plans of the
                             // previous selection do not stay on screen. The printed list depends
                             // on this too: as it walks the clients, QPP follows.
                             QPP->Close();
                             QPP->Params()[0].SetValue(
                                 clientes.IsEmpty()
                                     ? Variant(0)
                                     : clientes.FieldByName(QStringLiteral("cliparcod")).Value());
                             QPP->Open();
                         }};

    // The field names must exist in the select of MontaSQLClientes, which is the statement this
    // grid shows.
    DBGridCli = GradeColunas(pagina, "DBGridCli", DsCli,
                             {{"cliparcod", "Cliente", 60},
                              {"pardes", "Nome", 200},
                              {"parfan", "Fantasia", 120},
                              {"parfone", "Fone", 90},
                              {"cliducomp", "Ult.Compra.", 75},
                              {"mundes", "Município", 120},
                              {"munufsigla", "UF", 30},
                              {"locdes", "Localização", 100},
                              {"parcel", "Celular", 90},
                              {"clilimdvenc", "Dt. Venc.", 75},
                              {"clilim", "Limite", 80},
                              {"cliracod", "Ramo de Atividade", 60},
                              {"rades", "Descrição", 120},
                              {"clipz", "Prazo Max.", 60}});
    DBGridCli->SetReadOnly(true);
    coluna->addWidget(DBGridCli, 2);
    auto *planos = new TGroupBox(QStringLiteral("PP Especiais"), pagina);
    planos->SetName(QStringLiteral("GroupBoxPP"));
    auto *v = new QVBoxLayout(planos);
    DBGridPP = GradeColunas(planos, "DBGridPP", DsPP,
                            {{"ppdes", "Plano de Pagamento", 150},
                             {"clpdes", "Coluna do Livro de Preços", 150},
                             {"clpqtdedias", "Dias", 40},
                             {"clipptipo", "Tipo", 35},
                             {"clippparc", "Condições (Parc.)", 110},
                             {"clipppercfin", "Perc. Fin.", 65},
                             {"clippdesc", "Desc.", 55},
                             {"clippprorrog", "Prorrog.", 55}});
    DBGridPP->SetReadOnly(true);
    v->addWidget(DBGridPP);
    coluna->addWidget(planos, 1);
}

void TFormCliPP::MontaSQLClientes(const TFiltrosCliPP &f, TSQLParametrizado &sql)
{
    // Text and parameters left from an earlier use are dropped, so the same object can be filled
    // again.
    sql.Limpa();
    // The join with clipp below yields one row per plan, so a client with three plans would come
    // three times; "distinct" brings him back to one. The client count printed in the report
    // relies on this.
    QString texto = QStringLiteral(
        "select distinct cliparcod,pardes,parfan,parfone,cliducomp,mundes,munufsigla,locdes,"
        "parcel,clilimdvenc, clilim,cliracod ,cast(rades as varchar(254)) as rades,clipz from "
        "cli join par on cliparcod=parcod ");
    // A blank filter adds nothing to the statement. A filled one registers its value as a
    // parameter and puts only the placeholder in the text: "12" as representative gives " and
    // Clircaparcod = " followed by the placeholder, with 12 bound separately.
    const auto codigo = [&sql](const QString &valor, const char *linha, const char *nome) {
        if (valor.trimmed().isEmpty())
            return QString();
        return QString::fromLatin1(linha).arg(
            sql.Parametro(QString::fromLatin1(nome), CodigoFiltroConsulta(valor)));
    };
    // The statement has no "where": these conditions begin with "and" because they continue the
    // "on" of the join with par. They must therefore stay before the next join is added.
    texto += codigo(f.Vendedor, " and Clircaparcod = %1", "rca");
    texto += codigo(f.AreaVenda, " and Cli_av_codigo = %1", "av");
    texto += codigo(f.RamoAtividade, " and cliracod = %1", "ra");
    // The client's first collection type.
    texto += codigo(f.TipoCobranca,
                    " join clitc on clitccliparcod = cliparcod and clitcseq=1 and clitctccod = %1",
                    "tc");
    // These are inner joins, so a client without a matching town or locality is left out even when
    // no filter is set. The two conditions that follow continue the "on" of loc.
    texto += QStringLiteral(" join mun on climuncodent=muncod join loc on cliloccod=loccod ");
    texto += codigo(f.Localidade, " and CliLoccod = %1", "loc");
    texto += codigo(f.Rota, " and locrotacod = %1", "rota");
    // Joining clipp is what restricts the list to clients that have special plans. The code after
    // the name in the ordering keeps clients with equal names in a fixed order.
    texto += QStringLiteral(" join ra on cliracod=racod join clipp on cliparcod = clippcliparcod "
                            "order by pardes, cliparcod");
    sql.Add(texto);
}

void TFormCliPP::btSelecionarClick(QObject *)
{
    TFiltrosCliPP f;
    // Only the code fields are passed on; the descriptions beside them serve the screen and the
    // report heading.
    f.Vendedor = EditRCA->Text();
    f.Localidade = EditLoc->Text();
    f.Rota = EditRota->Text();
    f.TipoCobranca = EditTC->Text();
    f.RamoAtividade = EditRA->Text();
    f.AreaVenda = EditAV->Text();
    TSQLParametrizado sql;
    MontaSQLClientes(f, sql);
    // The query is closed before its text is replaced, and the parameters are assigned after the
    // new text, because their number depends on which filters were filled.
    QCli->Close();
    QCli->SQL().SetText(sql.Texto());
    sql.AtribuiParametros(*QCli);
    QCli->Open();
}

void TFormCliPP::btImprimirClick(QObject *)
{
    // Active is tested first because the query stays closed until the first selection; an empty
    // selection gets the same warning.
    if (!QCli->Active() || QCli->IsEmpty()) {
        MostraMensagem(QStringLiteral("Nao há o que ser Impresso"), MENS_ADVERTENCIA);
        return;
    }
    // With no representative typed the text is empty, which the page header takes as a sign to
    // print no line.
    const QString vendedor = EditRCA->Text().trimmed().isEmpty()
                                 ? QString()
                                 : QStringLiteral("Vendedor: ") + EditRCADes->Text();
    // The project walks the clients; the grid comes back to the first one.
    struct TPrimeiro
    {
        TQuery *q;
        ~TPrimeiro()
        {
            // The destructor runs however the function is left, including by an exception while
            // printing. Going back to the first client also reloads his plans through the scroll
            // handler. The object is declared before the report, so it is destroyed after it.
            if (q->Active())
                q->First();
        }
    } primeiro{QCli};
    TDMImpressao impressao;
    // Names and values are matched by position: the date, the representative and the number of
    // clients. The dataset names must be the ones the registered project asks for, "RvQCli" and
    // "RvQPP".
    impressao.ExecutarProjetoRave(
        ProjetoCliXCliPP,
        {QStringLiteral("Data"), QStringLiteral("Vendedor"), QStringLiteral("QtdeClientes")},
        {DataExtensoEmpresaRave(), vendedor, QString::number(QCli->RecordCount())},
        {{QStringLiteral("RvQCli"), QCli}, {QStringLiteral("RvQPP"), QPP}});
}
