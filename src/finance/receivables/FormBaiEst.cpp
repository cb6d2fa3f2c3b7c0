/*
 * Lists the settled documents of the current company, lets the user mark rows and reverses their
 * settlement together. SQLDocumentos gives the statement, SelecionaDocumentos narrows it with a
 * TFiltroSelecao and reopens QueryDoc, the dataset that the grid, the marking helper GradeDoc and
 * the status bar total share. A selection runs in a fixed order: reopen, clear the totals, then
 * ConfiguraGrade, because formats and totals are attached to the fields of the open query. The
 * reversal receives QueryDoc filtered down to its marked rows, and the filter has to come off
 * before the list is used again. Derived screens change the kinds, the invoice text and the total
 * through virtual methods.
 */
#include "finance/receivables/FormBaiEst.h"

#include "core/controls/CompCtrl.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/grids/PainelGRID.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/system/Ajuda.h"
#include "core/validation/Excecoes.h"
#include "finance/receivables/DMCxmv.h"
#include "finance/receivables/DMDoc.h"
#include "finance/receivables/FiltroSelecao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "shell/RegistroTelas.h"

#include <QGridLayout>
#include <QVBoxLayout>

// A QPointer turns null by itself when the form is destroyed, so AbreEstornoBaixa never hands
// MostrarForm the address of a dead window.
QPointer<TFormBaiEst> FormBaiEst;

namespace {

// The money columns of the reversal lists.
bool CampoValorEstorno(const QString &campo)
{
    // The comparison is case sensitive. "docdesc" and "docjuros" have no column in
    // ColunasEstornoBaixa, but SQLDocumentos selects them, so PreparaCampos gives them the money
    // format too.
    return campo == QStringLiteral("docv") || campo == QStringLiteral("docdescb") ||
           campo == QStringLiteral("docjurosb") || campo == QStringLiteral("valor_pag") ||
           campo == QStringLiteral("docdesc") || campo == QStringLiteral("docjuros");
}

} // namespace

// Built at the first call and handed out by reference, so callers share one list. The names must
// match the aliases of SQLDocumentos. Only "dtconciliacao" carries true, and it is also the one
// field besides the mark that PreparaCampos leaves open to typing.
const QList<TColunaGradeBaixa> &ColunasEstornoBaixa()
{
    static const QList<TColunaGradeBaixa> colunas{
        {"check", " ", false},
        {"doctipo", "Tipo", false},
        {"docdlan", "Dt.Emissão", false},
        {"docdvenc", "Dt.Venc", false},
        {"dtconciliacao", "Dt. Estorno", true},
        {"pardes", "Devedor", false},
        {"cob", "Cob", false},
        {"doc_notafiscal", "Nota Fiscal", false},
        {"docnn", "Nosso. Núm.", false},
        {"docv", "Valor", false},
        {"docdescb", "Desc.B", false},
        {"docjurosb", "Juros.B", false},
        {"valor_pag", "Valor.Pag", false},
        {"docdpag", "D.Pag", false},
        {"dias_atraso", "Dias.Atraso", false},
        {"docnum", "Documento", false},
        {"docbancod", "Cód.Banco", false},
        {"banco", "Banco", false},
        {"docag", "Agência", false},
        {"doccc", "C.Corr", false},
        {"doc_conta_id", "ID.Conta", false},
        {"conta", "Conta", false},
        {"doctccod", "ID.Cobrança", false},
        {"cobranca", "Cobrança", false},
    };
    return colunas;
}

// Delegates to the protected constructor, so this screen and its twins are built by the same code
// and differ only in the columns passed.
TFormBaiEst::TFormBaiEst(QWidget *parent) : TFormBaiEst(parent, ColunasEstornoBaixa()) {}

// The columns are kept in colunas_ because PreparaCampos and ConfiguraGrade need them again at
// later openings of the list.
TFormBaiEst::TFormBaiEst(QWidget *parent, const QList<TColunaGradeBaixa> &colunas)
    : TFormBase(parent), colunas_(colunas)
{
    // FormShow compares this name: a derived screen that sets another one keeps its own caption,
    // otherwise the caption follows TipoConta.
    setObjectName(QStringLiteral("FormBaiEst"));
    SetCaption(QStringLiteral("Estorno de baixas"));
    resize(1000, 640);
    SetKeyPreview(true);
    // During this constructor a virtual call does not reach a derived class yet, so MontaTela must
    // not count on TiposDocumento or NotaComParcela. FormShow sets the statement again through
    // them.
    MontaTela(colunas);
}

