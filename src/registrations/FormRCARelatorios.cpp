/*
 * Builds the six report pages of the representatives' screen and runs their selections, printing
 * and exports. A "Selecionar" button leads to a Seleciona… method, which has a SQL… method turn
 * the page's filters into a TSelecaoRCA, opens it with Abre on a dataset of TDMRCA, and keeps
 * count, totals and representative in a Resultado… member. Printing reads both that dataset and
 * that stored result, so a selection must have been run first; exporting reads the dataset. The
 * pages must be built before their dates are set, and the data module must exist before the grids
 * are bound to it.
 */
#include "registrations/FormRCARelatorios.h"
#include "core/text/Valores.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/DMImpressao.h"
#include "core/printing/Exportacao.h"
#include "core/system/UtilSistema.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/Strings.h"
#include "registrations/DMRCA.h"
#include "registrations/FormRCA.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLocale>
#include <QVBoxLayout>
#include <iterator>

namespace {

// At least two digits.
QString Quantidade(int n)
{
    // The width is a minimum, not a limit: 7 gives "07", while 123 stays "123".
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Padded on the right with blanks and cut to the width.
QString Campo(const QString &texto, int largura)
{
    // The last argument makes leftJustified cut as well as pad, so the result has exactly
    // `largura` characters: for a width of 5, "ab" gains three blanks and "abcdefg" becomes
    // "abcde".
    return texto.leftJustified(largura, QLatin1Char(' '), true);
}

// A code typed in a filter edit: its number, 0 when none.
int CodigoFiltro(const TEdit *edit)
{
    bool ok = false;
    // The callers take 0 as "no filter", so a blank edit or text that is not a whole number, such
    // as "12a", leaves the condition out of the statement instead of raising an error. "007" gives
    // 7.
    const int codigo = edit->Text().trimmed().toInt(&ok);
    return ok ? codigo : 0;
}

// A percentage typed with "," as the decimal separator; 0 when empty or invalid.
double Percentual(const TEdit *edit)
{
    bool ok = false;
    const double v =
        QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(edit->Text().trimmed(), &ok);
    return ok ? v : 0;
}

// Gives the closing clause of a statement, so it has to be appended after the conditions and the
// grouping. The column goes into the text as it is, not as a parameter; the callers pass fixed
// names and choose among them by the position picked in the sort group.
QString Ordem(const QString &coluna, const TCheckBox *crescente)
{
    return QStringLiteral(" order by ") + coluna +
           (crescente->Checked() ? QStringLiteral(" asc") : QStringLiteral(" desc"));
}

// Adds the field up by walking the dataset itself, so the total is that of the rows the grid lists
// and needs no second statement. The dataset must be open; an empty one gives 0. The walk moves
// the cursor, which is left on the first row.
double Soma(TQuery &q, const QString &campo)
{
    double total = 0;
    // Without this the grid bound to the dataset would follow the cursor through every row of the
    // walk. The controls are switched on again after the return to the first row, so the user sees
    // the list from its top.
    q.DisableControls();
    q.First();
    for (; !q.Eof(); q.Next())
        total += q.FieldByName(campo).AsFloat();
    q.First();
    q.EnableControls();
    return total;
}

// The status conditions of "Títulos em Aberto", by the list's index.
const char *const statusTitulos[] = {nullptr,         "docsta <> 'BA'", "docsta = 'LA'",
                                     "docsta = 'BA'", "docsta = 'AC'",  "docsta = 'AN'",
                                     "docsta = 'DR'", "docsta = 'CS'",  "docsta = 'DD'"};

} // namespace

// Appends one condition, putting a numbered parameter in place of each "?". The text must already
// hold a "where" with something after it, because " and " is put in front unconditionally;
// statements without a condition of their own use "where true". If one value is already
// registered, E("loccod = ?", {7}) appends " and loccod = :1" and keeps 7 at position 1 of
// Parametros.
void TSelecaoRCA::E(const QString &condicao, const QList<Variant> &valores)
{
    QString texto = condicao;
    for (const Variant &v : valores) {
        // A replaced mark holds no "?" any more, so searching from the start again finds the next
        // one. When there are more values than marks the loop ends, and the values left over are
        // not registered.
        const int i = texto.indexOf(QLatin1Char('?'));
        if (i < 0)
            break;
        texto.replace(i, 1, Parametro(v));
    }
    SQL += QStringLiteral(" and ") + texto;
}

// Registers the value and returns its name in the text, which is its position in the list: ":0"
// for the first, ":1" for the second. Abre binds by position, so the returned name must go into
// the statement in the order of registration. Adding a parameter in the middle of a text without
// registering it in that order would shift the values.
QString TSelecaoRCA::Parametro(const Variant &valor)
{
    Parametros << valor;
    return QStringLiteral(":") + QString::number(Parametros.size() - 1);
}

// The screen is the QObject parent, so it owns this object and deletes it along with its other
// children. IniciaDatas comes last because it writes to date pickers that MontaPaginas creates.
TFormRCARelatorios::TFormRCARelatorios(TFormRCA *tela) : QObject(tela), tela_(tela)
{
    setObjectName(QStringLiteral("Relatorios"));
    ObtemDMRCA();
    MontaPaginas();
    IniciaDatas();
}

TFormRCARelatorios::~TFormRCARelatorios()
{
    // The data module can be gone before the screen is, hence the test. While it still exists, it
    // is told to close the report datasets that these pages were using.
    if (DMRCA)
        DMRCA->FechaRelatorios();
}

void TFormRCARelatorios::IniciaDatas()
{
    // The server's date is asked for once and given to all ten pickers, so the workstation's clock
    // plays no part and the pages agree. Start and end are the same day: a first selection with
    // the date filter on covers just today.
    const QDate hoje = DataHoraServidor().date();
    for (TDateTimePicker *d :
         {DateIniTit, DateFimTit, DateIniDev, DateFimDev, Trocas.DateIni, Trocas.DateFim,
          Bonificacoes.DateIni, Bonificacoes.DateFim, DateIniCart, DateFimCart})
        d->SetDate(hoje);
}

// Builds the pages in the order of their tabs, mostly through the small lambdas below, which
// create a control, name it and set its starting state. The SQL… methods later read combos and
// radio groups by item position, so the order of the items here and the index tests there must be
// changed together.
void TFormRCARelatorios::MontaPaginas()
{
    TPageControl *paginas = tela_->PageControl1;
    auto rotulo = [](QWidget *pai, const QString &texto) { return new TLabel(texto, pai); };
    auto edit = [](QWidget *pai, const QString &nome, int largura) {
        auto *e = new TEdit(pai);
        e->SetName(nome);
        e->setMaximumWidth(largura);
        return e;
    };
    auto descricao = [](QWidget *pai, const QString &nome) { return CriaEditDescricao(pai, nome); };
    auto lista = [](QWidget *pai, const QString &nome) {
        auto *b = new TSpeedButton(pai);
        b->SetName(nome);
        b->setText(QStringLiteral("..."));
        return b;
    };
    auto botao = [](QWidget *pai, const QString &nome, const QString &texto) {
        auto *b = new TButton(pai);
        b->SetName(nome);
        b->SetCaption(texto);
        return b;
    };
    auto marca = [](QWidget *pai, const QString &nome, const QString &texto, bool marcada) {
        auto *c = new TCheckBox(pai);
        c->SetName(nome);
        c->SetCaption(texto);
        c->SetChecked(marcada);
        return c;
    };
    auto grupo = [](QWidget *pai, const QString &nome, const QString &titulo,
                    const QStringList &itens, int indice) {
        auto *r = new TRadioGroup(pai);
        r->SetName(nome);
        r->SetCaption(titulo);
        for (const QString &i : itens)
            r->Items().Add(i);
        // As many columns as items puts the radio buttons side by side on one row.
        r->SetColumns(int(itens.size()));
        r->SetItemIndex(indice);
        return r;
    };
    auto combo = [](QWidget *pai, const QString &nome, const QStringList &itens, int indice) {
        auto *c = new TComboBox(pai);
        c->SetName(nome);
        c->SetStyle(csDropDownList);
        for (const QString &i : itens)
            c->Items().Add(i);
        c->SetItemIndex(indice);
        return c;
    };
    auto data = [](QWidget *pai, const QString &nome) {
        auto *d = new TDateTimePicker(pai);
        d->SetName(nome);
        return d;
    };
    auto painel = [](QWidget *pai, const QString &nome) {
        auto *p = new TPanel(pai);
        p->SetName(nome);
        // The panel starts blank; the Seleciona… methods write the count and totals into it.
        p->SetCaption(QString());
        p->setMinimumHeight(22);
        return p;
    };
    auto grade = [](QWidget *pai, const QString &nome, TDataSource *fonte,
                    const QList<QPair<QString, QString>> &colunas) {
        return GradeSomenteLeitura(pai, nome, fonte, colunas, true);
    };
    auto linha = [](QList<QWidget *> controles) {
        auto *h = new QHBoxLayout;
        for (QWidget *c : controles)
            h->addWidget(c);
        h->addStretch(1);
        return h;
    };
    // A tab's sort ("Ordenar por" RadioGroupOrdem…, "Crescente" CheckBoxCrescente…) and
    // "&Selecionar" (bbSelecionar…), named by the tab's suffix, as one row of `v`.
    auto selecao = [&](QWidget *p, QVBoxLayout *v, const QString &sufixo, const QStringList &ordens,
                       TRadioGroup *&ordem, TCheckBox *&crescente, TButton *&selecionar) {
        // The three controls are handed back through references because they are members: the SQL…
        // methods read the sort and its direction, and the caller connects the button. The first
        // sort, ascending, is the starting choice on the pages built with this helper.
        ordem = grupo(p, QStringLiteral("RadioGroupOrdem") + sufixo, QStringLiteral("Ordenar por"),
                      ordens, 0);
        crescente = marca(p, QStringLiteral("CheckBoxCrescente") + sufixo,
                          QStringLiteral("Crescente"), true);
        selecionar =
            botao(p, QStringLiteral("bbSelecionar") + sufixo, QStringLiteral("&Selecionar"));
        v->addLayout(linha({ordem, crescente, selecionar}));
    };
    // The grids below take their data sources from this module, so it has to exist before the
    // first of them is created.
    TDMRCA *dm = ObtemDMRCA();
    // SQLTitulos and SQLCobrancaCarteira translate these positions into columns: 1 is the party, 2
    // the value, and anything else falls to the due date. Reordering the texts alone would sort by
    // the wrong column.
    const QStringList ordemPadrao{QStringLiteral("D.Venc"), QStringLiteral("Parceiro"),
                                  QStringLiteral("Valor")};

    // "Carteira de Clientes".
    {
        TabSheetCarteira = paginas->AddPage(QStringLiteral("Carteira de Clientes"));
        TabSheetCarteira->SetName(QStringLiteral("TabSheetCarteira"));
        QWidget *p = TabSheetCarteira;
        auto *v = new QVBoxLayout(p);
        EditLocCod = edit(p, "EditLocCod", 70);
        bbLoc = lista(p, "bbLoc");
        EditLocDes = descricao(p, "EditLocDes");
        v->addLayout(
            linha({rotulo(p, QStringLiteral("Localidade")), EditLocCod, bbLoc, EditLocDes}));
        // An index of -1 leaves both buttons unmarked, and SQLCarteira then puts no condition on
        // parsit, so active and inactive clients are listed together until one of them is picked.
        RadioGroupSitCli = grupo(p, "RadioGroupSitCli", QStringLiteral("Situação"),
                                 {QStringLiteral("Ativo"), QStringLiteral("Inativo")}, -1);
        CheckBoxBloqueados =
            marca(p, "CheckBoxBloqueados", QStringLiteral("Somente os Clientes bloqueados"), false);
        RadioGroupOrdemCli = grupo(p, "RadioGroupOrdemCli", QStringLiteral("Ordenar por"),
                                   {QStringLiteral("Parceiro"), QStringLiteral("Localidade")}, 0);
        CheckBoxCrescenteCli = marca(p, "CheckBoxCrescenteCli", QStringLiteral("Crescente"), true);
        bbSelecionarCli = botao(p, "bbSelecionarCli", QStringLiteral("&Selecionar"));
        v->addLayout(linha({RadioGroupSitCli, CheckBoxBloqueados, RadioGroupOrdemCli,
                            CheckBoxCrescenteCli, bbSelecionarCli}));
        rotulo(p, QStringLiteral("Carteira de clientes (Vermelho=Bloqueados)"));
        DBGridCli = grade(p, "DBGridCli", dm->dsCli,
                          {{QStringLiteral("parcod"), {}},
                           {QStringLiteral("pardes"), {}},
                           {QStringLiteral("Fantasia"), {}},
                           {QStringLiteral("clibloq"), {}},
                           {QStringLiteral("cliducomp"), {}},
                           {QStringLiteral("dia_ult_comp"), {}},
                           {QStringLiteral("locdes"), {}}});
        DBGridCli->OnDrawColumnCell = {
            this,
            [this](QObject *, const QRect &r, int col, TColumn *coluna, TGridDrawState estado) {
                // The handler can run while the data module is gone or its query is closed or
                // empty, and reading a field would then have nothing to read. The test below takes
                // clibloq from the query's current row, so it depends on the grid having placed
                // the dataset on the row being painted.
                TQuery *q = DMRCA ? DMRCA->QueryCli : nullptr;
                if (!q || !q->Active() || q->IsEmpty())
                    return;
                if (q->FieldByName(QStringLiteral("clibloq")).AsString() != QLatin1String("S"))
                    return;
                // The colour must be set before the default drawing, which then writes the cell's
                // text with it. Rows that are not blocked have already left the handler and keep
                // the normal colour.
                DBGridCli->Canvas().Font().SetColor(clRed);
                DBGridCli->DefaultDrawColumnCell(r, col, coluna, estado);
            }};
        v->addWidget(DBGridCli, 1);
        PanelQtdeCli = painel(p, "PanelQtdeCli");
        bbImprimirCli = botao(p, "bbImprimirCli", QStringLiteral("Imprimir"));
        bbExportarCli = botao(p, "bbExportarCli", QStringLiteral("Exportar"));
        v->addLayout(linha({PanelQtdeCli, bbImprimirCli, bbExportarCli}));
        bbSelecionarCli->OnClick = {this, [this](QObject *) { SelecionaCarteira(); }};
        bbImprimirCli->OnClick = {this, [this](QObject *) { ImprimeCarteira(); }};
        bbExportarCli->OnClick = {this, [this](QObject *) { ExportaCarteira(); }};
    }

    // "Títulos em Aberto".
    {
        TabSheetTitulos = paginas->AddPage(QStringLiteral("Títulos em Aberto"));
        TabSheetTitulos->SetName(QStringLiteral("TabSheetTitulos"));
        QWidget *p = TabSheetTitulos;
        auto *v = new QVBoxLayout(p);
        EditCliTitCod = edit(p, "EditCliTitCod", 90);
        bbCliTit = lista(p, "bbCliTit");
        EditCliTitDes = descricao(p, "EditCliTitDes");
        EditTCTitCod = edit(p, "EditTCTitCod", 60);
        bbTCTit = lista(p, "bbTCTit");
        EditTCTitDes = descricao(p, "EditTCTitDes");
        v->addLayout(linha({rotulo(p, QStringLiteral("Cliente")), EditCliTitCod, bbCliTit,
                            EditCliTitDes, rotulo(p, QStringLiteral("Tipo de Cobrança")),
                            EditTCTitCod, bbTCTit, EditTCTitDes}));
        ComboBoxStatusTit =
            combo(p, "ComboBoxStatusTit",
                  {QStringLiteral("Todos os Títulos"), QStringLiteral("Não Baixados"),
                   QStringLiteral("Em Aberto"), QStringLiteral("Baixados"),
                   QStringLiteral("Aguardando Compensação"), QStringLiteral("Antecipados"),
                   QStringLiteral("Devolvidos Reapresentáveis"),
                   QStringLiteral("Custódia de Cheque"), QStringLiteral("Devolvidos Definitivos")},
                  0);
        // Position 0 filters on docdlan; any other, including the 1 set here at the start, filters
        // on docdvenc (see CondicoesTitulos).
        ComboBoxDataTit =
            combo(p, "ComboBoxDataTit", {QStringLiteral("D.Lanc"), QStringLiteral("D.Venc")}, 1);
        DateIniTit = data(p, "DateIniTit");
        DateFimTit = data(p, "DateFimTit");
        CheckBoxQualquerDataTit =
            marca(p, "CheckBoxQualquerDataTit", QStringLiteral("Qualquer Data"), false);
        v->addLayout(linha({rotulo(p, QStringLiteral("Status")), ComboBoxStatusTit, ComboBoxDataTit,
                            DateIniTit, DateFimTit, CheckBoxQualquerDataTit}));
        selecao(p, v, QStringLiteral("Tit"), ordemPadrao, RadioGroupOrdemTit, CheckBoxCrescenteTit,
                bbSelecionarTit);
        // ImprimeTitulos and ExportaTitulos decide by the index of the inner page: 2 is the list
        // by collection type, which has its own dataset, and 1 is the summary, which has its own
        // print layout. Moving these pages means changing those tests.
        PageControlTit = new TPageControl(p);
        PageControlTit->SetName(QStringLiteral("PageControlTit"));
        TTabSheet *detalhado = PageControlTit->AddPage(QStringLiteral("por Cliente (Detalhado)"));
        TTabSheet *resumido = PageControlTit->AddPage(QStringLiteral("por Cliente (Resumido)"));
        TTabSheet *cobranca = PageControlTit->AddPage(QStringLiteral("Títulos por Cobrança"));
        DBGridTit = grade(detalhado, "DBGridTit", dm->dsTit,
                          {{QStringLiteral("docdvenc"), QStringLiteral("D.Venc")},
                           {QStringLiteral("parcod"), QStringLiteral("Cod.Parceiro")},
                           {QStringLiteral("pardes"), QStringLiteral("Parceiro")},
                           {QStringLiteral("parfone"), QStringLiteral("Fone")},
                           {QStringLiteral("docv"), QStringLiteral("Valor")},
                           {QStringLiteral("tctdoc"), QStringLiteral("Cob")},
                           {QStringLiteral("doc_notafiscal"), QStringLiteral("N.Fiscal")},
                           {QStringLiteral("docnum"), QStringLiteral("Doc/Cheque")},
                           {QStringLiteral("docbancod"), QStringLiteral("Cod.Banco")},
                           {QStringLiteral("docag"), QStringLiteral("Agência")},
                           {QStringLiteral("doccc"), QStringLiteral("C.Corr")},
                           {QStringLiteral("docsta"), QStringLiteral("Sta")},
                           {QStringLiteral("atraso"), QStringLiteral("Atraso")},
                           {QStringLiteral("juros"), QStringLiteral("Juros")},
                           {QStringLiteral("docdlan"), QStringLiteral("D.Lanc")}});
        (new QVBoxLayout(detalhado))->addWidget(DBGridTit);
        // Bound to the same data source as the detailed grid, so the two are views of one dataset:
        // a single selection fills both, and they share the current row and the sort.
        DBGridTitRes = grade(resumido, "DBGridTitRes", dm->dsTit,
                             {{QStringLiteral("docdlan"), QStringLiteral("D.Lanc")},
                              {QStringLiteral("parcod"), QStringLiteral("Código")},
                              {QStringLiteral("pardes"), QStringLiteral("Parceiro")},
                              {QStringLiteral("tctdoc"), QStringLiteral("Cob")},
                              {QStringLiteral("docdvenc"), QStringLiteral("D.Venc")},
                              {QStringLiteral("docv"), QStringLiteral("Valor")}});
        (new QVBoxLayout(resumido))->addWidget(DBGridTitRes);
        DBGridTitCob = grade(cobranca, "DBGridTitCob", dm->dsTitCob,
                             {{QStringLiteral("tccod"), {}},
                              {QStringLiteral("tcdes"), {}},
                              {QStringLiteral("tctdoc"), {}},
                              {QStringLiteral("valor"), {}},
                              {QStringLiteral("juros"), {}}});
        (new QVBoxLayout(cobranca))->addWidget(DBGridTitCob);
        v->addWidget(PageControlTit, 1);
        PanelTotalTit = painel(p, "PanelTotalTit");
        bbImprimirTit = botao(p, "bbImprimirTit", QStringLiteral("Imprimir"));
        bbExportarTit = botao(p, "bbExportarTit", QStringLiteral("Exportar"));
        v->addLayout(linha({PanelTotalTit, bbImprimirTit, bbExportarTit}));
        bbSelecionarTit->OnClick = {this, [this](QObject *) { SelecionaTitulos(); }};
        bbImprimirTit->OnClick = {this, [this](QObject *) { ImprimeTitulos(); }};
        bbExportarTit->OnClick = {this, [this](QObject *) { ExportaTitulos(); }};
    }

    // "Devoluções".
    {
        TabSheetDevolucoes = paginas->AddPage(QStringLiteral("Devoluções"));
        TabSheetDevolucoes->SetName(QStringLiteral("TabSheetDevolucoes"));
        QWidget *p = TabSheetDevolucoes;
        auto *v = new QVBoxLayout(p);
        DateIniDev = data(p, "DateIniDev");
        DateFimDev = data(p, "DateFimDev");
        CheckBoxQualquerDataDev =
            marca(p, "CheckBoxQualquerDataDev", QStringLiteral("Qualquer Data"), false);
        // With one possible choice the combo needs no member: nothing reads it back, and
        // SQLDevolucoes names nfdtemi itself.
        v->addLayout(linha({combo(p, "ComboBoxDataDev", {QStringLiteral("Dt.Emissão")}, 0),
                            DateIniDev, DateFimDev, CheckBoxQualquerDataDev}));
        selecao(p, v, QStringLiteral("Dev"),
                {QStringLiteral("Dt.Emissão"), QStringLiteral("Parceiro"), QStringLiteral("Valor")},
                RadioGroupOrdemDev, CheckBoxCrescenteDev, bbSelecionarDev);
        rotulo(p, QStringLiteral("N.Fiscais Devolvidas (Devoluções)"));
        DBGridNFDev = grade(p, "DBGridNFDev", dm->dsNFDev,
                            {{QStringLiteral("nfrcaparcod"), QStringLiteral("Cód.RCA")},
                             {QStringLiteral("nfnum"), QStringLiteral("Nota Fiscal")},
                             {QStringLiteral("nfserie"), QStringLiteral("Série")},
                             {QStringLiteral("nfdtemi"), QStringLiteral("Dt.Emissão")},
                             {QStringLiteral("parcod"), QStringLiteral("Cód.Cli")},
                             {QStringLiteral("pardes"), QStringLiteral("Cliente")},
                             {QStringLiteral("valor"), QStringLiteral("Valor")}});
        v->addWidget(DBGridNFDev, 2);
        DBGridDevMot = grade(p, "DBGridDevMot", dm->dsDevMot,
                             {{QStringLiteral("nf_tdvnf_id"), {}},
                              {QStringLiteral("tdvnf_descricao"), {}},
                              {QStringLiteral("qt_dev"), {}},
                              {QStringLiteral("valor"), {}}});
        v->addWidget(DBGridDevMot, 1);
        PanelTotalDev = painel(p, "PanelTotalDev");
        bbImprimirDev = botao(p, "bbImprimirDev", QStringLiteral("Imprimir"));
        bbExportarDev = botao(p, "bbExportarDev", QStringLiteral("Exportar"));
        bbExportarDevMot = botao(p, "bbExportarDevMot", QStringLiteral("Exportar por Motivo"));
        v->addLayout(linha({PanelTotalDev, bbImprimirDev, bbExportarDev, bbExportarDevMot}));
        bbSelecionarDev->OnClick = {this, [this](QObject *) { SelecionaDevolucoes(); }};
        bbImprimirDev->OnClick = {this, [this](QObject *) { ImprimeDevolucoes(); }};
        bbExportarDev->OnClick = {this, [this](QObject *) { ExportaDevolucoes(); }};
        bbExportarDevMot->OnClick = {this, [this](QObject *) { ExportaDevolucoesMotivo(); }};
    }

    // "Trocas" and "Bonificações".
    auto faturas = [&](PaginaFaturas &f, const QString &titulo, const char *sufixo,
                       const QStringList &datas, const QString &terceiraData, TDataSource *fonte) {
        // The suffix completes the names of the page and its controls: "Troca" gives
        // TabSheetTroca, DateIniTroca, DBGridTroca. It has to differ between the two calls to keep
        // those names distinct.
        const QString s = QString::fromLatin1(sufixo);
        f.Pagina = paginas->AddPage(titulo);
        f.Pagina->SetName(QStringLiteral("TabSheet") + s);
        QWidget *p = f.Pagina;
        auto *v = new QVBoxLayout(p);
        // In the exchanges' list position 0 is the blank kind, so 1 is "Dt.Emissão". The bonuses'
        // list has no blank entry, and its index is corrected after the call.
        f.ComboBoxData = combo(p, QStringLiteral("ComboBoxData") + s, datas, 1);
        f.DateIni = data(p, QStringLiteral("DateIni") + s);
        f.DateFim = data(p, QStringLiteral("DateFim") + s);
        f.CheckBoxQualquerData = marca(p, QStringLiteral("CheckBoxQualquerData") + s,
                                       QStringLiteral("Qualquer Data"), false);
        f.EditPercDesc = edit(p, QStringLiteral("EditPercDesc") + s, 60);
        TEdit *percentual = f.EditPercDesc;
        percentual->OnKeyPress = [](QObject *, QChar &key) {
            // Digits, the decimal comma and control characters below 32, such as Backspace, pass;
            // any other key is replaced by a null character and so dropped. This looks at single
            // keys only, so "1,,2" can still be typed; the whole text is checked by
            // SelecionaFaturas.
            if (!key.isDigit() && key != QLatin1Char(',') && key.unicode() >= 32)
                key = QChar();
        };
        v->addLayout(linha({f.ComboBoxData, f.DateIni, f.DateFim, f.CheckBoxQualquerData,
                            rotulo(p, QStringLiteral("% Desconto")), f.EditPercDesc}));
        selecao(p, v, s,
                {QStringLiteral("Dt.Emissão"), QStringLiteral("Parceiro"), QStringLiteral("Valor")},
                f.RadioGroupOrdem, f.CheckBoxCrescente, f.bbSelecionar);
        // One column list serves both pages because SQLFaturas calls its sum fat_vl whichever of
        // the two amounts it adds up. Of the captions, just that of fat_nf_dtsai is chosen by the
        // caller.
        f.DBGrid = grade(p, QStringLiteral("DBGrid") + s, fonte,
                         {{QStringLiteral("fat_emp_cod"), QStringLiteral("Filial")},
                          {QStringLiteral("fat_rca_cod"), QStringLiteral("Cód.RCA")},
                          {QStringLiteral("fat_nf_num"), QStringLiteral("Nota Fiscal")},
                          {QStringLiteral("fat_nf_serie"), QStringLiteral("Série")},
                          {QStringLiteral("fat_nf_dtemi"), QStringLiteral("Dt.Emissão")},
                          {QStringLiteral("fat_nf_dtlan"), QStringLiteral("Dt.Lanc")},
                          {QStringLiteral("fat_nf_dtsai"), terceiraData},
                          {QStringLiteral("fat_vl"), QStringLiteral("Valor")},
                          {QStringLiteral("fat_opnf_tipo"), QStringLiteral("Operação")},
                          {QStringLiteral("fat_par_cod"), QStringLiteral("Cód.Cli")},
                          {QStringLiteral("fat_par_des"), QStringLiteral("Cliente")},
                          {QStringLiteral("pardddfone"), QStringLiteral("DDD")},
                          {QStringLiteral("parfone"), QStringLiteral("Telefone")}});
        v->addWidget(f.DBGrid, 1);
        f.PanelTotal = painel(p, QStringLiteral("PanelTotal") + s);
        f.bbImprimir = botao(p, QStringLiteral("bbImprimir") + s, QStringLiteral("Imprimir"));
        v->addLayout(linha({f.PanelTotal, f.bbImprimir}));
    };
    // The blank first entry is a real choice: SQLFaturas finds no date column for it and so lists
    // the exchanges of any date.
    faturas(Trocas, QStringLiteral("Trocas"), "Troca",
            {QString(), QStringLiteral("Dt.Emissão"), QStringLiteral("Dt.Lançamento"),
             QStringLiteral("Dt.Saída")},
            QStringLiteral("Dt.Venc"), dm->dsTroca);
    Trocas.bbSelecionar->OnClick = {this, [this](QObject *) { SelecionaTrocas(); }};
    Trocas.bbImprimir->OnClick = {this, [this](QObject *) { ImprimeTrocas(); }};

    // "Cobrança Em Carteira".
    {
        TabSheetCarteiraCob = paginas->AddPage(QStringLiteral("Cobrança Em Carteira"));
        TabSheetCarteiraCob->SetName(QStringLiteral("TabSheetCarteiraCob"));
        QWidget *p = TabSheetCarteiraCob;
        auto *v = new QVBoxLayout(p);
        EditCliCartCod = edit(p, "EditCliCartCod", 90);
        bbCliCart = lista(p, "bbCliCart");
        EditCliCartDes = descricao(p, "EditCliCartDes");
        EditTCCartCod = edit(p, "EditTCCartCod", 60);
        bbTCCart = lista(p, "bbTCCart");
        EditTCCartDes = descricao(p, "EditTCCartDes");
        v->addLayout(linha({rotulo(p, QStringLiteral("Cliente")), EditCliCartCod, bbCliCart,
                            EditCliCartDes, rotulo(p, QStringLiteral("Tipo de Cobrança")),
                            EditTCCartCod, bbTCCart, EditTCCartDes}));
        // SQLCobrancaCarteira tests positions 1 (open) and 2 (settled); the starting position 0
        // adds no status condition.
        RadioGroupSitCart = grupo(
            p, "RadioGroupSitCart", QStringLiteral("Situação"),
            {QStringLiteral("Todos"), QStringLiteral("Em Aberto"), QStringLiteral("Quitadas")}, 0);
        // The order differs from what the captions of other pages suggest: 0 is the entry date, 1
        // the due date and 2 the issue date, and SQLCobrancaCarteira relies on exactly these
        // positions.
        ComboBoxDataCart = combo(
            p, "ComboBoxDataCart",
            {QStringLiteral("D.Lanc."), QStringLiteral("D.Venc."), QStringLiteral("D.Emi.")}, 1);
        DateIniCart = data(p, "DateIniCart");
        DateFimCart = data(p, "DateFimCart");
        CheckBoxQualquerDataCart =
            marca(p, "CheckBoxQualquerDataCart", QStringLiteral("Qualquer Data"), false);
        v->addLayout(linha({RadioGroupSitCart, ComboBoxDataCart, DateIniCart, DateFimCart,
                            CheckBoxQualquerDataCart}));
        selecao(p, v, QStringLiteral("Cart"), ordemPadrao, RadioGroupOrdemCart,
                CheckBoxCrescenteCart, bbSelecionarCart);
        rotulo(p, QStringLiteral("Títulos sob responsabilidade do vendedor"));
        DBGridCart = grade(p, "DBGridCart", dm->DSCart,
                           {{QStringLiteral("creceb_emp_cod"), QStringLiteral("Filial")},
                            {QStringLiteral("creceb_docnum"), QStringLiteral("Nº.Documento")},
                            {QStringLiteral("creceb_dtemi"), QStringLiteral("Dt.Emissão")},
                            {QStringLiteral("creceb_dtlan"), QStringLiteral("Dt.Lançamento")},
                            {QStringLiteral("creceb_dtvenc"), QStringLiteral("Dt.Vencimento")},
                            {QStringLiteral("parcod"), QStringLiteral("Cli.Cód")},
                            {QStringLiteral("pardes"), QStringLiteral("Cliente")},
                            {QStringLiteral("parfone"), QStringLiteral("Telefone")},
                            {QStringLiteral("creceb_tc_tdoc"), QStringLiteral("Tipo.Cob")},
                            {QStringLiteral("creceb_tc_cod"), QStringLiteral("Cód.Cob")},
                            {QStringLiteral("creceb_tc_des"), QStringLiteral("Cobrança")},
                            {QStringLiteral("creceb_vl"), QStringLiteral("Valor")},
                            {QStringLiteral("juros"), QStringLiteral("Juros")},
                            {QStringLiteral("creceb_vlatual"), QStringLiteral("Vl.Atual")},
                            {QStringLiteral("atraso"), QStringLiteral("Atraso")},
                            {QStringLiteral("creceb_sta"), QStringLiteral("Status")}});
        v->addWidget(DBGridCart, 1);
        PanelTotalCart = painel(p, "PanelTotalCart");
        bbImprimirCart = botao(p, "bbImprimirCart", QStringLiteral("Imprimir"));
        v->addLayout(linha({PanelTotalCart, bbImprimirCart}));
        bbSelecionarCart->OnClick = {this, [this](QObject *) { SelecionaCobrancaCarteira(); }};
        bbImprimirCart->OnClick = {this, [this](QObject *) { ImprimeCobrancaCarteira(); }};
    }

    // This call stands after the collection page, not beside the one for exchanges, because pages
    // are added in the order in which the code runs and this is the last tab.
    faturas(Bonificacoes, QStringLiteral("Bonificações"), "Bon",
            {QStringLiteral("Dt.Emissão"), QStringLiteral("Dt. Lançamento"),
             QStringLiteral("Dt.Saída")},
            QStringLiteral("Dt.Saida"), dm->DsBon);
    // Without the blank entry "Dt.Emissão" is at position 0, so the 1 set inside the helper would
    // start the page on "Dt. Lançamento".
    Bonificacoes.ComboBoxData->SetItemIndex(0);
    Bonificacoes.bbSelecionar->OnClick = {this, [this](QObject *) { SelecionaBonificacoes(); }};
    Bonificacoes.bbImprimir->OnClick = {this, [this](QObject *) { ImprimeBonificacoes(); }};

    // The filter lookups: locality, client and collection type, by the screen's callback.
    const TSQLLookupEvent sql = [this](QObject *s, int tipo, QString &texto) {
        tela_->MontaSQLLookup(s, tipo, texto);
    };
    TCriadorLookup::Create(EditLocCod, {EditLocDes}, bbLoc, sql);
    // Leaving a changed client code on the titles page looks it up and runs the selection.
    EditCliTitCod->OnExit = {this, [this](QObject *s) {
                                 // The lookup helper is searched for as a child of the edit at the
                                 // moment of leaving, since it is created only after this handler
                                 // has been assigned.
                                 auto *l = EditCliTitCod->findChild<TCriadorLookup *>();
                                 // The flag is read before EditExit handles the code, so the
                                 // decision to select again rests on the edit as the user left it.
                                 const bool alterado = l && l->CodigoAlterado();
                                 if (l)
                                     l->EditExit(s);
                                 // EditExit has run by now, so the description was looked up
                                 // before the selection starts. With no representative on the
                                 // screen the code is 0 and nothing is selected.
                                 if (alterado && tela_->CodigoRCA() > 0)
                                     SelecionaTitulos();
                             }};
    TCriadorLookup::Create(EditCliTitCod, {EditCliTitDes}, bbCliTit, sql);
    TCriadorLookup::Create(EditTCTitCod, {EditTCTitDes}, bbTCTit, sql);
    TCriadorLookup::Create(EditCliCartCod, {EditCliCartDes}, bbCliCart, sql);
    TCriadorLookup::Create(EditTCCartCod, {EditTCCartDes}, bbTCCart, sql);
}

// Recognizes the filter edits of the report pages by their address and fills in the statement for
// the one that asks. For any other sender it returns false and leaves `sql` untouched, so the
// caller can tell that the control is not one of these.
bool TFormRCARelatorios::MontaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    // Type 1 resolves a typed code into its description; any other type lists codes and
    // descriptions whose text matches a "like" pattern. Both forms take a single parameter, :0.
    const bool codigo = tipo == 1;
    if (sender == EditLocCod) {
        sql = codigo ? QStringLiteral("select locdes from loc where loccod = :0")
                     : QStringLiteral("select loccod as Código, locdes as Localidade from loc "
                                      "where locdes like :0 order by locdes");
        return true;
    }
    // The client edits of the titles page and of the collection page share their statements, as
    // the two collection type edits do below.
    if (sender == EditCliTitCod || sender == EditCliCartCod) {
        sql = codigo ? QStringLiteral("select pardes from par where parcod = :0")
                     : QStringLiteral("select parcod as Código, pardes as Parceiro from par "
                                      "where pardes like :0 order by pardes");
        return true;
    }
    if (sender == EditTCTitCod || sender == EditTCCartCod) {
        sql = codigo ? QStringLiteral("select tcdes from tc where tccod = :0")
                     : QStringLiteral("select tccod as Código, tcdes as Cobrança from tc where "
                                      "tcdes like :0 order by tcdes");
        return true;
    }
    return false;
}

