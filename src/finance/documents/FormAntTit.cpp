/*
 * Builds and runs the screen where receivable titles are anticipated: one tab lists the titles
 * still open to it and sends the marked ones to TServicoAntecipacao, the other lists those already
 * anticipated. The constructor creates the controls, FormCreate attaches the lookups and FormShow
 * sets the dates and opens the first list. Each tab reads its filters into TFiltrosTitulos, turns
 * them into a parametrized statement and opens its one query, shared by three grids of which only
 * the chosen kind's is shown. A successful anticipation reads the first list again.
 */
#include "finance/documents/FormAntTit.h"

#include "core/controls/CompCtrl.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/RelatorioJasper.h"
#include "finance/documents/ServicoAntecipacao.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/GradeBaixa.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>
#include <deque>
#include <utility>

// A QPointer turns null by itself once the form is deleted. FormDestroy clears it earlier, and
// only when it still points to the form being destroyed.
QPointer<TFormAntTit> FormAntTit;

namespace {

// The position is the kind's number: 0 Cheque, 1 Boleto, 2 Cartão. The items of both kind radio
// groups, the arrays Antecipar and Antecipados, the grid names and the report names follow the
// same order, and TServicoAntecipacao receives the number as it is, so a new order has to be made
// in all of them together.
const char *const kTipos[] = {"Cheque", "Boleto", "Cartão"};

// The columns of the titles to anticipate: the date and the rate are typed in every grid, the
// card fee in the card grid only.
const QList<TColunaGradeBaixa> &ColunasAntecipar()
{
    // The order counts: "check" has to stay first, because the marking is tied to the grid's
    // column 0, and ConfiguraGradeAntecipar looks up the third value, whether the column may be
    // typed in, by the column's index. The list is static so that the returned reference stays
    // valid after the call.
    static const QList<TColunaGradeBaixa> colunas{
        {"check", " ", false},
        {"docdvenc", "Dt.Venc", false},
        {"docdlan", "Dt.Lanç", false},
        {"doc_notafiscal", "N.Fiscal", false},
        {"docnum", "Doc/Cheque", false},
        {"pardes", "Cliente", false},
        {"docv", "Valor", false},
        {"docantecipdt", "Dt.Antecipação", true},
        {"doctaxaantecip", "%Taxa", true},
        {"numdias", "Dias", false},
        {"vltaxa", "Vl.Juros", false},
        {"doctaxacartao", "%Taxa Cartão", true},
        {"vltaxacartao", "Vl.Taxa Cartão", false},
        {"vlliq", "Vl.Líquido", false},
        {"tcdes", "Cobrança", false},
        {"docnn", "N.Número", false},
        {"docbancod", "Banco", false},
        {"docag", "Agência", false},
        {"doccc", "Conta", false},
        {"docobs", "Observação", false},
        {"doccod", "ID.Doc", false},
    };
    return colunas;
}

const QList<TColunaGradeBaixa> &ColunasAntecipados()
{
    // No entry may be typed in and there is no mark column. The field names have to match what
    // SelecaoAntecipados selects, which has numdiasantecip and vltaxaantecip where the other list
    // has numdias and vltaxa.
    static const QList<TColunaGradeBaixa> colunas{
        {"docdvenc", "Dt.Venc", false},        {"docantecipdt", "Dt.Antecipação", false},
        {"doc_notafiscal", "N.Fiscal", false}, {"docnum", "Doc/Cheque", false},
        {"pardes", "Cliente", false},          {"docv", "Valor", false},
        {"doctaxaantecip", "%Taxa", false},    {"numdiasantecip", "Dias", false},
        {"vltaxaantecip", "Vl.Juros", false},  {"vltaxacartao", "Vl.Taxa Cartão", false},
        {"vlliq", "Vl.Líquido", false},        {"tcdes", "Cobrança", false},
        {"docnn", "N.Número", false},          {"doccod", "ID.Doc", false},
    };
    return colunas;
}

// What both lists select and join; `colunas` the list's own columns.
QString SQLTitulos(const QString &colunas, const QString &status)
{
    // The text keeps a "%1" between the joins and the where, which each caller has to fill with
    // arg(): a further join for the titles to anticipate, nothing for the anticipated ones. A
    // title needs its tc and par rows to appear, while the client and group come by left join, so
    // a client without a group still shows. Settled titles (docdbai filled) stay out. The
    // statement ends inside the where, ready for more "and" conditions.
    return QStringLiteral(
               "select d.docempparcod, d.doccod, d.docsta, d.docdsta, d.docfunparcod, d.doctipo, "
               "cast(d.docdlan as date) as docdlan, cast(d.docdvenc as date) as docdvenc, case "
               "when d.doctipo in ('CRC','CRO') and coalesce(btrim(d.docparc), '') <> '' then "
               "cast(d.doc_notafiscal as varchar(254)) else d.doc_notafiscal end as "
               "doc_notafiscal, d.docparc, d.docdevparcod, p.pardes, cast(d.docv as double "
               "precision) as docv, d.docnum, d.docnn, d.docbancod, d.docag, d.doccc, "
               "cast(d.docobs as varchar(254)) as docobs, d.doctccod, tc.tcdes, d.doc_conta_id, "
               "d.doc_cc_id, ") +
           colunas +
           QStringLiteral(" from doc d join tc on d.doctccod = tc.tccod join par p on "
                          "d.docdevparcod = p.parcod left join cli on cli.cliparcod = p.parcod "
                          "left join cliente_grupo g on cli.cli_cg_codigo = g.cg_codigo ") +
           QStringLiteral("%1 where d.doctipo in ('CRC','CRO') and d.docdbai is null and "
                          "d.docsta in ('") +
           status + QStringLiteral("') and d.docempparcod = :empresa");
}

// The card fee of a row as the grid shows it: the collection type's rate for cards, 0 for the
// other kinds (only cards pay it).
QString SQLTaxaCartao(int tipo)
{
    // The result is a piece of SQL, not a number, and SQLTitulosAntecipar places it in three
    // spots. The coalesce makes a collection type without a rate count as 0; a null there would
    // turn the fee and the net value of the row into null.
    return tipo == TServicoAntecipacao::Cartao
               ? QStringLiteral("cast(coalesce(tc.tctaxacartao, 0) as double precision)")
               : QStringLiteral("cast(0 as double precision)");
}

// The filters both lists share.
struct TFiltrosTela
{
    // Filled by position in four places with brace lists. Several members share the type TEdit or
    // TDateTimePicker, so two swapped controls would still compile and only filter by the wrong
    // field; keep the order of the members and of those lists equal.
    TCheckBox *QualquerData;
    TComboBox *TipoData;
    TDateTimePicker *De, *Ate;
    TEdit *NF, *Doc, *Dev, *Grupo, *TC, *TCDes;
};

TFormAntTit::TFiltrosTitulos LeFiltros(const TFiltrosTela &c)
{
    // Copies the controls' values into a plain structure, so that the statements are built from
    // values and not from the screen. TipoCobrancaEncontrado is taken from the description beside
    // the code: text there means that the lookup found the collection type.
    TFormAntTit::TFiltrosTitulos f;
    f.QualquerData = c.QualquerData->Checked();
    f.TipoData = c.TipoData->ItemIndex();
    f.De = c.De->Date();
    f.Ate = c.Ate->Date();
    f.NotaFiscal = c.NF->Text();
    f.Documento = c.Doc->Text();
    f.Cliente = c.Dev->Text();
    f.GrupoCliente = c.Grupo->Text();
    f.TipoCobranca = c.TC->Text();
    f.TipoCobrancaEncontrado = !c.TCDes->Text().trimmed().isEmpty();
    return f;
}

TFiltroSelecao MontaFiltro(const TFormAntTit::TFiltrosTitulos &f)
{
    // Indexed by the item of the date combo: 0 launch, 1 due date, 2 anticipation date. The first
    // tab offers only the first two items, so the same list serves both tabs. An index outside the
    // list, such as -1 for no item, adds no date condition, just as "Qualquer Data" does.
    static const QStringList colunasData{QStringLiteral("d.docdlan"), QStringLiteral("d.docdvenc"),
                                         QStringLiteral("d.docantecipdt")};
    TFiltroSelecao filtro;
    if (!f.QualquerData && f.TipoData >= 0 && f.TipoData < colunasData.size())
        filtro.Periodo(colunasData.at(f.TipoData), f.De, f.Ate);
    filtro.Contem(QStringLiteral("cast(d.doc_notafiscal as varchar(254))"), f.NotaFiscal.trimmed());
    filtro.Contem(QStringLiteral("d.docnum"), f.Documento.trimmed());
    // toInt gives 0 for an empty or non-numeric text, so the client and the group restrict the
    // list only when the code is a positive number; "0" and "" both mean any client.
    if (f.Cliente.trimmed().toInt() > 0)
        filtro.CodigoOuZero(QStringLiteral("d.docdevparcod"), f.Cliente.trimmed());
    if (f.GrupoCliente.trimmed().toInt() > 0)
        filtro.CodigoOuZero(QStringLiteral("g.cg_codigo"), f.GrupoCliente.trimmed());
    // A code counts only when its description was found. With an unknown code in the field the
    // description is empty and the list is not restricted by collection type.
    if (f.TipoCobrancaEncontrado)
        filtro.CodigoOuZero(QStringLiteral("d.doctccod"), f.TipoCobranca.trimmed());
    return filtro;
}

// A list's statement: its select, the filters' conditions and every value.
TSQLParametrizado ComFiltros(const QString &select, const TFormAntTit::TFiltrosTitulos &f,
                             int empresa)
{
    // The filters' SQL is appended straight to the select, which therefore has to end inside its
    // where clause. The company goes in as a named value, followed by the values that belong to
    // the filters' conditions. The order by is left to the callers, since nothing could be added
    // to the where after it.
    const TFiltroSelecao filtro = MontaFiltro(f);
    TSQLParametrizado sql;
    sql.Add(select + filtro.SQL());
    sql.Parametro(QStringLiteral("empresa"), Variant(empresa));
    sql.Parametros << filtro.Parametros();
    return sql;
}

QString TextoOuZero(const QString &texto)
{
    // A blank field reaches the report as "0", the form in which its parameters say "no filter
    // chosen"; other text goes without its outer spaces.
    return texto.trimmed().isEmpty() ? QStringLiteral("0") : texto.trimmed();
}

TRelatorioVisualizador MontaRelatorio(const QString &nome, const TFiltrosTela &f, int tipo,
                                      const QString &nossoNumero)
{
    // The report gets the filters as they stand on the screen at the time of the click, not the
    // rows of the grid. A filter changed after the last selection therefore shows in the report
    // while the list still has the earlier rows.
    TRelatorioVisualizador r(nome);
    r.AdicionarParametro(QStringLiteral("P_DTQD"),
                         f.QualquerData->Checked() ? QStringLiteral("S") : QStringLiteral("N"));
    // Counted from 1 here, from 0 in the combo: "Dt. Vencimento" is item 1 and goes as "2".
    // P_TIPOTIT below keeps the count from 0, so cards go as "2" too.
    r.AdicionarParametro(QStringLiteral("P_TPDT"), QString::number(f.TipoData->ItemIndex() + 1));
    // A QDateTime made from a valid date and a null QTime stands at midnight, so both ends of the
    // range are sent as the start of their day.
    r.AdicionarParametroData(QStringLiteral("P_DTDE"), false, QDateTime(f.De->Date(), QTime()));
    r.AdicionarParametroData(QStringLiteral("P_DTATE"), false, QDateTime(f.Ate->Date(), QTime()));
    r.AdicionarParametro(QStringLiteral("P_EMP"), QString::number(Sessao.CodigoEmpresa));
    r.AdicionarParametro(QStringLiteral("P_TIPOTIT"), QString::number(tipo));
    r.AdicionarParametro(QStringLiteral("P_NF"), TextoOuZero(f.NF->Text()));
    r.AdicionarParametro(QStringLiteral("P_DOCNUM"), TextoOuZero(f.Doc->Text()));
    r.AdicionarParametro(QStringLiteral("P_NNUM"), TextoOuZero(nossoNumero));
    r.AdicionarParametro(QStringLiteral("P_CLI"), TextoOuZero(f.Dev->Text()));
    r.AdicionarParametro(QStringLiteral("P_GRUPOCLI"), TextoOuZero(f.Grupo->Text()));
    r.AdicionarParametro(QStringLiteral("P_TCCOD"), TextoOuZero(f.TC->Text()));
    return r;
}

// The filter controls both tabs share, named with the tab's suffix ("cbTipoData" + suffix …):
// the date kind, the range, "Qualquer Data", invoice, document, our number, client, client
// group and collection type.
struct TControlesFiltro
{
    // References to the form's own pointers: MontaFiltrosTitulos assigns through them, and that is
    // how members such as EditNFAntecip receive their controls. Each tab fills the structure by
    // position, so its list has to keep this order.
    TComboBox *&TipoData;
    TDateTimePicker *&De, *&Ate;
    TCheckBox *&QualquerData;
    TEdit *&NF, *&Doc, *&NossoNumero;
    TEdit *&Dev, *&DevDes;
    TSpeedButton *&bbDev;
    TEdit *&Grupo, *&GrupoDes;
    TSpeedButton *&bbGrupo;
    TEdit *&TC, *&TCDes;
    TSpeedButton *&bbTC;
};

void MontaFiltrosTitulos(TLayoutFiltros &f, const char *sufixo, const QStringList &datas,
                         int dataPadrao, const TControlesFiltro &c)
{
    // Each name lives until the controls took it (a deque keeps them in place).
    std::deque<QByteArray> nomes;
    // Joins base and suffix, so "EditNF" with "Antecip" gives "EditNFAntecip". One Codigo call
    // needs three of these names at the same time, which a single reused buffer could not hold.
    const auto nome = [&nomes, sufixo](const char *base) {
        nomes.push_back(QByteArray(base) + sufixo);
        return nomes.back().constData();
    };
    c.TipoData = f.Combo(0, 0, nome("cbTipoData"), "Data", datas);
    // Selected after the items are in place. The tabs pass 1 (due date) and 2 (anticipation date),
    // the same positions that MontaFiltro uses to pick the column.
    c.TipoData->SetItemIndex(dataPadrao);
    c.De = f.Data(0, 2, nome("Dti"), "De");
    c.Ate = f.Data(0, 4, nome("Dtf"), "Até");
    c.QualquerData = f.Check(0, 6, nome("chkQualquerData"), "Qualquer Data");
    c.NF = f.Edit(1, 0, nome("EditNF"), "N.Fiscal");
    c.Doc = f.Edit(1, 2, nome("EditDoc"), "Doc/Cheque");
    c.NossoNumero = f.Edit(1, 4, nome("EditNossoNum"), "N.Número");
    f.Codigo(2, 0, "Cliente", nome("EditDev"), c.Dev, nome("EditDevDes"), c.DevDes, nome("bbDev"),
             c.bbDev);
    f.Codigo(2, 4, "Grupo de Cliente", nome("EditGrupoCli"), c.Grupo, nome("EditGrupoCliDes"),
             c.GrupoDes, nome("bbGrupoCli"), c.bbGrupo);
    f.Codigo(3, 0, "Tipo de Cobrança", nome("EditTC"), c.TC, nome("EditTCDes"), c.TCDes,
             nome("bbTC"), c.bbTC);
    c.TC->SetMaxLength(3);
    c.bbTC->setToolTip(QStringLiteral("Listagem de Tipos de Cobrança"));
}

TRadioGroup *NovoRadio(QWidget *pai, const char *nome, const char *titulo, const QStringList &itens)
{
    // The items come before the index, since item 0 can only be chosen once it exists. Starting
    // with a chosen item spares the first selection from an index of -1.
    auto *rg = new TRadioGroup(pai);
    rg->SetName(QString::fromLatin1(nome));
    rg->SetCaption(QString::fromUtf8(titulo));
    rg->SetColumns(int(itens.size()));
    rg->Items().Assign(itens);
    rg->SetItemIndex(0);
    return rg;
}

TButton *NovoBotao(QWidget *pai, const char *nome, const char *titulo)
{
    auto *b = new TButton(QString::fromUtf8(titulo), pai);
    b->SetName(QString::fromLatin1(nome));
    return b;
}

TStatusBar *NovaBarraTipo(QWidget *pai, const QString &nome)
{
    // Captions and values alternate, and AtualizaBarra writes by position: panel 1 the number of
    // marked titles, panel 3 their total, panel 5 the number of rows. A panel inserted among them
    // would shift those positions.
    auto *barra = new TStatusBar(pai);
    barra->SetName(nome);
    const std::pair<const char *, int> paineis[] = {{"Nº títulos selecionados:", 160},
                                                    {"0", 60},
                                                    {"Total títulos selecionados:", 180},
                                                    {"0,00", 100},
                                                    {"Nº de Títulos:", 100},
                                                    {"0", 60}};
    for (const auto &[texto, largura] : paineis) {
        TStatusPanel &painel = barra->Panels().Add();
        painel.SetText(QString::fromUtf8(texto));
        painel.SetWidth(largura);
    }
    return barra;
}

// The three kinds' pages of a list, each with its grid over `fonte` and its status bar.
void MontaGradesTipo(TPageControl *paginas, TFormAntTit::TGradeTipo *grades, TDataSource *fonte,
                     const QStringList &nomesGrid, const QString &prefixoBarra,
                     const QList<TColunaGradeBaixa> &colunas)
{
    // The three grids hang on the same data source, so the query's current rows are behind each of
    // them whatever their kind; MostraAbaTipo keeps only the matching page visible. `grades` and
    // `nomesGrid` need at least three entries.
    for (int tipo = 0; tipo < 3; ++tipo) {
        TFormAntTit::TGradeTipo &g = grades[tipo];
        g.Aba = paginas->AddPage(QString::fromUtf8(kTipos[tipo]));
        g.Aba->SetName(QStringLiteral("Tab") + prefixoBarra + QString::number(tipo));
        auto *v = new QVBoxLayout(g.Aba);
        g.Grid = new TDBGrid(g.Aba);
        g.Grid->SetName(nomesGrid.at(tipo));
        g.Grid->SetDataSource(fonte);
        AdicionaColunasBaixa(g.Grid, colunas);
        // The client's name is found by its field and not by its position, which differs between
        // the two column lists.
        for (int i = 0; i < g.Grid->Columns().Count(); ++i)
            if (g.Grid->Columns().Items(i)->FieldName() == QStringLiteral("pardes"))
                g.Grid->Columns().Items(i)->SetWidth(200);
        v->addWidget(g.Grid, 1);
        g.Barra = NovaBarraTipo(g.Aba,
                                QStringLiteral("StatusBar") + prefixoBarra + QString::number(tipo));
        v->addWidget(g.Barra);
    }
}

} // namespace