TFormBaiEst::~TFormBaiEst() = default;

// Builds the window from top to bottom. The order matters where one piece takes another: DsDoc
// needs QueryDoc, DBGrid1 needs DsDoc, and GradeDoc needs a grid that already has its columns.
void TFormBaiEst::MontaTela(const QList<TColunaGradeBaixa> &colunas)
{
    ToolBar1 = CriaBarraBotoes(this);
    tbGravar = AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Estornar"),
                             QStringLiteral("Baixa Parcelas Efetivadas"), 1);
    bbSelecionar = AdicionaBotao(ToolBar1, QStringLiteral("bbSelecionar"),
                                 QStringLiteral("&Selecionar"), QStringLiteral("Selecionar"), 7);
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    AdicionaBarraTopo(ToolBar1);
    PanelTitulo = CriaPainelTitulo(this, QStringLiteral("ESTORNO DE BAIXAS [v20.01.10.01]"));
    AdicionaBarraTopo(PanelTitulo);
    tbGravar->OnClick = {this, [this](QObject *s) { tbGravarClick(s); }};
    bbSelecionar->OnClick = {this, [this](QObject *s) { bbSelecionarClick(s); }};
    tbAjuda->OnClick = {this, [](QObject *) {}};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(2, 2, 2, 2);
    GroupBoxFiltro = new TGroupBox(QStringLiteral("Filtro"), Cliente());
    GroupBoxFiltro->setObjectName(QStringLiteral("GroupBoxFiltro"));
    auto *grade = new QGridLayout(GroupBoxFiltro);
    TLayoutFiltros l(GroupBoxFiltro, grade);
    l.Codigo(0, 0, "Cobrança", "EditTCCod", EditTCCod, "EditTCDes", EditTCDes, "bbTC", bbTC);
    EditTCCod->SetMaxLength(3);
    Editnn = l.Edit(0, 4, "Editnn", "N.Número");
    EditObs = l.Edit(0, 6, "EditObs", "Obs.");
    l.Codigo(1, 0, "Devedor", "EditDev", EditDev, "EditDevDes", EditDevDes, "bbDev", bbDev);
    EditDoc = l.Edit(1, 4, "EditDoc", "Doc/Cheque");
    EditNF = l.Edit(1, 6, "EditNF", "Nota Fiscal");
    EditValor = l.Edit(2, 0, "EditValor", "Valor");
    // SelecionaDocumentos turns the index of these items into a column, so their order must match
    // its column list: item 1, "Dt. Vencimento", is d.docdvenc there.
    ComboData = l.Combo(2, 2, "ComboData", "Período",
                        {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Vencimento"),
                         QStringLiteral("Dt. Pagamento"), QStringLiteral("Dt. Baixa")});
    DTPVenc1 = l.Data(2, 4, "DTPVenc1", "De");
    DTPVenc2 = l.Data(2, 6, "DTPVenc2", "a");
    CheckQData = l.Check(2, 8, "CheckQData", "Qualquer Data");
    grade->setColumnStretch(3, 1);
    v->addWidget(GroupBoxFiltro);

    QueryDoc = new TQuery(&dbvux(), this);
    QueryDoc->setObjectName(QStringLiteral("QueryDoc"));
    // With cached updates a posted edit stays in the dataset, so marking a row or typing a date
    // writes nothing to the doc table by itself.
    QueryDoc->SetCachedUpdates(true);
    // Abort raises the silent exception, which stops the grid from appending a row when the user
    // moves below the last one.
    QueryDoc->BeforeInsert = [](TDataSet &) { Abort(); };
    // No row satisfies 1 = 0, so this statement carries the columns and returns nothing. TipoConta
    // still has its default here, as the opener can only set it on a constructed form.
    QueryDoc->SQL().SetText(SQLDocumentos(TiposEstorno(TipoConta), true) +
                            QStringLiteral(" and 1 = 0"));
    DsDoc = new TDataSource(this);
    DsDoc->setObjectName(QStringLiteral("DsDoc"));
    DsDoc->SetDataSet(QueryDoc);

    GroupBoxDocumentos = new TGroupBox(QStringLiteral("Documentos a Baixar"), Cliente());
    GroupBoxDocumentos->setObjectName(QStringLiteral("GroupBoxDocumentos"));
    auto *d = new QVBoxLayout(GroupBoxDocumentos);
    DBGrid1 = new TDBGrid(GroupBoxDocumentos);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsDoc);
    AdicionaColunasBaixa(DBGrid1, colunas);
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    GradeDoc = TGridCustomizado::Create(DBGrid1);
    // The mark is taken by position, here and in DBGrid1TitleClick, so a column list given by a
    // derived screen has to start with the "check" column.
    GradeDoc->DefinirColunaMarcacao(DBGrid1->Columns().Items(0));
    // Keeps the status bar in step with the marks. The argument can be ignored because
    // TotalMarcados reads the sums from GradeDoc again.
    GradeDoc->OnTotaisAlterados = [this](const TCatalogoCampo &) { AtualizaTotalMarcados(); };
    d->addWidget(DBGrid1);
    v->addWidget(GroupBoxDocumentos, 1);

    Prgss = new TProgressBar(Cliente());
    Prgss->SetName(QStringLiteral("Prgss"));
    Prgss->setVisible(false);
    v->addWidget(Prgss);
    StatusBar2 = new TStatusBar(Cliente());
    StatusBar2->SetName(QStringLiteral("StatusBar2"));
    TStatusPanel &rotulo = StatusBar2->Panels().Add();
    rotulo.SetText(QStringLiteral("Total marcado:"));
    rotulo.SetWidth(120);
    // This panel gets index 1, the one AtualizaTotalMarcados writes to; a panel added before it
    // would move the total.
    StatusBar2->Panels().Add().SetWidth(150);
    v->addWidget(StatusBar2);
}

