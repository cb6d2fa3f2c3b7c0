/*
 * Builds the window that settles a set of receivable documents and runs the settlement. The
 * constructor creates the controls and a closed query, and FormCreate then reads the settings that
 * decide how the statement and the value columns behave. CarregaDocumentos depends on those
 * settings, so it has to come after FormCreate; before it, sugValorJuros_ is still false and
 * interest would load as 0. Values typed in the grid stay in QueryDoc, and bbBaixarClick hands
 * that dataset to TDMDoc, first to validate and then to settle. Success sets Baixou and closes the
 * window, while any other result leaves it open with the rows as they were typed.
 */
#include "finance/receivables/FormBaixaCReceb.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/grids/GridCustomizado.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/CriadorSQL.h"
#include "core/rules/RegrasNegocio.h"
#include "core/text/Valores.h"
#include "finance/receivables/DMCxmv.h"
#include "finance/receivables/DMDoc.h"
#include "finance/receivables/FiltroSelecao.h"
#include "finance/receivables/GradeBaixa.h"
#include "finance/receivables/MontagemBaixa.h"
#include "finance/receivables/PrivilegioEspecial.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// The constructor adds the grid's columns from this list, and FormCreate and CarregaDocumentos
// prepare the grid with it again. Keeping one source stops the columns that are built and the
// columns that are prepared from drifting apart.
const QList<TColunaGradeBaixa> &ColunasBaixaCReceb()
{
    return ColunasDocumentosBaixa(false);
}

// These names must match the aliases in SQLDocumentos. A renamed alias would no longer be
// recognised here, and its column would miss the locking done by ConfiguraColunasValores.
bool ColunaValorBaixaCReceb(const QString &campo)
{
    return campo == QStringLiteral("docdescb") || campo == QStringLiteral("docjurosb") ||
           campo == QStringLiteral("valor_pag");
}

} // namespace

TFormBaixaCReceb::TFormBaixaCReceb(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormBaixaCReceb"));
    SetCaption(QStringLiteral("Baixa de Títulos a Receber"));
    resize(980, 560);
    SetKeyPreview(true);

    PanelTitulo = new TPanel(this);
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetCaption(QStringLiteral("BAIXA DE TÍTULOS - [v15.06.08.01]"));
    PanelTitulo->setMinimumHeight(26);
    AdicionaBarraTopo(PanelTitulo);

    auto *v = new QVBoxLayout(Cliente());
    auto *filtros = new QGridLayout;
    v->addLayout(filtros);
    TLayoutFiltros l(Cliente(), filtros);
    l.Codigo(0, 0, "Caixa", "EditCxCod", EditCxCod, "EditCxDes", EditCxDes, "bbCx", bbCx);
    CheckAgrupLanc = l.Check(0, 4, "CheckAgrupLanc", "Agrupa Lançamento");
    CheckOutrasCob = l.Check(0, 6, "CheckOutrasCob", "Permite Agrupamento com Cobranças Distintas");
    CBDescCheque = l.Check(0, 8, "CBDescCheque", "Desconto de Cheque");

    QueryDoc = new TQuery(&dbvux(), this);
    QueryDoc->setObjectName(QStringLiteral("QueryDoc"));
    // With cached updates a posted row stays in the dataset's memory instead of being written back
    // through this joined statement. That lets bbBaixarClick post the last edit and pass the typed
    // values on to TDMDoc.
    QueryDoc->SetCachedUpdates(true);
    DsDoc = new TDataSource(this);
    DsDoc->setObjectName(QStringLiteral("DsDoc"));
    DsDoc->SetDataSet(QueryDoc);
    DBGrid1 = new TDBGrid(Cliente());
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsDoc);
    AdicionaColunasBaixa(DBGrid1, ColunasBaixaCReceb());
    v->addWidget(DBGrid1, 1);
    GradeDoc = new TGradeBaixa(DBGrid1, this, TRegraBaixa::Navegador);
    GradeDoc->SetBarraStatus(StatusBar1);
    DBGrid1->OnTitleClick = [](TColumn *c) { LocalizaPorColuna(c); };

    StatusLanc = new TStatusBar(Cliente());
    StatusLanc->SetName(QStringLiteral("StatusLanc"));
    // Captions take the even panels (0, 2, 4) and values the odd ones (1, 3, 5). CarregaDocumentos
    // writes the values by index, so a panel inserted here shifts its targets.
    for (const char *texto : {"Qtde.", "0", "Valor Total", "00,00", "Valor Total Pago", "00,00"}) {
        TStatusPanel &p = StatusLanc->Panels().Add();
        p.SetText(QString::fromUtf8(texto));
        // Texts longer than five characters get the wide panel: "Valor Total" has 11 and takes
        // 120, while "Qtde." and "00,00" have exactly 5 and take 90.
        p.SetWidth(QString::fromUtf8(texto).size() > 5 ? 120 : 90);
    }
    v->addWidget(StatusLanc);

    auto *botoes = new QHBoxLayout;
    botoes->addStretch(1);
    bbBaixar = new TBitBtn(QStringLiteral("Baixar"), Cliente());
    bbBaixar->SetName(QStringLiteral("bbBaixar"));
    bbBaixar->OnClick = [this](QObject *s) { bbBaixarClick(s); };
    bbCancelar = new TBitBtn(QStringLiteral("Cancelar"), Cliente());
    bbCancelar->SetName(QStringLiteral("bbCancelar"));
    bbCancelar->OnClick = [this](QObject *) { Close(); };
    botoes->addWidget(bbBaixar);
    botoes->addWidget(bbCancelar);
    v->addLayout(botoes);
}

