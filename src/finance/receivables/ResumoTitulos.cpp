/*
 * Sums open and settled documents by collection type, day, month or year, and shows them in a
 * grid, a bar chart and a line of totals. A selection copies the filter once and derives two
 * statements from it, one for the grid and one for the chart, both bound to the same parameters.
 * The grid's query belongs to the shared DMCPRRel module and is also what the export writes, while
 * the chart's query belongs to the frame. The totals under the grid are read from the chart's
 * rows, so both queries must be open before that text is built.
 */
#include "finance/receivables/ResumoTitulos.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/Exportacao.h"
#include "core/system/UtilSistema.h"
#include "finance/receivables/DMCPRRel.h"
#include "finance/receivables/FormTitulo.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBChart.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/MontagemTela.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// The statuses counted as open. "BA", the settled status, is not among them, so no document falls
// on both sides; a document whose status is in neither group is left out of the grid and of the
// chart.
const QStringList StatusResumoAbertos = {
    QStringLiteral("AC"), QStringLiteral("AN"), QStringLiteral("CS"), QStringLiteral("DD"),
    QStringLiteral("DR"), QStringLiteral("EP"), QStringLiteral("LA"), QStringLiteral("NE"),
    QStringLiteral("PT"), QStringLiteral("RE")};
const QStringList TiposResumoReceber = {QStringLiteral("CRC"), QStringLiteral("CRO"),
                                        QStringLiteral("CRV")};
const QStringList TiposResumoPagar = {QStringLiteral("CPF"), QStringLiteral("CPO"),
                                      QStringLiteral("CPV")};

namespace {

const QString FormatoValorResumo = QStringLiteral("#,#0.00");
const QString FormatoTotalResumo = QStringLiteral("#,##0.00");

// 'AC','AN',… : the program's own constants, never typed text.
QString ListaSQL(const QStringList &valores)
{
    // {CRC, CRO} becomes 'CRC','CRO'. The list needs at least one value, since the statements
    // place it inside "in (...)" and SQL refuses empty parentheses.
    QStringList itens;
    for (const QString &v : valores)
        itens << u'\'' + v + u'\'';
    return itens.join(u',');
}

// The keys of a grouping over the document's date `data` (the due date of the open documents,
// the settlement date of the settled ones), with their names and the statement's order.
struct TChavesResumo
{
    // These must match, in name and order, the aliases that ExpressoesChaves gives for the same
    // grouping: the outer select, the union and the joins of Resumo refer to the columns by them.
    QStringList Nomes;
    QString Ordem;
};

TChavesResumo ChavesResumo(int agrupamento)
{
    // The year comes before the month and the day in each order, so December 2023 sorts ahead of
    // January 2024. The collection type is the default branch here and in ExpressoesChaves; a new
    // grouping needs a case in both.
    switch (agrupamento) {
    case arDiaADia:
        return {{QStringLiteral("Ano"), QStringLiteral("Mes"), QStringLiteral("dia")},
                QStringLiteral("ORDER BY ANO,MES,DIA  ")};
    case arMesAMes:
        return {{QStringLiteral("Ano"), QStringLiteral("Mes")},
                QStringLiteral("ORDER BY ANO,MES ")};
    case arAnoAAno:
        return {{QStringLiteral("Ano")}, QStringLiteral("ORDER BY ANO ")};
    default:
        return {{QStringLiteral("tipoCob"), QStringLiteral("tcdes")},
                QStringLiteral("ORDER BY tipoCob ")};
    }
}

// The key expressions of one side, each "expression as name".
QStringList ExpressoesChaves(int agrupamento, const QString &data)
{
    // date_part returns a floating-point number, and the cast makes it a whole key. With "year",
    // docdvenc and "Ano" the result is: cast(date_part('year', docdvenc) as integer) as Ano.
    const auto parte = [&data](const char *campo, const char *nome) {
        return QStringLiteral("cast(date_part('%1', %2) as integer) as %3")
            .arg(QString::fromLatin1(campo), data, QString::fromLatin1(nome));
    };
    switch (agrupamento) {
    case arDiaADia:
        return {parte("year", "Ano"), parte("Month", "Mes"), parte("Day", "dia")};
    case arMesAMes:
        return {parte("year", "Ano"), parte("Month", "Mes")};
    case arAnoAAno:
        return {parte("year", "Ano")};
    default:
        return {QStringLiteral("doctccod as tipoCob"), QStringLiteral("tcdes")};
    }
}

// "group by" of one side: the expressions without their names.
QString AgrupamentoChaves(const QStringList &expressoes)
{
    // The cut is at the last " as " because the cast holds one of its own: "cast(date_part('year',
    // docdbai) as integer) as Ano" keeps everything up to the closing parenthesis. "tcdes" has no
    // alias, so lastIndexOf gives -1, and left(-1) returns the whole text.
    QStringList semNome;
    for (const QString &e : expressoes)
        semNome << e.left(e.lastIndexOf(QStringLiteral(" as ")));
    return semNome.join(u',');
}

// The value of a settled document: a missing interest or discount counts as 0.
const QString ValorQuitado =
    QStringLiteral("coalesce(docv,0) + coalesce(docjurosb,0) - coalesce(docdescb,0)");

} // namespace