// Only the controls, the queries and their events are made here. The lookups wait for FormCreate
// and the first reading of the database for FormShow, so building the form does not run the lists'
// statements.
TFormAntTit::TFormAntTit(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormAntTit"));
    SetCaption(QStringLiteral("Antecipação de Títulos"));
    resize(1150, 680);
    SetKeyPreview(true);
    MontaTela();
}

TFormAntTit::~TFormAntTit() = default;

// Both tabs are complete before the method ends, because FormCreate and FormShow reach into the
// controls of either one without testing whether they exist.
void TFormAntTit::MontaTela()
{
    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(4, 4, 4, 4);
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    TabAntecipar = PageControl1->AddPage(QStringLiteral("Títulos a Antecipar"));
    TabAntecipar->SetName(QStringLiteral("TabAntecipar"));
    TabAntecipados = PageControl1->AddPage(QStringLiteral("Títulos Antecipados"));
    TabAntecipados->SetName(QStringLiteral("TabAntecipados"));
    v->addWidget(PageControl1, 1);
    MontaAbaAntecipar();
    MontaAbaAntecipados();
    PageControl1->SetActivePage(TabAntecipar);
    // Adds a panel when the base form's bar has fewer than two. FormShow writes the F9 hint into
    // panel 0, which has to exist by then.
    if (StatusBar1->Panels().Count() < 2)
        StatusBar1->Panels().Add();
}

