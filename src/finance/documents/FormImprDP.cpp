/*
 * Lists receivable instalments, or the documents they became, as trade bills with each row marked,
 * and prints the rows still marked. SelecionaDocumentos turns the filter boxes into one query on
 * QDP, and opening it decides whether printing is enabled. tbImprimirClick narrows that same QDP
 * to its marked rows and hands it either to the text layouts on a chosen printer or, for the last
 * layout, to the report drawing that RegistrarProjetoDuplicata must have registered beforehand.
 * Grid and print share one dataset, so its filter, cursor and controls have to be restored after
 * each print. The text layout last printed is kept per company in conf and proposed again by
 * FormShow.
 */
#include "finance/documents/FormImprDP.h"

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
#include "core/printing/DMImpressao.h"
#include "core/printing/FormImpressoras.h"
#include "core/system/Ajuda.h"
#include "core/text/Extenso.h"
#include "core/text/Valores.h"
#include "core/validation/Documentos.h"
#include "finance/documents/DuplicatasTexto.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <functional>

// FormDestroy clears this when the form it points to is destroyed.
QPointer<TFormImprDP> FormImprDP;

namespace {

// The key under which RegistrarProjetoDuplicata stores the drawing and ImprimeJatoTinta asks for
// it; both must use the same text.
const QString ProjetoDuplicata = QStringLiteral("Duplicata.RAV");

// The company's party row of the bills' heading, by the report's parameter names.
const QStringList ParametrosEmpresaDuplicata = {
    QStringLiteral("EmpParDes"),     QStringLiteral("EmpParFan"), QStringLiteral("EmpParRua"),
    QStringLiteral("EmpParBai"),     QStringLiteral("EmpMunDes"), QStringLiteral("EmpMunUfSigla"),
    QStringLiteral("EmpParCnpjCpf"), QStringLiteral("EmpParIERG")};

// Gives the heading values in the order of ParametrosEmpresaDuplicata, because the two lists are
// matched by position: pardes goes to EmpParDes, parfan to EmpParFan, and so on to parierg. A
// field added to one list needs its partner at the same place in the other.
QStringList ValoresEmpresaDuplicata()
{
    // The inner join on mun means that a company whose parmuncod matches no city gives no row at
    // all, not a row with a blank city.
    const auto q = AbreConsultaSQL(
        QStringLiteral("select parcod,pardes,parfan,parfone,parcnpjcpf,parierg,parrua,parbai,"
                       "mundes,munufsigla,parcel from par join mun on parmuncod = muncod "
                       "where parcod =:0"),
        Variant(Sessao.CodigoEmpresa));
    QStringList valores;
    // Without a row the list still gets its eight entries, all empty, so names and values stay
    // paired and the heading prints blank.
    for (const char *campo :
         {"pardes", "parfan", "parrua", "parbai", "mundes", "munufsigla", "parcnpjcpf", "parierg"})
        valores << (q->IsEmpty() ? QString()
                                 : q->FieldByName(QString::fromLatin1(campo)).AsString());
    return valores;
}

// The list narrowed to its marked rows while this lives.
class TFiltroMarcadosDP
{
public:
    explicit TFiltroMarcadosDP(TDataSet &dados) : dados_(dados)
    {
        // The expression is set before filtering is switched on, so the dataset is not filtered by
        // an earlier text.
        dados_.SetFilter(QStringLiteral("chk = 'X' "));
        dados_.SetFiltered(true);
    }
    // Runs on each way out of the owner's scope, early returns and exceptions included, so the
    // grid gets its unmarked rows back.
    ~TFiltroMarcadosDP()
    {
        dados_.SetFiltered(false);
        dados_.SetFilter(QString());
    }
    // Copying is forbidden because the copy's destructor would lift the filter while the first
    // object still relies on it.
    TFiltroMarcadosDP(const TFiltroMarcadosDP &) = delete;
    TFiltroMarcadosDP &operator=(const TFiltroMarcadosDP &) = delete;

private:
    // Held by reference: the dataset must outlive this object.
    TDataSet &dados_;
};

// Runs `acao` with the list's controls off (the grid does not follow the print's cursor).
void SemControlesDP(TDataSet &dados, const std::function<void()> &acao)
{
    // Each DisableControls needs its EnableControls. The catch block covers a failing print, after
    // which the grid would otherwise stay frozen, and rethrows so that the caller still sees the
    // error.
    dados.DisableControls();
    try {
        acao();
    } catch (...) {
        dados.EnableControls();
        throw;
    }
    dados.EnableControls();
}

} // namespace

