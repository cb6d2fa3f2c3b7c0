/*
 * Runs the invoice query screen: a filter tab, a result tab with the invoice grid, and detail tabs
 * for the current invoice. Selecionar collects the controls with Filtros, has the statement built,
 * opens QueryNF and shows its totals. From there the current record of QueryNF drives everything:
 * each move closes and reopens the detail queries through QueryNFAfterScroll, while moves in the
 * items and correction letters refresh the lots and the suggested text. Exporting and copying also
 * work from QueryNF, but the reports read the filter controls again. Queries and data sources must
 * exist before the grids, and the edits before their lookups.
 */
#include "sales_queries/FormConsultaNF.h"

#include "core/controls/AreaRolavel.h"
#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormConsulta.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/printing/Exportacao.h"
#include "core/printing/RelatorioJasper.h"
#include "core/system/UtilSistema.h"
#include "core/text/Valores.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "sales_queries/UtilTelasConsulta.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so code that tests it does not meet
// a dangling pointer.
QPointer<TFormConsultaNF> FormConsultaNF;

namespace {

// The text a multiple-choice code edit holds when several codes are chosen; the codes themselves
// are then in the description edit beside it. ParametrosRelatorio compares with it to decide which
// of the two to send.
const QString VariosTelaNF = QStringLiteral("VÁRIOS");

// An editable list of "Todos" and the distinct values of a client-address column.
void PreencheCliend(TComboBox *combo, const QString &coluna)
{
    // The column name goes into the SQL text itself, because a column cannot be a bound parameter,
    // so callers must pass a fixed name and not typed text. A single arg replaces all three
    // occurrences of %1.
    combo->Items().Clear();
    combo->Items().Add(QStringLiteral("Todos"));
    const std::unique_ptr<TQuery> valores =
        AbreConsultaSQL(QStringLiteral("select distinct %1 from cliend where %1 is not null "
                                       "order by %1")
                            .arg(coluna));
    for (valores->First(); !valores->Eof(); valores->Next())
        combo->Items().Add(valores->Fields(0).AsString());
    combo->SetItemIndex(0);
}

// A document's status, value, collection type and partner, as both document grids show them.
const QList<TColunaConsulta> ColunasDocumento{{"docsta", "Sta"},        {"docv", "Valor"},
                                              {"doctccod", "Cobrança"}, {"tcdes", "Desc. Cobrança"},
                                              {"parcod", "Parceiro"},   {"pardes", "Nome"}};

// Rows without a colour of their own are drawn in the text colour.
TColor CorOuTexto(TColor cor)
{
    // CorParcela and CorDocumento answer clNone for a status they do not colour; this turns it
    // into a colour that can be drawn.
    return cor == clNone ? clWindowText : cor;
}

} // namespace

// The steps depend on each other. The queries come first, then their data sources, because the
// grids built in MontaResultado connect to those sources; the pages come before the controls
// placed on them; LigaLookups needs the edits of MontaFiltros; and the seller restriction needs
// the lookup that LigaLookups keeps in LookupRca.
TFormConsultaNF::TFormConsultaNF(QWidget *parent)
    : TFormConsulta(parent, QStringLiteral("FormConsultaNF"),
                    QStringLiteral("Consultar Nota Fiscal"), 1100, 680)
{

    // Created without a statement, since its text depends on the filters and is supplied by
    // Selecionar. The detail queries below have fixed texts, and only their positional parameters
    // change with the current invoice.
    QueryNF = ConsultaSomenteLeitura(this, "QueryNF");
    // The discount is worked out per line as table price times quantity minus the line's total: 3
    // units at 10.00 sold for 27.00 give nfivltab 30.00 and desconto 3.00. The packaging is
    // left-joined, so a line whose packaging has no row in uve is still listed, without a bar
    // code.
    QueryNFI = ConsultaSomenteLeitura(
        this, "QueryNFI",
        QStringLiteral(
            "select nfiprocod, proref, proncm, prodes, nfiuvedes, nfiuveun, nfiqtde, nfiuvemult, "
            "uvecodbar, nfivltabunit, nfivltabunit*nfiqtde as nfivltab, nfivlunit, nfivl, "
            "(nfivltabunit*nfiqtde - nfivl) as desconto, nficstcod, nficfopcod, nfibcicms, "
            "nfialiqicms, nfivlicms, nfibcicmsst, nfialiqicmsst, nfivlicmsst, nficsosncod, "
            "nfialiqcredsn, nfivlcredicmssn, nficstipicod, nfivlipi, nficstpiscofinscod, "
            "nfialiqpis, nfialiqcofins, nfivlfrete, nfivlseguro, nfivldesc, nfivloutrasdesp, "
            "nfivldespnrat, nfivlisento, nfivloutros, nficustoreal, nficustocompra "
            "from nfi join pro on procod = nfiprocod left join marcas on marcascod = "
            "promarcascod left join uve on uveprocod = nfiprocod and uvecod = nfiuvecod "
            "where (nfinfcod = :0) order by nfiseq"));
    // Loads the lots of the whole invoice at once. QueryNFIAfterScroll then narrows them to the
    // current item's product with a filter, without going back to the database. The product code
    // must stay in the select, as the filter tests it.
    QueryNFILote = ConsultaSomenteLeitura(
        this, "QueryNFILote",
        QStringLiteral("select  lotecod,lotedes,lotepartida,nfiloteprocod,nfiloteqtde,"
                       "nfiloteuvemult from nfilote join lote on lotecod = nfilotelotecod "
                       "where nfilotenfcod = :0 order by nfilotenfiseq, lotecod"));
    // The instalments as first created, net of discount. The coalesce matters: in SQL a null
    // status compared with "not in" is neither true nor false, so without it the instalments that
    // have no status yet would vanish from the list.
    QnEf = ConsultaSomenteLeitura(
        this, "QnEf",
        QStringLiteral("select cprpgdvenc, cprpgsta, cprpgdbai, (cprpgv-cprpgdescv) as cprpgv, "
                       "cprpgtccod, tcdes, cprpgparc from cpr join cprpg on cprpgcprempparcod "
                       "= cprempparcod and cprpgcprcod = cprcod left join tc on tccod = "
                       "cprpgtccod where cprnfcod = :0 and cprempparcod = :1 and "
                       "coalesce(cprpgsta, '') not in ('X','D') order by cprpgcod"));
    // The documents now standing for the instalments, reached from the payable/receivable record
    // cpr through cde. Several cde rows can lead to the same document, and distinct then lists it
    // once. As above, the coalesce keeps documents with a null status.
    QEf = ConsultaSomenteLeitura(
        this, "QEf",
        QStringLiteral("select distinct doccod, docdvenc, docdbai, docsta, (docv-docdesc) as "
                       "docv, doctccod, tcdes, parcod, pardes, docparc, docdlan from cpr join cde "
                       "on cdecprpgcprempparcod = cprempparcod and cdecprpgcprcod = cprcod join "
                       "doc on doccod = cdedoccod left join tc on tccod = doctccod left join par "
                       "on parcod = docdevparcod where cprnfcod = :0 and cprempparcod = :1 and "
                       "coalesce(docsta, '') not in ('EX','RN') order by doccod"));
    // Unlike the two queries above, this one goes straight to doc by invoice number and company,
    // without passing through cpr. Its first parameter is therefore nfnum, not nfcod. It also
    // keeps the "EX" and "RN" documents that QEf leaves out, which is why its grid can show them
    // in their own colours.
    QueryDoc = ConsultaSomenteLeitura(
        this, "QueryDoc",
        QStringLiteral("select distinct doccod, docnum, docdvenc, docsta, (docv-docdesc) as docv, "
                       "doctccod, tcdes, parcod, pardes, docefetdt, docparc, doctipo, "
                       "docfunparcod from doc left join tc on tccod = doctccod left join par on "
                       "parcod = docdevparcod where docsta in ('EX','RN','BA','LA') and "
                       "doc_notafiscal = :0 and docempparcod = :1 order by doccod"));
    // Print records are matched by number, series, partner and company, not by the invoice's code.
    // The parameters are positional, so QueryNFAfterScroll must pass them in this order.
    QueryNFS = ConsultaSomenteLeitura(
        this, "QueryNFS",
        QStringLiteral("select nfsnfnum,nfsnfparcod,nfsparcod, nfsobs, nfsnfserie, nfsdhi, nfsdhf, "
                       "pardes as funcionario, nfsnfempparcod, nfsnfsta from nfs left join par on "
                       "parcod = nfsparcod where (nfsnfnum=:0) and (nfsnfserie=:1) and "
                       "(nfsnfparcod=:2) and (nfsnfempparcod=:3) order by nfsdhi"));
    // Besides the grid's columns, nfcce.* brings nfccecod, the key QNFcceAfterScroll needs to read
    // the letter's text.
    QNFcce = ConsultaSomenteLeitura(
        this, "QNFcce",
        QStringLiteral("select  nfcce.*,pardes from nfcce left join par on parcod "
                       "= nfccecadusuparcod where nfccenfcod = :0 order by "
                       "nfcceseq"));
    // One data source per query, created before MontaResultado because each grid receives its
    // source when it is built.
    DsNF = FonteConsulta(this, QueryNF);
    DsNFI = FonteConsulta(this, QueryNFI);
    DsNFILote = FonteConsulta(this, QueryNFILote);
    DsnEf = FonteConsulta(this, QnEf);
    DsEf = FonteConsulta(this, QEf);
    DsDoc = FonteConsulta(this, QueryDoc);
    DsNFS = FonteConsulta(this, QueryNFS);
    DsNFcce = FonteConsulta(this, QNFcce);
    // Money and quantities as "#,##0.00".
    for (TQuery *q : {QueryNF, QueryNFI, QueryNFILote, QnEf, QEf, QueryDoc})
        q->AfterOpen = [](TDataSet &d) {
            // The fields and their types are known only once the query is open, so the format is
            // set again at each opening. Whole numbers, texts and dates keep their own format.
            for (int i = 0; i < d.FieldCount(); ++i) {
                TField &campo = d.Fields(i);
                if (campo.DataType() == ftFloat || campo.DataType() == ftBCD ||
                    campo.DataType() == ftCurrency)
                    campo.SetDisplayFormat(QStringLiteral("#,##0.00"));
            }
        };
    // These three handlers form the chain of details: an invoice reloads all of them, an item
    // filters the lots, and a correction letter loads its text.
    QueryNF->AfterScroll = [this](TDataSet &) { QueryNFAfterScroll(); };
    QueryNFI->AfterScroll = [this](TDataSet &) { QueryNFIAfterScroll(); };
    QNFcce->AfterScroll = [this](TDataSet &) { QNFcceAfterScroll(); };
    FechaAoSair({QueryNF, QueryNFI, QEf, QnEf, QueryDoc});

    BarraConsulta({{&tbSelecionar, "tbSelecionar", "&Selecionar"},
                   {&tbExportar, "tbExportar", "Exportar"},
                   {&tbSalvarComo, "tbSalvarComo", "&Salvar como"},
                   {&tbAjuda, "tbAjuda", "A&juda"},
                   {&tbSair, "tbSair", "&Sair"}});
    TituloConsulta(QStringLiteral("CONSULTAR NOTA FISCAL [v25.12.03.01]"));
    CriaPaginasConsulta(Cliente(), Coluna(), "PageControlPrincipal", PageControlPrincipal,
                        "TabSheetFiltros", TabSheetFiltros, "TabSheetResultado", TabSheetResultado);
    MontaFiltros(TabSheetFiltros);
    MontaResultado(TabSheetResultado);
    LigaLookups();

    tbSelecionar->OnClick = [this](QObject *) { Selecionar(); };
    tbExportar->OnClick = [this](QObject *) { Exportar(); };
    tbSalvarComo->OnClick = [this](QObject *) { SalvarComo(); };
    tbSair->OnClick = [this](QObject *) { Close(); };
    // Both print buttons share the same parameters and differ only in the report's name.
    bbImprimirSintetico->OnClick = [this](QObject *) {
        Imprimir(QStringLiteral("ov_consulta_nf"));
    };
    bbImprimirAnalitico->OnClick = [this](QObject *) {
        Imprimir(QStringLiteral("ov_consulta_nf_itens"));
    };

    // Has to follow LigaLookups, which fills LookupRca.
    RestringeAoProprioVendedor(EditRcaCod, EditRcaDes, LookupRca);
    // The column names are fixed here, as PreencheCliend writes them into its statement.
    PreencheCliend(cbInstituicao, QStringLiteral("cliendinstituicao"));
    PreencheCliend(cbInvestidor, QStringLiteral("cliendinvestidor"));
    // The totals line needs more than the base form's 50 pixels.
    StatusBar1->Panels()[2].SetWidth(700);
    PageControlPrincipal->SetActivePageIndex(0);
    PageControl2->SetActivePageIndex(0);
}

