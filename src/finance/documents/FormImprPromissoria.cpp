/*
 * Lists promissory notes from two sources in one grid, open account instalments (`sta` 'A') and
 * documents (`sta` 'E'), and sends the marked ones to a report or to a text printer. The
 * constructor builds the controls and wires them to their handlers. A selection turns the filters
 * into SQL and opens `QDoc`, and that opening decides whether printing is enabled. Printing then
 * walks the marked rows of `QDoc`, while exporting hands over the query itself. The situation
 * combo is read both when selecting and when building the report, so it has to match the rows on
 * the grid.
 */
#include "finance/documents/FormImprPromissoria.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/Exportacao.h"
#include "core/printing/FormImpressoras.h"
#include "core/printing/RelatorioJasper.h"
#include "core/system/Ajuda.h"
#include "core/system/UtilSistema.h"
#include "finance/documents/PromissoriasTexto.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "printing/engine/ImpressaoMatricial.h"
#include "products/CamposCadastroProduto.h"

#include <QGridLayout>
#include <QVBoxLayout>

// A QPointer goes back to null by itself when the form is destroyed, so test it before use.
QPointer<TFormImprPromissoria> FormImprPromissoria;

namespace {

// One list serves both the creation of the grid columns and the labelling of the fields after each
// opening. Each name must be a column returned by `SQLPromissorias`.
const QList<TColunaGradeBaixa> &ColunasPromissorias()
{
    // "chk" has to stay first: the marking, the title click and the width loop all take column 0
    // as the mark column.
    static const QList<TColunaGradeBaixa> colunas{
        {"chk", " ", false},
        {"sta", "STA", false},
        {"empcod", "Filial", false},
        {"dtemi", "Dt.Emissão", false},
        {"nfnum", "Nota Fiscal", false},
        {"codigo", "Cód.Doc", false},
        {"dtvenc", "Dt.Venc", false},
        {"valor", "Valor", false},
        {"carcod", "Cód.Carreg", false},
        {"tctdoc", "Cód.Cob", false},
        {"tcdes", "Cobrança", false},
        {"tcban", "Cód.Banco", false},
        {"clicod", "Cód.Cli", false},
        {"clifan", "Cliente", false},
        {"clicnpj", "CNPJ", false},
        {"clirg", "RG", false},
        {"clirua", "Endereço", false},
        {"cliruacob", "End.Cobrança", false},
        {"clibaicob", "Bairro.Cobrança", false},
        {"clifonecob", "Telefone", false},
        {"clicepcob", "Cep", false},
        {"climundes", "Cidade", false},
        {"locdes", "Localidade", false},
        {"cliuf", "UF", false},
        {"rcacod", "Cód.RCA", false},
        {"rcafan", "RCA", false},
    };
    return colunas;
}

// The debtor's columns of either row source (`d` the debtor, `r` the representative).
const QString ColunasDevedorPromissoria = QStringLiteral(
    "tc.tccod, tc.tctdoc, tc.tcdes, tc.tcban, d.parcod as clicod, d.parrua as clirua, d.pardes "
    "as clides, d.parfan as clifan, d.parcnpjcpf as clicnpj, d.parrg as clirg, cli.cliruacob, "
    "cli.clibaicob, cli.clifonecob, cli.clicepcob, mun.mundes as climundes, mun.munufsigla as "
    "cliuf, loc.locdes, r.parcod as rcacod, r.parfan as rcafan");

// The arguments are SQL column expressions, pasted in as they are, so they must come from code and
// not from typed text. The aliases `tc`, `d`, `cli`, `loc`, `mun` and `r` are those
// `ColunasDevedorPromissoria` reads, so the two change together.
QString JuncoesDevedorPromissoria(const QString &tipoCobranca, const QString &devedor,
                                  const QString &representante)
{
    // These are inner joins: a row whose billing type, debtor, client record, locality, billing
    // city or representative is not found drops out of the list. The city comes from
    // `climuncodcob`, the one used for billing, not from the debtor's own record.
    return QStringLiteral(" join tc on tc.tccod = ") + tipoCobranca +
           QStringLiteral(" join par d on d.parcod = ") + devedor +
           QStringLiteral(" join cli on cli.cliparcod = d.parcod join loc on loc.loccod = "
                          "cli.cliloccod join mun on mun.muncod = cli.climuncodcob join par r "
                          "on r.parcod = ") +
           representante;
}

// The loadings of the company's invoices with an open instalment ("A"), still to be dispatched.
QString SQLCarregamentosPromissoria(const QString &colunas, const QString &condicao,
                                    const QString &ordem)
{
    // The joins repeat a loading for each invoice and open instalment, and the grouping brings it
    // back to one row; `colunas` may therefore use only `car` columns and `par.pardes`. With no
    // company in the session setting, `nullif` gives null instead of a failing cast, and no
    // loading matches. The left join keeps loadings that have no matching person.
    return QStringLiteral("select ") + colunas +
           QStringLiteral(
               " from car join nf on nf.nfcarcod = car.carcod and nf.nfempparcod = cast(nullif("
               "current_setting('orvalek.empresa', true), '') as integer) join cpr on "
               "cpr.cprnfcod = nf.nfcod and cpr.cprempparcod = nf.nfempparcod join cprpg on "
               "cprpg.cprpgcprcod = cpr.cprcod and cprpg.cprpgcprempparcod = cpr.cprempparcod "
               "and cprpg.cprpgsta = 'A' left join par on par.parcod = car.carparcod where "
               "car.carsta not in ('EX','AT','ET','AE','EF') and car.carcod > 0 and ") +
           condicao + QStringLiteral(" group by car.carcod, par.pardes") + ordem;
}

// Notes numbered with digits only sort by their value, the others after them as text.
QString OrdemDocumento()
{
    // False sorts before true, so all-digit numbers come first. Among them the numeric cast puts 9
    // before 10, where text order would put 10 first; the `case` keeps the cast away from values
    // such as "12A", which would make the query fail. The last term orders the remaining ones as
    // text and settles ties such as "7" and "007".
    return QStringLiteral("(documento !~ '^[0-9]+$'), case when documento ~ '^[0-9]+$' then "
                          "cast(documento as numeric) end, documento");
}

} // namespace