TFormImprDP::TFormImprDP(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormImprDP"));
    SetCaption(QStringLiteral("Imprimir Duplicatas"));
    // The form receives the keys before the focused control does, which FormKeyPress and
    // FormKeyDown depend on.
    SetKeyPreview(true);
    resize(1080, 660);
    MontaTela();
    OnShow = {this, &TFormImprDP::FormShow};
    OnKeyPress = {this, &TFormImprDP::FormKeyPress};
    OnKeyDown = {this, &TFormImprDP::FormKeyDown};
    OnCloseQuery = {this, &TFormImprDP::FormCloseQuery};
    OnClose = {this, &TFormImprDP::FormClose};
    OnDestroy = {this, &TFormImprDP::FormDestroy};
    OnPaint = {this, &TFormImprDP::FormPaint};
}

TFormImprDP::~TFormImprDP() = default;

// Builds the window from top to bottom: tool bar, title, filters, list. The look-ups are connected
// last because they take edits and buttons that must already exist.
void TFormImprDP::MontaTela()
{
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = CriaBarraBotoes(this);
    ToolButton3 = AdicionaBotao(ToolBar1, QStringLiteral("ToolButton3"),
                                QStringLiteral("&Selecionar"), QStringLiteral("Selecionar"), 7);
    tbImprimir = AdicionaBotao(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"),
                               QStringLiteral("Imprimir"), 5);
    // Stays off until a selection returns rows; QDPAfterOpen switches it on.
    tbImprimir->SetEnabled(false);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    v->addWidget(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("IMPRIMIR DUPLICATAS[14.11.07.01]"));
    v->addWidget(PanelTitulo);
    ToolButton3->OnClick = {this, &TFormImprDP::ToolButton3Click};
    tbImprimir->OnClick = {this, &TFormImprDP::tbImprimirClick};
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(86); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    auto *filtros = new TGroupBox(QStringLiteral("Filtros"), this);
    filtros->setObjectName(QStringLiteral("GroupBoxFiltros"));
    auto *grade = new QGridLayout(filtros);
    TLayoutFiltros l(filtros, grade);
    TEdit *descricaoCar = nullptr;
    l.Codigo(0, 0, "Carregamento", "EditCar", EditCar, "EditCarDes", descricaoCar, "bbCar", bbCar);
    // The loading has no description of its own: its box is not shown.
    descricaoCar->hide();
    // The position in this list is the layout number: it is passed to the text printing, stored in
    // conf and read back by FormShow, and 4 selects the report instead. Reordering the entries
    // would change the meaning of numbers already stored.
    ComboLay =
        l.Combo(0, 4, "ComboLay", "Layout",
                {QStringLiteral("Layout Formulario Contínuo 240x140 mm"),
                 QStringLiteral("Layout Pré-Impresso 1"), QStringLiteral("Layout Pré-Impresso 2"),
                 QStringLiteral("Layout Pré-Impresso 3"), QStringLiteral("Layout Jato-Tinta")});
    ComboLay->SetItemIndex(0);
    Editnfnum = l.Edit(1, 0, "Editnfnum", "Número");
    EditSerie = l.Edit(1, 2, "EditSerie", "Série");
    EditSerie->SetMaxLength(4);
    l.Codigo(2, 0, "Cliente", "Editpar", Editpar, "EditparDes", EditparDes, "bbpar", bbpar);
    l.Codigo(3, 0, "Operação de NF", "EditOpnfCod", EditOpnfCod, "EditOPNFDes", EditOPNFDes,
             "bbOPNF", bbOPNF);
    Dti = l.Data(4, 0, "Dti", "Data");
    Dtf = l.Data(4, 2, "Dtf", "a");
    CheckQData = l.Check(4, 4, "CheckQData", "Qualquer Data");
    // The positions match the column array in SelecionaDocumentos, so entries and columns have to
    // be changed together.
    ComboData = l.Combo(5, 0, "ComboData", "Tipo de Data",
                        {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Emissão"),
                         QStringLiteral("Dt. Saída")});
    ComboData->SetItemIndex(0);
    // Position 0 makes SelecionaDocumentos read the documents; any other position reads the
    // instalments themselves.
    cbEf = l.Combo(5, 2, "cbEf", "Situação",
                   {QStringLiteral("Efetivados"), QStringLiteral("Não Efetivados")});
    cbEf->SetItemIndex(0);
    ChkCob = l.Check(5, 4, "ChkCob", "Apenas Tipo Duplicata");
    ChkCob->SetChecked(true);
    // Connected after the initial check mark, so that setting it cannot start a selection before
    // CBOrd, CBCresc and QDP exist. A later click selects again at once, while the other filters
    // wait for "&Selecionar".
    ChkCob->OnClick = {this, [this](QObject *) { SelecionaDocumentos(); }};
    // The positions match the array of sort columns in SelecionaDocumentos.
    CBOrd =
        l.Combo(6, 0, "CBOrd", "Ordenar por",
                {QStringLiteral("Dt.Lanc."), QStringLiteral("Dt.Venc."), QStringLiteral("Parceiro"),
                 QStringLiteral("Valor"), QStringLiteral("Número Dupl.")});
    CBOrd->SetItemIndex(0);
    CBCresc = l.Check(6, 2, "CBCresc", "Crescente");
    CBCresc->SetChecked(true);
    grade->setColumnStretch(6, 1);
    v->addWidget(filtros);

    CriaListaDocumentos(this, "QDP", "DsDP", QDP, DsDP);
    QDP->AddField(QStringLiteral("valor"), ftFloat).SetDisplayFormat(QStringLiteral("#,##0.00"));
    // Not a column of the query: QDPCalcFields fills it for each record, and the report prints it
    // as the amount in words.
    QDP->AddCalcField(QStringLiteral("valorEmtexto"), ftString, 254);
    QDP->OnCalcFields = {this, &TFormImprDP::QDPCalcFields};
    QDP->AfterOpen = [this](TDataSet &d) { QDPAfterOpen(d); };

    DBGrid1 = new TDBGrid(this);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsDP);
    DBGrid1->SetReadOnly(true);
    // "chk" has to stay first, since the marking column, its heading and DBGrid1TitleClick all
    // refer to column 0. The titles go through fromUtf8 because they hold accented letters; the
    // field names are plain ASCII.
    for (const auto &[campo, titulo, largura] :
         std::initializer_list<std::tuple<const char *, const char *, int>>{
             {"chk", "X", 20},
             {"dvenc", "Vencimento", 80},
             {"documento", "Documento", 110},
             {"valor", "Valor", 90},
             {"pardes", "Cliente", 220},
             {"parcnpjcpf", "CNPJ/CPF", 120},
             {"mundes", "Munícipio", 130},
             {"munufsigla", "UF", 30},
             {"parcod", "Código", 60},
             {"cliruacob", "Rua", 180},
             {"clibaicob", "Bairro", 120},
             {"clicepcob", "CEP", 80},
             {"tcban", "Layout", 50},
             {"dlan", "Lançamento", 80},
             {"cod_parcela", "cod_parcela", 70}}) {
        TColumn *c = DBGrid1->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
        c->SetWidth(largura);
    }
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    GradeDP = TGridCustomizado::Create(DBGrid1);
    GradeDP->DefinirColunaMarcacao(DBGrid1->Columns().Items(0));
    DBGrid1->Columns().Items(0)->Title().SetCaption(QStringLiteral("X"));
    GradeDP->DefinirBusca(QStringLiteral("Busca de Documentos"),
                          QStringLiteral("Documento não encontrado."));
    v->addWidget(DBGrid1, 1);

    const auto sql = [this](QObject *s, int tipo, QString &texto) { RetornaSQL(s, tipo, texto); };
    // The look-up by code is turned off for the loading because RetornaSQL has no statement for it
    // and returns an empty text for tipo 1.
    TCriadorLookup::Create(EditCar, {}, bbCar, sql)->SetUsarSQLCodigo(false);
    TCriadorLookup::Create(Editpar, {EditparDes}, bbpar, sql);
    TCriadorLookup::Create(EditOpnfCod, {EditOPNFDes}, bbOPNF, sql);
}

