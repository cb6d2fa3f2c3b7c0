// The counter cash register's effectivation pages: "Desdobramento" (the open instalments of the
// counter invoices, their marking and settlement, the renegotiation documents typed below
// them, the invoices without titles) and "Demonstrativo de desdobramento" (the report).
#include "pos/FormCaixaBalcao.h"

#include "core/controls/FiltrosTecla.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/printing/DMImpressao.h"
#include "core/rules/RegrasNegocio.h"
#include "core/rules/ServicosFinanceiros.h"
#include "core/text/Texto.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "pos/CamposCaixaBalcao.h"
#include "pos/SQLCaixaBalcao.h"
#include "pos/SQLEfetivacaoBalcao.h"
#include "sales/NumeroCheque.h"
#include "shell/ModeloPrivAcaoUsuario.h"
#include "transport/loadings/GradesCarregamento.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The zeros set the least number of digits shown: with two before the decimal separator a count of
// 7 reads "07" and a total of 0 reads "00,00" where the comma is the decimal separator. The
// difference format has one such zero, so a balanced difference reads "0,00".
const QString FormatoQtde = QStringLiteral("##,#00");
const QString FormatoTotal = QStringLiteral("##,#00.00");
const QString FormatoDiferenca = QStringLiteral("##,#0.00");

// The documents typed under the instalments: the columns the effectivation service writes into
// `doc`, the credits and the printed mark; opened empty.
const QString SQLDocumentosBalcao = QStringLiteral(
    "select docempparcod, doccod, doctipo, docsta, docdvenc, doctccod, docv, docdesc, docnum, "
    "docbancod, docag, doccc, docdlan, docdpag, docdbai, docdevparcod, docdsta, docjuros, "
    "docdvenco, docfunparcod, docrcaparcod, docnn, docdescb, docjurosb, doc_d_competencia, "
    "doc_cart_codigo, doc_conta_id, doc_notafiscal, doc_arq_remessa, doclanccredcli, "
    "docbaicredcli, docdemi, doc_cc_id, doc_cx_ef, docefetcxcod, docefetusuparcod, docefetdt, "
    "docdonocxcod, docdonousuparcod, docdonodt, doccarcod, docparc, doctroco, docbolimpresso "
    "from doc where doccod = 0");

// The instalment grid: field, title, width; the white columns are typed.
const TColunaGrade ColunasParcelaBalcao[] = {{"check", " ", 20},
                                             {"cprpgdvenc", "Dt.Venc.", 75},
                                             {"cprdocnum", "Numero", 60},
                                             {"nfcarcod", "Carregamento", 75},
                                             {"devdes", "Parceiro", 160},
                                             {"devfan", "Fantasia", 110},
                                             {"cprpgtccod", "Cód.Cob", 50},
                                             {"tcdes", "Cobrança", 110},
                                             {"cprpgdpag", "Dt.Pag", 110},
                                             {"cprpgv", "Valor", 75},
                                             {"cprpgbancod", "Cód.Banco", 60},
                                             {"cprpgag", "Cód.Ban.", 60},
                                             {"cprpgcc", "C.C.", 60},
                                             {"cprpgnumdoc", "Doc / Cheque", 90},
                                             {"cpr_conta_id", "Cód.Conta", 60},
                                             {"contades", "Conta", 120},
                                             {"cpr_cc_id", "Cód.CC", 55},
                                             {"ccdes", "Centro Custo", 120},
                                             {"cprpgnn", "N.Número", 80},
                                             {"cprdemi", "Dt.Emi", 110},
                                             {"cprdevparcod", "Cód.Parceiro", 75},
                                             {"cprtipo", "Tipo", 40},
                                             {"cprrcaparcod", "Cód.RCA", 55}};
// The list serves twice: it makes the grid's columns typed or read-only when the page is built,
// and AbrirParcelas applies it again to the fields of each opened list. "check" belongs here
// although its column is locked afterwards, because marking a row has to write the field.
const char *const ParcelaEditavel[] = {"check",       "cprpgdvenc",   "cprdocnum", "cprpgtccod",
                                       "cprpgdpag",   "cprpgbancod",  "cprpgag",   "cprpgcc",
                                       "cprpgnumdoc", "cpr_conta_id", "cpr_cc_id", "cprpgnn"};

// The order of the rows is the order of the grid's columns, and ColunaTrocoDoc addresses one of
// them by position. A column added or moved ahead of "doctroco" requires that index to change too.
const TColunaGrade ColunasDocumentoBalcao[] = {{"docdvenc", "D.Venc", 80},
                                               {"doctccod", "Cod.Cob", 50},
                                               {"cobranca", "Cobrança", 110},
                                               {"docv", "Valor", 75},
                                               {"doclanccredcli", "Lanc. Crédito", 75},
                                               {"docbaicredcli", "Bai. Crédito", 75},
                                               {"doc_notafiscal", "N.Fiscal", 70},
                                               {"doctroco", "Troco", 60},
                                               {"docnum", "Doc/Cheque", 100},
                                               {"docbancod", "Cód.Ban", 50},
                                               {"banco", "Banco", 100},
                                               {"docag", "Agência", 55},
                                               {"doccc", "C.Corr", 70},
                                               {"docnn", "N.Número", 80},
                                               {"doc_cart_codigo", "Carteira", 55},
                                               {"doc_conta_id", "Cód.Conta", 60},
                                               {"Conta", "Conta", 120},
                                               {"doc_cc_id", "Cód.CC", 55},
                                               {"Centro_Custo", "Centro Custo", 120},
                                               {"docdemi", "Dt. Emi", 110},
                                               {"doc_arq_remessa", "Arq.Remessa", 100}};
// Zero-based position of "doctroco" in the list above: docdvenc is 0, docv is 3, doc_notafiscal is
// 6, so doctroco is 7. A wrong index would hide or show some other column whenever the collection
// type changes.
constexpr int ColunaTrocoDoc = 7;

// "check" must stay first, as in the instalment list: CliqueTituloLista takes column 0 for the
// mark column, and SelecionarNotasSemContas blanks the title of column 0 when it reopens the list.
const TColunaGrade ColunasNotaBalcao[] = {{"check", " ", 20},          {"nfdtemi", "Dt. Emi.", 80},
                                          {"nfvl", "Valor", 75},       {"nfnum", "Número", 60},
                                          {"nfparcod", "Cliente", 55}, {"pardes", ".", 200},
                                          {"nfrcaparcod", "Rca", 45},  {"nfcarcod", "Car.", 50}};

// A grid of the page over `fonte` with the columns given: those `digitada` names are typed
// (white), the others read-only (info colour).
template <size_t N>
TDBGrid *GradeDesdobramento(QWidget *pai, const char *nome, TDataSource *fonte,
                            const TColunaGrade (&colunas)[N], bool (*digitada)(const char *))
{
    // The grid is created with an empty column list and filled here, so the array passed in fixes
    // both which columns appear and their order. The array's length is deduced by the template, so
    // no count has to be kept in step.
    TDBGrid *grade = CriaGradeColunas(pai, QString::fromLatin1(nome), fonte, {});
    for (const TColunaGrade &c : colunas) {
        TColumn *coluna = grade->Columns().Add();
        coluna->SetFieldName(QString::fromLatin1(c.campo));
        coluna->Title().SetCaption(QString::fromUtf8(c.titulo));
        coluna->SetWidth(c.largura);
        const bool digitavel = digitada(c.campo);
        coluna->SetReadOnly(!digitavel);
        coluna->SetColor(digitavel ? clWindow : clInfoBk);
    }
    // The grid as a whole stays writable, which leaves the decision to the read-only flag of each
    // column set in the loop.
    grade->SetReadOnly(false);
    return grade;
}

// The comparison is exact and case-sensitive. AbrirParcelas passes the names of the fields of the
// opened result, so a field that comes back spelled differently from the list is treated as
// read-only.
bool ParcelaDigitada(const char *campo)
{
    for (const char *e : ParcelaEditavel)
        if (qstrcmp(e, campo) == 0)
            return true;
    return false;
}

// This test works the other way round from ParcelaDigitada: it names the read-only columns, the
// four descriptions filled by QueryDocCalcFields. A new column in ColunasDocumentoBalcao is
// therefore typed unless its name is added here.
bool DocumentoDigitado(const char *campo)
{
    for (const char *info : {"cobranca", "banco", "Conta", "Centro_Custo"})
        if (qstrcmp(info, campo) == 0)
            return false;
    return true;
}

