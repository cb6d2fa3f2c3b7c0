/*
 * Settles documents payable with documents receivable, such as third-party cheques, and describes
 * a new document for whatever difference remains. Each of the two lists is a query that a modal
 * search refills by replacing its SQL. Marking a row or editing a paid value changes the running
 * totals of that side's TMarcacaoBaixa, and the totals feed RecalculaDiferenca, which decides the
 * kind and value of the difference and then refreshes the buttons. Saving validates the payable
 * side, the receivable side and the difference in that order, gathers the marked rows into one
 * TPagamento for TServicoPagDoc, then discards the lists' own edits and resets the screen. The
 * preparado_ flag separates the idle screen from an operation in progress.
 */
#include "finance/documents/FormPagDoc.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/system/Ajuda.h"
#include "core/validation/ValidacaoCaixa.h"
#include "finance/documents/ServicoPagDoc.h"
#include "finance/receivables/CadastrosFinanceiros.h"
#include "finance/receivables/DMCxmv.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/GradeBaixa.h"
#include "finance/receivables/MontagemBaixa.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/MaskEdit.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so code that holds on to this global
// can test it before use.
QPointer<TFormPagDoc> FormPagDoc;

namespace {

// The columns of both lists, in grid order, and whether the user types into them.
const QList<TColunaGradeBaixa> &ColunasPagDoc()
{
    // Built once and returned by reference to both grids. The first entry of each line must match
    // a field name or alias selected by SQLDocumentosPagDoc, and "check" has to stay first,
    // because AbreBuscaDocumentos resets the title of column 0 as the marking column.
    static const QList<TColunaGradeBaixa> colunas{
        {"check", " ", false},
        {"doctipo", "Tipo", false},
        {"docdlan", "Dt.Emissão", false},
        {"docdvenc", "Dt.Venc", false},
        {"pardes", "Cliente", false},
        {"cob", "Cob", false},
        {"doc_notafiscal", "Nota Fiscal", true},
        {"docnum", "Doc/cheque", true},
        {"docv", "Valor", false},
        {"docdescb", "Desc.B", true},
        {"docjurosb", "Juros.B", true},
        {"valor_pag", "Valor Pago", true},
        {"docdpag", "Dt.Pag", true},
        {"dias_atraso", "Dias_atraso", false},
        {"docbancod", "Cod.Banco", true},
        {"banco", "Banco", false},
        {"docag", "Agência", true},
        {"doccc", "C.Corr", true},
        {"doc_conta_id", "ID.Conta", true},
        {"conta", "Conta", false},
        {"doctccod", "ID.Cobrança", true},
        {"cobranca", "Cobrança", false},
        {"doccod", "ID.Doc", false},
        {"docsta", "docsta", false},
        {"docdsta", "docdsta", false},
        {"docdesc", "Desc", false},
        {"docjuros", "Juros", false},
        {"docdbai", "docdbai", false},
        {"docdevparcod", "ID.Cliente", false},
        {"docfunparcod", "docfunparcod", false},
    };
    return colunas;
}

// The list's statement without conditions: open documents of the kinds, money as floating
// values for the grid's editing (docmultab 0: this screen has no late fee).
QString SQLDocumentosPagDoc(const QString &tipos)
{
    // The kinds are pasted into the IN list as they come, so the caller passes them already
    // quoted, as in "'CPF','CPO'". The text ends inside the WHERE clause, so further conditions
    // must start with " and ". The joins to tc and conta are inner ones: a document without a
    // matching collection type or account does not appear, while one without a bank or partner
    // still does.
    return QStringLiteral(
               "select d.docdevparcod, p.pardes, d.doccod, d.docempparcod, cast('' as "
               "varchar(1)) as \"check\", d.doctipo, d.docsta, d.docdvenc, cast(d.docv as double "
               "precision) as docv, d.docnum, d.doctccod, d.docbancod, cast(coalesce(d.docdescb, "
               "0) as double precision) as docdescb, cast(coalesce(d.docjurosb, 0) as double "
               "precision) as docjurosb, cast(0 as double precision) as docmultab, d.docdesc, "
               "d.docjuros, d.docdpag, d.docdbai, d.docag, d.doccc, d.doc_pagdoc_id, "
               "cast(d.docdlan as date) as docdlan, d.docdsta, d.docfunparcod, d.doc_conta_id, "
               "d.doc_notafiscal, cast(") +
           SQLValorPag(QStringLiteral("d")) +
           QStringLiteral(" as double precision) as valor_pag, tc.tctdoc as cob, tc.tcdes as "
                          "cobranca, ban.bandes as banco, conta.conta_descricao as conta, ") +
           SQLDiasAtraso(QStringLiteral("d")) +
           QStringLiteral(" as dias_atraso from doc d join tc on d.doctccod = tc.tccod and "
                          "d.doctipo in (") +
           tipos +
           QStringLiteral(") join conta on d.doc_conta_id = conta.conta_id left join ban on "
                          "d.docbancod = ban.bancod left join par p on d.docdevparcod = "
                          "p.parcod where d.docdbai is null");
}

// The situations of the search, in the box's order.
const QStringList kSituacoesPagDoc{
    QStringLiteral(" and d.docsta not in ('EX','RN','BA','DR','DD')"),
    QStringLiteral(" and d.docsta not in ('EX','RN','BA','DR','DD','AC')"),
    QStringLiteral(" and d.docsta in ('AC')"),
};

// The mark exists only in the list's "check" column, not in the doc table. Validation and saving
// both find their rows through this test, so the value has to agree with what the marking writes.
bool MarcadaPagDoc(TDataSet &d)
{
    return d.FieldByName(QStringLiteral("check")).AsString() == QStringLiteral("X");
}

double ValorPagDoc(TDataSet &d, const char *campo)
{
    return d.FieldByName(QString::fromLatin1(campo)).AsFloat();
}

QString FormataPagDoc(double valor)
{
    return FormatFloat(QStringLiteral("##,#00.00"), valor);
}

// Rounding to whole cents makes sums comparable: 0.1 + 0.2 gives 0.30000000000000004 as a double,
// yet becomes 30 here, the same as 0.3. Without it two equal totals could produce a difference
// document of zero value.
qint64 CentavosPagDoc(double valor)
{
    return qRound64(valor * 100);
}

// Runs `acao` on every marked row of the list, from the first; the cursor goes back to the first
// row.
void PercorreMarcadasPagDoc(TQuery *lista, const std::function<bool(TDataSet &)> &acao)
{
    // When `acao` returns false the walk stops and the cursor stays on that row, which leaves the
    // refused document selected in the grid. The return to the first row happens only after a
    // complete walk.
    for (lista->First(); !lista->Eof(); lista->Next())
        if (MarcadaPagDoc(*lista) && !acao(*lista))
            return;
    lista->First();
}

} // namespace

