/*
 * Lays out the filter window and fills its grid from a single SQL statement. Selecionar asks
 * MontaSQL for the text and its parameters and opens QueryPai with them, and DsPai carries the
 * rows to DBGrid2. MontaSQL builds one subquery per kind of total, already grouped by day, then
 * joins them on the list of days that occur in at least one of them. FormShow sets both pickers,
 * which together with the session's company are the inputs of the statement.
 */
#include "reports/FormVenAcumulada.h"

#include "core/data/Sessao.h"
#include "core/system/UtilSistema.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "sales_queries/AjudaEmpresa.h"

#include <QGridLayout>
#include <QVBoxLayout>

QPointer<TFormVenAcumulada> FormVenAcumulada;

TFormVenAcumulada::TFormVenAcumulada(QWidget *parent)
    : TFormConsulta(parent, QStringLiteral("FormVenAcumulada"),
                    QStringLiteral("Consultar Nota Fiscal"), 1000, 600)
{
    QueryPai = ConsultaSomenteLeitura(this, "QueryPai");
    DsPai = FonteConsulta(this, QueryPai, "DsPai");
    FechaAoSair({QueryPai});
    // The bar takes the addresses of the button members, so it has to run before ToolButton3 is
    // copied to tbSelecionar or given its click handler.
    BarraConsulta({{&ToolButton3, "ToolButton3", "&Selecionar"},
                   {&tbAjuda, "tbAjuda", "A&juda"},
                   {&tbSair, "tbSair", "&Sair"}});
    tbSelecionar = ToolButton3;

    auto *filtros = new TGroupBox(QStringLiteral("Filtros"), Cliente());
    filtros->SetName(QStringLiteral("gbFiltros"));
    auto *g = new QGridLayout(filtros);
    TLinhasFiltro linhas(filtros, g);
    Editnfnum = linhas.Lookup(QStringLiteral("Número"), "Editnfnum", nullptr, nullptr, 0);
    filtros->findChild<TSpeedButton *>(QStringLiteral("bbEditnfnum"))->hide();
    EditSerie = EditConsulta(filtros, "EditSerie");
    // The series and the next edit share the number's row; the post-increment on the last of them
    // moves on to the next row.
    g->addWidget(EditSerie, linhas.Linha, 3);
    Edit2 = EditConsulta(filtros, "Edit2");
    Edit2->SetText(QStringLiteral("NF"));
    g->addWidget(Edit2, linhas.Linha++, 4);
    Editpar = linhas.Lookup(QStringLiteral("Parceiro"), "Editpar", &EditparDes, "EditparDes", 3);
    // The button is found by the name derived from its edit, so the search has to come before
    // SetName; afterwards "bbEditpar" would find nothing.
    bbpar = filtros->findChild<TSpeedButton *>(QStringLiteral("bbEditpar"));
    bbpar->SetName(QStringLiteral("bbpar"));
    ++linhas.Linha;
    EditOpnfCod =
        linhas.Lookup(QStringLiteral("Operação"), "EditOpnfCod", &EditOPNFDes, "EditOPNFDes", 3);
    bbOPNF = filtros->findChild<TSpeedButton *>(QStringLiteral("bbEditOpnfCod"));
    bbOPNF->SetName(QStringLiteral("bbOPNF"));
    ++linhas.Linha;
    EditContrato = linhas.Lookup(QStringLiteral("Contrato"), "EditContrato", nullptr, nullptr, 0);
    filtros->findChild<TSpeedButton *>(QStringLiteral("bbEditContrato"))->hide();
    ++linhas.Linha;

    auto *data = new TGroupBox(QStringLiteral("Data"), filtros);
    data->SetName(QStringLiteral("gbData"));
    auto *hd = new QHBoxLayout(data);
    CriaPeriodo(data, false);
    CheckQData->hide();
    ComboData = ComboConsulta(data, "ComboData",
                              {QStringLiteral("Dt. Emissão"), QStringLiteral("Dt. Lançamento")});
    hd->addWidget(ComboData);
    hd->addWidget(Dti);
    hd->addWidget(Dtf);
    g->addWidget(data, 0, 6, 2, 3);
    // The members keep the condition and the two edits, while the label between them stays
    // reachable through `faixa` alone, which LigaFaixaValor needs below.
    const TFaixaValor faixa = CriaFaixaValor(filtros, "ComboFlagV", "Edit1", "LabelE", "Edit3");
    ComboFlagV = faixa.Condicao;
    Edit1 = faixa.De;
    Edit3 = faixa.Ate;
    g->addWidget(new TLabel(QStringLiteral("Valor"), filtros), 2, 6);
    g->addWidget(ComboFlagV, 2, 7);
    auto *valores = new QHBoxLayout;
    valores->addWidget(Edit1);
    valores->addWidget(faixa.E);
    valores->addWidget(Edit3);
    g->addLayout(valores, 2, 8);
    LigaFaixaValor(ComboFlagV, faixa.E, Edit3);
    g->addWidget(new TLabel(QStringLiteral("Ordenar por"), filtros), 3, 6);
    ComboBox1 = ComboConsulta(filtros, "ComboBox1", {QStringLiteral("Data")});
    g->addWidget(ComboBox1, 3, 7);
    CheckBox1 = CheckConsulta(filtros, "CheckBox1", QStringLiteral("Crescente"), true);
    g->addWidget(CheckBox1, 3, 8);
    g->addWidget(new TLabel(QStringLiteral("Apresentação"), filtros), 4, 6);
    CBApresentacao = ComboConsulta(filtros, "CBApresentacao", {QStringLiteral("teste")});
    g->addWidget(CBApresentacao, 4, 7);
    Coluna()->addWidget(filtros);

    DBGrid2 = GradeConsulta(Cliente(), "DBGrid2", DsPai, {});
    Coluna()->addWidget(DBGrid2, 1);
    BuscaPorTitulo(DBGrid2);

    ToolButton3->OnClick = [this](QObject *) { Selecionar(); };
    tbSair->OnClick = [this](QObject *) { Close(); };
    DefineAjudaEmpresa();
}

