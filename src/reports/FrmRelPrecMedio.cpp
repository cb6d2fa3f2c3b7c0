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
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"

#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFrmRelPrecMedio> FrmRelPrecMedio;

namespace {

const QString ProjetoPrecoMedio = QStringLiteral("PrecoMedio.RAV");
const QString ConexaoPrecoMedio = QStringLiteral("RvQueryPrecMedio");

// The sums of a selection; the average is empty where the quantities sum to zero.
const char *const SomasPrecoMedio =
    "sum(nfiqtde) as qtde,sum(nfivt) as valor,(sum(nfivt)/nullif(sum(nfiqtde),0)) as media";

} // namespace

TFrmRelPrecMedio::TFrmRelPrecMedio(QWidget *parent)
    : TFormConsulta(parent, QStringLiteral("FrmRelPrecMedio"),
                    QStringLiteral("Relatório de Preço Médio"), 1000, 680)
{
    QRelEst = ConsultaSomenteLeitura(this, "QRelEst");
    DSRelEst = FonteConsulta(this, QRelEst, "DSRelEst");
    QRelEst->AfterOpen = [](TDataSet &d) {
        for (const char *nome : {"valor", "media"})
            if (TField *f = d.FindField(QLatin1String(nome)))
                f->SetDisplayFormat(QStringLiteral("#,##0.00"));
    };
    FechaAoSair({QRelEst});

    BarraConsulta({{&ToolButton1, "ToolButton1", "&Selecionar"},
                   {&ToolButton4, "ToolButton4", "Exportar"},
                   {&tbImprimir, "tbImprimir", "&Imprimir"},
                   {&tbAjuda, "tbAjuda", "A&juda"},
                   {&tbSair, "tbSair", "&Sair"}});
    tbSelecionar = ToolButton1;

    auto *filtros = new QWidget(Cliente());
    filtros->setObjectName(QStringLiteral("PanelFiltros"));
    auto *g = new QGridLayout(filtros);
    g->setContentsMargins(4, 4, 4, 4);
    Filtros = std::make_unique<TFiltrosPrecoMedio>(filtros, g, 0);
    // The period and the order beside the product filters.
    auto *data = new TGroupBox(QStringLiteral("Data"), filtros);
    data->SetName(QStringLiteral("gbData"));
    auto *hd = new QHBoxLayout(data);
    DTP1Qui = new TDateTimePicker(data);
    DTP1Qui->SetName(QStringLiteral("DTP1Qui"));
    DTP2Qui = new TDateTimePicker(data);
    DTP2Qui->SetName(QStringLiteral("DTP2Qui"));
    hd->addWidget(DTP1Qui);
    hd->addWidget(new TLabel(QStringLiteral("a"), data));
    hd->addWidget(DTP2Qui);
    g->addWidget(data, 0, 7, 1, 2);
    g->addWidget(new TLabel(QStringLiteral("Ordenar por:"), filtros), 1, 7);
    ComboOrdem = ComboConsulta(filtros, "ComboOrdem",
                               {QStringLiteral("Codigo"), QStringLiteral("Descrição"),
                                QStringLiteral("Operação"), QStringLiteral("tipo de Operação"),
                                QStringLiteral("Qtde"), QStringLiteral("Valor"),
                                QStringLiteral("Média")});
    g->addWidget(ComboOrdem, 1, 8);
    CheckBox1 = CheckConsulta(filtros, "CheckBox1", QStringLiteral("Crescente"), true);
    g->addWidget(CheckBox1, 2, 8);
    g->setColumnStretch(3, 1);
    Coluna()->addWidget(filtros);

    DBGrid1 = GradeConsulta(Cliente(), "DBGrid1", DSRelEst,
                            {{"nfipprocod", "Produto"},
                             {"prodes", "Descrição", 300},
                             {"nfopnfcod", "Operação NF", 101},
                             {"opnfdes", ".", 240},
                             {"opnftopnfcod", "tipo"},
                             {"qtde", "Qtde"},
                             {"valor", "Valor"},
                             {"media", "Média(Valor/Qtde)"}});
    Coluna()->addWidget(DBGrid1, 1);
    Panel1 = new TPanel(Cliente());
    Panel1->SetName(QStringLiteral("Panel1"));
    Panel1->setMinimumHeight(28);
    QFont negrito = Panel1->font();
    negrito.setBold(true);
    Panel1->setFont(negrito);
    Coluna()->addWidget(Panel1);

    ToolButton1->OnClick = [this](QObject *) { Selecionar(); };
    ToolButton4->OnClick = [this](QObject *) { Exportar(); };
    tbImprimir->OnClick = [this](QObject *) { Imprimir(); };
    tbAjuda->OnClick = [this](QObject *) { AbreAjuda(HelpContext()); };
    tbSair->OnClick = [this](QObject *) { Close(); };

    const QDateTime agora = DataHoraServidor();
    DTP1Qui->SetDateTime(agora);
    DTP2Qui->SetDateTime(agora);
}