// ------------------------------------------------------------------------------------------
// TFormBuscaDoc

TFormBuscaDoc::TFormBuscaDoc(QWidget *parent, TQuery *documentos, const QString &tipoParceiro)
    : TForm(parent), documentos_(documentos), tipoParceiro_(tipoParceiro)
{
    // The query belongs to the caller and is only borrowed: this form replaces its statement and
    // opens it, so the query has to outlive the dialog. AbreBuscaDocumentos ensures that by
    // running the dialog modally.
    setObjectName(QStringLiteral("FormBuscaDoc"));
    SetCaption(QStringLiteral("Busca de Documentos"));
    SetKeyPreview(true);
    resize(760, 260);
    auto *v = new QVBoxLayout(this);
    TToolBar *barra = CriaBarraBotoes(this, QStringLiteral("ToolBarBusca"));
    tbSelecionar = AdicionaBotao(barra, QStringLiteral("tbSelecionar"),
                                 QStringLiteral("Selecionar"), QStringLiteral("Selecionar"), 7);
    tbSelecionar->OnClick = {this, [this](QObject *s) { tbSelecionarClick(s); }};
    v->addWidget(barra);
    auto *grade = new QGridLayout;
    v->addLayout(grade);
    TLayoutFiltros l(this, grade);
    // Codigo fills a code editor, a description editor and a search button in one call, which is
    // why the next control of the same row starts at column 4. Cheques() picks the customer side
    // or, otherwise, the supplier side.
    l.Codigo(0, 0, Cheques() ? "Cliente" : "Fornecedor", "EditParCod", EditParCod, "EditParDes",
             EditParDes, "bbPar", bbPar);
    EditParFan = l.Edit(0, 4, "EditParFan", "Fantasia");
    EditParFan->SetReadOnly(true);
    l.Codigo(1, 0, "Tipo de Cobrança", "EditTCCod", EditTCCod, "EditTCDes", EditTCDes, "bbTC",
             bbTC);
    // The order of these entries must match kSituacoesPagDoc, because the item index selects the
    // condition: index 2, "Aguardando Compensação", takes the one that keeps only documents in
    // status AC.
    ComboSituacao = l.Combo(1, 4, "ComboSituacao", "Situação",
                            {QStringLiteral("Todos os Títulos"), QStringLiteral("Aguardando Baixa"),
                             QStringLiteral("Aguardando Compensação")});
    // tbSelecionarClick reads this by position: index 0 filters on docdlan, any other index on
    // docdvenc.
    ComboData =
        l.Combo(2, 0, "ComboData", "Data", {QStringLiteral("D.Lanc"), QStringLiteral("D.Venc")});
    DTPIni = l.Data(2, 2, "DTPIni", "De");
    DTPFim = l.Data(2, 4, "DTPFim", "Até");
    CheckQData = l.Check(2, 6, "CheckQData", "Qualquer Data");
    EditDoc = l.Edit(3, 0, "EditDoc", "Documento");
    EditNF = l.Edit(3, 2, "EditNF", "Nota Fiscal");
    EditNN = l.Edit(3, 4, "EditNN", "Nosso Número");
    EditValor = l.Edit(4, 0, "EditValor", "Valor");
    const auto lookup = [this](QObject *s, int t, QString &sql) { RetornaSQLLookup(s, t, sql); };
    // The description editors are listed in the order of the columns that the lookup by code
    // returns, pardes and then parfan. Changing one order without the other would put the trade
    // name in the wrong box.
    TCriadorLookup::Create(EditParCod, {EditParDes, EditParFan}, bbPar, lookup);
    TCriadorLookup::Create(EditTCCod, {EditTCDes}, bbTC, lookup);
    OnShow = [this](QObject *) { FormShow(); };
}

TFormBuscaDoc::~TFormBuscaDoc() = default;

// Starts from the server's date rather than the workstation's, with the due date as the date to
// filter on and all situations accepted. On the cheque side it also fills in and locks the
// collection type.
void TFormBuscaDoc::FormShow()
{
    const QDate hoje = DataHoraServidor().date();
    DTPIni->SetDate(hoje);
    DTPFim->SetDate(hoje);
    ComboData->SetItemIndex(1);
    ComboSituacao->SetItemIndex(0);
    if (Cheques()) {
        // Several collection types may carry the CH mark; ordering by code and taking one row
        // makes the choice repeatable, the lowest code.
        const Variant tipo =
            RetornaValorSQL(QStringLiteral("select tccod from tc where tctdoc = 'CH' order by "
                                           "tccod limit 1"));
        // No cheque type yet comes back as 0 (no row is never NULL): the editors stay empty.
        const bool semTipo = tipo.AsInteger() <= 0;
        EditTCCod->SetText(semTipo ? QString() : tipo.AsString());
        EditTCDes->SetText(semTipo ? QString()
                                   : RetornaValorSQL(QStringLiteral("select tcdes from tc "
                                                                    "where tccod=:0"),
                                                     tipo)
                                         .AsString());
        // The search on this side is tied to the cheque type, so neither typing nor the lookup
        // button may replace it.
        EditTCCod->SetReadOnly(true);
        bbTC->setEnabled(false);
    }
}

// Supplies the statement for a lookup raised by the editor or by its button, hence the paired
// sender tests. A tipo of 1 asks for the description of one code, 2 for the listing to choose
// from; any other value or sender leaves sql as it was.
void TFormBuscaDoc::RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    if (sender == EditParCod || sender == bbPar) {
        // The inner join is what limits partners to customers or to suppliers. No WHERE follows
        // it: the " and parcod=:0" or " and pardes like :0" added below continues the ON clause,
        // which filters in the same way for an inner join.
        const QString juncao = Cheques() ? QStringLiteral(" join cli on cliparcod = parcod")
                                         : QStringLiteral(" join forn on forparcod = parcod");
        if (tipo == 1)
            sql = QStringLiteral("select pardes,parfan from par") + juncao +
                  QStringLiteral(" and parcod=:0 ");
        else if (tipo == 2)
            sql = QStringLiteral("select parcod,pardes as Razão,parfan as Fantasia,parcnpjcpf as "
                                 "CNPJCPF from par") +
                  juncao + QStringLiteral(" and pardes like :0 order by pardes");
    } else if (sender == EditTCCod || sender == bbTC) {
        if (tipo == 1)
            sql = QStringLiteral("select tcdes from tc where tccod=:0");
        else if (tipo == 2)
            sql = SQLListagemTiposCobranca();
    }
}

