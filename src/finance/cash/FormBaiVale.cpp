/*
 * Builds and runs a screen that lists open voucher documents, lets the user tick them and settles
 * the ticked ones into a cash register. QueryDoc is the state shared by the steps: it opens empty,
 * ToolButton3Click refills it from SQLVales plus the filters, the tick handlers change its rows
 * through marcacao_, and tbGravarClick narrows it to the ticked rows and hands it to TDMDoc. The
 * title of the tick column also holds state, because its caption tells whether the next click
 * ticks or unticks the list. After a successful settlement the list is read again with the same
 * filters.
 */
#include "finance/cash/FormBaiVale.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/validation/Excecoes.h"
#include "finance/cash/FormLancVale.h"
#include "finance/receivables/DMCxmv.h"
#include "finance/receivables/DMDoc.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/GradeBaixa.h"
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
#include "platform/ui/ProgressBar.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormBaiVale> FormBaiVale;

namespace {

// The grid "Vales a Baixar": the tick, "Dt.Pag" and "Observação" are typed; the bank's and the
// account's columns are kept hidden.
const QList<TColunaGradeBaixa> &ColunasVales()
{
    // The order here is the order of the grid, and "check" must stay first: ToolButton3Click takes
    // column 0 for the tick column and ConfiguraGrade selects index 0. The flag marks the columns
    // that can be typed in. MontaTela and ConfiguraGrade both read this one list, so they cannot
    // disagree.
    static const QList<TColunaGradeBaixa> colunas{
        {"check", " ", true},
        {"doctipo", "Tipo", false},
        {"docdlan", "Dt.Emissão", false},
        {"docdvenc", "Dt.Venc", false},
        {"docdevparcod", "Cod.Parceiro", false},
        {"pardes", "Parceiro", false},
        {"cob", "Cob", false},
        {"docv", "Valor", false},
        {"valor_pag", "Valor Pag", false},
        {"docdpag", "Dt.Pag", true},
        {"dias_atraso", "Dias Atraso", false},
        {"docbancod", "Cod.Banco", false},
        {"banco", "Banco", false},
        {"docag", "Agência", false},
        {"doccc", "C.Corr", false},
        {"doc_conta_id", "Cod.Conta", false},
        {"conta", "Conta", false},
        {"doctccod", "Cod.Cob", false},
        {"cobranca", "Cobrança", false},
        {"docsta", "Sta", false},
        {"docobs", "Observação", true},
    };
    return colunas;
}

// Hiding a column leaves its field in the dataset, so tbGravarClick can still write doc_conta_id
// although the user does not see it.
bool ColunaOculta(const QString &campo)
{
    static const QStringList ocultas{QStringLiteral("docbancod"),    QStringLiteral("banco"),
                                     QStringLiteral("docag"),        QStringLiteral("doccc"),
                                     QStringLiteral("doc_conta_id"), QStringLiteral("conta")};
    return ocultas.contains(campo);
}

// The day of the server, as the payment date of a ticked voucher.
QDateTime DiaServidor()
{
    // The time is cut off: 14:35 on the server becomes 00:00 of the same day.
    return QDateTime(DataHoraServidor().date(), QTime(0, 0));
}

} // namespace

TFormBaiVale::TFormBaiVale(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormBaiVale"));
    SetCaption(QStringLiteral("Baixa de Vales"));
    resize(1100, 640);
    SetKeyPreview(true);
    MontaTela();
}

TFormBaiVale::~TFormBaiVale() = default;