// Clears the global pointer only if it refers to this form, so destroying a second instance does
// not lose the one that is registered.
TFormConsultaNF::~TFormConsultaNF()
{
    if (FormConsultaNF == this)
        FormConsultaNF = nullptr;
}

// Lays the filters out in a grid, one row after another. The position of each item in the combos
// and radio groups is significant: Filtros passes on the item numbers, not the texts, so
// reordering a list changes what the filter means.
void TFormConsultaNF::MontaFiltros(QWidget *pagina)
{
    QWidget *p = ConteudoRolavel(pagina);
    auto *g = new QGridLayout(p);
    TLinhasFiltro l(p, g);
    // A reference, not a copy: the helpers of TLinhasFiltro and the widgets placed by hand advance
    // the same row counter. With a copy, the two would put controls on top of each other.
    int &linha = l.Linha;
    auto rotulo = [&](const QString &texto, int li, int c) { l.Rotulo(texto, li, c); };
    auto lookup = [&](const QString &titulo, TEdit *&codigo, const char *nomeCodigo,
                      TEdit **descricao, const char *nomeDescricao) {
        // The code edit is returned through a reference to the member. The description is passed
        // as a pointer to the member so that a filter without one, such as the loading, can pass
        // null.
        codigo = l.Lookup(titulo, nomeCodigo, descricao, nomeDescricao, 3);
    };
    auto simples = [&](const QString &titulo, const char *nome) {
        TEdit *e = EditConsulta(p, nome);
        e->setMaximumWidth(120);
        // The label uses the current row, and the increment comes only with the edit, which keeps
        // both on the same row.
        rotulo(titulo, linha, 0);
        g->addWidget(e, linha++, 1);
        return e;
    };

    lookup(QStringLiteral("Empresa"), EditEmp, "EditEmp", &EditEmpDes, "EditEmpDes");
    rdNatureza = new TRadioGroup(p);
    rdNatureza->SetName(QStringLiteral("rdNatureza"));
    rdNatureza->SetCaption(QStringLiteral("Natureza"));
    rdNatureza->Items().AddStrings(
        {QStringLiteral("Entrada"), QStringLiteral("Saída"), QStringLiteral("Todas")});
    rdNatureza->SetColumns(3);
    // Starts on item 1, "Saída", so a first search brings outgoing invoices only if the user
    // changes nothing.
    rdNatureza->SetItemIndex(1);
    RGEx = new TRadioGroup(p);
    RGEx->SetName(QStringLiteral("RGEx"));
    RGEx->SetCaption(QStringLiteral("Mostrar"));
    RGEx->Items().AddStrings(
        {QStringLiteral("Não Excluídas"), QStringLiteral("Excluídas"), QStringLiteral("Todas")});
    RGEx->SetColumns(3);
    RGEx->SetItemIndex(0);
    // The two groups share a row: the first leaves the counter where it is and the second advances
    // it.
    g->addWidget(rdNatureza, linha, 0, 1, 3);
    g->addWidget(RGEx, linha++, 3, 1, 3);

    ComboData = LinhaDatas(l,
                           {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Emissão"),
                            QStringLiteral("Dt. Saída")},
                           3);
    // Despite their names, Edit1 and Edit3 are the lower and upper limits of the invoice value,
    // read by Filtros as Valor1 and Valor2. Edit4 and Edit5 below play the same part for "Notas",
    // as Notas1 and Notas2.
    const TFaixaValor valor = l.Faixa(QStringLiteral("Valor da Nota Fiscal"), "ComboFlagV", "Edit1",
                                      "LabelE", "Edit3", 3);
    ComboFlagV = valor.Condicao;
    Edit1 = valor.De;
    LabelE = valor.E;
    Edit3 = valor.Ate;
    const TFaixaValor notas =
        l.Faixa(QStringLiteral("Notas"), "ComboNotas", "Edit4", "LabelNotasE", "Edit5", 3);
    ComboNotas = notas.Condicao;
    Edit4 = notas.De;
    LabelNotasE = notas.E;
    Edit5 = notas.Ate;

    // There is no description edit for the loading, so its lookup in LigaLookups gets an empty
    // list of descriptions.
    lookup(QStringLiteral("Carregamento"), EditCarCod, "EditCarCod", nullptr, nullptr);
    Editnfnum = simples(QStringLiteral("Número"), "Editnfnum");
    EditSerie = simples(QStringLiteral("Série"), "EditSerie");
    lookup(QStringLiteral("Parceiro"), Editpar, "Editpar", &EditParDes, "EditParDes");
    lookup(QStringLiteral("Operação"), EditOpnfCod, "EditOpnfCod", &EditOPNFDes, "EditOPNFDes");
    lookup(QStringLiteral("Tipo Operação"), EditTipoOpnfCod, "EditTipoOpnfCod", &EditTipoOpnfDes,
           "EditTipoOpnfDes");
    EditNFEspecie = simples(QStringLiteral("Espécie"), "EditNFEspecie");
    lookup(QStringLiteral("Grupo Cliente"), EditGrupoCliCod, "EditGrupoCliCod", &EditGrupoCliDes,
           "EditGrupoCliDes");
    lookup(QStringLiteral("Área Venda"), EditAVCod, "EditAVCod", &EditAVDes, "EditAVDes");
    EditPedido = simples(QStringLiteral("Pedido"), "EditPedido");
    lookup(QStringLiteral("R.C.A."), EditRcaCod, "EditRcaCod", &EditRcaDes, "EditRcaDes");
    lookup(QStringLiteral("R.C.A. Alt."), EditRcaAltCod, "EditRcaAltCod", &EditRcaAltDes,
           "EditRcaAltDes");
    lookup(QStringLiteral("Produto"), EditProCod, "EditProCod", &EditProDes, "EditProDes");
    lookup(QStringLiteral("Embalagem"), EditUveCod, "EditUveCod", &EditUveDes, "EditUveDes");
    lookup(QStringLiteral("Lote"), EditLoteCod, "EditLoteCod", &EditLoteDes, "EditLoteDes");
    // Number and series of the return invoice are one filter on one row, so the counter advances
    // only after the second edit.
    EditNfDevNum = EditConsulta(p, "EditNfDevNum");
    EditNfDevSerie = EditConsulta(p, "EditNfDevSerie");
    EditNfDevSerie->setMaximumWidth(60);
    rotulo(QStringLiteral("Nfs de devolução referentes à nota"), linha, 0);
    g->addWidget(EditNfDevNum, linha, 1);
    g->addWidget(EditNfDevSerie, linha++, 3, Qt::AlignLeft);
    lookup(QStringLiteral("Cobrança"), EditTCCod, "EditTCCod", &EditTCDes, "EditTCDes");
    lookup(QStringLiteral("Plano"), EditPPCod, "EditPPCod", &EditPPDes, "EditPPDes");
    lookup(QStringLiteral("CFOP"), EditCFOPCod, "EditCFOPCod", &EditCFOPDes, "EditCFOPDes");
    // Both address combos are of the editable csDropDown style, so they may hold a text that is
    // not in the list. That is why Filtros reads their text and not an item number.
    cbInstituicao = new TComboBox(p);
    cbInstituicao->SetName(QStringLiteral("cbInstituicao"));
    cbInstituicao->SetStyle(csDropDown);
    rotulo(QStringLiteral("Instituição"), linha, 0);
    g->addWidget(cbInstituicao, linha++, 1, 1, 3);
    cbInvestidor = new TComboBox(p);
    cbInvestidor->SetName(QStringLiteral("cbInvestidor"));
    cbInvestidor->SetStyle(csDropDown);
    rotulo(QStringLiteral("Investidor"), linha, 0);
    g->addWidget(cbInvestidor, linha++, 1, 1, 3);
    lookup(QStringLiteral("Transportadora"), EditTranspCod, "EditTranspCod", &EditTranspDes,
           "EditTranspDes");
    lookup(QStringLiteral("Fornecedor"), EditFornCod, "EditFornCod", &EditFornDes, "EditFornDes");
    cbTipoForn = l.Combo(QStringLiteral("Tipo Fornecedor"), "cbTipoForn",
                         {QStringLiteral("Principal"), QStringLiteral("Alternativo")});
    // The combo chooses the comparison and the edit beside it holds the two letters of the state;
    // both are passed on, as ItemUF and UF.
    ComboUF = ComboConsulta(
        p, "ComboUF",
        {QStringLiteral("Todas"), QStringLiteral("Igual a "), QStringLiteral("Diferente de ")});
    EditUF = EditConsulta(p, "EditUF");
    EditUF->setMaximumWidth(40);
    EditUF->SetMaxLength(2);
    rotulo(QStringLiteral("UF"), linha, 0);
    g->addWidget(ComboUF, linha, 1);
    g->addWidget(EditUF, linha++, 3, Qt::AlignLeft);
    // "Canceladas" must remain item 3, because SituacaoOuDevolvidaChange tests that number to
    // switch the "Mostrar" group.
    CBSitReceita = ComboConsulta(
        p, "CBSitReceita",
        {QStringLiteral("Todas"), QStringLiteral("Não autorizada"), QStringLiteral("Autorizada"),
         QStringLiteral("Canceladas"), QStringLiteral("Denegada"), QStringLiteral("Inutilizadas"),
         QStringLiteral("Contingência - FSDA"), QStringLiteral("Contingência - DPEC")});
    rotulo(QStringLiteral("NFe - Situação na Receita"), linha, 0);
    g->addWidget(CBSitReceita, linha++, 1, 1, 3);
    ComboSta = ComboStatusOperacao(p);
    rotulo(QStringLiteral("Status das Operações"), linha, 0);
    g->addWidget(ComboSta, linha++, 1);
    ComboNfDevol = l.Combo(QStringLiteral("Nf Devolvida"), "ComboNfDevol",
                           {QStringLiteral("Todas"), QStringLiteral("Sim"), QStringLiteral("Não")});
    // One handler serves both combos, so a change in "Nf Devolvida" resets the "Mostrar" group as
    // well.
    CBSitReceita->OnChange = [this](QObject *) { SituacaoOuDevolvidaChange(); };
    ComboNfDevol->OnChange = [this](QObject *) { SituacaoOuDevolvidaChange(); };
    const TLinhasFiltro::TOrdem ordem = l.Ordem(
        {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Emissão"),
         QStringLiteral("Dt. Saída"), QStringLiteral("Parceiro"), QStringLiteral("Carregamento")},
        3);
    ComboBox1 = ordem.Lista;
    cbCrescente = ordem.Crescente;
    // linha now points past the last filter. Giving that empty row all the spare height keeps the
    // filters packed at the top.
    g->setRowStretch(linha, 1);
    g->setColumnStretch(5, 1);

    for (TEdit *e : {Editnfnum, Edit1, Edit3, EditNfDevNum, EditPedido, Edit4, Edit5})
        TCompCtrl::Cria(e)->AceitarDecimal();
    for (TEdit *e : {EditSerie, EditNFEspecie, EditUF, EditNfDevSerie})
        TCompCtrl::Cria(e)->AceitarMaiusculas();
}