void TFormBuscaDoc::tbSelecionarClick(QObject *)
{
    // Payables need a supplier, while the cheque side may be searched without naming a customer.
    // The return leaves the dialog open, so the user can fill in the code and try again.
    if (!Cheques() && EditParCod->Text().trimmed().isEmpty()) {
        MostraMensagem(QStringLiteral("Selecione um fornecedor para esse tipo de busca!"),
                       MENS_INFORMACAO);
        return;
    }
    if (Cheques())
        FormShow(); // the cheques' collection type, whatever was typed before
    TFiltroSelecao filtro;
    // The filter gathers condition text and parameter values together. The text goes into the
    // statement through SQL() and the values are set by AplicaParametros, so both must come from
    // this same object.
    filtro.Codigo(QStringLiteral("d.doctccod"), EditTCCod->Text());
    // With "Qualquer Data" checked no period condition is added, and the two date boxes have no
    // effect.
    if (!CheckQData->Checked())
        filtro.Periodo(ComboData->ItemIndex() == 0 ? QStringLiteral("d.docdlan")
                                                   : QStringLiteral("d.docdvenc"),
                       DTPIni->Date(), DTPFim->Date());
    filtro.Codigo(QStringLiteral("d.docdevparcod"), EditParCod->Text());
    filtro.Contem(QStringLiteral("d.docnum"), EditDoc->Text());
    // The cast lets this column be searched as text, as is done for docv below. The comparison is
    // therefore with the database's own text form of the number, not with the formatted value
    // shown in the grid.
    filtro.Contem(QStringLiteral("cast(d.doc_notafiscal as varchar(254))"), EditNF->Text());
    filtro.Contem(QStringLiteral("d.docnn"), EditNN->Text());
    filtro.Contem(QStringLiteral("cast(d.docv as varchar(254))"), EditValor->Text());
    // Closing first drops the previous result, together with its marks, before the statement is
    // replaced.
    documentos_->Close();
    // An index outside the list, such as -1 for no selection, falls back to the first situation,
    // which accepts all open titles. The document code at the end of the ordering gives documents
    // with equal due date and number a fixed order.
    documentos_->SQL().SetText(
        SQLDocumentosPagDoc(Cheques() ? QStringLiteral("'CRC','CRO'")
                                      : QStringLiteral("'CPF','CPO'")) +
        kSituacoesPagDoc.value(ComboSituacao->ItemIndex(), kSituacoesPagDoc.first()) +
        filtro.SQL() + QStringLiteral(" order by d.docdvenc, d.docnum, d.doccod"));
    // This has to follow SetText, because the parameters to fill are those named in the new
    // statement, and precede Open, which runs it.
    filtro.AplicaParametros(*documentos_);
    documentos_->Open();
    // Reached only when the query opened without an exception. The caller takes mrOk as the sign
    // that the list now holds new rows and that its totals must restart.
    SetModalResult(mrOk);
}

// ------------------------------------------------------------------------------------------
// TFormPagDoc

TFormPagDoc::TFormPagDoc(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormPagDoc"));
    SetCaption(QStringLiteral("Pagamento com Cheque"));
    SetKeyPreview(true);
    resize(1150, 690);
    MontaTela();
}

TFormPagDoc::~TFormPagDoc() = default;

