/*
 * Prints the invoiced orders of the chosen periods with their total. The print button drives it
 * all: SQLPedidos builds the statement and its values from the filter controls, QueryPed runs it,
 * and Desenha walks the open query to draw the pages inside the OnPrint callback. QueryPed is the
 * state shared by these steps and must stay open, on the same rows, until the report has been
 * executed.
 */
#include "salesforce/FrmRelMetaFat.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/FiltrosConsulta.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/DMImpressao.h"
#include "core/text/ValoresSQL.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TRvSystem.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"

QPointer<TFrmRelMetaFat> FrmRelMetaFat;

TFrmRelMetaFat::TFrmRelMetaFat(QWidget *parent)
    : TFormRelPlano(parent, QStringLiteral("FrmRelMetaFat"),
                    QStringLiteral("Relatório Meta de Faturamento."), true)
{
    resize(620, 240);
    BotaoExportar->setVisible(false);
    BotaoImprimir->OnClick = {this, &TFrmRelMetaFat::ToolButton1Click};
    TLayoutFiltros l(GroupBox1, Grade());
    DTPVendaIni = l.Data(0, 0, "DTPVendaIni", "Período de Venda");
    DTPVendaFim = l.Data(0, 2, "DTPVendaFim", "a");
    CheckQualquerDataVenda = l.Check(0, 4, "CheckQualquerDataVenda", "Qualquer Data");
    DTPFatIni = l.Data(1, 0, "DTPFatIni", " de Faturamento");
    DTPFatFim = l.Data(1, 2, "DTPFatFim", "a");
    CheckQualquerDataFat = l.Check(1, 4, "CheckQualquerDataFat", "Qualquer Data");
    l.Codigo(2, 0, "Vendedor", "EditRCACod", EditRCACod, "EditRCADes", EditRCADes, "bbRCA", bbRCA);
    EditRCADes->SetReadOnly(true);
    // The item positions are the indexes of the table ordens in SQLPedidos, so both lists must
    // change together: item 4, "Cliente", selects "order by clipar.pardes".
    CBOrdem = l.Combo(3, 0, "CBOrdem", "Ordenar por:",
                      {QStringLiteral("Nenhum"), QStringLiteral("Data de Confirmação"),
                       QStringLiteral("Data de Aprovação"), QStringLiteral("Data de Faturamento"),
                       QStringLiteral("Cliente"), QStringLiteral("Valor"),
                       QStringLiteral("Nota Fiscal"), QStringLiteral("Pedido")});
    CBOrdem->SetItemIndex(0);
    // Read once for the four dates, so they agree even around midnight. Both periods start out
    // covering that single day.
    const QDate hoje = DataHoraServidor().date();
    for (TDateTimePicker *d : {DTPVendaIni, DTPVendaFim, DTPFatIni, DTPFatFim})
        d->SetDate(hoje);
    QueryPed = new TQuery(&dbvux(), this);
    QueryPed->setObjectName(QStringLiteral("QueryPed"));
    lookupRCA_ =
        TCriadorLookup::Create(EditRCACod, {EditRCADes}, bbRCA,
                               [](QObject *, int tipo, QString &sql) { sql = SQLBusca(tipo); });
    OnDestroy = {this, &TFrmRelMetaFat::FormDestroy};
}

void TFrmRelMetaFat::FormDestroy(QObject *)
{
    // The global pointer is cleared only when it refers to this instance; destroying another one
    // leaves it in place.
    if (FrmRelMetaFat == this)
        FrmRelMetaFat = nullptr;
}

QString TFrmRelMetaFat::SQLBusca(int tipo)
{
    // Any kind other than 1 gets the listing statement. In the first :0 is the code, in the second
    // the pattern for the name.
    return tipo == 1 ? QStringLiteral("select pardes from par join Rca on rcaparcod=parcod and "
                                      "rcaparcod=:0 ")
                     : QStringLiteral("select rcaparcod,pardes as Descrição from par join rca on "
                                      "rcaparcod=parcod and pardes like :0 order by pardes;");
}

