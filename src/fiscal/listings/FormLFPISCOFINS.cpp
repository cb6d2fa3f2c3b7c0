/*
 * Lists the invoices of one nature, opens the items of the invoice under the cursor and prints the
 * selection in a short or a detailed form. Filtros reads the widgets once per selection, and its
 * result feeds both the invoice query and the totals, so the grid and the status bar describe the
 * same set. Moving in QueryNF reopens QueryNFI through AfterScroll, on the screen and also while
 * the detailed report walks the same two datasets. SelecionaNotas stores the totals that printing
 * reads later, so a selection has to come first. RegistrarProjetosPISCOFINS ties the two project
 * names to their drawing code, and Imprimir only picks a name.
 */
#include "fiscal/listings/FormLFPISCOFINS.h"

#include "core/controls/CompCtrl.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/printing/DMImpressao.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "fiscal/ControlesTelaFiscal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TBandReport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "sales_queries/AjudaEmpresa.h"

#include <QGridLayout>
#include <QSplitter>
#include <QVBoxLayout>

QPointer<TFormLFPISCOFINS> FormLFPISCOFINS;

// The same two constants register the drawing code and choose it in ProjetoRelatorio, so both
// sides stay matched if a name changes.
const QString ProjetoPISCOFINSSintetico = QStringLiteral("RelNFPISCOFINS.rav");
const QString ProjetoPISCOFINSAnalitico = QStringLiteral("RelNFNFIPISCOFINS.rav");

namespace {

// The report's connections: the invoice list and the items of its current invoice.
const QString ConexaoNotas = QStringLiteral("RvQueryNF");
// Imprimir hands the datasets over under these names and the projects ask for them by the same
// names, so both must go through the constants.
const QString ConexaoItens = QStringLiteral("RvQueryNFI");

// Money and rates as "#,##0.00".
void FormataValores(TDataSet &d)
{
    // Fields are picked by type, not by name, so one handler serves both queries and amounts
    // computed in the SQL are covered too. A field of another type keeps its own format. 1234.5
    // shows with a thousands separator and two decimals.
    for (int i = 0; i < d.FieldCount(); ++i) {
        TField &campo = d.Fields(i);
        if (campo.DataType() == ftFloat || campo.DataType() == ftBCD ||
            campo.DataType() == ftCurrency)
            campo.SetDisplayFormat(QStringLiteral("#,##0.00"));
    }
}

} // namespace

TFormLFPISCOFINS::TFormLFPISCOFINS(QWidget *parent)
    : TFormConsulta(parent, QStringLiteral("FormLFPISCOFINS"),
                    QStringLiteral("Relatório de PIS/COFINS"), 1100, 680)
{
    // QueryNF gets no SQL here because its text depends on the filters and arrives in
    // SelecionaNotas. The item query has a fixed text, and only its parameters change from invoice
    // to invoice.
    QueryNF = ConsultaSomenteLeitura(this, "QueryNF");
    QueryNFI = ConsultaSomenteLeitura(this, "QueryNFI", SQLItensPISCOFINS());
    DsNF = FonteConsulta(this, QueryNF, "DsNF");
    DsNFI = FonteConsulta(this, QueryNFI, "DsNFI");
    QueryNF->AfterOpen = FormataValores;
    QueryNFI->AfterOpen = FormataValores;
    // Has to be in place before the first open, since the move onto the first row is what loads
    // that invoice's items.
    QueryNF->AfterScroll = [this](TDataSet &) { QueryNFAfterScroll(); };
    FechaAoSair({QueryNF, QueryNFI});

    BarraConsulta({{&tbSelecionar, "tbSelecionar", "&Selecionar"},
                   {&tbImprimir, "tbImprimir", "&Imprimir"},
                   {&tbSair, "tbSair", "&Sair"}});
    // Creation order fixes the pane indexes: the filters become pane 0 and the grids pane 1. The
    // stretch factors below count on it, so that spare height goes to the grids and not to the
    // filters.
    auto *divisor = new QSplitter(Qt::Vertical, Cliente());
    Coluna()->addWidget(divisor, 1);
    auto *filtros = new QWidget(divisor);
    MontaFiltros(filtros);
    MontaGrades(divisor);
    divisor->setStretchFactor(0, 0);
    divisor->setStretchFactor(1, 3);
    // Comes after MontaFiltros because it attaches lookups to edits created there.
    LigaLookups();

    tbSelecionar->OnClick = [this](QObject *) { SelecionaNotas(); };
    tbImprimir->OnClick = [this](QObject *) { Imprimir(); };
    tbSair->OnClick = [this](QObject *) { Close(); };
    rgNatureza->OnClick = [this](QObject *) { NaturezaClick(); };

    // The totals line after "Numero de Notas".
    StatusBar1->Panels()[2].SetWidth(160);
    // This panel becomes index 3, where SelecionaNotas writes the totals. A panel added before it
    // would shift that index.
    StatusBar1->Panels().Add().SetWidth(900);
    DefineAjudaEmpresa();
}

