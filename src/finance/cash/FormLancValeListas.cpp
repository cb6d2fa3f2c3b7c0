// The list tabs of the voucher screen ("Vales Abertos", "Vales Quitados") and the three stored
// projects of its printouts.
#include "finance/cash/FormLancVale.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/grids/GridCustomizado.h"
#include "core/printing/DMImpressao.h"
#include "core/text/Valores.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TBandReport.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>

namespace {

// Each tab is built by MontaLista into its own TListaVales, and the other methods take that
// struct, so both lists run through the same code. Seleciona turns the filters into conditions,
// has SQLLista wrap them in the statement, opens the query and keeps the count and sum in the
// struct. ImprimeLista passes that same open query with the stored figures to a project that
// RegistrarProjetos has filed under its name, so registration has to come before printing. A
// double click on a row finds the title behind the document and opens it on the entry tab.
const QString ConexaoLista = QStringLiteral("RvQVales");

// A grid column of a list: field, title, width.
struct TColunaLista
{
    // Has to be a name or alias that SQLLista selects for the same list; "docdpag", for instance,
    // exists only in the settled statement.
    const char *Campo;
    // Kept as raw source text and passed through Txt when the caption is set, since titles may
    // carry accents.
    const char *Titulo;
    int Largura;
};

// Both tables are function statics built on the first call, so the returned reference stays valid
// for the life of the program.
const QList<TColunaLista> &ColunasLista(bool quitados)
{
    static const QList<TColunaLista> abertos = {
        {"docdvenc", "Dt.Venc", 80}, {"docv", "Valor", 90},     {"pardes", "Devedor", 240},
        {"parfone", "Fone", 100},    {"tctdoc", "COB", 45},     {"docsta", "Status", 45},
        {"docobs", "Obs", 220},      {"docdlan", "Dt.Lanc", 80}};
    static const QList<TColunaLista> quitados_ = {
        {"docdvenc", "Dt.Venc", 80}, {"docdpag", "Dt. Pag.", 80}, {"atraso", "Atraso", 50},
        {"docv", "Valor", 90},       {"pardes", "Devedor", 240},  {"parfone", "Fone", 100},
        {"tctdoc", "COB", 45},       {"docsta", "Status", 45},    {"docobs", "Obs", 220},
        {"docdlan", "Dt. Lanc", 80}};
    return quitados ? quitados_ : abertos;
}

// The page number at the foot of every page of the voucher printouts.
void RodapePagina(TBandReport &relatorio)
{
    // The footer band must be high enough for the page number, which starts 0.1 below the top of
    // the band.
    relatorio.FooterHeight = 0.6;
    relatorio.PageFooter = [](TReportCanvas &c, double y) {
        c.SetFont(QStringLiteral("Arial"), 7);
        c.PrintPageNumber(20, y + 0.1);
    };
}

// The list printouts: the finance header with `titulo`, one line per listed voucher, the count
// and the total.
void RegistraProjetoLista(const QString &projeto, const QString &titulo, bool quitados)
{
    // The callback runs when the project is printed, long after this function has returned, so the
    // title and the flag are captured by value; a captured reference to the title would dangle.
    TDMImpressao::RegistrarProjetoRave(projeto, [titulo, quitados](TReportCanvas &canvas,
                                                                   const TParametrosRave &p) {
        canvas.SetFont(QStringLiteral("Arial"), 8);
        TBandReport relatorio(canvas);
        relatorio.Top = 1;
        relatorio.Bottom = 28.7;
        QStringList campos;
        if (quitados) {
            // Columns and campos are matched by position: the n-th field is printed under the n-th
            // heading. A column added, removed or moved here needs the same change in campos
            // below. The numbers are the left position and the width, so Valor runs from 14.9 to
            // 17.3 and Dt.Lanc starts at 17.6.
            relatorio.Columns = {{QStringLiteral("Dt.Venc"), 1, 1.8},
                                 {QStringLiteral("Dt.Pag"), 2.9, 1.8},
                                 {QStringLiteral("Atraso"), 4.8, 1.2, TTextAlign::Right},
                                 {QStringLiteral("Devedor"), 6.3, 6.2},
                                 {QStringLiteral("COB"), 12.6, 1},
                                 {QStringLiteral("Status"), 13.7, 1.1},
                                 {QStringLiteral("Valor"), 14.9, 2.4, TTextAlign::Right},
                                 {QStringLiteral("Dt.Lanc"), 17.6, 1.9}};
            campos = {QStringLiteral("docdvenc"), QStringLiteral("docdpag"),
                      QStringLiteral("atraso"),   QStringLiteral("pardes"),
                      QStringLiteral("tctdoc"),   QStringLiteral("docsta"),
                      QStringLiteral("docv"),     QStringLiteral("docdlan")};
        } else {
            // Without the payment date and the delay there is room for the telephone and a wider
            // debtor column; seven headings stand against seven fields, in the same order.
            relatorio.Columns = {{QStringLiteral("Dt.Venc"), 1, 1.8},
                                 {QStringLiteral("Devedor"), 2.9, 6.4},
                                 {QStringLiteral("Fone"), 9.4, 2.4},
                                 {QStringLiteral("COB"), 11.9, 1},
                                 {QStringLiteral("Status"), 13, 1.1},
                                 {QStringLiteral("Valor"), 14.2, 2.4, TTextAlign::Right},
                                 {QStringLiteral("Dt.Lanc"), 17, 1.9}};
            campos = {QStringLiteral("docdvenc"), QStringLiteral("pardes"),
                      QStringLiteral("parfone"),  QStringLiteral("tctdoc"),
                      QStringLiteral("docsta"),   QStringLiteral("docv"),
                      QStringLiteral("docdlan")};
        }
        // Looks the rows up under the key that ImprimeLista uses when it passes the query; both
        // sides share the constant so that they cannot drift apart.
        relatorio.NextRow = LinhasDataSetRave(p.DataSet(ConexaoLista), campos);
        // Holding p by reference is sound because Execute, at the end of this callback, runs the
        // header and summary while p is still alive. The space used is handed back through y.
        relatorio.PageHeader = [&p, titulo](TReportCanvas &c, double &y) {
            CabecalhoEmpresaRave(c, p, y, titulo);
            y += 0.8;
        };
        // Has to cover what the summary adds to y: 0.2 before the line, 0.2 after it and 0.5 for
        // the text, 0.9 in all.
        relatorio.SummaryHeight = 1.2;
        relatorio.Summary = [&p](TReportCanvas &c, double &y) {
            y += 0.2;
            c.Line(1, y, 20, y);
            y += 0.2;
            c.SetFont(QStringLiteral("Arial"), 9, true);
            // Count and total come as ready text parameters from ImprimeLista; nothing is added up
            // while printing, so the paper shows the figures of the last selection.
            c.PrintLeft(1, y, Txt("Qt.Títulos: ") + p.Parametro(QStringLiteral("QtdeTitulos")));
            c.PrintRight(16.6, y, QStringLiteral("Total: ") + p.Parametro(QStringLiteral("Total")));
            y += 0.5;
        };
        RodapePagina(relatorio);
        relatorio.Execute();
    });
}

// "Vale.RAV": the voucher as a receipt: the finance header, the person with the address the
// screen chose, the account, the value and its instalment, and the two signatures.
void RegistraProjetoVale(const QString &projeto)
{
    // Unlike the list projects, this one needs two data sets, "RvQCPR" for the title and
    // "RvQCPRPg" for the instalment, plus the person, address, account and employee parameters
    // read below. These names are the contract with whoever runs the project.
    TDMImpressao::RegistrarProjetoRave(projeto, [](TReportCanvas &canvas,
                                                   const TParametrosRave &p) {
        canvas.SetFont(QStringLiteral("Arial"), 9);
        TBandReport relatorio(canvas);
        relatorio.Top = 1;
        relatorio.Bottom = 28.7;
        relatorio.Columns = {{QStringLiteral("Parcela"), 1, 1.5, TTextAlign::Right},
                             {QStringLiteral("Vencimento"), 3, 2.5},
                             {QStringLiteral("Valor"), 5.8, 2.4, TTextAlign::Right},
                             {Txt("Cobrança"), 8.6, 1.4, TTextAlign::Right}};
        // The four fields follow the order of the four columns above.
        relatorio.NextRow =
            LinhasDataSetRave(p.DataSet(QStringLiteral("RvQCPRPg")),
                              {QStringLiteral("cprpgcod"), QStringLiteral("cprpgdvenc"),
                               QStringLiteral("cprpgv"), QStringLiteral("cprpgtccod")});
        // May be null, which is why the header tests it before each use and prints blanks instead
        // of title data.
        TDataSet *titulo = p.DataSet(QStringLiteral("RvQCPR"));
        relatorio.PageHeader = [&p, titulo](TReportCanvas &c, double &y) {
            const auto campo = [titulo](const char *nome) {
                return titulo ? titulo->FieldByName(QString::fromLatin1(nome)).DisplayText()
                              : QString();
            };
            const auto parametro = [&p](const char *nome) {
                return p.Parametro(QString::fromLatin1(nome));
            };
            CabecalhoEmpresaRave(c, p, y, QStringLiteral("VALE"));
            y += 0.9;
            c.SetFont(QStringLiteral("Arial"), 10, true);
            c.PrintLeft(1, y, Txt("Vale Nº ") + campo("cprcod"));
            c.PrintRight(20, y, QStringLiteral("Valor: R$ ") + campo("cprvt"));
            y += 0.7;
            c.PrintLeft(1, y, parametro("Parceiro") + QLatin1Char(' ') + parametro("Razao"));
            y += 0.55;
            // Ends the bold set for the number and the person; the font stays on the canvas until
            // it is changed, so the address lines would otherwise come out bold too.
            c.SetFont(QStringLiteral("Arial"), 9);
            c.PrintLeft(1, y,
                        Txt("Endereço: ") + parametro("Rua") + QStringLiteral(", ") +
                            parametro("Bai") + QStringLiteral(", ") + parametro("Municipio") +
                            QLatin1Char('-') + parametro("UF") + QStringLiteral("   CEP: ") +
                            parametro("CEP"));
            y += 0.45;
            c.PrintLeft(1, y,
                        QStringLiteral("Fone: ") + parametro("Fone") + QStringLiteral("   Fax: ") +
                            parametro("Fax") + QStringLiteral("   Cel: ") + parametro("Cel") +
                            QStringLiteral("   Inscr.Est./RG: ") + parametro("IE"));
            y += 0.45;
            // A blank contact takes no line: y is left alone and the account line moves up into
            // its place.
            if (!parametro("Contato").trimmed().isEmpty()) {
                c.PrintLeft(1, y, QStringLiteral("Contato: ") + parametro("Contato"));
                y += 0.45;
            }
            c.PrintLeft(1, y, QStringLiteral("Conta: ") + parametro("PlConta"));
            y += 0.45;
            // The launch date is formatted here from the date value instead of through
            // DisplayText, so the receipt shows the day without a time whatever display format the
            // field carries.
            c.PrintLeft(1, y,
                        Txt("Lançamento: ") +
                            (titulo ? titulo->FieldByName(QStringLiteral("cprdlan"))
                                          .AsDateTime()
                                          .toString(QStringLiteral("dd/MM/yyyy"))
                                    : QString()) +
                            QStringLiteral("   Obs: ") + campo("cprobs"));
            y += 0.8;
        };
        // Leaves room to sign: 2 of blank space above the lines, then 0.1 and 0.5 for the names,
        // 2.6 of the 3 reserved.
        relatorio.SummaryHeight = 3;
        relatorio.Summary = [&p](TReportCanvas &c, double &y) {
            y += 2;
            c.Line(1.5, y, 9, y);
            c.Line(11.5, y, 19.5, y);
            y += 0.1;
            c.SetFont(QStringLiteral("Arial"), 8);
            // Each name is centred under its own line: (1.5 + 9) / 2 = 5.25 here and (11.5 + 19.5)
            // / 2 = 15.5 for the employee.
            c.PrintCenter(5.25, y, p.Parametro(QStringLiteral("Razao")));
            c.PrintCenter(15.5, y,
                          Txt("Funcionário: ") + p.Parametro(QStringLiteral("Funcionario")));
            y += 0.5;
        };
        RodapePagina(relatorio);
        relatorio.Execute();
    });
}

} // namespace