TFormVenAcumulada::~TFormVenAcumulada()
{
    // The comparison keeps another instance registered if the global already points to one.
    // Clearing here, ahead of the base destructors, means the global no longer leads to a form
    // that is half destroyed.
    if (FormVenAcumulada == this)
        FormVenAcumulada = nullptr;
}

void TFormVenAcumulada::FormShow(QObject *sender)
{
    TFormConsulta::FormShow(sender);
    // One reading of the clock serves both pickers, so they cannot fall on different days around
    // midnight. The period offered is that single day.
    const QDateTime agora = DataHoraServidor();
    Dti->SetDateTime(agora);
    Dtf->SetDateTime(agora);
    SetCaption(Caption() + QStringLiteral(" - Entrada"));
}

TSQLParametrizado TFormVenAcumulada::MontaSQL() const
{
    TSQLParametrizado s;
    // Parametro returns the text that stands for the value, and this text is spliced into each
    // subquery, so one registered value serves them all.
    const QString d0 = s.Parametro(QStringLiteral("d0"), QDateTime(Dti->Date(), QTime(0, 0)));
    // The upper bound is the day after the last one, compared with "<". For 1 to 31 March it is 1
    // April 00:00, so an invoice of 31 March at 18:00 counts. A last day before the first gives an
    // empty result.
    const QString d1 =
        s.Parametro(QStringLiteral("d1"), QDateTime(Dtf->Date().addDays(1), QTime(0, 0)));
    const QString emp = s.Parametro(QStringLiteral("emp"), Sessao.CodigoEmpresa);
    // Each term rounded to cents before it is summed (the quantities are floating point).
    // The period of a date column: from the first day's 00:00 to the last day's 23:59:59.
    const auto periodo = [&](const char *coluna) {
        // It opens with "and", so it must follow another condition, and its closing space
        // separates it from the "join pvi" that pedidos appends. The conditions sit in the "on" of
        // inner joins, where they filter like a "where"; with an outer join they would stop
        // removing rows.
        return QStringLiteral(" and ") + QLatin1String(coluna) + QStringLiteral(" >= ") + d0 +
               QStringLiteral(" and ") + QLatin1String(coluna) + QStringLiteral(" < ") + d1 +
               QLatin1Char(' ');
    };
    // Items are matched on partner, number, series and company together; with fewer columns, items
    // of another invoice could enter the sum.
    const QString itens = QStringLiteral(" join nfi on nfinfparcod=nfparcod and nfinfnum=nfnum "
                                         "and nfinfserie=nfserie and nfinfempparcod=nfempparcod ");
    // The invoices of an operation kind (valid ones, work copies never), summed per day.
    const auto notas = [&](const char *nome, const char *condicao) {
        // `nome` names both the subquery and its total column, which the final select reads. The
        // nfsta test is left to `condicao`, because the cancelled total wants 'EX' and the others
        // exclude it.
        return QLatin1String(nome) +
               QStringLiteral(" as (select cast(nfdemi as date) as dia, sum(round(nfivt,2)) as ") +
               QLatin1String(nome) +
               QStringLiteral(" from nf join opnf on nfopnfcod=opnfcod and opnfsta<>'C' and ") +
               QLatin1String(condicao) + QStringLiteral(" and nfcod > 0 and nfempparcod = ") + emp +
               periodo("nfdemi") + itens + QStringLiteral("group by 1)");
    };
    // The orders of sale operations in the statuses given, summed per day of entry.
    const auto pedidos = [&](const char *nome, const char *somas, const char *status) {
        // Orders count on the day of pvdlanc and invoices on that of nfdemi. An order entered on
        // Monday and invoiced on Tuesday adds to atendido on Monday and to faturado on Tuesday.
        return QLatin1String(nome) + QStringLiteral(" as (select cast(pvdlanc as date) as dia, ") +
               QLatin1String(somas) +
               QStringLiteral(" from pv join opnf on pvopnfcod=opnfcod and opnftopnfcod='VE' and "
                              "opnfsta<>'C' and pvsta in (") +
               QLatin1String(status) + QStringLiteral(") and pvempparcod = ") + emp +
               periodo("pvdlanc") +
               QStringLiteral("join pvi on pvipvempparcod=pvempparcod and pvipvcod=pvcod "
                              "group by 1)");
    };
    // Two packages of 12 at a cost of 1.50 give a custo of 36.00; sold for 50.00, the lucro is
    // 14.00. Both are rounded separately, so their sum can differ from faturado by a cent or more.
    s.Add(QStringLiteral("with vendas as (select cast(nfdemi as date) as dia, "
                         "sum(round(nfivt,2)) as faturado, "
                         "sum(round(cast(nficre*nfiqtde*nfipuvemult as numeric),2)) as custo, "
                         "sum(round(cast(nfivt-nficre*nfiqtde*nfipuvemult as numeric),2)) as lucro "
                         "from nf join opnf on nfopnfcod=opnfcod and opnftopnfcod='VE' and "
                         "opnfsta<>'C' and nfsta<>'EX' and nfcod > 0 and nfempparcod = ") +
          emp + periodo("nfdemi") + itens + QStringLiteral("group by 1),"));
    // Ordering 10 and serving 8 at 5.00 gives 50.00 - 40.00, a corte of 10.00, and an atendido of
    // 40.00.
    s.Add(pedidos("vendido",
                  "sum(round(cast(pviqtde*pvivvate as "
                  "numeric),2))-sum(round(cast(pviqtdeate*pvivvate as numeric),2)) as corte, "
                  "sum(round(cast(pviqtdeate*pvivvate as numeric),2)) as atendido",
                  "'AA','MP','MT','FN','FT'") +
          QLatin1Char(','));
    // The same sum as atendido over fewer statuses, so it is a part of atendido and must not be
    // added to it.
    s.Add(pedidos("nao_faturado",
                  "sum(round(cast(pviqtdeate*pvivvate as numeric),2)) as nao_faturado",
                  "'AA','MP','MT'") +
          QLatin1Char(','));
    s.Add(notas("bonificado", "opnftopnfcod='BO' and opnfnat='S' and nfsta<>'EX'") +
          QLatin1Char(','));
    s.Add(notas("cancelado", "opnftopnfcod='VE' and nfsta='EX'") + QLatin1Char(','));
    s.Add(notas("devolvido", "opnftopnfcod='DC' and nfsta<>'EX'") + QLatin1Char(','));
    // Every day with some result, once, carrying all of that day's results.
    s.Add(QStringLiteral("dias as (select dia from vendas union select dia from vendido union "
                         "select dia from nao_faturado union select dia from bonificado union "
                         "select dia from cancelado union select dia from devolvido)"));
    // Left joins from dias keep a day that has only returns. Without sales, faturado and lucro
    // show 0, while the other totals stay null. Sorting uses the date dia, since the text demi
    // would put 01/02 before 15/01.
    s.Add(QStringLiteral(
        "select to_char(dia,'dd/mm/yyyy') as demi, atendido, nao_faturado, "
        "coalesce(faturado,0) as faturado, custo, coalesce(lucro,0) as lucro, bonificado, "
        "cancelado, devolvido, corte from dias left join vendas using (dia) left join vendido "
        "using (dia) left join nao_faturado using (dia) left join bonificado using (dia) left "
        "join cancelado using (dia) left join devolvido using (dia) order by dia"));
    return s;
}

void TFormVenAcumulada::Selecionar()
{
    AbreSelecao(*QueryPai, MontaSQL());
}