// Puts the tab together from top to bottom: filters, cash register data, query, grids, and the
// buttons' and radio groups' events at the end. These events use the query, the grids and their
// marking, so they are connected only when those exist.
void TFormAntTit::MontaAbaAntecipar()
{
    auto *v = new QVBoxLayout(TabAntecipar);
    auto *topo = new QHBoxLayout;
    v->addLayout(topo);
    GroupBoxFiltroAntecip = new TGroupBox(QStringLiteral("Filtro"), TabAntecipar);
    GroupBoxFiltroAntecip->SetName(QStringLiteral("GroupBoxFiltroAntecip"));
    auto *grade = new QGridLayout(GroupBoxFiltroAntecip);
    TLayoutFiltros f(GroupBoxFiltroAntecip, grade);
    MontaFiltrosTitulos(f, "Antecip", {"Dt. Lançamento", "Dt. Vencimento"}, 1,
                        {cbTipoDataAntecip, DtiAntecip, DtfAntecip, chkQualquerDataAntecip,
                         EditNFAntecip, EditDocAntecip, EditNossoNumAntecip, EditDevAntecip,
                         EditDevDesAntecip, bbDevAntecip, EditGrupoCliAntecip,
                         EditGrupoCliDesAntecip, bbGrupoCliAntecip, EditTCAntecip, EditTCDesAntecip,
                         bbTCAntecip});
    // The rate and date typed here are the starting values that a selection gives to each row;
    // afterwards every row has its own pair, which can be changed in the grid.
    EditTaxaAntecip = f.Edit(3, 4, "EditTaxaAntecip", "%Taxa (ao mês)");
    EditTaxaAntecip->SetMaxLength(13);
    DtAntecipacao = f.Data(3, 6, "DtAntecipacao", "Dt.Antecipação");
    rgTipoTitAntecip = NovoRadio(GroupBoxFiltroAntecip, "rgTipoTitAntecip", "Tipo de Título",
                                 {"Cheque", "Boleto", "Cartão"});
    grade->addWidget(rgTipoTitAntecip, 4, 0, 1, 4);
    rgTipoJurosAntecip = NovoRadio(GroupBoxFiltroAntecip, "rgTipoJurosAntecip", "Tipo cálculo",
                                   {"Juros composto", "Juros simples"});
    grade->addWidget(rgTipoJurosAntecip, 4, 4, 1, 2);
    tbSelecionar1 = NovoBotao(GroupBoxFiltroAntecip, "tbSelecionar1", "&Selecionar");
    bbImprimirAntecipar = NovoBotao(GroupBoxFiltroAntecip, "bbImprimirAntecipar", "&Imprimir");
    grade->addWidget(tbSelecionar1, 4, 6);
    grade->addWidget(bbImprimirAntecipar, 4, 7);
    grade->setColumnStretch(3, 1);
    topo->addWidget(GroupBoxFiltroAntecip, 4);

    GroupBoxDadosAntecip = new TGroupBox(QStringLiteral("Dados de Antecipação"), TabAntecipar);
    GroupBoxDadosAntecip->SetName(QStringLiteral("GroupBoxDadosAntecip"));
    auto *dados = new QGridLayout(GroupBoxDadosAntecip);
    TLayoutFiltros d(GroupBoxDadosAntecip, dados);
    d.Codigo(0, 0, "Caixa", "EditCxCod", EditCxCod, "EditCxDes", EditCxDes, "bbCx", bbCx);
    bbCx->setToolTip(QStringLiteral("Listagem de Caixas"));
    tbAntecipar = NovoBotao(GroupBoxDadosAntecip, "tbAntecipar", "Antecipar");
    // Stays off until ConfiguraGradeAntecipar finds rows in the list.
    tbAntecipar->setEnabled(false);
    dados->addWidget(tbAntecipar, 1, 0, 1, 2);
    dados->setRowStretch(2, 1);
    topo->addWidget(GroupBoxDadosAntecip, 1);

    CriaListaDocumentos(this, "QueryDoc", "DsDoc", QueryDoc, DsDoc);
    // With AutoEdit on, typing in a grid cell puts the row into edit state by itself. Which cells
    // accept typing is decided column by column in ConfiguraGradeAntecipar.
    DsDoc->SetAutoEdit(true);
    PageControlAntecip = new TPageControl(TabAntecipar);
    PageControlAntecip->SetName(QStringLiteral("PageControlAntecip"));
    MontaGradesTipo(PageControlAntecip, Antecipar, DsDoc,
                    {QStringLiteral("gridChequeAntecip"), QStringLiteral("gridBoletoAntecip"),
                     QStringLiteral("gridCartaoAntecip")},
                    QStringLiteral("Antecip"), ColunasAntecipar());
    gridChequeAntecip = Antecipar[0].Grid;
    gridBoletoAntecip = Antecipar[1].Grid;
    gridCartaoAntecip = Antecipar[2].Grid;
    for (int tipo = 0; tipo < 3; ++tipo) {
        TGradeTipo &g = Antecipar[tipo];
        // The marking is created first and the grid's events are assigned after it, so the
        // handlers below are the ones that stay. GridDblClick and GridTitleClick pass the clicks
        // that concern marking on to Marcas.
        g.Marcas = TGridCustomizado::Create(g.Grid);
        g.Marcas->DefinirColunaMarcacao(g.Grid->Columns().Items(0));
        g.Grid->OnDblClick = [this, tipo](QObject *) { GridDblClick(tipo); };
        g.Grid->OnTitleClick = [this, tipo](TColumn *c) { GridTitleClick(tipo, c); };
        g.Grid->OnKeyDown = [this, tipo](QObject *, int &key, TShiftState) {
            // Setting the key to 0 marks F9 as used, so it is not handled again further on.
            if (key == VK_F9) {
                key = 0;
                AtribuirMesmoValor(tipo);
            }
        };
        // Keeps the marked count and total on the status bar in step with each change of the
        // marks, without reading the list again.
        g.Marcas->OnTotaisAlterados = [this, tipo](const TCatalogoCampo &) {
            AtualizaBarra(Antecipar[tipo], true);
        };
    }
    v->addWidget(PageControlAntecip, 1);

    // A new selection closes and reopens the query, so the dates, rates and marks changed in the
    // rows are lost and the rows start again from the filter's rate and date.
    tbSelecionar1->OnClick = [this](QObject *) { SelecionarTitulosAntecipar(); };
    bbImprimirAntecipar->OnClick = [this](QObject *) { RelatorioAntecipar().Gerar(frVisualizar); };
    rgTipoTitAntecip->OnClick = [this](QObject *s) { rgTipoTitAntecipClick(s); };
    // Unlike a new selection, this keeps the rows and whatever date and rate was typed in each,
    // and only redoes the calculated fields. It costs one call to the database per row.
    rgTipoJurosAntecip->OnClick = [this](QObject *) {
        if (!QueryDoc->Active())
            return;
        // Every row's interest again by the kind of interest chosen now.
        const TBookmark marca = QueryDoc->Bookmark();
        // The controls are held still during the walk, so the grid does not scroll through the
        // rows, and the bookmark brings the user back to the row that was current.
        QueryDoc->DisableControls();
        for (QueryDoc->First(); !QueryDoc->Eof(); QueryDoc->Next())
            RecalculaLinha(*QueryDoc);
        if (QueryDoc->BookmarkValid(marca))
            QueryDoc->GotoBookmark(marca);
        QueryDoc->EnableControls();
    };
    tbAntecipar->OnClick = [this](QObject *s) { tbAnteciparClick(s); };
}