// ---------------------------------------------------------------------------- statements

TSQLResumoTitulos::TSQLResumoTitulos(const TFiltroResumoTitulos &filtro) : filtro_(filtro)
{
    // Both codes go in before SQL() is read, because the result is kept as text in fragmentos_ and
    // reused on the open and settled sides of both statements. A code added later would be missing
    // from them.
    codigos_.Codigo(QStringLiteral("tccod"), filtro.TipoCobranca);
    codigos_.Codigo(QStringLiteral("docdevparcod"), filtro.Parceiro);
    fragmentos_ = QStringLiteral(" and doctipo in (") + ListaSQL(filtro.Tipos) +
                  QStringLiteral(") ") + codigos_.SQL();
}

// The open sums (a) and the settled sums (q) are grouped separately by the same keys, then joined
// to the union of their keys (k). The union drops repeated keys, and the left joins keep a key
// found on one side only, its missing sum becoming 0. With 100 falling due in March 2024 and
// nothing settled that month, the row is 2024, 3, 100, 0.
QString TSQLResumoTitulos::Resumo() const
{
    const QString abertos =
        QStringLiteral(" from doc join tc on doctccod = tccod where docsta in (") +
        ListaSQL(StatusResumoAbertos) + QStringLiteral(")") + fragmentos_ +
        QStringLiteral(" and docdvenc >= :dti and docdvenc < :dtf ");
    // The settled side is placed by its settlement date: a document due in January and settled in
    // March counts in March, and only if March is within the period.
    const QString quitados = QStringLiteral(" from doc join tc on doctccod = tccod where docsta "
                                            "= 'BA'") +
                             fragmentos_ +
                             QStringLiteral(" and docdbai >= :dti and docdbai < :dtf ");
    const TChavesResumo chaves = ChavesResumo(filtro_.Agrupamento);
    const QStringList chavesAbertos =
        ExpressoesChaves(filtro_.Agrupamento, QStringLiteral("docdvenc"));
    const QStringList chavesQuitados =
        ExpressoesChaves(filtro_.Agrupamento, QStringLiteral("docdbai"));
    // tcdes follows the collection type: only the code joins.
    const QStringList juncao = filtro_.Agrupamento == arTipoCobranca
                                   ? QStringList{QStringLiteral("tipoCob")}
                                   : chaves.Nomes;
    // For a month grouping and side "a" this gives "a.Ano = k.Ano and a.Mes = k.Mes". Each name in
    // juncao must exist in a, q and k alike.
    const auto junta = [&juncao](const QString &lado) {
        QStringList condicoes;
        for (const QString &c : juncao)
            condicoes << lado + u'.' + c + QStringLiteral(" = k.") + c;
        return condicoes.join(QStringLiteral(" and "));
    };
    QStringList colunas;
    for (const QString &c : chaves.Nomes)
        colunas << QStringLiteral("k.") + c;
    // Each side's documents are read once: the keys are those of its sums.
    return QStringLiteral("with a as (select ") + chavesAbertos.join(u',') +
           QStringLiteral(", sum(docv) as valor_aberto") + abertos + QStringLiteral("group by ") +
           AgrupamentoChaves(chavesAbertos) + QStringLiteral("), q as (select ") +
           chavesQuitados.join(u',') + QStringLiteral(", sum(") + ValorQuitado +
           QStringLiteral(") as valor_recebido") + quitados + QStringLiteral("group by ") +
           AgrupamentoChaves(chavesQuitados) + QStringLiteral(") select ") + colunas.join(u',') +
           QStringLiteral(", cast(coalesce(a.valor_aberto, 0) as numeric(14,4)) as valor_aberto, "
                          "cast(coalesce(q.valor_recebido, 0) as numeric(14,4)) as "
                          "valor_recebido from (select ") +
           chaves.Nomes.join(u',') + QStringLiteral(" from a union select ") +
           chaves.Nomes.join(u',') + QStringLiteral(" from q) k left join a on ") +
           junta(QStringLiteral("a")) + QStringLiteral(" left join q on ") +
           junta(QStringLiteral("q")) + u' ' + chaves.Ordem;
}