TFormImprPromissoria::TFormImprPromissoria(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormImprPromissoria"));
    SetCaption(QStringLiteral("Imprimir Promissórias"));
    // The form must see keys before the focused control does, or Esc, F1 and Enter would not reach
    // its own key handlers.
    SetKeyPreview(true);
    resize(1100, 690);
    MontaTela();
}

TFormImprPromissoria::~TFormImprPromissoria() = default;

// The order matters in places: the grid needs its columns before `Marcas` can take the first one,
// and the edits and buttons must exist before the lookups are attached to them.
void TFormImprPromissoria::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    ToolButton3 = AdicionaBotao(ToolBar1, QStringLiteral("ToolButton3"),
                                QStringLiteral("&Selecionar"), QStringLiteral("Selecionar"), 5);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprimir"), 4);
    ToolButton5 = AdicionaBotao(ToolBar1, QStringLiteral("ToolButton5"), QStringLiteral("Exportar"),
                                QStringLiteral("Exportar"), 6);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    AdicionaBarraTopo(ToolBar1);
    ToolButton3->OnClick = {this, [this](QObject *s) { ToolButton3Click(s); }};
    tbImprimir->OnClick = {this, [this](QObject *s) { tbImprimirClick(s); }};
    ToolButton5->OnClick = {this, [this](QObject *s) { ToolButton5Click(s); }};
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(86); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    // There is nothing to print before the first selection; `QDocAfterOpen` sets the state from
    // then on.
    tbImprimir->SetEnabled(false);

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(2, 2, 2, 2);
    v->addWidget(
        CriaPainelTitulo(Cliente(), QStringLiteral("IMPRIMIR PROMISSÓRIAS [v16.07.12.1]")));
    GroupBoxFiltro = new TGroupBox(QStringLiteral("Filtro"), Cliente());
    GroupBoxFiltro->SetName(QStringLiteral("GroupBoxFiltro"));
    auto *grade = new QGridLayout(GroupBoxFiltro);
    TLayoutFiltros l(GroupBoxFiltro, grade);
    ComboLay = l.Combo(0, 0, "ComboLay", "Layout",
                       {QStringLiteral("Layout Formulario Contínuo 240x140 mm"),
                        QStringLiteral("Layout Jato-Tinta")});
    Editnfnum = l.Edit(0, 2, "Editnfnum", "Número NF");
    CBSit = l.Combo(0, 4, "CBSit", "Situação",
                    {QStringLiteral("Efetivados"), QStringLiteral("Não Efetivados")});
    // Index 1 selects the open instalments, index 0 the documents. The selection and the report
    // parameter both rely on this order of the items.
    CBSit->SetItemIndex(1);
    l.Codigo(1, 0, "Cliente", "Editpar", Editpar, "EditparDes", EditparDes, "bbpar", bbpar);
    l.Codigo(1, 4, "Tipo de Cobrança", "EditTcCod", EditTcCod, "EditTcDes", EditTcDes, "bbTC",
             bbTC);
    EditTcCod->SetMaxLength(3);
    // The loading has no description member on this form, so a local pointer receives the edit
    // that `Codigo` creates. It is hidden, and the lookup for `EditCar` is given no description
    // field to fill.
    TEdit *semDescricao = nullptr;
    l.Codigo(2, 0, "Carregamento", "EditCar", EditCar, "EditCarDes", semDescricao, "bbCar", bbCar);
    if (semDescricao)
        semDescricao->setVisible(false);
    ComboData = l.Combo(2, 4, "ComboData", "Data",
                        {QStringLiteral("Dt. Emissão"), QStringLiteral("Dt. Vencimento")});
    ComboData->SetItemIndex(1);
    Dti = l.Data(3, 0, "Dti", "De");
    Dtf = l.Data(3, 2, "Dtf", "Até");
    CheckQData = l.Check(3, 4, "CheckQData", "Qualquer Data");
    ComboBoxOrdem = l.Combo(
        4, 0, "ComboBoxOrdem", "Ordenar por",
        {QStringLiteral("Nota Fiscal"), QStringLiteral("Dt. Venc."), QStringLiteral("Cliente")});
    ComboBoxOrdem->SetItemIndex(0);
    grade->setColumnStretch(7, 1);
    v->addWidget(GroupBoxFiltro);

    CriaListaDocumentos(this, "QDoc", "DsDoc", QDoc, DsDoc);
    // Without this, typing in the grid could put the dataset into edit mode.
    DsDoc->SetAutoEdit(false);
    QDoc->AfterOpen = {this, [this](TDataSet &) { QDocAfterOpen(); }};
    DBGrid1 = new TDBGrid(Cliente());
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsDoc);
    AdicionaColunasBaixa(DBGrid1, ColunasPromissorias());
    Marcas = TGridCustomizado::Create(DBGrid1);
    Marcas->DefinirColunaMarcacao(DBGrid1->Columns().Items(0));
    Marcas->DefinirBusca(QStringLiteral("Busca de Documentos"),
                         QStringLiteral("Documento não encontrado."));
    // A double click also arrives when the grid has no rows, so the marking is flipped only with
    // an open query that has some.
    DBGrid1->OnDblClick = [this](QObject *) {
        if (QDoc->Active() && !QDoc->IsEmpty())
            Marcas->InverterMarcacao();
    };
    DBGrid1->OnTitleClick = [this](TColumn *coluna) {
        if (!coluna || !QDoc->Active() || QDoc->IsEmpty())
            return;
        // Both branches make the same call; a click on the mark column's title also shows the wait
        // notice, which lasts until the end of this block.
        if (coluna == DBGrid1->Columns().Items(0)) {
            TAguardeEscopo aguarde;
            Marcas->GridTitleClick(coluna);
        } else {
            Marcas->GridTitleClick(coluna);
        }
    };
    v->addWidget(DBGrid1, 1);

    // Loadings: digits, "," and the editing keys only.
    EditCar->OnKeyPress = [](QObject *, QChar &key) { FiltraTeclaNumerica(key); };
    // The three lookups share this one callback, and `RetornaSQL` tells them apart by the sender.
    const auto sql = [this](QObject *s, int tipo, QString &texto) { RetornaSQL(s, tipo, texto); };
    TCriadorLookup::Create(Editpar, {EditparDes}, bbpar, sql);
    TCriadorLookup::Create(EditTcCod, {EditTcDes}, bbTC, sql);
    TCriadorLookup::Create(EditCar, {}, bbCar, sql);
}