// Reads the state history pvs three times, as plan (AP), pap (AA) and pft (FT), each joined by
// order and company. These are inner joins, so an order lacking one of the states drops out.
// "distinct" merges only rows equal in every column: two entries of one state at different times
// still give separate rows.
TSQLParametrizado TFrmRelMetaFat::SQLPedidos() const
{
    TSQLParametrizado s;
    // Adds a period condition to the subselect that is still open in the text, or nothing when any
    // date is accepted. The cast to date includes the whole last day: an entry at 18:40 on the end
    // date counts. The prefix keeps the parameter names apart, such as vendaini and fatini.
    const auto periodo = [&s](TCheckBox *qualquer, TDateTimePicker *ini, TDateTimePicker *fim,
                              const char *nome) {
        if (qualquer->Checked())
            return;
        const QString n = QString::fromLatin1(nome);
        s.Add(QStringLiteral(" and (cast(pvsdhi as date) between ") +
              s.Parametro(n + QStringLiteral("ini"), Variant(ini->Date())) +
              QStringLiteral(" and ") +
              s.Parametro(n + QStringLiteral("fim"), Variant(fim->Date())) + QStringLiteral(") "));
    };
    s.Add(QStringLiteral(
        "select distinct pvcod, clipar.parcod as clicod, clipar.pardes as clides, pvvt as valor, "
        "dlan, dap, dft, nfinfnum, rcapar.parcod as rcacod, rcapar.pardes as rcades from pv join "
        "(select pvspvcod as "
        "planpvcod, pvspvempparcod as planpvempparcod, pvsdhi as dlan from pvs where pvspvsta "
        "in ('AP') "));
    // Has to come before the next piece of text, which closes the subselect. Inside it pvsdhi is
    // the moment of the AP entry; the same holds below for the FT entry.
    periodo(CheckQualquerDataVenda, DTPVendaIni, DTPVendaFim, "venda");
    s.Add(QStringLiteral(
        ") as plan on pvsta = 'FT' and pvcod = planpvcod and pvempparcod = planpvempparcod "
        "join (select pvspvcod as pappvcod, pvspvempparcod as pappvempparcod, pvsdhi as dap "
        "from pvs where pvspvsta in ('AA')) as pap on pvcod = pappvcod and pvempparcod = "
        "pappvempparcod join (select pvspvcod as pftpvcod, pvspvempparcod as pftpvempparcod, "
        "pvsdhi as dft from pvs where pvspvsta in ('FT') "));
    periodo(CheckQualquerDataFat, DTPFatIni, DTPFatFim, "fat");
    // The invoice must match the order's client and company as well as its code.
    s.Add(QStringLiteral(
        ") as pft on pvcod = pftpvcod and pvempparcod = pftpvempparcod join nfi on nfippcod = "
        "pvcod and nfinfparcod = pvcliparcod and nfinfempparcod = pvempparcod join par clipar on "
        "nfinfparcod = clipar.parcod join par rcapar on pvparcod = rcapar.parcod "));
    // There is no "where": this condition extends the "on" of the last join, and as that is an
    // inner join it filters the orders just the same.
    if (!EditRCACod->Text().trimmed().isEmpty())
        s.Add(
            QStringLiteral("and pvparcod = ") +
            s.Parametro(QStringLiteral("rca"), Variant(CodigoFiltroConsulta(EditRCACod->Text()))));
    static const char *const ordens[] = {"",
                                         "order by dlan",
                                         "order by dap",
                                         "order by dft",
                                         "order by clipar.pardes",
                                         "order by valor",
                                         "order by nfinfnum",
                                         "order by pvcod"};
    // With eight entries the valid indexes are 0 to 7. The bound turns -1, a combo without a
    // selection, into 0, which adds no ordering.
    s.Add(QStringLiteral(" ") + QString::fromLatin1(ordens[qBound(0, CBOrdem->ItemIndex(), 7)]));
    return s;
}