// The order of creation matters: the grid needs DsDoc, GradeDoc needs the grid, and marcacao_
// takes QueryDoc, GradeDoc and Prgss, so it comes after all three.
void TFormBaiVale::MontaTela()
{
    ToolBar1 = NovaBarraBaixa(this, tbGravar, ToolButton3, tbSair);
    AdicionaBarraTopo(ToolBar1);
    tbGravar->OnClick = [this](QObject *s) { tbGravarClick(s); };
    ToolButton3->OnClick = [this](QObject *s) { ToolButton3Click(s); };

    auto *v = new QVBoxLayout(Cliente());
    v->setContentsMargins(4, 4, 4, 4);
    auto *topo = new QHBoxLayout;
    v->addLayout(topo);

    GroupBoxFiltro = new TGroupBox(QStringLiteral("Filtro"), Cliente());
    GroupBoxFiltro->SetName(QStringLiteral("GroupBoxFiltro"));
    auto *filtros = new QGridLayout(GroupBoxFiltro);
    TLayoutFiltros f(GroupBoxFiltro, filtros);
    f.Codigo(0, 0, "Tipo de cobrança", "EditTCCod", EditTCCod, "EditTCDes", EditTCDes, "bbTC",
             bbTC);
    f.Codigo(1, 0, "Devedor", "EditDev", EditDev, "EditDevDes", EditDevDes, "bbDev", bbDev);
    EditValor = f.Edit(2, 0, "EditValor", "Valor");
    ComboData = f.Combo(3, 0, "ComboData", "Data", {"Dt. Lançamento", "Dt. Vencimento"});
    // Starts on "Dt. Vencimento". ToolButton3Click decides by position (0 is the issue date), so
    // the items cannot be reordered without changing that test.
    ComboData->SetItemIndex(1);
    CheckQData = f.Check(3, 2, "CheckQData", "Qualquer Data");
    DTPVenc1 = f.Data(4, 0, "DTPVenc1", "De");
    DTPVenc2 = f.Data(4, 2, "DTPVenc2", "Até");
    filtros->setColumnStretch(3, 1);
    topo->addWidget(GroupBoxFiltro, 3);

    GroupBoxBaixa = new TGroupBox(QStringLiteral("Dados da Baixa"), Cliente());
    GroupBoxBaixa->SetName(QStringLiteral("GroupBoxBaixa"));
    auto *baixa = new QGridLayout(GroupBoxBaixa);
    TLayoutFiltros b(GroupBoxBaixa, baixa);
    b.Codigo(0, 0, "Caixa", "EditCxCod", EditCxCod, "EditCxDes", EditCxDes, "bbCx", bbCx);
    b.Codigo(1, 0, "Conta", "Editconta", Editconta, "EditContaDes", EditContaDes, "bbConta",
             bbConta);
    baixa->setRowStretch(2, 1);
    baixa->setColumnStretch(3, 1);
    topo->addWidget(GroupBoxBaixa, 2);

    GroupBoxVales = new TGroupBox(QStringLiteral("Vales a Baixar"), Cliente());
    GroupBoxVales->SetName(QStringLiteral("GroupBoxVales"));
    auto *vales = new QVBoxLayout(GroupBoxVales);
    QueryDoc = new TQuery(&dbvux(), this);
    QueryDoc->setObjectName(QStringLiteral("QueryDoc"));
    // Ticks, payment dates and the account are posted to the dataset's cache and not straight to
    // the table; the settlement gets them by receiving this same dataset.
    QueryDoc->SetCachedUpdates(true);
    // SQLVales ends inside its where clause, so a false condition can simply be appended. The
    // statement keeps all its columns but brings no row until the user asks for a selection.
    QueryDoc->SQL().SetText(SQLVales() + QStringLiteral(" and 1 = 0"));
    DsDoc = new TDataSource(this);
    DsDoc->setObjectName(QStringLiteral("DsDoc"));
    DsDoc->SetDataSet(QueryDoc);
    DBGrid1 = new TDBGrid(GroupBoxVales);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsDoc);
    AdicionaColunasBaixa(DBGrid1, ColunasVales());
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
        TColumn *coluna = DBGrid1->Columns().Items(i);
        coluna->SetVisible(!ColunaOculta(coluna->FieldName()));
    }
    vales->addWidget(DBGrid1, 1);
    GradeDoc = new TGradeBaixa(DBGrid1, this, TRegraBaixa::Navegador);
    GradeDoc->SetCampoMarcacao(QStringLiteral("check"));
    GradeDoc->SetBarraStatus(StatusBar1);
    // The handler receives the difference and not the new amount, so the running total is adjusted
    // without adding up the ticked rows again.
    GradeDoc->OnValorPagMarcadoAlterado = [this](double diferenca) {
        marcacao_->AjustaPago(diferenca);
        AtualizaTotais();
    };
    // The grid's own keys first (Enter, the code columns' listing); any other space is
    // swallowed.
    const auto teclaGrade = DBGrid1->OnKeyPress;
    // The previous handler was copied beforehand because this assignment replaces it; calling
    // DBGrid1->OnKeyPress from inside would call this same function again. The copy may be empty,
    // hence the test.
    DBGrid1->OnKeyPress = [teclaGrade](QObject *s, QChar &key) {
        if (teclaGrade)
            teclaGrade(s, key);
        if (key == QChar(u' '))
            key = QChar();
    };
    DBGrid1->OnDblClick = [this](QObject *s) { DBGrid1DblClick(s); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };
    // Rows come only from the selection. Abort stops the insertion without an error message, for
    // example when the user moves down past the last row.
    QueryDoc->BeforeInsert = [](TDataSet &) { Abort(); };
    Prgss = new TProgressBar(GroupBoxVales);
    Prgss->SetName(QStringLiteral("Prgss"));
    Prgss->setVisible(false);
    vales->addWidget(Prgss);
    marcacao_ = std::make_unique<TMarcacaoBaixa>(*QueryDoc, *GradeDoc, Prgss);
    StatusLanc = NovaBarraTotaisBaixa(GroupBoxVales);
    vales->addWidget(StatusLanc);
    v->addWidget(GroupBoxVales, 1);
}