TFormLFPISCOFINS::~TFormLFPISCOFINS()
{
    // Tested first, so destroying one instance does not clear the pointer to another. QPointer
    // would also empty itself, but only later, while the base classes are being destroyed.
    if (FormLFPISCOFINS == this)
        FormLFPISCOFINS = nullptr;
}

// l.Linha is the current grid row. In the rows laid out by hand the last addWidget advances it, so
// a widget added to such a row must be placed before that call.
void TFormLFPISCOFINS::MontaFiltros(QWidget *p)
{
    auto *g = new QGridLayout(p);
    TLinhasFiltro l(p, g);

    rgNatureza = GrupoOpcoesFiscal(p, "rgNatureza", QStringLiteral("Natureza"),
                                   {QStringLiteral("Entrada"), QStringLiteral("Saída")});
    RGEx = GrupoOpcoesFiscal(p, "RGEx", QStringLiteral("Mostrar"),
                             {QStringLiteral("Não Excluídas"), QStringLiteral("Excluídas")});
    rgImpressao = GrupoOpcoesFiscal(p, "rgImpressao", QStringLiteral("Opções de Impressão"),
                                    {QStringLiteral("Sintético"), QStringLiteral("Analítico")});
    g->addWidget(rgNatureza, l.Linha, 0, 1, 2);
    g->addWidget(RGEx, l.Linha, 2, 1, 2);
    g->addWidget(rgImpressao, l.Linha++, 4, 1, 2);

    // Filtros passes the position of the chosen entry, not its text, so these entries must keep
    // the order that the invoice SQL expects for TipoData.
    ComboData = LinhaDatas(l,
                           {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Emissão"),
                            QStringLiteral("Dt. Saída")},
                           3);
    EditCarCod = l.Lookup(QStringLiteral("Carregamento"), "EditCarCod", nullptr, nullptr, 3);
    Editnfnum = EditConsulta(p, "Editnfnum");
    Editnfnum->setMaximumWidth(90);
    EditSerie = EditConsulta(p, "EditSerie");
    EditSerie->setMaximumWidth(60);
    EditSerie->SetMaxLength(4);
    l.Rotulo(QStringLiteral("Número"), l.Linha, 0);
    g->addWidget(Editnfnum, l.Linha, 1);
    l.Rotulo(QStringLiteral("Série"), l.Linha, 3);
    g->addWidget(EditSerie, l.Linha++, 4, Qt::AlignLeft);
    Editpar = l.Lookup(QStringLiteral("Parceiro"), "Editpar", &EditParDes, "EditParDes", 3);
    EditEspecie = EditConsulta(p, "EditEspecie");
    EditEspecie->setMaximumWidth(60);
    EditEspecie->SetMaxLength(4);
    // A starting value only: the user may overwrite it, and Filtros passes whatever stands in the
    // edit.
    EditEspecie->SetText(QStringLiteral("NF"));
    l.Rotulo(QStringLiteral("Espécie"), l.Linha, 0);
    g->addWidget(EditEspecie, l.Linha++, 1);
    EditOpnfCod =
        l.Lookup(QStringLiteral("Operação de NF"), "EditOpnfCod", &EditOPNFDes, "EditOPNFDes", 3);
    const TFaixaValor valor = l.Faixa(QStringLiteral("Valor da Nota Fiscal"), "ComboFlagV", "Edit1",
                                      "LabelE", "Edit3", 3);
    ComboFlagV = valor.Condicao;
    Edit1 = valor.De;
    LabelE = valor.E;
    Edit3 = valor.Ate;
    // As with the date kind, the position in this list is what reaches the SQL as Ordem, from 0
    // for "Dt. Lançamento" to 4 for "Carregamento".
    const TLinhasFiltro::TOrdem ordem = l.Ordem(
        {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Emissão"),
         QStringLiteral("Dt. Saída"), QStringLiteral("Parceiro"), QStringLiteral("Carregamento")},
        3);
    ComboBox1 = ordem.Lista;
    cbCrescente = ordem.Crescente;
    cbCrescente->SetChecked(true);
    g->setColumnStretch(6, 1);

    for (TEdit *e : {EditCarCod, Editnfnum})
        TCompCtrl::Cria(e)->AceitarNumeros();
    // The number takes digits only, typed or pasted.
    Editnfnum->OnChange = [this](QObject *) {
        const QString digitos = ExtraiDigitos(Editnfnum->Text());
        // Writing only on a difference ends the cycle: if SetText raises OnChange again, the
        // second pass finds equal texts and stops. Pasting "12a34" leaves "1234".
        if (digitos != Editnfnum->Text())
            Editnfnum->SetText(digitos);
    };
    // The two amounts are handed on by Filtros as text, so this restriction at the keyboard is the
    // only one applied to them on this form.
    for (TEdit *e : {Edit1, Edit3})
        TCompCtrl::Cria(e)->AceitarDecimal();
    for (TEdit *e : {EditSerie, EditEspecie})
        TCompCtrl::Cria(e)->AceitarMaiusculas();
}