// Gives at most two rows, ABERTOS and QUITADOS, each with its total. The final "order by docsta"
// puts ABERTOS first, and TotaisGraficoResumo depends on that order when it reads the rows by
// position.
QString TSQLResumoTitulos::Grafico() const
{
    // Both halves of the union share this select. The coalesces keep one null amount from making
    // the document's whole sum null. The alias docsta hides the raw status only outside this
    // select: the where added after it still tests the table's column.
    const QString linha =
        QStringLiteral("select doccod,coalesce(docv,0) as docv,coalesce(docjurosb,0) as "
                       "docjurosb,coalesce(docdescb,0) as docdescb,(case when docsta in (") +
        ListaSQL(StatusResumoAbertos) +
        QStringLiteral(") then 'ABERTOS' else 'QUITADOS' end) as docsta from doc join tc on "
                       "doctccod = tccod ");
    // "union all" is enough because the two halves filter on statuses that do not overlap.
    // Interest is added and discount subtracted on both sides here, whereas the open column of
    // Resumo sums docv alone.
    return QStringLiteral(" select cast(docsta as varchar(254)) as docsta,sum(docv + docjurosb - "
                          "docdescb)  AS TOTAL from ((") +
           linha + QStringLiteral("where docsta in (") + ListaSQL(StatusResumoAbertos) +
           QStringLiteral(")") + fragmentos_ +
           QStringLiteral(" and docdvenc >= :dti and docdvenc < :dtf) union all (") + linha +
           QStringLiteral("where docsta ='BA' ") + fragmentos_ +
           QStringLiteral(" and docdbai >= :dti and docdbai < :dtf)) as documentos group by docsta "
                          "order by docsta");
}

// The query must already hold the text of Resumo or Grafico, since the parameters are found by
// name in it. Either statement uses :dti and :dtf on both of its sides, and one value serves both
// places.
void TSQLResumoTitulos::AplicaParametros(TQuery &query) const
{
    // Whole days: from the first day's start to the start of the day after the last.
    query.ParamByName(QStringLiteral("dti")).SetAsDateTime(QDateTime(filtro_.Inicio, QTime(0, 0)));
    // With 31 January as the last day, :dtf is 1 February at 00:00 and the comparison is "<": a
    // document dated 31 January at 18:00 is counted, one at the first instant of February is not.
    query.ParamByName(QStringLiteral("dtf"))
        .SetAsDateTime(QDateTime(filtro_.Fim.addDays(1), QTime(0, 0)));
    codigos_.AplicaParametros(query);
}

// Moves the dataset's cursor and leaves it on the first row. It expects the rows of Grafico, in
// that statement's order.
TTotaisResumo TotaisGraficoResumo(TDataSet &grafico)
{
    TTotaisResumo t;
    // A closed or empty dataset returns the totals as constructed. Active is tested first, so that
    // IsEmpty is not asked of a closed dataset.
    if (!grafico.Active() || grafico.IsEmpty())
        return t;
    const int linhas = grafico.RecordCount();
    grafico.First();
    const double primeiro = grafico.FieldByName(QStringLiteral("total")).AsFloat();
    // Two rows mean both situations are present: with 300 first and 120 last, Aberto is 300 and
    // Pago 120.
    if (linhas >= 2) {
        grafico.Last();
        t.Aberto = primeiro;
        t.Pago = grafico.FieldByName(QStringLiteral("total")).AsFloat();
        grafico.First();
    } else if (grafico.FieldByName(QStringLiteral("docsta")).AsString() ==
               QStringLiteral("ABERTOS")) {
        // With a single row its position says nothing, so docsta decides which total it is; the
        // other keeps its initial value.
        t.Aberto = primeiro;
    } else {
        t.Pago = primeiro;
    }
    return t;
}