// Same layout as the first tab but for consultation only: no marking, no rate or date to type, and
// the anticipation date as a third kind of date, chosen from the start.
void TFormAntTit::MontaAbaAntecipados()
{
    auto *v = new QVBoxLayout(TabAntecipados);
    GroupBoxFiltroAntecipado = new TGroupBox(QStringLiteral("Filtro"), TabAntecipados);
    GroupBoxFiltroAntecipado->SetName(QStringLiteral("GroupBoxFiltroAntecipado"));
    auto *grade = new QGridLayout(GroupBoxFiltroAntecipado);
    TLayoutFiltros f(GroupBoxFiltroAntecipado, grade);
    MontaFiltrosTitulos(
        f, "Antecipado", {"Dt. Lançamento", "Dt. Vencimento", "Dt. Antecipação"}, 2,
        {cbTipoDataAntecipado, DtiAntecipado, DtfAntecipado, chkQualquerDataAntecipado,
         EditNFAntecipado, EditDocAntecipado, EditNossoNumAntecipado, EditDevAntecipado,
         EditDevDesAntecipado, bbDevAntecipado, EditGrupoCliAntecipado, EditGrupoCliDesAntecipado,
         bbGrupoCliAntecipado, EditTCAntecipado, EditTCDesAntecipado, bbTCAntecipado});
    rgTipoTit = NovoRadio(GroupBoxFiltroAntecipado, "rgTipoTit", "Tipo de Título",
                          {"Cheque", "Boleto", "Cartão"});
    grade->addWidget(rgTipoTit, 4, 0, 1, 4);
    bbSelecionar2 = NovoBotao(GroupBoxFiltroAntecipado, "bbSelecionar2", "&Selecionar");
    bbImprimirAntecipados =
        NovoBotao(GroupBoxFiltroAntecipado, "bbImprimirAntecipados", "&Imprimir");
    grade->addWidget(bbSelecionar2, 4, 6);
    grade->addWidget(bbImprimirAntecipados, 4, 7);
    grade->setColumnStretch(3, 1);
    v->addWidget(GroupBoxFiltroAntecipado);

    CriaListaDocumentos(this, "QueryDocAntecipado", "DsDocAntecipado", QueryDocAntecipado,
                        DsDocAntecipado);
    // AutoEdit off and read-only grids together keep the list from being edited; dgRowSelect
    // highlights the whole row, as there is no cell to type in.
    DsDocAntecipado->SetAutoEdit(false);
    PageControlAntecipado = new TPageControl(TabAntecipados);
    PageControlAntecipado->SetName(QStringLiteral("PageControlAntecipado"));
    MontaGradesTipo(
        PageControlAntecipado, Antecipados, DsDocAntecipado,
        {QStringLiteral("DBGrid1"), QStringLiteral("DBGrid2"), QStringLiteral("DBGrid3")},
        QStringLiteral("Antecipado"), ColunasAntecipados());
    DBGrid1 = Antecipados[0].Grid;
    DBGrid2 = Antecipados[1].Grid;
    DBGrid3 = Antecipados[2].Grid;
    for (TGradeTipo &g : Antecipados) {
        g.Grid->SetReadOnly(true);
        g.Grid->SetOptions(g.Grid->Options() | dgRowSelect);
        // Here each title leads to a search, the calculated columns included. The first tab has
        // its own handler because its column 0 is for marking and its calculated columns are left
        // out.
        g.Grid->OnTitleClick = [](TColumn *c) {
            LocalizaPorColuna(c, QStringLiteral("Busca de Documentos"),
                              QStringLiteral("Documento não encontrado."));
        };
    }
    v->addWidget(PageControlAntecipado, 1);

    bbSelecionar2->OnClick = [this](QObject *) { SelecionarTitulosAntecipados(); };
    bbImprimirAntecipados->OnClick = [this](QObject *) {
        RelatorioAntecipados().Gerar(frVisualizar);
    };
    rgTipoTit->OnClick = [this](QObject *s) { rgTipoTitClick(s); };
}