void TFormImprDP::FormShow(QObject *)
{
    IniciaFormulario(this);
    const int layout =
        RetornaValorSQL(
            QStringLiteral("select conflayduplicata from conf where confempparcod = :0"),
            Sessao.CodigoEmpresa)
            .AsInteger();
    // A stored number outside the list is pulled to its nearest end, so 7 selects entry 4 and -1
    // selects entry 0.
    ComboLay->SetItemIndex(qBound(0, layout, 4));
    const QDate hoje = DataHoraServidor().date();
    Dti->SetDate(hoje);
    Dtf->SetDate(hoje);
}

void TFormImprDP::FormKeyDown(QObject *, int &key, TShiftState)
{
    // 86 is also the number tbAjuda passes to AbreAjuda, so the two are to be changed together.
    TrataTeclasFormulario(DsDP, key, 86, nullptr, this);
}

void TFormImprDP::FormKeyPress(QObject *, QChar &key)
{
    EnterComoTab(this, key);
}

void TFormImprDP::FormPaint(QObject *)
{
    TrazFormsAuxiliaresFrente(nullptr);
}

// Closes the list before the form goes away. The flag is left as it came, so this handler does not
// hold up the closing.
void TFormImprDP::FormCloseQuery(QObject *, bool &)
{
    QDP->Close();
}