// Puts the invoice grid with its legend and print buttons above the detail tabs, in a splitter the
// user can move. The field names in each column list must match column names or aliases of the
// statement behind its data source.
void TFormConsultaNF::MontaResultado(QWidget *pagina)
{
    auto *v = new QVBoxLayout(pagina);
    auto *divisor = new QSplitter(Qt::Vertical, pagina);
    v->addWidget(divisor, 1);
    auto *topo = new QWidget(divisor);
    auto *vt = new QVBoxLayout(topo);
    vt->setContentsMargins(0, 0, 0, 0);
    // The fields come from the statement that Selecionar gives QueryNF. Some are aliases of that
    // statement, such as transp_des and notas_devolvidas, so a renamed alias has to be changed
    // here too.
    DBGrid2 = GradeConsulta(topo, "DBGrid2", DsNF,
                            {{"nfempparcod", "Empresa"},
                             {"nfcod", "Código"},
                             {"nfpvcod", "Pedido"},
                             {"nfnum", "Núm.NF"},
                             {"nfserie", "Série"},
                             {"nfparcod", "Cód. Parceiro"},
                             {"pardes", "Parceiro"},
                             {"parfan", "Fantasia"},
                             {"nfopnfcod", "Operação"},
                             {"opnftopnfcod", "Tipo"},
                             {"opnfdes", "Desc. Operação"},
                             {"parcnpjcpf", "CNPJ/CPF"},
                             {"parierg", "IE"},
                             {"nfsta", "Sta"},
                             {"nfdtemi", "Dt. Emissão"},
                             {"nfdtsai", "Dt. Saída"},
                             {"nfcadhorario", "Dt. Lançamento"},
                             {"nfvl", "Vl. Total"},
                             {"bcicms", "BC ICMS"},
                             {"vlicms", "Vl. ICMS"},
                             {"bcicmsst", "BC ICMS ST"},
                             {"vlicmsst", "Vl. ICMS ST"},
                             {"nfvlpro", "Vl. Produtos"},
                             {"desc", "Desconto"},
                             {"frete", "Frete"},
                             {"seguro", "Seguro"},
                             {"outrasdesp", "Outras Desp."},
                             {"vlipi", "Vl. IPI"},
                             {"isento", "Isento"},
                             {"outros", "Outros"},
                             {"nftipofrete", "Tipo Frete"},
                             {"nftranspcod", "Transportadora"},
                             {"transp_des", "Nome Transportadora"},
                             {"nfmotparcod", "Motorista"},
                             {"motpardes", "Nome Motorista"},
                             {"nfpesobruto", "Peso Bruto"},
                             {"nfpesoliq", "Peso Líquido"},
                             {"nfvol", "Volumes"},
                             {"nfcarcod", "Carregamento"},
                             {"nfrcaparcod", "R.C.A."},
                             {"rca_des", "Nome R.C.A."},
                             {"tccod", "Cobrança"},
                             {"tcdes", "Desc. Cobrança"},
                             {"plpgcod", "Plano"},
                             {"plpgdes", "Desc. Plano"},
                             {"nfechave", "Chave NFe"},
                             {"nfcadusuparcod", "Usuário"},
                             {"cadusupardes", "Nome Usuário"},
                             {"nfecancusuparcod", "Usuário Canc."},
                             {"cancpardes", "Nome Usuário Canc."},
                             {"nfecancdthorario", "Canc.Dt.Envio"},
                             {"nfecancmotivo", "Canc.Motivo"},
                             {"notas_devolvidas", "Nf(s) de Referência"}});
    TGridCustomizado::Create(DBGrid2);
    // The colour function gets no row argument; it reads the current record of QueryNF. It needs
    // nfesituacao, which is not among the visible columns, so that field must stay in the
    // statement.
    PintaGrade(DBGrid2, [this] {
        return CorNotaFiscal(QueryNF->FieldByName(QStringLiteral("nfesituacao")).AsString(),
                             QueryNF->FieldByName(QStringLiteral("notas_devolvidas")).AsString());
    });
    vt->addWidget(DBGrid2, 1);
    auto *legenda = new QHBoxLayout;
    // Writes one legend entry in its colour; the document and instalment legends reuse it. The
    // colours are repeated by hand from CorNotaFiscal, CorDocumento and CorParcela, so changing
    // one there means changing its label here.
    auto rotuloCor = [](QWidget *pai, QHBoxLayout *linha, const char *nome, const QString &texto,
                        TColor cor) {
        auto *l = new TLabel(texto, pai);
        l->SetName(QLatin1String(nome));
        l->Font().SetColor(cor);
        linha->addWidget(l);
    };
    rotuloCor(topo, legenda, "LabelNaoEnviada", QStringLiteral("Não Enviada"), clBlack);
    rotuloCor(topo, legenda, "LabelAutorizada", QStringLiteral("Autorizada"), RGB(0, 128, 0));
    rotuloCor(topo, legenda, "LabelComDevolucao", QStringLiteral("Com Devolução"),
              RGB(128, 0, 128));
    rotuloCor(topo, legenda, "LabelCanceladas", QStringLiteral("Canceladas"), RGB(128, 0, 0));
    rotuloCor(topo, legenda, "LabelInutilizadas", QStringLiteral("Inutilizadas"),
              RGB(128, 128, 128));
    legenda->addStretch(1);
    bbImprimirSintetico = new TBitBtn(QStringLiteral(" &Imprimir Sintético"), topo);
    bbImprimirSintetico->SetName(QStringLiteral("bbImprimirSintetico"));
    bbImprimirAnalitico = new TBitBtn(QStringLiteral(" &Impr. Analítico"), topo);
    bbImprimirAnalitico->SetName(QStringLiteral("bbImprimirAnalitico"));
    legenda->addWidget(bbImprimirSintetico);
    legenda->addWidget(bbImprimirAnalitico);
    vt->addLayout(legenda);

    PageControl2 = new TPageControl(divisor);
    PageControl2->SetName(QStringLiteral("PageControl2"));
    // Spare height is shared 3 to 2 between the invoices and the details: of 500 pixels, about 300
    // go to the grid above.
    divisor->setStretchFactor(0, 3);
    divisor->setStretchFactor(1, 2);
    // Names the page as well as creating it, and returns it so that the member can be set. The
    // tabs appear in the order of the calls.
    auto aba = [this](const QString &titulo, const char *nome) {
        TTabSheet *pagina = PageControl2->AddPage(titulo);
        pagina->SetName(QLatin1String(nome));
        return pagina;
    };
    TabSheetItens = aba(QStringLiteral("Itens"), "TabSheetItens");
    TabSheetHistorico = aba(QStringLiteral("Histórico "), "TabSheetHistorico");
    TabSheetObservacao = aba(QStringLiteral("Observação"), "TabSheetObservacao");
    TabSheetParcelas = aba(QStringLiteral("Parcelas"), "TabSheetParcelas");
    TabSheetCartas = aba(QStringLiteral("Cartas de Correção"), "TabSheetCartas");
    TabSheetLotes = aba(QStringLiteral("Lotes"), "TabSheetLotes");

    // nfivltab and desconto are not stored columns but the aliases calculated in the statement of
    // QueryNFI.
    DBGrid1 = GradeConsulta(TabSheetItens, "DBGrid1", DsNFI,
                            {{"nfiprocod", "Produto"},
                             {"proref", "Referência"},
                             {"proncm", "NCM"},
                             {"prodes", "Descrição"},
                             {"nfiuvedes", "Embalagem"},
                             {"nfiuveun", "Un"},
                             {"nfiqtde", "Qtde"},
                             {"nfiuvemult", "Mult."},
                             {"uvecodbar", "Cód. Barras"},
                             {"nfivltabunit", "Vl. Tab. Unit."},
                             {"nfivltab", "Vl. Tabela"},
                             {"nfivlunit", "Vl. Unit."},
                             {"nfivl", "Vl. Total"},
                             {"desconto", "Desconto"},
                             {"nficstcod", "CST"},
                             {"nficfopcod", "CFOP"},
                             {"nfibcicms", "BC ICMS"},
                             {"nfialiqicms", "Aliq. ICMS"},
                             {"nfivlicms", "Vl. ICMS"},
                             {"nfibcicmsst", "BC ICMS ST"},
                             {"nfialiqicmsst", "Aliq. ICMS ST"},
                             {"nfivlicmsst", "Vl. ICMS ST"},
                             {"nficsosncod", "CSOSN"},
                             {"nfialiqcredsn", "Aliq. Créd. SN"},
                             {"nfivlcredicmssn", "Vl. Créd. SN"},
                             {"nficstipicod", "CST IPI"},
                             {"nfivlipi", "Vl. IPI"},
                             {"nficstpiscofinscod", "CST PIS/COFINS"},
                             {"nfialiqpis", "Aliq. PIS"},
                             {"nfialiqcofins", "Aliq. COFINS"},
                             {"nfivlfrete", "Frete"},
                             {"nfivlseguro", "Seguro"},
                             {"nfivldesc", "Vl. Desconto"},
                             {"nfivloutrasdesp", "Outras Desp."},
                             {"nfivldespnrat", "Desp. Não Rat."},
                             {"nfivlisento", "Isento"},
                             {"nfivloutros", "Outros"},
                             {"nficustoreal", "Custo Real"},
                             {"nficustocompra", "Custo Compra"}});
    TGridCustomizado::Create(DBGrid1);
    (new QVBoxLayout(TabSheetItens))->addWidget(DBGrid1);

    // History: the invoice's documents and its print states.
    auto *vh = new QVBoxLayout(TabSheetHistorico);
    // The list is joined from three parts so that the middle columns stay equal to those of
    // DBGridEf. The outer parts name their QList type because a bare braced list cannot be an
    // operand of +.
    DBGridDoc = GradeConsulta(TabSheetHistorico, "DBGridDoc", DsDoc,
                              QList<TColunaConsulta>{{"doccod", "Documento"},
                                                     {"docnum", "Número"},
                                                     {"docparc", "Parcela"},
                                                     {"docdvenc", "Vencimento"}} +
                                  ColunasDocumento +
                                  QList<TColunaConsulta>{{"docefetdt", "Efetivação"},
                                                         {"doctipo", "Tipo"},
                                                         {"docfunparcod", "Funcionário"}});
    TGridCustomizado::Create(DBGridDoc);
    PintaGrade(DBGridDoc, [this] {
        // CorDocumento gives clNone for a status it does not know, so the result passes through
        // CorOuTexto before it is used.
        return CorOuTexto(CorDocumento(QueryDoc->FieldByName(QStringLiteral("docsta")).AsString()));
    });
    vh->addWidget(DBGridDoc, 2);
    auto *legendaDoc = new QHBoxLayout;
    rotuloCor(TabSheetHistorico, legendaDoc, "LabelDocLancado", QStringLiteral("Lançado"), clBlack);
    rotuloCor(TabSheetHistorico, legendaDoc, "LabelDocEfetivadas", QStringLiteral("Efetivadas"),
              RGB(0, 128, 0));
    rotuloCor(TabSheetHistorico, legendaDoc, "LabelDocRenegociadas", QStringLiteral("Renegociadas"),
              RGB(128, 0, 128));
    rotuloCor(TabSheetHistorico, legendaDoc, "LabelDocExcluidas", QStringLiteral("Excluídas"),
              RGB(255, 0, 0));
    legendaDoc->addStretch(1);
    vh->addLayout(legendaDoc);
    // Shares the history tab with the documents, which get twice its height. Its query is matched
    // by the invoice's number, series, partner and company.
    DBGridNFS = GradeConsulta(TabSheetHistorico, "DBGridNFS", DsNFS,
                              {{"nfsnfsta", "Sta"},
                               {"nfsdhi", "Início"},
                               {"nfsdhf", "Fim"},
                               {"nfsobs", "Observação"},
                               {"funcionario", "Funcionário"}});
    TGridCustomizado::Create(DBGridNFS);
    vh->addWidget(DBGridNFS, 1);

    MemoObs = new TMemo(TabSheetObservacao);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    // Typing is not kept: leaving the memo shows the invoice's observation again.
    MemoObs->OnExit = [this](QObject *) {
        // The memo can lose focus before any search or after one that found nothing. There is no
        // record to read then, and the memo is emptied.
        MemoObs->SetText(QueryNF->Active() && !QueryNF->IsEmpty()
                             ? QueryNF->FieldByName(QStringLiteral("nfobs")).AsString()
                             : QString());
    };
    (new QVBoxLayout(TabSheetObservacao))->addWidget(MemoObs);

    // Instalments: as created and the current documents of the effectivated ones.
    auto *vpar = new QVBoxLayout(TabSheetParcelas);
    vpar->addWidget(new TLabel(QStringLiteral("Originais"), TabSheetParcelas));
    // Lists the instalments as they were created, whether or not they have become documents; the
    // second grid on this tab shows the documents that came out of them.
    DBGridnEf = GradeConsulta(TabSheetParcelas, "DBGridnEf", DsnEf,
                              {{"cprpgparc", "Parcela"},
                               {"cprpgdvenc", "Vencimento"},
                               {"cprpgsta", "Sta"},
                               {"cprpgdbai", "Baixa"},
                               {"cprpgv", "Valor"},
                               {"cprpgtccod", "Cobrança"},
                               {"tcdes", "Desc. Cobrança"}});
    TGridCustomizado::Create(DBGridnEf);
    PintaGrade(DBGridnEf, [this] {
        // Only status "E" has a colour, green; the rest are drawn in the text colour, matching the
        // two labels below.
        return CorOuTexto(CorParcela(QnEf->FieldByName(QStringLiteral("cprpgsta")).AsString()));
    });
    vpar->addWidget(DBGridnEf);
    auto *legendaPar = new QHBoxLayout;
    rotuloCor(TabSheetParcelas, legendaPar, "LabelParcEfetivadas", QStringLiteral("Efetivadas"),
              RGB(0, 128, 0));
    rotuloCor(TabSheetParcelas, legendaPar, "LabelParcNaoEfetivadas",
              QStringLiteral("Não efetivadas"), clBlack);
    legendaPar->addStretch(1);
    vpar->addLayout(legendaPar);
    vpar->addWidget(new TLabel(QStringLiteral("Efetivadas - Atuais"), TabSheetParcelas));
    DBGridEf =
        GradeConsulta(TabSheetParcelas, "DBGridEf", DsEf,
                      QList<TColunaConsulta>{{"doccod", "Documento"},
                                             {"docparc", "Parcela"},
                                             {"docdvenc", "Vencimento"},
                                             {"docdbai", "Baixa"}} +
                          ColunasDocumento + QList<TColunaConsulta>{{"docdlan", "Lançamento"}});
    TGridCustomizado::Create(DBGridEf);
    vpar->addWidget(DBGridEf);

    auto *vc = new QHBoxLayout(TabSheetCartas);
    // The letters are on the left and the text of the current one on the right, with equal
    // stretch. Moving in this grid refills the memo through QNFcceAfterScroll.
    DBGridNFcce = GradeConsulta(TabSheetCartas, "DBGridNFcce", DsNFcce,
                                {{"nfcceseq", "Carta"},
                                 {"nfccecadhorario", "Data/Hora"},
                                 {"nfccecadusuparcod", "Usuário"},
                                 {"pardes", "Nome"},
                                 {"nfccecstat", "Status"},
                                 {"nfccexmotivo", "Motivo"},
                                 {"nfccenprot", "Protocolo"}});
    TGridCustomizado::Create(DBGridNFcce);
    vc->addWidget(DBGridNFcce, 1);
    auto *vs = new QVBoxLayout;
    vs->addWidget(new TLabel(QStringLiteral("Texto Sugerido"), TabSheetCartas));
    MemoTextoSugerido = new TMemo(TabSheetCartas);
    MemoTextoSugerido->SetName(QStringLiteral("MemoTextoSugerido"));
    // Read-only, so unlike MemoObs it needs no handler to bring its text back.
    MemoTextoSugerido->SetReadOnly(true);
    vs->addWidget(MemoTextoSugerido);
    vc->addLayout(vs, 1);

    // Shows only the lots of the product selected on the items tab, because the filter set by
    // QueryNFIAfterScroll acts on the query itself.
    DBGridLote = GradeConsulta(TabSheetLotes, "DBGridLote", DsNFILote,
                               {{"lotecod", "Lote"},
                                {"lotedes", "Descrição"},
                                {"lotepartida", "Partida"},
                                {"nfiloteprocod", "Produto"},
                                {"nfiloteqtde", "Qtde"},
                                {"nfiloteuvemult", "Mult."}});
    TGridCustomizado::Create(DBGridLote);
    (new QVBoxLayout(TabSheetLotes))->addWidget(DBGridLote);
}