// SQLDocumentos pastes the result right behind "in", hence the parentheses and quotes inside the
// text. The comparison is case sensitive: "receber" would give the payable kinds.
QString TFormBaiEst::TiposEstorno(const QString &tipoConta)
{
    return tipoConta == QStringLiteral("RECEBER") ? QStringLiteral("('CRC','CRO','CRV')")
                                                  : QStringLiteral("('CPF','CPO')");
}

// `tipos` goes in as plain text, so it must be a ready list such as TiposEstorno returns. The
// statement ends inside its where clause, which lets a caller add " and …" conditions and then the
// order; :empresa is bound by SelecionaDocumentos.
QString TFormBaiEst::SQLDocumentos(const QString &tipos, bool notaComParcela)
{
    // A null or blank docparc leaves the number alone. Invoice 1234 with instalment 2 gives
    // "1234-2" for CRC and CRO, "1234  2" for CPF and CPO, and plain "1234" for a CRV.
    const QString nota =
        notaComParcela
            ? QStringLiteral("case when coalesce(btrim(d.docparc), '') <> '' and d.doctipo in "
                             "('CRC','CRO') then d.doc_notafiscal || '-' || d.docparc when "
                             "coalesce(btrim(d.docparc), '') <> '' and d.doctipo in "
                             "('CPF','CPO') then d.doc_notafiscal || '  ' || d.docparc else "
                             "d.doc_notafiscal end")
            : QStringLiteral("d.doc_notafiscal");
    // The left joins keep a document listed when its partner, cobrança, bank, account or cash box
    // row is missing. "check" starts empty and has room for the X. The reversal date dtconciliacao
    // starts as the day of payment, docdpag, until the user types another. Null discounts and
    // interest become 0, so they can be summed.
    return QStringLiteral(
               "select cast('' as varchar(1)) as \"check\", d.doccod, d.docempparcod, d.doctipo, "
               "d.docsta, cast(d.docdlan as date) as docdlan, d.docdvenc, cast(d.docdpag as "
               "date) as dtconciliacao, p.pardes, tc.tctdoc as cob, cast(") +
           nota +
           QStringLiteral(
               " as varchar(60)) as doc_notafiscal, d.docnn, cast(d.docv as double precision) "
               "as docv, cast(coalesce(d.docdescb, 0) as double precision) as docdescb, "
               "cast(coalesce(d.docjurosb, 0) as double precision) as docjurosb, cast(") +
           SQLValorPag(QStringLiteral("d")) +
           QStringLiteral(" as double precision) as valor_pag, d.docdpag, ") +
           SQLDiasAtraso(QStringLiteral("d")) +
           QStringLiteral(
               " as dias_atraso, d.docnum, d.docbancod, ban.bandes as banco, d.docag, d.doccc, "
               "d.doc_conta_id, conta.conta_descricao as conta, d.doctccod, tc.tcdes as "
               "cobranca, cast(coalesce(d.docdesc, 0) as double precision) as docdesc, "
               "cast(coalesce(d.docjuros, 0) as double precision) as docjuros, d.docdbai, "
               "d.docdevparcod, d.docdsta, d.docfunparcod, d.docobs, d.docdonocxcod, cx.cxdes "
               "from doc d left join par p on p.parcod = d.docdevparcod left join tc on "
               "tc.tccod = d.doctccod left join ban on ban.bancod = d.docbancod left join conta "
               "on conta.conta_id = d.doc_conta_id left join cx on cx.cxcod = d.docdonocxcod "
               "where d.doctipo in ") +
           tipos +
           QStringLiteral(" and d.docempparcod = :empresa and d.docdbai is not null and "
                          "d.docsta in ('BA')");
}