// Needs QueryPed open and moves its cursor from the first row to the end.
void TFrmRelMetaFat::Desenha(TReportCanvas &c)
{
    const QString empresa =
        RetornaValorSQL(QStringLiteral("select pardes from par where parcod =:0"),
                        Variant(Sessao.CodigoEmpresa))
            .AsString();
    const QString data = DataExtensoEmpresaRave();
    const bool comRCA = !EditRCACod->Text().trimmed().isEmpty();
    QueryPed->First();
    // Taken from the first row, which is enough because the header prints it only when the
    // representative filter is filled, and then the rows share one representative. Without rows
    // the name is empty.
    const QString rcaDes = QueryPed->IsEmpty()
                               ? QString()
                               : QueryPed->FieldByName(QStringLiteral("rcades")).AsString();
    int pagina = 1;
    const auto regra = [&c](double y) {
        c.SetPen(0.02);
        c.Line(c.MarginLeft(), y, c.PageWidth() - c.MarginRight(), y);
    };
    // Captures by reference, so pagina must be raised before the call to print the new number. It
    // leaves the row font selected, so the lines after a page change look like those before it.
    const auto cabecalho = [&] {
        c.SetFont(QStringLiteral("Arial"), 10, true);
        c.PrintLeft(0.05, 0.5, empresa);
        c.PrintLeft(5, 0.5, QStringLiteral("Pagina: ") + QString::number(pagina));
        c.PrintLeft(0.05, 0.75, QStringLiteral("META DE FATURAMENTO"));
        c.PrintLeft(5, 0.75, data);
        if (comRCA) {
            c.PrintLeft(0.05, 1, QStringLiteral("VENDENDOR:"));
            c.PrintLeft(1, 1, rcaDes);
        }
        // The texts stand below their y: the rule goes under the line's text.
        regra(1.3);
        const QList<QPair<double, const char *>> titulos = {
            {0.05, "Cod."}, {0.7, "Cliente"}, {3.3, "Confirm."}, {4.2, "Aprov."},
            {5.1, "Fat."},  {6, "NF"},        {6.5, "Ped"},      {7, "Valor"}};
        for (const auto &t : titulos)
            c.PrintLeft(t.first, 1.5, QString::fromUtf8(t.second));
        c.SetFont(QStringLiteral("Verdana"), 8);
    };
    // A null date prints as empty text.
    const auto dataTexto = [this](const char *campo) {
        const TField &f = QueryPed->FieldByName(QString::fromLatin1(campo));
        return f.IsNull() ? QString() : f.AsDateTime().toString(QStringLiteral("dd/MM/yyyy"));
    };
    cabecalho();
    int linha = 7;
    int linhasPagina = 0;
    qint64 centavos = 0;
    for (; !QueryPed->Eof(); QueryPed->Next()) {
        const double y = linha * 0.25;
        // Texts are cut by number of characters to hold them back from the next column.
        c.PrintLeft(0.05, y, QueryPed->FieldByName(QStringLiteral("clicod")).AsString().left(10));
        c.PrintLeft(0.7, y, QueryPed->FieldByName(QStringLiteral("clides")).AsString().left(33));
        c.PrintLeft(3.3, y, dataTexto("dlan"));
        c.PrintLeft(4.2, y, dataTexto("dap"));
        c.PrintLeft(5.1, y, dataTexto("dft"));
        c.PrintLeft(6, y, QueryPed->FieldByName(QStringLiteral("nfinfnum")).AsString().left(7));
        c.PrintLeft(6.5, y, QueryPed->FieldByName(QStringLiteral("pvcod")).AsString().left(7));
        const TField &valor = QueryPed->FieldByName(QStringLiteral("valor"));
        c.PrintLeft(7, y, VariantParaTexto(Variant(valor.AsFloat())));
        // The sum is kept in whole cents so that binary fractions do not build up over many rows:
        // 19.99 adds 1999 and 0.10 adds 10, giving 20.09 at the end.
        centavos += qRound64(valor.AsFloat() * 100);
        ++linha;
        // The page turns right after its fortieth row, even when no row follows. The total
        // therefore always has room: exactly 40 rows put it alone under the header of page 2, and
        // 41 rows put it below one line.
        if (++linhasPagina >= LinhasPorPagina) {
            ++pagina;
            c.NewPage();
            cabecalho();
            linha = 7;
            linhasPagina = 0;
        }
    }
    const double y = linha * 0.25;
    regra(y - 0.05);
    c.SetFont(QStringLiteral("Arial"), 10, true);
    c.PrintLeft(6.5, y, QStringLiteral("Total:"));
    c.SetFont(QStringLiteral("Verdana"), 8);
    c.PrintLeft(7, y, VariantParaTexto(Variant(double(centavos) / 100)));
    regra(y + 0.25);
}

// Building the statement, opening the query and drawing all happen inside the try, so an Exception
// from any of them closes the query and is shown as a warning.
void TFrmRelMetaFat::ToolButton1Click(QObject *)
{
    try {
        const TSQLParametrizado s = SQLPedidos();
        // The order matters: the query is closed before its text changes, and the values are
        // assigned after the text that names their parameters.
        QueryPed->Close();
        QueryPed->SQL().SetText(s.Texto());
        s.AtribuiParametros(*QueryPed);
        QueryPed->Open();
        TRvSystem rv;
        rv.AllowSetup = false;
        rv.Title = Caption();
        rv.OnPrint = [this](TReportCanvas &canvas) {
            // With all margins at zero the horizontal rules, drawn from margin to margin, span the
            // full page width.
            canvas.SetMargins(0, 0, 0, 0);
            Desenha(canvas);
        };
        rv.ShowPreview = [](const TReportDocument &d) { TDMImpressao::MostraRelatorio(d); };
        rv.Execute();
        // Closed only after Execute returns, because the OnPrint callback reads the rows.
        QueryPed->Close();
    } catch (const Exception &e) {
        QueryPed->Close();
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}