// Builds the client list of the representative. For representative 12 with "Ativo" marked and
// locality 7, the text ends in "clircaparcod = :0 and parsit = 'A' and loccod = :1 order by pardes
// asc", with 12 and 7 as the values.
TSelecaoRCA TFormRCARelatorios::SQLCarteira() const
{
    TSelecaoRCA s;
    // The left join keeps clients whose locality is not found in loc, and the subtraction gives
    // the days since cliducomp. The text ends in an open comparison, so the representative's
    // parameter must be the very next thing appended.
    s.SQL = QStringLiteral(
        "select parcod, pardes, clibloq, parfan as \"Fantasia\", cliducomp, "
        "(current_date - cliducomp) as dia_ult_comp, locdes from cli join par on parcod = "
        "cliparcod left join loc on loccod = cliloccod where clircaparcod = ");
    s.SQL += s.Parametro(Variant(tela_->CodigoRCA()));
    if (RadioGroupSitCli->ItemIndex() == 0)
        s.E(QStringLiteral("parsit = 'A'"), {});
    else if (RadioGroupSitCli->ItemIndex() == 1)
        s.E(QStringLiteral("parsit = 'I'"), {});
    if (CheckBoxBloqueados->Checked())
        s.E(QStringLiteral("clibloq = 'S'"), {});
    // The condition is on the column of the left-joined table, so choosing a locality also drops
    // the clients that have none.
    if (const int loc = CodigoFiltro(EditLocCod))
        s.E(QStringLiteral("loccod = ?"), {Variant(loc)});
    s.SQL += Ordem(RadioGroupOrdemCli->ItemIndex() == 1 ? QStringLiteral("locdes")
                                                        : QStringLiteral("pardes"),
                   CheckBoxCrescenteCli);
    return s;
}