// Connects each code edit to its description, its button and the statements of its lookup. Nearly
// all share the handler proprio, which recognises the edit by the sender; the loading has its own
// because its listing is built differently.
void TFormConsultaNF::LigaLookups()
{
    auto botao = [this](TEdit *codigo) { return BotaoLookup(this, codigo); };
    const TSQLLookupEvent proprio = [this](QObject *sender, int tipo, QString &sql) {
        // Type 1 asks for the description of a typed code and has :0 as that code; otherwise the
        // listing is wanted and :0 is the text compared by like. Listings put the code first and
        // the description second.
        const bool codigo = tipo == 1;
        // Both company statements join usuemp with the logged-in user, so a typed code is checked
        // against the same companies the listing offers. The user number is an integer written
        // into the text, which leaves :0 for the lookup's own value.
        if (sender == EditEmp)
            sql = codigo ? QStringLiteral("select parfan from emp join par on empparcod=parcod "
                                          "and parsit='A' join usuemp on "
                                          "empparcod=usuempempparcod and usuempfunparcod=") +
                               QString::number(Sessao.CodigoUsuario) +
                               QStringLiteral(" where parcod = :0")
                         : QStringLiteral("select parcod,pardes as Descrição,parcnpjcpf as "
                                          "CNPJ,parfan as Fantasia  from emp join par on "
                                          "empparcod=parcod and parsit='A' join usuemp on "
                                          "empparcod=usuempempparcod and usuempfunparcod=") +
                               QString::number(Sessao.CodigoUsuario) +
                               QStringLiteral(" where pardes like :0 order by pardes;");
        else if (sender == Editpar)
            sql = codigo ? QStringLiteral("select pardes from par where parcod=:0 and "
                                          "parsit<>'I'")
                         : QStringLiteral("select parcod,pardes as Descrição,parcnpjcpf as "
                                          "CPF,parfan as Fantasia from par where pardes like :0 "
                                          "and parsit<>'I' order by pardes;");
        else if (sender == EditLoteCod)
            sql = codigo ? QStringLiteral("select lotedes from lote where lotecod=:0")
                         : QStringLiteral("select lotecod as Codigo,lotedes as Descricao from "
                                          "lote where lotedes like :0  order by lotedes;");
        else if (sender == EditTipoOpnfCod)
            sql = codigo ? QStringLiteral("select topnfdes from topnf where topnfcod = :0")
                         : QStringLiteral("select topnfcod, topnfdes from topnf where topnfdes "
                                          "like :0 order by topnfdes");
        else if (sender == EditGrupoCliCod)
            sql = codigo ? QStringLiteral("select cg_descricao from cliente_grupo where "
                                          "cg_codigo = :0")
                         : QStringLiteral("select cg_codigo, cg_descricao from cliente_grupo "
                                          "where cg_descricao like :0 order by cg_descricao");
        else if (sender == EditAVCod)
            sql = codigo ? QStringLiteral("select av_descricao from area_venda where av_codigo "
                                          "= :0")
                         : QStringLiteral("select av_codigo, av_descricao from area_venda where "
                                          "av_descricao like :0 order by av_descricao");
        else if (sender == EditOpnfCod)
            sql = SQLLookupOpnfPV(codigo, QStringLiteral("2"));
        else if (sender == EditRcaCod || sender == EditRcaAltCod)
            sql = SQLLookupRcaPV(codigo);
        else if (sender == EditFornCod || sender == EditTranspCod)
            sql = codigo ? QStringLiteral("select pardes from par join forn on forparcod = "
                                          "parcod where parcod = :0")
                         : QStringLiteral("select forparcod, pardes, parfan from par join forn "
                                          "on forparcod = parcod where pardes like :0 order by "
                                          "pardes");
        else if (sender == EditProCod)
            sql = SQLLookupProdutoPV(codigo);
        else if (sender == EditUveCod) {
            // Only a typed product that is a whole number narrows the packagings.
            bool comProduto = false;
            // toInt accepts the whole text or nothing: "12" gives 12 and true, while "12a" or an
            // empty edit gives 0 and false, and the packagings are then listed without a product.
            const int produto = Trim(EditProCod->Text()).toInt(&comProduto);
            sql = SQLLookupEmbalagemPV(codigo, comProduto, produto);
        } else if (sender == EditTCCod)
            sql = codigo ? QStringLiteral("select tcdes from tc where tccod=:0")
                         : QStringLiteral("select tccod, tcdes, case when tcbaidoc = 'S' then "
                                          "'BAIXA AUTOMATICA' else '-' end as baixa, case when "
                                          "tclancx = 'S' then 'LANC NO CAIXA' else '-' end as "
                                          "caixa from tc where tcdes like :0 order by tcdes");
        else if (sender == EditPPCod)
            sql = codigo ? QStringLiteral("select plpgdes from plpg where plpgcod=:0")
                         : QStringLiteral("select plpgcod,plpgdes from plpg where plpgdes like "
                                          ":0 order by plpgdes");
        else if (sender == EditCFOPCod)
            sql = codigo ? QStringLiteral("select cast(cfopdes as varchar(100)) from cfop where "
                                          "cfopcod=:0")
                         : QStringLiteral("select cfopcod, cast(cfopdes as varchar(100)) as "
                                          "cfopdes from cfop where cfopdes like :0 order by "
                                          "cfopdes");
    };
    // With several companies chosen, the code edit shows "VÁRIOS" and the description edit carries
    // the list of codes, which Filtros reads as EmpresaLista. The operation types and the
    // operations below work the same way.
    TCriadorLookup::Create(EditEmp, {EditEmpDes}, botao(EditEmp), proprio)
        ->SetSelecaoMultipla(true);
    TCriadorLookup::Create(Editpar, {EditParDes}, botao(Editpar), proprio);
    TCriadorLookup::Create(EditLoteCod, {EditLoteDes}, botao(EditLoteCod), proprio);
    TCriadorLookup *tipos =
        TCriadorLookup::Create(EditTipoOpnfCod, {EditTipoOpnfDes}, botao(EditTipoOpnfCod), proprio);
    // Operation types are treated as text, not as numbers: ParametrosRelatorio puts each one
    // between quotes. The filtering of numbers is therefore turned off for this edit.
    tipos->SetFiltrarNumeros(false);
    tipos->SetSelecaoMultipla(true);
    TCriadorLookup::Create(EditGrupoCliCod, {EditGrupoCliDes}, botao(EditGrupoCliCod), proprio);
    TCriadorLookup::Create(EditAVCod, {EditAVDes}, botao(EditAVCod), proprio);
    TCriadorLookup::Create(EditOpnfCod, {EditOPNFDes}, botao(EditOpnfCod), proprio)
        ->SetSelecaoMultipla(true);
    // Kept in a member, unlike the others, because the constructor hands it to
    // RestringeAoProprioVendedor.
    LookupRca = TCriadorLookup::Create(EditRcaCod, {EditRcaDes}, botao(EditRcaCod), proprio);
    TCriadorLookup::Create(EditRcaAltCod, {EditRcaAltDes}, botao(EditRcaAltCod), proprio);
    TCriadorLookup::Create(EditFornCod, {EditFornDes}, botao(EditFornCod), proprio);
    TCriadorLookup::Create(EditTranspCod, {EditTranspDes}, botao(EditTranspCod), proprio);
    TCriadorLookup::Create(EditProCod, {EditProDes}, botao(EditProCod), proprio);
    TCriadorLookup::Create(EditUveCod, {EditUveDes}, botao(EditUveCod), proprio);
    TCriadorLookup::Create(EditTCCod, {EditTCDes}, botao(EditTCCod), proprio);
    TCriadorLookup::Create(EditPPCod, {EditPPDes}, botao(EditPPCod), proprio);
    TCriadorLookup::Create(EditCFOPCod, {EditCFOPDes}, botao(EditCFOPCod), proprio);
    // The loading listing fills the code only: loadings that have real invoices.
    TCriadorLookup::Create(
        EditCarCod, {}, botao(EditCarCod), [](QObject *, int tipo, QString &sql) {
            // The listing starts from nf, so a loading without invoices does not appear, and the
            // group by leaves one row for a loading with many. The code is cast to text because
            // like compares texts. For a typed code the statement returns the code itself, which
            // only confirms that the loading exists.
            if (tipo == 2)
                sql = QStringLiteral(
                    "select nfcarcod as Carregamento, carempparcod as Empresa, carnum as Numero, "
                    "pardes as Motorista from nf join car on carcod = nfcarcod left join par on "
                    "parcod = carmotparcod where nfcod > 0 and cast(carcod as varchar(254)) like "
                    ":0 group by nfcarcod, carempparcod, carnum, pardes order by nfcarcod desc");
            else
                sql = QStringLiteral("select carcod from car where carcod = :0");
        });
}