TFrmRelPrecMedio::~TFrmRelPrecMedio()
{
    if (FrmRelPrecMedio == this)
        FrmRelPrecMedio = nullptr;
}

TSQLParametrizado TFrmRelPrecMedio::MontaSQL(bool totais) const
{
    TSQLParametrizado s;
    s.Add(totais ? QStringLiteral("select ") + QLatin1String(SomasPrecoMedio)
                 : QStringLiteral("select nfopnfcod,opnfdes,opnftopnfcod,nfipprocod,") +
                       QLatin1String(SomasPrecoMedio) +
                       QStringLiteral(",cast(segdes||' '||marcasdes||' '||ssegdes as "
                                      "varchar(254)) as prodes"));
    // The issue day whole (nfdemi keeps the time); work copies are no invoices.
    s.Add(QStringLiteral("from nf join opnf on opnfcod = nfopnfcod join nfi on nfdemi >= ") +
          s.Parametro(QStringLiteral("dti"), QDateTime(DTP1Qui->Date(), QTime(0, 0))) +
          QStringLiteral(" and nfdemi < ") +
          s.Parametro(QStringLiteral("dtf"), QDateTime(DTP2Qui->Date().addDays(1), QTime(0, 0))) +
          QStringLiteral(" and nfcod > 0 and nfinfnum = nfnum and nfinfserie = nfserie and "
                         "nfinfempparcod = nfempparcod and nfinfparcod = nfparcod "));
    // Each item once: the product's sellable packaging as a condition, or the one chosen joined.
    const QString embalagem = Filtros->Embalagem(s);
    s.Add(QStringLiteral("join pro on procod = nfipprocod ") + Filtros->Fornecedores(s) +
          Filtros->Produto(s) +
          (embalagem.isEmpty() ? QStringLiteral(" and exists (select 1 from uve where "
                                                "uveestprocod = procod and uvecom='S') ")
                               : QString()));
    if (!embalagem.isEmpty())
        s.Add(QStringLiteral("join uve on procod=uveestprocod and uvecom='S' ") + embalagem);
    s.Add(Filtros->Arvore(s, QStringLiteral("join sseg on prossegcod=ssegcod ")));
    if (!totais) {
        static const char *const ordens[] = {"nfipprocod", "prodes", "nfopnfcod", "opnftopnfcod",
                                             "qtde",       "valor",  "media"};
        const int i = qBound(0, ComboOrdem->ItemIndex(), 6);
        // The description's pieces: "prodes" alone would name the product's own column here.
        s.Add(QStringLiteral("group by nfipprocod,segdes,marcasdes,ssegdes,nfopnfcod,opnfdes,"
                             "opnftopnfcod "));
        s.Add(QStringLiteral(" order by ") + QLatin1String(ordens[i]) + QLatin1Char(' ') +
              (CheckBox1->Checked() ? QString() : QStringLiteral(" desc")));
    }
    return s;
}

void TFrmRelPrecMedio::Selecionar()
{
    const TSQLParametrizado sql = MontaSQL(false);
    const TSQLParametrizado somas = MontaSQL(true);
    AbreSelecao(*QRelEst, sql);
    const auto q = TotaisSelecao(somas.Texto(), somas);
    // Nothing selected: zeros; quantities summing to zero: no average.
    const bool vazia = q->Fields(0).IsNull();
    for (int i = 0; i < 3; ++i) {
        const TField &f = q->Fields(i);
        Totais[i] = vazia || (f.IsNull() && i < 2) ? Variant(0.0) : f.AsVariant();
    }
    Panel1->SetCaption(TextoTotais(Totais));
}