void TFormBaiEst::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    auto *sqlTC = TCriadorSQL::Create(QStringLiteral("tc"), QStringLiteral("tccod"),
                                      QStringLiteral("tcdes as Descricao"), this);
    TCriadorLookup::Create(EditTCCod, {EditTCDes}, bbTC, sqlTC->Callback());
    auto *sqlPar =
        TCriadorSQL::Create(QStringLiteral("par"), QStringLiteral("parcod"),
                            QStringLiteral("pardes as Descricao, parfan as Fantasia"), this);
    TCriadorLookup::Create(EditDev, {EditDevDes}, bbDev, sqlPar->Callback());
    TCompCtrl::Cria(EditNF)->AceitarNumeros();
    TCompCtrl::Cria(EditDoc)->AceitarNumeros();
    TCompCtrl::Cria(Editnn)->AceitarNumeros();
    TCompCtrl::Cria(EditValor)->AceitarDecimal();
    TCompCtrl::Cria(EditObs)->AceitarMaiusculas();
    // Read once for both boxes. They start equal, so until the user changes them a chosen date
    // kind means a single day.
    const QDate hoje = DataHoraServidor().date();
    DTPVenc1->SetDate(hoje);
    DTPVenc2->SetDate(hoje);
}

// Can run more than once for the same window, since AbreEstornoBaixa calls it directly. Each run
// closes the list, so the rows and marks on the screen are lost.
void TFormBaiEst::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    if (objectName() == QStringLiteral("FormBaiEst"))
        SetCaption(TipoConta == QStringLiteral("RECEBER")
                       ? QStringLiteral("Estorno de Baixa de Títulos a Receber")
                       : QStringLiteral("Estorno de Baixa de Títulos a Pagar"));
    // The list starts empty.
    QueryDoc->Close();
    // Set again because the mode and the virtual choices of a derived screen were not available
    // while the constructor ran.
    QueryDoc->SQL().SetText(SQLDocumentos(TiposDocumento(), NotaComParcela()) +
                            QStringLiteral(" and 1 = 0"));
    IniciaFormulario(this, DsDoc);
    // Cleared before ConfiguraGrade, which ends by writing the marked total to the status bar; the
    // other way round the old sum would stay there.
    GradeDoc->ZerarTotais();
    ConfiguraGrade();
}

void TFormBaiEst::bbSelecionarClick(QObject *)
{
    SelecionaDocumentos();
}