// Returns the text shown, whether it was picked from the list or typed, so a value absent from the
// list still works as a filter.
QString TFormConsultaNF::TextoCliend(const TComboBox *combo) const
{
    return combo->Text();
}

// Takes a snapshot of the controls without checking or converting anything: codes and values go as
// typed, choices as item numbers. Selecionar and ParametrosRelatorio both start from it, so a new
// filter must be added here to reach either of them.
TFiltrosConsultaNF TFormConsultaNF::Filtros() const
{
    TFiltrosConsultaNF f;
    f.Empresa = EditEmp->Text();
    // The description edit is passed as the list: it holds the codes when the company edit says
    // "VÁRIOS", and a plain description when a single company is chosen. Whoever uses it must look
    // at Empresa first. OpnfLista and TipoOpnfLista follow the same rule.
    f.EmpresaLista = EditEmpDes->Text();
    f.Natureza = rdNatureza->ItemIndex();
    f.QualquerData = CheckQData->Checked();
    f.ItemData = ComboData->ItemIndex();
    f.DataInicial = Dti->Date();
    f.DataFinal = Dtf->Date();
    f.ItemValor = ComboFlagV->ItemIndex();
    f.Valor1 = Edit1->Text();
    f.Valor2 = Edit3->Text();
    f.Mostrar = RGEx->ItemIndex();
    f.Carregamento = EditCarCod->Text();
    f.Numero = Editnfnum->Text();
    f.Serie = EditSerie->Text();
    f.Parceiro = Editpar->Text();
    f.Opnf = EditOpnfCod->Text();
    f.OpnfLista = EditOPNFDes->Text();
    f.TipoOpnf = EditTipoOpnfCod->Text();
    f.TipoOpnfLista = EditTipoOpnfDes->Text();
    f.Especie = EditNFEspecie->Text();
    f.GrupoCliente = EditGrupoCliCod->Text();
    f.AreaVenda = EditAVCod->Text();
    f.Pedido = EditPedido->Text();
    f.Rca = EditRcaCod->Text();
    f.RcaAlt = EditRcaAltCod->Text();
    f.Produto = EditProCod->Text();
    f.Embalagem = EditUveCod->Text();
    f.Lote = EditLoteCod->Text();
    // Number and series of the return invoice are separate from NfDevolvida below, which only asks
    // whether the invoice has returns at all.
    f.NumeroDevolvida = EditNfDevNum->Text();
    f.SerieDevolvida = EditNfDevSerie->Text();
    f.TipoCobranca = EditTCCod->Text();
    f.Plano = EditPPCod->Text();
    f.Cfop = EditCFOPCod->Text();
    f.Instituicao = TextoCliend(cbInstituicao);
    f.Investidor = TextoCliend(cbInvestidor);
    f.Transportadora = EditTranspCod->Text();
    f.SituacaoReceita = CBSitReceita->ItemIndex();
    f.StatusOperacao = ComboSta->ItemIndex();
    f.NfDevolvida = ComboNfDevol->ItemIndex();
    f.ItemNotas = ComboNotas->ItemIndex();
    f.Notas1 = Edit4->Text();
    f.Notas2 = Edit5->Text();
    f.Fornecedor = EditFornCod->Text();
    f.TipoFornecedor = cbTipoForn->ItemIndex();
    f.ItemUF = ComboUF->ItemIndex();
    f.UF = EditUF->Text();
    f.Ordem = ComboBox1->ItemIndex();
    f.Crescente = cbCrescente->Checked();
    return f;
}