// The lookups come after the base form's own creation and need the edits and buttons made by the
// constructor.
void TFormAntTit::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    CriaLookups();
}

// Gives a lookup its statement. With tipo 1, ":0" is the typed code and the result is the
// description; with other values, ":0" is a pattern for "like" and the result is the list to
// choose from. A sender that matches no group leaves `sql` as it came.
void TFormAntTit::RetornaSQL(QObject *sender, int tipo, QString &sql) const
{
    const bool codigo = tipo == 1;
    // Compares addresses, so the edit and its button, on either tab, lead to the same pair of
    // statements. A new lookup field needs its controls in one of the groups below.
    const auto de = [sender](std::initializer_list<const QObject *> controles) {
        for (const QObject *c : controles)
            if (sender == c)
                return true;
        return false;
    };
    if (de({EditDevAntecip, bbDevAntecip, EditDevAntecipado, bbDevAntecipado}))
        sql = codigo ? QStringLiteral("select pardes as Descrição from par where parcod=:0")
                     : QStringLiteral("select parcod as Código,pardes as Razão, parfan as "
                                      "Fantasia, parcnpjcpf as CNPJCPF from par where pardes "
                                      "like :0 order by Razão;");
    else if (de({EditGrupoCliAntecip, bbGrupoCliAntecip, EditGrupoCliAntecipado,
                 bbGrupoCliAntecipado}))
        sql = codigo ? QStringLiteral("select cg_descricao from cliente_grupo where cg_codigo=:0")
                     : QStringLiteral("select cg_codigo,cg_descricao from cliente_grupo where "
                                      "cg_descricao like :0 order by cg_descricao");
    else if (de({EditTCAntecip, bbTCAntecip, EditTCAntecipado, bbTCAntecipado}))
        sql = codigo ? QStringLiteral("select tcdes from tc where tccod=:0")
                     : QStringLiteral("select tccod, tcdes, case when tcbaidoc = 'S' then "
                                      "'BAIXA AUTOMATICA' else '-' end as \"BAIXA AUTOMATICA\", "
                                      "case when tclancx = 'S' then 'LANC NO CAIXA' else '-' end "
                                      "as \"LANC NO CAIXA\" from tc where tcdes like :0 order by "
                                      "tcdes");
    else if (de({EditCxCod, bbCx}))
        sql = codigo ? QStringLiteral("select cxdes from cx where cxcod=:0")
                     : QStringLiteral("select cxcod,cxdes from cx where cxdes like :0 order by "
                                      "cxdes");
}

// Each lookup ties a code edit to its description and its search button and asks RetornaSQL for
// the statement when it needs one. The descriptions matter beyond display: LeFiltros uses the
// collection type's to decide whether that filter applies.
void TFormAntTit::CriaLookups()
{
    const auto sql = [this](QObject *s, int tipo, QString &texto) { RetornaSQL(s, tipo, texto); };
    TCriadorLookup::Create(EditDevAntecip, {EditDevDesAntecip}, bbDevAntecip, sql);
    TCriadorLookup::Create(EditGrupoCliAntecip, {EditGrupoCliDesAntecip}, bbGrupoCliAntecip, sql);
    TCriadorLookup::Create(EditTCAntecip, {EditTCDesAntecip}, bbTCAntecip, sql);
    TCriadorLookup::Create(EditDevAntecipado, {EditDevDesAntecipado}, bbDevAntecipado, sql);
    TCriadorLookup::Create(EditGrupoCliAntecipado, {EditGrupoCliDesAntecipado},
                           bbGrupoCliAntecipado, sql);
    TCriadorLookup::Create(EditTCAntecipado, {EditTCDesAntecipado}, bbTCAntecipado, sql);
    TCriadorLookup::Create(EditCxCod, {EditCxDes}, bbCx, sql);
    // The codes accept digits only, as they are read with toInt or sent as numbers; the rate also
    // needs its decimals.
    for (TEdit *e : {EditDevAntecip, EditGrupoCliAntecip, EditTCAntecip, EditDevAntecipado,
                     EditGrupoCliAntecipado, EditTCAntecipado, EditCxCod})
        TCompCtrl::Cria(e)->AceitarNumeros();
    TCompCtrl::Cria(EditTaxaAntecip)->AceitarDecimal();
}

// The dates come from the server and not from the workstation's clock, and they are set before the
// first selection, which uses them. With the default filters, the first tab opens with the cheques
// due today.
void TFormAntTit::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    const QDate hoje = DataHoraServidor().date();
    for (TDateTimePicker *d : {DtiAntecip, DtfAntecip, DtAntecipacao, DtiAntecipado, DtfAntecipado})
        d->SetDate(hoje);
    IniciaFormulario(this);
    StatusBar1->Panels()[0].SetText(QStringLiteral("[F9] Atribuir mesmo valor para o campo"));
    // Called directly to show the page of the chosen kind and load its list. The second tab only
    // gets its page shown; its query stays closed until "Selecionar" or a change of kind.
    rgTipoTitAntecipClick(rgTipoTitAntecip);
    MostraAbaTipo(PageControlAntecipado, Antecipados, rgTipoTit->ItemIndex());
}

// Escape leaves through SaidaTelaBaixa, which gets the first tab's query because that is the one
// with marks and edits, and the base form does not see the key. Other keys go to the base form.
void TFormAntTit::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        key = 0;
        SaidaTelaBaixa(this, QueryDoc);
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

// The global pointer is cleared only when it is this form, so destroying one instance does not
// drop the reference to another.
void TFormAntTit::FormDestroy(QObject *sender)
{
    TFormBase::FormDestroy(sender);
    if (FormAntTit == this)
        FormAntTit = nullptr;
}

// Expects three entries in `grades`. An index outside 0 to 2 hides the three pages and leaves the
// active page alone, so the array is never read out of range.
void TFormAntTit::MostraAbaTipo(TPageControl *paginas, const TGradeTipo *grades, int tipo)
{
    for (int i = 0; i < 3; ++i)
        grades[i].Aba->SetTabVisible(i == tipo);
    if (tipo >= 0 && tipo < 3)
        paginas->SetActivePage(grades[tipo].Aba);
}

// The page comes before the selection, so the grid of the new kind is already the one in view when
// its rows arrive. The rows of the earlier kind, with their marks and edits, are replaced.
void TFormAntTit::rgTipoTitAntecipClick(QObject *)
{
    MostraAbaTipo(PageControlAntecip, Antecipar, rgTipoTitAntecip->ItemIndex());
    SelecionarTitulosAntecipar();
}

void TFormAntTit::rgTipoTitClick(QObject *)
{
    MostraAbaTipo(PageControlAntecipado, Antecipados, rgTipoTit->ItemIndex());
    SelecionarTitulosAntecipados();
}