// Marks and typed reversal dates exist only in the cached rows of QueryDoc, so they are gone once
// it is closed here.
void TFormBaiEst::SelecionaDocumentos()
{
    TFiltroSelecao filtro;
    // A text that is no whole number makes Codigo throw. The filters are all built before QueryDoc
    // is closed, so such a refusal leaves the current list and its marks in place.
    filtro.Codigo(QStringLiteral("d.doctccod"), EditTCCod->Text());
    filtro.Contem(QStringLiteral("d.docnn"), Editnn->Text());
    // Both sides are in upper case, which makes the search ignore case: "pago" finds "Pago em
    // cheque".
    filtro.Contem(QStringLiteral("upper(d.docobs)"), EditObs->Text().toUpper());
    filtro.Codigo(QStringLiteral("d.docdevparcod"), EditDev->Text());
    filtro.Contem(QStringLiteral("d.docnum"), EditDoc->Text());
    // Searches the stored number, not the joined text of the grid: "1234-2" does not find invoice
    // 1234 with instalment 2.
    filtro.Contem(QStringLiteral("cast(d.doc_notafiscal as varchar(254))"), EditNF->Text());
    filtro.Valor(QStringLiteral("d.docv"), EditValor->Text());
    if (!CheckQData->Checked()) {
        static const QStringList colunas{QStringLiteral("d.docdlan"), QStringLiteral("d.docdvenc"),
                                         QStringLiteral("d.docdpag"), QStringLiteral("d.docdbai")};
        const int tipo = ComboData->ItemIndex();
        // No date kind chosen: no period.
        if (tipo >= 0 && tipo < colunas.size())
            filtro.Periodo(colunas.at(tipo), DTPVenc1->Date(), DTPVenc2->Date());
    }
    // The order is close, set the text, bind, open. The parameters come from the statement text,
    // so binding before SetText would find neither :empresa nor the filter's own.
    QueryDoc->Close();
    QueryDoc->SQL().SetText(SQLDocumentos(TiposDocumento(), NotaComParcela()) + filtro.SQL() +
                            QStringLiteral(" order by d.docdvenc, d.docnum"));
    QueryDoc->ParamByName(QStringLiteral("empresa")).SetAsInteger(Sessao.CodigoEmpresa);
    filtro.AplicaParametros(*QueryDoc);
    try {
        AbreTabela(*QueryDoc);
    } catch (...) {
        // If the query did not open, it counts as a list without rows: the button goes off and the
        // grid is locked before the error travels on.
        ConfiguraGrade();
        throw;
    }
    QueryDoc->First();
    // The old sums belong to rows of the previous list and would otherwise be carried into the new
    // one.
    GradeDoc->ZerarTotais();
    if (TColumn *marca = DBGrid1->Columns().Items(0))
        marca->Title().SetCaption(QString());
    // Runs before ConfiguraGrade, which therefore has the last word on the state of the grid and
    // the button.
    AposSelecao();
    ConfiguraGrade();
}

// Works on the fields of the open dataset, so ConfiguraGrade repeats it after an opening, and with
// a closed query it does nothing.
void TFormBaiEst::PreparaCampos()
{
    if (!QueryDoc->Active())
        return;
    RotulaCamposBaixa(*QueryDoc, colunas_);
    for (int i = 0; i < QueryDoc->FieldCount(); ++i) {
        TField &f = QueryDoc->Fields(i);
        const QString nome = f.FieldName();
        // Only the mark and the reversal date can be typed; the rest of the row is there to be
        // read.
        f.SetReadOnly(nome != QStringLiteral("check") && nome != QStringLiteral("dtconciliacao"));
        if (CampoValorEstorno(nome))
            f.SetDisplayFormat(QStringLiteral("#,#00.00")).SetEditFormat(QStringLiteral("0.00"));
    }
    if (TField *data = QueryDoc->FindField(QStringLiteral("dtconciliacao")))
        data->SetDisplayFormat(QStringLiteral("dd/mm/yyyy"));
    // These are the three parts of TotalMarcados. A field left out here would have no sum to read
    // there.
    for (const char *campo : {"docv", "docdescb", "docjurosb"})
        GradeDoc->AdicionarTotal(QueryDoc->FieldByName(QString::fromLatin1(campo)), 0);
}

void TFormBaiEst::ConfiguraGrade()
{
    PreparaCampos();
    const bool comLinhas = QueryDoc->Active() && !QueryDoc->IsEmpty();
    ConfiguraGradeMarcacao(DBGrid1, colunas_, comLinhas);
    tbGravar->setEnabled(comLinhas);
    AtualizaTotalMarcados();
}

// Reads the sums GradeDoc keeps for the marked rows, so the cursor of the list does not move. With
// docv 100, docdescb 10 and docjurosb 5, mode 0 gives 95 and mode 1 gives 100.
double TFormBaiEst::TotalMarcados() const
{
    const TCatalogoCampo totais(GradeDoc->Totais());
    if (ModoTotal() == 1)
        return totais.Total(QStringLiteral("docv"));
    return totais.Total(QStringLiteral("docv")) - totais.Total(QStringLiteral("docdescb")) +
           totais.Total(QStringLiteral("docjurosb"));
}

