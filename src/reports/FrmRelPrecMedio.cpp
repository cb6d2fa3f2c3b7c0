/*
 * Builds and runs two average price reports over invoice items, on screen, in print and as an
 * export. The base form owns the query, the grid and the totals. A derived form supplies the SQL,
 * the captions and the print parameters. A selection builds the statement twice from the same
 * controls, once for the rows and once for the sums, and keeps the sums in Totais for the panel
 * and the printout. Printing hands the open query to a layout registered under the form's project
 * name, so RegistrarProjetosPrecoMedio has to run before a report is printed.
 */
#include "reports/FrmRelPrecMedio.h"

#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/printing/DMImpressao.h"
#include "core/system/Ajuda.h"
#include "core/system/UtilSistema.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TBandReport.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Application.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolBar.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// QPointer turns null when the form it points to is destroyed, so a stale address is not kept
// here.
QPointer<TFrmRelPrecMedio> FrmRelPrecMedio;
QPointer<TFrmRelNFI> FrmRelNFI;

namespace {

// The registration and the form's Projeto() and Conexao() share these constants. The layout looks
// up its data set by the connection name, so the two sides must stay equal.
const QString ProjetoPrecoMedio = QStringLiteral("PrecoMedio.RAV");
const QString ConexaoPrecoMedio = QStringLiteral("RvQueryPrecMedio");
const QString ProjetoNFI = QStringLiteral("RelNFI.RAV");
const QString ConexaoNFI = QStringLiteral("RvQueryNFI");

// An expression without an aggregate: a grouped statement that selects it must list segdes,
// marcasdes and ssegdes in its "group by", as both MontaSQL methods do.
const char *const DescricaoProduto = "cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254))";

// The issue day whole of both pickers (the invoice dates keep the time): `coluna` from the first
// day's 00:00 to the last day's 23:59:59.
QString PeriodoDias(TSQLParametrizado &s, const QString &coluna, const QDate &de, const QDate &ate)
{
    // The upper bound is the midnight after the last day, compared with "<", so a time late on
    // that day still counts. Days 1 to 31 of March become >= 1 March 00:00 and < 1 April 00:00.
    // The text opens with " and ", so it must follow a condition that is already there, and a
    // first day after the last one matches no row.
    return QStringLiteral(" and ") + coluna + QStringLiteral(" >= ") +
           s.Parametro(QStringLiteral("dti"), QDateTime(de, QTime(0, 0))) +
           QStringLiteral(" and ") + coluna + QStringLiteral(" < ") +
           s.Parametro(QStringLiteral("dtf"), QDateTime(ate.addDays(1), QTime(0, 0))) +
           QLatin1Char(' ');
}

// The invoice item joined to its invoice; work copies (nfcod <= 0) are no invoices. By the
// invoice's own code: the item's natural-key columns (company, party, number, series) are kept
// equal to its invoice's by the item's trigger, but joined on all four the planner takes them for
// independent and expects a single row, then nests every later join of the year's lines.
const char *const JuncaoItens = "join nfi on nfinfcod = nfcod and nfcod > 0 ";

// A project of the average price screens: the company header with `titulo` (and "DataFiltro"
// under it when given), a line per row of the connection, the totals' line from the
// parameters, each under the column of its field.
struct TColunaProjeto
{
    // Plain pointers, filled from string literals that live as long as the program, so the list
    // can be copied into the stored callbacks. Titulo is read as UTF-8 because of its accents,
    // while Campo is plain ASCII.
    const char *Titulo, *Campo;
    double X, Largura;
    bool Direita;
    // It must equal a name that the form's ParametrosProjeto adds, as the summary fetches the
    // value by it.
    const char *Total; // the parameter printed under it on the totals' line, or null
};

void RegistraProjeto(const QString &arquivo, const QString &conexao, const QString &titulo,
                     const QList<TColunaProjeto> &colunas)
{
    // The callback runs later, when the report is executed, so the file's texts and columns are
    // captured by value. References to this function's arguments would be dangling by then.
    TDMImpressao::RegistrarProjetoRave(
        arquivo, [conexao, titulo, colunas](TReportCanvas &canvas, const TParametrosRave &p) {
            canvas.SetFont(QStringLiteral("Arial"), 8);
            TBandReport relatorio(canvas);
            relatorio.Top = 1;
            relatorio.Bottom = 28.7;
            QStringList campos;
            // Columns and campos are filled in the same pass, so the n-th field name belongs to
            // the n-th printed column.
            for (const TColunaProjeto &c : colunas) {
                relatorio.Columns.append({QString::fromUtf8(c.Titulo), c.X, c.Largura,
                                          c.Direita ? TTextAlign::Right : TTextAlign::Left});
                campos << QLatin1String(c.Campo);
            }
            relatorio.NextRow = LinhasDataSetRave(p.DataSet(conexao), campos);
            // Capturing p by reference is sound here because Execute() runs below, while p is
            // still in scope.
            relatorio.PageHeader = [&p, titulo](TReportCanvas &c, double &y) {
                CabecalhoEmpresaRave(c, p, y, titulo);
                const QString filtro = p.Parametro(QStringLiteral("DataFiltro"));
                // TFrmRelPrecMedio gives no DataFiltro, while TFrmRelNFI describes its period in
                // it. Without a text the extra 0.5 is not taken either, and the rows start higher.
                if (!filtro.isEmpty()) {
                    y += 0.5;
                    c.SetFont(QStringLiteral("Arial"), 8);
                    c.PrintLeft(1, y, filtro);
                }
                y += 0.6;
            };
            // The summary advances y by 0.2 + 0.2 + 0.5 = 0.9, which fits in this height. Raise it
            // if the block grows.
            relatorio.SummaryHeight = 1.2;
            relatorio.Summary = [&p, colunas](TReportCanvas &c, double &y) {
                y += 0.2;
                c.Line(1, y, 20, y);
                y += 0.2;
                c.SetFont(QStringLiteral("Arial"), 8, true);
                c.PrintLeft(1, y, QStringLiteral("Totais"));
                // PrintRight takes the right edge, hence X plus Largura: a column at 14.5 that is
                // 1.6 wide has its total end at 16.1, under its right-aligned figures.
                for (const TColunaProjeto &col : colunas)
                    if (col.Total)
                        c.PrintRight(col.X + col.Largura, y, p.Parametro(QLatin1String(col.Total)));
                y += 0.5;
            };
            relatorio.Execute();
        });
}

} // namespace