void TFormLFPISCOFINS::MontaGrades(QWidget *pai)
{
    auto *divisor = new QSplitter(Qt::Vertical, pai);
    // Places the grids after the filters in the outer splitter, which makes them its pane 1. With
    // a parent of another kind the inner splitter would merely be its child.
    if (auto *s = qobject_cast<QSplitter *>(pai))
        s->addWidget(divisor);
    // The first name of each entry must be a result column of the invoice SQL. The printed reports
    // read ten of these columns through CamposNota, so renaming one in the SQL touches both lists.
    DBGridNF = GradeConsulta(divisor, "DBGridNF", DsNF,
                             {{"nfnum", "Número"},
                              {"nfserie", "Série"},
                              {"nfparcod", "Parceiro"},
                              {"pardes", ".", 220},
                              {"nfsta", "Status"},
                              {"nfdemi", "Emissão"},
                              {"nfdsai", "Saída"},
                              {"nfopnfcod", "Operação"},
                              {"opnftopnfcod", "Tipo Op."},
                              {"nfvc", "Valor Total"},
                              {"bcpc", "Tributado"},
                              {"isentopiscofins", "Isento"},
                              {"apuracao", "Apuração P/C"}});
    BuscaPorTitulo(DBGridNF);
    // Shows fifteen columns, of which the detailed report prints the nine named in CamposItem.
    DBGridNFI = GradeConsulta(divisor, "DBGridNFI", DsNFI,
                              {{"nfinfnum", "Numero"},
                               {"nfinfserie", "Serie"},
                               {"nfipprocod", "Produto"},
                               {"prodes", ".", 220},
                               {"nfiqtde", "Qtde"},
                               {"nfivt", "Valor total"},
                               {"nfivbcicms", "B.Calc ICMS"},
                               {"nfipuveun", "UN"},
                               {"nfivv", "Valor de Venda"},
                               {"nfipis", "PIS%"},
                               {"nficofins", "COFINS%"},
                               {"pc", "PIS+COFINS%"},
                               {"reducao", "Redução"},
                               {"bcpiscofins", "B.Calc PIS COFINS"},
                               {"apuracao", "Apuração P/C"}});
    TGridCustomizado::Create(DBGridNFI);
    // Extra height is shared 3 to 2 between the invoices and their items: of 100 spare pixels,
    // about 60 go to the upper grid.
    divisor->setStretchFactor(0, 3);
    divisor->setStretchFactor(1, 2);
}