// Builds the statement once and uses it twice, for the rows and for the totals, so the status bar
// sums exactly what the filters found. The result page is shown last, when rows, details and
// totals are already in place.
void TFormConsultaNF::Selecionar()
{
    TSQLParametrizado notas;
    MontaSQLConsultaNF(Filtros(), notas);

    AbreSelecao(*QueryNF, notas, false); // on the first row, whose details the move opens
    // An empty result has no first row to move to, so the handler is called directly; otherwise
    // the details of the previous search would stay on screen.
    if (QueryNF->IsEmpty())
        QueryNFAfterScroll();
    // The totals statement wraps the one just opened, which is why notas is passed again: its
    // parameters are needed there too. The fields are read by position: the count, the value of
    // the products and the total value.
    const std::unique_ptr<TQuery> totais = TotaisSelecao(SQLTotaisConsultaNF(notas), notas);
    StatusBar1->Panels()[2].SetText(
        QStringLiteral("Numero de Notas: ") + totais->Fields(0).AsString() +
        QStringLiteral("   Valor Venda (Produtos): ") + FormataValor(totais->Fields(1).AsFloat()) +
        QStringLiteral("   Valor Total: ") + FormataValor(totais->Fields(2).AsFloat()));
    PageControlPrincipal->SetActivePage(TabSheetResultado);
}