// Builds the toolbar, the two document sides, the difference box and the event wiring. The
// constructor calls it, because FormCreate attaches lookups to these controls and FormShow clears
// them, so both need the controls to exist.
void TFormPagDoc::MontaTela()
{
    ToolBar1 = CriaBarraBotoes(this);
    tbNovo = AdicionaBotao(ToolBar1, QStringLiteral("tbNovo"), QStringLiteral("Novo"),
                           QStringLiteral("Novo"), 0);
    tbGravar = AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"),
                             QStringLiteral("Gravar"), 1);
    AdicionaBotoesSaida(ToolBar1, tbAjuda, tbSair);
    AdicionaBarraTopo(ToolBar1);
    tbNovo->OnClick = {this, [this](QObject *s) { tbNovoClick(s); }};
    tbGravar->OnClick = {this, [this](QObject *s) { tbGravarClick(s); }};
    tbAjuda->OnClick = {this, [](QObject *) { AbreAjuda(61); }};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};
    LabelTitulo = new TLabel(this);
    LabelTitulo->SetName(QStringLiteral("LabelTitulo"));
    LabelTitulo->SetCaption(QStringLiteral("PAGAMENTO COM CHEQUE DE TERCEIROS"));
    LabelTitulo->setAlignment(Qt::AlignCenter);
    AdicionaBarraTopo(LabelTitulo);

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(2, 2, 2, 2);
    // Created before the lists but placed in the layout after them, so it appears between the
    // lists and the difference box. Both marking objects share this one bar.
    Prgss = new TProgressBar(Cliente());
    Prgss->SetName(QStringLiteral("Prgss"));
    Prgss->setVisible(false);

    // One side: its title, grid, totals, "Filtros", register and grouping.
    const auto lado = [this, v](const char *titulo, const char *sufixo, TQuery *&query,
                                TUpdateSQL *&us, TDataSource *&fonte, TDBGrid *&grid,
                                TGradeBaixa *&grade, TLabel *&valor, TLabel *&pago,
                                TSpeedButton *&filtros, TEdit *&cxCod, TEdit *&cxDes,
                                TSpeedButton *&bbCx, TCheckBox *&agrupa) {
        // The suffix keeps the two sides alike while giving their objects distinct names: "Pag"
        // yields GBPag, QDocPag, DsDocPag, UsDocPag, bbSelPag and EditPagCxCod. The pointers come
        // in by reference, so the lambda assigns the form's own members.
        const QString s = QString::fromLatin1(sufixo);
        auto *grupo = new TGroupBox(QString::fromLatin1(titulo), Cliente());
        grupo->setObjectName(QStringLiteral("GB") + s);
        auto *g = new QVBoxLayout(grupo);
        const QByteArray nomeQ = ("QDoc" + s).toLatin1();
        const QByteArray nomeDs = ("DsDoc" + s).toLatin1();
        CriaListaDocumentos(this, nomeQ.constData(), nomeDs.constData(), query, fonte);
        us = new TUpdateSQL(this);
        us->setObjectName(QStringLiteral("UsDoc") + s);
        // The list joins several tables, so this statement names which columns of doc an edited
        // row stands for and finds the row by its original code. The face value docv and
        // calculated columns such as "check" and valor_pag are left out.
        us->ModifySQL().SetText(
            QStringLiteral("update doc set docsta = :docsta, docdsta = :docdsta, docfunparcod = "
                           ":docfunparcod, doctccod = :doctccod, docnum = :docnum, docbancod = "
                           ":docbancod, docag = :docag, doccc = :doccc, docdpag = :docdpag, "
                           "docdbai = :docdbai, docdescb = :docdescb, docjurosb = :docjurosb, "
                           "doc_conta_id = :doc_conta_id, doc_notafiscal = :doc_notafiscal, "
                           "doc_pagdoc_id = :doc_pagdoc_id where doccod = :OLD_doccod"));
        query->SetUpdateObject(us);
        // Gives the query a valid statement with the full set of columns before the first search.
        // The condition 1 = 0 guarantees that opening it would return no rows.
        query->SQL().SetText(SQLDocumentosPagDoc(QStringLiteral("''")) +
                             QStringLiteral(" and 1 = 0"));
        grid = new TDBGrid(grupo);
        grid->SetName(s == QStringLiteral("Pag") ? QStringLiteral("DBGrid1")
                                                 : QStringLiteral("DBGrid2"));
        grid->SetDataSource(fonte);
        AdicionaColunasBaixa(grid, ColunasPagDoc());
        g->addWidget(grid, 1);
        grade = new TGradeBaixa(grid, this, TRegraBaixa::Titulos);
        grade->SetTipoConta(s == QStringLiteral("Pag") ? QStringLiteral("PAGAR")
                                                       : QStringLiteral("RECEBER"));
        // Must name the same column that MarcadaPagDoc reads; otherwise rows marked in the grid
        // would not be found when validating and saving.
        grade->SetCampoMarcacao(QStringLiteral("check"));
        auto *rodape = new QGridLayout;
        g->addLayout(rodape);
        TLayoutFiltros l(grupo, rodape);
        filtros = new TSpeedButton(grupo);
        filtros->SetName(QStringLiteral("bbSel") + s);
        filtros->SetCaption(QStringLiteral("Filtros"));
        rodape->addWidget(filtros, 0, 0);
        // The temporary byte arrays live until the end of this statement, so their pointers are
        // good during the call but may not be kept afterwards.
        l.Codigo(0, 1, "Caixa", ("Edit" + s + "CxCod").toLatin1().constData(), cxCod,
                 ("Edit" + s + "CxDes").toLatin1().constData(), cxDes,
                 ("bb" + s + "Cx").toLatin1().constData(), bbCx);
        agrupa =
            l.Check(0, 5, ("Check" + s + "AgrupLanc").toLatin1().constData(), "Agrupa Lançamento");
        // Puts a caption in row 1 at the given column and the value label just to its right, and
        // returns only the value label. Called with columns 1 and 4 it fills columns 1-2 and 4-5,
        // and the stretch on column 6 takes the spare width.
        const auto rotulo = [grupo, rodape](const QString &nome, const QString &texto, int coluna) {
            auto *r = new TLabel(grupo);
            r->SetCaption(texto);
            rodape->addWidget(r, 1, coluna);
            auto *valorLabel = new TLabel(grupo);
            valorLabel->SetName(nome);
            valorLabel->SetCaption(QStringLiteral("0,00"));
            valorLabel->setMinimumWidth(110);
            rodape->addWidget(valorLabel, 1, coluna + 1);
            return valorLabel;
        };
        valor = rotulo(QStringLiteral("LabelDoc") + s + QStringLiteral("DocV"),
                       QStringLiteral("Valor Total:"), 1);
        pago = rotulo(QStringLiteral("LabelDoc") + s + QStringLiteral("DocValorPago"),
                      QStringLiteral("Valor Total a ser Pago:"), 4);
        rodape->setColumnStretch(6, 1);
        v->addWidget(grupo, 1);
    };
    // The order of these two calls is the order on screen: payables above, receivables below.
    lado("Documentos a Pagar", "Pag", QDocPag, UsDocPag, DsDocPag, DBGrid1, GradePag,
         LabelDocPagDocV, LabelDocPagDocValorPago, bbSelPag, EditPagCxCod, EditPagCxDes, bbPagCx,
         CheckPagAgrupLanc);
    lado("Documentos a Receber", "Rec", QDocRec, UsDocRec, DsDocRec, DBGrid2, GradeRec,
         LabelDocRecDocV, LabelDocRecDocValorPago, bbSelRec, EditRecCxCod, EditRecCxDes, bbRecCx,
         CheckRecAgrupLanc);
    v->addWidget(Prgss);
    // These dereference the query and grid pointers, so they can be created only after the two
    // calls above have assigned them. They also have to exist before the first ZeraTotais or
    // TotalPago.
    marcacaoPag_ = std::make_unique<TMarcacaoBaixa>(*QDocPag, *GradePag, Prgss);
    marcacaoRec_ = std::make_unique<TMarcacaoBaixa>(*QDocRec, *GradeRec, Prgss);

    GBDiferenca = new TGroupBox(QStringLiteral("Diferença"), Cliente());
    GBDiferenca->setObjectName(QStringLiteral("GBDiferenca"));
    auto *gd = new QGridLayout(GBDiferenca);
    TLayoutFiltros d(GBDiferenca, gd);
    Editvalor = d.Edit(0, 0, "Editvalor", "Valor");
    // The value is worked out by RecalculaDiferenca and cannot be typed. Whether this text is
    // empty also tells AtualizaBotoes and ValidaPagamento if there is a difference to deal with.
    Editvalor->SetReadOnly(true);
    d.Codigo(0, 2, "Tipo de Cobrança", "EditTCCod", EditTCCod, "EditTCDes", EditTCDes, "bbTC",
             bbTC);
    d.Codigo(1, 0, "Conta", "EditConta", EditConta, "EditContaDes", EditContaDes, "bbConta",
             bbConta);
    d.Codigo(1, 4, "Caixa", "EditDifCxCod", EditDifCxCod, "EditDifCxDes", EditDifCxDes, "bbDifCx",
             bbDifCx);
    d.Codigo(2, 0, "Centro de Custo", "EditCC_id", EditCC_id, "EditCCDes", EditCCDes, "bbCC", bbCC);
    MEditVenc = new TMaskEdit(GBDiferenca);
    MEditVenc->SetName(QStringLiteral("MEditVenc"));
    // The 1 in the second part of the mask keeps the slashes in the text, which is what the
    // "dd/MM/yyyy" parsing in tbGravarClick expects.
    MEditVenc->SetEditMask(QStringLiteral("!99/99/9999;1;_"));
    auto *rv = new TLabel(GBDiferenca);
    rv->SetCaption(QStringLiteral("Vencimento"));
    gd->addWidget(rv, 2, 4);
    gd->addWidget(MEditVenc, 2, 5);
    EditBanco = d.Edit(3, 0, "EditBanco", "Banco");
    EditAgencia = d.Edit(3, 2, "EditAgencia", "Agência");
    EditContaCorrente = d.Edit(3, 4, "EditContaCorrente", "Conta Corrente");
    EditDocCheque = d.Edit(3, 6, "EditDocCheque", "Doc/Cheque");
    v->addWidget(GBDiferenca);

    // Each handler captures its list pointer by value, so one set of methods serves both sides and
    // the list tells them apart.
    for (TQuery *lista : {QDocPag, QDocRec}) {
        TGradeBaixa *grade = lista == QDocPag ? GradePag : GradeRec;
        // Editing the paid value of a marked row passes on just the change, so the running total
        // is adjusted without walking the list again. For example, going from 100.00 to 90.00
        // should reach AjustaPago as a difference and not as the new value.
        grade->OnValorPagMarcadoAlterado = [this, lista](double diferenca) {
            Marcacao(lista).AjustaPago(diferenca);
            MostraTotais(lista);
        };
        grade->Grid()->OnDblClick = [this, lista](QObject *) { MarcaDocumento(lista); };
        grade->Grid()->OnTitleClick = [this, lista](TColumn *c) { MarcaTodosOuLocaliza(lista, c); };
        // Moving in a list re-evaluates the buttons for that list, so saving follows the list that
        // moved last.
        lista->AfterScroll = [this, lista](TDataSet &) { AtualizaBotoes(lista); };
    }
    bbSelPag->OnClick = {this, [this](QObject *s) { bbSelPagClick(s); }};
    bbSelRec->OnClick = {this, [this](QObject *s) { bbSelRecClick(s); }};
}