void TFormLFPISCOFINS::LigaLookups()
{
    auto botao = [this](TEdit *codigo) { return BotaoLookup(this, codigo); };
    // One handler serves the three lookups and tells them apart by the sender. The text is chosen
    // when a lookup runs, not when it is created, so the partner search follows the nature
    // selected at that moment.
    const TSQLLookupEvent sql = [this](QObject *sender, int tipo, QString &texto) {
        // Type 1 asks for the description of one exact code; other types search with like. Both
        // kinds take their argument as :0.
        const bool codigo = tipo == 1;
        if (sender == Editpar) {
            // Incoming invoices look for partners that have a row in fpe, outgoing ones for
            // partners in cli whose parsit is not 'I'. The search through fpe needs distinct,
            // because a partner with several rows there would otherwise be listed once for each.
            if (Natureza() == QLatin1String("E"))
                texto = codigo ? QStringLiteral("select pardes as fornecedor from par join fpe on "
                                                "fpeforparcod = parcod and fpeforparcod =:0 ")
                               : QStringLiteral("select distinct fpeforparcod,pardes as "
                                                "fornecedor from par join fpe on  fpeforparcod = "
                                                "parcod and pardes like :0 order by fornecedor ");
            else
                texto = codigo ? QStringLiteral("select pardes from par join cli on cliparcod=:0 "
                                                "and parsit<>'I' and cliparcod=parcod")
                               : QStringLiteral("select cliparcod,pardes as Descrição,parcnpjcpf "
                                                "as CPF from par join cli on pardes like :0 and "
                                                "parsit<>'I' and cliparcod=parcod order by "
                                                "pardes;");
        } else if (sender == EditOpnfCod)
            texto = codigo
                        ? QStringLiteral("select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as "
                                         "varchar(2)) as varchar(254)) as Descrição from opnf "
                                         "where opnfcod=:0 and opnfsit <> 'I' ")
                        : QStringLiteral("select opnfcod,Cast(opnfdes||' '||'-'||' '||Cast(opnfsta "
                                         "as varchar(2)) as varchar(254)) as Descrição from opnf "
                                         "where Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as "
                                         "varchar(2)) as varchar(254)) like :0 and opnfsit <> "
                                         "'I' order by Descrição");
        else if (sender == EditCarCod)
            // Loadings of real invoices with open instalments; listing only.
            texto = QStringLiteral(
                "select nfpvcarcod as Carregamento, pardes as Motorista from nf join cpr on "
                "nfnum=cprdocnum and nfserie=cprdocserie and nfparcod=cprparcod and "
                "nfempparcod=cprempparcod join cprpg on cprpgcprempparcod=cprempparcod and "
                "cprcod=cprpgcprcod and cprpgsta='A' join car on nfpvcarcod=carcod left join par "
                "on carparcod=parcod where nfcod > 0 and cast(nfpvcarcod as varchar(254)) like "
                ":0 group by nfpvcarcod,pardes having nfpvcarcod>0 order by nfpvcarcod desc ");
    };
    TCriadorLookup::Create(Editpar, {EditParDes}, botao(Editpar), sql);
    // Both texts for this edit build the description as opnfdes, " - " and opnfsta, and the search
    // compares that same joined text. What the user sees in the list is therefore also what can be
    // searched for.
    TCriadorLookup::Create(EditOpnfCod, {EditOPNFDes}, botao(EditOpnfCod), sql);
    // The loading has no search by code: leaving its edit looks nothing up.
    EditCarCod->OnExit = [](QObject *) {};
    // The list of description edits is empty because this lookup fills in the code alone. Its SQL
    // branch also ignores the lookup type and returns the same text every time.
    TCriadorLookup::Create(EditCarCod, {}, botao(EditCarCod), sql);
}

QString TFormLFPISCOFINS::Natureza() const
{
    // Only index 1 means "S". With no option chosen the index is -1 and the result is "E", so
    // callers get one of the two letters in every case.
    return rgNatureza->ItemIndex() == 1 ? QStringLiteral("S") : QStringLiteral("E");
}

// Clears the code together with its description: otherwise Filtros could pass a supplier's code to
// a selection of outgoing invoices.
void TFormLFPISCOFINS::NaturezaClick()
{
    // The partner list depends on the nature.
    Editpar->Clear();
    EditParDes->Clear();
}

TFiltrosPISCOFINS TFormLFPISCOFINS::Filtros() const
{
    TFiltrosPISCOFINS f;
    // The company comes from the session and not from a widget, so the user cannot choose another
    // one in the filters.
    f.Empresa = Sessao.CodigoEmpresa;
    f.Natureza = Natureza();
    f.Excluidas = RGEx->ItemIndex() == 1;
    // A combo without a chosen entry returns -1, which std::max turns into 0, the first entry. The
    // value condition and the order below are protected in the same way.
    f.TipoData = std::max(0, ComboData->ItemIndex());
    // The two dates that follow are filled in even when this flag is set, so whoever builds the
    // SQL has to look at the flag before using them.
    f.QualquerData = CheckQData->Checked();
    f.De = Dti->Date();
    f.Ate = Dtf->Date();
    // Codes and the number are trimmed, so " 15 " and "15" select the same rows. Series and
    // species go through as they were typed.
    f.Carregamento = EditCarCod->Text().trimmed();
    f.Numero = Editnfnum->Text().trimmed();
    f.Serie = EditSerie->Text();
    f.Parceiro = Editpar->Text().trimmed();
    f.Especie = EditEspecie->Text();
    f.Operacao = EditOpnfCod->Text().trimmed();
    f.CondicaoValor = std::max(0, ComboFlagV->ItemIndex());
    // Both amounts are copied whatever the condition is. It is CondicaoValor that tells the
    // receiver whether the second one matters.
    f.Valor1 = Edit1->Text();
    f.Valor2 = Edit3->Text();
    f.Ordem = std::max(0, ComboBox1->ItemIndex());
    f.Crescente = cbCrescente->Checked();
    return f;
}