// These names are both the registration key and the argument ImprimeLista is given. They are set
// during static initialisation, so static code in another source file must not count on them yet.
const QString TFormLancVale::ProjetoVale = QStringLiteral("Vale.RAV");
const QString TFormLancVale::ProjetoAbertos = QStringLiteral("CPRValeAb.RAV");
const QString TFormLancVale::ProjetoQuitados = QStringLiteral("CPRValeQui.RAV");

// The flag given with a list project must suit the query printed under that name: the settled
// layout asks for "docdpag", which the open list's statement does not select.
void TFormLancVale::RegistrarProjetos()
{
    RegistraProjetoVale(ProjetoVale);
    RegistraProjetoLista(ProjetoAbertos, Txt("RELAÇÃO DE VALES EM ABERTO"), false);
    RegistraProjetoLista(ProjetoQuitados, Txt("RELAÇÃO DE VALES QUITADOS"), true);
}

// ---------------------------------------------------------------- building

void TFormLancVale::MontaLista(TTabSheet *aba, TListaVales &l, bool quitados)
{
    // Seleciona reads this flag later to choose the statement, so it must be set along with the
    // controls. The struct has to be a member of the form, because the grid handlers below keep
    // its address.
    l.Quitados = quitados;
    const QString sufixo = quitados ? QStringLiteral("Qui") : QStringLiteral("Ab");
    // Returns a byte array by value; the constData() pointers taken from it below live only until
    // the end of the statement they stand in, so they must not be stored.
    const auto nome = [&sufixo](const char *base) {
        return (QString::fromLatin1(base) + sufixo).toLatin1();
    };
    auto *v = new QVBoxLayout(aba);
    auto *g = new QGridLayout;
    v->addLayout(g);
    TLayoutFiltros f(aba, g);
    f.Codigo(0, 0, "Parceiro", nome("EditParCod").constData(), l.EditParCod,
             nome("EditParDes").constData(), l.EditParDes, nome("bbPar").constData(), l.bbPar);
    l.EditParFan = new TEdit(aba);
    l.EditParFan->SetName(QString::fromLatin1(nome("EditParFan").constData()));
    l.EditParFan->SetReadOnly(true);
    g->addWidget(l.EditParFan, 0, 4, 1, 2);
    l.EditObs = f.Edit(1, 0, nome("EditObs").constData(), "Obs");
    l.EditValor = f.Edit(1, 2, nome("EditValor").constData(), "Valor");
    // The settled list puts the collection type on row 2, which moves its date filter to row 3; in
    // the open list the date filter itself takes row 2. The counter keeps the rows below in step.
    int linha = 2;
    // In the open list EditTCCod, EditTCDes and bbTC stay null, and code shared by both lists has
    // to test for that, as Seleciona does.
    if (quitados) {
        f.Codigo(linha++, 0, "Tipo de Cobrança", nome("EditTCCod").constData(), l.EditTCCod,
                 nome("EditTCDes").constData(), l.EditTCDes, nome("bbTC").constData(), l.bbTC);
    }
    l.CheckQualquerData = f.Check(linha, 0, nome("CheckQualquerData").constData(), "Qualquer Data");
    // The position of an item here is the index into the date columns in Seleciona: 0 launch, 1
    // due, 2 settlement. The third exists for the settled list alone.
    QStringList datas = {QStringLiteral("D.Lanc"), QStringLiteral("D.Venc")};
    if (quitados)
        datas << QStringLiteral("D.Baixa");
    l.CBData = f.Combo(linha, 2, nome("CBData").constData(), "Data", datas);
    // Starts on the due date.
    l.CBData->SetItemIndex(1);
    ++linha;
    l.DTP1 = f.Data(linha, 0, nome("DTP1").constData(), "De");
    l.DTP2 = f.Data(linha, 2, nome("DTP2").constData(), "a");
    ++linha;
    // The items must keep the order of the sort columns in SQLLista, which receives just the
    // index. None is chosen here; an index of -1 would be bounded to 0, the due date.
    l.CBOrdem =
        f.Combo(linha, 0, nome("CBOrdem").constData(), "Ordenar por",
                {QStringLiteral("Dt.Venc"), QStringLiteral("Parceiro"), QStringLiteral("Valor"),
                 QStringLiteral("N.Fiscal"), QStringLiteral("Doc/Cheque")});
    l.CheckCrescente = f.Check(linha, 2, nome("CheckCrescente").constData(), "Crescente");
    l.CheckCrescente->SetChecked(true);
    g->setColumnStretch(5, 1);

    auto *botoes = new QHBoxLayout;
    l.bbSelecionar = new TBitBtn(QStringLiteral("&Selecionar"), aba);
    // The two buttons and the grid have names of their own that do not come from nome(), so
    // changing the suffix leaves them as they are.
    l.bbSelecionar->setObjectName(quitados ? QStringLiteral("bbSelQui")
                                           : QStringLiteral("bbSelAb"));
    l.bbImprimir = new TBitBtn(QStringLiteral("Imprimir"), aba);
    l.bbImprimir->setObjectName(quitados ? QStringLiteral("bbImprTitCob")
                                         : QStringLiteral("BitBtn1"));
    botoes->addWidget(l.bbSelecionar);
    botoes->addWidget(l.bbImprimir);
    botoes->addStretch(1);
    v->addLayout(botoes);

    // The query and its data source belong to the form, while the visible controls belong to the
    // tab.
    l.Query = new TQuery(&dbvux(), this);
    l.Query->setObjectName(QStringLiteral("QueryDoc") + sufixo);
    l.Ds = new TDataSource(this);
    l.Ds->setObjectName(QStringLiteral("DsDoc") + sufixo);
    l.Ds->SetDataSet(l.Query);
    l.Grade = new TDBGrid(aba);
    l.Grade->SetName(quitados ? QStringLiteral("DBGridDocqui") : QStringLiteral("DBGridDocAb"));
    l.Grade->SetDataSource(l.Ds);
    l.Grade->SetReadOnly(true);
    // Adds whole-row selection to the options the grid already has instead of replacing them.
    l.Grade->SetOptions(l.Grade->Options() | dgRowSelect);
    for (const TColunaLista &c : ColunasLista(quitados)) {
        TColumn *coluna = l.Grade->Columns().Add();
        coluna->SetFieldName(QString::fromLatin1(c.Campo));
        coluna->Title().SetCaption(Txt(c.Titulo));
        coluna->SetWidth(c.Largura);
    }
    // The handlers keep this pointer and read the list when they fire, so they see the query and
    // figures of that moment.
    TListaVales *lista = &l;
    l.Grade->OnDblClick = {this, [this, lista](QObject *) { DBGridDocDblClick(*lista); }};
    if (!quitados)
        l.Grade->OnDrawColumnCell = {
            this, [this, lista](QObject *, const QRect &rect, int, TColumn *coluna,
                                TGridDrawState estado) {
                // Gets a value only when CorStatusAberto returns true, and the early return covers
                // the other cases. The tests before it run left to right, so the status field is
                // not read without a column, an open query and a row.
                TColor cor;
                if (!coluna || !lista->Query->Active() || lista->Query->IsEmpty() ||
                    !CorStatusAberto(lista->Query->FieldByName(QStringLiteral("docsta")).AsString(),
                                     cor))
                    return;
                DesenhaCelulaGrid(lista->Grade, cor, rect, this, estado, coluna);
            }};
    v->addWidget(l.Grade, 1);
    l.PanelTotal = new TPanel(aba);
    l.PanelTotal->SetName(QStringLiteral("PanelTotal") + sufixo);
    // Blank until the first selection writes the count and sum.
    l.PanelTotal->SetCaption(QString());
    v->addWidget(l.PanelTotal);
}