// `tipo` 1 asks for the description of one exact code, `tipo` 2 for a search list with the code in
// its first column; `:0` is the typed value in both. The sender may be the edit or its button.
// With another sender or `tipo`, `sql` is left untouched.
void TFormImprPromissoria::RetornaSQL(QObject *sender, int tipo, QString &sql) const
{
    if (sender == Editpar || sender == bbpar) {
        if (tipo == 1)
            sql = QStringLiteral("select pardes from par join cli on cliparcod=:0 and "
                                 "parsit<>'I' and cliparcod=parcod");
        else if (tipo == 2)
            sql = QStringLiteral("select cliparcod,pardes as Descrição,parcnpjcpf as CPF from "
                                 "par join cli on pardes like :0 and parsit<>'I' and "
                                 "cliparcod=parcod order by pardes;");
    } else if (sender == EditTcCod || sender == bbTC) {
        // Both queries keep to billing types whose `tctdoc` is 'NP', so a code of another kind
        // finds no description.
        if (tipo == 1)
            sql = QStringLiteral("select tcdes as descricao from tc where tccod=:0 and "
                                 "tctdoc='NP' ");
        else if (tipo == 2)
            sql = QStringLiteral("select tccod as codigo,tcdes as descricao from tc where tcdes "
                                 "like :0 and tctdoc='NP' order by tcdes");
    } else if (sender == EditCar || sender == bbCar) {
        // The list form casts the code to text because `like` does not work on a number, and puts
        // the highest loading codes first.
        if (tipo == 1)
            sql = SQLCarregamentosPromissoria(QStringLiteral("par.pardes"),
                                              QStringLiteral("car.carcod = :0"), QString());
        else if (tipo == 2)
            sql = SQLCarregamentosPromissoria(
                QStringLiteral("car.carcod as Carregamento, par.pardes as Motorista"),
                QStringLiteral("cast(car.carcod as varchar(254)) like :0"),
                QStringLiteral(" order by car.carcod desc"));
    }
}