void TFormBaiEst::AtualizaTotalMarcados()
{
    StatusBar2->Panels()[1].SetText(FormatFloat(QStringLiteral("##,#00.00"), TotalMarcados()));
}

void TFormBaiEst::DBGrid1TitleClick(TColumn *coluna)
{
    if (!coluna || !QueryDoc->Active() || QueryDoc->IsEmpty())
        return;
    // A title other than the mark column starts a search in that column; the mark title goes to
    // GradeDoc.
    if (coluna != DBGrid1->Columns().Items(0)) {
        LocalizaPorColuna(coluna, QStringLiteral("Busca de Documentos"),
                          QStringLiteral("Documento não encontrado."));
        return;
    }
    Prgss->SetPosition(0);
    Prgss->setVisible(true);
    try {
        // Stores an open cell edit, such as a date just typed, before GradeDoc works on the rows.
        if (QueryDoc->State() == dsEdit)
            QueryDoc->Post();
        GradeDoc->GridTitleClick(coluna);
    } catch (...) {
        // Hidden on this path as well, or the bar would stay on the screen after the error.
        Prgss->setVisible(false);
        throw;
    }
    Prgss->SetPosition(100);
    Prgss->setVisible(false);
    QueryDoc->First();
    AtualizaTotalMarcados();
}

void TFormBaiEst::FiltraMarcados()
{
    // Posted first, so that a mark or date in the row being edited counts when the filter is
    // evaluated.
    if (QueryDoc->State() == dsEdit)
        QueryDoc->Post();
    QueryDoc->SetFilter(QStringLiteral("check = 'X'"));
    QueryDoc->SetFiltered(true);
}

void TFormBaiEst::RemoveFiltro()
{
    QueryDoc->SetFiltered(false);
    QueryDoc->SetFilter(QString());
}

// After FiltraMarcados, IsEmpty means that nothing is marked, not that the list is empty. When the
// user declines or the reversal fails, RemoveFiltro brings the other rows back and the marks are
// still set.
void TFormBaiEst::tbGravarClick(QObject *)
{
    if (!QueryDoc->Active())
        return;
    FiltraMarcados();
    if (QueryDoc->IsEmpty()) {
        RemoveFiltro();
        MostraMensagem(QStringLiteral("Selecione pelo menos um documento para Estorno."),
                       MENS_ADVERTENCIA);
        return;
    }
    if (MostraMensagem(QStringLiteral("Deseja realmente efetuar o estorno de baixa dos "
                                      "documentos marcados?"),
                       MENS_CONFIRMACAO) != mrYes) {
        RemoveFiltro();
        return;
    }
    try {
        TDMDoc dm(this);
        // Receives the dataset while it is filtered, so it sees the marked rows only, each with
        // the date in its "Dt. Estorno".
        dm.EstornarBaixas(*QueryDoc, TipoConta);
    } catch (const EAbort &) {
        // EAbort is the silent exception by convention, so the action ends without a message. Its
        // handler must stand before the one for Exception, its base class, which would show it.
        RemoveFiltro();
        return;
    } catch (const Exception &e) {
        RemoveFiltro();
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    MostraMensagem(QStringLiteral("Contas estornadas com sucesso."), MENS_INFORMACAO);
    // The filter must go before the list is read again: the new rows are unmarked and would all be
    // hidden. Reversed documents drop out, as they are no longer "BA".
    RemoveFiltro();
    SelecionaDocumentos();
}

TFormBaiEst *AbreEstornoBaixa(const QString &tipoConta)
{
    // Reduces whatever the caller passes to one of the two modes, so TipoConta holds no third
    // text.
    const QString modo = tipoConta == QStringLiteral("RECEBER") ? QStringLiteral("RECEBER")
                                                                : QStringLiteral("PAGAR");
    TFormBaiEst *f =
        MostrarForm<TFormBaiEst>(FormBaiEst, [modo](TFormBaiEst *tela) { tela->TipoConta = modo; });
    // For a window that was already open this empties its list, marks included.
    if (f && modo == QStringLiteral("RECEBER"))
        f->FormShow(f);
    return f;
}