// The caller passes the number of rows in the grid as registros, which counts groups and not
// documents: forty documents in three months count as 3.
QString TextoTotaisResumo(int registros, const TTotaisResumo &totais)
{
    return QStringLiteral("Total de Resgistros: ") + QString::number(registros) +
           QStringLiteral("         Total em Aberto: ") +
           FormatFloat(FormatoTotalResumo, totais.Aberto) + QStringLiteral("        Total Pago: ") +
           FormatFloat(FormatoTotalResumo, totais.Pago);
}

// Runs on the open dataset, as the fields are looked up by the names the statement returned.
void FormataResumoTitulos(TDataSet &resumo, int agrupamento)
{
    const auto coluna = [&resumo](const char *nome, const QString &titulo, int largura) {
        // A name absent from the current grouping is skipped, which lets the caller ask for "Mes"
        // and "dia" even when the rows are by year. A width of 0 leaves the field's own width.
        if (TField *f = resumo.FindField(QString::fromLatin1(nome))) {
            f->SetDisplayLabel(titulo);
            if (largura > 0)
                f->SetDisplayWidth(largura);
        }
    };
    if (agrupamento == arTipoCobranca) {
        coluna("tipoCob", QStringLiteral("Cob"), 5);
        coluna("tcdes", QStringLiteral("."), 30);
    } else {
        coluna("Ano", QStringLiteral("Ano"), 0);
        coluna("Mes", QStringLiteral("Mês"), 0);
        coluna("dia", QStringLiteral("Dia"), 0);
    }
    coluna("valor_aberto", QStringLiteral("Valor em Aberto"), 15);
    coluna("valor_recebido", QStringLiteral("Valor Pago"), 15);
    for (const char *valor : {"valor_aberto", "valor_recebido"})
        if (TField *f = resumo.FindField(QString::fromLatin1(valor)))
            f->SetDisplayFormat(FormatoValorResumo);
}

// The name is fixed and carries no extension, so the path does not vary with the filter or the
// grouping.
QString ArquivoExportacaoResumo()
{
    return QDir(PastaDesktop()).filePath(QStringLiteral("Resumo de títulos"));
}

// ---------------------------------------------------------------------------- the page

TFrameResumoTitulos::TFrameResumoTitulos(const QStringList &tipos, QWidget *parent)
    : TFrame(parent), tipos_(tipos)
{
    setObjectName(QStringLiteral("FrameResumoTitulos"));
    QResGrafico = new TQuery(&dbvux(), this);
    QResGrafico->setObjectName(QStringLiteral("QResGrafico"));
    DsResGrafico = new TDataSource(this);
    DsResGrafico->setObjectName(QStringLiteral("DsResGrafico"));
    DsResGrafico->SetDataSet(QResGrafico);
    // The order matters on both sides: the layout hands DsResGrafico to the chart, so the source
    // must exist by now, and the dates and lookups below use controls that the layout creates.
    MontaLayout();

    // The server's date is used, so a wrong workstation clock does not shift the filter. Both ends
    // start on the same day, which makes the initial period one whole day.
    const QDate hoje = DataHoraServidor().date();
    DtiResI->SetDate(hoje);
    DtiResF->SetDate(hoje);

    // With tipo 1 the statement finds one partner's name by its code; with tipo 2 it lists the
    // partners whose name is like :0, in name order. Any other tipo leaves sql untouched.
    TCriadorLookup::Create(EditResParCod, {EditResParDes, EditResParDesFan}, bbResPar,
                           [](QObject *, int tipo, QString &sql) {
                               if (tipo == 1)
                                   sql = QStringLiteral("select pardes from par where parcod=:0 ");
                               else if (tipo == 2)
                                   sql = Txt("select parcod,pardes as Razão,parfan as Fantasia,"
                                             "parcnpjcpf as CNPJCPF from par where pardes like "
                                             ":0 order by pardes");
                           });
    // The title screen's own statement is used here, so a change to TFormTitulo::SQLTipoCobranca
    // also changes this lookup.
    TCriadorLookup::Create(EditResCobCod, {EditResCobDes}, bbResCob, &TFormTitulo::SQLTipoCobranca);

    bbResSel->OnClick = {this, [this](QObject *s) { bbResSelClick(s); }};
    BitBtn5->OnClick = {this, [this](QObject *s) { BitBtn5Click(s); }};
}