namespace {

// The conditions shared by the two title lists.
void CondicoesTitulos(TSelecaoRCA &s, const TFormRCARelatorios &r, int rca)
{
    // This brings the "where", so it must be called right after the joins, before any other
    // condition and before the grouping. Later conditions can then be added with E.
    s.SQL += QStringLiteral(" where doctipo in ('CRC','CRO') and docsta not in ('RN','EX')");
    // Position 0 and "nothing selected" (-1) add no condition. The upper bound keeps the index
    // inside statusTitulos if the combo ever gets more entries than the table.
    const int status = r.ComboBoxStatusTit->ItemIndex();
    if (status > 0 && status < int(std::size(statusTitulos)))
        s.E(QString::fromLatin1(statusTitulos[status]), {});
    // Company and representative come first and are always :0 and :1. With the date filter on, the
    // period takes :2 and :3 and a typed client :4; with it off, the client becomes :2.
    s.E(QStringLiteral("docempparcod = ?"), {Variant(Sessao.CodigoEmpresa)});
    s.E(QStringLiteral("docrcaparcod = ?"), {Variant(rca)});
    // Casting to date drops a time of day, so a title from the afternoon of the final day still
    // falls within the "between".
    if (!r.CheckBoxQualquerDataTit->Checked())
        s.E((r.ComboBoxDataTit->ItemIndex() == 0 ? QStringLiteral("cast(docdlan as date)")
                                                 : QStringLiteral("cast(docdvenc as date)")) +
                QStringLiteral(" between ? and ?"),
            {Variant(r.DateIniTit->Date()), Variant(r.DateFimTit->Date())});
    if (const int cliente = CodigoFiltro(r.EditCliTitCod))
        s.E(QStringLiteral("docdevparcod = ?"), {Variant(cliente)});
    if (const int tc = CodigoFiltro(r.EditTCTitCod))
        s.E(QStringLiteral("doctccod = ?"), {Variant(tc)});
}

// The date condition of a page with a date kind and "Qualquer Data".
void CondicaoData(TSelecaoRCA &s, const QString &coluna, const TCheckBox *qualquer,
                  const TDateTimePicker *ini, const TDateTimePicker *fim)
{
    // An empty column means that the page's date kind is "none"; this and the "Qualquer Data" box
    // each suffice to leave the period out, and then no parameter is registered.
    if (coluna.isEmpty() || qualquer->Checked())
        return;
    s.E(QStringLiteral("cast(") + coluna + QStringLiteral(" as date) between ? and ?"),
        {Variant(ini->Date()), Variant(fim->Date())});
}

} // namespace