// The invoices without titles: the marked value, no date.
constexpr TCamposMarcacao CamposMarcacaoNota{"nfvl", nullptr};

// A whole number above 0 typed in a filter edit; anything else (blank, 0, text) adds nothing.
int CodigoFiltro(const TEdit *e)
{
    // Spaces around the number are dropped, so " 42 " gives 42. A number beyond the int range
    // fails the conversion like text does and gives 0, and -3 is turned into 0 by the sign test;
    // callers can rely on a result that is never negative.
    bool ok = false;
    const int v = e->Text().trimmed().toInt(&ok);
    return ok && v > 0 ? v : 0;
}

TEdit *EditBalcao(QWidget *pai, const char *nome, int largura, bool descricao = false)
{
    auto *e = new TEdit(pai);
    e->SetName(QString::fromLatin1(nome));
    e->setMaximumWidth(largura);
    // A description edit only displays what a lookup finds: it takes no typing, is skipped by Tab
    // and has the face colour of a button to look inactive.
    if (descricao) {
        e->SetReadOnly(true);
        e->SetTabStop(false);
        e->SetColor(clBtnFace);
    }
    return e;
}

TSpeedButton *BotaoBalcao(QWidget *pai, const char *nome,
                          const QString &texto = QStringLiteral("..."))
{
    auto *b = new TSpeedButton(pai);
    b->SetName(QString::fromLatin1(nome));
    b->SetCaption(texto);
    return b;
}

// A status bar of label/value panels: the labels at the odd places (1, 3 …), each value after
// its label.
TStatusBar *BarraBalcao(QWidget *pai, const char *nome, std::initializer_list<const char *> rotulos)
{
    auto *b = new TStatusBar(pai);
    b->SetName(QString::fromLatin1(nome));
    for (const char *rotulo : rotulos) {
        // Counting from zero, label i stands in panel 2i and its value in panel 2i + 1. StatusBar3
        // has three labels, so its count goes to panel 1, its total to panel 3 and the credit to
        // panel 5; the handlers write to these numbers directly, and a label inserted before them
        // would shift the values.
        b->Panels().Add().SetWidth(170);
        b->Panels()[b->Panels().Count() - 1].SetText(QString::fromUtf8(rotulo));
        b->Panels().Add().SetWidth(100);
    }
    return b;
}

TLabel *RotuloBalcao(QWidget *pai, const char *texto)
{
    return new TLabel(QString::fromUtf8(texto), pai);
}

// A code line of a grid of filters: its label, the code edit, the list button and, unless none
// is named, the description beside them.
struct TLinhaCodigoBalcao
{
    TEdit *Codigo;
    TSpeedButton *Botao;
    // Null when the line was built without a description name, as for the loading, whose driver
    // edit the caller creates and places itself.
    TEdit *Descricao;
};
TLinhaCodigoBalcao LinhaCodigoBalcao(QGridLayout *g, int linha, QWidget *pai, const char *rotulo,
                                     const char *codigo, const char *botao,
                                     const char *descricao = nullptr, int largura = 260)
{
    g->addWidget(RotuloBalcao(pai, rotulo), linha, 0);
    // Braced initialisers are evaluated from left to right, so the code edit is created before its
    // button and its description. Qt's default tab order follows creation, which gives the line
    // its order under Tab.
    const TLinhaCodigoBalcao l{EditBalcao(pai, codigo, 70), BotaoBalcao(pai, botao),
                               descricao ? EditBalcao(pai, descricao, largura, true) : nullptr};
    g->addWidget(l.Codigo, linha, 1);
    g->addWidget(l.Botao, linha, 2);
    if (l.Descricao)
        g->addWidget(l.Descricao, linha, 3);
    return l;
}

// The title click of a list marked in memory: on the mark column every row marked, or every
// row unmarked when its title shows "X" already (with the wait window "Processando Dados"),
// the title then showing the new mark; on another column the search with its box title and
// its answer when nothing is found. True when the marks changed.
bool CliqueTituloLista(TColumn *coluna, TDataSet &lista, TCamposMarcacao campos,
                       const QDateTime &data, TParcelasMarcadas &marcadas, const QString &busca,
                       const QString &naoEncontrado)
{
    if (!coluna || !lista.Active() || lista.IsEmpty())
        return false;
    // Any column but the first only searches, and returns false so that the caller leaves its
    // totals alone.
    if (coluna->Index() != 0) {
        LocalizaPorColuna(coluna, busca, naoEncontrado);
        return false;
    }
    // The title itself is the only record of the last mass marking. Marking single rows does not
    // touch it: after marking all and unmarking one row by hand the title still shows "X", so the
    // next click unmarks the rest instead of marking that row again.
    const bool marca = coluna->Title().Caption() != QLatin1String("X");
    {
        // The inner braces limit the life of the wait window to the marking; it is gone before the
        // title changes and the caller shows the totals.
        TAguardeEscopo aguarde;
        MarcaTodosRegistros(lista, marca, campos, data, marcadas);
    }
    coluna->Title().SetCaption(marca ? QStringLiteral("X") : QStringLiteral(" "));
    return true;
}

} // namespace

// ---- Creation ----

void TFormCaixaBalcao::CriaDadosDesdobramento()
{
    // Must run before the page is built, because the grids take DSCPRPG, DsDoc and DsNF as
    // arguments. The queries are only prepared here: QueryCPRPGAfterScroll uses the save button
    // and codigosParcelas_ without testing them, so the list may be opened only once
    // MontaPaginaDesdobramento has created its helper.
    QueryCPRPG = CriaConsultaEdicao(this, QStringLiteral("QueryCPRPG"));
    QueryCPRPG->BeforePost = [](TDataSet &d) { CompletaNumerosParcela(d); };
    QueryCPRPG->AfterScroll = {this, [this](TDataSet &d) { QueryCPRPGAfterScroll(d); }};
    DSCPRPG = new TDataSource(this);
    DSCPRPG->setObjectName(QStringLiteral("DSCPRPG"));
    DSCPRPG->SetDataSet(QueryCPRPG);

    QNF = ListaBalcao(this, QStringLiteral("QNF"));
    QNF->AfterScroll = {this, [this](TDataSet &) { AtualizarBotaoGravar(); }};
    DsNF = new TDataSource(this);
    DsNF->setObjectName(QStringLiteral("DsNF"));
    DsNF->SetDataSet(QNF);
    CriaDocumentos();
}