void TFormLFPISCOFINS::SelecionaNotas()
{
    // Taken once and used for the list and for the totals. Reading the widgets twice could let the
    // two queries work on different filters.
    const TFiltrosPISCOFINS f = Filtros();
    const TSQLParametrizado notas = SQLNotasPISCOFINS(f);
    AbreSelecao(*QueryNF, notas, false); // on the first row, whose items the move opens
    // An empty result has no row to move to, so the handler is called by hand. Without this, the
    // items of the previous selection could stay in the lower grid.
    if (QueryNF->IsEmpty())
        QueryNFAfterScroll();
    // The totals are computed from the filters, not added up from the rows of the grid. A
    // condition changed in SQLNotasPISCOFINS must therefore be changed for the totals as well.
    totais_ = TotaisPISCOFINS(f);
    // Reached only if the calls above did not throw, so after a failed first selection Imprimir
    // still refuses to print.
    selecionado_ = true;
    const QString quantidade = QString::number(QueryNF->RecordCount());
    StatusBar1->Panels()[2].SetText(QStringLiteral("Numero de Notas: ") + quantidade);
    // Panel 3 is the one added in the constructor. The invoice count is repeated here so that this
    // line reads complete by itself.
    StatusBar1->Panels()[3].SetText(
        QStringLiteral("Qtde de Notas: ") + quantidade +
        QStringLiteral("   Valor Total das Notas: ") +
        FormataValor(totais_[TTotaisPISCOFINS::TotalNotas]) +
        QStringLiteral("   Valor Total dos Produtos: ") +
        FormataValor(totais_[TTotaisPISCOFINS::TotalProdutos]) + QStringLiteral("   Tributado: ") +
        FormataValor(totais_[TTotaisPISCOFINS::Tributado]) + QStringLiteral("   Isento: ") +
        FormataValor(totais_[TTotaisPISCOFINS::Isento]) + QStringLiteral("   Apuração: ") +
        FormataValor(totais_[TTotaisPISCOFINS::Apuracao]));
}

void TFormLFPISCOFINS::QueryNFAfterScroll()
{
    // Closed before anything else, so that an early return leaves the grid empty rather than
    // showing another invoice's items.
    QueryNFI->Close();
    if (!QueryNF->Active() || QueryNF->IsEmpty())
        return;
    // The values are matched by position with the parameters of SQLItensPISCOFINS: number, series,
    // partner, company. The number alone does not identify an invoice, since another series or
    // partner may use the same one.
    AbreDetalhe(*QueryNFI, {QueryNF->FieldByName(QStringLiteral("nfnum")).AsInteger(),
                            QueryNF->FieldByName(QStringLiteral("nfserie")).AsString(),
                            QueryNF->FieldByName(QStringLiteral("nfparcod")).AsInteger(),
                            QueryNF->FieldByName(QStringLiteral("nfempparcod")).AsInteger()});
}

QString TFormLFPISCOFINS::ProjetoRelatorio() const
{
    // Only index 1 gives the detailed project; with no option chosen the index is -1 and the short
    // one is printed.
    return rgImpressao->ItemIndex() == 1 ? ProjetoPISCOFINSAnalitico : ProjetoPISCOFINSSintetico;
}

QStringList TFormLFPISCOFINS::NomesRelatorio() const
{
    // Paired by position with the ten entries of ValoresRelatorio: the fourth name, TituloCab,
    // receives "Entrada" or "Saída". An entry added to one list needs its partner at the same
    // place in the other. QtdeClientes carries the number of invoices.
    return {QStringLiteral("Data"),         QStringLiteral("Periodo"),
            QStringLiteral("QtdeClientes"), QStringLiteral("TituloCab"),
            QStringLiteral("TituloItem"),   QStringLiteral("TotalNF"),
            QStringLiteral("Totalvp"),      QStringLiteral("Totalisento"),
            QStringLiteral("TotalTrib"),    QStringLiteral("TotalApuracao")};
}

QStringList TFormLFPISCOFINS::ValoresRelatorio() const
{
    // The nature decides two texts together: the word in the report title, and "Crédito" or
    // "Débito" as the heading of the amount due.
    const bool entrada = Natureza() == QLatin1String("E");
    const QString formato = QStringLiteral("dd/MM/yyyy");
    // The order follows NomesRelatorio, where the exempt total stands before the taxed one. The
    // count falls back to 0 while the query is closed, so the list can be built before any
    // selection.
    return {DataExtensoEmpresaRave(),
            CheckQData->Checked() ? QStringLiteral("Qualquer data")
                                  : Dti->Date().toString(formato) + QStringLiteral(" a ") +
                                        Dtf->Date().toString(formato),
            QString::number(QueryNF->Active() ? QueryNF->RecordCount() : 0),
            entrada ? QStringLiteral("Entrada") : QStringLiteral("Saída"),
            entrada ? QStringLiteral("Crédito") : QStringLiteral("Débito"),
            FormataValor(totais_[TTotaisPISCOFINS::TotalNotas]),
            FormataValor(totais_[TTotaisPISCOFINS::TotalProdutos]),
            FormataValor(totais_[TTotaisPISCOFINS::Isento]),
            FormataValor(totais_[TTotaisPISCOFINS::Tributado]),
            FormataValor(totais_[TTotaisPISCOFINS::Apuracao])};
}