// The caller may append only " and ..." conditions and then an order by, since the text ends in an
// open where clause with :empresa still to be bound. The inner joins drop documents without a
// collection type or an account, while the left joins keep those without a bank, partner or
// employee. The empty "check" column gives each row a place for its tick, and docdbai being null
// keeps settled documents out.
QString TFormBaiVale::SQLVales()
{
    return QStringLiteral(
               "select d.docdevparcod, p.pardes, d.doccod, cast('' as varchar(1)) as \"check\", "
               "d.doctipo, d.docsta, d.docdvenc, d.docv, d.docnum, d.doctccod, d.docbancod, "
               "cast(coalesce(d.docdescb, 0) as numeric(15,2)) as docdescb, "
               "cast(coalesce(d.docjurosb, 0) as numeric(15,2)) as docjurosb, d.docnn, "
               "d.docdesc, d.docjuros, d.docdpag, d.docdbai, d.docag, d.doccc, "
               "cast(d.docobs as varchar(254)) as docobs, cast(d.docdlan as date) as docdlan, "
               "d.docdsta, d.docfunparcod, d.doc_conta_id, f.funcentrocustocod as doc_cc_id, "
               "d.doc_notafiscal, cast(") +
           SQLValorPag(QStringLiteral("d")) +
           QStringLiteral(" as double precision) as valor_pag, ") +
           SQLDiasAtraso(QStringLiteral("d")) +
           QStringLiteral(
               " as dias_atraso, tc.tctdoc as cob, tc.tcdes as cobranca, ban.bandes as banco, "
               "conta.conta_descricao as conta, d.docobsbol, d.docempparcod from doc d join tc "
               "on d.doctccod = tc.tccod and d.docsta = 'LA' join conta on d.doc_conta_id = "
               "conta.conta_id left join ban on d.docbancod = ban.bancod left join par p on "
               "d.docdevparcod = p.parcod left join fun f on f.funparcod = p.parcod where "
               "d.doctipo in ('CRV') and d.docempparcod = :empresa and d.docdbai is null");
}

void TFormBaiVale::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    const QDate hoje = DataHoraServidor().date();
    // Both ends start on the server's day, so with the default combo the first selection brings
    // only vouchers that fall due today.
    DTPVenc1->SetDate(hoje);
    DTPVenc2->SetDate(hoje);
    CriaLookups();
    TCompCtrl::Cria(EditValor)->AceitarDecimal();
    // The vouchers' account of the configuration.
    const std::unique_ptr<TQuery> conta = AbreConsultaSQL(
        QStringLiteral("select confcontavalecontacod,conta_descricao from conta      join "
                       "confconta on confcontavalecontacod = conta_id limit 1"));
    // Without a configured account, or with code 0, the edits are left as they are and
    // tbGravarClick will ask for an account.
    if (!conta->IsEmpty() && conta->Fields(0).AsInteger() > 0) {
        Editconta->SetText(conta->Fields(0).AsString());
        EditContaDes->SetText(conta->Fields(1).AsString());
    }
    ZeraTotais();
}