void TFormCaixaBalcao::CriaDocumentos()
{
    QueryDoc = new TQuery(&dbvux(), this);
    QueryDoc->setObjectName(QStringLiteral("QueryDoc"));
    QueryDoc->SQL().SetText(SQLDocumentosBalcao);
    // With cached updates a posted document stays in the dataset instead of going to the table.
    // That lets the cashier type several documents, watch the difference fall and still give up;
    // EfetivarParcelas hands the whole dataset to the financial service.
    QueryDoc->SetCachedUpdates(true);
    struct TCampoDoc
    {
        const char *nome;
        TFieldType tipo;
        int tamanho;
        const char *rotulo;
        // True for the amounts, which get the money format in the loop below; the other fields
        // keep their default display.
        bool valor;
    };
    static const TCampoDoc campos[] = {
        {"docdvenc", ftDateTime, 0, "D.Venc", false},
        {"doctccod", ftInteger, 0, "ID.Cobrança", false},
        {"docv", ftFloat, 0, "Valor", true},
        {"docdesc", ftFloat, 0, "Desc", true},
        {"docnum", ftString, 35, "Documento", false},
        {"docbancod", ftInteger, 0, "Cód.Banco", false},
        {"docag", ftString, 10, "Agência", false},
        {"doccc", ftString, 10, "C.Corr", false},
        {"docnn", ftString, 20, "N.Número", false},
        {"doc_d_competencia", ftDate, 0, "D.Competência", false},
        {"doc_cart_codigo", ftInteger, 0, "Carteira", false},
        {"doc_conta_id", ftInteger, 0, "Conta_ID", false},
        {"doc_notafiscal", ftString, 60, "Nota Fiscal", false},
        {"doc_arq_remessa", ftString, 80, "Arquivo de Remessa", false},
        {"doclanccredcli", ftFloat, 0, "Lanc. Crédito", true},
        {"docbaicredcli", ftFloat, 0, "Bai. Crédito", true},
        {"doc_cc_id", ftInteger, 0, "Centro de Custo", false},
        {"doctroco", ftFloat, 0, "Troco", true},
    };
    for (const TCampoDoc &c : campos) {
        TField &f = QueryDoc->AddField(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
        f.SetDisplayLabel(QString::fromUtf8(c.rotulo));
        if (c.valor)
            f.SetDisplayFormat(QStringLiteral("#,#00.00"));
    }
    QueryDoc->FieldByName(QStringLiteral("docdvenc"))
        .SetEditMask(QStringLiteral("!99/99/0000;1;_"))
        .SetRequired(true);
    for (const char *obrigatorio :
         {"doc_d_competencia", "doc_cart_codigo", "doc_conta_id", "doc_cc_id"})
        QueryDoc->FieldByName(QString::fromLatin1(obrigatorio)).SetRequired(true);
    // The number keeps a whole CMC7 line as typed: the cheque check reads it.
    TField &numero = QueryDoc->FieldByName(QStringLiteral("docnum"));
    numero.SetEditLimit(34);
    numero.OnValidate = [](TField &f) { UltimoDocumentoDigitado = f.Text(); };
    QueryDoc->FieldByName(QStringLiteral("docdvenc")).OnValidate = [](TField &f) {
        ValidaVencimentoDocumento(f);
    };
    // These fields are read-only for the user and are filled by QueryDocCalcFields from the codes
    // of the row. "tctdoc" has no column in the grid: it carries the document kind of the
    // collection type, the second value of the same lookup that gives "cobranca".
    for (const auto &[nome, tamanho] :
         {std::pair{"cobranca", 40}, std::pair{"banco", 40}, std::pair{"Conta", 60},
          std::pair{"Centro_Custo", 254}, std::pair{"tctdoc", 2}})
        QueryDoc->AddCalcField(QString::fromLatin1(nome), ftString, tamanho).SetReadOnly(true);
    QueryDoc->FieldByName(QStringLiteral("cobranca")).SetDisplayLabel(QStringLiteral("Cobrança"));
    QueryDoc->FieldByName(QStringLiteral("banco")).SetDisplayLabel(QStringLiteral("Banco"));
    QueryDoc->OnCalcFields = {this, [this](TDataSet &d) { QueryDocCalcFields(d); }};
    QueryDoc->OnNewRecord = {this, [this](TDataSet &d) { QueryDocNewRecord(d); }};
    QueryDoc->BeforePost = {this, [this](TDataSet &d) { QueryDocBeforePost(d); }};
    // Posting and deleting change the set of documents, so both recount it. Cancelling has no
    // handler of its own here; DsDocStateChange covers it when the dataset returns to browsing.
    QueryDoc->AfterPost = {this, [this](TDataSet &) { TotalizarDocumentos(); }};
    QueryDoc->AfterDelete = {this, [this](TDataSet &) { TotalizarDocumentos(); }};
    // The change column depends on the collection type of the current row, so it is adjusted
    // whenever the row changes. The code helper is tested because it is created later than this
    // query, by MontaPaginaDesdobramento.
    QueryDoc->AfterScroll = {this, [this](TDataSet &) {
                                 AjustarColunaTroco();
                                 if (codigosDocumentos_)
                                     codigosDocumentos_->Registra();
                             }};
    DsDoc = new TDataSource(this);
    DsDoc->setObjectName(QStringLiteral("DsDoc"));
    DsDoc->SetDataSet(QueryDoc);
    DsDoc->OnStateChange = {this, [this](QObject *s) { DsDocStateChange(s); }};
}

// Builds the page from top to bottom: filters, then the inner pages with their lists and status
// bars, then the handlers. The data sources, the tabs, PageControl1 and tbGravar have to exist
// already, since they are used here without a test.
void TFormCaixaBalcao::MontaPaginaDesdobramento()
{
    // The layout is installed on the tab before the filters are built, because
    // MontaFiltrosDesdobramento fetches it back from the page and adds its own row to it.
    auto *v = new QVBoxLayout(TabDesdobramento);
    v->setContentsMargins(2, 2, 2, 2);
    MontaFiltrosDesdobramento(TabDesdobramento);

    PageControl2 = new TPageControl(TabDesdobramento);
    PageControl2->SetName(QStringLiteral("PageControl2"));
    TabNotasComContas = PageControl2->AddPage(QStringLiteral("Notas com Contas"));
    TabNotasComContas->SetName(QStringLiteral("TabNotasComContas"));
    TabNotasSemContas = PageControl2->AddPage(QStringLiteral("Notas sem Contas"));
    TabNotasSemContas->SetName(QStringLiteral("TabNotasSemContas"));
    // Each inner page has its own list, so changing between them can turn the save button on or
    // off even though no row moved.
    PageControl2->OnChange = {this, [this](QObject *) { AtualizarBotaoGravar(); }};
    v->addWidget(PageControl2, 1);

    // "Notas com Contas".
    auto *vc = new QVBoxLayout(TabNotasComContas);
    vc->setContentsMargins(2, 2, 2, 2);
    GroupParcelas = new TGroupBox(QStringLiteral("Parcelas a Efetivar"), TabNotasComContas);
    GroupParcelas->setObjectName(QStringLiteral("GroupParcelas"));
    auto *vp = new QVBoxLayout(GroupParcelas);
    DBGridCPRPG = GradeDesdobramento(GroupParcelas, "DBGridCPRPG", DSCPRPG, ColunasParcelaBalcao,
                                     ParcelaDigitada);
    // The mark is white but changes only by the clicks.
    DBGridCPRPG->Columns()[0]->SetReadOnly(true);
    vp->addWidget(DBGridCPRPG, 1);
    StatusBar2 = BarraBalcao(GroupParcelas, "StatusBar2",
                             {"Qtde de documentos:", "Total Parcelas a Efetivar:"});
    vp->addWidget(StatusBar2);
    vc->addWidget(GroupParcelas, 3);

    GroupDocumentos = new TGroupBox(QStringLiteral("Documentos"), TabNotasComContas);
    GroupDocumentos->setObjectName(QStringLiteral("GroupDocumentos"));
    auto *vd = new QVBoxLayout(GroupDocumentos);
    DBGridDoc = GradeDesdobramento(GroupDocumentos, "DBGridDoc", DsDoc, ColunasDocumentoBalcao,
                                   DocumentoDigitado);
    // Hidden until AjustarColunaTroco finds a document whose collection type is of kind "CH".
    DBGridDoc->Columns()[ColunaTrocoDoc]->SetVisible(false);
    vd->addWidget(DBGridDoc, 1);
    StatusBar3 = BarraBalcao(GroupDocumentos, "StatusBar3",
                             {"Qtde de documentos:", "Total Parcelas:", "Crédito:"});
    vd->addWidget(StatusBar3);
    vc->addWidget(GroupDocumentos, 2);
    StatusBar4 = BarraBalcao(TabNotasComContas, "StatusBar4",
                             {"Diferença de Qtdes.:", "Diferença dos Totais:"});
    vc->addWidget(StatusBar4);

    // "Notas sem Contas".
    auto *vn = new QVBoxLayout(TabNotasSemContas);
    vn->setContentsMargins(2, 2, 2, 2);
    DBGridNF = GradeDesdobramento(TabNotasSemContas, "DBGridNF", DsNF, ColunasNotaBalcao,
                                  [](const char *) { return false; });
    vn->addWidget(DBGridNF, 1);
    StatusBar5 = BarraBalcao(TabNotasSemContas, "StatusBar5",
                             {"Qtde de documentos:", "Total Parcelas a Efetivar:"});
    vn->addWidget(StatusBar5);

    // The handlers.
    DBGridCPRPG->OnDblClick = {this, [this](QObject *s) { DBGridCPRPGDblClick(s); }};
    DBGridCPRPG->OnTitleClick = {this, [this](TColumn *c) { DBGridCPRPGTitleClick(c); }};
    DBGridCPRPG->OnKeyDown = {
        this, [this](QObject *s, int &k, TShiftState sh) { DBGridCPRPGKeyDown(s, k, sh); }};
    DBGridCPRPG->OnKeyPress = {this, [this](QObject *s, QChar &k) { DBGridCPRPGKeyPress(s, k); }};
    // The helper is tied to the grid and to the field names of its code columns, and needs the
    // grid to exist. It works in pairs: Registra on entering a column, Busca on leaving it, so
    // that a typed code is looked up when the cashier moves on.
    codigosParcelas_ = std::make_unique<TColunasCodigoDesdobramento>(
        DBGridCPRPG, QStringList{QStringLiteral("cprpgtccod"), QStringLiteral("cpr_conta_id"),
                                 QStringLiteral("cpr_cc_id")});
    DBGridCPRPG->OnColEnter = {this, [this](QObject *) { codigosParcelas_->Registra(); }};
    DBGridCPRPG->OnColExit = {this, [this](QObject *) { codigosParcelas_->Busca(); }};

    codigosDocumentos_ = std::make_unique<TColunasCodigoDesdobramento>(
        DBGridDoc, QStringList{QStringLiteral("doctccod"), QStringLiteral("docbancod"),
                               QStringLiteral("doc_conta_id"), QStringLiteral("doc_cc_id")});
    DBGridDoc->OnColEnter = {this, [this](QObject *) { codigosDocumentos_->Registra(); }};
    // Leaving a column of the documents goes through a handler instead of straight to Busca,
    // because due date, amount, credit, change and number each need a check of their own.
    DBGridDoc->OnColExit = {this, [this](QObject *s) { DBGridDocColExit(s); }};
    DBGridDoc->OnKeyPress = {this, [this](QObject *s, QChar &k) { DBGridDocKeyPress(s, k); }};
    DBGridDoc->OnEnter = {this, [this](QObject *s) { DBGridDocEnter(s); }};
    DBGridDoc->OnExit = {this, [this](QObject *s) { DBGridDocExit(s); }};

    DBGridNF->OnDblClick = {this, [this](QObject *s) { DBGridNFDblClick(s); }};
    DBGridNF->OnTitleClick = {this, [this](TColumn *c) { DBGridNFTitleClick(c); }};
    // The space bar marks the current invoice as a double click does. The key is cleared first so
    // that the grid does not handle it again.
    DBGridNF->OnKeyPress = {this, [this](QObject *s, QChar &k) {
                                if (k == QLatin1Char(' ')) {
                                    k = QChar();
                                    DBGridNFDblClick(s);
                                }
                            }};
    tbGravar->OnClick = {this, [this](QObject *s) { tbGravarClick(s); }};
    PageControl1->OnChange = {this, [this](QObject *s) { PageControl1Change(s); }};
    // Has to come after the status bars are created, since it writes into StatusBar2, StatusBar3
    // and StatusBar4.
    ZeraTotaisDesdobramento();
}

void TFormCaixaBalcao::MontaFiltrosDesdobramento(QWidget *pagina)
{
    auto *topo = new QHBoxLayout;
    GroupFiltros = new TGroupBox(QStringLiteral("Filtros"), pagina);
    GroupFiltros->setObjectName(QStringLiteral("GroupFiltros"));
    auto *g = new QGridLayout(GroupFiltros);
    g->addWidget(RotuloBalcao(GroupFiltros, "Período"), 0, 0);
    auto *periodo = new QHBoxLayout;
    DTPDataIni = new TDateTimePicker(GroupFiltros);
    DTPDataIni->SetName(QStringLiteral("DTPDataIni"));
    DTPDataIni->SetFormat(QStringLiteral("dd/MM/yyyy"));
    DTPDataFim = new TDateTimePicker(GroupFiltros);
    DTPDataFim->SetName(QStringLiteral("DTPDataFim"));
    DTPDataFim->SetFormat(QStringLiteral("dd/MM/yyyy"));
    CBQualquerData = new TCheckBox(QStringLiteral("Qualquer Data"), GroupFiltros);
    CBQualquerData->SetName(QStringLiteral("CBQualquerData"));
    periodo->addWidget(DTPDataIni);
    periodo->addWidget(DTPDataFim);
    periodo->addWidget(CBQualquerData);
    periodo->addStretch();
    g->addLayout(periodo, 0, 1, 1, 4);

    const TLinhaCodigoBalcao cliente =
        LinhaCodigoBalcao(g, 1, GroupFiltros, "Cliente", "EditCliCod", "bbCli", "EditCliDes");
    EditCliCod = cliente.Codigo;
    bbCli = cliente.Botao;
    EditCliDes = cliente.Descricao;
    EditCliFan = EditBalcao(GroupFiltros, "EditCliFan", 180, true);
    g->addWidget(EditCliFan, 1, 4);

    const TLinhaCodigoBalcao carregamento =
        LinhaCodigoBalcao(g, 2, GroupFiltros, "Carregamento", "EditCarCod", "bbCar");
    EditCarCod = carregamento.Codigo;
    bbCar = carregamento.Botao;
    EditMotorista = EditBalcao(GroupFiltros, "EditMotorista", 260, true);
    auto *motorista = new QHBoxLayout;
    motorista->addWidget(RotuloBalcao(GroupFiltros, "Motorista"));
    motorista->addWidget(EditMotorista);
    g->addLayout(motorista, 2, 3);
    auto *nota = new QHBoxLayout;
    nota->addWidget(RotuloBalcao(GroupFiltros, "Nota"));
    EditNota = EditBalcao(GroupFiltros, "EditNota", 90);
    // This stops only typed characters. The text is still parsed by CodigoFiltro when a list is
    // opened, so content that arrives some other way and is not a positive number simply leaves
    // the filter out.
    EditNota->OnKeyPress = [](QObject *, QChar &k) { FiltraTeclaNumerica(k); };
    nota->addWidget(EditNota);
    g->addLayout(nota, 2, 4);

    const TLinhaCodigoBalcao vendedor =
        LinhaCodigoBalcao(g, 3, GroupFiltros, "Vendedor", "EditRCACod", "bbRCA", "EditRCADes");
    EditRCACod = vendedor.Codigo;
    bbRCA = vendedor.Botao;
    EditRCADes = vendedor.Descricao;
    topo->addWidget(GroupFiltros, 3);

    GroupEfetivacao = new TGroupBox(QStringLiteral("Dados da efetivação"), pagina);
    GroupEfetivacao->setObjectName(QStringLiteral("GroupEfetivacao"));
    auto *ge = new QGridLayout(GroupEfetivacao);
    const TLinhaCodigoBalcao caixa =
        LinhaCodigoBalcao(ge, 0, GroupEfetivacao, "Caixa", "EditCxCod", "bbCx", "EditCxDes", 220);
    EditCxCod = caixa.Codigo;
    bbCx = caixa.Botao;
    EditCxDes = caixa.Descricao;
    bbCx->SetHint(QStringLiteral("Listagem de Caixas"));
    ge->addWidget(RotuloBalcao(GroupEfetivacao, "Parceiro padrão"), 1, 0);
    DBEditParceiroPadrao = new TDBEdit(GroupEfetivacao);
    DBEditParceiroPadrao->SetName(QStringLiteral("DBEditParceiroPadrao"));
    // Bound to the instalment list, so it shows the partner of the current instalment and follows
    // the cursor; it is not an input of the settlement.
    DBEditParceiroPadrao->SetDataSource(DSCPRPG);
    DBEditParceiroPadrao->SetDataField(QStringLiteral("devdes"));
    DBEditParceiroPadrao->SetReadOnly(true);
    DBEditParceiroPadrao->SetTabStop(false);
    ge->addWidget(DBEditParceiroPadrao, 1, 1, 1, 3);
    topo->addWidget(GroupEfetivacao, 2);
    // The cast is unchecked: the page must already carry a QVBoxLayout. The row lands above the
    // inner pages only because the caller adds PageControl2 after this call.
    static_cast<QVBoxLayout *>(pagina->layout())->addLayout(topo);
}

void TFormCaixaBalcao::MontaPaginaDemonstrativo()
{
    auto *g = new QGridLayout(TabDemonstrativo);
    g->addWidget(RotuloBalcao(TabDemonstrativo, "Dt.Efetivação"), 0, 0);
    DTPDtEfetivacao = new TDateTimePicker(TabDemonstrativo);
    DTPDtEfetivacao->SetName(QStringLiteral("DTPDtEfetivacao"));
    DTPDtEfetivacao->SetFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    // The picker starts at the workstation's current date and time and shows both, but
    // bbImprimirClick passes on the date part alone.
    DTPDtEfetivacao->SetDateTime(QDateTime::currentDateTime());
    g->addWidget(DTPDtEfetivacao, 0, 1, 1, 3);
    const TLinhaCodigoBalcao empresa = LinhaCodigoBalcao(g, 1, TabDemonstrativo, "Empresa",
                                                         "EditEmpCod", "bbEmp", "EditEmpDes", 300);
    EditEmpCod = empresa.Codigo;
    bbEmp = empresa.Botao;
    EditEmpDes = empresa.Descricao;
    bbImprimir = BotaoBalcao(TabDemonstrativo, "bbImprimir", QStringLiteral("&Imprimir"));
    bbImprimir->OnClick = {this, [this](QObject *s) { bbImprimirClick(s); }};
    g->addWidget(bbImprimir, 2, 1, 1, 2);
    g->setColumnStretch(4, 1);
    g->setRowStretch(3, 1);
}

// Connects each code edit with its description and list button, then fills the defaults. Clients
// and cash registers use the general SQL creator on their table; loading, seller and company take
// their statements from RetornaSQL.
void TFormCaixaBalcao::PreparaDesdobramento()
{
    auto *clientes = TCriadorSQL::Create(QStringLiteral("par"), QStringLiteral("parcod"),
                                         QStringLiteral("pardes,parfan as Fantasia"), this);
    TCriadorLookup::Create(EditCliCod, {EditCliDes, EditCliFan}, bbCli, clientes->Callback());
    auto *caixas = TCriadorSQL::Create(QStringLiteral("cx"), QStringLiteral("cxcod"),
                                       QStringLiteral("cxdes"), this);
    TCriadorLookup::Create(EditCxCod, {EditCxDes}, bbCx, caixas->Callback());
    // The callback ignores the sender it receives and passes the edit it was made for, so
    // RetornaSQL recognises the lookup whichever control started it. The edit is captured by value
    // because the parameter is gone once this function returns.
    const auto sqlDe = [this](TEdit *edit) {
        return [this, edit](QObject *, int tipo, QString &sql) { RetornaSQL(edit, tipo, sql); };
    };
    TCriadorLookup::Create(EditCarCod, {EditMotorista}, bbCar, sqlDe(EditCarCod));
    TCriadorLookup::Create(EditRCACod, {EditRCADes}, bbRCA, sqlDe(EditRCACod));
    TCriadorLookup::Create(EditEmpCod, {EditEmpDes}, bbEmp, sqlDe(EditEmpCod));

    PreencheCaixaUsuario(EditCxCod, EditCxDes);
    // The user's own cash register is filled in for everybody; without the privilege both the edit
    // and its list button are locked, so neither typing nor the listing can replace it.
    const bool selecionaCaixa = ModeloPrivAcaoUsuario::PermitirSelecionarCaixaEfetivacao();
    EditCxCod->SetReadOnly(!selecionaCaixa);
    bbCx->SetEnabled(selecionaCaixa);

    EditEmpCod->SetText(QString::number(Sessao.CodigoEmpresa));
    // The company code is set by program, so its description is fetched here with the same by-code
    // statement (kind 1) that the lookup uses, with the session's company as :0.
    QString sql;
    RetornaSQL(EditEmpCod, 1, sql);
    EditEmpDes->SetText(RetornaValorSQL(sql, Sessao.CodigoEmpresa).AsString());
}

void TFormCaixaBalcao::PeriodoDesdobramento()
{
    // Both ends come from the workstation's clock, not from DataHoraServidor: with today being the
    // 15th the period runs from the 8th to the 15th.
    const QDate hoje = QDate::currentDate();
    DTPDataFim->SetDate(hoje);
    DTPDataIni->SetDate(hoje.addDays(-7));
}

void TFormCaixaBalcao::RetornaSQL(QObject *sender, int tipo, QString &sql) const
{
    // Each lookup is recognised by its edit or by its button. For any other sender the statement
    // is left as it was passed in.
    if (sender == EditCarCod || sender == bbCar)
        sql = SQLCarregamentoBalcao(tipo);
    else if (sender == EditRCACod || sender == bbRCA)
        sql = SQLVendedorBalcao(tipo);
    else if (sender == EditEmpCod || sender == bbEmp)
        sql = SQLEmpresaBalcao(tipo);
}

void TFormCaixaBalcao::MostraClienteEfetivacao()
{
    // Until an order has been billed the code is 0 and the filter keeps what the user typed. Code,
    // name and trade name are set together so that the three edits describe the same client.
    if (ClienteEfetivacao.Codigo <= 0)
        return;
    EditCliCod->SetText(QString::number(ClienteEfetivacao.Codigo));
    EditCliDes->SetText(ClienteEfetivacao.Nome);
    EditCliFan->SetText(ClienteEfetivacao.Fantasia);
}

// ---- Pages and closing ----

void TFormCaixaBalcao::PageControl1Change(QObject *)
{
    // The handler runs when the page has already changed, so leaving is refused by switching back.
    // If that switch fires this handler again the first condition fails, and the message is not
    // repeated. The rule holds only under splitting, while the instalment list still has rows.
    if (PageControl1->ActivePage() != TabDesdobramento && FUsaDesdobramento &&
        QueryCPRPG->Active() && !QueryCPRPG->IsEmpty()) {
        MostraMensagem(QStringLiteral("Realize o desdobramento atual."), MENS_ADVERTENCIA);
        PageControl1->SetActivePage(TabDesdobramento);
    }
    AtualizarBotaoGravar();
}

void TFormCaixaBalcao::FormClose(QObject *sender, TCloseAction &action)
{
    // Both datasets are dealt with before the base class closes the form; an exception from either
    // leaves this method with the base close not run.
    FechaFormularioDataSet(this, QueryCPRPG);
    FechaFormularioDataSet(this, QueryDoc);
    TFormBase::FormClose(sender, action);
}

void TFormCaixaBalcao::FormCloseQuery(QObject *, bool &canClose)
{
    const int carregamento = CodigoFiltro(EditCarCod);
    // The conditions are ordered by cost: without a loading in the filter nothing is queried, and
    // the user is asked only when that loading still has open instalments. canClose is only ever
    // set to false here, so a refusal decided earlier stands.
    if (carregamento > 0 && CarregamentoComParcelasAbertas(carregamento) &&
        !ConfirmaCarregamentoPendente())
        canClose = false;
}

void TFormCaixaBalcao::AtualizarBotaoGravar()
{
    // The pointer stays null outside the "Desdobramento" page, which disables the button there.
    // Its state also serves as a condition elsewhere: DBGridCPRPGKeyDown lets the Insert key
    // create a document only while the button is enabled.
    TDataSet *lista = nullptr;
    if (PageControl1->ActivePage() == TabDesdobramento)
        lista = PageControl2->ActivePage() == TabNotasSemContas ? static_cast<TDataSet *>(QNF)
                                                                : QueryCPRPG;
    tbGravar->SetEnabled(lista && lista->Active() && !lista->IsEmpty());
}

void TFormCaixaBalcao::bbImprimirClick(QObject *)
{
    // Gives a parameter text of the form P_DT=dd/MM/yyyy&P_EMP=7, with the company exactly as it
    // stands in the edit.
    AbreGerenciadorImpressao(QStringLiteral("CAIXA_BALCAO"),
                             QStringLiteral("P_DT=") +
                                 DTPDtEfetivacao->Date().toString(QStringLiteral("dd/MM/yyyy")) +
                                 QStringLiteral("&P_EMP=") + EditEmpCod->Text());
}

// ---- The instalments ----

void TFormCaixaBalcao::ZeraTotaisDesdobramento()
{
    // Clears the figures first and the panels after, and refreshes the differences last, because
    // AtualizarDiferencas computes them from the two structures. The credit in panel 5 of
    // StatusBar3 is not touched.
    Marcadas = {};
    Documentos = {};
    for (TStatusBar *barra : {StatusBar2, StatusBar3})
        for (int painel : {1, 3})
            barra->Panels()[painel].SetText(FormatFloat(FormatoTotal, 0));
    AtualizarDiferencas();
}

void TFormCaixaBalcao::SelecionarParcelas()
{
    if (PageControl1->ActivePage() != TabDesdobramento)
        return;
    // The lists are reopened before the totals are cleared. Opening QueryDoc brings it to browse
    // and so runs the totalling of documents; clearing afterwards leaves marks, documents and
    // differences all at zero for the new list.
    AbrirParcelas();
    ZeraTotaisDesdobramento();
}

// Collects the filters, opens the instalments they select and starts an empty document list
// beneath them. Marks and totals are not reset here, so a caller has to follow it with
// ZeraTotaisDesdobramento, as SelecionarParcelas does.
void TFormCaixaBalcao::AbrirParcelas()
{
    TFiltroParcelasBalcao f;
    f.Canais = CanaisCaixaBalcao(
        RetornaValorSQL(QStringLiteral("select confusafvnocaixabalcao from conf where "
                                       "confempparcod = :0"),
                        Sessao.CodigoEmpresa)
            .AsString());
    // Company 0 is passed for a user who may see other companies, the same value the code filters
    // use when nothing was typed.
    f.Empresa = FVisualizaOutrasEmpresas ? 0 : Sessao.CodigoEmpresa;
    f.QualquerData = CBQualquerData->Checked();
    f.De = DTPDataIni->Date();
    f.Ate = DTPDataFim->Date();
    f.Cliente = CodigoFiltro(EditCliCod);
    f.Carregamento = CodigoFiltro(EditCarCod);
    f.Vendedor = CodigoFiltro(EditRCACod);
    f.Nota = CodigoFiltro(EditNota);
    const TSelecaoBalcao s = SelecaoParcelasBalcao(f);
    QueryCPRPG->Close();
    // DBGridDocEnter may have left the list filtered to the marked rows; with that filter still
    // on, the new list would hide its unmarked instalments.
    QueryCPRPG->SetFiltered(false);
    QueryCPRPG->SQL().SetText(s.SQL);
    QueryCPRPG->Params().SetValues(VarArrayOf(s.Parametros));
    AbreTabela(*QueryCPRPG);
    QueryCPRPG->FieldByName(QStringLiteral("cprpgv")).SetDisplayFormat(FormatoValorBalcao);
    // The flags are set again after each opening, on the fields of the new result. Fields the grid
    // does not show are covered too, since the loop runs over the dataset and not over the
    // columns.
    for (int i = 0; i < QueryCPRPG->FieldCount(); ++i) {
        TField &campo = QueryCPRPG->Fields(i);
        campo.SetReadOnly(!ParcelaDigitada(campo.FieldName().toLatin1().constData()));
    }
    // The documents belong to the previous instalments, so reopening drops them. The descriptions
    // read so far go as well, which lets names changed in the meantime be read again.
    QueryDoc->Close();
    descricoesDocumento_.clear();
    QueryDoc->Open();
    // With the title blank the next click on it marks all rows; an "X" left from the previous list
    // would make that click unmark instead.
    DBGridCPRPG->Columns()[0]->Title().SetCaption(QString());
    if (DBGridCPRPG->CanFocus())
        DBGridCPRPG->SetFocus();
    AtualizarBotaoGravar();
}

void TFormCaixaBalcao::QueryCPRPGAfterScroll(TDataSet &)
{
    AtualizarBotaoGravar();
    // Column enter does not fire when only the row changes, so the code of the new row is
    // registered here, or the helper would still hold the one of the previous row.
    codigosParcelas_->Registra();
}

void TFormCaixaBalcao::MostraTotaisParcelas()
{
    StatusBar2->Panels()[1].SetText(FormatFloat(FormatoQtde, Marcadas.Quantidade));
    StatusBar2->Panels()[3].SetText(FormatFloat(FormatoTotal, Marcadas.Total));
    AtualizarDiferencas();
}

void TFormCaixaBalcao::AtualizarDiferencas()
{
    StatusBar4->Panels()[1].SetText(
        FormatFloat(FormatoQtde, Marcadas.Quantidade - Documentos.Quantidade));
    StatusBar4->Panels()[3].SetText(FormatFloat(FormatoDiferenca, DiferencaDocumentos()));
}

double TFormCaixaBalcao::DiferencaDocumentos() const
{
    // Subtracting doubles can leave a remainder such as 30.049999; times 100, rounded and divided
    // again it becomes 30.05. The result is negative when the documents exceed the marks: 100
    // marked against 120 in documents gives -20. QueryDocNewRecord uses this same figure as the
    // amount of a new document.
    return std::round((Marcadas.Total - Documentos.Total) * 100.0) / 100.0;
}

void TFormCaixaBalcao::DBGridCPRPGDblClick(QObject *)
{
    if (!QueryCPRPG->Active() || QueryCPRPG->IsEmpty())
        return;
    // Toggles the current row: the present mark is read and its opposite requested. Marcadas goes
    // along to be kept in step, so the totals are shown from it without running through the list.
    MarcaParcela(*QueryCPRPG, !ParcelaMarcada(*QueryCPRPG), DataEfetivacao, Marcadas);
    MostraTotaisParcelas();
}

void TFormCaixaBalcao::DBGridCPRPGTitleClick(TColumn *coluna)
{
    if (CliqueTituloLista(coluna, *QueryCPRPG, CamposMarcacaoParcela, DataEfetivacao, Marcadas,
                          QStringLiteral("Busca de Parcelas"),
                          QStringLiteral("Parcela não encontrada.")))
        MostraTotaisParcelas();
}

void TFormCaixaBalcao::DBGridCPRPGKeyDown(QObject *, int &key, TShiftState)
{
    if (key == VK_INSERT && tbGravar->Enabled()) {
        // Clearing the key keeps the grid from acting on Insert itself; the key is meant to add a
        // document below, not a row among the instalments.
        key = 0;
        InserirDocumentoDaParcela();
    }
}

void TFormCaixaBalcao::DBGridCPRPGKeyPress(QObject *, QChar &key)
{
    // The code helper gets the key first, and when it reports the key as handled nothing more is
    // done. Otherwise a space marks the row, and is cleared so that it is not typed into the cell.
    if (codigosParcelas_->Lista(key))
        return;
    if (key == QLatin1Char(' ')) {
        key = QChar();
        DBGridCPRPGDblClick(DBGridCPRPG);
    }
}

// ---- Saving ----

void TFormCaixaBalcao::tbGravarClick(QObject *)
{
    // Common end of both kinds of saving. An EAbort ends the save silently, because whoever raised
    // it has already spoken to the user, as QueryDocBeforePost does; it is caught ahead of
    // Exception so that it does not reach the message below.
    try {
        if (PageControl2->ActivePage() == TabNotasSemContas) {
            if (!QNF->Active() || QNF->IsEmpty())
                throw Exception(QStringLiteral("Selecione pelo menos uma nota."));
            EfetivarNotasSemContas();
        } else {
            if (!QueryCPRPG->Active() || QueryCPRPG->IsEmpty())
                throw Exception(QStringLiteral("Selecione pelo menos uma parcela."));
            EfetivarParcelas();
        }
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

int TFormCaixaBalcao::NotaDaParcelaEfetivada()
{
    // The current instalment's title when it is marked, else the first marked one's: an
    // invoice whose instalments this save settles.
    if (ParcelaMarcada(*QueryCPRPG))
        return QueryCPRPG->FieldByName(QStringLiteral("cprnfcod")).AsInteger();
    // While the scope object lives, the fields read from row k, so the search needs no First and
    // Next on the list the user is looking at. With no row marked the result is 0, which
    // EfetivarParcelas takes as no invoice to issue.
    for (int k = 0; k < QueryCPRPG->DisplayRowCount(); ++k) {
        TDataSetRowScope linha(*QueryCPRPG, k);
        if (linha.Valid() && ParcelaMarcada(*QueryCPRPG))
            return QueryCPRPG->FieldByName(QStringLiteral("cprnfcod")).AsInteger();
    }
    return 0;
}

void TFormCaixaBalcao::EfetivarParcelas()
{
    // The server's time is read at each save, not the workstation's; marks made afterwards are
    // given this newer moment.
    DataEfetivacao = DataHoraServidor();
    // A row still being edited is posted first, so that the service works on what the cashier
    // sees. If a document is refused, its BeforePost raises EAbort and the save ends before
    // anything has been sent.
    if (QueryCPRPG->State() == dsEdit)
        QueryCPRPG->Post();
    if (QueryDoc->State() == dsEdit || QueryDoc->State() == dsInsert)
        QueryDoc->Post();
    // Typed documents already show the intent to renegotiate, so the question is asked only for a
    // plain settlement. The same flag then chooses the service: with documents the instalments are
    // renegotiated into them, without them each is settled by its collection type.
    const bool comDocumentos = QueryDoc->Active() && !QueryDoc->IsEmpty();
    if (!comDocumentos && MostraMensagem(QStringLiteral("Deseja efetivar estas parcelas?"),
                                         MENS_CONFIRMACAO) != mrYes)
        return;
    bool ok = false;
    int caixa = EditCxCod->Text().trimmed().toInt(&ok);
    // An empty or non-numeric register is sent as 0; it does not stop the save here.
    if (!ok)
        caixa = 0;
    const int carregamento = QueryCPRPG->FieldByName(QStringLiteral("nfcarcod")).AsInteger();
    // Loading and invoice are both read before the services run and the list is selected again, as
    // the marks they depend on belong to the present rows.
    const int nota = NotaDaParcelaEfetivada();
    if (comDocumentos)
        ServicosFinanceiros().EfetivarComRenegociacao(0, caixa, carregamento, *QueryDoc,
                                                      *QueryCPRPG);
    else
        ServicosFinanceiros().EfetivarPorTipoCobranca(0, caixa, carregamento, *QueryCPRPG);
    // The invoice goes to its issue only after the service has returned. An exception in the
    // settlement skips the issue, the new selection and the success message alike.
    if (FUsaDesdobramento && nota > 0)
        EncaminharEmissao(TServicoFaturamentoBalcao::EspecieNota(nota), nota);
    tbSelecionarClick(this);
    ZeraTotaisDesdobramento();
    MostraMensagem(QStringLiteral("Efetivação gravada com sucesso."), MENS_INFORMACAO);
}

// ---- The invoices without titles ----

void TFormCaixaBalcao::SelecionarNotasSemContas()
{
    // The filter has no period, so the dates chosen on the page do not limit this list. The
    // company is always the session's, also for a user who may see instalments of other companies.
    TFiltroNotasSemContasBalcao f;
    f.Empresa = Sessao.CodigoEmpresa;
    f.Carregamento = CodigoFiltro(EditCarCod);
    f.Vendedor = CodigoFiltro(EditRCACod);
    f.Cliente = CodigoFiltro(EditCliCod);
    f.Nota = CodigoFiltro(EditNota);
    const TSelecaoBalcao s = SelecaoNotasSemContasBalcao(f);
    QNF->Close();
    QNF->SQL().SetText(s.SQL);
    QNF->Params().SetValues(VarArrayOf(s.Parametros));
    AbreTabela(*QNF);
    QNF->FieldByName(QStringLiteral("nfvl")).SetDisplayFormat(FormatoValorBalcao);
    QNF->First();
    DBGridNF->Columns()[0]->Title().SetCaption(QString());
    if (DBGridNF->CanFocus())
        DBGridNF->SetFocus();
    // The marks are counted from zero for the new list, and the two texts are those the formats
    // give for 0, so the bar looks the same before and after the first mark.
    NotasMarcadas = {};
    StatusBar5->Panels()[1].SetText(QStringLiteral("00"));
    StatusBar5->Panels()[3].SetText(QStringLiteral("00,00"));
    AtualizarBotaoGravar();
}

void TFormCaixaBalcao::MostraTotaisNotas()
{
    StatusBar5->Panels()[1].SetText(FormatFloat(FormatoQtde, NotasMarcadas.Quantidade));
    StatusBar5->Panels()[3].SetText(FormatFloat(FormatoTotal, NotasMarcadas.Total));
}

void TFormCaixaBalcao::DBGridNFDblClick(QObject *)
{
    if (!QNF->Active() || QNF->IsEmpty())
        return;
    // CamposMarcacaoNota names no date field, so an empty date is passed where the instalments
    // give the moment of settlement.
    MarcaRegistro(*QNF, !ParcelaMarcada(*QNF), CamposMarcacaoNota, {}, NotasMarcadas);
    MostraTotaisNotas();
}

void TFormCaixaBalcao::DBGridNFTitleClick(TColumn *coluna)
{
    if (CliqueTituloLista(coluna, *QNF, CamposMarcacaoNota, {}, NotasMarcadas,
                          QStringLiteral("Busca de Notas"), QStringLiteral("Nota não encontrada.")))
        MostraTotaisNotas();
}

void TFormCaixaBalcao::EfetivarNotasSemContas()
{
    if (QNF->State() == dsEdit)
        QNF->Post();
    // Number and kind of the marked invoices are copied out before the first one is issued, so the
    // issuing loop does not depend on the rows or the position of QNF. The kind comes with the
    // list, which spares the lookup EfetivarParcelas makes for its invoice.
    QList<QPair<int, QString>> marcadas;
    for (int k = 0; k < QNF->DisplayRowCount(); ++k) {
        TDataSetRowScope linha(*QNF, k);
        if (linha.Valid() && ParcelaMarcada(*QNF))
            marcadas << qMakePair(QNF->FieldByName(QStringLiteral("nfcod")).AsInteger(),
                                  QNF->FieldByName(QStringLiteral("opnfesp")).AsString().trimmed());
    }
    if (marcadas.isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione pelo menos uma nota."), MENS_INFORMACAO);
        return;
    }
    // Such an invoice has nothing to settle: under splitting it waited here for its issue.
    if (FUsaDesdobramento)
        for (const auto &[nota, especie] : marcadas)
            EncaminharEmissao(especie, nota);
    else
        MostraMensagem(QStringLiteral("Nenhuma efetivação a gravar: notas sem contas não possuem "
                                      "parcelas."),
                       MENS_INFORMACAO);
    // Opening the list again also clears the marks and their totals, so invoices just handed over
    // do not stay marked.
    SelecionarNotasSemContas();
}

// ---- The documents ----

void TFormCaixaBalcao::InserirDocumentoDaParcela()
{
    // The flag is how this method talks to QueryDocNewRecord, which Append calls before it
    // returns: while it is true the collection type, title type and number are copied from the
    // instalment. It is lowered before the post, so that a document typed by hand later is not
    // filled the same way.
    documentoDaParcela_ = true;
    try {
        QueryDoc->Append();
        documentoDaParcela_ = false;
        QueryDoc->Post();
    } catch (const EAbort &) {
        // Reached when the new record or its post was refused. Cancelling removes the half-made
        // document, which would otherwise stay open in the grid although the cashier never typed
        // it.
        documentoDaParcela_ = false;
        if (QueryDoc->State() == dsInsert)
            QueryDoc->Cancel();
        return;
    }
    if (DBGridDoc->CanFocus())
        DBGridDoc->SetFocus();
}

// Fills a new document from the current instalment, for the Insert key and for typing in the grid
// alike. The general values from DocumentoDaParcela are set first and the copies come after, so
// where both set a field the copy is the one that remains.
void TFormCaixaBalcao::QueryDocNewRecord(TDataSet &d)
{
    TDataSet &p = *QueryCPRPG;
    ExigeParcelaPadrao(p);
    const auto copia = [&](const char *destino, const char *origem) {
        CopiaCampoDaParcela(d, p, destino, origem);
    };
    DocumentoDaParcela(d, p, Sessao.CodigoUsuario);
    d.FieldByName(QStringLiteral("docdsta")).SetAsDateTime(DataHoraServidor());
    d.FieldByName(QStringLiteral("docdlan")).SetAsDateTime(DataHoraServidor());
    copia("docdemi", "cprdemi");
    copia("doc_arq_remessa", "cprpg_arq_remessa");
    copia("docnn", "cprpgnn");
    copia("docempparcod", "cprpgcprempparcod");
    if (documentoDaParcela_) {
        copia("doctccod", "cprpgtccod");
        copia("doctipo", "cprtipo");
        copia("docnum", "cprdocnum");
    } else {
        // A document typed by hand gets a fixed title type and no collection type or number copied
        // here; these are left for the cashier to enter.
        d.FieldByName(QStringLiteral("doctipo")).SetAsString(QStringLiteral("CRC"));
    }
    // What the marked instalments still leave uncovered.
    d.FieldByName(QStringLiteral("docv")).SetAsFloat(DiferencaDocumentos());
    if (Documentos.Quantidade > 0)
        AtualizarDiferencas();
    // The last marked instalment in list order names the document's instalment.
    for (int k = 0; k < p.DisplayRowCount(); ++k) {
        QString parcela;
        {
            TDataSetRowScope linha(p, k);
            if (!linha.Valid() || !ParcelaMarcada(p))
                continue;
            // The number is taken while the scope stands on row k and written after it has ended,
            // so the document is changed with the instalment list back on its own current row.
            // Each marked row overwrites the previous value.
            parcela = p.FieldByName(QStringLiteral("cprpgparc")).AsString();
        }
        d.FieldByName(QStringLiteral("docparc")).SetAsString(parcela);
    }
    AjustarColunaTroco();
}

void TFormCaixaBalcao::QueryDocCalcFields(TDataSet &d)
{
    const auto descricao = [&](const char *codigo, const char *sql) -> Variant {
        const Variant valor = d.FieldByName(QString::fromLatin1(codigo)).Value();
        if (VarIsNull(valor) || valor.IsEmpty())
            return Variant::Null();
        // The key joins field and value, as in "docbancod=5", because bank 5 and collection type 5
        // share one table of descriptions. An empty answer is kept too: a code that does not exist
        // is asked once and not at each recalculation, until AbrirParcelas clears the table.
        const QString chave = QString::fromLatin1(codigo) + QLatin1Char('=') + valor.AsString();
        auto it = descricoesDocumento_.constFind(chave);
        if (it == descricoesDocumento_.constEnd())
            it = descricoesDocumento_.insert(chave,
                                             RetornaValorSQL(QString::fromLatin1(sql), valor));
        return it.value();
    };
    const Variant tc = descricao("doctccod", "select tcdes,tctdoc from tc where tccod =:0 ");
    // The statement asks for two columns and so answers with an array. For a blank or unknown code
    // there is none, and both texts become empty.
    const bool temTc = !VarIsNull(tc) && VarIsArray(tc);
    d.FieldByName(QStringLiteral("cobranca")).SetAsString(temTc ? tc[0].AsString() : QString());
    d.FieldByName(QStringLiteral("tctdoc"))
        .SetAsString(temTc ? tc[1].AsString().trimmed() : QString());
    const auto texto = [](const Variant &v) { return VarIsNull(v) ? QString() : v.AsString(); };
    d.FieldByName(QStringLiteral("banco"))
        .SetAsString(texto(descricao("docbancod", "select bandes from ban where bancod=:0")));
    d.FieldByName(QStringLiteral("Conta"))
        .SetAsString(texto(
            descricao("doc_conta_id", "select conta_descricao from conta where conta_id=:0")));
    d.FieldByName(QStringLiteral("Centro_Custo"))
        .SetAsString(
            texto(descricao("doc_cc_id", "select cc_descricao from centro_custo where cc_id=:0")));
}

void TFormCaixaBalcao::AjustarColunaTroco()
{
    if (!QueryDoc->Active())
        return;
    const bool cheque =
        TipoDocumentoCobranca(QueryDoc->FieldByName(QStringLiteral("doctccod")).AsInteger()) ==
        QLatin1String("CH");
    TField &troco = QueryDoc->FieldByName(QStringLiteral("doctroco"));
    // A change left behind by an earlier cheque would still be subtracted from the documents'
    // total, with its column hidden. It is cleared only while the row is being edited, since a
    // field cannot be assigned while browsing; merely scrolling to a row changes nothing but the
    // column.
    if (!cheque && !troco.IsNull() &&
        (QueryDoc->State() == dsEdit || QueryDoc->State() == dsInsert))
        troco.Clear();
    DBGridDoc->Columns()[ColunaTrocoDoc]->SetVisible(cheque);
}

void TFormCaixaBalcao::QueryDocBeforePost(TDataSet &d)
{
    // An empty text means the document is accepted. A refusal is shown here and then stops the
    // post with EAbort, which tbGravarClick and InserirDocumentoDaParcela swallow, so the user
    // reads one message and not two.
    const QString recusa = RecusaDocumento(d, true, true);
    if (!recusa.isEmpty()) {
        MostraMensagem(recusa, MENS_ADVERTENCIA);
        throw EAbort();
    }
}

void TFormCaixaBalcao::DsDocStateChange(QObject *)
{
    // The return to browsing follows a post, a cancel or the opening, so a document given up also
    // leaves the totals right. After a post the count simply runs twice.
    if (QueryDoc->State() == dsBrowse)
        TotalizarDocumentos();
}

void TFormCaixaBalcao::DBGridDocEnter(QObject *)
{
    // While the cashier works on the documents only the marked instalments are shown, so the
    // current one, from which QueryDocNewRecord copies, is among those being settled. Leaving the
    // grid takes the filter off again.
    if (QueryCPRPG->Active() && !QueryCPRPG->Filtered()) {
        QueryCPRPG->SetFilter(QStringLiteral("check = 'X'"));
        QueryCPRPG->SetFiltered(true);
    }
}

void TFormCaixaBalcao::DBGridDocExit(QObject *)
{
    if (QueryCPRPG->Active())
        QueryCPRPG->SetFiltered(false);
}

void TFormCaixaBalcao::DBGridDocColExit(QObject *)
{
    TDataSet &d = *QueryDoc;
    TField *campo = DBGridDoc->SelectedField();
    // Nothing is checked unless the row is being edited and the cell was really altered; moving
    // through the columns with Enter therefore raises no questions and no lookups.
    if ((d.State() != dsEdit && d.State() != dsInsert) || !campo || !codigosDocumentos_->Alterada())
        return;
    const QString coluna = campo->FieldName();
    if (coluna == QLatin1String("docdvenc")) {
        ConfirmarVencimento(*campo);
    } else if (coluna == QLatin1String("doctccod")) {
        codigosDocumentos_->Busca();
        AjustarColunaTroco();
    } else if (coluna == QLatin1String("docv")) {
        // The amount itself is not judged here; leaving it only refreshes the client's available
        // credit beside the totals.
        StatusBar3->Panels()[5].SetText(FormatFloat(FormatoValorBalcao, SaldoCreditoCliente()));
    } else if (coluna == QLatin1String("doclanccredcli") ||
               coluna == QLatin1String("docbaicredcli") || coluna == QLatin1String("doctroco")) {
        ValidarCreditoCliente(*campo);
        // Returns without the common registration at the end, because ValidarCreditoCliente
        // registers by itself and its "0" after a refusal would be overwritten.
        return;
    } else if (coluna == QLatin1String("docnum")) {
        // The collection type is passed as a value, but bank, branch and account as the fields
        // themselves, so the cheque check works directly on the row being edited.
        ValidaNumeroCheque(*campo, d.FieldByName(QStringLiteral("doctccod")).Value(),
                           d.FieldByName(QStringLiteral("docbancod")),
                           d.FieldByName(QStringLiteral("docag")),
                           d.FieldByName(QStringLiteral("doccc")));
    } else {
        codigosDocumentos_->Busca();
    }
    codigosDocumentos_->Registra();
}

void TFormCaixaBalcao::DBGridDocKeyPress(QObject *, QChar &key)
{
    if (codigosDocumentos_->Lista(key))
        return;
    if (key == QLatin1Char('\r')) {
        // The key is passed on before it is cleared: the navigation takes it as an argument and
        // must still see Enter. Cleared afterwards, it is not handled a second time by the grid.
        AvancaColunaGrid(DBGridDoc, key);
        key = QChar();
    }
}

void TFormCaixaBalcao::ConfirmarVencimento(TField &vencimento)
{
    ConfirmaVencimentoDocumento(vencimento);
}

double TFormCaixaBalcao::SaldoCreditoCliente()
{
    return CreditoDisponivelCliente(*QueryDoc);
}

void TFormCaixaBalcao::ValidarCreditoCliente(TField &editado)
{
    if (!ValidaCreditoCliente(*QueryDoc, editado)) {
        // After a refusal "0" is registered instead of the typed amount, and the credit shown
        // stays as it was. Only an accepted value refreshes the panel and is registered as it
        // stands.
        codigosDocumentos_->Registra(QStringLiteral("0"));
        return;
    }
    StatusBar3->Panels()[5].SetText(FormatFloat(FormatoValorBalcao, SaldoCreditoCliente()));
    codigosDocumentos_->Registra();
}

void TFormCaixaBalcao::TotalizarDocumentos()
{
    // The totals are counted anew from the documents each time rather than adjusted, so edits and
    // deletions need no special treatment. A cheque of 120 with 20 of change counts as 100;
    // against 100 marked the difference becomes 0, which is also what the next document would
    // start with.
    Documentos = TotaisDocumentos(*QueryDoc, true);
    StatusBar3->Panels()[1].SetText(FormatFloat(FormatoQtde, Documentos.Quantidade));
    StatusBar3->Panels()[3].SetText(FormatFloat(FormatoValorBalcao, Documentos.Total));
    AtualizarDiferencas();
}