// One row per title, with days late and interest computed by server functions. The same rows feed
// the detailed and the summary grid and both of their print layouts, so a column removed here
// affects all four.
TSelecaoRCA TFormRCARelatorios::SQLTitulos() const
{
    TSelecaoRCA s;
    s.SQL = QStringLiteral(
        "select docdvenc, parcod, substr(pardes, 1, 30) as pardes, parfone, docv, tctdoc, "
        "docdlan, doc_notafiscal, docnum, docbancod, docag, doccc, docsta, "
        "f_atraso(docdbai, docdvenc, docdpag) as atraso, "
        "f_calc_juros(docempparcod, docdvenc, docv, 'J') as juros "
        "from doc join par on parcod = docdevparcod left join tc on tccod = doctccod");
    CondicoesTitulos(s, *this, tela_->CodigoRCA());
    // Stands outside CondicoesTitulos, so it limits this list but not the summary by collection
    // type, which is built from the shared conditions alone.
    s.E(QStringLiteral("doc_cart_codigo = 1"), {});
    // Grouping by doccod keeps each title in a row of its own. Selected columns such as docv and
    // docdlan are not in the list, which relies on the server accepting them as determined by
    // doccod.
    s.SQL += QStringLiteral(" group by doccod, parcod, pardes, parfone, tctdoc");
    const int ordem = RadioGroupOrdemTit->ItemIndex();
    s.SQL += Ordem(ordem == 1   ? QStringLiteral("pardes")
                   : ordem == 2 ? QStringLiteral("docv")
                                : QStringLiteral("cast(docdvenc as date)"),
                   CheckBoxCrescenteTit);
    return s;
}