TFrameResumoTitulos::~TFrameResumoTitulos() = default;

void TFrameResumoTitulos::MontaLayout()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);

    GroupBoxFiltro = new TGroupBox(QStringLiteral("Filtro"), this);
    GroupBoxFiltro->setObjectName(QStringLiteral("GroupBoxFiltro"));
    auto *g = new QGridLayout(GroupBoxFiltro);
    QWidget *p = GroupBoxFiltro;
    // A maximo of 0 means that no length limit is set. The fixed width also sets the minimum
    // width, which the row helper below tests.
    const auto edit = [p](const char *nome, int maximo, int largura) {
        auto *e = new TEdit(p);
        e->setObjectName(QString::fromLatin1(nome));
        if (maximo > 0)
            e->SetMaxLength(maximo);
        e->setFixedWidth(largura);
        return e;
    };
    const auto rotulo = [p, g](int linha, const QString &texto) {
        auto *l = new TLabel(p);
        l->SetCaption(texto);
        g->addWidget(l, linha, 0);
    };
    const auto linha = [g](int n, const QList<QWidget *> &controles) {
        auto *h = new QHBoxLayout;
        // Only an edit without a minimum width receives stretch 1 and takes the spare room. A code
        // edit fixed at 70 has a minimum of 70, so it keeps its size, as do the buttons.
        for (QWidget *c : controles)
            h->addWidget(c, qobject_cast<TEdit *>(c) && c->minimumWidth() == 0 ? 1 : 0);
        g->addLayout(h, n, 1);
    };

    EditResParCod = edit("EditResParCod", 0, 70);
    bbResPar = NovoBotaoLista(p, "bbResPar", QStringLiteral("Listagem de Parceiros"));
    bbResPar->SetEnabled(true);
    EditResParDes = NovaDescricao(p, "EditResParDes");
    EditResParDesFan = NovaDescricao(p, "EditResParDesFan");
    rotulo(0, QStringLiteral("Parceiro"));
    linha(0, {EditResParCod, bbResPar, EditResParDes, EditResParDesFan});

    EditResCobCod = edit("EditResCobCod", 3, 70);
    bbResCob = NovoBotaoLista(p, "bbResCob", Txt("Listagem de Tipos de Cobrança"));
    bbResCob->SetEnabled(true);
    EditResCobDes = NovaDescricao(p, "EditResCobDes");
    rotulo(1, Txt("Tipo de Cobrança"));
    linha(1, {EditResCobCod, bbResCob, EditResCobDes});

    DtiResI = new TDateTimePicker(p);
    DtiResI->setObjectName(QStringLiteral("DtiResI"));
    DtiResF = new TDateTimePicker(p);
    DtiResF->setObjectName(QStringLiteral("DtiResF"));
    auto *a = new TLabel(p);
    a->SetCaption(QStringLiteral("a"));
    auto *agrupar = new TLabel(p);
    agrupar->SetCaption(QStringLiteral("Agrupar"));
    ComboResAgrupar = new TComboBox(p);
    ComboResAgrupar->setObjectName(QStringLiteral("ComboResAgrupar"));
    ComboResAgrupar->SetStyle(csDropDownList);
    // Filtro passes the item's index on as the grouping, so the order here must follow the values
    // of the ar constants. Inserting or sorting items would make a choice run another grouping.
    ComboResAgrupar->Items().AddStrings({Txt("Tipo de Cobrança"), QStringLiteral("Dia a Dia"),
                                         Txt("Mês a Mês"), QStringLiteral("Ano a Ano")});
    // An item is selected from the start, so a first click on bbResSel already has a grouping to
    // read.
    ComboResAgrupar->SetItemIndex(arTipoCobranca);
    bbResSel = new TBitBtn(p);
    bbResSel->setObjectName(QStringLiteral("bbResSel"));
    bbResSel->SetCaption(QStringLiteral("&Selecionar"));
    rotulo(2, QStringLiteral("Data"));
    auto *h = new QHBoxLayout;
    for (QWidget *c : QList<QWidget *>{DtiResI, a, DtiResF, agrupar, ComboResAgrupar})
        h->addWidget(c);
    h->addStretch(1);
    h->addWidget(bbResSel);
    g->addLayout(h, 2, 1);
    g->setColumnStretch(1, 1);
    v->addWidget(GroupBoxFiltro);

    auto *centro = new QHBoxLayout;
    DBGrid2 = new TDBGrid(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    // The grid shows the shared module's query, not one owned by the frame; this is why the
    // selection, the export and Fecha all go to that module.
    DBGrid2->SetDataSource(ObtemDMCPRRel()->DsRes);
    DBGrid2->SetReadOnly(true);
    DBGrid2->SetOptions(DBGrid2->Options() | dgRowSelect);
    centro->addWidget(DBGrid2, 3);
    GroupBoxGrafico = new TGroupBox(Txt("Gráfico"), this);
    GroupBoxGrafico->setObjectName(QStringLiteral("GroupBoxGrafico"));
    auto *gv = new QVBoxLayout(GroupBoxGrafico);
    DBChart1 = new TDBChart(GroupBoxGrafico);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    DBChart1->SetTitle(QStringLiteral("Total do Resumo"));
    DBChart1->SetLegendVisible(false);
    // docsta and total are column names of Grafico: renaming an alias there means changing the
    // label field and the series here.
    DBChart1->SetLabelField(QStringLiteral("docsta"));
    DBChart1->AddBarSeries(QStringLiteral("Total"), QStringLiteral("total"), clRed).ColorEachPoint =
        true;
    DBChart1->SetDataSource(DsResGrafico);
    DBChart1->setMinimumSize(260, 220);
    gv->addWidget(DBChart1);
    centro->addWidget(GroupBoxGrafico, 2);
    v->addLayout(centro, 1);

    auto *rodape = new QHBoxLayout;
    Label30 = new TLabel(this);
    Label30->setObjectName(QStringLiteral("Label30"));
    BitBtn5 = new TBitBtn(this);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    BitBtn5->SetCaption(QStringLiteral("Exportar"));
    rodape->addWidget(Label30, 1);
    rodape->addWidget(BitBtn5);
    v->addLayout(rodape);
}