void TFormLFPISCOFINS::Imprimir()
{
    // The flag covers the time before the first selection, the other two tests a closed or an
    // empty list. The projects are thus started from here with at least one invoice.
    if (!selecionado_ || !QueryNF->Active() || QueryNF->IsEmpty()) {
        MostraMensagem(QStringLiteral("Não há o que ser impresso!"), MENS_ADVERTENCIA);
        return;
    }
    TDMImpressao impressao;
    // The datasets are passed as pointers to the form's own queries, so the report moves the
    // cursor the user sees in the grid.
    impressao.ExecutarProjetoRave(ProjetoRelatorio(), NomesRelatorio(), ValoresRelatorio(),
                                  {{ConexaoNotas, QueryNF}, {ConexaoItens, QueryNFI}});
    // The report has moved through the list. Going back to the first row also fires AfterScroll,
    // which brings the items of that invoice back to the lower grid.
    QueryNF->First();
}

void TFormLFPISCOFINS::FormShow(QObject *sender)
{
    TFormConsulta::FormShow(sender);
    IniciaFormulario(this);
    // Placed after the two start-up calls so that the dates it sets are the ones the user finds.
    PeriodoDeHoje();
    SetCaption(Caption() + (Natureza() == QLatin1String("E") ? QStringLiteral(" - Entrada")
                                                             : QStringLiteral(" - Saida")));
}

// --- the stored projects ---------------------------------------------------------------------