// Sums value and interest per collection type under the same filters as the title list. The left
// join gathers titles without a matching type in a row with empty description, so they still count
// in the total.
TSelecaoRCA TFormRCARelatorios::SQLTitulosCobranca() const
{
    TSelecaoRCA s;
    s.SQL = QStringLiteral(
        "select tccod, tcdes, tctdoc, round(sum(docv), 2) as valor, "
        "round(sum(f_calc_juros(docempparcod, docdvenc, docv, 'J')), 2) as juros "
        "from doc join par on parcod = docdevparcod left join tc on tccod = doctccod");
    CondicoesTitulos(s, *this, tela_->CodigoRCA());
    // The order is fixed, largest amount first: the sort controls of the page act on the title
    // list, not on this one.
    s.SQL += QStringLiteral(" group by tccod, tcdes, tctdoc order by valor desc");
    return s;
}

// Lists return invoices with the sum of their items, one row per invoice. An invoice belongs to
// the representative through its client (clircaparcod), so the nfrcaparcod shown in the grid may
// be another representative's code. The coalesce calls keep rows whose status is null, which a
// bare "<>" would drop, and give 0 for an invoice without items.
TSelecaoRCA TFormRCARelatorios::SQLDevolucoes() const
{
    TSelecaoRCA s;
    s.SQL = QStringLiteral(
        "select nfrcaparcod, nfnum, nfserie, nfdtemi, parcod, pardes, "
        "coalesce(round(sum(nfivl), 2), 0) as valor from nf left join nfi on nfinfcod = nfcod "
        "join opnf on opnfcod = nfopnfcod and opnftopnfcod = 'DC' and coalesce(opnfsta, '') <> "
        "'C' and coalesce(nfsta, '') <> 'EX' and nfempparcod = ");
    s.SQL += s.Parametro(Variant(Sessao.CodigoEmpresa));
    s.SQL += QStringLiteral(" join cli on cliparcod = nfparcod and clircaparcod = ");
    s.SQL += s.Parametro(Variant(tela_->CodigoRCA()));
    // Company and representative are already fixed in the joins as :0 and :1. "where true" is
    // there so that the optional period can be appended with " and ", as :2 and :3.
    s.SQL += QStringLiteral(" join par on parcod = nfparcod where true");
    CondicaoData(s, QStringLiteral("nfdtemi"), CheckBoxQualquerDataDev, DateIniDev, DateFimDev);
    s.SQL +=
        QStringLiteral(" group by nfcod, nfrcaparcod, nfnum, nfserie, nfdtemi, parcod, pardes");
    const int ordem = RadioGroupOrdemDev->ItemIndex();
    s.SQL += Ordem(ordem == 1   ? QStringLiteral("pardes")
                   : ordem == 2 ? QStringLiteral("valor")
                                : QStringLiteral("nfdtemi"),
                   CheckBoxCrescenteDev);
    return s;
}