TFormBaixaCReceb::~TFormBaixaCReceb() = default;

QString TFormBaixaCReceb::SQLDocumentos(bool sugereJuros)
{
    // The expression goes into the statement twice, as docjurosb and inside valor_pag. The literal
    // 0 keeps the docjurosb field present when interest is not suggested, so the grid's column
    // still has its data.
    const QString juros = sugereJuros
                              ? QStringLiteral("f_calc_juros(d.docempparcod, d.docdvenc, d.docv, "
                                               "'J')")
                              : QStringLiteral("0");
    // The paid value is docv less the discount plus the interest: 100.00 with a discount of 5.00
    // and interest of 2.50 gives 97.50, or 95.00 without suggested interest. The joins to tc and
    // conta are inner, so a document without a matching collection type or account is left out,
    // whereas a missing bank, debtor or seller just leaves its description null.
    return QStringLiteral(
               "select d.docdevparcod, p.pardes, d.doccod, d.doctipo, d.docsta, d.docdvenc, "
               "d.docv, d.docnum, d.doctccod, d.docbancod, cast(coalesce(d.docdescb, 0) as "
               "numeric(15,2)) as docdescb, cast(") +
           juros +
           QStringLiteral(" as numeric(15,2)) as docjurosb, d.doc_notafiscal, cast(d.docv - "
                          "coalesce(d.docdescb, 0) + ") +
           juros +
           QStringLiteral(
               " as double precision) as valor_pag, d.docnn, d.docsit, d.docdsit, d.docdesc, "
               "d.docjuros, cast(now() as timestamp) as docdpag, d.docdbai, d.docag, d.doccc, "
               "d.docobs, d.docdlan, d.docdsta, d.docfunparcod, d.doc_conta_id, tc.tctdoc as "
               "cob, tc.tcdes as cobranca, ban.bandes as banco, conta.conta_descricao as conta, ") +
           SQLDiasAtraso(QStringLiteral("d")) +
           QStringLiteral(" as dias_atraso, d.docobsbol, v.pardes as vend, d.docdemi, "
                          "d.doc_cc_id, d.docempparcod from doc d join tc on tc.tccod = "
                          "d.doctccod join conta on conta.conta_id = d.doc_conta_id left join ban "
                          "on ban.bancod = d.docbancod left join par p on p.parcod = "
                          "d.docdevparcod left join par v on v.parcod = d.docrcaparcod where "
                          "d.docempparcod = :empresa and d.doccod = any(cast(:codigos as "
                          "integer[]))");
}

void TFormBaixaCReceb::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    Baixou = false;
    // The settings are copied once per window, before the grid and the check boxes are prepared
    // from them. A setting changed while the window is open does not reach it.
    const TConfBaixa conf = LeConfBaixa();
    agrupDocBaixa_ = conf.AgrupDocBaixa;
    permiteAgrupCobDist_ = conf.PermiteAgrupCobDist;
    sugValorJuros_ = conf.SugValorJuros;
    GradeDoc->SetSugereJuros(sugValorJuros_);
    AcoplaChecksBaixa(CheckAgrupLanc, CheckOutrasCob, CBDescCheque, agrupDocBaixa_,
                      permiteAgrupCobDist_);
    auto *sqlCx = TCriadorSQL::Create(QStringLiteral("cx"), QStringLiteral("cxcod"),
                                      QStringLiteral("cxdes as Descricao"), this);
    TCriadorLookup::Create(EditCxCod, {EditCxDes}, bbCx, sqlCx->Callback());
    PreparaGradeBaixa(*GradeDoc, ColunasBaixaCReceb());
    // Both here and in CarregaDocumentos this follows PreparaGradeBaixa, so the lock and the
    // colour of the value columns are applied last.
    ConfiguraColunasValores();
}

void TFormBaixaCReceb::ConfiguraColunasValores()
{
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i) {
        TColumn *coluna = DBGrid1->Columns().Items(i);
        // Columns outside the three value fields keep the state they already have. For the three,
        // both the locked and the typed state are set explicitly, so the method can be repeated
        // after a reload.
        if (!ColunaValorBaixaCReceb(coluna->FieldName()))
            continue;
        coluna->SetReadOnly(sugValorJuros_);
        // The column, not the field: the payment date's recalculation still writes them.
        coluna->SetColor(sugValorJuros_ ? clInfoBk : clWhite);
    }
}

