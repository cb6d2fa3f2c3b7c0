/*
 * Lists the clients of one sales area, or of every area when the field is blank, on paper or to a
 * file. Both buttons build an SQL statement with the area as a parameter and open it, but each has
 * its own statement and query: printing uses QAVCli and a registered layout, exporting a local
 * query handed to ExportaParaArquivo. RegistrarProjetoCarteira has to run before the first print,
 * because the print refers to the layout by name.
 */
#include "crm/carteira/FrmExportCart.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/Exportacao.h"
#include "core/system/UtilSistema.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TBandReport.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>

#include <memory>

QPointer<TFrmExportCart> FrmExportCart;

// Key shared by the registration and the print; both must use the same text.
const QString ProjetoCarteira = QStringLiteral("Carteira.RAV");

namespace {

// " and cli_av_codigo = :av" when an area is given.
QString CondicaoArea(const QString &area, TSQLParametrizado &sql)
{
    // Blanks alone count as no area, and then no parameter is registered either.
    if (area.trimmed().isEmpty())
        return QString();
    // The piece ends in "and " because both statements insert it right after "on ", before
    // cliparcod=parcod. The join is an inner one, so the condition restricts the clients just as a
    // "where" would. The code itself goes into the parameter, not into the text.
    return QStringLiteral("cli_av_codigo = %1 and ")
        .arg(sql.Parametro(QStringLiteral("av"), CodigoFiltroConsulta(area)));
}

// Aliases from MontaSQLLista, in the order of the report's columns: the two lists pair up by
// position, so a column added to one needs its partner in the other.
const QStringList CamposLista{QStringLiteral("codigo"),   QStringLiteral("nome"),
                              QStringLiteral("telefone"), QStringLiteral("cidade"),
                              QStringLiteral("uf"),       QStringLiteral("cabecas_gado"),
                              QStringLiteral("vendedor")};

} // namespace

void RegistrarProjetoCarteira()
{
    // The lambda draws nothing at registration; it needs the canvas and the parameters of an
    // actual print.
    TDMImpressao::RegistrarProjetoRave(ProjetoCarteira, [](TReportCanvas &canvas,
                                                           const TParametrosRave &p) {
        canvas.SetFont(QStringLiteral("Arial"), 7);
        TBandReport relatorio(canvas);
        // The numbers are left edge and width: "Nome" starts at 2.9 and takes 5.6, ending at 8.5,
        // just before "Telefone" at 8.6. The last column ends at 20.0, so widening one means
        // moving those after it.
        relatorio.Columns = {{QStringLiteral("Código"), 1, 1.6, TTextAlign::Right},
                             {QStringLiteral("Nome"), 2.9, 5.6},
                             {QStringLiteral("Telefone"), 8.6, 2.2},
                             {QStringLiteral("Cidade"), 10.9, 3.2},
                             {QStringLiteral("UF"), 14.2, 0.6},
                             {QStringLiteral("Cab.Gado"), 14.8, 1.3, TTextAlign::Right},
                             {QStringLiteral("Vendedor"), 16.3, 3.7}};
        // The dataset name must match the one ToolButton1Click passes.
        relatorio.NextRow = LinhasDataSetRave(p.DataSet(QStringLiteral("RvQAVCli")), CamposLista);
        MolduraProjetoPlano(relatorio, p, QStringLiteral("CARTEIRA DE CLIENTES"));
        ResumoQtdeClientesPlano(relatorio, p);
        relatorio.Execute();
    });
}

TFrmExportCart::TFrmExportCart(QWidget *parent)
    : TFormRelPlano(parent, QStringLiteral("FrmExportCart"), QStringLiteral("Exportar a Carteira"),
                    true)
{
    resize(560, 160);
    // A second name for the base's query, not a second query: whatever is done to QAVCli happens
    // to QCli.
    QAVCli = QCli;
    QAVCli->setObjectName(QStringLiteral("QAVCli"));
    TLayoutFiltros l(GroupBox1, Grade());
    l.Codigo(0, 0, "Área de Venda", "EditAV", EditAV, "EditAVDes", EditAVDes, "bbAV", bbAV);
    BotaoImprimir->OnClick = {this, &TFrmExportCart::ToolButton1Click};
    BotaoExportar->OnClick = {this, &TFrmExportCart::tbExportarClick};
    OnCreate = {this, &TFrmExportCart::FormCreate};
    OnDestroy = {this, &TFrmExportCart::FormDestroy};
}

TFrmExportCart::~TFrmExportCart() = default;

void TFrmExportCart::FormCreate(QObject *)
{
    TCriadorLookup::Create(EditAV, {EditAVDes}, bbAV, [](QObject *, int tipo, QString &sql) {
        // Kind 1 fetches the description of a typed code; otherwise :0 is a pattern on the
        // description and the result is the list to choose from.
        sql = tipo == 1 ? QStringLiteral("select av_descricao from area_venda where av_codigo =:0")
                        : QStringLiteral("select av_codigo,av_descricao from area_venda where "
                                         "av_descricao like :0 order by av_descricao");
    })->Ativar();
}