// Reads the setting of the session's company that decides whether payables are proposed as paid on
// their due date, then connects the code editors to their lookups. DataPagamento uses the setting.
void TFormPagDoc::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    sugVenc_ = RetornaValorSQL(QStringLiteral("select conf_sug_dtpag_venc from conf where "
                                              "confempparcod=:0"),
                               Variant(Sessao.CodigoEmpresa))
                   .AsString() == QStringLiteral("S");
    const auto lookup = [this](QObject *s, int t, QString &sql) { RetornaSQLLookup(s, t, sql); };
    TCriadorLookup::Create(EditPagCxCod, {EditPagCxDes}, bbPagCx, lookup);
    TCriadorLookup::Create(EditRecCxCod, {EditRecCxDes}, bbRecCx, lookup);
    TCriadorLookup::Create(EditDifCxCod, {EditDifCxDes}, bbDifCx, lookup);
    TCriadorLookup::Create(EditTCCod, {EditTCDes}, bbTC, lookup);
    TCriadorLookup::Create(EditConta, {EditContaDes}, bbConta, lookup);
    TCriadorLookup::Create(EditCC_id, {EditCCDes}, bbCC, lookup);
}

// LimpaTela comes last, so the form opens idle with everything locked until "Novo" is pressed.
void TFormPagDoc::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this, DsDocPag);
    IniciaFormulario(this, DsDocRec);
    LimpaTela();
}

void TFormPagDoc::FormClose(QObject *sender, TCloseAction &action)
{
    FechaFormularioDataSet(this, QDocPag);
    FechaFormularioDataSet(this, QDocRec);
    TFormBase::FormClose(sender, action);
}