// --- the shared screen --------------------------------------------------------------------------

TFormPrecoMedioBase::TFormPrecoMedioBase(QWidget *parent, const QString &nome,
                                         const QStringList &ordens,
                                         const QStringList &rotulosTotais)
    : TFormConsulta(parent, nome, QStringLiteral("Relatório de Preço Médio"), 1000, 680)
    , rotulosTotais_(rotulosTotais)
{
    QRelEst = ConsultaSomenteLeitura(this, "QRelEst");
    DSRelEst = FonteConsulta(this, QRelEst, "DSRelEst");
    // The formats are set after the query opens, when its fields can be looked up. The null check
    // is needed because "peso" is selected by TFrmRelNFI but not by TFrmRelPrecMedio.
    QRelEst->AfterOpen = [](TDataSet &d) {
        for (const char *nome : {"valor", "media", "peso"})
            if (TField *f = d.FindField(QLatin1String(nome)))
                f->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
    FechaAoSair({QRelEst});

    // The buttons are handed over by address and filled in by this call, so the alias below and
    // the OnClick assignments must come after it.
    BarraConsulta({{&ToolButton1, "ToolButton1", "&Selecionar"},
                   {&ToolButton4, "ToolButton4", "Exportar"},
                   {&tbImprimir, "tbImprimir", "&Imprimir"},
                   {&tbAjuda, "tbAjuda", "A&juda"},
                   {&tbSair, "tbSair", "&Sair"}});
    tbSelecionar = ToolButton1;

    PainelFiltros = new QWidget(Cliente());
    PainelFiltros->setObjectName(QStringLiteral("PainelFiltros"));
    GradeFiltros = new QGridLayout(PainelFiltros);
    GradeFiltros->setContentsMargins(4, 4, 4, 4);
    // The order controls take columns 7 to 9 of row 0, which is why the derived forms place their
    // own filters from row 1 down.
    Filtros = std::make_unique<TFiltrosPrecoMedio>(PainelFiltros, GradeFiltros, 0);
    GradeFiltros->addWidget(new TLabel(QStringLiteral("Ordenar por:"), PainelFiltros), 0, 7);
    ComboOrdem = ComboConsulta(PainelFiltros, "ComboOrdem", ordens);
    GradeFiltros->addWidget(ComboOrdem, 0, 8);
    CheckBox1 = CheckConsulta(PainelFiltros, "CheckBox1", QStringLiteral("Crescente"), true);
    GradeFiltros->addWidget(CheckBox1, 0, 9);
    GradeFiltros->setColumnStretch(3, 1);
    Coluna()->addWidget(PainelFiltros);

    // MontaSQL is pure virtual and must not be reached from this constructor. Here it is tied to a
    // click, when the derived form is complete.
    ToolButton1->OnClick = [this](QObject *) { Selecionar(); };
    ToolButton4->OnClick = [this](QObject *) { Exportar(); };
    tbImprimir->OnClick = [this](QObject *) { Imprimir(); };
    tbAjuda->OnClick = [this](QObject *) { AbreAjuda(HelpContext()); };
    tbSair->OnClick = [this](QObject *) { Close(); };
}

TFormPrecoMedioBase::~TFormPrecoMedioBase() = default;

// Derived constructors must call this, since DBGrid1 and Panel1 are null until then and Selecionar
// writes to Panel1. It comes after the filter area in the layout, and the stretch of 1 gives the
// spare height to the grid.
void TFormPrecoMedioBase::CriaGrade(const QList<TColunaConsulta> &colunas)
{
    DBGrid1 = GradeConsulta(Cliente(), "DBGrid1", DSRelEst, colunas);
    Coluna()->addWidget(DBGrid1, 1);
    Panel1 = new TPanel(Cliente());
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->setMinimumHeight(28);
    QFont negrito = Panel1->font();
    negrito.setBold(true);
    Panel1->setFont(negrito);
    Coluna()->addWidget(Panel1);
}

QString TFormPrecoMedioBase::Ordem(const QStringList &colunas) const
{
    // The position alone links the combo item to its column, so `colunas` must follow the order of
    // the `ordens` given to the constructor and must not be empty. No choice (-1) falls back to
    // the first column.
    const int i = qBound(0, ComboOrdem->ItemIndex(), int(colunas.size()) - 1);
    return QStringLiteral(" order by ") + colunas[i] + QLatin1Char(' ') +
           (CheckBox1->Checked() ? QString() : QStringLiteral(" desc"));
}

void TFormPrecoMedioBase::Selecionar()
{
    // Both statements are built before either runs, so rows and sums rest on the same filter
    // values. If opening the rows raises, the old Totais and caption stay.
    const TSQLParametrizado sql = MontaSQL(false);
    const TSQLParametrizado somas = MontaSQL(true);
    AbreSelecao(*QRelEst, sql);
    // Sums without grouping return one row even when nothing matches, with NULL in the fields;
    // field 0 is the quantity in both forms' statements.
    const auto q = TotaisSelecao(somas.Texto(), somas);
    // Nothing selected: zeros; quantities summing to zero: no average.
    const bool vazia = q->Fields(0).IsNull();
    Totais.clear();
    for (int i = 0; i < q->FieldCount(); ++i) {
        const TField &f = q->Fields(i);
        const bool media = f.FieldName() == QStringLiteral("media");
        // A NULL average survives when there are rows: value 50 over quantity 0 keeps a NULL
        // "media", shown as blank, while any other NULL sum becomes 0. With nothing selected the
        // average becomes 0 too.
        Totais << (vazia || (f.IsNull() && !media) ? Variant(0.0) : f.AsVariant());
    }
    Panel1->SetCaption(TextoTotais());
}

QString TFormPrecoMedioBase::TextoTotais() const
{
    QString texto = QStringLiteral("Totais             Qtde: ") +
                    (Totais.isEmpty() ? QString() : FloatToStr(Totais[0].AsFloat()));
    // Caption i goes with Totais[i + 1], as entry 0 is the quantity already written. The captions
    // must therefore follow the order of the sums in MontaSQL. Before the first selection the
    // figures are blank.
    for (int i = 0; i < rotulosTotais_.size(); ++i)
        texto += rotulosTotais_[i] + Total(i + 1, "#,##0.00");
    return texto;
}

QString TFormPrecoMedioBase::Total(int i, const char *mascara) const
{
    // The index check covers a call before any selection, when Totais is empty; the null check
    // covers the average without a quantity.
    if (i >= Totais.size() || Totais[i].IsNull())
        return QString();
    return FormatFloat(QLatin1String(mascara), Totais[i].AsFloat());
}

void TFormPrecoMedioBase::Imprimir()
{
    // The button is disabled first, then pending events are processed, so the change shows and a
    // further click on it does not start a second print. Both ways out below enable it again.
    tbImprimir->SetEnabled(false);
    Application().ProcessMessages();
    try {
        if (!QRelEst->Active() || QRelEst->IsEmpty()) {
            MostraMensagem(QStringLiteral("Nestas condições não há o que ser impresso."),
                           MENS_INFORMACAO);
        } else {
            // The two lists run in parallel, name n with value n. ParametrosProjeto must append
            // equally many entries to both, in the same order.
            QStringList nomes{QStringLiteral("Data")}, valores{DataExtensoEmpresaRave()};
            ParametrosProjeto(nomes, valores);
            DMImpressao->ExecutarProjetoRave(Projeto(), nomes, valores, {{Conexao(), QRelEst}});
        }
    } catch (...) {
        tbImprimir->SetEnabled(true);
        throw;
    }
    tbImprimir->SetEnabled(true);
}

void TFormPrecoMedioBase::Exportar()
{
    ExportaSelecao(QRelEst, ArquivoNaAreaDeTrabalho(QStringLiteral("PreçoMedio ")));
}

// --- by product and operation ---------------------------------------------------------------

TFrmRelPrecMedio::TFrmRelPrecMedio(QWidget *parent)
    : TFormPrecoMedioBase(
          parent, QStringLiteral("FrmRelPrecMedio"),
          {QStringLiteral("Codigo"), QStringLiteral("Descrição"), QStringLiteral("Operação"),
           QStringLiteral("tipo de Operação"), QStringLiteral("Qtde"), QStringLiteral("Valor"),
           QStringLiteral("Média")},
          {QStringLiteral("             Valor: "), QStringLiteral("             Média: ")})
{
    // The group box spans rows 1 and 2 and columns 7 to 9, beneath the order controls.
    auto *data = new TGroupBox(QStringLiteral("Data"), PainelFiltros);
    data->SetName(QStringLiteral("gbData"));
    auto *hd = new QHBoxLayout(data);
    DTP1Qui = new TDateTimePicker(data);
    DTP1Qui->SetName(QStringLiteral("DTP1Qui"));
    DTP2Qui = new TDateTimePicker(data);
    DTP2Qui->SetName(QStringLiteral("DTP2Qui"));
    hd->addWidget(DTP1Qui);
    hd->addWidget(new TLabel(QStringLiteral("a"), data));
    hd->addWidget(DTP2Qui);
    GradeFiltros->addWidget(data, 1, 7, 2, 3);
    // The first text of an entry is the field name, so it must match a column or alias of the row
    // statement in MontaSQL.
    CriaGrade({{"nfipprocod", "Produto"},
               {"prodes", "Descrição", 300},
               {"nfopnfcod", "Operação NF", 101},
               {"opnfdes", ".", 240},
               {"opnftopnfcod", "tipo"},
               {"qtde", "Qtde"},
               {"valor", "Valor"},
               {"media", "Média(Valor/Qtde)"}});
    // The clock is read once for both pickers, so they start on the same day even around midnight.
    // The first selection covers the server's current day.
    const QDateTime agora = DataHoraServidor();
    DTP1Qui->SetDateTime(agora);
    DTP2Qui->SetDateTime(agora);
}

TFrmRelPrecMedio::~TFrmRelPrecMedio()
{
    // Cleared only if the global still points to this form; another instance stored there is left
    // alone.
    if (FrmRelPrecMedio == this)
        FrmRelPrecMedio = nullptr;
}

TSQLParametrizado TFrmRelPrecMedio::MontaSQL(bool totais) const
{
    // With value 250 and quantity 10 the average is 25. With quantity 0, nullif turns the divisor
    // into NULL and the average is NULL instead of a division error. It divides the sums, so it is
    // weighted by quantity rather than a mean of the items' prices.
    const char *const somas =
        "sum(nfiqtde) as qtde,sum(nfivt) as valor,(sum(nfivt)/nullif(sum(nfiqtde),0)) as media";
    TSQLParametrizado s;
    s.Add(totais ? QStringLiteral("select ") + QLatin1String(somas)
                 : QStringLiteral("select nfopnfcod,opnfdes,opnftopnfcod,nfipprocod,") +
                       QLatin1String(somas) + QStringLiteral(",") +
                       QLatin1String(DescricaoProduto) + QStringLiteral(" as prodes"));
    // The statement has no "where" of its own here: the period extends the "on" condition that
    // ends JuncaoItens, so the two must stay next to each other.
    s.Add(QStringLiteral("from nf join opnf on opnfcod = nfopnfcod ") + QLatin1String(JuncaoItens) +
          PeriodoDias(s, QStringLiteral("nfdemi"), DTP1Qui->Date(), DTP2Qui->Date()));
    // Each item once: the product's sellable packaging as a condition, or the one chosen joined.
    const QString embalagem = Filtros->Embalagem(s);
    // "exists" keeps an item single. Joining uve for a product with three sellable packagings
    // would return an item of 10 units three times and sum it to 30.
    s.Add(QStringLiteral("join pro on procod = nfipprocod ") + Filtros->Fornecedores(s) +
          Filtros->Produto(s) +
          (embalagem.isEmpty() ? QStringLiteral(" and exists (select 1 from uve where "
                                                "uveestprocod = procod and uvecom='S') ")
                               : QString()));
    // With a packaging filter uve has to be joined, since the filter text continues this "on"
    // condition. It comes after pro because it refers to procod.
    if (!embalagem.isEmpty())
        s.Add(QStringLiteral("join uve on procod=uveestprocod and uvecom='S' ") + embalagem);
    // The segment is reached through the product's own code here, whereas TFrmRelNFI goes through
    // the packaging's.
    s.Add(Filtros->Arvore(s, QStringLiteral("join sseg on prossegcod=ssegcod ")));
    // The sums skip grouping and order, which leaves one row over the whole selection.
    if (!totais) {
        // The description's pieces: "prodes" alone would name the product's own column here.
        s.Add(QStringLiteral("group by nfipprocod,segdes,marcasdes,ssegdes,nfopnfcod,opnfdes,"
                             "opnftopnfcod "));
        // Seven columns, in the order of the seven items given to the constructor.
        s.Add(Ordem({QStringLiteral("nfipprocod"), QStringLiteral("prodes"),
                     QStringLiteral("nfopnfcod"), QStringLiteral("opnftopnfcod"),
                     QStringLiteral("qtde"), QStringLiteral("valor"), QStringLiteral("media")}));
    }
    return s;
}

QString TFrmRelPrecMedio::Projeto() const
{
    return ProjetoPrecoMedio;
}

QString TFrmRelPrecMedio::Conexao() const
{
    return ConexaoPrecoMedio;
}

void TFrmRelPrecMedio::ParametrosProjeto(QStringList &nomes, QStringList &valores) const
{
    // Totais holds quantity, value and average at 0, 1 and 2, the order of `somas`. These names
    // are the ones the project's columns ask for in their totals.
    nomes << QStringLiteral("qtde") << QStringLiteral("valor") << QStringLiteral("media");
    valores << Total(0, "#,##0") << Total(1, "#,##0.00") << Total(2, "#,##0.00");
}

// --- by product and packaging ----------------------------------------------------------------

TFrmRelNFI::TFrmRelNFI(QWidget *parent)
    : TFormPrecoMedioBase(
          parent, QStringLiteral("FrmRelNFI"),
          {QStringLiteral("Codigo"), QStringLiteral("Descrição"), QStringLiteral("Qtde"),
           QStringLiteral("Valor"), QStringLiteral("Média")},
          {QStringLiteral("             Valor: "), QStringLiteral("             Média: "),
           QStringLiteral("                  Peso: ")})
{
    QWidget *p = PainelFiltros;
    rdNatureza = new TRadioGroup(p);
    rdNatureza->SetName(QStringLiteral("rdNatureza"));
    rdNatureza->SetCaption(QStringLiteral("Natureza"));
    rdNatureza->Items().AddStrings({QStringLiteral("Entrada"), QStringLiteral("Saída")});
    rdNatureza->SetColumns(2);
    // Starts on "Saída". MontaSQL tests for index 0, so the order of the two items carries the
    // meaning.
    rdNatureza->SetItemIndex(1);
    GradeFiltros->addWidget(rdNatureza, 1, 7, 1, 3);

    GradeFiltros->addWidget(new TLabel(QStringLiteral("Data"), p), 2, 7);
    // The order matches the `datas` array in MontaSQL; a new item needs a column at the same
    // position there.
    ComboData = ComboConsulta(p, "ComboData",
                              {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Emissão"),
                               QStringLiteral("Dt. Saída")});
    GradeFiltros->addWidget(ComboData, 2, 8, 1, 2);
    CriaPeriodo(p, false);
    GradeFiltros->addWidget(Dti, 3, 8);
    GradeFiltros->addWidget(Dtf, 3, 9);
    GradeFiltros->addWidget(CheckQData, 4, 8, 1, 2);

    GradeFiltros->addWidget(new TLabel(QStringLiteral("UF"), p), 5, 7);
    // MontaSQL reads the position: 0 sets no state filter, 1 compares with "=", 2 with "<>".
    ComboUF = ComboConsulta(
        p, "ComboUF",
        {QStringLiteral("Todas"), QStringLiteral("Igual"), QStringLiteral("Diferente")});
    GradeFiltros->addWidget(ComboUF, 5, 8);
    EditUF = EditConsulta(p, "EditUF");
    EditUF->SetMaxLength(2);
    GradeFiltros->addWidget(EditUF, 5, 9);

    GradeFiltros->addWidget(new TLabel(QStringLiteral("Operações"), p), 6, 7);
    ComboEspecie =
        ComboConsulta(p, "ComboEspecie",
                      {QStringLiteral("GC e C"), QStringLiteral("GC e G"), QStringLiteral("G e C"),
                       QStringLiteral("G"), QStringLiteral("GC"), QStringLiteral("C")});
    // Nothing chosen means no restriction on the operation's status. The items follow the order of
    // `especies` in MontaSQL.
    ComboEspecie->SetItemIndex(-1);
    GradeFiltros->addWidget(ComboEspecie, 6, 8, 1, 2);

    CriaGrade({{"nfipprocod", "Cod."},
               {"prodes", "Descrição", 300},
               {"qtde", "Qtde."},
               {"valor", "Valor"},
               {"media", "Média"},
               {"peso", "Peso Total"}});
    const QDateTime agora = DataHoraServidor();
    Dti->SetDateTime(agora);
    Dtf->SetDateTime(agora);
}

TFrmRelNFI::~TFrmRelNFI()
{
    if (FrmRelNFI == this)
        FrmRelNFI = nullptr;
}

void TFrmRelNFI::RetornaSQL(QObject *sender, int tipo, QString &sql) const
{
    Filtros->RetornaSQL(sender, tipo, sql);
}

TSQLParametrizado TFrmRelNFI::MontaSQL(bool totais) const
{
    TSQLParametrizado s;
    // The quantity of the rows is in the invoice's packaging, the totals' in base units; the
    // average always over base units.
    s.Add(totais ? QStringLiteral("select sum(nfiqtde*nfipuvemult) as qtde,sum(nfivt) as valor,")
                 : QStringLiteral("select nfipprocod,") + QLatin1String(DescricaoProduto) +
                       QStringLiteral(" as prodes, sum(nfiqtde) as qtde,sum(nfivt) as valor,"));
    // Two packages with a multiplier of 12 and a value of 240 show quantity 2 in the row and 24 in
    // the totals, and the average is 240 / 24 = 10 in both. The weight multiplies the packaging's
    // uvepesob by the invoiced quantity, without the multiplier.
    s.Add(QStringLiteral("(sum(nfivt)/nullif(sum(nfiqtde*nfipuvemult),0)) as media, "
                         "sum(uvepesob*nfiqtde) as peso"));
    QString opnf = QStringLiteral("from nf join opnf on opnfcod = nfopnfcod and opnftopnfcod <> "
                                  "'AJ' and nfsta <> 'EX' ");
    // Kept in a variable because the state filter below also depends on it, to pick the table that
    // leads to the municipality.
    const bool entrada = rdNatureza->ItemIndex() == 0;
    opnf += QStringLiteral(" and opnfnat = ") +
            s.Parametro(QStringLiteral("natureza"),
                        entrada ? QStringLiteral("E") : QStringLiteral("S")) +
            QLatin1Char(' ');
    // Fixed lists of quoted codes placed straight into "in (...)". The range check skips the
    // filter for -1 and keeps the index inside the six entries.
    static const char *const especies[] = {"'GC','C'", "'GC','G'", "'G','C'", "'G'", "'GC'", "'C'"};
    const int especie = ComboEspecie->ItemIndex();
    if (especie >= 0 && especie < 6)
        opnf += QStringLiteral(" and opnfsta in (") + QLatin1String(especies[especie]) +
                QStringLiteral(") ");
    s.Add(opnf);
    // The state: of the party for entries, of the client's delivery municipality for exits.
    const QString uf = EditUF->Text().trimmed().toUpper();
    // The joins are added only when a state is typed and a comparison chosen. As inner joins they
    // drop invoices without a matching party or client and municipality, which must not happen
    // when no state is asked for. Both texts end in munufsigla, so that the operator and the bound
    // value complete the condition.
    if (!uf.isEmpty() && ComboUF->ItemIndex() > 0)
        s.Add((entrada ? QStringLiteral("join par on parcod = nfparcod join mun on parmuncod = "
                                        "muncod and munufsigla ")
                       : QStringLiteral("join cli on cliparcod = nfparcod join mun on "
                                        "climuncodent = muncod and munufsigla ")) +
              (ComboUF->ItemIndex() == 1 ? QStringLiteral("= ") : QStringLiteral("<> ")) +
              s.Parametro(QStringLiteral("uf"), uf) + QLatin1Char(' '));
    // Column names cannot be bound as values, so they come from this fixed list, with the index
    // clamped to 0 to 2.
    static const char *const datas[] = {"nfdlan", "nfdemi", "nfdsai"};
    // When CheckQData is ticked the period is left out and no date values are bound. Otherwise it
    // continues the "on" condition of the item join.
    s.Add(QLatin1String(JuncaoItens) +
          (CheckQData->Checked()
               ? QString()
               : PeriodoDias(s, QLatin1String(datas[qBound(0, ComboData->ItemIndex(), 2)]),
                             Dti->Date(), Dtf->Date())));
    s.Add(QStringLiteral("join pro on procod = nfipprocod ") + Filtros->Fornecedores(s) +
          Filtros->Produto(s));
    // Matches the packaging on the item itself as well as the product, so uvepesob is the weight
    // of what was invoiced. An item whose packaging has no row in uve drops out of rows and totals
    // alike.
    s.Add(QStringLiteral("join uve on procod=uveestprocod and nfipuvessegcod = uvessegcod ") +
          Filtros->Embalagem(s));
    s.Add(Filtros->Arvore(s, QStringLiteral("join sseg on uvessegcod=ssegcod ")));
    if (!totais) {
        // The packaging code is grouped but not selected: a product invoiced in two packagings
        // gives two rows with the same code.
        s.Add(QStringLiteral("group by nfipprocod,nfipuvessegcod,segdes,marcasdes,ssegdes "));
        s.Add(Ordem({QStringLiteral("nfipprocod"), QStringLiteral("prodes"), QStringLiteral("qtde"),
                     QStringLiteral("valor"), QStringLiteral("media")}));
    }
    return s;
}

QString TFrmRelNFI::Projeto() const
{
    return ProjetoNFI;
}

QString TFrmRelNFI::Conexao() const
{
    return ConexaoNFI;
}

void TFrmRelNFI::ParametrosProjeto(QStringList &nomes, QStringList &valores) const
{
    const QString formato = QStringLiteral("dd/MM/yyyy");
    nomes << QStringLiteral("DataFiltro") << QStringLiteral("qtde") << QStringLiteral("valor")
          << QStringLiteral("media") << QStringLiteral("peso");
    // Five values for the five names above, in the same order. The first is the line printed under
    // the title, and it follows the same check box that drops the period in MontaSQL.
    valores << (CheckQData->Checked() ? QStringLiteral("De Qualquer Data")
                                      : QStringLiteral("De: ") + Dti->Date().toString(formato) +
                                            QStringLiteral(" até ") + Dtf->Date().toString(formato))
            << Total(0, "#,##0") << Total(1, "#,##0.00") << Total(2, "#,##0.00")
            << Total(3, "#,##0.00");
}

// --- the projects ------------------------------------------------------------------------------

void RegistrarProjetosPrecoMedio()
{
    // Positions share the scale of the summary rule, drawn from 1 to 20: the last column here ends
    // at 18.3 + 1.7 = 20. Widening one column means moving those to its right.
    RegistraProjeto(ProjetoPrecoMedio, ConexaoPrecoMedio,
                    QStringLiteral("RELATÓRIO DE PREÇO MÉDIO"),
                    {{"Produto", "nfipprocod", 1, 1.4, true, nullptr},
                     {"Descrição", "prodes", 2.6, 6.4, false, nullptr},
                     {"Op.", "nfopnfcod", 9.1, 0.9, true, nullptr},
                     {"Operação", "opnfdes", 10.2, 3.3, false, nullptr},
                     {"Tipo", "opnftopnfcod", 13.6, 0.8, false, nullptr},
                     {"Qtde", "qtde", 14.5, 1.6, true, "qtde"},
                     {"Valor", "valor", 16.2, 2, true, "valor"},
                     {"Média", "media", 18.3, 1.7, true, "media"}});
    // Without the operation columns the description gets 8 instead of 6.4, and the last column
    // again ends at 17.6 + 2.4 = 20. A null last entry leaves the column without a total.
    RegistraProjeto(ProjetoNFI, ConexaoNFI, QStringLiteral("RELATÓRIO DE PREÇO MÉDIO"),
                    {{"Cod.", "nfipprocod", 1, 1.4, true, nullptr},
                     {"Descrição", "prodes", 2.6, 8, false, nullptr},
                     {"Qtde.", "qtde", 10.8, 1.8, true, "qtde"},
                     {"Valor", "valor", 12.8, 2.4, true, "valor"},
                     {"Média", "media", 15.4, 2, true, "media"},
                     {"Peso Total", "peso", 17.6, 2.4, true, "peso"}});
}