// Writes the marked count, the marked total and, with `comLinhas`, the number of rows. A closed
// query counts as 0 rows.
void TFormAntTit::AtualizaBarra(const TGradeTipo &grade, bool comLinhas)
{
    TDataSet *dados = grade.Grid->DataSet();
    int quantidade = 0;
    double total = 0;
    // A grid without marking shows 0 and 0,00. The count is kept under "doccod" and the money
    // under "docv", the two fields that PreparaCamposAntecipar registers for totals.
    if (grade.Marcas) {
        const TCatalogoCampo totais(grade.Marcas->Totais());
        quantidade = int(totais.Total(QStringLiteral("doccod")));
        total = totais.Total(QStringLiteral("docv"));
    }
    grade.Barra->Panels()[1].SetText(FormatFloat(QStringLiteral("#0"), quantidade));
    grade.Barra->Panels()[3].SetText(FormatFloat(QStringLiteral("#,#0.00"), total));
    if (comLinhas)
        grade.Barra->Panels()[5].SetText(
            QString::number(dados && dados->Active() ? dados->RecordCount() : 0));
}

// Reads the running count of the visible kind's grid instead of walking the rows. With no kind
// chosen the answer is 0, which also protects the array from an index of -1.
int TFormAntTit::QuantidadeMarcados() const
{
    const int tipo = rgTipoTitAntecip->ItemIndex();
    if (tipo < 0 || tipo > 2)
        return 0;
    return int(TCatalogoCampo(Antecipar[tipo].Marcas->Totais()).Total(QStringLiteral("doccod")));
}

// Same source and same limits as QuantidadeMarcados, for the sum of docv: the full value of the
// marked titles, before interest and card fee.
double TFormAntTit::TotalMarcados() const
{
    const int tipo = rgTipoTitAntecip->ItemIndex();
    if (tipo < 0 || tipo > 2)
        return 0;
    return TCatalogoCampo(Antecipar[tipo].Marcas->Totais()).Total(QStringLiteral("docv"));
}

// Selects the titles in status LA with the values that the grid lets the user change, date and
// rates, as plain columns of the result, so each row can differ from the filter.
QString TFormAntTit::SQLTitulosAntecipar(int tipo)
{
    // The days and the interest come with each row from "f_calcular_juros".
    const QString taxaCartao = SQLTaxaCartao(tipo);
    // The card expression is repeated for the rate, the fee and the net value, because a select
    // cannot use its own aliases in the same list. A title of 1000.00 with 30.00 of interest and a
    // card rate of 2.5 gets a fee of 25.00 and a net value of 945.00. The cast to numeric is there
    // because PostgreSQL's two-argument round needs it.
    const QString colunas =
        QStringLiteral("cast(' ' as varchar(1)) as \"check\", cast(:taxa as double precision) as "
                       "doctaxaantecip, ") +
        taxaCartao +
        QStringLiteral(" as doctaxacartao, cast(:dataantecip as date) as docantecipdt, "
                       "d.docantecipusuparcod, d.docdonocxcod, d.docdonousuparcod, d.docdonodt, "
                       "j.fcalcjurosnumdias as numdias, cast(j.fcalcjurosvljuros as double "
                       "precision) as vltaxa, cast(round(cast(d.docv * ") +
        taxaCartao +
        QStringLiteral(" / 100 as numeric), 2) as double precision) as vltaxacartao, "
                       "cast(d.docv - j.fcalcjurosvljuros - round(cast(d.docv * ") +
        taxaCartao + QStringLiteral(" / 100 as numeric), 2) as double precision) as vlliq");
    // The lateral join runs the function once per title with that title's value and due date, and
    // gives both the days and the interest. arg() puts it in the from clause; the condition on the
    // kind is added afterwards and lands in the where. RecalculaLinha calls the same function with
    // the arguments in the same order, so a change here has to be made there too.
    return SQLTitulos(colunas, QStringLiteral("LA"))
               .arg(QStringLiteral(
                   "cross join lateral f_calcular_juros(cast(d.docv as numeric), "
                   "cast(:taxa as numeric), cast(:dataantecip as date), cast(d.docdvenc "
                   "as date), cast(:tipojuros as text)) j")) +
           QStringLiteral(" and tc.") + TServicoAntecipacao::CondicaoTipoTitulo(tipo);
}

// Builds the statement from values alone, without touching the screen. The names taxa, dataantecip
// and tipojuros have to match those in SQLTitulosAntecipar, where the rate and the date are each
// used twice: for the row's own columns and for the function.
TSQLParametrizado TFormAntTit::SelecaoAntecipar(int tipo, const TFiltrosTitulos &filtros,
                                                int empresa, double taxa,
                                                const QDate &dataAntecipacao, bool jurosSimples)
{
    TSQLParametrizado sql = ComFiltros(SQLTitulosAntecipar(tipo), filtros, empresa);
    sql.Parametro(QStringLiteral("taxa"), Variant(taxa));
    sql.Parametro(QStringLiteral("dataantecip"), Variant(dataAntecipacao));
    // "S" for simple and "C" for compound interest, the same letters that RecalculaLinha sends.
    sql.Parametro(QStringLiteral("tipojuros"),
                  Variant(jurosSimples ? QStringLiteral("S") : QStringLiteral("C")));
    return sql;
}

// Takes the titles in status AN with the rate and date stored in each, so it has no rate, date or
// kind of interest to ask for. The "%1" of SQLTitulos is filled with an empty text, as no further
// join is needed.
TSQLParametrizado TFormAntTit::SelecaoAntecipados(int tipo, const TFiltrosTitulos &filtros,
                                                  int empresa)
{
    const QString colunas = QStringLiteral(
        "d.doctaxaantecip, cast(d.docantecipdt as date) as docantecipdt, "
        "cast((d.docv*d.doctaxaantecip)/100 as double precision) as vltaxaantecip, "
        "cast(((d.docv*tc.tctaxacartao)/100) as double precision) as vltaxacartao, "
        "cast(d.docv-((d.docv*d.doctaxaantecip)/100+(d.docv*tc.tctaxacartao)/100) as double "
        "precision) as vlliq, DATE(d.docdvenc)-DATE(d.docantecipdt) as numdiasantecip");
    return ComFiltros(SQLTitulos(colunas, QStringLiteral("AN")).arg(QString()) +
                          QStringLiteral(" and tc.") +
                          TServicoAntecipacao::CondicaoTipoTitulo(tipo),
                      filtros, empresa);
}

// Due date first; doccod comes last to settle the order of titles with the same due date and
// number, so that a new selection does not shuffle them.
QString TFormAntTit::OrdemTitulos()
{
    return QStringLiteral("d.docdvenc, d.docnum, d.doccod");
}

// Clears the marking, opens the query for the chosen kind and prepares fields and grids. It runs
// on opening the form, on "Selecionar", on a change of kind and after an anticipation. An index
// below 0 is read as 0, so there is a kind to select even with no item chosen.
void TFormAntTit::SelecionarTitulosAntecipar()
{
    const int tipo = qBound(0, rgTipoTitAntecip->ItemIndex(), 2);
    // The marks live in the rows about to be closed, so the totals and the title of the mark
    // column are reset in the three grids, not just in the visible one; otherwise the bars would
    // go on counting titles no longer listed.
    for (TGradeTipo &g : Antecipar) {
        g.Marcas->ZerarTotais();
        if (TColumn *marca = g.Grid->Columns().Items(0))
            marca->Title().SetCaption(QStringLiteral(" "));
    }
    const TFiltrosTela campos{
        chkQualquerDataAntecip, cbTipoDataAntecip, DtiAntecip,     DtfAntecip,
        EditNFAntecip,          EditDocAntecip,    EditDevAntecip, EditGrupoCliAntecip,
        EditTCAntecip,          EditTCDesAntecip};
    const TSQLParametrizado sql =
        SelecaoAntecipar(tipo, LeFiltros(campos), Sessao.CodigoEmpresa,
                         // A rate that is not a number counts as 0.
                         StrToFloatDef(EditTaxaAntecip->Text().trimmed(), 0), DtAntecipacao->Date(),
                         rgTipoJurosAntecip->ItemIndex() == 1);
    // Closed before its text changes, and the values are assigned after it, since the parameters
    // come from the new text.
    QueryDoc->Close();
    QueryDoc->SQL().SetText(sql.Texto() + QStringLiteral(" order by ") + OrdemTitulos());
    sql.AtribuiParametros(*QueryDoc);
    try {
        // When the opening fails, the grids and the "Antecipar" button are still set for an empty
        // list before the error goes on to the caller; without this the button could stay enabled
        // from the previous list.
        AbreTabela(*QueryDoc);
    } catch (...) {
        ConfiguraGradeAntecipar();
        throw;
    }
    PreparaCamposAntecipar();
    QueryDoc->First();
    ConfiguraGradeAntecipar();
}