// Escape works in two stages: during an operation it asks whether to give up and goes back to the
// idle screen, and from the idle screen it closes the form. Setting the key to 0 marks it as
// consumed, and the return keeps the base class from handling it as well.
void TFormPagDoc::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        key = 0;
        if (!preparado_) {
            Close();
        } else if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                                  MENS_CONFIRMACAO) == mrYes) {
            // Pending edits are cancelled before closing, so abandoning the operation leaves
            // nothing waiting to be written from either list.
            for (TQuery *lista : {QDocPag, QDocRec}) {
                lista->CancelUpdates();
                lista->Close();
            }
            LimpaTela();
        }
        return;
    }
    if (key == VK_F1) {
        key = 0;
        AbreAjuda(61);
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

// Anything other than QDocPag, a null pointer included, resolves to the receivable side, so
// callers must pass one of the form's two lists. LabelValor and LabelPago choose in the same way.
TMarcacaoBaixa &TFormPagDoc::Marcacao(TQuery *lista) const
{
    return lista == QDocPag ? *marcacaoPag_ : *marcacaoRec_;
}

TLabel *TFormPagDoc::LabelValor(TQuery *lista) const
{
    return lista == QDocPag ? LabelDocPagDocV : LabelDocRecDocV;
}

TLabel *TFormPagDoc::LabelPago(TQuery *lista) const
{
    return lista == QDocPag ? LabelDocPagDocValorPago : LabelDocRecDocValorPago;
}

// Returns the running total kept by the marking object, without reading the rows, so every change
// to a marked row's paid value must be reported to that object.
double TFormPagDoc::TotalPago(TQuery *lista) const
{
    return Marcacao(lista).Pago();
}

// Switches between the idle screen and an operation in progress. "Novo" is available exactly when
// the rest is not, so a second operation cannot start over an open one.
void TFormPagDoc::Habilita(bool preparado)
{
    preparado_ = preparado;
    const TColor cor = preparado ? clWindow : clBtnFace;
    for (TEdit *e : {EditPagCxCod, EditRecCxCod, EditDifCxCod, EditTCCod, EditConta, EditCC_id}) {
        e->setEnabled(preparado);
        e->SetColor(cor);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{bbPagCx, bbRecCx, bbDifCx, bbTC, bbConta,
                                                       bbCC, bbSelPag, bbSelRec, CheckPagAgrupLanc,
                                                       CheckRecAgrupLanc, DBGrid1, DBGrid2})
        w->setEnabled(preparado);
    // Saving and the difference box start disabled in both states, because they depend on the
    // lists having rows. AtualizaBotoes enables them later, and it does nothing while preparado_
    // is false.
    tbGravar->setEnabled(false);
    GBDiferenca->setEnabled(false);
    tbNovo->setEnabled(!preparado);
}

// Returns the screen to idle. Habilita(false) must stay last: ZeraTotais ends in AtualizaBotoes,
// which may still enable controls while preparado_ is true.
void TFormPagDoc::LimpaTela()
{
    // findChildren searches all levels, so this reaches the editors inside the group boxes of both
    // sides and of the difference.
    for (TEdit *e : Cliente()->findChildren<TEdit *>())
        e->Clear();
    MEditVenc->SetText(QString());
    // After the first pass the other side still has its old total, so a difference may exist for a
    // moment. With both sides at zero, the second pass clears it.
    for (TQuery *lista : {QDocPag, QDocRec})
        ZeraTotais(lista);
    CheckPagAgrupLanc->SetChecked(false);
    CheckRecAgrupLanc->SetChecked(false);
    tipoDiferenca_.clear();
    valorDiferenca_ = 0;
    Habilita(false);
}

void TFormPagDoc::tbNovoClick(QObject *)
{
    Habilita(true);
    // Proposes the server's current date as the due date of the difference document; the user may
    // type over it.
    MEditVenc->SetText(DataHoraServidor().date().toString(QStringLiteral("dd/MM/yyyy")));
}

// Used when the marks behind the totals are gone, after a new search or a screen reset.
// Recalculating at the end keeps the difference in step with the zeroed side.
void TFormPagDoc::ZeraTotais(TQuery *lista)
{
    Marcacao(lista).Zera();
    LabelValor(lista)->SetCaption(QStringLiteral("0,00"));
    LabelPago(lista)->SetCaption(QStringLiteral("0,00"));
    RecalculaDiferenca();
}

void TFormPagDoc::MostraTotais(TQuery *lista)
{
    LabelValor(lista)->SetCaption(FormataPagDoc(Marcacao(lista).Valor()));
    LabelPago(lista)->SetCaption(FormataPagDoc(Marcacao(lista).Pago()));
    RecalculaDiferenca();
}

// Opens the search for one side and, on success, prepares the list for marking. If the dialog is
// cancelled, the rows, marks and totals stay as they were, because the search touches the query
// only in its select button.
void TFormPagDoc::AbreBuscaDocumentos(TQuery *lista)
{
    auto busca = std::make_unique<TFormBuscaDoc>(
        this, lista, lista == QDocPag ? QStringLiteral("FORNECEDOR") : QStringLiteral("CLIENTE"));
    busca->move(225, lista == QDocPag ? 400 : 150);
    if (busca->ShowModal() != mrOk)
        return;
    // The title's "X" is the memory of the mark-all switch. The new rows come unmarked, so it goes
    // back to blank; otherwise the first click on the title would unmark instead of mark.
    if (TColumn *marca = (lista == QDocPag ? DBGrid1 : DBGrid2)->Columns().Items(0))
        marca->Title().SetCaption(QStringLiteral(" "));
    ZeraTotais(lista);
    ConfiguraGradeDocumentos(lista);
}

// Runs after each successful search, because the display formats are set on the fields of the
// result just opened.
void TFormPagDoc::ConfiguraGradeDocumentos(TQuery *lista)
{
    TGradeBaixa &grade = lista == QDocPag ? *GradePag : *GradeRec;
    PreparaGradeBaixa(grade, ColunasPagDoc());
    for (const char *campo : {"docv", "docdescb", "docjurosb", "valor_pag"})
        lista->FieldByName(QString::fromLatin1(campo)).SetDisplayFormat(QStringLiteral("#,##0.00"));
    lista->First();
    grade.Grid()->SetSelectedIndex(0);
    // Called explicitly so that the buttons reflect the new rows even if moving to the first row
    // raised no scroll event.
    AtualizaBotoes(lista);
}

// Depends on the list's current row, so the cursor must be on the document being marked. With the
// company setting on, a payable due on 10 March gets 10 March at midnight; receivables, and
// payables with the setting off, get the server's current day.
QDateTime TFormPagDoc::DataPagamento(TQuery *lista) const
{
    const QDate dia = lista == QDocPag && sugVenc_
                          ? lista->FieldByName(QStringLiteral("docdvenc")).AsDateTime().date()
                          : DataHoraServidor().date();
    return QDateTime(dia, QTime(0, 0));
}

void TFormPagDoc::MarcaDocumento(TQuery *lista)
{
    if (!lista->Active() || lista->IsEmpty())
        return;
    // The totals are redrawn only when the toggle reports success; a refused toggle leaves the
    // labels unchanged.
    if (Marcacao(lista).AlternaLinha(DataPagamento(lista)))
        MostraTotais(lista);
}

// The title of the marking column marks or unmarks the whole list, alternating with each click.
// Any other title searches for a document by that column.
void TFormPagDoc::MarcaTodosOuLocaliza(TQuery *lista, TColumn *coluna)
{
    if (!coluna || !lista->Active() || lista->IsEmpty())
        return;
    if (coluna->FieldName() != QStringLiteral("check")) {
        LocalizaPorColuna(coluna, QStringLiteral("Busca de Documentos"),
                          QStringLiteral("Documento não encontrado."));
        RecalculaDiferenca();
        return;
    }
    // Only the rows marked take a payment date; unmarked ones are left without one.
    const bool marcar = coluna->Title().Caption() != QStringLiteral("X");
    coluna->Title().SetCaption(marcar ? QStringLiteral("X") : QStringLiteral(" "));
    try {
        // The date is passed as a function and not as a value, because it can differ from row to
        // row when due dates are proposed.
        Marcacao(lista).MarcaTodas(marcar, [this, lista] { return DataPagamento(lista); });
    } catch (...) {
        // Rows handled before the failure may already count in the totals, so the labels are
        // brought up to date before the exception goes on to the caller.
        MostraTotais(lista);
        throw;
    }
    lista->First();
    MostraTotais(lista);
}

void TFormPagDoc::RecalculaDiferenca()
{
    const qint64 pagar = CentavosPagDoc(TotalPago(QDocPag));
    const qint64 receber = CentavosPagDoc(TotalPago(QDocRec));
    if (pagar > receber) {
        GBDiferenca->SetCaption(QStringLiteral("Diferença - Novo Documento a Pagar"));
        valorDiferenca_ = double(pagar - receber) / 100;
        tipoDiferenca_ = QStringLiteral("CPF");
    } else if (pagar < receber) {
        GBDiferenca->SetCaption(QStringLiteral("Diferença - Novo Documento a Receber"));
        valorDiferenca_ = double(receber - pagar) / 100;
        tipoDiferenca_ = QStringLiteral("CRO");
    } else {
        valorDiferenca_ = 0;
        tipoDiferenca_.clear();
    }
    // The value is shown only when both lists have rows, so while one side is still to be searched
    // the difference counts as absent. The text has to be set before AtualizaBotoes, which reads
    // it to enable the box.
    const bool comLinhas =
        QDocPag->Active() && !QDocPag->IsEmpty() && QDocRec->Active() && !QDocRec->IsEmpty();
    Editvalor->SetText(!tipoDiferenca_.isEmpty() && comLinhas
                           ? FormatFloat(QStringLiteral("#,##0.00"), valorDiferenca_)
                           : QString());
    // The null list leaves the state of the save button alone; just the difference box and the
    // grids are re-evaluated.
    AtualizaBotoes(nullptr);
}

void TFormPagDoc::AtualizaBotoes(TQuery *lista)
{
    if (!preparado_)
        return;
    const auto temLinhas = [](TQuery *q) { return q->Active() && !q->IsEmpty(); };
    // Rows in the given list are enough to enable saving. The requirement of a paid amount on both
    // sides is checked later, in ValidaPagamento.
    if (lista)
        tbGravar->setEnabled(temLinhas(lista));
    GBDiferenca->setEnabled(temLinhas(QDocPag) && temLinhas(QDocRec) &&
                            !Editvalor->Text().isEmpty());
    DBGrid1->setEnabled(temLinhas(QDocPag));
    DBGrid2->setEnabled(temLinhas(QDocRec));
}

void TFormPagDoc::RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    // Picks between the statement for one code and the listing, by the same tipo values as in the
    // search dialog; any other value leaves sql unchanged.
    const auto par = [tipo, &sql](const QString &codigo, const QString &listagem) {
        if (tipo == 1)
            sql = codigo;
        else if (tipo == 2)
            sql = listagem;
    };
    if (sender == EditPagCxCod || sender == bbPagCx || sender == EditRecCxCod ||
        sender == bbRecCx || sender == EditDifCxCod || sender == bbDifCx) {
        par(QStringLiteral("select cxdes from cx where cxcod=:0"),
            QStringLiteral("select cxcod,cxdes from cx where cxdes like :0 order by cxdes"));
    } else if (sender == EditTCCod || sender == bbTC) {
        par(QStringLiteral("select tcdes from tc where tccod=:0"), SQLListagemTiposCobranca());
    } else if (sender == EditCC_id || sender == bbCC) {
        // Both statements are limited to the deepest level configured for the session, so a cost
        // centre of a higher level is neither listed nor found by its code. The listing filters on
        // the code, not on the description.
        const QString nivel = QString::number(Sessao.NivelMaximoCentroCusto);
        par(QStringLiteral("Select cc_descricao from centro_custo where cc_id = :0 and cc_nivel "
                           "= ") +
                nivel,
            QStringLiteral("Select cc_id as Código,cc_descricao as Descrição from centro_custo "
                           "where cast(cc_id as varchar(254)) Like :0 and cc_nivel = ") +
                nivel + QStringLiteral(" order by cc_descricao"));
    } else if (sender == EditConta || sender == bbConta) {
        // The accounts offered follow the current difference: receivable accounts for a CRO,
        // payable ones otherwise, including when there is no difference. The condition is built at
        // each request, so it reflects the totals at that moment.
        const QString condicao = CondicaoTiposContaGrade(tipoDiferenca_ == QStringLiteral("CRO")
                                                             ? QStringLiteral("RECEBER")
                                                             : QStringLiteral("PAGAR"));
        par(QStringLiteral("Select distinct conta_descricao from conta where conta_id = :0 and "
                           "conta_status<>'I' ") +
                condicao,
            QStringLiteral("Select distinct conta_id as Código,conta_descricao as Descrição, "
                           "gc_descricao as grupo from conta join grupo_conta on conta_gc_id = "
                           "gc_id where cast(conta_id as varchar(10)) Like :0 and "
                           "conta_status<>'I' ") +
                condicao + QStringLiteral(" order by conta_id"));
    }
}