void TFormImprDP::FormClose(QObject *, TCloseAction &action)
{
    RegistraFormFechado(ListaFormsAbertos, this);
    // The form is freed on closing, so a pointer kept to it elsewhere must not be used afterwards.
    action = caFree;
}

void TFormImprDP::FormDestroy(QObject *)
{
    // The global is cleared only if it still points to this instance; another form may have taken
    // its place.
    if (FormImprDP == this)
        FormImprDP = nullptr;
}

// An edit and its button share their statements. With tipo 1 the text looks up one code by
// equality, otherwise it lists the rows whose text is like :0. For any other sender sql is left as
// it came.
void TFormImprDP::RetornaSQL(QObject *sender, int tipo, QString &sql) const
{
    if (sender == Editpar || sender == bbpar)
        sql = tipo == 1 ? QStringLiteral("select pardes from par join cli on cliparcod=:0 and "
                                         "parsit<>'I' and cliparcod=parcod")
                        : QStringLiteral("select cliparcod,pardes as Descrição,parcnpjcpf as CPF "
                                         "from par join cli on pardes like :0 and parsit<>'I' "
                                         "and cliparcod=parcod order by pardes;");
    else if (sender == EditCar || sender == bbCar)
        sql = tipo == 1 ? QString()
                        : QStringLiteral("select carcod as Carregamento, pardes as Motorista from "
                                         "nf join car on nfpvcarcod=carcod and (carsta <> 'EX') "
                                         "left join par on carparcod=parcod where cast(carcod as "
                                         "varchar(254)) like :0  group by carcod,pardes order by "
                                         "carcod desc ");
    else if (sender == EditOpnfCod || sender == bbOPNF)
        sql = tipo == 1
                  ? QStringLiteral("select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as "
                                   "varchar(2)) as varchar(254)) as Descrição from opnf where "
                                   "opnfcod=:0 and opnfsit <> 'I' ")
                  : QStringLiteral("select opnfcod,Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as "
                                   "varchar(2)) as varchar(254)) as Descrição from opnf where "
                                   "Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as "
                                   "varchar(254)) like :0 and opnfsit <> 'I' order by Descrição");
}