// Needs the query open, as it works on the fields of the result, and is repeated after each
// opening.
void TFormAntTit::PreparaCamposAntecipar()
{
    RotulaCamposBaixa(*QueryDoc, ColunasAntecipar());
    for (const char *campo : {"docv", "vltaxa", "vltaxacartao", "vlliq"})
        QueryDoc->FieldByName(QString::fromLatin1(campo))
            .SetDisplayFormat(QStringLiteral("#,##0.00"));
    // Up to ten decimals without trailing zeros: 2.5 shows one decimal and 3 shows none, so a long
    // rate is not shown rounded to two places.
    for (const char *campo : {"doctaxaantecip", "doctaxacartao"})
        QueryDoc->FieldByName(QString::fromLatin1(campo))
            .SetDisplayFormat(QStringLiteral("0.##########"));
    for (TGradeTipo &g : Antecipar) {
        // docv is added up and doccod is counted, which is how AtualizaBarra, TotalMarcados and
        // QuantidadeMarcados read them back.
        g.Marcas->Totais().Adicionar(QueryDoc->FieldByName(QStringLiteral("docv")), 0);
        g.Marcas->Totais().Adicionar(QueryDoc->FieldByName(QStringLiteral("doccod")), 1);
    }
    // Runs when one of the three typed fields changes, by hand or through F9, and recalculates
    // that row. The flag stops it while RecalculaLinha itself is writing to the row.
    const auto recalcula = [this](TField &campo) {
        if (!recalculando_)
            RecalculaLinha(*campo.DataSet());
    };
    for (const char *campo : {"docantecipdt", "doctaxaantecip", "doctaxacartao"})
        QueryDoc->FieldByName(QString::fromLatin1(campo)).OnChange = recalcula;
}

// Sets the three grids, their bars and the button according to whether there are rows. Called
// after a successful opening and after a failed one, so it tests Active before IsEmpty.
void TFormAntTit::ConfiguraGradeAntecipar()
{
    const bool comLinhas = QueryDoc->Active() && !QueryDoc->IsEmpty();
    for (int i = 0; i < 3; ++i) {
        TDBGrid *grid = Antecipar[i].Grid;
        ModoGradeLinhas(grid, comLinhas);
        // Grid column and list entry are matched by index. value() returns a default entry instead
        // of reading past the end when the grid has more columns than the list.
        for (int c = 0; c < grid->Columns().Count(); ++c) {
            TColumn *coluna = grid->Columns().Items(c);
            const QString nome = coluna->FieldName();
            // The card fee is typed in the card grid only; the mark only by the marking.
            const bool editavel =
                ColunasAntecipar().value(c).editavel &&
                (nome != QStringLiteral("doctaxacartao") || i == TServicoAntecipacao::Cartao);
            // The colour follows the typing: columns that accept it are white when there are rows
            // and take the hint colour when the list is empty. The others keep the colour they
            // had.
            coluna->SetReadOnly(!editavel);
            if (editavel)
                coluna->SetColor(comLinhas ? clWhite : clInfoBk);
        }
        AtualizaBarra(Antecipar[i], true);
    }
    tbAntecipar->setEnabled(comLinhas);
}

// Brings days, interest, card fee and net value in line with the row's date and rates. It serves
// both the change of a field and the walk over the rows after a change of the kind of interest.
void TFormAntTit::RecalculaLinha(TDataSet &linha)
{
    if (!linha.Active() || linha.IsEmpty())
        return;
    const auto campo = [&linha](const char *nome) -> TField & {
        return linha.FieldByName(QString::fromLatin1(nome));
    };
    // The interest is left to the database function, so an edited row follows the same calculation
    // as a freshly selected one. The query runs before the flag and the edit state are touched, so
    // a failure here leaves the row as it was.
    const std::unique_ptr<TQuery> juros = AbreConsultaSQL(
        QStringLiteral("select fcalcjurosnumdias,fcalcjurosvljuros from "
                       "f_calcular_juros(cast(:0 as numeric),cast(:1 as numeric),DATE(:2),"
                       "DATE(:3),CAST(:4 as TEXT))"),
        VarArrayOf({campo("docv").Value(), Variant(campo("doctaxaantecip").AsFloat()),
                    campo("docantecipdt").Value(), campo("docdvenc").Value(),
                    Variant(rgTipoJurosAntecip->ItemIndex() == 1 ? QStringLiteral("S")
                                                                 : QStringLiteral("C"))}));
    const double valor = campo("docv").AsFloat();
    const double vlJuros = juros->Fields(1).AsFloat();
    const double taxaCartao = TServicoAntecipacao::TaxaCartao(rgTipoTitAntecip->ItemIndex(), valor,
                                                              campo("doctaxacartao").AsFloat());
    recalculando_ = true;
    // A row the user is already editing stays in edit and is not posted, as the typing may not be
    // finished. Otherwise the row is opened and posted here, as in the walk over the whole list.
    const bool editava = linha.State() == dsEdit;
    try {
        if (!editava)
            linha.Edit();
        campo("numdias").SetAsInteger(juros->Fields(0).AsInteger());
        campo("vltaxa").SetAsFloat(vlJuros);
        campo("vltaxacartao").SetAsFloat(taxaCartao);
        // Rounded to cents: 1000.00 less 33.336 of interest and 20.00 of card fee is 946.664,
        // times 100 rounds to 94666, and the field gets 946.66.
        campo("vlliq").SetAsFloat(std::round((valor - vlJuros - taxaCartao) * 100.0) / 100.0);
        if (!editava)
            linha.Post();
    } catch (...) {
        // The flag has to come down on a failure too, or later changes of date and rate would no
        // longer recalculate their rows.
        recalculando_ = false;
        throw;
    }
    recalculando_ = false;
}

// Loads the second tab for the chosen kind, with the same steps as the first but without marking,
// totals or events on the fields, as nothing is edited here.
void TFormAntTit::SelecionarTitulosAntecipados()
{
    const int tipo = qBound(0, rgTipoTit->ItemIndex(), 2);
    const TFiltrosTela campos{
        chkQualquerDataAntecipado, cbTipoDataAntecipado, DtiAntecipado,     DtfAntecipado,
        EditNFAntecipado,          EditDocAntecipado,    EditDevAntecipado, EditGrupoCliAntecipado,
        EditTCAntecipado,          EditTCDesAntecipado};
    const TSQLParametrizado sql = SelecaoAntecipados(tipo, LeFiltros(campos), Sessao.CodigoEmpresa);
    QueryDocAntecipado->Close();
    QueryDocAntecipado->SQL().SetText(sql.Texto() + QStringLiteral(" order by ") + OrdemTitulos());
    sql.AtribuiParametros(*QueryDocAntecipado);
    AbreTabela(*QueryDocAntecipado);
    RotulaCamposBaixa(*QueryDocAntecipado, ColunasAntecipados());
    for (const char *campo : {"docv", "vltaxaantecip", "vltaxacartao", "vlliq"})
        QueryDocAntecipado->FieldByName(QString::fromLatin1(campo))
            .SetDisplayFormat(QStringLiteral("#,##0.00"));
    QueryDocAntecipado->First();
    // Only the number of rows is written; the panels for marked titles keep the zeros they were
    // created with, since this tab has no marks.
    Antecipados[tipo].Barra->Panels()[5].SetText(
        QString::number(QueryDocAntecipado->RecordCount()));
}