void TFormBaiVale::RetornaSQLLookup(QObject *sender, int tipo, QString &sql) const
{
    // Type 1 looks up a typed code through :0; any other type builds the listing, where :0 is a
    // name pattern and the code is the first column. Edit and button are both accepted as sender
    // because either can start the search. The 'VL' condition stands in both collection type
    // statements, so a code of another type is not found even when typed. An unknown sender leaves
    // sql untouched.
    const bool codigo = tipo == 1;
    if (sender == EditTCCod || sender == bbTC)
        sql = codigo ? QStringLiteral("select tcdes from tc where tccod=:0 and tctdoc = 'VL' ")
                     : QStringLiteral("select tccod,tcdes from tc where tcdes like :0  and tctdoc "
                                      "= 'VL' order by tcdes");
    else if (sender == EditDev || sender == bbDev)
        sql = codigo ? QStringLiteral("select parfan,pardes from par where parcod=:0")
                     : QStringLiteral("select parcod as Código,parfan as Fantasia,pardes as "
                                      "Razão, parcnpjcpf as CNPJCPF from par where pardes like :0 "
                                      "order by Razão;");
    else if (sender == Editconta || sender == bbConta)
        TFormLancVale::SQLContaVale(tipo, sql);
}

void TFormBaiVale::CriaLookups()
{
    const auto sql = [this](QObject *s, int tipo, QString &texto) {
        RetornaSQLLookup(s, tipo, texto);
    };
    TCriadorLookup::Create(EditTCCod, {EditTCDes}, bbTC, sql);
    TCriadorLookup::Create(EditDev, {EditDevDes}, bbDev, sql);
    TCriadorLookup::Create(Editconta, {EditContaDes}, bbConta, sql);
    auto *sqlCx = TCriadorSQL::Create(QStringLiteral("cx"), QStringLiteral("cxcod"),
                                      QStringLiteral("cxdes as Descricao"), this);
    TCriadorLookup::Create(EditCxCod, {EditCxDes}, bbCx, sqlCx->Callback());
}

void TFormBaiVale::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this, DsDoc);
    // The query has no rows at this point, so this call also leaves the save button disabled until
    // a selection brings some.
    ConfiguraGrade();
    StatusBar1->Panels()[0].SetText(QStringLiteral("[F9] Atribuir mesmo valor para o campo"));
}