void TFormImprPromissoria::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this);
    // The duplicata screen's stored layout: 1 is the ink-jet report here, anything else the
    // text layout (a stored 2 or 3 would leave no layout and print nothing).
    const int guardado = RetornaValorSQL(QStringLiteral("select conflayduplicata from conf "
                                                        "where confempparcod = :0"),
                                         Sessao.CodigoEmpresa)
                             .AsInteger();
    ComboLay->SetItemIndex(guardado == 1 ? 1 : 0);
    // Both ends start at the server's date, so the first selection covers a single day unless the
    // period is changed or "Qualquer Data" is ticked.
    const QDate hoje = DataHoraServidor().date();
    Dti->SetDate(hoje);
    Dtf->SetDate(hoje);
}

// Esc and F1 are cleared and handled here, so the base class does not act on them as well.
// Answering no to the Esc question leaves the form open, with the key still consumed.
void TFormImprPromissoria::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        key = 0;
        if (MostraMensagem(QStringLiteral("Deseja realmente cancelar essa operação?"),
                           MENS_CONFIRMACAO) == mrYes)
            Close();
        return;
    }
    if (key == VK_F1) {
        key = 0;
        AbreAjuda(9);
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormImprPromissoria::FormKeyPress(QObject *, QChar &key)
{
    EnterComoTab(this, key);
}

void TFormImprPromissoria::FormClose(QObject *sender, TCloseAction &action)
{
    // The query is closed before the base class decides what becomes of the form.
    QDoc->Close();
    TFormBase::FormClose(sender, action);
}

// The first half reads open instalments, the second documents. `union all` matches columns by
// position and takes their names from the first half, so a column added to one must be added at
// the same place in the other. `nfnum` joins note and instalment: note 1234 with instalment 2
// gives "1234-2", with a blank instalment just "1234". Documents always carry 1 as `parcela`. The
// closing `where 1=1` lets the caller append conditions that begin with "and".
QString TFormImprPromissoria::SQLPromissorias()
{
    return QStringLiteral(
               "select * from (select cast(' ' as varchar(1)) as chk, cast('A' as varchar(1)) as "
               "sta, cpr.cprempparcod as empcod, cast(cpr.cprdemi as timestamp) as dtemi, "
               "cast(cpr.cprdocnum as varchar(20)) as documento, cast(case when "
               "coalesce(trim(pg.cprpgparc), '') <> '' then cpr.cpr_notafiscal || '-' || "
               "pg.cprpgparc else cpr.cpr_notafiscal end as varchar(254)) as nfnum, "
               "pg.cprpgcprcod as codigo, pg.cprpgcod as parcela, cast(pg.cprpgdvenc as date) "
               "as dtvenc, pg.cprpgv as valor, nf.nfcarcod as carcod, ") +
           ColunasDevedorPromissoria +
           QStringLiteral(" from cpr join cprpg pg on pg.cprpgcprcod = cpr.cprcod and "
                          "pg.cprpgcprempparcod = cpr.cprempparcod and pg.cprpgsta = 'A' left "
                          "join nf on nf.nfcod = cpr.cprnfcod and nf.nfempparcod = "
                          "cpr.cprempparcod") +
           JuncoesDevedorPromissoria(QStringLiteral("pg.cprpgtccod"),
                                     QStringLiteral("cpr.cprdevparcod"),
                                     QStringLiteral("cpr.cprrcaparcod")) +
           QStringLiteral(
               " where cpr.cprtipo in ('CRC','CRO') union all select cast(' ' as varchar(1)), "
               "cast('E' as varchar(1)), doc.docempparcod, cast(doc.docdlan as timestamp), "
               "cast(doc.doc_notafiscal as varchar(20)), cast(case when coalesce(trim("
               "doc.docparc), '') <> '' then doc.doc_notafiscal || '-' || doc.docparc else "
               "doc.doc_notafiscal end as varchar(254)), doc.doccod, 1, cast(doc.docdvenc as "
               "date), doc.docv, doc.doccarcod, ") +
           ColunasDevedorPromissoria + QStringLiteral(" from doc") +
           JuncoesDevedorPromissoria(QStringLiteral("doc.doctccod"),
                                     QStringLiteral("doc.docdevparcod"),
                                     QStringLiteral("doc.docrcaparcod")) +
           QStringLiteral(" where doc.doctipo in ('CRC','CRO') and doc.docsta not in "
                          "('RN','EX','BA')) p where 1=1");
}

// Conditions, text and parameters are built in that order, and the query is opened last. Filters
// use the alias `p`, the outer name of the union, so one condition serves both sources.
void TFormImprPromissoria::ToolButton3Click(QObject *)
{
    TFiltroSelecao filtro;
    if (!CheckQData->Checked())
        filtro.Periodo(ComboData->ItemIndex() == 0 ? QStringLiteral("p.dtemi")
                                                   : QStringLiteral("p.dtvenc"),
                       Dti->Date(), Dtf->Date());
    filtro.Codigo(QStringLiteral("p.clicod"), Editpar->Text());
    filtro.Codigo(QStringLiteral("p.carcod"), EditCar->Text());
    // `nfnum` includes the instalment suffix, so the search can aim at "1234-2" as well as at the
    // note number.
    filtro.Contem(QStringLiteral("cast(p.nfnum as varchar)"), Editnfnum->Text());
    filtro.Codigo(QStringLiteral("p.tccod"), EditTcCod->Text());
    QString ordem;
    // The default covers "Nota Fiscal" and also a combo with nothing selected. Each order ends in
    // further columns so that equal values still come out in a useful sequence.
    switch (ComboBoxOrdem->ItemIndex()) {
    case 1:
        ordem = QStringLiteral("dtvenc, clifan, ") + OrdemDocumento();
        break;
    case 2:
        ordem = QStringLiteral("clifan, ") + OrdemDocumento() + QStringLiteral(", dtvenc");
        break;
    default:
        ordem = OrdemDocumento() + QStringLiteral(", dtvenc, clifan");
    }
    // The query must be closed before its text is replaced.
    QDoc->Close();
    QDoc->SQL().SetText(SQLPromissorias() +
                        (CBSit->ItemIndex() == 0 ? QStringLiteral(" and p.sta = 'E'")
                                                 : QStringLiteral(" and p.sta = 'A'")) +
                        filtro.SQL() + QStringLiteral(" order by ") + ordem);
    // The parameters belong to the text just set, so they are filled after it and before the
    // opening.
    filtro.AplicaParametros(*QDoc);
    AbreTabela(*QDoc);
    // Labels and the number format are applied after each opening, when the fields of the new
    // result are there to receive them.
    RotulaCamposBaixa(*QDoc, ColunasPromissorias());
    QDoc->FieldByName(QStringLiteral("valor")).SetDisplayFormat(QStringLiteral("#,##0.00"));
    if (TColumn *marca = DBGrid1->Columns().Items(0))
        marca->Title().SetCaption(QStringLiteral(" "));
    // Starts at 1 to leave the mark column alone. Only wide columns are cut: one of 300 becomes
    // 160, one of 90 keeps its width.
    for (int i = 1; i < DBGrid1->Columns().Count(); ++i)
        if (TColumn *coluna = DBGrid1->Columns().Items(i); coluna->Width() > 160)
            coluna->SetWidth(160);
    QDoc->First();
}

void TFormImprPromissoria::QDocAfterOpen()
{
    // A selection that finds nothing disables printing again, even if an earlier one had enabled
    // it.
    tbImprimir->SetEnabled(QDoc->Active() && !QDoc->IsEmpty());
}

// The leading "0" keeps the list from ever being empty and saves handling the first comma. Marked
// codes 15 and 18 give "0,15,18"; two marked instalments of account 15 give "0,15,15".
QString TFormImprPromissoria::CodigosMarcados()
{
    QString codigos = QStringLiteral("0");
    PercorreMarcados(*Marcas, [&codigos](TDataSet &d) {
        codigos += QLatin1Char(',') + d.FieldByName(QStringLiteral("codigo")).AsString();
    });
    return codigos;
}

// Reads the marks and the situation combo at the moment of the call, so it belongs right before
// the report is generated.
TRelatorioVisualizador TFormImprPromissoria::RelatorioPromissorias()
{
    TRelatorioVisualizador relatorio(QStringLiteral("ov_promissoria"));
    relatorio.AdicionarParametro(QStringLiteral("P_CODIGO"), CodigosMarcados());
    // The codes are account codes for instalments and document codes for documents: the
    // situation tells the report which.
    relatorio.AdicionarParametro(QStringLiteral("P_STA"), CBSit->ItemIndex() == 0
                                                              ? QStringLiteral("E")
                                                              : QStringLiteral("A"));
    // The instalment of each code, in the same order: an account's code alone would reach every
    // open instalment of the account, also those not marked.
    QString parcelas = QStringLiteral("0");
    // This list also starts with "0", which keeps its positions in step with the codes.
    // Instalments 1 and 3 of account 15 give codes "0,15,15" and instalments "0,1,3". Both walks
    // must visit the rows in the same order, so nothing may re-sort `QDoc` between them.
    PercorreMarcados(*Marcas, [&parcelas](TDataSet &d) {
        parcelas += QLatin1Char(',') + d.FieldByName(QStringLiteral("parcela")).AsString();
    });
    relatorio.AdicionarParametro(QStringLiteral("P_PARCELA"), parcelas);
    return relatorio;
}

void TFormImprPromissoria::tbImprimirClick(QObject *)
{
    // The button keeps the state left by the last opening, so it can still be enabled with the
    // query closed, for instance after a selection that failed to open.
    if (!QDoc->Active())
        return;
    // The empty callback turns the walk into a plain count of the marked rows.
    if (PercorreMarcados(*Marcas, [](TDataSet &) {}) == 0) {
        MostraMensagem(QStringLiteral("Não existe nada a ser impresso."), MENS_ADVERTENCIA);
        return;
    }
    // The report layout opens in the viewer and needs no printer choice here; the code below
    // serves the text layout only.
    if (ComboLay->ItemIndex() == 1) {
        RelatorioPromissorias().Gerar(frVisualizar);
        return;
    }
    Variant impressora;
    EscolheImpressora(QString(), QString(), impressora);
    // The chooser answers with an array. If it leaves anything else, no printer was chosen and the
    // printing ends without a message.
    if (!VarIsArray(impressora))
        return;
    const QString porta = impressora[0].AsString();
    TAguardeEscopo aguarde(1);
    EditCar->SetEnabled(false);
    bbCar->SetEnabled(false);
    // The destructor enables the loading field and its button again however the function ends,
    // also when printing throws. Being declared after `aguarde`, it runs before the wait notice
    // goes away.
    struct TReabilita
    {
        TFormImprPromissoria *f;
        ~TReabilita()
        {
            f->EditCar->SetEnabled(true);
            f->bbCar->SetEnabled(true);
        }
    } reabilita{this};
    // The printing gets the whole dataset and the name of the mark field, "chk", by which it can
    // tell the marked rows.
    ImprimePromissoriasArquivo(ComboLay->ItemIndex(), porta, *QDoc, QStringLiteral("chk"));
}

void TFormImprPromissoria::ToolButton5Click(QObject *)
{
    // Nothing disables this button, so it must cope with being clicked before any selection or
    // after an empty one.
    if (!QDoc->Active() || QDoc->IsEmpty()) {
        MostraMensagem(QStringLiteral("Não há nada a ser exportado"), MENS_INFORMACAO);
        return;
    }
    // The export receives the query without regard to the marks, unlike printing. The path is a
    // name on the desktop folder with no extension.
    ExportaParaArquivo(*QDoc, PastaDesktop() + QStringLiteral("/Notas promissorias"));
}