// Reloads everything that depends on the current invoice. It runs on each move of QueryNF and is
// also called by Selecionar when nothing was found.
void TFormConsultaNF::QueryNFAfterScroll()
{
    // All details are closed and both memos cleared before the test for a record, so that leaving
    // early shows empty tabs and not the data of another invoice.
    for (TQuery *q : {QueryNFI, QueryNFILote, QnEf, QEf, QueryDoc, QueryNFS, QNFcce})
        q->Close();
    MemoObs->Clear();
    MemoTextoSugerido->Clear();
    if (!QueryNF->Active() || QueryNF->IsEmpty())
        return;
    const int nfcod = QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger();
    const int empresa = QueryNF->FieldByName(QStringLiteral("nfempparcod")).AsInteger();
    // The lots are opened before the items on purpose: opening the items can already trigger
    // QueryNFIAfterScroll, which does nothing while the lots are closed.
    AbreDetalhe(*QueryNFILote, {nfcod});
    AbreDetalhe(*QueryNFI, {nfcod});
    // Called explicitly so that the lot filter is also renewed for an invoice without items;
    // otherwise the product of the previous invoice would remain in it.
    QueryNFIAfterScroll();
    for (TQuery *q : {QnEf, QEf})
        AbreDetalhe(*q, {nfcod, empresa});
    // Documents are found by invoice number, passed as text here, while the print records below
    // take the same number as an integer. Each form follows the column it is compared with.
    AbreDetalhe(*QueryDoc, {QueryNF->FieldByName(QStringLiteral("nfnum")).AsString(), empresa});
    // The four values fill :0 to :3 by position: number, series, partner and company.
    AbreDetalhe(*QueryNFS, {QueryNF->FieldByName(QStringLiteral("nfnum")).AsInteger(),
                            QueryNF->FieldByName(QStringLiteral("nfserie")).AsString(),
                            QueryNF->FieldByName(QStringLiteral("nfparcod")).AsInteger(), empresa});
    AbreDetalhe(*QNFcce, {nfcod});
    QNFcceAfterScroll();
    MemoObs->SetText(QueryNF->FieldByName(QStringLiteral("nfobs")).AsString());
}

// Limits the lots to the product of the current item. The filter looks at the product alone, so
// two lines of the same product show the same lots.
void TFormConsultaNF::QueryNFIAfterScroll()
{
    // The items can move while the lots are still closed, during the reload of an invoice; the
    // later explicit call sets the filter.
    if (!QueryNFILote->Active())
        return;
    const bool comItem = QueryNFI->Active() && !QueryNFI->IsEmpty();
    // On product 250 the filter reads " nfiloteprocod = 250". Without an item the product is 0, so
    // that the lots of the whole invoice are not shown as if they belonged to a line.
    QueryNFILote->SetFilter(
        QStringLiteral(" nfiloteprocod = ") +
        QString::number(comItem ? QueryNFI->FieldByName(QStringLiteral("nfiprocod")).AsInteger()
                                : 0));
    QueryNFILote->SetFiltered(true);
}

// Shows the text of the current correction letter. The text is stored in pieces in nfccei, which
// are read in their sequence and joined one per line.
void TFormConsultaNF::QNFcceAfterScroll()
{
    // Cleared before the test, so an invoice without letters does not keep the text of the last
    // one shown.
    MemoTextoSugerido->Clear();
    if (!QNFcce->Active() || QNFcce->IsEmpty())
        return;
    // A separate query is opened on each move and released at the end of the method by its
    // unique_ptr, since nothing else uses the pieces.
    const std::unique_ptr<TQuery> itens = AbreConsultaSQL(
        QStringLiteral("select nfcceidescricao from nfccei where nfcceinfccecod = :0 order by "
                       "nfcceiseq"),
        QNFcce->FieldByName(QStringLiteral("nfccecod")).AsInteger());
    QStringList linhas;
    for (itens->First(); !itens->Eof(); itens->Next())
        linhas.append(itens->Fields(0).AsString());
    MemoTextoSugerido->Lines().SetText(linhas.join(QStringLiteral("\r\n")));
}

// Keeps the "Mostrar" group in line with the situation asked for: item 3, "Canceladas", selects
// "Excluídas" (1), and any other selects "Não Excluídas" (0). With "Autorizada" (2) the group goes
// to 0, even if the user had chosen "Todas" before; that choice has to be made after these combos.
void TFormConsultaNF::SituacaoOuDevolvidaChange()
{
    RGEx->SetItemIndex(CBSitReceita->ItemIndex() == 3 ? 1 : 0);
}

void TFormConsultaNF::Exportar()
{
    // Works on the rows of the last search, not on what the filter tab shows now.
    ExportaSelecao(QueryNF, ArquivoNaAreaDeTrabalho(QStringLiteral("Consulta de notas fiscais ")));
}