// Checks the marked rows of one side, then the cash register, and last asks for confirmation of
// the grouping. The first refusal ends it, and a refused row remains the current one in the list.
bool TFormPagDoc::ValidaDocumentosSelecionados(TQuery *lista, TEdit *caixa, bool agrupa,
                                               const QDateTime &momento)
{
    const auto descricaoTipo = [](const Variant &tipo) {
        return RetornaValorSQL(QStringLiteral("select tcdes from tc where tccod =:0"), tipo)
            .AsString();
    };
    // Besides flagging the first row, which sets the reference type and number for grouping, this
    // tells after the walk whether any marked row was found.
    bool primeiro = true;
    Variant tipoReferencia;
    QString numeroReferencia;
    bool ok = true;
    // A share above 10 % of the face value asks; a face value of 0 asks nothing.
    const auto excede = [](TDataSet &d, const char *campo) {
        // The limit itself passes: on a face value of 200.00, a discount of 20.00 is exactly 10 %
        // and raises no question, while 21.00 is 10.5 % and does.
        const double face = ValorPagDoc(d, "docv");
        return face > 0 && ValorPagDoc(d, campo) * 100 / face > 10;
    };
    const auto pergunta = [](TDataSet &d, const QString &oQue) {
        return MostraMensagem(
                   QStringLiteral("Valor de ") + oQue + QStringLiteral(" informado no documento ") +
                       d.FieldByName(QStringLiteral("doccod")).AsString() + QStringLiteral(" - ") +
                       d.FieldByName(QStringLiteral("pardes")).AsString() +
                       QStringLiteral(" excede a 10%. Deseja continuar?"),
                   MENS_CONFIRMACAO) == mrYes;
    };
    PercorreMarcadasPagDoc(lista, [&](TDataSet &d) {
        const Variant tipo = d.FieldByName(QStringLiteral("doctccod")).Value();
        const QString numero = d.FieldByName(QStringLiteral("docnum")).AsString();
        if (primeiro) {
            tipoReferencia = tipo;
            numeroReferencia = numero;
            primeiro = false;
        }
        // Each row starts as refused and is accepted only at the end of the lambda, so any early
        // return leaves the result false without having to set it.
        ok = false;
        if (excede(d, "docdescb") && !pergunta(d, QStringLiteral("descontos")))
            return false;
        // Grouping puts the documents into one cash movement, so they must share the collection
        // type of the first marked row. For the kinds BO and CH the document number must match
        // too: numbers 101 and 102 are refused together. Statuses AN and CS are refused even on
        // the first row, and only the first broken rule of a row is reported.
        if (agrupa) {
            const QString status = d.FieldByName(QStringLiteral("docsta")).AsString().trimmed();
            QString erro;
            if (status == QStringLiteral("AN"))
                erro = QStringLiteral("O agrupamento não deve possuir título antecipado.");
            else if (status == QStringLiteral("CS"))
                erro = QStringLiteral("O agrupamento não deve possuir título em custódia.");
            else if (tipo.AsString() != tipoReferencia.AsString())
                erro = QStringLiteral("Para se Agrupar o lançamento os documentos selecionados "
                                      "devem ser do mesmo Tipo de Cobrança.") +
                       QStringLiteral("\r\n") + descricaoTipo(tipoReferencia) +
                       QStringLiteral("\r\n") + descricaoTipo(tipo);
            else if (const QString cob = d.FieldByName(QStringLiteral("cob")).AsString().trimmed();
                     (cob == QStringLiteral("BO") || cob == QStringLiteral("CH")) &&
                     numero != numeroReferencia)
                erro = QStringLiteral("Para se Agrupar o lançamento o número do documento deve ser "
                                      "igual para todos os documentos selecionados");
            if (!erro.isEmpty()) {
                MostraMensagem(erro, MENS_ADVERTENCIA);
                return false;
            }
        }
        if (excede(d, "docjurosb") && !pergunta(d, QStringLiteral("juros")))
            return false;
        // Marking proposes a payment date, but the column can be edited, so it may be empty by the
        // time of saving.
        if (d.FieldByName(QStringLiteral("docdpag")).IsNull()) {
            MostraMensagem(QStringLiteral("Informe a data de pagamento do documento ") + numero +
                               u'.',
                           MENS_INFORMACAO);
            return false;
        }
        ok = true;
        return true;
    });
    // Two outcomes end here: a refused row returns false, and a list without marked rows returns
    // true, skipping the register check and the grouping question.
    if (!ok || primeiro)
        return ok;
    if (!ValidaDataLancamentoCaixaEdit(caixa, momento))
        return false;
    // Asked only after everything else has passed, so the user is not asked to confirm a grouping
    // that would then be refused.
    return !agrupa || MostraMensagem(QStringLiteral("Tem certeza que deseja Agrupar os "
                                                    "Lançamentos selecionados em um mesmo "
                                                    "Movimento de caixa?"),
                                     MENS_CONFIRMACAO) == mrYes;
}

