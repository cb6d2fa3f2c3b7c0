/*
 * Replaces a set of open documents with new ones. The upper list is filled by tbSelecionarClick
 * and ticked by the user; the lower grid holds the new rows, which start from the list's current
 * ticked row and the amounts still to be covered. Running totals of both sides feed the status
 * bars, and their differences show what is left. Nothing of this is stored until tbGravarClick
 * passes both datasets to TServicoRenegociacao, which checks and writes them. Document types,
 * refused statuses, titles and rules come from functions such as TiposDocumento and Regras, so the
 * flow here is the same for each kind of account.
 */
#include "finance/receivables/FormRenDoc.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/listings/BuscaCodigo.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/system/Ajuda.h"
#include "core/text/Texto.h"
#include "core/validation/ValidacaoCaixa.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/FormBaiRC.h"
#include "finance/receivables/GradeBaixa.h"
#include "finance/receivables/MontagemBaixa.h"
#include "finance/receivables/PrivilegioEspecial.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "sales/NumeroCheque.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <functional>

namespace {

// Marks a walk over the list, during which its scroll handler does nothing.
struct TPercorrendo
{
    // Refers to the form's own flag, so the guard must not outlive the form; it is meant as a
    // local variable around the walk.
    bool &ativo;
    // The earlier value is put back instead of false, so a walk started inside another one doesn't
    // switch the scroll handler on too soon. The destructor does this on an exception as well.
    bool anterior;
    explicit TPercorrendo(bool &a) : ativo(a), anterior(a) { ativo = true; }
    ~TPercorrendo() { ativo = anterior; }
};

const QString FormatoValor = QStringLiteral("##,#00.00");
const QString FormatoQtde = QStringLiteral("##,#00");
const QString FormatoDiferenca = QStringLiteral("##,#0.00");

// The columns of the list, with their captions ("check" first, blank).
const QList<QPair<const char *, const char *>> &ColunasLista()
{
    // The names must match the columns of SQLSelecao. "check" has to stay first: DBGrid1DblClick
    // ticks only in column 0 and tbSelecionarClick resets the caption of column 0.
    static const QList<QPair<const char *, const char *>> colunas{
        {"check", " "},
        {"docdvenc", "D.Venc"},
        {"docparc", "Parcela"},
        {"pardes", "Parceiro"},
        {"doctccod", "Cod.Cob"},
        {"tcdes", "Cobrança"},
        {"doctipo", "Tipo"},
        {"docsta", "Sta"},
        {"docv", "Valor"},
        {"docdesc", "Desc"},
        {"docjuros", "Juros"},
        {"doc_notafiscal", "N.Fiscal"},
        {"docnum", "Doc/Cheque"},
        {"docbancod", "Cod.Banco"},
        {"docag", "Agência"},
        {"doccc", "C.Corr"},
        {"doc_d_competencia", "D.Compet"},
        {"doc_conta_id", "Cod.Conta"},
        {"conta_descricao", "Des.Conta"},
        {"doc_cc_id", "Centro de Custo"},
        {"cc_descricao", ""},
        {"docnn", "N.Número"},
        {"docdemi", "Dt. Emi"},
        {"doc_arq_remessa", "Arq.Remessa"},
        {"doccod", "Cod.Lanc"},
        {"docdescb", "Desc.B"},
        {"docjurosb", "Juros.B"},
        {"doc_cart_codigo", "Carteira"},
        {"docobs", "Observação"},
        {"docobsbol", "Obs. Boleto"},
        {"doccxmvcod", "Cod. Mox Caixa"},
    };
    return colunas;
}

// The columns of the new documents by position, with their captions.
const QList<QPair<const char *, const char *>> &ColunasNovos()
{
    // Position matters here. The Col... constants index these columns, MontaTela formats columns
    // 2, 6 and 7 by number, and CampoDescricao expects the description right after its code, as
    // with "doctccod" at 1 and "cobranca" at 2. Moving an entry means revising all of these.
    static const QList<QPair<const char *, const char *>> colunas{
        {"docdvenc", "D.Venc"},
        {"doctccod", "Cod.Cob"},
        {"cobranca", "Cobrança"},
        {"docv", "Valor"},
        {"doclanccredcli", "Lanc. Crédito"},
        {"docbaicredcli", "Bai. Crédito"},
        {"docdesc", "Desc"},
        {"docjuros", "Juros"},
        {"doc_notafiscal", "N.Fiscal"},
        {"docbancod", "Cod.Banco"},
        {"banco", "Banco"},
        {"docag", "Agência"},
        {"doccc", "C.Corr"},
        {"docnum", "Doc/Cheque"},
        {"docnn", "N.Número"},
        {"docobs", "Obs.:"},
        {"docobsbol", "Obs.Boleto"},
        {"doc_d_competencia", "Dt.Compet"},
        {"docdemi", "Dt. Emi"},
        {"doc_arq_remessa", "Arq.Remessa"},
        {"doc_conta_id", "Cod.Conta"},
        {"conta", ""},
        {"doc_cc_id", "Centro de Custo"},
        {"centro_custo", ""},
        {"doc_cart_codigo", "Carteira"},
        {"carteira", ""},
        {"docparc", "Parcela"},
        {"doccxmvcod", "Cod. Mov Caixa"},
    };
    return colunas;
}

// Asks for document code 0, the code QueryDocRenNewRecord gives to rows not yet stored. The query
// thus supplies the columns for an editable grid, while its rows come from the user.
const char *const SQLNovos =
    "select d.docempparcod, d.doccod, d.doctipo, d.docsta, d.docdvenc, d.docv, d.docdesc, "
    "d.docjuros, d.doctccod, d.docnum, d.docbancod, d.docag, d.doccc, d.docdlan, d.docdevparcod, "
    "d.docdpag, d.docdbai, d.docdsta, d.docdvenco, d.docfunparcod, d.docrcaparcod, d.docnn, "
    "d.docdescb, d.docjurosb, d.doc_cart_codigo, d.doc_d_competencia, d.doc_notafiscal, "
    "d.doc_conta_id, d.doc_cc_id, d.doc_arq_remessa, d.docobsbol, d.doccxmvcod, "
    "d.doclanccredcli, d.docbaicredcli, d.docobs, d.docdemi, d.docparc, d.docdonocxcod, "
    "d.docdonousuparcod, d.docdonodt, d.doccarcod, cli.clipz, d.docrenparcod from doc d left join "
    "cli on cli.cliparcod = d.docdevparcod where d.doccod = 0";

// The description columns of the code columns, each read by its code.
struct TDescricaoNovo
{
    // The calculated field that shows the description; it is also the column name used in
    // ColunasNovos.
    const char *campo;
    // The field of the same row that holds the code to look up.
    const char *codigo;
    // Returns one description, with the code bound as :0.
    const char *sql;
};
const QList<TDescricaoNovo> &DescricoesNovos()
{
    static const QList<TDescricaoNovo> lista{
        {"cobranca", "doctccod", "select tcdes from tc where tccod=:0"},
        {"banco", "docbancod", "select bandes from ban where bancod=:0"},
        {"conta", "doc_conta_id", "select conta_descricao from conta where conta_id=:0"},
        {"centro_custo", "doc_cc_id", "select cc_descricao from centro_custo where cc_id=:0"},
        {"carteira", "doc_cart_codigo",
         "select cart_descricao from carteiras where cart_codigo=:0"},
    };
    return lista;
}

// Runs `f` on every row a grid shows (the row being edited or inserted included) without moving
// the cursor.
void PercorreLinhas(TDataSet &d, const std::function<void(TDataSet &)> &f)
{
    // A closed dataset is simply skipped, so the totals built on this function come out as zero.
    if (!d.Active())
        return;
    const int atual = d.DisplayCurrentRow();
    for (int i = 0; i < d.DisplayRowCount(); ++i) {
        // The current row is handed over through the dataset itself, so values typed but not yet
        // posted are seen. The others are read through a row scope, and a row the scope can't
        // reach is left out.
        if (i == atual) {
            f(d);
            continue;
        }
        TDataSetRowScope linha(d, i);
        if (linha.Valid())
            f(d);
    }
}

double Valor(TDataSet &d, const char *nome)
{
    return d.FieldByName(QString::fromLatin1(nome)).AsFloat();
}

// Gives an empty text when there is no grid or no selected field, so callers can compare texts
// without checking first.
QString TextoCelula(TDBGrid *grade)
{
    TField *campo = grade ? grade->SelectedField() : nullptr;
    return campo ? campo->Text() : QString();
}

// These are the columns whose code has a description beside it. They share the space-bar listing
// and the lookup on leaving the cell.
bool ColunaCodigo(int coluna)
{
    return coluna == TFormRenDoc::ColCobranca || coluna == TFormRenDoc::ColBanco ||
           coluna == TFormRenDoc::ColConta || coluna == TFormRenDoc::ColCentroCusto ||
           coluna == TFormRenDoc::ColCarteira;
}

void AdicionaPaineis(TStatusBar *barra, const QStringList &rotulos)
{
    for (const QString &r : rotulos) {
        TStatusPanel &p = barra->Panels().Add();
        p.SetText(r);
        // Labels longer than four characters get 7 pixels a character but at least 110; short
        // ones, such as the "0" of a value, get 80. "Qt Doc. selecionados" has 20 characters and
        // so gets 140, while "Crédito:" gets 110.
        p.SetWidth(r.size() > 4 ? qMax(110, int(r.size()) * 7) : 80);
    }
}

} // namespace