// The codes are trimmed, so one made only of blanks reaches the statements as an empty text. The
// document types come from the constructor and have no control on the page.
TFiltroResumoTitulos TFrameResumoTitulos::Filtro() const
{
    TFiltroResumoTitulos f;
    f.Tipos = tipos_;
    f.TipoCobranca = EditResCobCod->Text().trimmed();
    f.Parceiro = EditResParCod->Text().trimmed();
    f.Inicio = DtiResI->Date();
    f.Fim = DtiResF->Date();
    f.Agrupamento = ComboResAgrupar->ItemIndex();
    return f;
}

void TFrameResumoTitulos::bbResSelClick(QObject *)
{
    // One copy of the filter feeds both statements, their parameters and the column titles, so the
    // grid, the chart and the totals describe the same selection.
    const TFiltroResumoTitulos filtro = Filtro();
    const TSQLResumoTitulos sql(filtro);
    TQuery *resumo = ObtemDMCPRRel()->QRes;
    // The query is closed before its text is replaced, then bound and opened; the chart's query
    // below follows the same steps.
    resumo->Close();
    resumo->SQL().SetText(sql.Resumo());
    sql.AplicaParametros(*resumo);
    AbreTabela(*resumo);
    FormataResumoTitulos(*resumo, filtro.Agrupamento);
    // The columns are rebuilt after the titles and widths are set on the fields. They also have to
    // change with the grouping: three keys by day, one by year.
    DBGrid2->Columns().RebuildColumns();

    QResGrafico->Close();
    QResGrafico->SQL().SetText(sql.Grafico());
    sql.AplicaParametros(*QResGrafico);
    AbreTabela(*QResGrafico);
    // The count comes from the grid's query and the amounts from the chart's, so this line has to
    // follow both openings.
    Label30->SetCaption(
        TextoTotaisResumo(resumo->RecordCount(), TotaisGraficoResumo(*QResGrafico)));
}

void TFrameResumoTitulos::BitBtn5Click(QObject *)
{
    // Exports the rows of the last selection without running the statement again; a filter changed
    // since then has no effect until bbResSel is clicked.
    ExportaParaArquivo(*ObtemDMCPRRel()->QRes, ArquivoExportacaoResumo());
}

void TFrameResumoTitulos::Fecha()
{
    // The module's pointer is tested directly: when there is no module, there is no summary to
    // close. The frame's own query exists from the constructor on and needs no test.
    if (DMCPRRel)
        DMCPRRel->QRes->Close();
    QResGrafico->Close();
}