QString TFrmRelPrecMedio::TextoTotais(const Variant totais[3])
{
    const auto valor = [](const Variant &v) {
        return v.IsNull() ? QString() : FormatFloat(QStringLiteral("#,##0.00"), v.AsFloat());
    };
    return QStringLiteral("Totais             Qtde: ") + FloatToStr(totais[0].AsFloat()) +
           QStringLiteral("             Valor: ") + valor(totais[1]) +
           QStringLiteral("             Média: ") + valor(totais[2]);
}

void TFrmRelPrecMedio::Imprimir()
{
    tbImprimir->SetEnabled(false);
    Application().ProcessMessages();
    try {
        if (!QRelEst->Active() || QRelEst->IsEmpty()) {
            MostraMensagem(QStringLiteral("Nestas condições não há o que ser impresso."),
                           MENS_INFORMACAO);
        } else {
            const auto formato = [](const Variant &v, const char *mascara) {
                return v.IsNull() ? QString()
                                  : FormatFloat(QLatin1String(mascara), v.AsFloat());
            };
            DMImpressao->ExecutarProjetoRave(
                ProjetoPrecoMedio,
                {QStringLiteral("Data"), QStringLiteral("qtde"), QStringLiteral("valor"),
                 QStringLiteral("media")},
                {DataExtensoEmpresaRave(), formato(Totais[0], "#,##0"),
                 formato(Totais[1], "#,##0.00"), formato(Totais[2], "#,##0.00")},
                {{ConexaoPrecoMedio, QRelEst}});
        }
    } catch (...) {
        tbImprimir->SetEnabled(true);
        throw;
    }
    tbImprimir->SetEnabled(true);
}

void TFrmRelPrecMedio::Exportar()
{
    ExportaSelecao(QRelEst, ArquivoNaAreaDeTrabalho(QStringLiteral("PreçoMedio ")));
}

void RegistrarProjetoPrecoMedio()
{
    TDMImpressao::RegistrarProjetoRave(ProjetoPrecoMedio, [](TReportCanvas &canvas,
                                                             const TParametrosRave &p) {
        canvas.SetFont(QStringLiteral("Arial"), 8);
        TBandReport relatorio(canvas);
        relatorio.Top = 1;
        relatorio.Bottom = 28.7;
        relatorio.Columns = {{QStringLiteral("Produto"), 1, 1.4, TTextAlign::Right},
                             {QStringLiteral("Descrição"), 2.6, 6.6},
                             {QStringLiteral("Operação"), 9.3, 4.2},
                             {QStringLiteral("Tipo"), 13.6, 0.8},
                             {QStringLiteral("Qtde"), 14.5, 1.6, TTextAlign::Right},
                             {QStringLiteral("Valor"), 16.2, 2, TTextAlign::Right},
                             {QStringLiteral("Média"), 18.3, 1.7, TTextAlign::Right}};
        relatorio.NextRow = [linhas = LinhasDataSetRave(
                                 p.DataSet(ConexaoPrecoMedio),
                                 {QStringLiteral("nfipprocod"), QStringLiteral("prodes"),
                                  QStringLiteral("nfopnfcod"), QStringLiteral("opnfdes"),
                                  QStringLiteral("opnftopnfcod"), QStringLiteral("qtde"),
                                  QStringLiteral("valor"), QStringLiteral("media")})](
                                QStringList &celulas) {
            if (!linhas(celulas))
                return false;
            // The operation's code and name in one column.
            celulas[2] = celulas[2] + QLatin1Char(' ') + celulas.takeAt(3);
            return true;
        };
        relatorio.PageHeader = [&p](TReportCanvas &c, double &y) {
            CabecalhoEmpresaRave(c, p, y, QStringLiteral("RELATÓRIO DE PREÇO MÉDIO"));
            y += 0.6;
        };
        relatorio.SummaryHeight = 1.2;
        relatorio.Summary = [&p](TReportCanvas &c, double &y) {
            y += 0.2;
            c.Line(1, y, 20, y);
            y += 0.2;
            c.SetFont(QStringLiteral("Arial"), 8, true);
            c.PrintLeft(1, y, QStringLiteral("Totais"));
            c.PrintRight(16.1, y, p.Parametro(QStringLiteral("qtde")));
            c.PrintRight(18.2, y, p.Parametro(QStringLiteral("valor")));
            c.PrintRight(20, y, p.Parametro(QStringLiteral("media")));
            y += 0.5;
        };
        relatorio.Execute();
    });
}