// Creates a new order from the current invoice. The copying is done by the database function
// f_nf_salvar_como; the screen only asks, passes the invoice and the user, and reports the result.
void TFormConsultaNF::SalvarComo()
{
    // The question below reads fields of the current record, so an open query with at least one
    // row is required.
    if (!QueryNF->Active() || QueryNF->IsEmpty())
        return;
    const QString pergunta = QStringLiteral("Deseja reaproveitar a nota fiscal: ") +
                             QueryNF->FieldByName(QStringLiteral("nfnum")).AsString() +
                             QStringLiteral("\r\ndo cliente: ") +
                             QueryNF->FieldByName(QStringLiteral("pardes")).AsString() +
                             QLatin1Char('?');
    ReaproveitaAtual(pergunta, [this] {
        // The function's row is read by position: first the number of the new order, then its
        // message. The invoice code is read inside the callback, so it is that of the record
        // current when the action runs.
        const Variant resposta =
            RetornaValorSQL(QStringLiteral("select * from f_nf_salvar_como(:0,:1)"),
                            VarArrayOf({QueryNF->FieldByName(QStringLiteral("nfcod")).AsInteger(),
                                        Variant(Sessao.CodigoUsuario)}));
        const int novo = resposta[0].AsInteger();
        // The message appears only with a positive order number; for 0 or less this method shows
        // nothing.
        if (novo > 0)
            MostraMensagem(resposta[1].AsString() + QStringLiteral(" - Novo pedido: ") +
                               QString::number(novo),
                           MENS_INFORMACAO);
    });
}

// Translates the filters into the text parameters of the two reports. The controls are read again,
// so the report follows the filter tab as it is when printing, even if it was changed after the
// last search.
QStringList TFormConsultaNF::ParametrosRelatorio() const
{
    const TFiltrosConsultaNF f = Filtros();
    // A multiple-choice filter sends the list from its description edit when the code edit says
    // "VÁRIOS"; otherwise it sends the single code as typed.
    auto lista = [](const QString &codigo, const QString &varios) {
        return Trim(codigo) == VariosTelaNF ? varios : codigo;
    };
    QString tipos;
    // The types always go as a quoted list. An empty edit gives '0', with P_TOPNFA as "S" to say
    // that all are wanted; a single type V gives '0','V'; several are rebuilt item by item below.
    if (Trim(f.TipoOpnf).isEmpty())
        tipos = QStringLiteral("'0'");
    else if (Trim(f.TipoOpnf) == VariosTelaNF) {
        QStringList itens;
        for (QString item : f.TipoOpnfLista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            item = item.trimmed();
            // The list's items may come with or without quotes, so an existing pair is removed
            // before one is added: 'V', D becomes 'V','D'. The size test keeps a lone quote from
            // being taken as both the opening and the closing one.
            if (item.size() >= 2 && item.startsWith(QLatin1Char('\'')) &&
                item.endsWith(QLatin1Char('\'')))
                item = item.mid(1, item.size() - 2);
            itens.append(QLatin1Char('\'') + item + QLatin1Char('\''));
        }
        tipos = itens.join(QLatin1Char(','));
    } else
        tipos = QStringLiteral("'0','") + Trim(f.TipoOpnf) + QLatin1Char('\'');
    // The blanks of both texts become "_" in the database, as the reports expect them.
    auto cliend = [](const QString &texto) {
        // No restriction is sent as "0". Other texts take one trip to the database each, so that
        // "Santa Casa" arrives as "Santa_Casa".
        if (texto.isEmpty() || texto == QLatin1String("Todos"))
            return QStringLiteral("0");
        return RetornaValorSQL(QStringLiteral("select translate(:0,' ','_')"), texto).AsString();
    };
    // The names on the left are those the reports declare, so they cannot be changed here alone.
    // Dates are written as year-month-day, which does not depend on the machine's regional
    // settings, and item numbers are sent as text.
    const QList<QPair<QString, QString>> p{
        {"P_EMP", lista(f.Empresa, f.EmpresaLista)},
        {"P_DTQD", f.QualquerData ? "S" : "N"},
        {"P_TPDT", QString::number(f.ItemData)},
        {"P_DTDE", f.DataInicial.toString(QStringLiteral("yyyy-MM-dd"))},
        {"P_DTATE", f.DataFinal.toString(QStringLiteral("yyyy-MM-dd"))},
        {"P_CLI", f.Parceiro},
        {"P_GRUPOCLI", f.GrupoCliente},
        {"P_RCA", f.Rca},
        {"P_RCAALT", f.RcaAlt},
        {"P_PRO", f.Produto},
        {"P_OPNF", lista(f.Opnf, f.OpnfLista)},
        {"P_TOPNFA", Trim(f.TipoOpnf).isEmpty() ? "S" : "N"},
        {"P_TOPNF", tipos},
        {"P_TC", f.TipoCobranca},
        {"P_NFSTA", QString::number(f.Mostrar)},
        {"P_NF", f.Numero},
        {"P_SERIE", f.Serie},
        {"P_ESPECIE", f.Especie},
        {"P_CARR", f.Carregamento},
        {"P_AV", f.AreaVenda},
        {"P_PLPG", f.Plano},
        {"P_UVE", f.Embalagem},
        {"P_CFOP", f.Cfop},
        {"P_FORN", f.Fornecedor},
        {"P_LOTE", f.Lote},
        {"P_STAOPNF", QString::number(f.StatusOperacao)},
        {"P_NAT", QString::number(f.Natureza)},
        {"P_CBUF", QString::number(f.ItemUF)},
        {"P_UF", f.UF},
        {"P_SITREC", QString::number(f.SituacaoReceita)},
        {"P_CBVLNF", QString::number(f.ItemValor)},
        {"P_VLININF", f.Valor1},
        {"P_VLFIMNF", f.Valor2},
        {"P_CBQTDENF", QString::number(f.ItemNotas)},
        {"P_QTDEININF", f.Notas1},
        {"P_QTDEFIMNF", f.Notas2},
        {"P_NFDEVOL", f.NumeroDevolvida},
        {"P_NFDEVOLSERIE", f.SerieDevolvida},
        {"P_ORDEM", QString::number(f.Ordem)},
        {"P_INVESTIDOR", cliend(f.Investidor)},
        {"P_INSTITUICAO", cliend(f.Instituicao)},
        {"P_TRANSP", f.Transportadora},
        {"P_COMBONFDEVOL", QString::number(f.NfDevolvida)}};
    return ParametrosRelatorioConsulta(p);
}

void TFormConsultaNF::Imprimir(const QString &nome)
{
    // The two buttons reach this point with different report names, and both ask for the preview.
    ImprimeRelatorioConsulta(nome, ParametrosRelatorio(), frVisualizar);
}

// Colour of an invoice's row. The tests are in order of precedence: references in notas_devolvidas
// win over the situation, so an "AUTORIZADO" invoice with a return is purple and not green. Any
// situation not listed, including an empty one, gives clNone.
TColor TFormConsultaNF::CorNotaFiscal(const QString &situacao, const QString &devolvidas)
{
    // Trimmed first, so a field holding only blanks does not count as a return.
    if (!devolvidas.trimmed().isEmpty())
        return RGB(128, 0, 128);
    if (situacao == QLatin1String("AUTORIZADO"))
        return RGB(0, 128, 0);
    if (situacao == QLatin1String("REJEITADO"))
        return RGB(128, 128, 0);
    if (situacao == QLatin1String("DENEGADO"))
        return RGB(255, 0, 0);
    if (situacao == QLatin1String("CANCELADO"))
        return RGB(128, 0, 0);
    if (situacao == QLatin1String("INUTILIZADO"))
        return RGB(128, 128, 128);
    return clNone;
}

// Green for an effectivated instalment, status "E"; clNone otherwise, which the grid turns into
// the text colour.
TColor TFormConsultaNF::CorParcela(const QString &status)
{
    return status == QLatin1String("E") ? RGB(0, 128, 0) : clNone;
}

// Colours for the four statuses QueryDoc selects, the same as in the legend under its grid. "LA"
// is given black explicitly, so it does not follow the system's text colour as an unknown status
// would.
TColor TFormConsultaNF::CorDocumento(const QString &status)
{
    if (status == QLatin1String("BA"))
        return RGB(0, 128, 0);
    if (status == QLatin1String("LA"))
        return clBlack;
    if (status == QLatin1String("RN"))
        return RGB(128, 0, 128);
    if (status == QLatin1String("EX"))
        return RGB(255, 0, 0);
    return clNone;
}

// Prepares the screen each time it is shown. The period and the company are written after the base
// form's own steps, so nothing done there can replace these defaults.
void TFormConsultaNF::FormShow(QObject *sender)
{
    TFormConsulta::FormShow(sender);
    IniciaFormulario(this);
    PeriodoDeHoje();
    // Puts the session's company in the filter, so a search is limited to it unless the user
    // clears or changes the edit.
    EditEmp->SetText(QString::number(Sessao.CodigoEmpresa));
    PageControl2->SetActivePage(TabSheetItens);
}