void TFormBaiVale::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // The key is consumed and the base handler skipped, so that Escape is not handled a second
    // time there.
    if (key == VK_ESCAPE) {
        key = 0;
        SaidaTelaBaixa(this, QueryDoc);
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

// Runs when the form is shown and is also handed to the opening of each selection, so the save
// button follows whether there are rows to settle.
void TFormBaiVale::ConfiguraGrade()
{
    PreparaGradeBaixa(*GradeDoc, ColunasVales());
    tbGravar->setEnabled(QueryDoc->Active() && !QueryDoc->IsEmpty());
    DBGrid1->SetSelectedIndex(0);
}

void TFormBaiVale::ToolButton3Click(QObject *)
{
    ZeraTotais();
    // A caption left at "X" from the previous list would make the next title click untick the new
    // rows instead of ticking them.
    if (TColumn *marca = DBGrid1->Columns().Items(0))
        marca->Title().SetCaption(QStringLiteral(" "));
    TFiltroSelecao filtro;
    // With "Qualquer Data" checked no period is added and both date pickers are ignored.
    if (!CheckQData->Checked())
        filtro.Periodo(ComboData->ItemIndex() == 0 ? QStringLiteral("d.docdlan")
                                                   : QStringLiteral("d.docdvenc"),
                       DTPVenc1->Date(), DTPVenc2->Date());
    filtro.CodigoOuZero(QStringLiteral("d.doctccod"), EditTCCod->Text());
    filtro.CodigoOuZero(QStringLiteral("d.docdevparcod"), EditDev->Text());
    filtro.Contem(QStringLiteral("cast(d.docv as varchar(254))"), EditValor->Text().trimmed());
    // The conditions must stand between the open where clause and the order by. The filter object
    // goes along with its text, and ConfiguraGrade is passed as a callback because the save button
    // depends on the rows that were found.
    AbreDocumentosMarcacao(
        *QueryDoc, SQLVales() + filtro.SQL() + QStringLiteral(" order by d.docdvenc, d.docnum"),
        filtro, DBGrid1, [this] { ConfiguraGrade(); });
}

void TFormBaiVale::DBGrid1DblClick(QObject *)
{
    // The totals are rebuilt only when the line reports that it was really toggled.
    if (marcacao_->AlternaLinha(DiaServidor()))
        AtualizaTotais();
}

void TFormBaiVale::DBGrid1TitleClick(TColumn *coluna)
{
    if (!coluna || !QueryDoc->Active())
        return;
    if (coluna->FieldName() != QStringLiteral("check")) {
        LocalizaPorColuna(coluna);
        return;
    }
    // The caption is the only record of the state: a blank title gives marcar = true and becomes
    // "X", and the next click finds "X" and unticks everything.
    const bool marcar = coluna->Title().Caption() != QStringLiteral("X");
    coluna->Title().SetCaption(marcar ? QStringLiteral("X") : QStringLiteral(" "));
    // The day alone, as a voucher ticked by itself (the server's day, read once).
    const QDateTime dia = marcar ? DiaServidor() : QDateTime();
    // If marking stops halfway, some rows may already have changed, so the totals are brought up
    // to date before the exception goes on.
    try {
        marcacao_->MarcaTodas(marcar, [dia] { return dia; });
    } catch (...) {
        AtualizaTotais();
        throw;
    }
    AtualizaTotais();
}

void TFormBaiVale::tbGravarClick(QObject *)
{
    // A row still being edited is posted first, so that the filter and the settlement work with
    // the values just typed.
    if (QueryDoc->State() == dsEdit)
        QueryDoc->Post();
    QueryDoc->SetFilter(QStringLiteral("check = 'X'"));
    QueryDoc->SetFiltered(true);
    bool baixou = false;
    try {
        // The destructor removes the filter however the block is left: at its end, by an early
        // return or by an exception. It runs before the catch blocks, so their messages appear
        // over the full list, and before the list is selected again below.
        struct TSemFiltro
        {
            TQuery *q;
            ~TSemFiltro()
            {
                q->SetFiltered(false);
                q->SetFilter(QString());
            }
        } semFiltro{QueryDoc};
        if (QueryDoc->IsEmpty()) {
            MostraMensagem(QStringLiteral("Selecione ao menos um documento."), MENS_ADVERTENCIA);
            return;
        }
        // Both checks throw TExcecaoEdit, which is caught below, so nothing has been written to
        // the rows when the register or the account is missing or zero.
        Validar::EditPreenchidoMaiorQueZero(
            EditCxCod, QStringLiteral("Informe o caixa para possíveis baixas."));
        Validar::EditPreenchidoMaiorQueZero(Editconta, QStringLiteral("Informe a Conta."));
        const int caixa = EditCxCod->Text().trimmed().toInt();
        const int conta = Editconta->Text().trimmed().toInt();
        TDMDoc dm(this);
        if (!dm.ValidarBaixaDocumentos(*QueryDoc, caixa, false, false))
            return;
        // Keeps the grid from recalculating on each of the posts below, which change nothing but
        // the account.
        GradeDoc->SemRecalculo = true;
        // The account typed replaces the one of each ticked document. The filter field "check" is
        // not touched, so no row leaves the filtered set during the loop and Next skips none.
        for (QueryDoc->First(); !QueryDoc->Eof(); QueryDoc->Next()) {
            QueryDoc->Edit();
            QueryDoc->FieldByName(QStringLiteral("doc_conta_id")).SetAsInteger(conta);
            QueryDoc->Post();
        }
        GradeDoc->SemRecalculo = false;
        baixou =
            dm.BaixarDocumentos(*QueryDoc, caixa, QStringLiteral("RECEBER"), false, false, false);
    } catch (const EAbort &) {
    } catch (const TExcecaoEdit &e) {
        GradeDoc->SemRecalculo = false;
        MostraExcecaoEdit(e);
    } catch (const Exception &e) {
        GradeDoc->SemRecalculo = false;
        MostraMensagem(MensagemExcecao(e), MENS_ADVERTENCIA);
    }
    // Reached with the filter already gone. A refused or failed settlement leaves the list and its
    // ticks in place for another try.
    if (baixou)
        ToolButton3Click(ToolButton3);
}