TSelecaoRCA TFormRCARelatorios::SQLDevolucoesMotivo() const
{
    // The same returns, grouped by their reason.
    TSelecaoRCA s = SQLDevolucoes();
    // The statement for the returns is reworked as text: its "order by" is cut off, the reason's
    // code is added to the columns and to the grouping, and the result becomes a subquery. Both
    // replacements look for exact pieces of SQLDevolucoes, and if those were reworded there they
    // would silently do nothing, leaving the outer query without nf_tdvnf_id. Only SQL is
    // replaced, so Parametros still fits. The inner rows are invoices, hence count(*) counts
    // invoices, and the left join keeps those without a reason.
    s.SQL = QStringLiteral("select nf_tdvnf_id, tdvnf_descricao, count(*) as qt_dev, "
                           "round(sum(valor), 2) as valor "
                           "from (") +
            s.SQL.left(s.SQL.indexOf(QStringLiteral(" order by ")))
                .replace(QStringLiteral("select nfrcaparcod,"),
                         QStringLiteral("select nfmotivdevolnfcod as nf_tdvnf_id, nfrcaparcod,"))
                .replace(QStringLiteral(" group by nfcod,"),
                         QStringLiteral(" group by nfcod, nfmotivdevolnfcod,")) +
            QStringLiteral(") d left join tdvnf on tdvnf_id = nf_tdvnf_id group by nf_tdvnf_id, "
                           "tdvnf_descricao order by valor desc");
    return s;
}

// Serves exchanges and bonuses alike: the flag chooses both the amount to sum and the operation
// type to keep ('TR' with fat_vl_tr, 'BV' with fat_vl_bo), and the two must go together. The rest
// comes from the controls of the page passed in.
TSelecaoRCA TFormRCARelatorios::SQLFaturas(const PaginaFaturas &pagina, bool bonificacao) const
{
    TSelecaoRCA s;
    s.SQL =
        QStringLiteral("select fat_emp_cod, fat_rca_cod, fat_nf_num, fat_nf_serie, fat_nf_dtemi, "
                       "fat_nf_dtlan, fat_nf_dtsai, round(sum(") +
        (bonificacao ? QStringLiteral("fat_vl_bo") : QStringLiteral("fat_vl_tr")) +
        QStringLiteral("), 2) as fat_vl, fat_opnf_tipo, fat_par_cod, fat_par_des, "
                       "pardddfone, parfone from sd.vw_fat join par on parcod = fat_par_cod "
                       "where fat_opnf_tipo = ") +
        (bonificacao ? QStringLiteral("'BV'") : QStringLiteral("'TR'"));
    s.E(QStringLiteral("fat_emp_cod = ?"), {Variant(Sessao.CodigoEmpresa)});
    s.E(QStringLiteral("fat_rca_cod = ?"), {Variant(tela_->CodigoRCA())});
    // The date kind is recognized by its text, not its position, because the two pages have
    // different lists. The tests are loose on purpose of wording: "Lan" matches both
    // "Dt.Lançamento" and "Dt. Lançamento". An entry that matches none of them leaves the column
    // empty and so the list unfiltered by date.
    const QString tipoData = pagina.ComboBoxData->Text();
    QString coluna;
    if (tipoData.startsWith(QStringLiteral("Dt.Emiss")))
        coluna = QStringLiteral("fat_nf_dtemi");
    else if (tipoData.contains(QStringLiteral("Lan")))
        coluna = QStringLiteral("fat_nf_dtlan");
    else if (tipoData.startsWith(QStringLiteral("Dt.Sa")))
        coluna = QStringLiteral("fat_nf_dtsai");
    // The empty kind filters no date, whatever "Qualquer Data" says.
    CondicaoData(s, coluna, pagina.CheckBoxQualquerData, pagina.DateIni, pagina.DateFim);
    // Grouping by fat_nf_cod, which is not among the selected columns, keeps two invoices apart
    // even when all that is shown of them is equal.
    s.SQL += QStringLiteral(" group by fat_nf_cod, fat_emp_cod, fat_rca_cod, fat_nf_num, "
                            "fat_nf_serie, fat_nf_dtemi, fat_nf_dtlan, fat_nf_dtsai, "
                            "fat_opnf_tipo, fat_par_cod, fat_par_des, pardddfone, parfone");
    const int ordem = pagina.RadioGroupOrdem->ItemIndex();
    s.SQL += Ordem(ordem == 1   ? QStringLiteral("fat_par_des")
                   : ordem == 2 ? QStringLiteral("fat_vl")
                                : QStringLiteral("fat_nf_dtemi"),
                   pagina.CheckBoxCrescente);
    return s;
}