bool TFormLancVale::CorStatusAberto(const QString &status, TColor &cor)
{
    // The status is trimmed first, so "AN " with padding still matches; the comparison is
    // case-sensitive. For any other status cor is left untouched, so the caller must look at the
    // result before using it.
    const QString s = status.trimmed();
    if (s == QLatin1String("AN"))
        cor = clBlue;
    else if (s == QLatin1String("DR"))
        cor = clRed;
    else if (s == QLatin1String("AC"))
        cor = clGreen;
    else
        return false;
    return true;
}

// ---------------------------------------------------------------- selection

QString TFormLancVale::SQLLista(bool quitados, const QString &filtros, int ordem, bool crescente)
{
    // Serves both the select list and the group by, so a column added here lands in both. In the
    // select part "docdlan," is swapped for its cast to a date, while the group by keeps the raw
    // column. The swap looks for the name with its comma: if docdlan were moved to the end of the
    // list, it would no longer be found and the time would come back.
    const QString colunas = QStringLiteral(
        "doccod, docdvenc, docv, pardes, parcod, parfone, tctdoc, docdlan, docnum, docbancod, "
        "docag, doccc, docsta, doc_notafiscal, parcnpjcpf");
    // Indexed by the position in CBOrdem, with the index bounded to 0..4. Due dates are cast so
    // that rows sort by day and not by time of day. Index 2 with crescente false gives "order by
    // docv desc".
    static const char *const ordens[] = {"cast(docdvenc as date)", "pardes", "docv",
                                         "doc_notafiscal", "docnum"};
    // The launch day alone: the grid's coloured rows draw the field's own text.
    return QStringLiteral("select ") +
           QString(colunas).replace(QStringLiteral("docdlan,"),
                                    QStringLiteral("cast(docdlan as date) as docdlan,")) +
           QStringLiteral(", f_atraso(docdbai, docdvenc, docdpag ) as atraso, cast(docobs as "
                          "varchar(250)) as docobs") +
           (quitados ? QStringLiteral(", docdpag") : QString()) +
           QStringLiteral(" from par join doc on parcod=docdevparcod join tc on doctccod=tccod "
                          "where docempparcod=:empresa and ") +
           (quitados ? QStringLiteral("docsta = 'BA' ")
                     : QStringLiteral("docsta not in ('BA','RN','EX','DD')")) +
           QStringLiteral(" and doctipo in ('CRV')") + filtros + QStringLiteral(" group by ") +
           colunas + QStringLiteral(", docdbai, docdpag, docobs order by ") +
           QString::fromLatin1(ordens[qBound(0, ordem, 4)]) +
           (crescente ? QString() : QStringLiteral(" desc"));
}

