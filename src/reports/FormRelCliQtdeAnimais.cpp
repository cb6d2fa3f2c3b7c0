/*
 * Selects clients by code and herd size and prints each with its last sale invoice, the items of
 * that invoice and its total sold. The print button runs SelecionaClientes, which fills QCli, and
 * hands QCli and QPro to the layout registered under ProjetoCliQtdeAnimais. QPro is a detail of
 * QCli: the after-scroll handler reopens it for the current client, so the layout gets the right
 * items only while it walks QCli with that handler connected.
 */
#include "reports/FormRelCliQtdeAnimais.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/FiltrosConsulta.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/DMImpressao.h"
#include "core/validation/Documentos.h"
#include "core/validation/ValidacoesTela.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TBandReport.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>

QPointer<TFrmRelCliQtdeAnimais> FrmRelCliQtdeAnimais;

const QString ProjetoCliQtdeAnimais = QStringLiteral("CliQtdeAnimais.RAV");

namespace {

// Sale invoices that count: sale operation, not cancelled, no work copy.
const QString NotaVendaRebanho = QStringLiteral(
    "nfsta <> 'EX' and nfcod > 0 and exists (select 1 from opnf where opnfcod = nfopnfcod and "
    "opnftopnfcod = 'VE')");

// The layout reads these fields by position, so the order is fixed: 0 is pardes, 10
// cli_cabecas_gado, 11 vc and 14 nfdemi. A field put in the middle shifts every index after it in
// DrawRow.
const QStringList CamposClienteRebanho{
    "pardes",           "parcnpjcpf", "parrua",  "parbai",  "parcep",
    "mundes",           "munufsigla", "parfone", "parfax",  "clicontato",
    "cli_cabecas_gado", "vc",         "nfnum",   "nfserie", "nfdemi"};
// Same order as the report's four columns: Código, Produto, Qtde, Valor.
const QStringList CamposItemUltimaNota{"nfipprocod", "prodes", "nfiqtde", "nfivt"};

} // namespace

void RegistrarProjetoCliQtdeAnimais()
{
    TDMImpressao::RegistrarProjetoRave(
        ProjetoCliQtdeAnimais, [](TReportCanvas &canvas, const TParametrosRave &p) {
            canvas.SetFont(QStringLiteral("Arial"), 7);
            // The two dataset names must match those ToolButton1Click passes.
            TDataSet *cli = p.DataSet(QStringLiteral("RvCli"));
            TDataSet *itens = p.DataSet(QStringLiteral("RvQPro"));
            TBandReport relatorio(canvas);
            relatorio.Columns = {{QStringLiteral("Código"), 1.5, 1.5, TTextAlign::Right},
                                 {QStringLiteral("Produto"), 3.3, 9},
                                 {QStringLiteral("Qtde"), 12.5, 2.5, TTextAlign::Right},
                                 {QStringLiteral("Valor"), 15.2, 2.8, TTextAlign::Right}};
            // Each client on three lines (marked "C1".."C3" before its cells), then the items of
            // its last invoice.
            const auto linhaCli = LinhasDataSetRave(cli, CamposClienteRebanho);
            // Empty until the first client is read, hence the test before it is called. NextRow
            // keeps this reader and the pending lines by reference, which holds because Execute
            // runs before this function returns.
            std::function<bool(QStringList &)> linhaItem;
            QList<QStringList> pendentes;
            // Gives one row per call: first the waiting client lines, then the items, then the
            // next client. A client with two items yields C1, C2, C3, item, item, that is five
            // rows, and the report ends when no client is left.
            relatorio.NextRow = [&](QStringList &celulas) {
                if (!pendentes.isEmpty()) {
                    celulas = pendentes.takeFirst();
                    return true;
                }
                if (linhaItem && linhaItem(celulas))
                    return true;
                if (!linhaCli(celulas))
                    return false;
                // Both copies are taken before "C1" is put in front of the cells; done afterwards,
                // they would carry two marks and all their fields would be one place off.
                for (const char *m : {"C2", "C3"})
                    pendentes << (QStringList{QLatin1String(m)} + celulas);
                celulas.prepend(QStringLiteral("C1"));
                // A new reader for each client, since QPro is reopened with other items when QCli
                // moves.
                linhaItem = LinhasDataSetRave(itens, CamposItemUltimaNota);
                return true;
            };
            // Draws the marked client lines and returns false for item rows, which are left to the
            // columns. The mark is told by its first letter, so the first cell of an item,
            // nfipprocod, must not begin with "C".
            relatorio.DrawRow = [](TReportCanvas &c, const QStringList &l, double y) {
                const QString marca = l.value(0);
                if (!marca.startsWith(u'C'))
                    return false;
                // Skips the mark, so the indexes are those of CamposClienteRebanho: v(0) reads
                // cell 1, pardes.
                const auto v = [&l](int i) { return l.value(i + 1); };
                if (marca == QStringLiteral("C1")) {
                    c.SetBold(true);
                    c.PrintLeft(1, y, v(0));
                    c.PrintLeft(11, y, FormataCPFCNPJ(v(1)));
                    c.SetBold(false);
                    c.PrintLeft(14.5, y, QStringLiteral("Cabeças: ") + v(10));
                    c.PrintRight(20, y, QStringLiteral("Total: ") + v(11));
                } else if (marca == QStringLiteral("C2")) {
                    c.PrintLeft(1, y, EnderecoProjetoPlano(v(2), v(3), v(4), v(5), v(6)));
                } else {
                    c.PrintLeft(1, y,
                                QStringLiteral("Fone: ") + v(7) + QStringLiteral("  Fax: ") + v(8) +
                                    QStringLiteral("  Contato: ") + v(9) +
                                    QStringLiteral("  Última nota: ") + v(12) +
                                    QStringLiteral("/") + v(13) + QStringLiteral(" de ") + v(14));
                }
                return true;
            };
            MolduraProjetoPlano(relatorio, p, QStringLiteral("CLIENTES X QTDE DE ANIMAIS"));
            ResumoQtdeClientesPlano(relatorio, p);
            relatorio.Execute();
        });
}