namespace {

// The header of both reports: the company, the title with the nature, the period.
void CabecalhoPISCOFINS(TReportCanvas &c, const TParametrosRave &p, double &y,
                        const QString &titulo)
{
    // y is passed by reference and moves down with each printed part; the page header goes on from
    // the value left here.
    CabecalhoEmpresaRave(c, p, y,
                         titulo + QStringLiteral(" - ") + p.Parametro(QStringLiteral("TituloCab")));
    // The font stays at size 8 on return, so each page header has to set its own font again for
    // what follows.
    c.SetFont(QStringLiteral("Arial"), 8);
    c.PrintLeft(1, y, QStringLiteral("Período: ") + p.Parametro(QStringLiteral("Periodo")));
    y += 0.6;
}

// The totals of the selection at the end of both reports.
constexpr double AlturaTotaisPISCOFINS = 1.8;
// Moves y by 0.2 + 0.2 + 0.5 + 0.6 = 1.5, which fits into the 1.8 that both projects declare as
// SummaryHeight. Another line of totals would need a larger constant.
void TotaisRelatorioPISCOFINS(TReportCanvas &c, const TParametrosRave &p, double &y)
{
    y += 0.2;
    // Runs from 1 to 20, the left edge of the first invoice column and the right edge of the last.
    c.Line(1, y, 20, y);
    y += 0.2;
    c.SetFont(QStringLiteral("Arial"), 8, true);
    c.PrintLeft(1, y,
                QStringLiteral("Qtde de Notas: ") + p.Parametro(QStringLiteral("QtdeClientes")));
    c.PrintLeft(6, y,
                QStringLiteral("Valor Total das Notas: ") + p.Parametro(QStringLiteral("TotalNF")));
    c.PrintLeft(13, y,
                QStringLiteral("Valor Total dos Produtos: ") +
                    p.Parametro(QStringLiteral("Totalvp")));
    y += 0.5;
    c.PrintLeft(1, y, QStringLiteral("Tributado: ") + p.Parametro(QStringLiteral("TotalTrib")));
    c.PrintLeft(6, y, QStringLiteral("Isento: ") + p.Parametro(QStringLiteral("Totalisento")));
    // TituloItem goes inside the parentheses, so incoming invoices print "Apuração (Crédito): "
    // before the amount.
    c.PrintLeft(13, y,
                QStringLiteral("Apuração (") + p.Parametro(QStringLiteral("TituloItem")) +
                    QStringLiteral("): ") + p.Parametro(QStringLiteral("TotalApuracao")));
    y += 0.6;
}

// Only sets up the report, so it must be called before Execute. The page number is placed at 20,
// the right edge of the columns.
void RodapePISCOFINS(TBandReport &relatorio)
{
    relatorio.FooterHeight = 0.6;
    relatorio.PageFooter = [](TReportCanvas &c, double y) {
        c.SetFont(QStringLiteral("Arial"), 7);
        c.PrintPageNumber(20, y + 0.1);
    };
}

// Ten fields in the order of the ten columns of ColunasNota. Cells and columns are matched by
// position alone, so both lists must change together.
const QStringList CamposNota{
    QStringLiteral("nfnum"),   QStringLiteral("nfserie"), QStringLiteral("nfparcod"),
    QStringLiteral("pardes"),  QStringLiteral("nfdemi"),  QStringLiteral("nfopnfcod"),
    QStringLiteral("nfvc"),    QStringLiteral("bcpc"),    QStringLiteral("isentopiscofins"),
    QStringLiteral("apuracao")};

// Each entry holds the title, the left edge, the width and, where needed, the alignment. "Valor
// Total" covers 12.6 to 14.6 and "Tributado" starts at 14.7, so widening a column means moving
// those after it; the last one ends at 18.3 + 1.7 = 20.
QList<TReportColumn> ColunasNota(const QString &tituloItem)
{
    return {{QStringLiteral("Número"), 1, 1.6},
            {QStringLiteral("Série"), 2.7, 0.8},
            {QStringLiteral("Parceiro"), 3.6, 1.3, TTextAlign::Right},
            {QStringLiteral("Nome"), 5.1, 4.4},
            {QStringLiteral("Emissão"), 9.6, 1.8},
            {QStringLiteral("Op."), 11.5, 1.0, TTextAlign::Right},
            {QStringLiteral("Valor Total"), 12.6, 2.0, TTextAlign::Right},
            {QStringLiteral("Tributado"), 14.7, 1.8, TTextAlign::Right},
            {QStringLiteral("Isento"), 16.6, 1.6, TTextAlign::Right},
            {tituloItem, 18.3, 1.7, TTextAlign::Right}};
}

// Nine fields in the order of the item columns set in the detailed project, the last one under the
// title taken from TituloItem.
const QStringList CamposItem{
    QStringLiteral("nfipprocod"), QStringLiteral("prodes"),      QStringLiteral("nfiqtde"),
    QStringLiteral("nfivt"),      QStringLiteral("nfipis"),      QStringLiteral("nficofins"),
    QStringLiteral("reducao"),    QStringLiteral("bcpiscofins"), QStringLiteral("apuracao")};

// A cell of a column the band report does not draw itself.
void ImprimeCelula(TReportCanvas &c, const TReportColumn &col, double y, const QString &texto)
{
    // Right-aligned text is anchored at the right edge of its column: with X 12.6 and a width of
    // 2.0 it is printed at 14.6. Other alignments start at X.
    const double x = col.Align == TTextAlign::Right ? col.X + col.Width : col.X;
    c.PrintText(x, y, texto, col.Align, col.Width);
}

// Marks the invoice lines among the item lines of the detailed report.
const QString MarcaNota = QStringLiteral("\x01");

} // namespace