// The checks run in the order of the screen and stop at the first failure, so the user gets one
// message at a time. The same moment is handed to all the register checks.
bool TFormPagDoc::ValidaPagamento(const QDateTime &momento)
{
    // Testing the paid total in cents covers both an empty selection and marked rows whose paid
    // values add up to nothing.
    if (CentavosPagDoc(TotalPago(QDocPag)) <= 0) {
        MostraMensagem(QStringLiteral("Selecione ao menos um documento a Pagar."), MENS_INFORMACAO);
        return false;
    }
    if (!ValidaDocumentosSelecionados(QDocPag, EditPagCxCod, CheckPagAgrupLanc->Checked(), momento))
        return false;
    if (CentavosPagDoc(TotalPago(QDocRec)) <= 0) {
        MostraMensagem(QStringLiteral("Selecione ao menos um documento a Receber."),
                       MENS_INFORMACAO);
        return false;
    }
    if (!ValidaDocumentosSelecionados(QDocRec, EditRecCxCod, CheckRecAgrupLanc->Checked(), momento))
        return false;
    // An empty value means that there is no difference to record, so its fields need no checking.
    if (Editvalor->Text().isEmpty())
        return true;
    // Of the difference fields, just these three are mandatory here, reported in this order. Due
    // date, bank, branch, current account and cheque number may stay empty.
    for (const auto &[edit, texto] : {
             std::pair{EditTCCod, "Selecione o Tipo de Cobrança para o documento de diferença que "
                                  "será lançado."},
             std::pair{EditConta, "Selecione a Conta para o documento de diferença que será "
                                  "lançado."},
             std::pair{EditCC_id, "Selecione um Centro de Custo para o documento de diferença que "
                                  "será lançado."},
         }) {
        if (edit->Text().trimmed().isEmpty()) {
            MostraMensagem(QString::fromUtf8(texto), MENS_INFORMACAO);
            return false;
        }
    }
    // The register of the difference is checked only for collection types whose tcbaidoc is 'S';
    // for the others it may be left blank.
    if (RetornaValorSQL(QStringLiteral("Select tcbaidoc from tc where tccod = :0"),
                        Variant(EditTCCod->Text().trimmed().toInt()))
            .AsString() == QStringLiteral("S"))
        return ValidaDataLancamentoCaixaEdit(EditDifCxCod, momento);
    return true;
}

// Validates, gathers both sides and the difference into one payment, and hands it to the service.
// If either list has not been opened yet, it returns without a message.
void TFormPagDoc::tbGravarClick(QObject *)
{
    for (TQuery *lista : {QDocPag, QDocRec})
        if (!lista->Active())
            return;
    // The server's time is read once, so the register checks of both sides and of the difference
    // refer to the same instant.
    const QDateTime momento = DataHoraServidor();
    if (!ValidaPagamento(momento))
        return;
    TServicoPagDoc::TPagamento p;
    // Visits the marked rows from the first, so the documents reach the service in grid order. The
    // lambda returns true to keep the walk going; returning false would drop the remaining rows.
    const auto coleta = [](TQuery *lista, TServicoPagDoc::TLado &lado) {
        PercorreMarcadasPagDoc(lista, [&lado](TDataSet &d) {
            lado.Documentos << TServicoPagDoc::DocumentoDaLinha(d);
            return true;
        });
    };
    coleta(QDocPag, p.Pagar);
    coleta(QDocRec, p.Receber);
    // toInt gives 0 for blank or non-numeric text, so 0 is how an unfilled register reaches the
    // service, here as well as for the receivable side and the difference.
    p.Pagar.Caixa = EditPagCxCod->Text().trimmed().toInt();
    p.Pagar.Agrupa = CheckPagAgrupLanc->Checked();
    p.Receber.Caixa = EditRecCxCod->Text().trimmed().toInt();
    p.Receber.Agrupa = CheckRecAgrupLanc->Checked();
    // Blank text becomes Null instead of 0, which keeps "not informed" distinct from a code.
    const auto codigo = [](TEdit *e) {
        const QString t = e->Text().trimmed();
        return t.isEmpty() ? Variant::Null() : Variant(t.toInt());
    };
    // These fields are filled whether or not there is a difference. Neither its value nor its kind
    // is handed over here, just what the user typed for it.
    p.Diferenca.TipoCobranca = codigo(EditTCCod);
    p.Diferenca.Conta = codigo(EditConta);
    p.Diferenca.CentroCusto = codigo(EditCC_id);
    p.Diferenca.Caixa = EditDifCxCod->Text().trimmed().toInt();
    // An incomplete or impossible date, such as 31/02/2024, parses as invalid and is sent as Null,
    // not as an error.
    const QDate vencimento = QDate::fromString(MEditVenc->Text(), QStringLiteral("dd/MM/yyyy"));
    p.Diferenca.Vencimento =
        vencimento.isValid() ? Variant(QDateTime(vencimento, QTime(0, 0))) : Variant::Null();
    p.Diferenca.Numero = EditDocCheque->Text();
    p.Diferenca.Agencia = EditAgencia->Text();
    p.Diferenca.ContaCorrente = EditContaCorrente->Text();
    p.Diferenca.Banco = EditBanco->Text().trimmed().toInt();
    // A refusal writes nothing and reaches the application's handler; the marks stay.
    TServicoPagDoc::GravaPagamento(p);
    // The service has already recorded the payment, so the edits still held in the lists are
    // thrown away and not written a second time. Both lists are closed before the reset, and a new
    // operation starts again from "Novo".
    for (TQuery *lista : {QDocPag, QDocRec}) {
        lista->CancelUpdates();
        lista->Close();
    }
    LimpaTela();
}