// Lists the titles of the collection page; the meaning of the representative's code in it depends
// on whether a client was typed. With client 50 and representative 12 the parameters are the
// company as :0, 50 as :1, 12 as :2 and the period as :3 and :4; without a client, 12 is :1 and
// the period moves to :2 and :3.
TSelecaoRCA TFormRCARelatorios::SQLCobrancaCarteira() const
{
    TSelecaoRCA s;
    s.SQL = QStringLiteral(
        "select creceb_emp_cod, creceb_docnum, creceb_dtemi, creceb_dtlan, creceb_dtvenc, "
        "cli.parcod, cli.pardes, cli.parfone, creceb_tc_tdoc, creceb_tc_cod, creceb_tc_des, "
        "creceb_vl, creceb_vljuros as juros, creceb_vlatual, "
        "f_atraso(creceb_dtbai, creceb_dtvenc, creceb_dtpag) as atraso, creceb_sta "
        "from sd.vw_creceb join par cli on cli.parcod = creceb_dev_cod where true");
    s.E(QStringLiteral("creceb_emp_cod = ?"), {Variant(Sessao.CodigoEmpresa)});
    const int rca = tela_->CodigoRCA();
    // A typed client: that client's titles among the representative's (those of his sales);
    // otherwise the titles whose debtor is the representative himself.
    if (const int cliente = CodigoFiltro(EditCliCartCod))
        s.E(QStringLiteral("creceb_dev_cod = ? and creceb_rca_cod = ?"),
            {Variant(cliente), Variant(rca)});
    else
        s.E(QStringLiteral("creceb_dev_cod = ?"), {Variant(rca)});
    if (RadioGroupSitCart->ItemIndex() == 1)
        s.E(QStringLiteral("creceb_sta in ('AC','AN','CS','DD','DR','EP','LA','NE','PT','RE')"),
            {});
    else if (RadioGroupSitCart->ItemIndex() == 2)
        s.E(QStringLiteral("creceb_sta = 'BA'"), {});
    const int tipo = ComboBoxDataCart->ItemIndex();
    // The due date is the fallback, used for position 1 and also when nothing is selected in the
    // combo.
    CondicaoData(s,
                 tipo == 0   ? QStringLiteral("creceb_dtlan")
                 : tipo == 2 ? QStringLiteral("creceb_dtemi")
                             : QStringLiteral("creceb_dtvenc"),
                 CheckBoxQualquerDataCart, DateIniCart, DateFimCart);
    if (const int tc = CodigoFiltro(EditTCCartCod))
        s.E(QStringLiteral("creceb_tc_cod = ?"), {Variant(tc)});
    const int ordem = RadioGroupOrdemCart->ItemIndex();
    s.SQL += Ordem(ordem == 1   ? QStringLiteral("cli.pardes")
                   : ordem == 2 ? QStringLiteral("creceb_vl")
                                : QStringLiteral("cast(creceb_dtvenc as date)"),
                   CheckBoxCrescenteCart);
    return s;
}

// Runs a selection on one of the module's datasets. The text must be in place before the
// parameters, which belong to it, and the values before Open. Opening again discards the rows of
// the previous selection, which the grids and the print methods were using.
void TFormRCARelatorios::Abre(TQuery &query, const TSelecaoRCA &selecao)
{
    query.Close();
    query.SQL().SetText(selecao.SQL);
    // Position i of the list goes to the i-th parameter of the query. That holds because the
    // builders number the names in the order in which they stand in the text.
    for (int i = 0; i < selecao.Parametros.size(); ++i)
        query.Params()[i].SetValue(selecao.Parametros[i]);
    query.Open();
}

// Takes code, name and phone of the representative at the moment of the selection. Reports print
// these stored values, so their heading still matches the listed rows after the screen has moved
// on to another representative. The caller fills in count and totals.
TResultadoPaginaRCA TFormRCARelatorios::NovoResultado() const
{
    TResultadoPaginaRCA r;
    r.RcaCod = tela_->CodigoRCA();
    r.RcaDes = tela_->NomeRCA();
    r.RcaFone = tela_->FoneRCA();
    return r;
}

// Opens the client list first and only then replaces the stored result, because the count is taken
// from the opened query. ImprimeCarteira later prints that stored count.
void TFormRCARelatorios::SelecionaCarteira()
{
    TQuery &q = *ObtemDMRCA()->QueryCli;
    Abre(q, SQLCarteira());
    ResultadoCarteira = NovoResultado();
    ResultadoCarteira.Quantidade = q.RecordCount();
    PanelQtdeCli->SetCaption(QStringLiteral("Qt.Clientes: ") +
                             Quantidade(ResultadoCarteira.Quantidade));
}

// Fills two datasets from the same filters: the title list, shown by two grids, and the summary by
// collection type. Each gets its own result, because the printed summary shows a total taken from
// its own rows.
void TFormRCARelatorios::SelecionaTitulos()
{
    TDMRCA *dm = ObtemDMRCA();
    Abre(*dm->QueryTit, SQLTitulos());
    Abre(*dm->QueryTitCob, SQLTitulosCobranca());
    ResultadoTitulos = NovoResultado();
    ResultadoTitulos.Quantidade = dm->QueryTit->RecordCount();
    ResultadoTitulos.Total = Soma(*dm->QueryTit, QStringLiteral("docv"));
    ResultadoTitulosCob = NovoResultado();
    ResultadoTitulosCob.Quantidade = dm->QueryTitCob->RecordCount();
    ResultadoTitulosCob.Total = Soma(*dm->QueryTitCob, QStringLiteral("valor"));
    // The caption shows count and total of the title list whichever inner page is in front; the
    // total by collection type appears on paper only.
    PanelTotalTit->SetCaption(QStringLiteral("Qt.Títulos: ") +
                              Quantidade(ResultadoTitulos.Quantidade) + QString(14, u' ') +
                              QStringLiteral("Total: ") + FormataValor(ResultadoTitulos.Total));
}

// The list and its grouping by reason are opened one after the other from the same controls, so
// both grids cover the same returns. Count and total come from the list of invoices.
void TFormRCARelatorios::SelecionaDevolucoes()
{
    TDMRCA *dm = ObtemDMRCA();
    Abre(*dm->QueryNFDev, SQLDevolucoes());
    Abre(*dm->QueryDevMot, SQLDevolucoesMotivo());
    ResultadoDevolucoes = NovoResultado();
    ResultadoDevolucoes.Quantidade = dm->QueryNFDev->RecordCount();
    ResultadoDevolucoes.Total = Soma(*dm->QueryNFDev, QStringLiteral("valor"));
    PanelTotalDev->SetCaption(QStringLiteral("Qt.Títulos: ") +
                              Quantidade(ResultadoDevolucoes.Quantidade) + QString(14, u' ') +
                              QStringLiteral("Total: ") + FormataValor(ResultadoDevolucoes.Total));
}

// Shared by exchanges and bonuses; `bonificacao` must match the page and the result passed along
// with it, as it picks the dataset, the statement and the caption.
void TFormRCARelatorios::SelecionaFaturas(PaginaFaturas &pagina, bool bonificacao,
                                          TResultadoPaginaRCA &resultado)
{
    // Checked before the query is touched, ahead of the reading by Percentual below, which would
    // quietly turn unreadable text into 0.
    Validar::EditPercentualDesconto(pagina.EditPercDesc, QStringLiteral("% Desconto"));
    TQuery &q = bonificacao ? *ObtemDMRCA()->QueryBon : *ObtemDMRCA()->QueryTroca;
    Abre(q, SQLFaturas(pagina, bonificacao));
    resultado = NovoResultado();
    resultado.Quantidade = q.RecordCount();
    resultado.Total = Soma(q, QStringLiteral("fat_vl"));
    resultado.Percentual = Percentual(pagina.EditPercDesc);
    // Total stays the gross sum and the discount is kept apart: with 200,00 selected and "12,5"
    // typed, Percentual is 12.5, Desconto 25 and the net value 175. The discount is applied to the
    // whole, not row by row, so the grid keeps showing full amounts.
    resultado.Desconto = resultado.Total * resultado.Percentual / 100;
    // The net value is not stored: it is worked out here and again in ImprimeFaturas, and a change
    // to the formula has to reach both places.
    pagina.PanelTotal->SetCaption(
        Campo((bonificacao ? QStringLiteral("Qt.Bonificações: ") : QStringLiteral("Qt.Trocas: ")) +
                  QString::number(resultado.Quantidade),
              18) +
        Campo(QStringLiteral("Valor: ") + FormataValor(resultado.Total), 25) +
        Campo(QStringLiteral("Desconto: ") + FormataValor(resultado.Desconto), 25) +
        Campo(QStringLiteral("Total: ") + FormataValor(resultado.Total - resultado.Desconto), 25));
}

void TFormRCARelatorios::SelecionaTrocas()
{
    SelecionaFaturas(Trocas, false, ResultadoTrocas);
}

void TFormRCARelatorios::SelecionaBonificacoes()
{
    SelecionaFaturas(Bonificacoes, true, ResultadoBonificacoes);
}

// The total adds up creceb_vl, the title's own value; the interest and the present value shown in
// the grid are not part of it.
void TFormRCARelatorios::SelecionaCobrancaCarteira()
{
    TQuery &q = *ObtemDMRCA()->QCart;
    Abre(q, SQLCobrancaCarteira());
    ResultadoCobrancaCarteira = NovoResultado();
    ResultadoCobrancaCarteira.Quantidade = q.RecordCount();
    ResultadoCobrancaCarteira.Total = Soma(q, QStringLiteral("creceb_vl"));
    PanelTotalCart->SetCaption(QStringLiteral("Qt.Títulos: ") +
                               Quantidade(ResultadoCobrancaCarteira.Quantidade) +
                               QString(14, u' ') + QStringLiteral("Total: ") +
                               FormataValor(ResultadoCobrancaCarteira.Total));
}