// Builds one select from fixed pieces that switch between documents and instalments. Both variants
// return the same column names, so the grid, the sort order and the printing need not know which
// one ran.
void TFormImprDP::SelecionaDocumentos()
{
    const bool efetivados = cbEf->ItemIndex() == 0;
    // Every value typed reaches the server as a parameter.
    TFiltroSelecao filtro;
    filtro.Codigo(QStringLiteral("cpr.cprempparcod"), QString::number(Sessao.CodigoEmpresa));
    filtro.Codigo(QStringLiteral("cpr.cprdocnum"), Editnfnum->Text().trimmed());
    filtro.Igual(QStringLiteral("cpr.cprdocserie"), EditSerie->Text());
    filtro.Codigo(QStringLiteral("cpr.cprparcod"), Editpar->Text().trimmed());
    filtro.Codigo(QStringLiteral("nf.nfcarcod"), EditCar->Text().trimmed());
    filtro.Codigo(QStringLiteral("opnf.opnfcod"), EditOpnfCod->Text().trimmed());
    // The period applies to the cpr or nf dates in both situations, even though the list shows
    // doc's own dates for documents. Choosing nf.nfdtsai also drops rows without an invoice, since
    // a null date lies in no period.
    if (!CheckQData->Checked()) {
        static const char *const datas[] = {"cpr.cprdlan", "cpr.cprdemi", "nf.nfdtsai"};
        filtro.Periodo(QString::fromLatin1(datas[qBound(0, ComboData->ItemIndex(), 2)]),
                       Dti->Date(), Dtf->Date());
    }
    // The instalment number, used both inside the document text and as cod_parcela.
    const QString parcela =
        efetivados ? QStringLiteral("cde.cdecprpgcod") : QStringLiteral("cprpg.cprpgcod");
    // "total" counts the instalments of the whole entry whose status is neither D nor X, whatever
    // the filters leave in the list. "documento" joins number, series and instalment: 123, series
    // 1, instalment 2 gives "123-1/2". The coalesce on the series matters because a null part
    // would make the whole text null; without a series the result is "123-/2".
    QString sql =
        QStringLiteral("select distinct (select count(*) from cprpg t where t.cprpgcprcod = "
                       "cpr.cprcod and t.cprpgcprempparcod = cpr.cprempparcod and "
                       "coalesce(t.cprpgsta, '') not in ('D', 'X')) as total, ") +
        (efetivados ? QStringLiteral("doc.docdvenc as dvenc, doc.docdlan as dlan, ")
                    : QStringLiteral("cprpg.cprpgdvenc as dvenc, cpr.cprdlan as dlan, ")) +
        QStringLiteral("cast(cpr.cprdocnum || '-' || coalesce(cpr.cprdocserie, '') || '/' || ") +
        parcela + QStringLiteral(" as varchar(40)) as documento, ") +
        (efetivados ? QStringLiteral("doc.docv as valor, 0 as cprcod, ")
                    : QStringLiteral("cprpg.cprpgv as valor, cpr.cprcod, ")) +
        parcela +
        QStringLiteral(
            " as cod_parcela, par.parcod, par.parrua, par.pardes, par.parcnpjcpf, par.parierg, "
            "par.parcep, cpr.cprvt, cpr.cprdocnum, cli.cliruacob, cli.clibaicob, cli.clifonecob, "
            "cli.clicepcob, mun.mundes, mun.munufsigla, tc.tcban, nf.nfvl, nf.nfvc, nf.nfnum, "
            "loc.locdes, cast('X' as varchar(1)) as chk "
            "from cpr join cprpg on cprpg.cprpgcprcod = cpr.cprcod and cprpg.cprpgcprempparcod = "
            "cpr.cprempparcod and coalesce(cprpg.cprpgsta, '') not in ('D', 'X') "
            "join par on par.parcod = cpr.cprparcod ");
    // These are inner joins, so an instalment without a matching document disappears from this
    // variant. The type row tc comes from the document here and from the instalment in the other
    // branch, and the conditions on tc.tctdoc follow that choice.
    if (efetivados)
        sql += QStringLiteral(
            "join cde on cde.cdecprpgcprcod = cpr.cprcod and cde.cdecprpgcprempparcod = "
            "cpr.cprempparcod and cde.cdecprpgcod = cprpg.cprpgcod "
            "join doc on doc.doccod = cde.cdedoccod and doc.docempparcod = cpr.cprempparcod and "
            "coalesce(doc.docsta, '') not in ('RN', 'EX', 'BA') "
            "join tc on tc.tccod = doc.doctccod and coalesce(tc.tctdoc, '') <> 'CH' ");
    else
        sql += QStringLiteral("join tc on tc.tccod = cprpg.cprpgtccod and coalesce(tc.tctdoc, '') "
                              "<> 'CH' ");
    // The left joins keep a bill whose customer data, city or invoice is absent. The test on nfsta
    // sits in the join for that reason: an 'EX' invoice only leaves the nf columns null, whereas
    // in the where clause it would remove the row. The text ends inside the where clause, so what
    // filtro.SQL() adds must continue that condition.
    sql += QStringLiteral(
               "left join cli on cli.cliparcod = par.parcod "
               "left join loc on loc.loccod = cli.cliloccod "
               "left join mun on mun.muncod = cli.climuncodcob "
               "left join nf on nf.nfcod = cpr.cprnfcod and nf.nfempparcod = cpr.cprempparcod and "
               "coalesce(nf.nfsta, '') <> 'EX' "
               "left join opnf on opnf.opnfcod = nf.nfopnfcod "
               "where cpr.cprtipo in ('CRC', 'CRO')") +
           filtro.SQL() + (ChkCob->Checked() ? QStringLiteral(" and tc.tctdoc='DP' ") : QString());
    // These are output names of the select, which keeps them valid with "distinct" in both
    // variants. Position 3 without CBCresc gives " order by valor desc".
    static const char *const ordens[] = {"dlan", "dvenc", "parcod", "valor", "cod_parcela"};
    sql += QStringLiteral(" order by ") +
           QString::fromLatin1(ordens[qBound(0, CBOrd->ItemIndex(), 4)]) +
           (CBCresc->Checked() ? QString() : QStringLiteral(" desc"));

    // The order matters: the query is closed before its text changes, and the values are applied
    // after the text because they belong to its placeholders.
    QDP->Close();
    QDP->SQL().SetText(sql);
    filtro.AplicaParametros(*QDP);
    // The rows arrive with chk = 'X', so the heading is set back to the marked state to agree with
    // them.
    DBGrid1->Columns().Items(0)->Title().SetCaption(QStringLiteral("X"));
    QDP->Open();
}