// The drawing functions capture nothing and get all they need from the canvas and the parameters,
// because they run later, when no form object is at hand to them.
void RegistrarProjetosPISCOFINS()
{
    TDMImpressao::RegistrarProjetoRave(
        ProjetoPISCOFINSSintetico, [](TReportCanvas &canvas, const TParametrosRave &p) {
            canvas.SetFont(QStringLiteral("Arial"), 7);
            TBandReport relatorio(canvas);
            relatorio.Top = 1;
            relatorio.Bottom = 28.7;
            relatorio.Columns = ColunasNota(p.Parametro(QStringLiteral("TituloItem")));
            relatorio.NextRow = LinhasDataSetRave(p.DataSet(ConexaoNotas), CamposNota);
            // Capturing p by reference is valid because Execute runs inside this function, while p
            // still exists. The font returns to size 7 since the header leaves it at 8.
            relatorio.PageHeader = [&p](TReportCanvas &c, double &y) {
                CabecalhoPISCOFINS(c, p, y, QStringLiteral("RELATÓRIO DE PIS/COFINS - SINTÉTICO"));
                c.SetFont(QStringLiteral("Arial"), 7);
            };
            relatorio.SummaryHeight = AlturaTotaisPISCOFINS;
            relatorio.Summary = [&p](TReportCanvas &c, double &y) {
                TotaisRelatorioPISCOFINS(c, p, y);
            };
            RodapePISCOFINS(relatorio);
            relatorio.Execute();
        });

    TDMImpressao::RegistrarProjetoRave(ProjetoPISCOFINSAnalitico, [](TReportCanvas &canvas,
                                                                     const TParametrosRave &p) {
        canvas.SetFont(QStringLiteral("Arial"), 7);
        TDataSet *notas = p.DataSet(ConexaoNotas);
        TDataSet *itens = p.DataSet(ConexaoItens);
        TBandReport relatorio(canvas);
        relatorio.Top = 1;
        relatorio.Bottom = 28.7;
        relatorio.Columns = {
            {QStringLiteral("Produto"), 1.5, 1.2, TTextAlign::Right},
            {QStringLiteral("Descrição"), 2.9, 5.1},
            {QStringLiteral("Qtde"), 8.1, 1.3, TTextAlign::Right},
            {QStringLiteral("Valor total"), 9.5, 1.9, TTextAlign::Right},
            {QStringLiteral("PIS%"), 11.5, 1.0, TTextAlign::Right},
            {QStringLiteral("COFINS%"), 12.6, 1.3, TTextAlign::Right},
            {QStringLiteral("Redução"), 14.0, 1.3, TTextAlign::Right},
            {QStringLiteral("B.Calc PIS COFINS"), 15.4, 2.4, TTextAlign::Right},
            {p.Parametro(QStringLiteral("TituloItem")), 17.9, 2.1, TTextAlign::Right}};
        // Each invoice (its cells behind the mark), then its items: moving along the invoice
        // list reopens the items of the invoice reached.
        const auto linhaNota = LinhasDataSetRave(notas, CamposNota);
        // Empty until the first invoice has been read; from then on it reads the items of the
        // invoice printed last.
        std::function<bool(QStringList &)> linhaItem;
        bool inicio = true;
        relatorio.NextRow = [&](QStringList &celulas) {
            // A missing or closed invoice list ends the report at once with no rows, instead of
            // reading from a null pointer.
            if (!notas || !notas->Active())
                return false;
            // Items go first, and once they run out the call falls through to the next invoice.
            // For an invoice with two items followed by one with none, the calls give invoice,
            // item, item, invoice, and then false.
            if (!inicio && linhaItem && linhaItem(celulas))
                return true;
            // Moving to the next invoice fires the form's AfterScroll, which reopens the items.
            // The reader made in an earlier call belongs to the previous invoice, so a new one is
            // created below for each.
            if (!linhaNota(celulas))
                return false;
            inicio = false;
            // Added after the cells are filled, which shifts them by one: the mark is cell 0 and
            // the invoice number cell 1. DrawRow undoes the shift.
            celulas.prepend(MarcaNota);
            // The invoice's cursor stays on it until the next invoice line is asked for.
            linhaItem = LinhasDataSetRave(itens, CamposItem);
            return true;
        };
        const QList<TReportColumn> colunasNota =
            ColunasNota(p.Parametro(QStringLiteral("TituloItem")));
        relatorio.DrawRow = [colunasNota](TReportCanvas &c, const QStringList &celulas, double y) {
            // Returning false leaves the row to the band report, which draws it with the item
            // columns. Invoice rows are drawn here because their ten columns have other positions.
            if (celulas.value(0) != MarcaNota)
                return false;
            c.SetBold(true);
            // Cell i + 1 belongs to column i because of the mark in front. value() gives an empty
            // text for a missing cell, so a short row prints blanks.
            for (int i = 0; i < colunasNota.size(); ++i)
                ImprimeCelula(c, colunasNota.at(i), y, celulas.value(i + 1));
            // Bold is switched off again so that the item rows that follow print in normal weight.
            c.SetBold(false);
            return true;
        };
        // Prints the invoice titles itself, because the report's Columns hold only those of the
        // items. The column list is captured by value, as in DrawRow.
        relatorio.PageHeader = [&p, colunasNota](TReportCanvas &c, double &y) {
            CabecalhoPISCOFINS(c, p, y, QStringLiteral("RELATÓRIO DE PIS/COFINS - ANALÍTICO"));
            c.SetFont(QStringLiteral("Arial"), 7, true);
            for (const TReportColumn &col : colunasNota)
                ImprimeCelula(c, col, y, col.Title);
            // Leaves room below the invoice titles, so that whatever the report prints next does
            // not overlap them.
            y += 0.45;
            c.SetFont(QStringLiteral("Arial"), 7);
        };
        relatorio.SummaryHeight = AlturaTotaisPISCOFINS;
        relatorio.Summary = [&p](TReportCanvas &c, double &y) {
            TotaisRelatorioPISCOFINS(c, p, y);
        };
        RodapePISCOFINS(relatorio);
        // Must stay in this function and come last: NextRow refers to local variables such as
        // linhaItem and inicio, which are gone once it returns.
        relatorio.Execute();
    });
}