TFormRenDoc::TFormRenDoc(QWidget *parent) : TFormBase(parent)
{
    resize(1100, 690);
    SetKeyPreview(true);
    MontaTela();
}

TFormRenDoc::~TFormRenDoc()
{
    // The datasets go first, without their handlers: their closing events must not reach the
    // panels and grids being destroyed.
    DsDocRen->OnStateChange = nullptr;
    QueryDocRen->AfterScroll = nullptr;
    QueryDoc->AfterScroll = nullptr;
    // Both datasets are children of the form and would otherwise be deleted later, with the
    // remaining children. Deleting a QObject takes it off its parent's list, so the form doesn't
    // delete it a second time.
    delete QueryDocRen;
    delete QueryDoc;
}

// Creates each dataset before the grid that shows it, because the grid is given the data source at
// once. The save button starts disabled and is enabled when the list has documents.
void TFormRenDoc::MontaTela()
{
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetShowCaptions(true);
    ToolBar1->SetButtonWidth(70);
    ToolBar1->SetButtonHeight(36);
    tbGravar = ToolBar1->AddButton(QStringLiteral("tbGravar"), QStringLiteral("&Gravar"));
    tbSelecionar =
        ToolBar1->AddButton(QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"));
    ToolButton4 = ToolBar1->AddButton(QStringLiteral("ToolButton4"), QStringLiteral("&Baixar"));
    tbAjuda = ToolBar1->AddButton(QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = ToolBar1->AddButton(QStringLiteral("tbSair"), QStringLiteral("&Sair"));
    AdicionaBarraTopo(ToolBar1);
    tbGravar->OnClick = [this](QObject *s) { tbGravarClick(s); };
    tbSelecionar->OnClick = [this](QObject *s) { tbSelecionarClick(s); };
    ToolButton4->OnClick = [this](QObject *s) { ToolButton4Click(s); };
    tbAjuda->OnClick = [](QObject *) { AbreAjuda(61); };
    tbSair->OnClick = [this](QObject *) { Close(); };
    tbGravar->setEnabled(false);

    PanelTitulo = new TPanel(this);
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->setMinimumHeight(26);
    AdicionaBarraTopo(PanelTitulo);

    auto *coluna = new QVBoxLayout(Cliente());
    coluna->setContentsMargins(2, 2, 2, 2);

    // The shared filter box calls back with a row number to let the form add its own fields: the
    // cash register goes in row 3, and a call for another row adds the boleto note in row 4.
    MontaFiltroDocumentos(Cliente(), [this](TLayoutFiltros &l, int linha) {
        if (linha == 3)
            l.Codigo(3, 0, "Caixa", "EditCxCod", EditCxCod, "EditCxDes", EditCxDes, "bbCx", bbCx);
        else
            EditObsBoleto = l.Edit(4, 2, "EditObsBoleto", "Obs. Boleto");
    });
    coluna->addWidget(gbFiltro);

    GroupBoxDocumentos = new TGroupBox(QStringLiteral("Documentos a Renegociar"), Cliente());
    GroupBoxDocumentos->SetName(QStringLiteral("GroupBoxDocumentos"));
    auto *lista = new QVBoxLayout(GroupBoxDocumentos);
    CriaQueryDoc();
    DBGrid1 = new TDBGrid(GroupBoxDocumentos);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetDataSource(DsDoc);
    for (const auto &[campo, titulo] : ColunasLista()) {
        TColumn *c = DBGrid1->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
        if (qstrcmp(campo, "pardes") == 0)
            c->SetWidth(220);
    }
    DBGrid1->OnDblClick = [this](QObject *s) { DBGrid1DblClick(s); };
    DBGrid1->OnKeyPress = [this](QObject *s, QChar &k) { DBGrid1KeyPress(s, k); };
    DBGrid1->OnKeyDown = [this](QObject *s, int &k, TShiftState sh) { DBGrid1KeyDown(s, k, sh); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    lista->addWidget(DBGrid1, 1);
    StatusSelect = new TStatusBar(GroupBoxDocumentos);
    StatusSelect->SetName(QStringLiteral("StatusSelect"));
    AdicionaPaineis(StatusSelect,
                    {QStringLiteral("Qt Doc. selecionados"), QStringLiteral("0"),
                     QStringLiteral("Valor Tot. Doc selecionados:"), QStringLiteral("0"),
                     QStringLiteral("Desconto Total:"), QStringLiteral("0"),
                     QStringLiteral("Juros Total:"), QStringLiteral("0")});
    lista->addWidget(StatusSelect);
    coluna->addWidget(GroupBoxDocumentos, 1);

    GroupBoxNovos = new TGroupBox(QStringLiteral("Documentos"), Cliente());
    GroupBoxNovos->SetName(QStringLiteral("GroupBoxNovos"));
    auto *novos = new QVBoxLayout(GroupBoxNovos);
    LabelAjuda = new TLabel(
        QStringLiteral("Utilize as setas do teclado para navegar entre as parcelas e/ou remover "
                       "parcelas já lançadas. - Você tambem pode utilizar a tecla \"Delete\" para "
                       "remover parcelas."),
        GroupBoxNovos);
    LabelAjuda->SetName(QStringLiteral("LabelAjuda"));
    LabelAjuda->Font().SetStyle(fsBold);
    novos->addWidget(LabelAjuda);
    CriaQueryDocRen();
    DBGrid2 = new TDBGrid(GroupBoxNovos);
    DBGrid2->SetName(QStringLiteral("DBGrid2"));
    DBGrid2->SetDataSource(DsDocRen);
    for (const auto &[campo, titulo] : ColunasNovos()) {
        TColumn *c = DBGrid2->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
    }
    // Column 6 is the discount and column 7 the interest; both numbers follow the order of
    // ColunasNovos.
    DBGrid2->Columns()[6]->Font().SetStyle(fsBold);
    DBGrid2->Columns()[6]->Font().SetColor(clBlue);
    DBGrid2->Columns()[7]->Font().SetStyle(fsBold);
    DBGrid2->Columns()[7]->Font().SetColor(clRed);
    DBGrid2->Columns()[2]->SetReadOnly(true);
    DBGrid2->OnEnter = [this](QObject *s) { DBGrid2Enter(s); };
    DBGrid2->OnExit = [this](QObject *s) { DBGrid2Exit(s); };
    DBGrid2->OnKeyPress = [this](QObject *s, QChar &k) { DBGrid2KeyPress(s, k); };
    DBGrid2->OnColEnter = [this](QObject *s) { DBGrid2ColEnter(s); };
    DBGrid2->OnColExit = [this](QObject *s) { DBGrid2ColExit(s); };
    novos->addWidget(DBGrid2, 1);
    StatusLanc = new TStatusBar(GroupBoxNovos);
    StatusLanc->SetName(QStringLiteral("StatusLanc"));
    // Labels sit in the even panels and values in the odd ones. TotalizaLancados and MostraCredito
    // write to panels 1, 3, 5, 7 and 9, so a new pair in the middle would shift their targets.
    AdicionaPaineis(StatusLanc, {QStringLiteral("Qt Documentos lançados"), QStringLiteral("0"),
                                 QStringLiteral("Valor Tot. Doc lançados"), QStringLiteral("0"),
                                 QStringLiteral("Crédito:"), QStringLiteral("0"),
                                 QStringLiteral("Desconto Total:"), QStringLiteral("0"),
                                 QStringLiteral("Juros Total:"), QStringLiteral("0")});
    novos->addWidget(StatusLanc);
    coluna->addWidget(GroupBoxNovos, 1);

    StatusBar4 = new TStatusBar(Cliente());
    StatusBar4->SetName(QStringLiteral("StatusBar4"));
    AdicionaPaineis(StatusBar4, {QStringLiteral("Diferença de Qtdes.:"), QStringLiteral("0"),
                                 QStringLiteral("Diferença dos Totais:"), QStringLiteral("0"),
                                 QStringLiteral("Dif. Desc"), QStringLiteral("0"),
                                 QStringLiteral("Dif. Juros"), QStringLiteral("0")});
    coluna->addWidget(StatusBar4);
}

// `tipos` is placed right after "in" and must bring its own parentheses. `recusados` needs at
// least one status, as an empty list would leave "not in ()". The text ends inside the where
// clause and without an order, so callers can append further "and" conditions and then the order.
QString TFormRenDoc::SQLSelecao(const QString &tipos, const QStringList &recusados)
{
    QStringList lista;
    for (const QString &s : recusados)
        lista << u'\'' + s + u'\'';
    // Documents with a settlement date are left out. Collection type and partner are inner joins,
    // so a document without either doesn't appear; cost centre, account and client are left joins
    // and may be blank. The "check" column is an empty text made by the query, not a stored one.
    return QStringLiteral(
               "select cast('' as varchar(1)) as \"check\", d.doccod, d.docempparcod, d.doctipo, "
               "d.docsta, d.docdvenc, d.doctccod, tc.tcdes, d.docv, d.docdesc, d.docjuros, "
               "d.docnum, d.docbancod, d.docag, d.doccc, d.docdevparcod, d.docdlan, d.docdsta, "
               "d.docfunparcod, d.docrcaparcod, d.docnn, d.docdescb, d.docjurosb, "
               "d.doc_cart_codigo, d.doc_d_competencia, d.doc_notafiscal, d.doc_conta_id, "
               "d.doc_cc_id, cc.cc_descricao, d.doc_arq_remessa, p.pardes, "
               "conta.conta_descricao, cast(substr(d.docobs, 1, 254) as varchar(254)) as docobs, "
               "d.docobsbol, d.doccxmvcod, d.docdemi, d.docparc, d.docdonocxcod, "
               "d.docdonousuparcod, d.docdonodt, d.doccarcod, cli.clipz from doc d join tc on "
               "tc.tccod = d.doctccod join par p on p.parcod = d.docdevparcod left join "
               "centro_custo cc on cc.cc_id = d.doc_cc_id left join conta on conta.conta_id = "
               "d.doc_conta_id left join cli on cli.cliparcod = d.docdevparcod where d.doctipo "
               "in ") +
           tipos + QStringLiteral(" and d.docdbai is null and d.docsta not in (") +
           lista.join(u',') + QStringLiteral(") and d.docempparcod = :empresa");
}

void TFormRenDoc::CriaQueryDoc()
{
    QueryDoc = new TQuery(&dbvux(), this);
    QueryDoc->setObjectName(QStringLiteral("QueryDoc"));
    // With cached updates the edits made by ticking stay in the dataset's memory, although "check"
    // has no column behind it in the table.
    QueryDoc->SetCachedUpdates(true);
    // Abort cancels the insertion silently, so the list can't gain a row through its grid; new
    // documents belong to the other dataset.
    QueryDoc->BeforeInsert = [](TDataSet &) { Abort(); };
    // Skipped during walks, because MostraCredito may query the client's balance and would do so
    // for each row passed.
    QueryDoc->AfterScroll = [this](TDataSet &d) {
        if (percorrendo_)
            return;
        MostraCredito();
        tbGravar->setEnabled(d.Active() && !d.IsEmpty());
    };
    DsDoc = new TDataSource(this);
    DsDoc->setObjectName(QStringLiteral("DsDoc"));
    DsDoc->SetDataSet(QueryDoc);
}

void TFormRenDoc::CriaQueryDocRen()
{
    QueryDocRen = new TQuery(&dbvux(), this);
    QueryDocRen->setObjectName(QStringLiteral("QueryDocRen"));
    QueryDocRen->SetCachedUpdates(true);
    QueryDocRen->SQL().SetText(QString::fromLatin1(SQLNovos));
    // The number takes a whole CMC7 line as typed (ValidaNumeroCheque reads it).
    TField &numero = QueryDocRen->AddField(QStringLiteral("docnum"), ftString, 18);
    numero.SetEditLimit(34);
    // Keeps the text as typed in UltimoDocumentoDigitado, since the field itself is only 18
    // characters wide while the editor accepts 34.
    numero.OnValidate = [](TField &f) { UltimoDocumentoDigitado = f.Text(); };
    TField &vencimento = QueryDocRen->AddField(QStringLiteral("docdvenc"), ftDateTime);
    vencimento.SetEditMask(QStringLiteral("!99/99/0000;1;_"));
    vencimento.SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    vencimento.OnValidate = [this](TField &f) { QueryDocRendocdvencValidate(f); };
    for (const auto &d : DescricoesNovos())
        QueryDocRen->AddCalcField(QString::fromLatin1(d.campo), ftString, 60).SetReadOnly(true);
    // Fills the five descriptions from their codes whenever the row is calculated. A null code
    // gives an empty description without a query.
    QueryDocRen->OnCalcFields = [](TDataSet &d) {
        for (const auto &c : DescricoesNovos()) {
            const Variant codigo = d.FieldByName(QString::fromLatin1(c.codigo)).Value();
            d.FieldByName(QString::fromLatin1(c.campo))
                .SetAsString(VarIsNull(codigo)
                                 ? QString()
                                 : RetornaValorSQL(QString::fromLatin1(c.sql), codigo).AsString());
        }
    };
    QueryDocRen->BeforeInsert = [this](TDataSet &d) { QueryDocRenBeforeInsert(d); };
    QueryDocRen->OnNewRecord = [this](TDataSet &d) { QueryDocRenNewRecord(d); };
    QueryDocRen->BeforePost = [this](TDataSet &d) { QueryDocRenBeforePost(d); };
    QueryDocRen->AfterPost = [this](TDataSet &) {
        TotalizaLancados();
        AtualizaDiferencas();
    };
    QueryDocRen->AfterDelete = [this](TDataSet &) {
        TotalizaLancados();
        AtualizaDiferencas();
    };
    // Moving to another row changes the cell's text without a column change, so the reference for
    // DBGrid2ColExit is taken again here.
    QueryDocRen->AfterScroll = [this](TDataSet &) { textoCelula_ = TextoCelula(DBGrid2); };
    DsDocRen = new TDataSource(this);
    DsDocRen->setObjectName(QStringLiteral("DsDocRen"));
    DsDocRen->SetDataSet(QueryDocRen);
    // Recounts when the grid returns to browsing, which also covers a cancelled edit, where
    // neither AfterPost nor AfterDelete runs. During typing it returns early, and the totals stay
    // those of the rows before the edit.
    DsDocRen->OnStateChange = [this](QObject *) {
        if (QueryDocRen->State() != dsBrowse)
            return;
        TotalizaLancados();
        AtualizaDiferencas();
    };
}

// Field settings need an open dataset, so this does nothing on a closed one and tbSelecionarClick
// calls it after each Open. An empty caption, as that of "cc_descricao", leaves the field's label
// alone.
void TFormRenDoc::PreparaCamposDoc()
{
    if (!QueryDoc->Active())
        return;
    for (const auto &[campo, titulo] : ColunasLista())
        if (TField *f = QueryDoc->FindField(QString::fromLatin1(campo)))
            if (*titulo)
                f->SetDisplayLabel(QString::fromUtf8(titulo));
    for (const char *campo : {"docv", "docdesc", "docjuros", "docdescb", "docjurosb"})
        QueryDoc->FieldByName(QString::fromLatin1(campo))
            .SetDisplayFormat(QStringLiteral("#,##0.00"));
    QueryDoc->FieldByName(QStringLiteral("docdvenc"))
        .SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
}

// Has no check for a closed dataset and uses FieldByName, so it is called right after QueryDocRen
// is opened.
void TFormRenDoc::PreparaCamposDocRen()
{
    for (const auto &[campo, titulo] : ColunasNovos())
        if (*titulo)
            QueryDocRen->FieldByName(QString::fromLatin1(campo))
                .SetDisplayLabel(QString::fromUtf8(titulo));
    for (const char *campo : {"docv", "doclanccredcli", "docbaicredcli", "docdesc", "docjuros"})
        QueryDocRen->FieldByName(QString::fromLatin1(campo))
            .SetEditFormat(QStringLiteral("#0.00"))
            .SetDisplayFormat(QStringLiteral("#,#00.00"));
    QueryDocRen->FieldByName(QStringLiteral("docdemi"))
        .SetEditMask(QStringLiteral("!99/99/0000;1;_"))
        .SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    // These three are enforced as required fields. Due date, collection type, account and amount
    // are checked in QueryDocRenBeforePost instead, each with its own message.
    for (const char *campo : {"doc_d_competencia", "doc_cart_codigo", "doc_cc_id"})
        QueryDocRen->FieldByName(QString::fromLatin1(campo)).SetRequired(true);
}

// `tipo` 1 gives the query for the description of one code, another value the listing to choose
// from. An unhandled column gives an empty text. The calls with :: go to the free function of the
// same name, not back to this method.
QString TFormRenDoc::RetornaSQLColunaGrade(int coluna, int tipo) const
{
    switch (coluna) {
    case ColCobranca:
        return ::RetornaSQLColunaGrade(QStringLiteral("doctccod"), tipo, TipoConta());
    case ColBanco:
        return ::RetornaSQLColunaGrade(QStringLiteral("docbancod"), tipo, TipoConta());
    case ColConta:
        // Every account that is not inactive, of any kind.
        return tipo == 1 ? QStringLiteral("Select conta_descricao from conta where conta_id = :0 "
                                          "and coalesce(conta_status, 'A') <> 'I'")
                         : QStringLiteral("Select conta_id as Código,conta_descricao as "
                                          "Descrição,gc_descricao as grupo from conta left join "
                                          "grupo_conta on conta_gc_id = gc_id where "
                                          "cast(conta_id as varchar(254)) Like :0 and "
                                          "coalesce(conta_status, 'A') <> 'I' order by "
                                          "conta_descricao");
    case ColCentroCusto:
        // The company's maximum level, bound.
        return tipo == 1 ? QStringLiteral("Select distinct cc_descricao from centro_custo where "
                                          "cc_id = :0 and cc_nivel = :1")
                         : QStringLiteral("Select distinct cc_id as Código,cc_descricao as "
                                          "Descrição from centro_custo where cast(cc_id as "
                                          "varchar(254)) Like :0 and cc_nivel = :1 order by "
                                          "cc_descricao");
    case ColCarteira:
        return tipo == 1 ? QStringLiteral("select cart_descricao from carteiras where "
                                          "cart_codigo=:0")
                         : QStringLiteral("select cart_codigo,cart_descricao from carteiras "
                                          "where cart_descricao like :0 order by cart_descricao");
    default:
        return QString();
    }
}

// The cost centre queries have a second parameter, :1, for the level, which must be supplied here.
// The queries for the other columns need only :0, so the list is empty for them.
QList<Variant> TFormRenDoc::ParametrosColunaGrade(int coluna) const
{
    if (coluna == ColCentroCusto)
        return {Variant(Sessao.NivelMaximoCentroCusto)};
    return {};
}

// Relies on the description standing immediately right of its code in ColunasNovos. Returns null
// when the code is in the last column and has no neighbour.
TField *TFormRenDoc::CampoDescricao(int coluna) const
{
    const int descricao = coluna + 1;
    if (descricao >= DBGrid2->Columns().Count())
        return nullptr;
    return DBGrid2->Columns()[descricao]->Field();
}

void TFormRenDoc::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    // With "S" in the company's configuration, QueryDocRenNewRecord leaves the bank number and the
    // remittance file of new documents blank instead of copying them from the model.
    nossoNumeroVazio_ =
        RetornaValorSQL(QStringLiteral("select conf_esv_docnn from conf where confempparcod =:0 "),
                        Variant(Sessao.CodigoEmpresa))
            .AsString() == QStringLiteral("S");
    PreparaFiltroDocumentos();
    TCompCtrl::Cria(EditObsBoleto)->AceitarLetras();
    const auto sql = [](QObject *, int tipo, QString &texto) {
        texto = tipo == 1 ? QStringLiteral("select cxdes from cx where cxcod=:0")
                          : QStringLiteral("select cxcod,cxdes from cx where cxdes like :0 order "
                                           "by cxdes");
    };
    TCriadorLookup::Create(EditCxCod, {EditCxDes}, bbCx, sql);
}

// Puts the period back to today, closes the list and clears the totals. A preset made before the
// form is shown would therefore be lost; Preajusta and PreajustaParceiro have to be called after
// it.
void TFormRenDoc::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    SetCaption(TituloJanela());
    PanelTitulo->SetCaption(TituloPainel());
    const QDate hoje = DataHoraServidor().date();
    DTPVenc1->SetDate(hoje);
    DTPVenc2->SetDate(hoje);
    QueryDoc->Close();
    QueryDoc->SQL().SetText(SQLSelecao(TiposDocumento(), StatusRecusados()) + CondicaoSelecao());
    IniciaFormulario(this, DsDoc);
    PreparaCamposDoc();
    PreparaCaixaBaixa(EditCxCod, EditCxDes, bbCx, PrivSelecionarCaixaRenegociacao, false);
    ZeraTotais();
    AtualizaDiferencas();
    tbGravar->setEnabled(false);
}

// The new rows are closed before the list, since the handlers of the new rows read from the list.
void TFormRenDoc::FormClose(QObject *sender, TCloseAction &action)
{
    FechaFormularioDataSet(this, QueryDocRen);
    FechaFormularioDataSet(this, QueryDoc);
    TFormBase::FormClose(sender, action);
}

// Searches for one partner, number and day: both ends of the period get the same date. A partner
// of 0 or less leaves that filter empty. Running the selection also discards new rows already
// typed.
void TFormRenDoc::Preajusta(int parceiro, const QString &numero, const QDate &lancamento)
{
    ComboData->SetItemIndex(0);
    EditDev->SetText(parceiro > 0 ? QString::number(parceiro) : QString());
    EditNF->SetText(numero);
    DTPVenc1->SetDate(lancamento);
    DTPVenc2->SetDate(lancamento);
    tbSelecionarClick(tbSelecionar);
}

// Has no date to offer, so it ticks CheckQData instead of filling the period, and it clears the
// invoice number left by an earlier search.
void TFormRenDoc::PreajustaParceiro(int parceiro)
{
    CheckQData->SetChecked(true);
    EditDev->SetText(parceiro > 0 ? QString::number(parceiro) : QString());
    EditNF->Clear();
    tbSelecionarClick(tbSelecionar);
}

// ---- Selection and ticking -----------------------------------------------------------------

void TFormRenDoc::tbSelecionarClick(QObject *)
{
    // Columns offered to the shared filter, in the order its structure expects, with the sort
    // choices as the nested list last. Most carry the alias d. of SQLSelecao; p.pardes is the
    // partner's name. An alias changed there must change here.
    static const TColunas colunas{
        QStringLiteral("d.docdlan"),
        QStringLiteral("d.docdvenc"),
        QStringLiteral("d.docdevparcod"),
        QStringLiteral("d.doctccod"),
        QStringLiteral("d.docnum"),
        QStringLiteral("d.doc_notafiscal"),
        QStringLiteral("d.docnn"),
        QStringLiteral("round(d.docv, 2)"),
        QStringLiteral("upper(d.docobs)"),
        {QStringLiteral("cast(d.docdvenc as date)"), QStringLiteral("p.pardes"),
         QStringLiteral("d.docv"), QStringLiteral("d.doc_notafiscal"), QStringLiteral("d.docnum")},
    };
    TFiltroSelecao filtro;
    AplicaFiltroDocumentos(filtro, colunas);
    filtro.Contem(QStringLiteral("upper(d.docobsbol)"), EditObsBoleto->Text().toUpper());
    // The filter from FiltraMarcados has to go with the old result: fresh rows arrive unticked, so
    // "check = 'X'" would hide the whole new list.
    QueryDoc->Close();
    QueryDoc->SetFiltered(false);
    QueryDoc->SetFilter(QString());
    QueryDoc->SQL().SetText(SQLSelecao(TiposDocumento(), StatusRecusados()) + CondicaoSelecao() +
                            filtro.SQL() +
                            OrdemFiltroDocumentos(colunas, {QStringLiteral("d.doccod")}));
    QueryDoc->ParamByName(QStringLiteral("empresa")).SetAsInteger(Sessao.CodigoEmpresa);
    // The filter's conditions are in the SQL text as parameters, so their values can be set only
    // after the text is in place and must be set before Open.
    filtro.AplicaParametros(*QueryDoc);
    QueryDoc->Open();
    PreparaCamposDoc();
    QueryDoc->First();
    // Closing and reopening drops the rows typed for the previous selection, which were balanced
    // against documents that may no longer be listed.
    QueryDocRen->Close();
    QueryDocRen->Open();
    PreparaCamposDocRen();
    contadorParcelas_ = 0;
    ZeraTotais();
    // Comes after the reopening, because TotalizaLancados counts only while the new rows are in
    // browse state.
    TotalizaLancados();
    AtualizaDiferencas();
    // The caption doubles as the memory of "tick all" in DBGrid1TitleClick. Without the reset, the
    // first click after a search would untick instead of tick.
    if (TColumn *marca = DBGrid1->Columns().Items(0))
        marca->Title().SetCaption(QStringLiteral(" "));
    tbGravar->setEnabled(!QueryDoc->IsEmpty());
    MostraCredito();
    if (DBGrid1->CanFocus())
        DBGrid1->SetFocus();
}

bool TFormRenDoc::Marcado() const
{
    // Trimming makes the empty text from the query and the blank written by MarcaLinha both count
    // as unticked.
    return QueryDoc->FieldByName(QStringLiteral("check")).AsString().trimmed() ==
           QStringLiteral("X");
}

// Changes the tick of the current row only and leaves the totals alone; callers have to adjust
// them.
void TFormRenDoc::MarcaLinha(bool marcar)
{
    QueryDoc->Edit();
    QueryDoc->FieldByName(QStringLiteral("check"))
        .SetAsString(marcar ? QStringLiteral("X") : QStringLiteral(" "));
    QueryDoc->Post();
}

// Toggles the current document, but only from the tick column. The totals are adjusted by this
// row's amounts instead of being recounted: ticking one of 150.00 adds 150.00 to the selected
// value and unticking it takes the same away.
void TFormRenDoc::DBGrid1DblClick(QObject *)
{
    if (DBGrid1->SelectedIndex() != 0 || !QueryDoc->Active() || QueryDoc->IsEmpty())
        return;
    const bool marcar = !Marcado();
    const double sinal = marcar ? 1 : -1;
    qtdSel_ += marcar ? 1 : -1;
    valorSel_ += sinal * Valor(*QueryDoc, "docv");
    descSel_ += sinal * Valor(*QueryDoc, "docdesc");
    jurosSel_ += sinal * Valor(*QueryDoc, "docjuros");
    MarcaLinha(marcar);
    StatusSelectAtualiza();
    AtualizaDiferencas();
}

// Space acts as a double click and is then consumed, so the grid doesn't treat it as typed text.
void TFormRenDoc::DBGrid1KeyPress(QObject *sender, QChar &key)
{
    if (key == QLatin1Char(' ')) {
        key = QChar();
        DBGrid1DblClick(sender);
    }
}

// Insert creates a new document straight from the current one and moves to the lower grid. The row
// is posted at once, so it must pass the checks of QueryDocRenBeforePost without further typing.
void TFormRenDoc::DBGrid1KeyDown(QObject *, int &key, TShiftState)
{
    if (key != VK_INSERT || !tbGravar->isEnabled())
        return;
    key = 0;
    // Tells QueryDocRenNewRecord to copy company, type, collection type and number from the model
    // too. It has to be cleared on both ways out, or the next row added in the grid would be
    // filled the same way.
    insercaoPelaLista_ = true;
    try {
        QueryDocRen->Append();
        QueryDocRen->Post();
    } catch (...) {
        insercaoPelaLista_ = false;
        // A refused Post leaves the row in insertion; cancelling removes it before the exception
        // goes on.
        if (QueryDocRen->State() == dsInsert)
            QueryDocRen->Cancel();
        throw;
    }
    insercaoPelaLista_ = false;
    if (DBGrid2->CanFocus())
        DBGrid2->SetFocus();
}

// On the tick column, ticks or unticks the whole list; on another column it searches by that
// column.
void TFormRenDoc::DBGrid1TitleClick(TColumn *coluna)
{
    if (!coluna || !QueryDoc->Active())
        return;
    if (coluna->FieldName() != QStringLiteral("check")) {
        LocalizaPorColuna(coluna, QStringLiteral("Busca de Documentos"),
                          QStringLiteral("Documento não encontrado."));
        return;
    }
    const bool marcar = coluna->Title().Caption() != QStringLiteral("X");
    coluna->Title().SetCaption(marcar ? QStringLiteral("X") : QStringLiteral(" "));
    // Counted from zero, since some rows may already be ticked and adding to the old totals would
    // count them twice. With two ticked rows of 100.00 in a list of three, the click gives 3
    // documents, not 5.
    qtdSel_ = 0;
    valorSel_ = descSel_ = jurosSel_ = 0;
    QueryDoc->DisableControls();
    // Holds back the scroll handler until the method returns, including the final return to the
    // first row.
    TPercorrendo percorrendo(percorrendo_);
    try {
        for (QueryDoc->First(); !QueryDoc->Eof(); QueryDoc->Next()) {
            MarcaLinha(marcar);
            if (!marcar)
                continue;
            ++qtdSel_;
            valorSel_ += Valor(*QueryDoc, "docv");
            descSel_ += Valor(*QueryDoc, "docdesc");
            jurosSel_ += Valor(*QueryDoc, "docjuros");
        }
    } catch (...) {
        QueryDoc->First();
        QueryDoc->EnableControls();
        throw;
    }
    QueryDoc->First();
    QueryDoc->EnableControls();
    StatusSelectAtualiza();
    AtualizaDiferencas();
}

// Shows only the ticked documents, or all again. It does nothing when the list is closed or
// already in the wanted state. The cursor goes back to the same document when it is still visible,
// which matters because that row is the model for new ones.
void TFormRenDoc::FiltraMarcados(bool filtrar)
{
    if (!QueryDoc->Active() || QueryDoc->Filtered() == filtrar)
        return;
    const TBookmark marca = QueryDoc->Bookmark();
    QueryDoc->SetFilter(filtrar ? QStringLiteral("check = 'X'") : QString());
    QueryDoc->SetFiltered(filtrar);
    if (QueryDoc->BookmarkValid(marca))
        QueryDoc->GotoBookmark(marca);
}

// Runs `acao` on each ticked document with the cursor on it. `acao` must not move the cursor, as
// the loop goes on from wherever it stands. Position and display are restored even when `acao`
// throws.
void TFormRenDoc::PercorreDocumentosMarcados(const std::function<void(TDataSet &)> &acao)
{
    if (!QueryDoc->Active())
        return;
    TPercorrendo percorrendo(percorrendo_);
    const TBookmark marca = QueryDoc->Bookmark();
    QueryDoc->DisableControls();
    const auto volta = [this, &marca] {
        if (QueryDoc->BookmarkValid(marca))
            QueryDoc->GotoBookmark(marca);
        QueryDoc->EnableControls();
    };
    try {
        for (QueryDoc->First(); !QueryDoc->Eof(); QueryDoc->Next())
            if (Marcado())
                acao(*QueryDoc);
    } catch (...) {
        volta();
        throw;
    }
    volta();
}

// While the user works on the new documents, the upper list is reduced to the ones being replaced;
// leaving the grid shows the rest again.
void TFormRenDoc::DBGrid2Enter(QObject *)
{
    FiltraMarcados(true);
}

void TFormRenDoc::DBGrid2Exit(QObject *)
{
    FiltraMarcados(false);
}

// ---- Totals ------------------------------------------------------------------------------

void TFormRenDoc::ZeraTotais()
{
    qtdSel_ = 0;
    valorSel_ = descSel_ = jurosSel_ = 0;
    StatusSelectAtualiza();
}

void TFormRenDoc::StatusSelectAtualiza()
{
    StatusSelect->Panels()[1].SetText(FormatFloat(FormatoQtde, qtdSel_));
    StatusSelect->Panels()[3].SetText(FormatFloat(FormatoValor, valorSel_));
    StatusSelect->Panels()[5].SetText(FormatFloat(FormatoValor, descSel_));
    StatusSelect->Panels()[7].SetText(FormatFloat(FormatoValor, jurosSel_));
}

// Recounts the new rows from zero. Outside browse state the count stays at zero, so callers run it
// after a post, a delete or a return to browsing, not in the middle of an edit.
void TFormRenDoc::TotalizaLancados()
{
    qtdLanc_ = 0;
    valorLanc_ = descLanc_ = jurosLanc_ = 0;
    if (QueryDocRen->Active() && QueryDocRen->State() == dsBrowse)
        PercorreLinhas(*QueryDocRen, [this](TDataSet &d) {
            ++qtdLanc_;
            // Credit launched is taken off the document's value and credit used is added. A
            // document of 100.00 with 10.00 launched and 30.00 used counts as 120.00 towards the
            // selected total.
            valorLanc_ += Valor(d, "docv") - Valor(d, "doclanccredcli") + Valor(d, "docbaicredcli");
            descLanc_ += Valor(d, "docdesc");
            jurosLanc_ += Valor(d, "docjuros");
        });
    StatusLanc->Panels()[1].SetText(FormatFloat(FormatoQtde, qtdLanc_));
    StatusLanc->Panels()[3].SetText(FormatFloat(FormatoValor, valorLanc_));
    StatusLanc->Panels()[7].SetText(FormatFloat(FormatoValor, descLanc_));
    StatusLanc->Panels()[9].SetText(FormatFloat(FormatoValor, jurosLanc_));
    MostraCredito();
}

// Selected minus new, for count, value, discount and interest. A positive value is still to be
// covered by new documents, a negative one exceeds the selection.
void TFormRenDoc::AtualizaDiferencas()
{
    StatusBar4->Panels()[1].SetText(FormatFloat(FormatoQtde, qtdSel_ - qtdLanc_));
    StatusBar4->Panels()[3].SetText(FormatFloat(FormatoDiferenca, valorSel_ - valorLanc_));
    StatusBar4->Panels()[5].SetText(FormatFloat(FormatoDiferenca, descSel_ - descLanc_));
    StatusBar4->Panels()[7].SetText(FormatFloat(FormatoDiferenca, jurosSel_ - jurosLanc_));
}

// Includes the row being edited, so the credit check sees an amount before it is posted.
double TFormRenDoc::TotalCreditoUsado()
{
    double total = 0;
    PercorreLinhas(*QueryDocRen, [&total](TDataSet &d) { total += Valor(d, "docbaicredcli"); });
    return total;
}

// Each row overwrites the result, so the last one decides; without rows it is 0, which callers
// take as no client.
int TFormRenDoc::ParceiroUltimaLinha()
{
    int parceiro = 0;
    PercorreLinhas(*QueryDocRen, [&parceiro](TDataSet &d) {
        parceiro = d.FieldByName(QStringLiteral("docdevparcod")).AsInteger();
    });
    return parceiro;
}

// The client's balance minus the credit used in the new rows: a balance of 500.00 with 120.00 and
// 80.00 used leaves 300.00. Without a partner the balance counts as 0 and no query runs.
double TFormRenDoc::CreditoDisponivel()
{
    if (!QueryDocRen->Active())
        return 0;
    const int parceiro = ParceiroUltimaLinha();
    const double saldo =
        parceiro > 0 ? RetornaValorSQL(QStringLiteral("select clicred from cli where cliparcod = "
                                                      ":0"),
                                       Variant(parceiro))
                           .AsFloat()
                     : 0;
    return saldo - TotalCreditoUsado();
}

void TFormRenDoc::MostraCredito()
{
    StatusLanc->Panels()[5].SetText(FormatFloat(FormatoValor, CreditoDisponivel()));
}

bool TFormRenDoc::VerificaCredito()
{
    const int parceiro = ParceiroUltimaLinha();
    const double saldo =
        parceiro > 0 ? RetornaValorSQL(QStringLiteral("select clicred from cli where cliparcod = "
                                                      ":0"),
                                       Variant(parceiro))
                           .AsFloat()
                     : 0;
    // Compared in whole cents, so rounding noise in the floating-point sums doesn't refuse an
    // exact use: 100.001 against 100.00 is 10000 on both sides and passes.
    if (qRound64(TotalCreditoUsado() * 100) > qRound64(saldo * 100)) {
        MostraMensagem(QStringLiteral("Crédito insuficiente para esse cliente. "),
                       MENS_ADVERTENCIA);
        // The cell just typed is cleared, so the refused amount doesn't stay in the row.
        if (TField *campo = DBGrid2->SelectedField())
            campo->Clear();
        CodigoLookupAtual = QStringLiteral("0");
        textoCelula_ = QStringLiteral("0");
        return false;
    }
    MostraCredito();
    return true;
}

// ---- New documents -----------------------------------------------------------------------

void TFormRenDoc::QueryDocRenBeforeInsert(TDataSet &)
{
    // Runs before the row exists. Removing the filter keeps the list on its current document,
    // which QueryDocRenNewRecord then reads as the model.
    PreparaNovaLinha();
    FiltraMarcados(false);
}

void TFormRenDoc::QueryDocRenNewRecord(TDataSet &d)
{
    // The document under the list's cursor serves as the model for partner, account and dates, so
    // it must be one of the ticked ones. Abort withdraws the new row after the message.
    if (!QueryDoc->Active() || QueryDoc->IsEmpty() || !Marcado()) {
        MostraMensagem(QStringLiteral("Indique o Parceiro padrão para a renegociação posicionando "
                                      "o cursor no registro desejado no Grid Documentos a "
                                      "Renegociar."),
                       MENS_INFORMACAO);
        Abort();
    }
    // Taken only after the model has been accepted, so a refused row doesn't ask for an
    // instalment.
    const QString parcela = ProximaParcela();
    const auto copia = [&d, this](const char *nome) {
        d.FieldByName(QString::fromLatin1(nome))
            .SetValue(QueryDoc->FieldByName(QString::fromLatin1(nome)).Value());
    };
    d.FieldByName(QStringLiteral("doccod")).SetAsInteger(0);
    d.FieldByName(QStringLiteral("docsta")).SetAsString(QStringLiteral("LA"));
    for (const char *nome : {"clipz", "docdemi", "docdevparcod", "docrcaparcod", "doc_conta_id",
                             "doc_cc_id", "doc_cart_codigo", "doc_notafiscal", "docfunparcod"})
        copia(nome);
    const QDateTime agora = DataHoraServidor();
    d.FieldByName(QStringLiteral("docdsta")).SetAsDateTime(agora);
    d.FieldByName(QStringLiteral("docdlan")).SetAsDateTime(agora);
    d.FieldByName(QStringLiteral("docdescb")).SetAsFloat(0);
    d.FieldByName(QStringLiteral("docjurosb")).SetAsFloat(0);
    d.FieldByName(QStringLiteral("docrenparcod")).SetAsInteger(Sessao.CodigoUsuario);

    TField &vencimentoModelo = QueryDoc->FieldByName(QStringLiteral("docdvenc"));
    TField &emissaoModelo = QueryDoc->FieldByName(QStringLiteral("docdemi"));
    // A model without a usable due date would pass it on to the new document, so the issue date is
    // proposed instead and the user is told. For a model due on 01/01/1900 the issue date is used
    // too.
    if (vencimentoModelo.IsNull() || vencimentoModelo.AsDateTime().date() <= QDate(1900, 1, 1)) {
        MostraMensagem(
            QStringLiteral("Data de Vencimento não pode ser INFERIOR ao ano de 1900.\r\nData "
                           "Informada:") +
                vencimentoModelo.AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy")) +
                QStringLiteral("\r\n") + QStringLiteral("Foi sugerido a Data de Emissão:") +
                emissaoModelo.AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy")),
            MENS_ADVERTENCIA);
        d.FieldByName(QStringLiteral("docdvenc")).SetValue(emissaoModelo.Value());
    } else {
        d.FieldByName(QStringLiteral("docdvenc")).SetValue(vencimentoModelo.Value());
    }
    copia("doc_d_competencia");
    if (!parcela.isEmpty())
        d.FieldByName(QStringLiteral("docparc")).SetAsString(parcela);
    if (!nossoNumeroVazio_) {
        copia("docnn");
        copia("doc_arq_remessa");
    }
    // A row made with Insert is close to a copy of its model. One added in the grid gets the
    // current company and the form's own document type, and the user fills in collection type and
    // number.
    if (insercaoPelaLista_) {
        for (const char *nome : {"docempparcod", "doctipo", "doctccod", "docnum"})
            copia(nome);
    } else {
        d.FieldByName(QStringLiteral("docempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
        d.FieldByName(QStringLiteral("doctipo")).SetAsString(TipoNovoDocumento());
    }
    // Proposes what is still missing, rounded to cents: with 300.00 selected and 120.50 already in
    // new rows, the next one starts at 179.50. The row itself isn't counted yet. Once everything
    // is covered the proposal is 0, which QueryDocRenBeforePost refuses.
    d.FieldByName(QStringLiteral("docv")).SetAsFloat(RoundTo(valorSel_ - valorLanc_, -2));
    d.FieldByName(QStringLiteral("docdesc")).SetAsFloat(RoundTo(descSel_ - descLanc_, -2));
    d.FieldByName(QStringLiteral("docjuros")).SetAsFloat(RoundTo(jurosSel_ - jurosLanc_, -2));
}

void TFormRenDoc::QueryDocRendocdvencValidate(TField &campo)
{
    // An empty date is let through here so the cell can be cleared; posting the row is what
    // demands one.
    if (campo.IsNull())
        return;
    const QDate data = campo.AsDateTime().date();
    // 31/12/1899 is refused and 01/01/1900 accepted. Abort keeps the refused date out of the
    // field.
    if (data < QDate(1900, 1, 1)) {
        MostraMensagem(QStringLiteral("Data de Vencimento não pode ser INFERIOR ao ano de "
                                      "1900.\r\nData Informada:") +
                           data.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("\r\n"),
                       MENS_ADVERTENCIA);
        Abort();
    }
    if (TDataSet *d = campo.DataSet())
        VerificaPrazoVencimento(*d);
}

// Last check before a row joins the new documents. The checks run in order and stop at the first
// that fails, with the cursor placed on the field concerned.
void TFormRenDoc::QueryDocRenBeforePost(TDataSet &d)
{
    // Doesn't return: Abort raises an exception that ends the post, so the lines after a call can
    // rely on the field being filled.
    const auto recusa = [&d](const char *campo, const char *mensagem) {
        MostraMensagem(QString::fromUtf8(mensagem), MENS_ADVERTENCIA);
        d.FieldByName(QString::fromLatin1(campo)).FocusControl();
        Abort();
    };
    if (d.FieldByName(QStringLiteral("docdvenc")).IsNull())
        recusa("docdvenc", "Informe a data de vencimento.");
    if (d.FieldByName(QStringLiteral("doctccod")).IsNull())
        recusa("doctccod", "Informe o Tipo de Cobrança.");
    VerificaNovoDocumento(d);
    if (d.FieldByName(QStringLiteral("doc_conta_id")).IsNull())
        recusa("doc_conta_id", "Informe a Conta.");
    // Judged in cents, so 0.004 rounds to nothing and is refused while 0.01 passes.
    if (!(qRound64(Valor(d, "docv") * 100) > 0))
        recusa("docv", "O valor do documento deve ser maior que R$0,00.");
    // The original due date is set at the first post and kept afterwards, so a later change of the
    // due date doesn't alter it.
    TField &original = d.FieldByName(QStringLiteral("docdvenco"));
    if (original.IsNull())
        original.SetValue(d.FieldByName(QStringLiteral("docdvenc")).Value());
}

void TFormRenDoc::DBGrid2KeyPress(QObject *, QChar &key)
{
    const int coluna = DBGrid2->SelectedIndex();
    // Enter moves on to the next column and is consumed, so the grid doesn't act on it a second
    // time.
    if (key == QLatin1Char('\r')) {
        AvancaColunaGrid(DBGrid2, key);
        key = QChar();
        return;
    }
    if (key != QLatin1Char(' ') || !ColunaCodigo(coluna))
        return;
    // In the collection type and bank columns the space is swallowed before the listing opens; in
    // the account, cost centre and portfolio columns the key is left as it is.
    if (coluna == ColCobranca || coluna == ColBanco)
        key = QChar();
    MostraListagemGrid(DBGrid2, {CampoDescricao(coluna)}, true, true,
                       RetornaSQLColunaGrade(coluna, 2), ParametrosColunaGrade(coluna));
}

// Remembers the text on entry. DBGrid2ColExit compares with it to tell a changed cell from one
// merely passed through.
void TFormRenDoc::DBGrid2ColEnter(QObject *)
{
    textoCelula_ = TextoCelula(DBGrid2);
    if (ColunaCodigo(DBGrid2->SelectedIndex()))
        RegistraCodigoCampo(DBGrid2->SelectedField());
}

void TFormRenDoc::DBGrid2ColExit(QObject *)
{
    TDataSet &d = *QueryDocRen;
    TField *campo = DBGrid2->SelectedField();
    const int coluna = DBGrid2->SelectedIndex();
    // Nothing was typed, so there is nothing to check; passing through a cell costs no query and
    // asks no question. The lookup is marked as finished on this path too.
    if (!d.EmEdicao() || !campo || campo->Text() == textoCelula_) {
        LookupConcluido = true;
        return;
    }
    switch (coluna) {
    case ColVencimento: {
        const QDate hoje = DataHoraServidor().date();
        // Only a date before today needs confirmation; today itself passes. Any answer other than
        // yes aborts leaving the cell.
        if (!campo->IsNull() && campo->AsDateTime().date() < hoje &&
            MostraMensagem(QStringLiteral("Data de Vencimento INFERIOR a data de hoje (") +
                               hoje.toString(QStringLiteral("dd/MM/yyyy")) +
                               QStringLiteral("). Continuar mesmo assim?"),
                           MENS_CONFIRMACAO) != mrYes)
            Abort();
        break;
    }
    case ColCobranca:
    case ColBanco:
    case ColConta:
    case ColCentroCusto:
    case ColCarteira:
        // Passes both queries, the listing and the one for a single code, so that a typed code can
        // be resolved or chosen from the list. The description goes to the column on the right.
        BuscaCodigoGrid(DBGrid2, {CampoDescricao(coluna)}, true, RetornaSQLColunaGrade(coluna, 2),
                        RetornaSQLColunaGrade(coluna, 1), ParametrosColunaGrade(coluna));
        break;
    case ColValor:
        MostraCredito();
        break;
    case ColCreditoLancado:
    case ColCreditoBaixado:
        // Returns early so that textoCelula_ keeps the "0" set by VerificaCredito instead of
        // taking the text of the cleared cell below.
        if (!VerificaCredito())
            return;
        break;
    case ColNumero:
        // Besides the number, the fields for bank, branch and account are handed over, since a
        // full CMC7 line holds those as well.
        ValidaNumeroCheque(*campo, d.FieldByName(QStringLiteral("doctccod")).Value(),
                           d.FieldByName(QStringLiteral("docbancod")),
                           d.FieldByName(QStringLiteral("docag")),
                           d.FieldByName(QStringLiteral("doccc")));
        break;
    default:
        LookupConcluido = true;
        break;
    }
    textoCelula_ = TextoCelula(DBGrid2);
}

// ---- Save and settlement -----------------------------------------------------------------

void TFormRenDoc::tbGravarClick(QObject *)
{
    if (!QueryDocRen->Active())
        return;
    // S1: the row being typed, with its checks.
    if (QueryDocRen->EmEdicao())
        QueryDocRen->Post();
    // One moment serves both the check of the cash register's date and the save, so the two can't
    // fall on different days.
    const QDateTime agora = DataHoraServidor();
    if (!ValidaDataLancamentoCaixaEdit(EditCxCod, agora))
        return;
    // Passes on the statuses that the selection refuses, so list and save work from the same set.
    TRegrasRenegociacao regras = Regras();
    regras.StatusRecusados = StatusRecusados();
    TServicoRenegociacao servico(*QueryDoc, *QueryDocRen, regras);
    // The save walks the ticked documents only, without the list's scroll handler.
    const bool filtrada = QueryDoc->Filtered();
    FiltraMarcados(true);
    QString erro;
    int flag = MENS_ADVERTENCIA;
    bool gravou = false;
    {
        TPercorrendo percorrendo(percorrendo_);
        try {
            if (servico.ValidaRenegociacao()) {
                // `gravou` is set only after Gravar returns, so an exception during the save
                // leaves the list and the new rows on screen for another try.
                servico.Gravar(EditCxCod->Text().trimmed().toInt(), agora);
                gravou = true;
            }
        } catch (const TExcecaoRenegociacao &e) {
            erro = e.Message();
            flag = e.Flag();
        } catch (const EAbort &) {
        } catch (const Exception &e) {
            erro = MensagemExcecao(e);
        }
    }
    // Done before the message, so the user sees the list as it was when the error appears. The
    // guard's block has ended by now and the scroll handler works again.
    FiltraMarcados(filtrada);
    if (!erro.isEmpty())
        MostraMensagem(erro, flag);
    if (!gravou)
        return;
    // S13: the renegotiated documents leave the list; the new rows start empty.
    ZeraTotais();
    // Searches again with the same filters, which also empties the new rows and the totals.
    tbSelecionarClick(tbSelecionar);
    if (EditDev->CanFocus())
        EditDev->SetFocus();
    EditDev->SelectAll();
}

void TFormRenDoc::AbreBaixa(int parceiro, const QString &numero, const QDate &lancamento)
{
    AbreBaixaTitulosPreajustada(TipoConta(), parceiro, numero, lancamento);
}

// Opens the settlement screen for the current document, after checking its state in the database
// and not in the list, which may be out of date.
void TFormRenDoc::ToolButton4Click(QObject *)
{
    if (!QueryDoc->Active() || QueryDoc->IsEmpty()) {
        BaixarSemDocumento();
        return;
    }
    const QString sql = QStringLiteral(
        "select cdecprpgcprcod from cde join doc on cdedoccod = :0 and cdecprpgcprempparcod = :1 "
        "and doccod = cdedoccod and docempparcod = cdecprpgcprempparcod and docsta in ");
    // Bound in this order to :0 and :1, the document's code and its company.
    const Variant chave =
        VarArrayOf({QueryDoc->FieldByName(QStringLiteral("doccod")).Value(),
                    QueryDoc->FieldByName(QStringLiteral("docempparcod")).Value()});
    bool aberto = false;
    bool baixado = false;
    try {
        // Statuses LA and AN count as open. Only when that finds nothing is BA looked for, to tell
        // a settled document from one without a matching entry; the latter ends the method without
        // a message.
        aberto = ExisteRegistroSQL(sql + QStringLiteral("('LA','AN')"), chave);
        if (!aberto)
            baixado = ExisteRegistroSQL(sql + QStringLiteral("('BA')"), chave);
    } catch (const Exception &e) {
        // An error is an error: nothing opens.
        MostraMensagem(MensagemExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    if (baixado) {
        MostraMensagem(QStringLiteral("Documento já baixado!"), MENS_ADVERTENCIA);
        return;
    }
    if (!aberto)
        return;
    const QString rotina = TipoConta() == QStringLiteral("PAGAR") ? QStringLiteral("Pagar")
                                                                  : QStringLiteral("Receber");
    if (MostraMensagem(QStringLiteral("Deseja abrir a rotina Baixa de Contas a ") + rotina +
                           QStringLiteral(" para realizar a operação?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // The partner, number and launch date of the current document preset the search on the other
    // screen, so the user lands on the same document.
    AbreBaixa(QueryDoc->FieldByName(QStringLiteral("docdevparcod")).AsInteger(),
              QueryDoc->FieldByName(QStringLiteral("docnum")).AsString(),
              QueryDoc->FieldByName(QStringLiteral("docdlan")).AsDateTime().date());
}