// The query is closed, given its new text, bound and opened again, then walked once for the
// totals. With "Qualquer Data" ticked the period is left out and the two date pickers are ignored.
void TFormLancVale::Seleciona(TListaVales &l)
{
    TFiltroSelecao filtro;
    if (!l.CheckQualquerData->Checked()) {
        // Same order as the items of CBData. The bounds turn -1, no item chosen, into 0, the
        // launch date.
        static const char *const datas[] = {"docdlan", "docdvenc", "docdbai"};
        filtro.Periodo(QString::fromLatin1(datas[qBound(0, l.CBData->ItemIndex(), 2)]),
                       l.DTP1->Date(), l.DTP2->Date());
    }
    // Null in the open list, which has no collection-type filter.
    if (l.EditTCCod)
        filtro.CodigoOuZero(QStringLiteral("doctccod"), l.EditTCCod->Text());
    filtro.CodigoOuZero(QStringLiteral("docdevparcod"), l.EditParCod->Text());
    // Both sides are put in upper case, so the search in the remarks ignores case.
    filtro.Contem(QStringLiteral("upper(docobs)"), l.EditObs->Text().toUpper());
    // The amount is searched as text, through a cast, and not compared as a number.
    filtro.Contem(QStringLiteral("cast(docv as varchar(254))"), l.EditValor->Text());
    TQuery &q = *l.Query;
    q.Close();
    q.SQL().SetText(
        SQLLista(l.Quitados, filtro.SQL(), l.CBOrdem->ItemIndex(), l.CheckCrescente->Checked()));
    // Values are bound after the text is set because the parameters belong to that text; the
    // filter's own values follow in AplicaParametros and must come from the same filter object
    // that supplied the conditions.
    q.ParamByName(QStringLiteral("empresa")).SetAsInteger(Sessao.CodigoEmpresa);
    filtro.AplicaParametros(q);
    AbreTabela(q);
    // The edit formats too: the coloured rows are drawn with them.
    q.FieldByName(QStringLiteral("docv"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"))
        .SetEditFormat(QStringLiteral("#,##0.00"));
    // FindField gives null for a column the statement does not have, so the open list, which lacks
    // "docdpag", skips it; FieldByName is no choice here for that reason.
    for (const char *data : {"docdvenc", "docdlan", "docdpag"})
        if (TField *f = q.FindField(QString::fromLatin1(data)))
            f->SetDisplayFormat(QStringLiteral("dd/mm/yyyy"))
                .SetEditFormat(QStringLiteral("dd/mm/yyyy"));
    // Summed in whole cents, because adding doubles lets errors pile up: 0.10 three times gives 10
    // + 10 + 10 = 30, exactly 0.30. Rounding matters as well, since 19.99 * 100 comes out just
    // under 1999 and cutting it off would lose a cent.
    qint64 centavos = 0;
    int quantidade = 0;
    // Keeps the grid from following the cursor row by row during the count. The cursor goes back
    // to the first row before the controls are enabled again, so the grid reappears at the top.
    q.DisableControls();
    for (q.First(); !q.Eof(); q.Next()) {
        ++quantidade;
        centavos += qRound64(q.FieldByName(QStringLiteral("docv")).AsFloat() * 100);
    }
    q.First();
    q.EnableControls();
    // Kept for ImprimeLista. Filters changed afterwards affect neither these figures nor the open
    // query until the list is selected again, so the printout stays consistent with the grid.
    l.Quantidade = quantidade;
    l.Total = double(centavos) / 100;
    // The count has at least two digits: 7 shows as "07" and an empty list as "00".
    l.PanelTotal->SetCaption(Txt("Qt.Títulos: ") + FormatFloat(QStringLiteral("00"), quantidade) +
                             QStringLiteral("              Total: ") +
                             FormatFloat(QStringLiteral("#,##0.00"), l.Total));
}

void TFormLancVale::bbSelAbClick(QObject *)
{
    Seleciona(Abertos);
}

void TFormLancVale::bbSelQuiClick(QObject *)
{
    Seleciona(Quitados);
}

void TFormLancVale::DBGridDocDblClick(TListaVales &l)
{
    // While a voucher is being entered or altered the double click does nothing, so the record
    // under edit is not replaced by another.
    if (!l.Query->Active() || l.Query->IsEmpty() || Editando())
        return;
    // Holds a title key, despite its name: cde links documents to titles. When a document is
    // linked to several titles the highest code wins, so links to 310 and 422 open 422.
    const Variant conta = RetornaValorSQL(
        QStringLiteral("select cdecprpgcprcod from cde where cdecprpgcprempparcod=:0 and "
                       "cdedoccod=:1 order by cdecprpgcprcod desc limit 1"),
        VarArrayOf({Variant(Sessao.CodigoEmpresa),
                    l.Query->FieldByName(QStringLiteral("doccod")).Value()}));
    AbreVale(conta.AsInteger(), Sessao.CodigoEmpresa);
    PageControl1->SetActivePage(TabCadastro);
}

// ---------------------------------------------------------------- list printouts

void TFormLancVale::ImprimeLista(TListaVales &l, const QString &projeto)
{
    // The query stays closed until the first selection, so printing before selecting ends here,
    // just like an empty result.
    if (!l.Query->Active() || l.Query->IsEmpty()) {
        MostraMensagem(Txt("Não há o que ser Impresso"), MENS_INFORMACAO);
        return;
    }
    TDMImpressao impressao;
    // Names and values are paired by position: the date text, the total, the count. The total and
    // count are the stored ones, and the rows come from the grid's own query without running it
    // again.
    impressao.ExecutarProjetoRave(
        projeto, {QStringLiteral("Data"), QStringLiteral("Total"), QStringLiteral("QtdeTitulos")},
        {DataExtensoEmpresaRave(), FormatFloat(QStringLiteral("#,#0.00"), l.Total),
         QString::number(l.Quantidade)},
        {{ConexaoLista, l.Query}});
    // Printing reads its rows from the same query the grid shows and so moves its cursor; this
    // puts it back on the first row, not on the one selected before.
    l.Query->First();
}

void TFormLancVale::BitBtn1Click(QObject *)
{
    ImprimeLista(Abertos, ProjetoAbertos);
}

void TFormLancVale::bbImprTitCobClick(QObject *)
{
    ImprimeLista(Quitados, ProjetoQuitados);
}