TFrmRelCliQtdeAnimais::TFrmRelCliQtdeAnimais(QWidget *parent)
    : TFormRelPlano(parent, QStringLiteral("FrmRelCliQtdeAnimais"),
                    QStringLiteral("Relatório Clientes X Produto."), false)
{
    resize(600, 220);
    BotaoImprimir->OnClick = {this, &TFrmRelCliQtdeAnimais::ToolButton1Click};
    TLayoutFiltros l(GroupBox1, Grade());
    // The position of each text picks the operator in SelecionaClientes; change both lists
    // together.
    ComboFlagV = l.Combo(0, 0, "ComboFlagV", "",
                         {QStringLiteral("Superior a :"), QStringLiteral("Inferior a   :"),
                          QStringLiteral("Igual a :")});
    ComboFlagV->SetItemIndex(0);
    EditQtdeAnimais = l.Edit(0, 2, "EditQtdeAnimais", "Qtde de Animais");
    l.Codigo(1, 0, "Cliente", "EditCli", EditCli, "EditCliDes", EditCliDes, "bbCli", bbCli);

    // The four parameters are filled by position in QCliAfterScroll. Here prodes is segdes and
    // ssegdes joined by a space, looked up through the item's product.
    QPro->SQL().SetText(QStringLiteral(
        "select nfi.*, cast((select segdes||' '||ssegdes from seg join pro on procod = "
        "nfipprocod and segcod = prosegcod join sseg on ssegcod = prossegcod) as varchar(254)) "
        "as prodes from nfi where nfinfnum = :0 and nfinfserie = :1 and nfinfparcod = :2 and "
        "nfinfempparcod = :3 order by nfiseq"));
    QCli->AfterScroll = {this, &TFrmRelCliQtdeAnimais::QCliAfterScroll};
    lookupCli_ =
        TCriadorLookup::Create(EditCli, {EditCliDes}, bbCli, [](QObject *, int tipo, QString &sql) {
            sql = SQLClienteAtivo(tipo);
        });
    OnDestroy = {this, &TFrmRelCliQtdeAnimais::FormDestroy};
}

void TFrmRelCliQtdeAnimais::FormDestroy(QObject *)
{
    if (FrmRelCliQtdeAnimais == this)
        FrmRelCliQtdeAnimais = nullptr;
}