void TFormImprDP::ToolButton3Click(QObject *)
{
    SelecionaDocumentos();
}

void TFormImprDP::QDPAfterOpen(TDataSet &dataSet)
{
    // Runs at each opening, so a selection that finds nothing switches printing off again.
    tbImprimir->SetEnabled(!dataSet.IsEmpty());
}

void TFormImprDP::QDPCalcFields(TDataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("valorEmtexto"))
        .SetAsString(ValorPorExtenso(true, dataSet.FieldByName(QStringLiteral("valor")).AsFloat()));
}

// Column 0 passes the click to the marking grid; the other columns open a search by that column.
// Before the first selection there is nothing to mark or search, so the click is ignored.
void TFormImprDP::DBGrid1TitleClick(TColumn *coluna)
{
    if (!QDP->Active() || !coluna)
        return;
    if (coluna == DBGrid1->Columns().Items(0)) {
        TAguardeEscopo aguarde(2);
        GradeDP->GridTitleClick(coluna);
        return;
    }
    LocalizaPorColuna(coluna, QStringLiteral("Busca de Documentos"),
                      QStringLiteral("Documento não encontrado."));
}

void TFormImprDP::ImprimeDuplicatasArquivo(int layout, const QString &destino)
{
    // The leading :: picks the free function. Without it the name would resolve to this
    // two-argument method and the call would not compile.
    SemControlesDP(
        *QDP, [&] { ::ImprimeDuplicatasArquivo(*QDP, QStringLiteral("chk"), layout, destino); });
}

// Runs the registered drawing over QDP as it is filtered at that moment. The name "RvQDP" must
// match the one the drawing asks for.
void TFormImprDP::ImprimeJatoTinta()
{
    TDMImpressao impressao;
    SemControlesDP(*QDP, [&] {
        impressao.ExecutarProjetoRave(ProjetoDuplicata, ParametrosEmpresaDuplicata,
                                      ValoresEmpresaDuplicata(), {{QStringLiteral("RvQDP"), QDP}});
    });
}