void TFormBaixaCReceb::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // The grid's rules receive this member, but bbBaixarClick passes its own "RECEBER" literal to
    // TDMDoc. The two have to stay equal.
    TipoConta = QStringLiteral("RECEBER");
    GradeDoc->SetTipoConta(TipoConta);
    SetCaption(QStringLiteral("Baixa de Títulos a Receber"));
    // The list the browser loaded stays: the screen's start leaves the dataset alone.
    IniciaFormulario(this);
    StatusBar1->Panels()[0].SetText(QStringLiteral("[F9] Atribuir mesmo valor para o campo"));
    PreparaCaixaBaixa(EditCxCod, EditCxDes, bbCx, PrivSelecionarCaixaBaixaReceber);
}

void TFormBaixaCReceb::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // The key is zeroed before leaving so that nothing further along handles the same Escape, and
    // the return keeps it from the base class too.
    if (key == VK_ESCAPE) {
        key = 0;
        SaidaTelaBaixa(this, QueryDoc);
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormBaixaCReceb::CarregaDocumentos(const QString &codigos)
{
    const QString lista = ListaCodigosParametro(codigos);
    // One text serves both the grid and the totals below. The ordering is added for the grid
    // alone, since the totals do not need it.
    const QString sql = SQLDocumentos(sugValorJuros_);
    QueryDoc->Close();
    QueryDoc->SQL().SetText(sql + QStringLiteral(" order by d.docdvenc, d.docnum"));
    QueryDoc->ParamByName(QStringLiteral("empresa")).SetAsInteger(Sessao.CodigoEmpresa);
    QueryDoc->ParamByName(QStringLiteral("codigos")).SetAsString(lista);
    AbreTabela(*QueryDoc);
    QueryDoc->First();
    PreparaGradeBaixa(*GradeDoc, ColunasBaixaCReceb());
    ConfiguraColunasValores();
    // The totals run the same statement as a subquery, so they cover the same documents as the
    // grid. This query takes positional parameters: ":empresa" becomes ":0" and ":codigos" becomes
    // ":1", and the array must list the company first and the codes second. The replacement works
    // on a copy, leaving sql intact. With no matching document the count is 0 and both sums are
    // null.
    const Variant totais =
        RetornaValorSQL(QStringLiteral("select count(doccod), sum(docv), sum(valor_pag) from (") +
                            QString(sql)
                                .replace(QStringLiteral(":empresa"), QStringLiteral(":0"))
                                .replace(QStringLiteral(":codigos"), QStringLiteral(":1")) +
                            QStringLiteral(") as t"),
                        VarArrayOf({Variant(Sessao.CodigoEmpresa), Variant(lista)}));
    StatusLanc->Panels()[1].SetText(QString::number(totais[0].AsInteger()));
    StatusLanc->Panels()[3].SetText(FormataValor(totais[1].AsFloat()));
    StatusLanc->Panels()[5].SetText(FormataValor(totais[2].AsFloat()));
}

void TFormBaixaCReceb::bbBaixarClick(QObject *)
{
    // A cell still being edited is posted first; otherwise its last typed value would be missing
    // from the row TDMDoc reads. A closed dataset is not in dsEdit, so it passes on to the check
    // below.
    if (QueryDoc->State() == dsEdit)
        QueryDoc->Post();
    if (!QueryDoc->Active() || QueryDoc->IsEmpty()) {
        MostraMensagem(QStringLiteral("Selecione ao menos um documento."), MENS_ADVERTENCIA);
        return;
    }
    // toInt gives 0 for empty text as well as for text that is not a number, so both end in the
    // same request for the cash account.
    const int caixa = EditCxCod->Text().trimmed().toInt();
    if (caixa == 0) {
        MostraMensagem(QStringLiteral("Informe o Caixa."), MENS_ADVERTENCIA);
        return;
    }
    MostraAguarde(2);
    QString erro;
    bool baixou = false;
    // Exceptions are held here so that FechaAguarde still runs and the wait window is gone before
    // a message appears. EAbort leaves erro empty and baixou false, which ends the method
    // silently; it is caught first because it is the more specific type.
    try {
        TDMDoc dm(this);
        // The settlement runs only after the validation returns true. When it returns false,
        // baixou stays false and the window remains open for corrections.
        if (dm.ValidarBaixaDocumentos(*QueryDoc, caixa, CheckAgrupLanc->Checked(),
                                      CheckOutrasCob->Checked()))
            baixou = dm.BaixarDocumentos(*QueryDoc, caixa, QStringLiteral("RECEBER"),
                                         CBDescCheque->Checked(), CheckAgrupLanc->Checked(), false);
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        erro = MensagemExcecao(e);
    }
    FechaAguarde();
    if (!erro.isEmpty()) {
        MostraMensagem(erro, MENS_ADVERTENCIA);
        return;
    }
    if (!baixou)
        return;
    MostraMensagem(QStringLiteral("Baixa realizada com Sucesso."), MENS_INFORMACAO);
    // Set before Close, so the flag is already in place when the window's closing is handled.
    Baixou = true;
    Close();
}