// Each condition ends in " and " because it goes into the join clause just before "nfparcod =
// cliparcod", which closes it whether there are none, one or two. The joins there are inner, so
// the conditions filter as a where clause would.
void TFrmRelCliQtdeAnimais::SelecionaClientes()
{
    TSQLParametrizado f;
    QString condicoes;
    if (!EditCli->Text().trimmed().isEmpty())
        condicoes += QStringLiteral("nfparcod = ") +
                     f.Parametro(QStringLiteral("cli"), CodigoFiltroConsulta(EditCli->Text())) +
                     QStringLiteral(" and ");
    if (!EditQtdeAnimais->Text().trimmed().isEmpty()) {
        static const char *const operadores[] = {">", "<", "="};
        // With nothing selected the index is -1, which becomes 0 and compares with ">". "Inferior
        // a" with 500 typed gives "cli_cabecas_gado <" and 500 as the bound value.
        const int item = qBound(0, ComboFlagV->ItemIndex(), 2);
        condicoes += QStringLiteral("cli_cabecas_gado ") + QLatin1String(operadores[item]) +
                     QLatin1Char(' ') +
                     f.Parametro(QStringLiteral("gado"),
                                 StrToFloatDef(EditQtdeAnimais->Text().trimmed(), 0)) +
                     QStringLiteral(" and ");
    }
    QCli->Close();
    // The inner query n finds each client's highest invoice number, and joining nf again recovers
    // its series, company and date. The sum v covers all valid sales of the client, with no
    // period. Clients without such a sale drop out, while the left join keeps those without a
    // municipality. The conditions are added after arg has run, so it can't alter them.
    QCli->SQL().SetText(
        QStringLiteral(
            "select parcnpjcpf, pardes, parfan, parrua, parbai, parfone, parfax, clicontato, "
            "parcep, mundes, munufsigla, cli_cabecas_gado, nfnum, nfserie, nfparcod, "
            "nfempparcod, cast(nfdemi as date) as nfdemi, vc from cli join (select nfnum, "
            "nfserie, nfparcod, nfempparcod, nfdemi from nf join (select nfparcod as p, "
            "max(nfnum) as num from nf where %1 group by nfparcod) as n on num = nfnum and p = "
            "nfparcod where %1) as clinota on ")
            .arg(NotaVendaRebanho) +
        condicoes +
        QStringLiteral("nfparcod = cliparcod join (select nfparcod as c, sum(nfvc) as vc from nf "
                       "where %1 group by nfparcod) as v on c = cliparcod join par on cliparcod "
                       "= parcod left join mun on parmuncod = muncod order by pardes, "
                       "nfparcod, nfempparcod, nfserie")
            .arg(NotaVendaRebanho));
    f.AtribuiParametros(*QCli);
    AbreTabela(*QCli);
    QCli->FieldByName(QStringLiteral("vc")).SetDisplayFormat(QStringLiteral("#,##0.00"));
    QCli->FieldByName(QStringLiteral("cli_cabecas_gado")).SetDisplayFormat(QStringLiteral("#,##0"));
    // Going to the end and back reads the whole result, so that RecordCount is the full number of
    // clients, and leaves the cursor on the first one with its items open.
    QCli->Last();
    QCli->First();
}

void TFrmRelCliQtdeAnimais::QCliAfterScroll(TDataSet &d)
{
    // Without a client there are no key values to bind, so QPro is left as it was.
    if (d.IsEmpty())
        return;
    AplicaMascaraCPFCNPJ(d.FieldByName(QStringLiteral("parcnpjcpf")));
    QPro->Close();
    // In the order of :0 to :3: number, series, client, company. All four are needed, as the same
    // number may exist in another series or company.
    QPro->Params().SetValues(
        VarArrayOf({d.FieldByName(QStringLiteral("nfnum")).AsInteger(),
                    d.FieldByName(QStringLiteral("nfserie")).AsString(),
                    d.FieldByName(QStringLiteral("nfparcod")).AsInteger(),
                    d.FieldByName(QStringLiteral("nfempparcod")).AsInteger()}));
    AbreTabela(*QPro);
    for (const char *c : {"nfiqtde", "nfivt"})
        QPro->FieldByName(QLatin1String(c)).SetDisplayFormat(QStringLiteral("#,##0.00"));
}

void TFrmRelCliQtdeAnimais::ToolButton1Click(QObject *)
{
    // Selects again at each click, so the print follows the filters as they stand now.
    SelecionaClientes();
    if (QCli->IsEmpty()) {
        MostraMensagem(QStringLiteral("Nestas condições não há o que ser impresso."),
                       MENS_INFORMACAO);
        return;
    }
    TDMImpressao impressao;
    // Names and values are paired by position: "Data" takes the date text, "QtdeClientes" the row
    // count.
    impressao.ExecutarProjetoRave(
        ProjetoCliQtdeAnimais, {QStringLiteral("Data"), QStringLiteral("QtdeClientes")},
        {DataExtensoEmpresaRave(), QString::number(QCli->RecordCount())},
        {{QStringLiteral("RvCli"), QCli}, {QStringLiteral("RvQPro"), QPro}});
}