void TFrmExportCart::FormDestroy(QObject *)
{
    // The destructor is defaulted, so the global is released here, and just when it still points
    // to this form.
    if (FrmExportCart == this)
        FrmExportCart = nullptr;
}

// The lateral subquery takes each client's newest "VE" invoice with nature "S" that is not "EX".
// Visits are reduced to the highest visitas_cod having a completion date: with 10 and 15 dated and
// 18 undated, 15 is used. These are left joins, so a client without sales or visits stays in the
// file with those columns null.
void TFrmExportCart::MontaSQLExportacao(const QString &area, TSQLParametrizado &sql)
{
    // Has to precede the Add below, whose argument already registers the area parameter in this
    // same object through CondicaoArea.
    sql.Limpa();
    sql.Add(
        QStringLiteral(
            "select parcod as codigo,pardes as nome,parfone as telefone,parcel as celular,"
            "coalesce(mundes,'') as cidade,coalesce(munufsigla,'') as UF,cli_cabecas_gado as "
            "cabecas_gado,cli_av_codigo as area_venda, (select av_descricao from area_venda where "
            "av_codigo=cli_av_codigo) as Descricao,Cast(u.nfdemi as date) as Dt_Ultima_Compra,"
            "u.nfvc as Valor_Ultima_Compra,Cast(visitas_data_realizacao as date) as DTUltimaVisita "
            "from cli join par on ") +
        CondicaoArea(area, sql) +
        QStringLiteral(
            "cliparcod=parcod left join mun on parmuncod=muncod "
            "left join lateral (select nfdemi,nfvc from nf join opnf on nfopnfcod=opnfcod and "
            "opnftopnfcod='VE' and opnfnat='S' where nfparcod=cliparcod and nfsta<>'EX' order "
            "by nfdemi desc limit 1) as u on true "
            "left join (select visitas_cliparcod,max(visitas_cod) as mvisit from visitas where "
            "visitas_data_realizacao is not null group by visitas_cliparcod) as v on "
            "v.visitas_cliparcod=cliparcod left join visitas on visitas_cod=mvisit "
            "order by nome"));
}

// The seller's name comes from par as well, so it is read in a subselect of its own; a client
// without a seller stays in the list with a null name.
void TFrmExportCart::MontaSQLLista(const QString &area, TSQLParametrizado &sql)
{
    sql.Limpa();
    sql.Add(QStringLiteral(
                "select parcod as codigo,pardes as nome,parfone as telefone,coalesce(mundes,'') "
                "as cidade,coalesce(munufsigla,'') as UF,cli_cabecas_gado as cabecas_gado,"
                "cli_av_codigo as area_venda, Cast((select pardes from par where parcod = "
                "clircaparcod) as varchar(254)) as vendedor from cli join par on ") +
            CondicaoArea(area, sql) +
            QStringLiteral("cliparcod=parcod left join mun on parmuncod=muncod order by nome"));
}

void TFrmExportCart::tbExportarClick(QObject *)
{
    TSQLParametrizado sql;
    MontaSQLExportacao(EditAV->Text(), sql);
    // A local query leaves the rows of QAVCli untouched and is gone when the method ends.
    TQuery consulta(&dbvux());
    consulta.SQL().SetText(sql.Texto());
    // The values follow the text, since they belong to the parameters named in it, and must be in
    // place before Open.
    sql.AtribuiParametros(consulta);
    consulta.Open();
    // The success only when a file was written (not for an empty list, "Sair" or a failure).
    if (ExportaParaArquivo(consulta, PastaDesktop() + QStringLiteral("/Carteira")))
        MostraMensagem(
            QStringLiteral("Exportação concluída. Arquivo Carteira.txt gerado no Desktop"),
            MENS_INFORMACAO);
}

void TFrmExportCart::ToolButton1Click(QObject *)
{
    TSQLParametrizado sql;
    MontaSQLLista(EditAV->Text(), sql);
    // The query stays open after a print, so it is closed before its statement is replaced.
    QAVCli->Close();
    QAVCli->SQL().SetText(sql.Texto());
    sql.AtribuiParametros(*QAVCli);
    QAVCli->Open();
    // Guard that puts the query back on its first row on leaving the method, also through the
    // early return or an exception. Being declared before impressao, it is destroyed after it,
    // when the report is done with the rows.
    struct TPrimeira
    {
        TQuery *q;
        ~TPrimeira()
        {
            if (q->Active())
                q->First();
        }
    } primeira{QAVCli};
    if (QAVCli->IsEmpty()) {
        MostraMensagem(QStringLiteral("Nestas condições não há o que ser impresso."),
                       MENS_INFORMACAO);
        return;
    }
    TDMImpressao impressao;
    // Names and values pair up by position: "Data" gets the date text and "QtdeClientes" the row
    // count, so 42 rows give "42".
    impressao.ExecutarProjetoRave(
        ProjetoCarteira, {QStringLiteral("Data"), QStringLiteral("QtdeClientes")},
        {DataExtensoEmpresaRave(), QString::number(QAVCli->RecordCount())},
        {{QStringLiteral("RvQAVCli"), QAVCli}});
}