// Turns the mark of the current row on or off, which needs an open query with at least one row.
// The bar is updated through OnTotaisAlterados.
void TFormAntTit::GridDblClick(int tipo)
{
    if (!QueryDoc->Active() || QueryDoc->IsEmpty())
        return;
    Antecipar[tipo].Marcas->InverterMarcacao();
}

// The title of the mark column goes to the marking, the other titles lead to a search by their
// column. Without rows there is nothing to mark or find.
void TFormAntTit::GridTitleClick(int tipo, TColumn *coluna)
{
    if (!coluna || !QueryDoc->Active() || QueryDoc->IsEmpty())
        return;
    // The list returns to its first row after the marking has handled the click.
    if (coluna == Antecipar[tipo].Grid->Columns().Items(0)) {
        Antecipar[tipo].Marcas->GridTitleClick(coluna);
        QueryDoc->First();
        return;
    }
    // Calculated columns are not searched.
    static const QStringList calculadas{QStringLiteral("numdias"), QStringLiteral("vltaxa"),
                                        QStringLiteral("vltaxacartao"), QStringLiteral("vlliq")};
    if (calculadas.contains(coluna->FieldName()))
        return;
    LocalizaPorColuna(coluna, QStringLiteral("Busca de Documentos"),
                      QStringLiteral("Documento não encontrado."));
}

// Acts on the rows marked in "check" and takes the grid's current column as its target; the
// changes it makes to date or rate reach RecalculaLinha through the fields' OnChange.
void TFormAntTit::AtribuirMesmoValor(int tipo)
{
    AtribuiMesmoValorMarcados(Antecipar[tipo].Grid, QStringLiteral("check"), StatusBar1);
}

// Checks the cash register and the kind's configuration, confirms with the user, collects the
// marked rows and hands them to the service in one call. Each early return leaves the list and its
// marks in place.
void TFormAntTit::tbAnteciparClick(QObject *)
{
    // An empty or non-numeric text becomes 0 and is refused like a missing cash register. Focus
    // goes to the field only when it can take it.
    const int caixa = EditCxCod->Text().trimmed().toInt();
    if (caixa == 0) {
        MostraMensagem(QStringLiteral("Informe o Caixa."), MENS_ADVERTENCIA);
        if (EditCxCod->isEnabled() && EditCxCod->isVisible())
            EditCxCod->SetFocus();
        return;
    }
    const int tipo = qBound(0, rgTipoTitAntecip->ItemIndex(), 2);
    // Called only for its exception: a kind that cannot be configured is reported before the user
    // is asked to confirm anything.
    try {
        TServicoAntecipacao::Configuracao(tipo);
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_INFORMACAO);
        return;
    }
    if (!QueryDoc->Active())
        return;
    // A rate or date still being typed belongs to the row only after Post; without it the filter
    // and the loop below could work without the last change.
    if (QueryDoc->State() == dsEdit)
        QueryDoc->Post();
    bool antecipou = false;
    {
        // Narrows the query to the marked rows while it exists. The inner block ends its life
        // before SelecionarTitulosAntecipar closes and reopens the same query, and the returns
        // inside the block release it as well.
        const TFiltroMarcados marcados(QueryDoc);
        // Under the filter, an empty query means that no title is marked, even if the list itself
        // has rows.
        if (QueryDoc->IsEmpty()) {
            MostraMensagem(QStringLiteral("Selecione ao menos um Título."), MENS_INFORMACAO);
            return;
        }
        if (MostraMensagem(QStringLiteral("Deseja antecipar os títulos selecionados?"),
                           MENS_CONFIRMACAO) != mrYes)
            return;
        QList<TServicoAntecipacao::TDocumentoAntecipacao> documentos;
        // Only the identity, the date and the two rates of each row are passed on. The interest
        // and net value shown in the grid are not sent.
        for (QueryDoc->First(); !QueryDoc->Eof(); QueryDoc->Next()) {
            TServicoAntecipacao::TDocumentoAntecipacao d;
            d.Documento = QueryDoc->FieldByName(QStringLiteral("doccod")).AsInteger();
            d.DataAntecipacao =
                QueryDoc->FieldByName(QStringLiteral("docantecipdt")).AsDateTime().date();
            d.Taxa = QueryDoc->FieldByName(QStringLiteral("doctaxaantecip")).AsFloat();
            d.TaxaCartao = QueryDoc->FieldByName(QStringLiteral("doctaxacartao")).AsFloat();
            documentos << d;
        }
        try {
            // The last argument is true for compound interest, item 0, and false for simple
            // interest, item 1.
            TServicoAntecipacao::Antecipar(documentos, caixa, tipo,
                                           rgTipoJurosAntecip->ItemIndex() != 1);
            // Set only when the service returned normally. EAbort ends the operation without a
            // message; other exceptions show theirs, and in both cases the list keeps its rows and
            // marks for another try.
            antecipou = true;
        } catch (const EAbort &) {
        } catch (const Exception &e) {
            MostraMensagem(MensagemExcecao(e), MENS_ADVERTENCIA);
        }
    }
    // Read again because the anticipated titles should leave a list that shows only status LA.
    // This happens outside the block, with the filter of marked rows already gone.
    if (antecipou)
        SelecionarTitulosAntecipar();
}

TRelatorioVisualizador TFormAntTit::RelatorioAntecipar() const
{
    // Indexed by the kind, with the index held between 0 and 2 so that no chosen item still gives
    // a valid name. The report is only prepared here; the button's event calls Gerar.
    static const char *const nomes[] = {"ov_ant_tit_antecipar_cheque",
                                        "ov_ant_tit_antecipar_boleto",
                                        "ov_ant_tit_antecipar_cartao"};
    const int tipo = qBound(0, rgTipoTitAntecip->ItemIndex(), 2);
    return MontaRelatorio(QString::fromLatin1(nomes[tipo]),
                          {chkQualquerDataAntecip, cbTipoDataAntecip, DtiAntecip, DtfAntecip,
                           EditNFAntecip, EditDocAntecip, EditDevAntecip, EditGrupoCliAntecip,
                           EditTCAntecip, EditTCDesAntecip},
                          tipo, EditNossoNumAntecip->Text());
}

TRelatorioVisualizador TFormAntTit::RelatorioAntecipados() const
{
    // The counterpart for the second tab, with that tab's own kind and filters; the two tabs can
    // stand on different kinds at the same time.
    static const char *const nomes[] = {"ov_ant_tit_antecipado_cheque",
                                        "ov_ant_tit_antecipado_boleto",
                                        "ov_ant_tit_antecipado_cartao"};
    const int tipo = qBound(0, rgTipoTit->ItemIndex(), 2);
    return MontaRelatorio(QString::fromLatin1(nomes[tipo]),
                          {chkQualquerDataAntecipado, cbTipoDataAntecipado, DtiAntecipado,
                           DtfAntecipado, EditNFAntecipado, EditDocAntecipado, EditDevAntecipado,
                           EditGrupoCliAntecipado, EditTCAntecipado, EditTCDesAntecipado},
                          tipo, EditNossoNumAntecipado->Text());
}