void TFormImprDP::tbImprimirClick(QObject *)
{
    if (!QDP->Active())
        return;
    // A mark that is still being edited is posted first, otherwise the filter below would work on
    // the old value of that row.
    if (QDP->State() != dsBrowse)
        QDP->Post();
    // Stays in force to the end of the method, covering both printing paths and the early returns.
    const TFiltroMarcadosDP marcados(*QDP);
    // Under the filter, empty means that no row is marked, so there is nothing to print.
    if (QDP->IsEmpty())
        return;
    const int layout = ComboLay->ItemIndex();
    // The report needs no printer choice from this form and returns before the update of conf, so
    // layout 4 is not stored here.
    if (layout == 4) {
        ImprimeJatoTinta();
        return;
    }
    TImpressoraEscolhida escolha;
    // Giving up the choice of printer ends the method before anything is printed or stored.
    if (!EscolheImpressora(escolha))
        return;
    TAguardeEscopo aguarde(1);
    EditCar->SetEnabled(false);
    bbCar->SetEnabled(false);
    try {
        ImprimeDuplicatasArquivo(layout, escolha.Porta);
        // Reached only when the printing raised no exception, so a failed print leaves the
        // company's stored layout as it was.
        ExecutaSQL(QStringLiteral("update conf set conflayduplicata =:0 where confempparcod = :1"),
                   VarArrayOf({Variant(layout), Variant(Sessao.CodigoEmpresa)}));
    } catch (...) {
        // The loading box and its button are enabled again here as well as on the normal way out;
        // a step added between needs no extra care as long as it stays inside the try block.
        EditCar->SetEnabled(true);
        bbCar->SetEnabled(true);
        throw;
    }
    EditCar->SetEnabled(true);
    bbCar->SetEnabled(true);
}