// Common path of all the printed reports: refuses an empty selection, puts the heading values in
// front of the report's own ones and runs the layout on the open dataset. `nomes` and `valores`
// are matched by position and must have the same length. `conexao` is the name under which the
// layout receives the dataset.
void TFormRCARelatorios::Imprime(TDataSet *dados, const QString &projeto, const QString &conexao,
                                 const TResultadoPaginaRCA &resultado, const QStringList &nomes,
                                 const QStringList &valores)
{
    // A closed dataset means that no selection was run on this page yet; it gets the same message
    // as a selection without rows, and the stored result is not used.
    if (!dados || !dados->Active() || dados->IsEmpty()) {
        MostraMensagem(QStringLiteral("Não há o que ser Impresso"), MENS_INFORMACAO);
        return;
    }
    // The module keeps the layout's name with its folder, while the print call below is given the
    // bare name.
    ObtemDMRCA()->RvRelRCA = QStringLiteral("RAV/") + projeto;
    const QDate hoje = DataHoraServidor().date();
    // Place and date as in a letter. The quoted 'de' is literal text in Qt's date format, and the
    // Brazilian locale gives the month's name in Portuguese whatever the language of the
    // workstation.
    const QString data = CidadeEmpresa() + QStringLiteral(", ") +
                         QLocale(QLocale::Portuguese, QLocale::Brazil)
                             .toString(hoje, QStringLiteral("dd 'de' MMMM 'de' yyyy"));
    QStringList n{QStringLiteral("Data"), QStringLiteral("RcaDes"), QStringLiteral("RcaCod"),
                  QStringLiteral("RcaFone")};
    QStringList v{data, resultado.RcaDes, QString::number(resultado.RcaCod), resultado.RcaFone};
    // The report's own parameters follow the four common ones; both lists grow by the same step,
    // which keeps name and value at the same position.
    n << nomes;
    v << valores;
    // A failure of the print engine reported as an Exception becomes a warning, and the screen
    // goes on with the selection still open. Exceptions of other types are not stopped here.
    try {
        TDMImpressao impressao;
        impressao.ExecutarProjetoRave(projeto, n, v, {{conexao, dados}});
    } catch (const Exception &e) {
        MostraMensagem(e.Message(), MENS_ADVERTENCIA);
    }
}

void TFormRCARelatorios::ImprimeCarteira()
{
    Imprime(ObtemDMRCA()->QueryCli, QStringLiteral("RCARelCli.RAV"),
            QStringLiteral("RvQueryRelCli"), ResultadoCarteira, {QStringLiteral("QtdeClientes")},
            {QString::number(ResultadoCarteira.Quantidade)});
}

// Prints what the inner page in front shows. The detailed and the summary page differ in layout
// only, sharing dataset, totals and connection name; the list by collection type uses its own
// dataset and result and passes no count.
void TFormRCARelatorios::ImprimeTitulos()
{
    TDMRCA *dm = ObtemDMRCA();
    const int pagina = PageControlTit->ActivePageIndex();
    if (pagina == 2) {
        Imprime(dm->QueryTitCob, QStringLiteral("RCARelTitAbCob.RAV"),
                QStringLiteral("RvQueryRelTitAbCob"), ResultadoTitulosCob,
                {QStringLiteral("Total")}, {FormataValor(ResultadoTitulosCob.Total)});
        return;
    }
    Imprime(dm->QueryTit,
            pagina == 1 ? QStringLiteral("RCARelTitAbRes.RAV") : QStringLiteral("RCARelTitAb.RAV"),
            QStringLiteral("RvQueryRelTitAb"), ResultadoTitulos,
            {QStringLiteral("Total"), QStringLiteral("QtdeTitulos")},
            {FormataValor(ResultadoTitulos.Total), QString::number(ResultadoTitulos.Quantidade)});
}

void TFormRCARelatorios::ImprimeDevolucoes()
{
    Imprime(
        ObtemDMRCA()->QueryNFDev, QStringLiteral("RCARelNFDev.RAV"),
        QStringLiteral("RvQueryRelNfDev"), ResultadoDevolucoes,
        {QStringLiteral("Total"), QStringLiteral("QtdeTitulos")},
        {FormataValor(ResultadoDevolucoes.Total), QString::number(ResultadoDevolucoes.Quantidade)});
}

// The names and values below are paired by position. "Valor" is the gross sum and "Total" the net
// one after the discount, unlike the titles' and returns' reports, where "Total" is the plain sum.
void TFormRCARelatorios::ImprimeFaturas(TDataSet *dados, const QString &projeto,
                                        const QString &conexao, const TResultadoPaginaRCA &r)
{
    Imprime(dados, projeto, conexao, r,
            {QStringLiteral("Valor"), QStringLiteral("Desconto"), QStringLiteral("percdesc"),
             QStringLiteral("Total"), QStringLiteral("QtdeTitulos")},
            {FormataValor(r.Total), FormataValor(r.Desconto), FormataValor(r.Percentual),
             FormataValor(r.Total - r.Desconto), QString::number(r.Quantidade)});
}

void TFormRCARelatorios::ImprimeTrocas()
{
    ImprimeFaturas(ObtemDMRCA()->QueryTroca, QStringLiteral("RCARelTrocas.RAV"),
                   QStringLiteral("RvQueryRelTrocas"), ResultadoTrocas);
}

void TFormRCARelatorios::ImprimeBonificacoes()
{
    ImprimeFaturas(ObtemDMRCA()->QueryBon, QStringLiteral("RCARelBon.RAV"),
                   QStringLiteral("RvQueryRelBon"), ResultadoBonificacoes);
}

void TFormRCARelatorios::ImprimeCobrancaCarteira()
{
    Imprime(ObtemDMRCA()->QCart, QStringLiteral("RCARelCobCart.RAV"), QStringLiteral("RvQCart"),
            ResultadoCobrancaCarteira, {QStringLiteral("Valor"), QStringLiteral("QtdeTitulos")},
            {FormataValor(ResultadoCobrancaCarteira.Total),
             QString::number(ResultadoCobrancaCarteira.Quantidade)});
}

// Looks at the representative now on the screen, not at the one stored with the selection, and
// stops with a message when he has no name. The file goes to the desktop folder under the given
// name.
void TFormRCARelatorios::Exporta(TDataSet *dados, const QString &nome)
{
    if (tela_->NomeRCA().isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione o RCA e depois clique em exportar novamente."),
                       MENS_INFORMACAO);
        return;
    }
    ExportaParaArquivo(*dados, PastaDesktop() + QStringLiteral("/") + nome);
}

void TFormRCARelatorios::ExportaCarteira()
{
    Exporta(ObtemDMRCA()->QueryCli, QStringLiteral("Clientes"));
}

void TFormRCARelatorios::ExportaTitulos()
{
    // The first two inner pages show the same rows, so they export to the same file; just the list
    // by collection type has another dataset and name.
    if (PageControlTit->ActivePageIndex() == 2)
        Exporta(ObtemDMRCA()->QueryTitCob, QStringLiteral("Titulos por Cobranca"));
    else
        Exporta(ObtemDMRCA()->QueryTit, QStringLiteral("Titulos do RCA"));
}

void TFormRCARelatorios::ExportaDevolucoes()
{
    Exporta(ObtemDMRCA()->QueryNFDev, QStringLiteral("Devoluções do RCA"));
}

void TFormRCARelatorios::ExportaDevolucoesMotivo()
{
    Exporta(ObtemDMRCA()->QueryDevMot, QStringLiteral("Devoluções do RCA por Motivo"));
}

QString TFormRCARelatorios::ArquivoRelacao()
{
    // The server's time goes into the name down to the second, so lists exported at different
    // moments do not overwrite one another. The time has no ":" between its parts, as Windows does
    // not allow that character in file names.
    return PastaDesktop() + QStringLiteral("/Relacao_de_RCAs ") +
           DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy hhmmss"));
}

void TFormRCARelatorios::ExportaRelacao()
{
    // Every representative: no chosen one is needed.
    TQuery &q = *ObtemDMRCA()->QRelacao;
    // Closing first makes Open run the query again, so a second export in the same session
    // includes representatives registered since the first. The call goes straight to
    // ExportaParaArquivo because Exporta would refuse when no representative is shown.
    q.Close();
    q.Open();
    ExportaParaArquivo(q, ArquivoRelacao());
}