// Registers the drawing of the bills, three to a page. The function given here runs later, at each
// print, and takes everything from the parameters and the dataset passed to it, so it does not
// depend on the form.
void RegistrarProjetoDuplicata()
{
    TDMImpressao::RegistrarProjetoRave(ProjetoDuplicata, [](TReportCanvas &canvas,
                                                            const TParametrosRave &p) {
        TDataSet *dados = p.DataSet(QStringLiteral("RvQDP"));
        if (!dados || !dados->Active())
            return;
        // A column missing from the dataset gives an empty text instead of an error; the two
        // helpers below do the same.
        const auto campo = [dados](const char *nome) {
            TField *f = dados->FindField(QString::fromLatin1(nome));
            return f ? f->AsString() : QString();
        };
        // A null date is tested separately so that it prints as blank.
        const auto data = [dados](const char *nome) {
            TField *f = dados->FindField(QString::fromLatin1(nome));
            return f && !f->IsNull() ? f->AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy"))
                                     : QString();
        };
        const auto valor = [dados](const char *nome) {
            TField *f = dados->FindField(QString::fromLatin1(nome));
            return f ? FormataValor(f->AsFloat()) : QString();
        };
        // Each bill takes 9.2 of the page height. With topo starting at 1 the three begin at 1,
        // 10.2 and 19.4, and the last frame ends at 28.3.
        constexpr double altura = 9.2;
        double topo = 1;
        int naPagina = 0;
        // Walks the dataset as filtered by the caller, which is how only marked rows get printed,
        // and leaves its cursor at the end.
        for (dados->First(); !dados->Eof(); dados->Next()) {
            // The page is changed before a fourth bill, not after the third, so exactly three
            // bills do not leave a blank page behind.
            if (naPagina == 3) {
                canvas.NewPage();
                topo = 1;
                naPagina = 0;
            }
            // y moves down block by block while topo keeps the top of the bill, so the distance to
            // the next bill does not depend on the blocks.
            double y = topo;
            canvas.SetPen(0.02);
            // The frame runs from 1 to 20, where the dividing lines also end, and is 8.9 high,
            // leaving 0.3 between bills.
            canvas.Rectangle(1, y, 19, altura - 0.3);
            canvas.SetFont(QStringLiteral("Arial"), 11, true);
            canvas.PrintLeft(1.3, y + 0.6, p.Parametro(QStringLiteral("EmpParDes")));
            canvas.SetFont(QStringLiteral("Arial"), 8);
            canvas.PrintLeft(1.3, y + 1.1, p.Parametro(QStringLiteral("EmpParFan")));
            canvas.PrintLeft(1.3, y + 1.5,
                             p.Parametro(QStringLiteral("EmpParRua")) + QStringLiteral(" - ") +
                                 p.Parametro(QStringLiteral("EmpParBai")) + QStringLiteral(" - ") +
                                 p.Parametro(QStringLiteral("EmpMunDes")) + QStringLiteral("/") +
                                 p.Parametro(QStringLiteral("EmpMunUfSigla")));
            canvas.PrintLeft(1.3, y + 1.9,
                             QStringLiteral("CNPJ: ") +
                                 FormataCPFCNPJ(p.Parametro(QStringLiteral("EmpParCnpjCpf"))) +
                                 QStringLiteral("   Insc. Est.: ") +
                                 p.Parametro(QStringLiteral("EmpParIERG")));
            canvas.SetFont(QStringLiteral("Arial"), 12, true);
            canvas.PrintRight(19.7, y + 0.6, QStringLiteral("DUPLICATA"));
            canvas.SetFont(QStringLiteral("Arial"), 8);
            canvas.PrintRight(19.7, y + 1.1, QStringLiteral("Data de Emissão: ") + data("dlan"));
            y += 2.3;
            canvas.Line(1, y, 20, y);
            // Built anew for each row because the texts are read from the current record. The
            // boxes stand 3.7 apart: 1.3, 5, 8.7, 12.4 and 16.1.
            const struct
            {
                const char *titulo;
                QString texto;
                double x;
            } quadros[] = {{"Fatura - Valor R$", valor("nfvc"), 1.3},
                           {"Fatura - Número", campo("nfnum"), 5},
                           {"Duplicata - Valor R$", valor("valor"), 8.7},
                           {"Duplicata - Número", campo("documento"), 12.4},
                           {"Vencimento", data("dvenc"), 16.1}};
            for (const auto &q : quadros) {
                canvas.SetFont(QStringLiteral("Arial"), 7);
                canvas.PrintLeft(q.x, y + 0.4, QString::fromUtf8(q.titulo));
                canvas.SetFont(QStringLiteral("Arial"), 10, true);
                canvas.PrintLeft(q.x, y + 0.9, q.texto);
            }
            y += 1.2;
            canvas.Line(1, y, 20, y);
            canvas.SetFont(QStringLiteral("Arial"), 8);
            canvas.PrintLeft(1.3, y + 0.5,
                             QStringLiteral("Sacado: ") + campo("pardes") + QStringLiteral(" (") +
                                 campo("parcod") + QStringLiteral(")"));
            canvas.PrintLeft(1.3, y + 0.9,
                             QStringLiteral("Endereço: ") + campo("cliruacob") +
                                 QStringLiteral(" ") + campo("clibaicob") +
                                 QStringLiteral("   Fone: ") + campo("clifonecob"));
            canvas.PrintLeft(1.3, y + 1.3,
                             QStringLiteral("Município: ") + campo("mundes") + QStringLiteral("/") +
                                 campo("munufsigla") + QStringLiteral("   CEP: ") +
                                 campo("clicepcob"));
            canvas.PrintLeft(1.3, y + 1.7,
                             QStringLiteral("CNPJ/CPF: ") + FormataCPFCNPJ(campo("parcnpjcpf")) +
                                 QStringLiteral("   Insc. Est.: ") + campo("parierg"));
            y += 2;
            canvas.Line(1, y, 20, y);
            canvas.SetFont(QStringLiteral("Arial"), 7);
            canvas.PrintLeft(1.3, y + 0.4, QStringLiteral("Valor por extenso:"));
            canvas.SetFont(QStringLiteral("Arial"), 9, true);
            canvas.PrintLeft(1.3, y + 0.9, campo("valorEmtexto"));
            // The last block starts 6.7 below the top of the bill (2.3 + 1.2 + 2 + 1.2). The
            // signature caption, 2.2 further down, is then at 8.9, level with the bottom of the
            // frame, so another line of text needs a larger altura and a new count of bills per
            // page.
            y += 1.2;
            canvas.Line(1, y, 20, y);
            canvas.SetFont(QStringLiteral("Arial"), 7);
            canvas.PrintLeft(
                1.3, y + 0.4,
                QStringLiteral("Reconheço(emos) a exatidão desta FATURA DE VENDA "
                               "MERCANTIL, na importância acima, que pagarei(emos) a"));
            canvas.PrintLeft(1.3, y + 0.8,
                             p.Parametro(QStringLiteral("EmpParDes")) +
                                 QStringLiteral(", ou à sua ordem, no endereço e vencimento "
                                                "acima indicados."));
            canvas.PrintLeft(1.3, y + 1.9, QStringLiteral("Em: ____/____/______"));
            canvas.Line(11, y + 1.8, 19.5, y + 1.8);
            // 15.25 is the middle of the signature line, which runs from 11 to 19.5.
            canvas.PrintCenter(15.25, y + 2.2, QStringLiteral("Assinatura do Sacado"));
            topo += altura;
            ++naPagina;
        }
    });
}
