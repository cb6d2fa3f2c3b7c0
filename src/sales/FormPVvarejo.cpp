/*
 * Runs the retail order screen: it builds the data sets and widgets in code, then lets the user
 * create, alter, search, save and delete orders. The header in QueryPV and the lines in QueryPVI
 * are posted together. The before-post event verifies the order and fills in what the verification
 * decided, and the after-post event writes header and lines in one transaction. tbGravarClick then
 * reloads the order and goes on to invoicing. What an order held before an alteration is captured
 * once, when editing starts, and goes to the save with the new values.
 */
#include "sales/FormPVvarejo.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RegistroForms.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/rules/RegrasNegocio.h"
#include "core/system/Ajuda.h"
#include "core/system/ECF.h"
#include "core/system/UtilSistema.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/Documentos.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/devices/FiscalPrinterFactory.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "products/PrecoTabelaCanal.h"
#include "registrations/RegistroEmEdicao.h"
#include "sales/ColunasCodigoDesdobramento.h"
#include "sales/ControlesPV.h"
#include "sales/CreditoPrazo.h"
#include "sales/DesdobramentoParcelas.h"
#include "sales/EscolhaCabecalhoPV.h"
#include "sales/ExclusaoPedidoTela.h"
#include "sales/FormExc.h"
#include "sales/GravacaoPVVarejo.h"
#include "sales/GravacaoPVVarejoTela.h"
#include "sales/RotinasPedido.h"
#include "shell/Login.h"

#include <QApplication>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

#include <initializer_list>
#include <utility>

// A QPointer goes back to null by itself when the window is destroyed, so code that reaches the
// screen through this global can test it instead of holding a dangling pointer.
QPointer<TFormPVvarejo> FormPVvarejo;

namespace {
namespace varejo {

// The width is a maximum, not a fixed size, so a layout may still shrink the field. The parent
// widget owns the edit and deletes it; callers keep a plain pointer.
TEdit *Editavel(QWidget *pai, const QString &nome, int largura)
{
    auto *e = new TEdit(pai);
    e->SetName(nome);
    e->setMaximumWidth(largura);
    return e;
}

// A code and description read by one statement (":0" the code); both empty when no row.
std::pair<int, QString> CodigoDescricao(const QString &sql, const Variant &codigo)
{
    auto q = AbreConsultaSQL(sql, codigo);
    // The 0 returned here is what callers test with "first <= 0" to move on to their next default,
    // so a code that is not found and a code that is not configured take the same path.
    if (q->IsEmpty())
        return {0, QString()};
    return {q->Fields(0).AsInteger(), q->Fields(1).AsString()};
}

} // namespace varejo
} // namespace

// Builds the order search. The only bound parameter is :0, the pattern compared with the order
// code as text; company and user come from session settings. With mapeados the status MP is
// accepted too; with cupom the statuses EP and FN and the nickname column drop out. For example,
// mapeados and cupom together accept AP, AA and MP, while neither of them gives AP, AA, EP and FN.
QString SQLPesquisaPedidosVarejo(bool mapeados, bool soDoRCA, bool cupom)
{
    const QString status =
        cupom      ? (mapeados ? QStringLiteral("((pvsta='AP')or(pvsta='AA')or(pvsta='MP')) ")
                               : QStringLiteral("((pvsta='AP')or(pvsta='AA')) "))
        : mapeados ? QStringLiteral("((pvsta='AP')or(pvsta='AA')or(pvsta='MP')or(pvsta='EP')or("
                                    "pvsta='FN')) ")
                   : QStringLiteral("((pvsta='AP')or(pvsta='AA')or(pvsta='EP')or(pvsta='FN')) ");
    // current_setting raises an error when the setting does not exist in the session, so
    // DefineFiltrosPesquisaVarejo has to run on the same connection before this statement. The
    // user setting is read only when soDoRCA is on.
    return QStringLiteral("select pvcod,pvempparcod,par2.pardes as Cliente,") +
           (cupom ? QString() : QStringLiteral("pv_apelido as apelido,")) +
           QStringLiteral(
               "par1.pardes "
               "as RCA,pvvt as Valor from pv join par as par1  on (pvparcod=par1.parcod) join par "
               "as par2 on (pvcliparcod=par2.parcod) where cast(pvcod as varchar(254)) like :0 and "
               "pvempparcod=cast(current_setting('orvalek.pvvarejo_empresa') as integer) and ") +
           status + QStringLiteral("and (pvca='BL') ") +
           (soDoRCA
                ? QStringLiteral(" and pvparcod = cast(current_setting('orvalek.pvvarejo_usuario') "
                                 "as integer) ")
                : QString()) +
           QStringLiteral("order by pvcod");
}

void DefineFiltrosPesquisaVarejo(int empresa, int usuario)
{
    // The last argument, false, makes the settings last for the whole session instead of the
    // current transaction, so they are still there when the search runs later. They also keep
    // their old values until this is called again, so call it before each search. set_config takes
    // text, hence the conversion here and the cast to integer in the search.
    ExecutaSQL(QStringLiteral("select set_config('orvalek.pvvarejo_empresa', :0, false), "
                              "set_config('orvalek.pvvarejo_usuario', :1, false)"),
               VarArrayOf({QString::number(empresa), QString::number(usuario)}));
}

// ---- Creation ----

TFormPVvarejo::TFormPVvarejo(QWidget *parent)
    : TFormPedidoVenda(parent, QStringLiteral("FormPVvarejo"),
                       QStringLiteral("Manutenção de Pedidos de Venda"))
{
    SetPosition(poScreenCenter);
    resize(1000, 680);
    // The order matters. The controls made by MontaTela are bound to DsPV, DsPVI, DSCPRPG and
    // DsDoc, which CriaDados creates, and the handlers set further down need the controls to
    // exist.
    CriaDados();
    MontaTela();
    LigaLookups();
    LigaItens();
    LigaEfetivacao();

    LigaEventosPedido();
    tbAjuda->OnClick = [](QObject *) { AbreAjuda(52); };
    LigaImpressao();
    bbPro->OnClick = {this, &TFormPVvarejo::bbProClick};
    bbseta->OnClick = {this, &TFormPVvarejo::bbsetaClick};
    DBEdit19->OnEnter = {this, &TFormPVvarejo::DBEdit19Enter};
    DBEdit19->OnExit = {this, &TFormPVvarejo::DBEdit19Exit};
    DBEdit19->OnKeyPress = [this](QObject *, QChar &k) {
        // Enter moves on to the next control, but while an existing order is being edited the
        // header must be valid first. On a refusal ValidaCabecalho has already shown its message
        // and may have moved the focus, so SelectNext must not run. A new order, in dsInsert, is
        // not checked at this point.
        if (k == QChar(13)) {
            if (QueryPV->State() == dsEdit && !ValidaCabecalho())
                return;
            k = QChar();
            SelectNext(DBEdit19);
            return;
        }
        FiltraTeclaDecimal(k, DBEdit19->Text(), false, false);
    };
    Edit10->OnEnter = {this, &TFormPVvarejo::Edit10Enter};
    Edit10->OnExit = {this, &TFormPVvarejo::Edit10Exit};
    Edit10->OnKeyPress = [this](QObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            SelectNext(Edit10);
            return;
        }
        FiltraTeclaNumerica(k);
    };
    for (TDBEdit *e : {DBEdit5, DBEdit18, DBEdit17}) {
        e->OnEnter = [](QObject *s) { DestacaControle(s); };
        e->OnExit = [](QObject *s) { RestauraCorControle(s); };
        // The pointer is captured by value because the handler runs long after the loop ends; a
        // reference to the loop variable would dangle. Each handler needs its own edit, since the
        // filter looks at the text already typed.
        e->OnKeyPress = [e](QObject *, QChar &k) {
            FiltraTeclaDecimal(k, e->Text(), false, false);
        };
    }
    for (TDBEdit *e : {DBEdit2, DBEdit3, DBEditProgramado}) {
        e->OnEnter = [](QObject *s) { DestacaControle(s); };
        e->OnExit = [](QObject *s) { RestauraCorControle(s); };
    }
    MemoObs->OnKeyPress = [](QObject *, QChar &k) { FiltraTeclaMaiuscula(k); };
    // Arriving at the items page puts the cursor in the product code, ready for typing. The field
    // is disabled outside an edit, and then the focus stays where it is.
    PageControl1->OnChange = {this, [this](QObject *) {
                                  if (PageControl1->ActivePage() == tsItens &&
                                      EditCodPro->Enabled() && EditCodPro->isVisible())
                                      EditCodPro->SetFocus();
                              }};
    QueryPV->OnCalcFields = {this, [this](TDataSet &d) { QueryPVCalcFields(d); }};
    QueryPV->BeforeEdit = {this, [this](TDataSet &d) { QueryPVBeforeEdit(d); }};
    QueryPV->AfterPost = {this, [this](TDataSet &d) { QueryPVAfterPost(d); }};
    QueryPVI->OnNewRecord = {this, [this](TDataSet &d) { QueryPVINewRecord(d); }};
    // Rounded corners, kept at every size; open auxiliary windows stay in front.
    OnResize = {this, [this](QObject *) {
                    // A window mask is a fixed region in pixels and does not stretch with the
                    // window. If it were not rebuilt here, a window made larger would stay clipped
                    // to its earlier outline.
                    QPainterPath contorno;
                    contorno.addRoundedRect(QRectF(rect()), 10, 10);
                    setMask(QRegion(contorno.toFillPolygon().toPolygon()));
                }};
    OnActivate = {this, [this](QObject *) { TrazFormsAuxiliaresFrente(this); }};
}

// Defined here rather than left implicit because gravacao_ is a unique_ptr, and deleting what it
// owns needs the complete type of the save service, which this file includes.
TFormPVvarejo::~TFormPVvarejo() = default;

void TFormPVvarejo::CriaDados()
{
    // The first parameter is the order code and the second the company, and both are needed to
    // identify one order. The lines query set in FormShow keeps the same parameter order.
    CriaDadosPedido(QStringLiteral("select *\nfrom pv\nwhere pvcod=:0  and pvempparcod=:1"),
                    QString(), QString());
    // Returns the field by reference so that a call can be chained with SetRequired. The pointer
    // to the form is captured, and the lambda does not outlive this method.
    auto campo = [this](const char *nome, TFieldType tipo, const char *rotulo,
                        const char *formato) -> TField & {
        return CampoRotuladoPV(*QueryPV, nome, tipo, rotulo, formato);
    };
    campo("pvcod", ftInteger, "Código", "00000000");
    campo("pvempparcod", ftInteger, "Empresa", "00000000");
    campo("pvca", ftString, "Canal Atend.", "");
    campo("pvqtdetitens", ftFloat, "", "00000");
    campo("pvvt", ftFloat, "", "#,##0.00");
    campo("pvvtate", ftFloat, "Vl. Total Atend.", "#,##0.00");
    campo("pvcliparcod", ftInteger, "Cliente", "").SetRequired(true);
    campo("pvparcod", ftInteger, "R.C.A.", "00000000");
    campo("pvsta", ftString, "Status", "");
    campo("pvppcod", ftInteger, "Plano de Pagamento", "");
    campo("pvtccod", ftInteger, "Tipo de Cobrança", "").SetRequired(true);
    campo("pvopnfcod", ftInteger, "Operação da Nota Fiscal", "").SetRequired(true);
    campo("pvdprog", ftDateTime, "Data de Programação", "").SetRequired(true);
    campo("pvdesc", ftFloat, "", "#,##0.00");
    campo("pv_qtde_cestas", ftFloat, "Qtde de Cestas", "");
    // Freight and insurance are required, yet the user need not type them: QueryPVNewRecord starts
    // both at 0, so a new order meets the rule unless someone empties the field.
    campo("pvfrete", ftFloat, "Valor do Frete", "#,##0.00").SetRequired(true);
    campo("pv_seguro", ftFloat, "Valor do Seguro", "#,##0.00").SetRequired(true);
    campo("pvsupparcod", ftInteger, "Supervisor", "");
    campo("pv_av_codigo", ftInteger, "Área de Venda do Cliente", "");
    campo("pv_cg_codigo", ftInteger, "Grupo do Cliente", "");
    campo("pv_indice", ftFloat, "Índice", "");
    // Not written by the order's statements: the observation has its own, the others belong to
    // other programs or to "&Alterar"'s transaction.
    for (const char *leitura : {"pvobs", "pvretornofv", "pvdadoscob"})
        QueryPV->AddField(QString::fromLatin1(leitura), ftMemo).SetReadOnly(true);
    // The name is wrapped in QByteArray so that the comparison looks at the characters; comparing
    // two plain char pointers would compare addresses. pv_tipo_venda becomes a text field and the
    // other two become integers.
    for (const char *leitura : {"pv_tipo_venda", "pvusuparcodalterando", "pv_canal_atendimento"})
        QueryPV
            ->AddField(QString::fromLatin1(leitura),
                       QByteArray(leitura) == "pv_tipo_venda" ? ftString : ftInteger)
            .SetReadOnly(true);
    for (const char *calculado : {"uf", "Cidade", "Localidade"})
        QueryPV->AddCalcField(QString::fromLatin1(calculado), ftString, 60);
    DsPV = CriaFonteCadastro(this, QStringLiteral("DsPV"), QueryPV);

    MontaComandosItensPV(*UsPVI, {"pvipvempparcod",
                                  "pvipvcod",
                                  "pviprocod",
                                  "pviqtde",
                                  "pviqtdeate",
                                  "pvivv",
                                  "pvivvate",
                                  "pviqtdeatecar",
                                  "pvivcre",
                                  "pvivcfi",
                                  "pvivcme",
                                  "pvivcmf",
                                  "pvivccb",
                                  "pviuvessegcod",
                                  "pviuveun",
                                  "pviuvemult",
                                  "pvicrceperccom",
                                  "pvicrcepercdesc",
                                  "pvicrcepercded",
                                  "pvi_cesta_id",
                                  "pvi_val_vendido",
                                  "pvicrtcperccom",
                                  "pvicrtcpercdesc",
                                  "pvicrtcpercded",
                                  "pvicecod",
                                  "pvicrcecrcod",
                                  "pvicrcepercinter",
                                  "pvicrcepercmin",
                                  "pvicrcecarencia",
                                  "pvialtcrcecrcod",
                                  "pvialtcrceperccom",
                                  "pvialtcrcepercdesc",
                                  "pvialtcrcepercded",
                                  "pvialtcrcepercinter",
                                  "pvialtcrcepercmin",
                                  "pvialtcrcecarencia",
                                  "pviprodes",
                                  "pviproref",
                                  "pvivt",
                                  "pvivtate",
                                  "pvivunit",
                                  "pvivdesc",
                                  "pvipercdesc",
                                  "pvipesob",
                                  "pvi_ca",
                                  "pvifunparcod",
                                  "pvipopcod"});
    for (const auto &[nome, rotulo, formato] :
         std::initializer_list<std::tuple<const char *, const char *, const char *>>{
             {"pviqtde", "Qtde", "#,##0.00"},
             {"pviqtdeate", "Qtde Atend.", ""},
             {"pvivv", "Vl. Bruto", "#,##0.0000"},
             {"pvivvate", "Vl. Liq", "#,##0.0000"},
             {"pvivt", "Valor Total", "#,##0.00"},
             {"pvivunit", "Valor Unitário", ""},
             {"pvivdesc", "Desconto", ""},
             {"pvipercdesc", "% Desc", ""},
             {"pvipesob", "Peso Bruto", ""}}) {
        // Labels go through fromUtf8 because they may hold accented letters, while column names
        // are plain ASCII and can use fromLatin1.
        TField &f = QueryPVI->AddField(QString::fromLatin1(nome), ftFloat)
                        .SetDisplayLabel(QString::fromUtf8(rotulo));
        // An empty format string means that the column keeps its default display, so the format is
        // set only when there is a first character.
        if (*formato)
            f.SetDisplayFormat(QString::fromLatin1(formato));
    }
    for (const auto &[nome, rotulo] : std::initializer_list<std::pair<const char *, const char *>>{
             {"pvipvempparcod", "Empresa"},
             {"pvipvcod", "Pedido"},
             {"pviprocod", "Cod."},
             {"pviuvessegcod", "Embalagem"},
             {"pvi_cesta_id", "Cesta"}})
        QueryPVI->AddField(QString::fromLatin1(nome), ftInteger)
            .SetDisplayLabel(QString::fromUtf8(rotulo));
    CriaFonteItensPedido();

    // The data source comes back through the reference parameter, so one call fills both the query
    // member and the source that the grids are bound to later.
    auto leitura = [this](const char *nome, const char *fonte, const QString &sql,
                          TDataSource *&ds) { return CriaLeituraPV(this, nome, fonte, sql, ds); };
    // These are inner joins, so an order whose client, representative, collection type or fiscal
    // operation has no matching row yields no row at all, not a row with blanks.
    QAuxPV =
        leitura("QAuxPV", "DsAuxPV",
                QStringLiteral(
                    "select pvempparcod, pvcod, pvdlanc, r.pardes as vendedor, tcdes, opnfdes, "
                    "c.pardes as cliente, c.parfan, c.parcnpjcpf, c.parierg, c.parcod, "
                    "c.par_inscr_produtor, pvvt from pv join tc on tccod = pvtccod join par c on "
                    "c.parcod = pvcliparcod join par r on r.parcod = pvparcod join opnf on "
                    "opnfcod = pvopnfcod where pvcod = :0 and pvempparcod = :1"),
                DsAuxPV);
    QAuxPVI = leitura("QAuxPVI", "DsAuxPVI",
                      QStringLiteral("select *\nfrom pvi \nwhere\n pvipvcod = :0 and "
                                     "pvipvempparcod =:1"),
                      DsAuxPVI);
    // The parameters are, in order, document number, series, party and company, the same order in
    // which AbreEfetivacaoPedido selects them from the invoice. Only parcels with status A are
    // read. The join to nf is a left join so that a parcel without a matching nf row still
    // appears. The blank "check" column comes first and has its grid title cleared when the page
    // opens.
    QueryCPRPG = leitura(
        "QueryCPRPG", "DSCPRPG",
        QStringLiteral(
            "select cast('' as char(1)) as check, cprpgdvenc, cprpgtccod, cprpgv, cprpgdescv, "
            "cast(cprdocnum||'-'||cprdocserie||'/'||cprpgcod as varchar(10)) as parcela, "
            "cprdevparcod, cprpgnumdoc, cprpgbancod, cprpgag, cprpgcc, cprpgnn, "
            "cprpg_d_competencia, cpr_cart_codigo, cprrcaparcod, cprtipo, cprdocnum, "
            "cpr_notafiscal, cprpgcprcod, cprpgcod, cprpgcprempparcod, cpr_conta_id, cpr_cc_id, "
            "cprpgsta, cprpgfunparcod, cprpgdvenco, cprdemi, cprpg_arq_remessa, cprpgdpag, "
            "nfcarcod from cprpg join cpr on cprcod = cprpgcprcod and cprempparcod = "
            "cprpgcprempparcod and cprtipo in ('CRC','CRO') left join nf on nfnum = cprdocnum and "
            "nfserie = cprdocserie and nfempparcod = cprempparcod where cprpgsta in ('A') and "
            "cprdocnum = :0 and cprdocserie = :1 and cprparcod = :2 and cprempparcod = :3 order "
            "by cprdocnum, cprdocserie, cprpgcprcod, cprpgcod"),
        DSCPRPG);
    // With cached updates, changes to the parcels stay in memory and reach the database only when
    // the pending updates are applied through USCPRPG.
    QueryCPRPG->SetCachedUpdates(true);
    USCPRPG = new TUpdateSQL(this);
    USCPRPG->setObjectName(QStringLiteral("USCPRPG"));
    QueryCPRPG->SetUpdateObject(USCPRPG);
    // This query takes no parameter and its filter is not tied to the order on screen, so
    // AbreEfetivacaoPedido can simply close and open it again to start the page afresh.
    QueryDoc = leitura(
        "QueryDoc", "DsDoc",
        QStringLiteral("select docempparcod, doccod, doctipo, docsta, docdvenc, docv, "
                       "doclanccredcli, docbaicredcli, docdesc, doctccod, docnum, docbancod, "
                       "docag, doccc, docdlan, docdpag, docdbai, docdevparcod, docdsta, docjuros, "
                       "docdvenco, docfunparcod, docrcaparcod, docnn, docdescb, docjurosb, "
                       "doc_d_competencia, doc_cart_codigo, doc_conta_id, doc_notafiscal, "
                       "doc_arq_remessa, doc_cc_id, doc_cx_ef from doc\nwhere doccod = 0"),
        DsDoc);
    QueryDoc->SetCachedUpdates(true);
    USDoc = new TUpdateSQL(this);
    USDoc->setObjectName(QStringLiteral("USDoc"));
    QueryDoc->SetUpdateObject(USDoc);
    // The nested conditions choose the type by column: docdvenc is a date with time,
    // doc_d_competencia a plain date, and the other two are integer codes. The four are required,
    // so a document cannot be posted without them.
    for (const auto &[nome, rotulo] : std::initializer_list<std::pair<const char *, const char *>>{
             {"docdvenc", "D.Venc"},
             {"doc_d_competencia", "Competência"},
             {"doc_cart_codigo", "Carteira"},
             {"doc_conta_id", "Conta"}})
        QueryDoc
            ->AddField(QString::fromLatin1(nome), QByteArray(nome) == "docdvenc" ? ftDateTime
                                                  : QByteArray(nome) == "doc_d_competencia"
                                                      ? ftDate
                                                      : ftInteger)
            .SetDisplayLabel(QString::fromUtf8(rotulo))
            .SetRequired(true);
}

void TFormPVvarejo::MontaTela()
{
    CriaBarraPedido();
    BotoesRegistroPedido();
    // No order is loaded yet, so there is nothing to alter or delete. DsPVStateChange sets the
    // buttons again from the state of the data set and the user's rights.
    tbAlterar->SetEnabled(false);
    tbExcluir->SetEnabled(false);
    tbBuscar = BotaoBarra("tbBuscar", "&Buscar");
    tbImprimir = BotaoBarra("tbImprimir", "&Imprimir");
    tbReducaoZ = BotaoBarra("tbReducaoZ", "Red. Z");
    tbLeituraX = BotaoBarra("tbLeituraX", "Leit.X");
    tbCat52 = BotaoBarra("tbCat52", "Cat52");
    tbAjuda = BotaoBarra("tbAjuda", "A&juda");
    tbSair = BotaoBarra("tbSair", "&Sair");

    QWidget *c = Cliente();
    auto *v = new QVBoxLayout(c);
    auto *topo = new QWidget(c);
    auto *ht = new QHBoxLayout(topo);
    ht->setContentsMargins(0, 0, 0, 0);
    PanelCodigo = CriaPainelCodigo(topo);
    ht->addWidget(PanelCodigo);
    auto *rotuloPedido = new TLabel(QStringLiteral("Pedido"), topo);
    rotuloPedido->SetName(QStringLiteral("LabelPedido"));
    ht->addWidget(rotuloPedido);
    RGSituacao = new TRadioGroup(topo);
    RGSituacao->SetName(QStringLiteral("RGSituacao"));
    RGSituacao->SetCaption(QStringLiteral("Situação"));
    RGSituacao->SetColumns(2);
    // The position of these items is part of the logic. Index 0 is saved as status AA and index 1
    // as AP in QueryPVBeforePost, and DadosGravacao takes index 1 to mean a quotation. Swapping or
    // inserting items here changes what gets saved.
    RGSituacao->Items().Add(QStringLiteral("Pedido(Aprovado)"));
    RGSituacao->Items().Add(QStringLiteral("Orçamento(Pendente)"));
    RGSituacao->SetEnabled(false);
    ht->addWidget(RGSituacao, 1);
    ht->addWidget(new TLabel(QStringLiteral("Programado P/"), topo));
    DBEditProgramado =
        CriaCampoPV(topo, QStringLiteral("DBEditProgramado"), DsPV, QStringLiteral("pvdprog"), 130);
    ht->addWidget(DBEditProgramado);
    ht->addWidget(new TLabel(QStringLiteral("Cnpj/CPF ECF"), topo));
    DBEdit9 =
        CriaCampoPV(topo, QStringLiteral("DBEdit9"), DsPV, QStringLiteral("pv_cnpjcpf_ecf"), 150);
    ht->addWidget(DBEdit9);
    v->addWidget(topo);

    CriaPaginasPedido(c);
    tsCabecalho = PaginaPedido("tsCabecalho", "Cabeçalho");
    tsItens = PaginaPedido("tsItens", "Itens");
    tsEfetivacao = PaginaPedido("tsEfetivacao", "Efetivação");
    tsRetornoECF = PaginaPedido("tsRetornoECF", "Retorno da impressora ECF");
    v->addWidget(PageControl1, 1);
    // The pages must exist before these calls, since each method builds its layout on the page it
    // fills. MontaRodape comes after the pages so that the totals bar lands below them.
    MontaCabecalho();
    MontaItens();
    MontaEfetivacao();
    auto *vr = new QVBoxLayout(tsRetornoECF);
    MemoRetornoECF = new TMemo(tsRetornoECF);
    MemoRetornoECF->SetName(QStringLiteral("MemoRetornoECF"));
    MemoRetornoECF->SetReadOnly(true);
    vr->addWidget(MemoRetornoECF);
    MontaRodape(c);
    StatusBar1->Panels().Add();
    // Index 3 is the panel just added, so the bar must already hold three. QueryPVAfterScroll
    // writes the total weight in panel 2 and the number of items in this one.
    StatusBar1->Panels()[3].SetWidth(150);
}

void TFormPVvarejo::MontaCabecalho()
{
    QWidget *p = tsCabecalho;
    auto *v = new QVBoxLayout(p);
    auto *g = new QGridLayout;
    v->addLayout(g);
    int linha = 0;
    // Creates one row made of code, button and description, and advances linha for the next. The
    // button and the description come back through the reference parameters, the code field and
    // its label through the pair. Captures are by reference, which is fine because the lambda is
    // used only inside this method.
    auto codigo = [&](const char *rotulo, const char *nome, const char *campo, const char *botao,
                      const char *descricao, TBitBtn *&b, TEdit *&d) {
        const TLinhaCodigoPV l =
            CriaLinhaCodigoPV(g, linha++, p, DsPV, rotulo, nome, campo, botao, descricao);
        b = l.Botao;
        d = l.Descricao;
        return std::make_pair(l.Codigo, l.Rotulo);
    };
    auto [rca, rotuloRCA] =
        codigo("R.C.A.", "DBEdit1", "pvparcod", "bbRCA", "EditRCADes", bbRCA, EditRCADes);
    DBEdit1 = rca;
    LabelRCA = rotuloRCA;
    LabelRCA->SetName(QStringLiteral("LabelRCA"));
    DBEdit4 =
        codigo("Cliente", "DBEdit4", "pvcliparcod", "bbCli", "EditCliDes", bbCli, EditCliDes).first;
    DBEdit7 =
        codigo("Plano Pag.", "DBEdit7", "pvppcod", "bbPP", "EditCPDes", bbPP, EditCPDes).first;
    DBEdit6 = codigo("Cob.", "DBEdit6", "pvtccod", "bbTC", "EditTCDes", bbTC, EditTCDes).first;
    DBEdit8 =
        codigo("Operação", "DBEdit8", "pvopnfcod", "bbOPNF", "EditOPNFDes", bbOPNF, EditOPNFDes)
            .first;
    // The five rows above took 0 to 4, so linha is 5 here and the nickname falls on the row after
    // the last code.
    g->addWidget(new TLabel(QStringLiteral("Apelido"), p), linha, 0);
    DBEdit3 = CriaCampoPV(p, QStringLiteral("DBEdit3"), DsPV, QStringLiteral("pv_apelido"));
    g->addWidget(DBEdit3, linha, 1, 1, 3);
    // This field is never shown, but it is not spare: it carries the client's document number,
    // which DadosGravacao hands to the save.
    EditCNPJCPFDes = CriaExibicao(p, QStringLiteral("EditCNPJCPFDes"));
    EditCNPJCPFDes->SetVisible(false);
    g->setColumnStretch(3, 1);
    v->addWidget(new TLabel(QStringLiteral("Observação para Nota Fiscal"), p));
    MemoObs = new TMemo(p);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    v->addWidget(MemoObs, 1);
    MemoCortes = new TMemo(p);
    MemoCortes->SetName(QStringLiteral("MemoCortes"));
    MemoCortes->SetReadOnly(true);
    // A fixed-width font keeps the columns of the cut list aligned. The memo stays hidden until
    // ConcluiGravacao has cuts to show, and DsPVStateChange hides it again on a change of state.
    MemoCortes->setFont(QFont(QStringLiteral("Courier New"), 9));
    MemoCortes->SetVisible(false);
    v->addWidget(MemoCortes, 1);
}

void TFormPVvarejo::MontaItens()
{
    QWidget *p = tsItens;
    auto *v = new QVBoxLayout(p);
    auto *produto = new QWidget(p);
    produto->setObjectName(QStringLiteral("GroupBoxProduto"));
    auto *gp = new QHBoxLayout(produto);
    gp->addWidget(new TLabel(QStringLiteral("Produto"), produto));
    EditCodPro = varejo::Editavel(produto, QStringLiteral("EditCodPro"), 90);
    gp->addWidget(EditCodPro);
    bbPro = new TSpeedButton(produto);
    bbPro->SetName(QStringLiteral("bbPro"));
    bbPro->SetCaption(QStringLiteral("Pro."));
    gp->addWidget(bbPro);
    bbseta = new TSpeedButton(produto);
    bbseta->SetName(QStringLiteral("bbseta"));
    bbseta->SetCaption(QStringLiteral(">"));
    gp->addWidget(bbseta);
    EditProDes = CriaExibicao(produto, QStringLiteral("EditProDes"));
    gp->addWidget(EditProDes, 1);
    // Hidden and outside the layout, this field works as a holder for data: the product listing in
    // bbProClick writes its second column here, and the code there checks whether it was filled.
    EditEmb = varejo::Editavel(produto, QStringLiteral("EditEmb"), 60);
    EditEmb->SetVisible(false);
    EditPromocao = varejo::Editavel(produto, QStringLiteral("EditPromocao"), 60);
    EditPromocao->SetVisible(false);
    sbCesta = new TSpeedButton(produto);
    sbCesta->SetName(QStringLiteral("sbCesta"));
    sbCesta->SetCaption(QStringLiteral("Cesta"));
    LabelCesta = new TLabel(QStringLiteral("Cesta"), produto);
    LabelCesta->SetName(QStringLiteral("LabelCesta"));
    EditCesta = varejo::Editavel(produto, QStringLiteral("EditCesta"), 60);
    gp->addWidget(sbCesta);
    gp->addWidget(LabelCesta);
    gp->addWidget(EditCesta);
    v->addWidget(produto);

    auto *dados = new QWidget(p);
    dados->setObjectName(QStringLiteral("GroupBoxDadosProduto"));
    auto *gd = new QGridLayout(dados);
    int col = 0;
    // Places a label in row 0 and its field in row 1 of the same column. The column advances only
    // with the second addWidget; moving the increment to the first would separate each label from
    // its field.
    auto edit = [&](const char *rotulo, const char *nome, bool leitura) {
        gd->addWidget(new TLabel(QString::fromUtf8(rotulo), dados), 0, col);
        TEdit *e = leitura ? CriaExibicao(dados, QString::fromLatin1(nome))
                           : varejo::Editavel(dados, QString::fromLatin1(nome), 100);
        gd->addWidget(e, 1, col++);
        return e;
    };
    EditEstoque = edit("Estoque", "EditEstoque", true);
    EditVUn = edit("Vl. Un.", "EditVUn", true);
    EditValor = edit("Valor", "EditValor", true);
    EditVunvend = edit("Valor Venda", "EditVunvend", false);
    EditDesconto = edit("Desconto (%)", "EditDesconto", false);
    EditQtde = edit("Quantidade", "EditQtde", false);
    Edit_Vl_Unidade_div = edit("Vl. Unidade", "Edit_Vl_Unidade_div", true);
    EditDesc = edit("% desc.", "EditDesc", true);
    Editaum = edit("% aum.", "Editaum", true);
    EditDesc->SetVisible(false);
    Editaum->SetVisible(false);
    bbJustificar = CriaBotaoPV(dados, QStringLiteral("bbJustificar"), QStringLiteral("?"));
    gd->addWidget(bbJustificar, 1, col++);
    // The nine fields use columns 0 to 8 and the button column 9, so col is 10 here. Giving the
    // stretch to that empty column pushes the fields to the left instead of spreading them out.
    gd->setColumnStretch(col, 1);
    v->addWidget(dados);

    DBGrid2 = CriaGradeLeitura(p, QStringLiteral("DBGrid2"), DsPVI);
    AdicionaColunas(*DBGrid2, {{"pviprocod", "Cod."},
                               {"pviqtde", "Qtde"},
                               {"pviprodes", "Descrição"},
                               {"pvivunit", "Valor Unitário"},
                               {"pvivv", "Vl. Bruto"},
                               {"pvivvate", "Vl. Liq"},
                               {"pvivt", "Valor Total"}});
    v->addWidget(DBGrid2, 1);
}

void TFormPVvarejo::MontaEfetivacao()
{
    QWidget *p = tsEfetivacao;
    auto *v = new QVBoxLayout(p);
    auto *g = new QGridLayout;
    v->addLayout(g);
    g->addWidget(new TLabel(QStringLiteral("Caixa"), p), 0, 0);
    EditCxCod = varejo::Editavel(p, QStringLiteral("EditCxCod"), 90);
    bbCx = CriaBotaoPV(p, QStringLiteral("bbCx"));
    EditCxDes = CriaExibicao(p, QStringLiteral("EditCxDes"));
    g->addWidget(EditCxCod, 0, 1);
    g->addWidget(bbCx, 0, 2);
    g->addWidget(EditCxDes, 0, 3);
    int col = 4;
    // Each value takes two columns, label and then field. Starting at 4, after the cash register's
    // columns 0 to 3, the three calls use 4 and 5, 6 and 7, and 8 and 9.
    auto valor = [&](const char *rotulo, const char *nome) {
        g->addWidget(new TLabel(QString::fromUtf8(rotulo), p), 0, col++);
        TEdit *e = varejo::Editavel(p, QString::fromLatin1(nome), 110);
        g->addWidget(e, 0, col++);
        return e;
    };
    Edit_uti_valorAtendido = valor("Valor Atendido", "Edit_uti_valorAtendido");
    Edit_uti_valorPago = valor("Valor Pago", "Edit_uti_valorPago");
    Edit_uti_troco = valor("Valor Troco", "Edit_uti_troco");
    auto *barra = CriaBarraBotoes(p, QStringLiteral("ToolBarEf"));
    tbGravarEf = AdicionaBotao(barra, QStringLiteral("tbGravarEf"), QStringLiteral("&Gravar"),
                               QStringLiteral("Gravar a efetivação"), 2);
    v->addWidget(barra);
    // Panels are found by index elsewhere, so the layout of these bars is a contract. In
    // StatusBar2 and StatusBar3, panel 2 holds a count and panel 4 a total, and AtualizaDiferencas
    // reads both back as numbers. Changing the number or order of the panels means changing that
    // method too.
    auto barraStatus = [&](const char *nome, int paineis) {
        auto *b = new TStatusBar(p);
        b->setObjectName(QString::fromLatin1(nome));
        for (int i = 0; i < paineis; ++i)
            b->Panels().Add().SetWidth(130);
        return b;
    };
    v->addWidget(new TLabel(QStringLiteral("Parcelas a Efetivar"), p));
    DBGridCPRPG = CriaGradeLeitura(p, QStringLiteral("DBGridCPRPG"), DSCPRPG);
    v->addWidget(DBGridCPRPG, 1);
    StatusBar2 = barraStatus("StatusBar2", 5);
    StatusBar2->Panels()[1].SetText(QStringLiteral("Qtde de documentos:"));
    StatusBar2->Panels()[3].SetText(QStringLiteral("Total Parcelas a Efetivar:"));
    v->addWidget(StatusBar2);
    v->addWidget(new TLabel(QStringLiteral("Documentos"), p));
    DBGridDoc = CriaGradeLeitura(p, QStringLiteral("DBGridDoc"), DsDoc);
    v->addWidget(DBGridDoc, 1);
    StatusBar3 = barraStatus("StatusBar3", 7);
    StatusBar3->Panels()[1].SetText(QStringLiteral("Qtde de documentos:"));
    StatusBar3->Panels()[3].SetText(QStringLiteral("Total Parcelas:"));
    StatusBar3->Panels()[5].SetText(QStringLiteral("Crédito:"));
    v->addWidget(StatusBar3);
    StatusBar4 = barraStatus("StatusBar4", 5);
    StatusBar4->Panels()[1].SetText(QStringLiteral("Diferença de Qtdes.:"));
    StatusBar4->Panels()[3].SetText(QStringLiteral("Diferença dos Totais:"));
    v->addWidget(StatusBar4);
}

void TFormPVvarejo::MontaRodape(QWidget *pai)
{
    Panel5 = new TPanel(pai);
    Panel5->SetName(QStringLiteral("Panel5"));
    auto *g = new QGridLayout(Panel5);
    // The cast relies on MontaTela having given this parent a vertical box layout beforehand. With
    // another kind of layout the static_cast would compile all the same and misbehave at run time.
    static_cast<QVBoxLayout *>(pai->layout())->addWidget(Panel5);
    int col = 0;
    auto coloca = [&](const char *rotulo, QWidget *w) {
        g->addWidget(new TLabel(QString::fromUtf8(rotulo), Panel5), 0, col);
        g->addWidget(w, 1, col++);
    };
    DBEdit5 = CriaCampoPV(Panel5, QStringLiteral("DBEdit5"), DsPV, QStringLiteral("pvfrete"));
    coloca("(+)Frete", DBEdit5);
    DBEdit18 = CriaCampoPV(Panel5, QStringLiteral("DBEdit18"), DsPV, QStringLiteral("pv_seguro"));
    coloca("(+)Seguro", DBEdit18);
    DBEdit19 = CriaCampoPV(Panel5, QStringLiteral("DBEdit19"), DsPV, QStringLiteral("pvdesc"));
    coloca("R$ Desc.", DBEdit19);
    Edit10 = varejo::Editavel(Panel5, QStringLiteral("Edit10"), 90);
    coloca("% Desc", Edit10);
    DBEdit17 = CriaCampoPV(Panel5, QStringLiteral("DBEdit17"), DsPV, QStringLiteral("pv_indice"));
    coloca("Índice", DBEdit17);
    DBEditValor = CriaCampoPV(Panel5, QStringLiteral("DBEditValor"), DsPV, QStringLiteral("pvvt"));
    coloca("Total", DBEditValor);
    Edit11 = CriaExibicao(Panel5, QStringLiteral("Edit11"));
    coloca("Sub.Total", Edit11);
    DBEdit2 = CriaCampoPV(Panel5, QStringLiteral("DBEdit2"), DsPV, QStringLiteral("pvvtate"));
    coloca("Valor Atendido", DBEdit2);
    // Both totals are calculated, not typed. DBEdit2 can still take the focus, which FormKeyPress
    // uses to go on to the items page.
    for (TDBEdit *e : {DBEditValor, DBEdit2})
        e->SetReadOnly(true);
}

QString TFormPVvarejo::MontaSQLBusca(QObject *sender, int tipo) const
{
    // Pairs each code field with its search button, so that either one as sender leads to the same
    // lookup. Callers pass type 1 to check a typed code and type 2 to list choices, and they treat
    // an empty text as a control without a lookup.
    return SQLBuscaVarejoControle(sender, tipo,
                                  {{DBEdit1, bbRCA, TLookupVarejo::RCA},
                                   {DBEdit4, bbCli, TLookupVarejo::Cliente},
                                   {DBEdit7, bbPP, TLookupVarejo::Plano},
                                   {DBEdit6, bbTC, TLookupVarejo::TipoCobranca},
                                   {DBEdit8, bbOPNF, TLookupVarejo::Operacao},
                                   {EditCxCod, bbCx, TLookupVarejo::Caixa},
                                   {EditCodPro, bbPro, TLookupVarejo::Produtos}},
                                  ContextoVarejo());
}

void TFormPVvarejo::FormCreate(QObject *sender)
{
    TFormBase::FormCreate(sender);
    // The settings read in this method are kept in members for the life of the window, so a change
    // in the configuration shows only after the screen is created again.
    UsaGaveta = ConfSPedido("conf_ecf_usa_gaveta");
    TravaSemEstoque = ConfSPedido("conftravaprodutosemestoque");
    LePrivilegiosTela(DireitoIncluir, DireitoAlterar, DireitoExcluir);
    CarregaModoBuscaProduto(bbPro);
    LiberaListaReservaPV(ReservaPV);
    ItensPV = ListaItensPV();
    LiberaListaAtendimentoPV(AtendimentoPV);
    TotalAtendidoAnterior = 0;
    DescontoCategoriaUsuario = DescontoCategoriaDoRCA(Sessao.CodigoUsuario);
    // Without the basket the description takes its room.
    const bool cesta = ConfSPedido("conf_cestabasica");
    for (QWidget *w : std::initializer_list<QWidget *>{sbCesta, LabelCesta, EditCesta})
        w->setVisible(cesta);
    if (!cesta)
        EditProDes->setMinimumWidth(605);
    PageControl1->SetActivePage(tsCabecalho);
    SugereDesconto = ConfSPedido("conf_sug_desc_pvi");
    LivroPreco = 0;
    LivroPrecoAnterior = 0;
    CarregaPrecos = true;
    LayoutListaProdutos = ConfPedido("conf_lay_col_disp_pvi").toInt();
    FormataQtdeGradePV(*DBGrid2);
    AlteraRCA = ConfSPedido("conf_pv_altera_rca");
    TiposCobrancaCliente = ConfPedido("conf_pvvarejo_tc_disp").toInt();
    QtdeFracionada = ConfSPedido("conf_usa_qtde_frac");
    // A user whose employee record has a cash register may switch to another one only if the
    // setting allows it. A user without one may always choose, since otherwise there would be no
    // way to fill the field.
    AlteraCaixa = RetornaValorSQL(QStringLiteral("select funcxcod from fun where funparcod =:0 "),
                                  Sessao.CodigoUsuario)
                              .AsInteger() > 0
                      ? ConfSPedido("conf_pv_permite_alterar_caixa")
                      : true;
    // The settlement controls start locked. AbreEfetivacaoPedido unlocks them once the invoiced
    // order turns out to have open parcels.
    for (QWidget *w : std::initializer_list<QWidget *>{tbGravarEf, EditCxCod, bbCx,
                                                       Edit_uti_valorPago, DBGridCPRPG, DBGridDoc})
        w->setEnabled(false);
    for (TEdit *e :
         {EditCxCod, Edit_uti_valorPago, EditCxDes, Edit_uti_valorAtendido, Edit_uti_troco})
        e->SetColor(clBtnFace);
    AlterandoItem = false;
    DataHoraCriacao = DataHoraServidor();
    OrcamentoPadrao = ConfSPedido("confsubpvap");
    UsaEfetivacao = ConfSPedido("conf_efetiva_pvvarejo");
    tsEfetivacao->SetTabVisible(UsaEfetivacao);
    PageControl1->SetActivePage(tsCabecalho);
}

void TFormPVvarejo::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    // The window can be shown again while an order is being edited. Going on would close the lines
    // query and zero the totals in the middle of the work.
    if (Editando())
        return;
    QueryPVI->Close();
    // The parameters must stay in this order, code and then company, because QueryPVAfterScroll
    // fills them by position.
    QueryPVI->SQL().SetText(
        QStringLiteral("select * from pvi where pvipvcod=:0 and pvipvempparcod=:1"));
    IniciaFormulario(this, DsPV);
    TotalParcelas = 0;
    ParcelasMarcadas = 0;
    TotalDocumentos = 0;
    for (TStatusBar *barra : {StatusBar2, StatusBar3}) {
        barra->Panels()[4].SetText(FormatFloat(QStringLiteral("##,#00.00"), 0));
        barra->Panels()[2].SetText(FormatFloat(QStringLiteral("##,#00.00"), 0));
    }
    // Must follow the loop above: the differences are computed from the text of the panels, so
    // those need to hold numbers first.
    AtualizaDiferencas();
    // Called by hand because no change of state has happened yet, and the buttons and colours have
    // to match the idle screen from the start.
    DsPVStateChange(DsPV);
}

// ---- Operations ----

void TFormPVvarejo::CarregaObservacaoPedido()
{
    // ObservacaoCarregada keeps the text as it was read. DadosGravacao compares the memo with it
    // to tell the save whether the observation was changed.
    LeObservacaoPedido(MemoObs, ObservacaoCarregada);
}

void TFormPVvarejo::GravaObservacaoPedido()
{
    EscreveObservacaoPedido(MemoObs, ObservacaoCarregada);
}

void TFormPVvarejo::CarregaDescontoCategoriaRCA()
{
    DescontoCategoriaRCA =
        DescontoCategoriaDoRCA(QueryPV->FieldByName(QStringLiteral("pvparcod")).AsInteger());
}

// Checks the header in a fixed order and stops at the first problem, so the user gets one message
// at a time with the cursor on the field concerned. Returns true only when every check has passed.
// It writes nothing to the order.
bool TFormPVvarejo::ValidaCabecalho()
{
    // Blank text counts as empty, as null does, so a field holding nothing but spaces is refused
    // too.
    auto vazio = [this](const char *campo) {
        const TField &f = QueryPV->FieldByName(QString::fromLatin1(campo));
        return f.IsNull() || f.AsString().trimmed().isEmpty();
    };
    // Always returns false, so that a check can show its message, move the focus and leave the
    // method in one statement. The target may be null, hidden or disabled, and then only the
    // message appears.
    auto recusa = [](const QString &texto, QWidget *foco) {
        MostraMensagem(texto, MENS_ADVERTENCIA);
        if (foco && foco->isVisible() && foco->isEnabled())
            foco->setFocus();
        return false;
    };
    if (vazio("pvparcod"))
        return recusa(QStringLiteral("Informe o ") + LabelRCA->Caption() + QStringLiteral("."),
                      DBEdit1);
    if (vazio("pvcliparcod"))
        return recusa(QStringLiteral("Informe o Cliente."), DBEdit4);
    if (vazio("pvtccod"))
        return recusa(QStringLiteral("Informe o Tipo de Cobrança."), DBEdit6);
    if (vazio("pvdprog"))
        return recusa(QStringLiteral("Informe a Data de Programação."), DBEditProgramado);
    if (vazio("pvppcod"))
        return recusa(QStringLiteral("Informe o Plano de Pagamento."), DBEdit7);
    // This check compares the plan with the client, so it can run only after both are known to be
    // filled in.
    if (!ValidaTipoPrazoCliente(QueryPV->FieldByName(QStringLiteral("pvppcod")).AsInteger(),
                                QueryPV->FieldByName(QStringLiteral("pvcliparcod")).AsInteger()))
        return recusa(QStringLiteral("Prazo maior que o permitido."), DBEdit7);
    if (vazio("pvopnfcod"))
        return recusa(QStringLiteral("Informe a Operação da Nota Fiscal."), DBEdit8);
    // The state is demanded only while OperacaoManifesto is on. No control is passed because there
    // is none to receive the focus.
    if (OperacaoManifesto && vazio("pvufmf"))
        return recusa(QStringLiteral("Informe a UF."), nullptr);
    return true;
}

// Opens the settlement page for the order in UltimoPedidoFaturado. It finds that order's invoice,
// loads the open parcels through it and unlocks the page. Without an invoice or without open
// parcels, the page is locked and the current tab is left alone.
void TFormPVvarejo::AbreEfetivacaoPedido()
{
    auto nota = AbreConsultaSQL(
        QStringLiteral("select nfinfnum,nfinfserie,nfinfparcod,nfinfempparcod from nfi where "
                       "nfippcod =:0 and nfinfempparcod =:1 limit 1"),
        VarArrayOf({UltimoPedidoFaturado, Sessao.CodigoEmpresa}));
    QueryCPRPG->Close();
    if (!nota->IsEmpty()) {
        // The four columns of the invoice go into the parameters by position, so the select above
        // and the statement of QueryCPRPG must keep the same order: number, series, party,
        // company.
        for (int i = 0; i < 4; ++i)
            QueryCPRPG->Params()[i].SetValue(nota->Fields(i).Value());
        // The series is set again as text, whatever type the loop gave it, because it is compared
        // with cprdocserie, a document series that need not be numeric.
        QueryCPRPG->Params()[1].SetAsString(nota->Fields(1).AsString());
        QueryCPRPG->Open();
    }
    QueryDoc->DisableControls();
    QueryDoc->Close();
    QueryDoc->Open();
    QueryDoc->EnableControls();
    // QueryCPRPG stays closed when no invoice was found, so Active has to be tested before
    // IsEmpty.
    const bool temParcelas = QueryCPRPG->Active() && !QueryCPRPG->IsEmpty();
    if (!temParcelas) {
        for (QWidget *w : std::initializer_list<QWidget *>{
                 tbGravarEf, EditCxCod, bbCx, Edit_uti_valorPago, DBGridCPRPG, DBGridDoc})
            w->setEnabled(false);
        for (TEdit *e : {EditCxCod, Edit_uti_valorPago})
            e->SetColor(clBtnFace);
        return;
    }
    PageControl1->SetActivePage(tsEfetivacao);
    // An order altered and saved (no "&Novo" since the screen opened) still finds the default
    // cash register on the page.
    if (EditCxCod->Text().trimmed().isEmpty())
        PreencheCaixaPadrao();
    tbGravarEf->SetEnabled(true);
    EditCxCod->SetEnabled(AlteraCaixa);
    bbCx->SetEnabled(AlteraCaixa);
    for (QWidget *w : std::initializer_list<QWidget *>{Edit_uti_valorPago, DBGridCPRPG, DBGridDoc})
        w->setEnabled(true);
    for (TEdit *e : {EditCxCod, Edit_uti_valorPago})
        e->SetColor(clWindow);
    EditCxDes->SetColor(clInfoBk);
    DBGridCPRPG->Columns()[0]->Title().SetCaption(QString());
    // The cursor goes to the first thing still to be filled: the cash register if it may be
    // changed and is blank, otherwise the amount paid.
    if (EditCxCod->Enabled() && EditCxCod->Text().isEmpty())
        EditCxCod->SetFocus();
    else if (Edit_uti_valorPago->isVisible())
        Edit_uti_valorPago->SetFocus();
    Edit_uti_valorAtendido->SetText(FormatFloat(
        QStringLiteral("#,##0.0000"), QueryPV->FieldByName(QStringLiteral("pvvtate")).AsFloat()));
    // The counters start at zero along with the panels, as no parcel is marked and no document
    // entered for this order yet. Values left from an earlier order would distort the totals.
    TotalParcelas = 0;
    ParcelasMarcadas = 0;
    TotalDocumentos = 0;
    for (TStatusBar *barra : {StatusBar2, StatusBar3}) {
        barra->Panels()[4].SetText(FormatFloat(QStringLiteral("##,#00.00"), 0));
        barra->Panels()[2].SetText(FormatFloat(QStringLiteral("##,#00.00"), 0));
    }
}

void TFormPVvarejo::TotalizaDocumentos()
{
    // Updates only the document side. The differences in StatusBar4 are worked out from these
    // panels by AtualizaDiferencas, so that has to run afterwards for the bars to agree.
    const TTotaisDocumentos t = TotaisDocumentos(*QueryDoc);
    StatusBar3->Panels()[4].SetText(FormataValor(t.Total));
    StatusBar3->Panels()[2].SetText(QString::number(t.Quantidade));
}

double TFormPVvarejo::CreditoDisponivelCliente()
{
    // The leading :: is needed. Inside the class the plain name finds this method, which takes no
    // argument, and hides the free function meant here.
    return ::CreditoDisponivelCliente(*QueryDoc);
}

void TFormPVvarejo::AtualizaDiferencas()
{
    // Parcels minus documents, read from the text of the two bars. With 3 parcels totalling 150,00
    // and 2 documents totalling 100,00 the panels show a count difference of 1 and a value
    // difference of 50,00. Both bars must be up to date before the call.
    StatusBar4->Panels()[2].SetText(
        FormatFloat(QStringLiteral("##,#00"), ExtraiValor(StatusBar2->Panels()[2].Text()) -
                                                  ExtraiValor(StatusBar3->Panels()[2].Text())));
    StatusBar4->Panels()[4].SetText(
        FormatFloat(QStringLiteral("##,#0.00"), ExtraiValor(StatusBar2->Panels()[4].Text()) -
                                                    ExtraiValor(StatusBar3->Panels()[4].Text())));
}

QString TFormPVvarejo::MontaSQLBuscaEfetivacao(int coluna, int tipo) const
{
    // Type 1 asks for the statement that checks one code and returns its description; other values
    // ask for the listing. Columns 3 and 30 have a single statement for both uses. A column with
    // no lookup yields an empty text.
    const bool codigo = tipo == 1;
    switch (coluna) {
    case 1:
    case 5:
        return SQLColunaCodigoDesdobramento(QStringLiteral("doctccod"), tipo);
    case 3:
        return QStringLiteral("select parfan from par where parcod=:0");
    case 8:
        return SQLColunaCodigoDesdobramento(QStringLiteral("docbancod"), tipo);
    case 11:
    case 13:
    case 14:
        // Both statements apply the same conditions on status and type. If they differed, the list
        // could offer an account that the check of a typed code then rejects, or the other way
        // round.
        return codigo ? QStringLiteral("Select distinct conta_descricao from conta where "
                                       "conta_id = :0 and conta_status<>'I' and conta_tipo in "
                                       "('E','R')")
                      : QStringLiteral("Select distinct conta_id as Código,conta_descricao as "
                                       "Descrição, gc_descricao as grupo from conta join "
                                       "grupo_conta on conta_tipo in ('E','R') and conta_gc_id = "
                                       "gc_id where cast(conta_id as varchar(254)) Like :0 and "
                                       "conta_status<>'I' order by conta_id");
    case 16:
        // The documents' cost centre: the centres of the company's last level.
        return SQLColunaCodigoDesdobramento(QStringLiteral("doc_cc_id"), tipo);
    case 30:
        return QStringLiteral("select pardes from par where parcod=:0");
    default:
        return QString();
    }
}

// ---- Lifecycle ----

void TFormPVvarejo::tbNovoClick(QObject *)
{
    // Checked before anything is touched, so a refusal leaves the order on screen as it was. The
    // drawer is consulted only when the configuration says one is in use.
    if (UsaGaveta && GavetaEstaAberta()) {
        MostraMensagem(QStringLiteral("A gaveta está aberta, feche a gaveta e tenta novamente."),
                       MENS_ADVERTENCIA);
        return;
    }
    PageControl1->SetActivePage(tsCabecalho);
    Edit10->SetText(QStringLiteral("0"));
    Edit11->SetText(QStringLiteral("0"));
    if (!QueryPV->Active())
        QueryPV->Open();
    QueryPV->Insert();
    // A new order: nothing held before, nothing to capture.
    TotalAtendidoAnterior = 0;
    StatusAnterior.clear();
    StatusOperacaoAnterior.clear();
    LiberaListaReservaPV(ReservaPV);
    LiberaListaItensPV(ItensPV);
    LiberaListaAtendimentoPV(AtendimentoPV);
    // Setting the flag makes QueryPVBeforeEdit return at once. Should a failed save bring this new
    // order back through an edit, it would otherwise capture the unsaved values as if they were
    // the earlier ones.
    edicaoCapturada_ = true;
    // The save relies on this flag and not on the state of the data set, because an order resumed
    // after a failed save may no longer be in insert state.
    PedidoNovo = true;
    TQuery &pv = *QueryPV;
    auto confInteiro = [](const char *coluna) { return ConfPedido(coluna).toInt(); };

    // Client.
    auto cliente = AbreConsultaSQL(
        QStringLiteral("select parcod,pardes,parfan,parcnpjcpf from par where parcod =:0"),
        confInteiro("conf_cli_pvvarejo"));
    // A configured client that does not exist leaves the code at 0, and the focus search at the
    // end of this method then stops on the client field.
    pv.FieldByName(QStringLiteral("pvcliparcod"))
        .SetAsInteger(cliente->IsEmpty() ? 0 : cliente->Fields(0).AsInteger());
    EditCliDes->SetText(cliente->IsEmpty() ? QString() : cliente->Fields(1).AsString());
    EditCNPJCPFDes->SetText(cliente->IsEmpty() ? QString() : cliente->Fields(3).AsString());
    // Called first at this point because it loads LivroPreco, the price book that the default
    // payment plan below depends on. The representative and the plan are not chosen yet, so the
    // rest of what it loads is provisional.
    CarregaDadosComerciais();

    // Representative: the company's, else the user when he is one.
    auto rca =
        varejo::CodigoDescricao(QStringLiteral("select parcod,pardes from par where parcod =:0"),
                                confInteiro("conf_rca_pvvarejo"));
    if (rca.first <= 0)
        rca = varejo::CodigoDescricao(QStringLiteral("select parcod,pardes from par join rca on "
                                                     "rcaparcod = parcod where parcod =:0"),
                                      Sessao.CodigoUsuario);
    pv.FieldByName(QStringLiteral("pvparcod")).SetAsInteger(rca.first);
    EditRCADes->SetText(rca.second);

    // Fiscal operation, else 211.
    const QString sqlOperacao =
        QStringLiteral("select opnfcod,opnfdes from opnf where opnfcod =:0");
    auto operacao = varejo::CodigoDescricao(sqlOperacao, confInteiro("conf_opnf_pvvarejo"));
    if (operacao.first <= 0)
        operacao = varejo::CodigoDescricao(sqlOperacao, 211);
    pv.FieldByName(QStringLiteral("pvopnfcod")).SetAsInteger(operacao.first);
    EditOPNFDes->SetText(operacao.second);
    MemorizaDescricoes({EditOPNFDes}, QLatin1Char('r'));
    // Loads the operation's data into OperacaoPedido, so that the screen works with the operation
    // just proposed and not with that of the order shown before.
    CarregaOpnf(operacao.first, OperacaoPedido);

    // Collection type, else the first selling cash type.
    auto cobranca =
        varejo::CodigoDescricao(QStringLiteral("select tccod,tcdes from tc where tccod =:0"),
                                confInteiro("conf_tc_pvvarejo"));
    if (cobranca.first <= 0)
        cobranca = varejo::CodigoDescricao(
            QStringLiteral("select tccod,tcdes from tc where tctdoc = 'DH' and tccom = 'S' order "
                           "by tccod limit 1"),
            Variant());
    pv.FieldByName(QStringLiteral("pvtccod")).SetAsInteger(cobranca.first);
    EditTCDes->SetText(cobranca.second);

    // Payment plan, else the first selling plan of the book's columns, else the first selling.
    auto plano =
        varejo::CodigoDescricao(QStringLiteral("select ppcod,ppdes from pp where ppcod =:0"),
                                confInteiro("conf_pp_pvvarejo"));
    // Looks only at plans whose column belongs to the price book in use, and takes the one with
    // the fewest days. With no book, or no such plan, the next query drops that condition.
    if (plano.first <= 0 && LivroPreco > 0)
        plano = varejo::CodigoDescricao(
            QStringLiteral(
                "select ppcod,ppdes from pp join clp on clpcod = ppclpcod and ppcom ='S' "
                "join lpclp on lpclplpcod = :0 and lpclpclpcod = ppclpcod order by "
                "clpqtdedias limit 1"),
            LivroPreco);
    if (plano.first <= 0)
        plano = varejo::CodigoDescricao(QStringLiteral("select ppcod,ppdes from pp join clp on "
                                                       "clpcod = ppclpcod and ppcom ='S' order "
                                                       "by clpqtdedias limit 1"),
                                        Variant());
    pv.FieldByName(QStringLiteral("pvppcod")).SetAsInteger(plano.first);
    EditCPDes->SetText(plano.second);
    // The second call is needed because the representative and the plan now have values, and the
    // book, the discounts and the price columns depend on them.
    CarregaDadosComerciais();

    PreencheCaixaPadrao();

    // The focus on the first code still missing, else the nickname.
    QWidget *foco = DBEdit3;
    for (TDBEdit *e : {DBEdit1, DBEdit4, DBEdit6, DBEdit7, DBEdit8})
        if (e->Text().trimmed().toInt() == 0) {
            foco = e;
            break;
        }
    if (foco->isVisible() && foco->isEnabled())
        foco->setFocus();
    MemoCortes->Clear();
    MemoCortes->SetVisible(false);
    FiltroOperacaoCPF = QStringLiteral(" and eol_vende_cpf= 'S' ");
}

void TFormPVvarejo::PreencheCaixaPadrao()
{
    // The user's employee's cash register, else the company's.
    EditCxCod->Clear();
    EditCxDes->Clear();
    PreencheCaixaUsuario(EditCxCod, EditCxDes);
    // The fields were cleared above so that this test sees only what PreencheCaixaUsuario found. A
    // code left from an earlier order would prevent the fallback to the company's register.
    if (EditCxCod->Text().trimmed().toInt() <= 0) {
        auto caixa = varejo::CodigoDescricao(QStringLiteral("select cxcod,cxdes from cx where "
                                                            "cxcod =:0"),
                                             ConfPedido("conf_cx_pvvarejo").toInt());
        EditCxCod->SetText(caixa.first > 0 ? QString::number(caixa.first) : QString());
        EditCxDes->SetText(caixa.second);
    }
}

void TFormPVvarejo::tbAlterarClick(QObject *)
{
    int empresa = 0;
    // Returns the order code and fills in the company through the reference. A result of 0 or less
    // means that there is no order to alter.
    const int pvcod = PedidoParaAlterar(empresa);
    if (pvcod <= 0)
        return;
    if (!AlteraPedidoExclusivo(pvcod, empresa))
        return;
    // The row as the transaction left it (the mark), so the save finds its old values; the
    // edit captures what the order held (QueryPVBeforeEdit).
    AbrePedido(pvcod, empresa);
    // Both flags must be set before Edit, because Edit fires QueryPVBeforeEdit, which captures the
    // order only while edicaoCapturada_ is false.
    edicaoCapturada_ = false;
    PedidoNovo = false;
    QueryPV->Edit();
}

void TFormPVvarejo::QueryPVBeforeEdit(TDataSet &d)
{
    // Taken once per alteration: an edit resumed after a failed save keeps the first capture.
    if (edicaoCapturada_)
        return;
    // These captured values describe the order before the alteration. DadosGravacao passes them
    // on, so that the save can compare the old status, total, lines and reservation with the new
    // ones.
    StatusAnterior = d.FieldByName(QStringLiteral("pvsta")).AsString().trimmed();
    StatusOperacaoAnterior = OperacaoPedido.Status;
    TotalAtendidoAnterior = d.FieldByName(QStringLiteral("pvvtate")).AsFloat();
    CapturaItensPV(ItensPV, *DsPVI);
    CapturaReservaPV(ReservaPV, *DsPV, *DsPVI, OperacaoPedido.Status);
    // Works on the reservation captured on the line above, so the two calls cannot change places.
    CalculaAtendimentoPV(ReservaPV, AtendimentoPV,
                         d.FieldByName(QStringLiteral("pvcod")).AsInteger(), OperacaoPedido.Status,
                         OperacaoPedido.TipoOperacao);
    // Set last on purpose: if one of the captures throws, the flag stays false and the next edit
    // tries again instead of going on with half a picture.
    edicaoCapturada_ = true;
}

void TFormPVvarejo::tbGravarClick(QObject *)
{
    try {
        // A code typed and not left yet must exist.
        QWidget *foco = QApplication::focusWidget();
        // Saving by shortcut or from the toolbar may leave the cursor in the field, so its exit
        // check has not run yet. Controls without a lookup give an empty statement and are passed
        // over, as are blank codes.
        if (auto *edit = qobject_cast<TDBEdit *>(foco)) {
            const QString sql = MontaSQLBusca(edit, 1);
            if (!sql.isEmpty() && !edit->Text().trimmed().isEmpty() &&
                !ExisteRegistroSQL(sql, edit->Text().trimmed().toInt())) {
                const TField *campo = edit->Field();
                MostraMensagem(QStringLiteral("Código \"") +
                                   (campo ? campo->DisplayLabel() : QString()) +
                                   QStringLiteral("\" inexistente!"),
                               MENS_ADVERTENCIA);
                return;
            }
        }
        // gravado_ is filled only by QueryPVAfterPost. Clearing it first ensures that a result
        // found after the post belongs to this save and not to an earlier one.
        gravado_.reset();
        tbGravar->SetEnabled(false);
        try {
            PostaVoltandoAEditar(QueryPV);
        } catch (...) {
            // If the order is still being edited after a failure, the button must work again so
            // the user can correct and retry. The error itself goes on to the handlers below.
            tbGravar->SetEnabled(Editando());
            throw;
        }
        if (gravado_) {
            // The result is copied out before the member is cleared, since both calls below
            // receive it by reference. The order is reloaded first and invoiced afterwards, so
            // invoicing starts from the stored data.
            const TResultadoGravacaoPVVarejo resultado = *gravado_;
            gravado_.reset();
            ConcluiGravacao(resultado);
            FaturaPedidoGravado(resultado);
        }
        // When settlement is in use, the parcels page may just have been opened for this order,
        // and jumping back to the header would take the user away from it.
        if (!UsaEfetivacao)
            PageControl1->SetActivePage(tsCabecalho);
    } catch (const EAbort &) {
    } catch (const TRecusaGravacaoPVVarejo &e) {
        // Refused under the save's locks: nothing written, the order still in edit.
        MostraMensagem(e.Message(), e.Tipo());
    } catch (const TExcecaoDataSet &e) {
        MostraExcecaoDataSet(e, PageControl1);
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

void TFormPVvarejo::tbExcluirClick(QObject *)
{
    if (!QueryPV->Active() || QueryPV->IsEmpty())
        return;
    // Code and company are read before the dialog because they are needed to reopen the order
    // afterwards, when the row on screen may no longer exist.
    const int pvcod = CodigoPedidoTela();
    const int empresa = EmpresaPedidoTela();
    // The dialog deletes the order under its lock (stored-status refusals, the reservation
    // released) in one transaction.
    if (!ExcluiPedidoPeloDialogo(DsPV, pvcod))
        return;
    // Reads the order again from the database, so the screen shows what is really left after the
    // deletion.
    AbrePedido(pvcod, empresa);
    tbExcluir->SetEnabled(false);
}

void TFormPVvarejo::tbBuscarClick(QObject *)
{
    // The search window takes the focus, so the active control is remembered here and gets the
    // cursor back at the end if it can still take it.
    QWidget *ativo = QApplication::focusWidget();
    const bool mapeados = ConfSPedido("confmappv");
    // The list is limited to the user's own orders when the setting is N and the user is
    // registered as a representative. With another setting the lookup is skipped; a user who is
    // not a representative sees the orders of everyone in the company.
    const bool soDoRCA =
        ConfPedido("confvenvispedoutven") == QLatin1String("N") &&
        RetornaValorSQL(QStringLiteral("select rcaparcod from rca where rcaparcod=:0"),
                        Sessao.CodigoUsuario)
                .AsInteger() != 0;
    // The company and the user reach the statement as bound values of two session settings
    // (the record search binds only its pattern).
    DefineFiltrosPesquisaVarejo(Sessao.CodigoEmpresa, Sessao.CodigoUsuario);
    const QString sql = SQLPesquisaPedidosVarejo(mapeados, soDoRCA);
    // These values depend on the order chosen, so they are refreshed only when the search brings
    // one back. After a cancelled search the earlier ones still match the screen.
    if (PesquisaRegistro(sql, DsPV, nullptr, true)) {
        CarregaDadosComerciais();
        CarregaDescontoCategoriaRCA();
        CalculaSubTotal();
    }
    if (ativo && ativo->isVisible() && ativo->isEnabled())
        ativo->setFocus();
}

void TFormPVvarejo::CarregaDadosComerciais()
{
    const int cliente = QueryPV->FieldByName(QStringLiteral("pvcliparcod")).AsInteger();
    const int rca = QueryPV->FieldByName(QStringLiteral("pvparcod")).AsInteger();
    const int plano = QueryPV->FieldByName(QStringLiteral("pvppcod")).AsInteger();
    // The book in use is set aside before being replaced, so the code can still tell which one
    // applied before the client, the representative or the plan changed.
    LivroPrecoAnterior = LivroPreco;
    // One statement fetches all the commercial terms in a single trip. The parameters are :0
    // representative, :1 client, :2 plan and :3 company, each reused where needed. Missing client
    // or plan rows become 0 or N through coalesce, so the fields can be read without null checks.
    // A representative of 0 is sent as null.
    auto d = AbreConsultaSQL(
        QStringLiteral("select f_retorna_livro(:0,:1) as livro, coalesce((select clippdesc from "
                       "clipp where clippcliparcod=:1 and clippppcod=:2),0) as descplano, "
                       "coalesce((select ppclpcod from pp where ppcod=:2),0) as coluna, "
                       "coalesce((select cli_usa_juros_desc from cli where cliparcod=:1),'N') as "
                       "usadesc, coalesce((select cli_pv_desc from cli where cliparcod=:1),0) as "
                       "desccli, f_livro_do_cliente(:1,:3) as livrocli, coalesce((select "
                       "clippclpcod from clipp where clippcliparcod=:1 and clippppcod=:2 and "
                       "clippclpcod <> 0),(select ppclpcod from pp where ppcod=:2),0) as "
                       "colunapreco, coalesce((select parcnpjcpf from par where parcod=:1),'') as "
                       "documento"),
        VarArrayOf(
            {rca > 0 ? Variant(rca) : Variant::Null(), cliente, plano, Sessao.CodigoEmpresa}));
    LivroPreco = d->FieldByName(QStringLiteral("livro")).AsInteger();
    DescontoPlanoCliente = d->FieldByName(QStringLiteral("descplano")).AsFloat();
    ColunaPlano = d->FieldByName(QStringLiteral("coluna")).AsInteger();
    ClienteUsaDesconto = d->FieldByName(QStringLiteral("usadesc")).AsString() == QLatin1String("S");
    // A client without its own discount has none (never the previous client's).
    DescontoCliente = ClienteUsaDesconto ? d->FieldByName(QStringLiteral("desccli")).AsFloat() : 0;
    LivroCliente = d->FieldByName(QStringLiteral("livrocli")).AsInteger();
    // This column prefers the one agreed with the client for the plan and falls back to the plan's
    // own, while ColunaPlano is always the plan's own. If the client has column 3 for a plan whose
    // column is 1, ColunaPrecoPlano is 3 and ColunaPlano is 1.
    ColunaPrecoPlano = d->FieldByName(QStringLiteral("colunapreco")).AsInteger();
    // A CPF has 11 digits and a CNPJ 14, so a document longer than 11 belongs to a company and
    // lifts the restriction. With a CPF or no document, only operations marked for CPF sales are
    // offered. Without a client the filter stays as it was.
    if (cliente > 0)
        FiltroOperacaoCPF = d->FieldByName(QStringLiteral("documento")).AsString().size() > 11
                                ? QString()
                                : QStringLiteral(" and eol_vende_cpf= 'S' ");
    // Runs as a separate query because it needs the book and the column that the first one has
    // just returned.
    DescontoColuna = RetornaValorSQL(QStringLiteral("select lpclpdesc from lpclp where "
                                                    "lpclplpcod=:0 and lpclpclpcod=:1"),
                                     VarArrayOf({LivroPreco, ColunaPlano}))
                         .AsFloat();
}

void TFormPVvarejo::CalculaSubTotal()
{
    // Adds unit value times quantity over the lines stored in pvi. Orders whose status reserves
    // stock count the served quantity, the others the ordered one. Lines changed on screen but not
    // saved yet are not part of this sum.
    const double subtotal =
        RetornaValorSQL(
            QStringLiteral("select coalesce(sum(pvivv * case when :0 = 1 then pviqtdeate else "
                           "pviqtde end),0) from pvi where pvipvempparcod = :1 and pvipvcod = :2"),
            VarArrayOf(
                {StatusReservaEstoque(QueryPV->FieldByName(QStringLiteral("pvsta")).AsString()) ? 1
                                                                                                : 0,
                 QueryPV->FieldByName(QStringLiteral("pvempparcod")).AsInteger(),
                 QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger()}))
            .AsFloat();
    Edit11->SetText(FormataValor(subtotal));
    // An order without value has no discount to show (instead of dividing by zero).
    const double atendido = QueryPV->FieldByName(QStringLiteral("pvvtate")).AsFloat();
    // Shows by how much the served total falls below the subtotal. With a subtotal of 200,00 and a
    // served total of 180,00 the result is 100 - 90 = 10. The format has no decimals, so the
    // figure is rounded to a whole percentage.
    Edit10->SetText(subtotal > 0
                        ? FormatFloat(QStringLiteral("#,##0"), 100 - atendido / subtotal * 100)
                        : QStringLiteral("0,00"));
}

// ---- Record events ----

void TFormPVvarejo::QueryPVAfterScroll(TDataSet &d)
{
    // Brings the rest of the screen in line with the order now current: operation, observation,
    // descriptions, lines, status bar and situation. Opening an order is therefore enough to
    // refresh these parts.
    const int pvcod = d.FieldByName(QStringLiteral("pvcod")).AsInteger();
    const int empresa = d.FieldByName(QStringLiteral("pvempparcod")).AsInteger();
    CarregaOpnf(d.FieldByName(QStringLiteral("pvopnfcod")).AsInteger(), OperacaoPedido);
    CarregaObservacaoPedido();
    MostraCodigoPainel(this, d.FieldByName(QStringLiteral("pvcod")));
    // An order being inserted has no row in the database yet, so this query would find nothing to
    // show. tbNovoClick fills in the descriptions for that case.
    if (d.State() != dsInsert)
        CarregaControlesSQL(
            QStringLiteral(
                "Select (select pardes from par where parcod=pvparcod) as rca,(select pardes from "
                "par where parcod=pvcliparcod) as cli,(select parcnpjcpf from par where "
                "parcod=pvcliparcod) as cnpj,(select tcdes from tc where tccod=pvtccod) as "
                "tcdes,(select ppdes from pp where ppcod=pvppcod) as ppdes,(select "
                "Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) from "
                "opnf where opnfcod=pvopnfcod) From pv Where pvcod = :0 and pvempparcod = :1"),
            VarArrayOf({pvcod, empresa}),
            {EditRCADes, EditCliDes, EditCNPJCPFDes, EditTCDes, EditCPDes, EditOPNFDes});
    if (d.FieldByName(QStringLiteral("pvcliparcod")).AsInteger() > 0 &&
        !EditCNPJCPFDes->Text().isEmpty())
        EditCNPJCPFDes->SetText(FormataCPFCNPJ(EditCNPJCPFDes->Text()));
    // Parameters take effect only when the query is opened, so it is closed, given the new key and
    // opened again.
    QueryPVI->Close();
    QueryPVI->Params()[0].SetAsInteger(pvcod);
    QueryPVI->Params()[1].SetAsInteger(empresa);
    QueryPVI->Open();
    StatusBar1->Panels()[2].SetText(QStringLiteral("PESO TOTAL: ") +
                                    d.FieldByName(QStringLiteral("pvpesob")).AsString());
    StatusBar1->Panels()[3].SetText(QStringLiteral("Qtde de Ítens: ") +
                                    d.FieldByName(QStringLiteral("pvqtdetitens")).AsString());
    // The situation follows the stored status: approved when the status reserves stock, pending
    // otherwise. A hidden group is left on approved. During an insert the choice made by
    // QueryPVNewRecord must stand, so nothing is changed.
    if (d.State() != dsInsert)
        RGSituacao->SetItemIndex(
            !RGSituacao->isVisible() ||
                    StatusReservaEstoque(d.FieldByName(QStringLiteral("pvsta")).AsString())
                ? 0
                : 1);
}

void TFormPVvarejo::QueryPVNewRecord(TDataSet &d)
{
    RGSituacao->SetItemIndex(OrcamentoPadrao ? 1 : 0);
    FocaCampoCodigo(&d.FieldByName(QStringLiteral("pvparcod")));
    StatusBar1->Panels()[2].SetText(QString());
    d.FieldByName(QStringLiteral("pvca")).SetAsString(Canal);
    // The code stays 0 until the save; QueryPVBeforePost puts in the real one. DsPVStateChange
    // counts an order as present only when its code is above 0.
    d.FieldByName(QStringLiteral("pvcod")).SetAsInteger(0);
    d.FieldByName(QStringLiteral("pvempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    // Numeric fields start at 0 instead of null so that totals can be calculated from the start
    // and the required freight and insurance are filled.
    for (const char *zero :
         {"pvparcod", "pvvt", "pvqtdetitens", "pvqtdetitensate", "pvvtate", "pvclpcod",
          "pvclpcodate", "pvclippprorrog", "pv_qtde_cestas", "pvfrete", "pv_seguro"})
        d.FieldByName(QString::fromLatin1(zero)).SetAsInteger(0);
    DatasNovoPedido(d);
}

void TFormPVvarejo::QueryPVINewRecord(TDataSet &d)
{
    // A new line comes from no basket: pvi_cesta_id stays NULL.
    PreencheNovaLinha(d);
}

void TFormPVvarejo::QueryPVCalcFields(TDataSet &d)
{
    // Locality and town of the client in one statement.
    const int cliente = d.FieldByName(QStringLiteral("pvcliparcod")).AsInteger();
    QString localidade;
    QString cidade;
    if (cliente > 0) {
        // The locality is an inner join and the town a left join. A client without a town still
        // shows the locality, while a client without a locality shows neither. The town comes with
        // its state, as in "Santos-SP". The query runs each time the calculated fields are
        // computed.
        auto q = AbreConsultaSQL(
            QStringLiteral("select locdes, cast(mundes||'-'||munufsigla as varchar(50)) as cidade "
                           "from par join cli on cliparcod=parcod join loc on loccod=cliloccod "
                           "left join mun on muncod=parmuncod where parcod=:0"),
            cliente);
        if (!q->IsEmpty()) {
            localidade = q->Fields(0).AsString();
            cidade = q->Fields(1).AsString();
        }
    }
    d.FieldByName(QStringLiteral("Localidade")).SetAsString(localidade);
    d.FieldByName(QStringLiteral("Cidade")).SetAsString(cidade);
}

void TFormPVvarejo::QueryPVAfterCancel(TDataSet &d)
{
    // Cancelling an insert can leave the data set empty or on no order at all; the code is then 0
    // and there is no editing mark to remove.
    const int pvcod =
        d.Active() && !d.IsEmpty() ? d.FieldByName(QStringLiteral("pvcod")).AsInteger() : 0;
    if (pvcod > 0)
        MarcaRegistroEmEdicao(false, QStringLiteral("pedido"), pvcod, Sessao.CodigoUsuario);
    // The lines keep their own pending changes, which cancelling the header does not undo. Left
    // there, they could go out with the next save.
    if (QueryPVI->Active() && QueryPVI->UpdatesPending())
        QueryPVI->CancelUpdates();
    DsPVStateChange(DsPV);
    // Everything captured for the cancelled edit is dropped, together with any verified but unused
    // save service, so the next alteration captures the order afresh.
    LiberaListaReservaPV(ReservaPV);
    ItensPV = ListaItensPV();
    LiberaListaAtendimentoPV(AtendimentoPV);
    edicaoCapturada_ = false;
    PedidoNovo = false;
    gravacao_.reset();
}

TPedidoGravacaoPVVarejo TFormPVvarejo::DadosGravacao() const
{
    TPedidoGravacaoPVVarejo p;
    // Takes a snapshot of the screen for the save service: the data sets first, then the values
    // that live in members and controls. What was captured before the edit travels next to the new
    // values.
    PreencheGravacaoPVVarejo(p, *QueryPV, *QueryPVI);
    p.Empresa = Sessao.CodigoEmpresa;
    p.Usuario = Sessao.CodigoUsuario;
    p.Inserindo = PedidoNovo;
    p.Orcamento = RGSituacao->ItemIndex() == 1;
    p.StatusAnterior = StatusAnterior;
    p.StatusOperacaoAnterior = StatusOperacaoAnterior;
    p.TotalAtendidoAnterior = TotalAtendidoAnterior;
    p.Reserva = ReservaPV;
    p.Atendimento = AtendimentoPV;
    p.ItensAnteriores = ItensPV;
    p.LivroPreco = LivroPreco;
    p.OperacaoManifesto = OperacaoManifesto;
    p.CnpjCpfCliente = EditCNPJCPFDes->Text();
    p.ObservacaoAlterada = MemoObs->Text() != ObservacaoCarregada;
    p.Observacao = MemoObs->Text();
    return p;
}

void TFormPVvarejo::QueryPVBeforePost(TDataSet &d)
{
    // The status chosen and the operation reloaded.
    d.FieldByName(QStringLiteral("pvsta"))
        .SetAsString(RGSituacao->ItemIndex() == 1 ? QStringLiteral("AP") : QStringLiteral("AA"));
    CarregaOpnf(d.FieldByName(QStringLiteral("pvopnfcod")).AsInteger(), OperacaoPedido);
    // DadosGravacao reads the header from QueryPV and the operation status from the members, so it
    // must come after the status is set and the operation reloaded. The service is kept in
    // gravacao_ because QueryPVAfterPost writes through this same verified object.
    gravacao_ = std::make_unique<TServicoGravacaoPVVarejo>(DadosGravacao());
    TVerificacaoPVVarejo v;
    try {
        v = gravacao_->Verificar();
    } catch (const TRecusaGravacaoPVVarejo &e) {
        // The service is discarded so that a refused order cannot be written. EAbort then stops
        // the post, and tbGravarClick catches it without a second message, since the reason has
        // been shown here.
        gravacao_.reset();
        MostraMensagem(e.Message(), e.Tipo());
        QWidget *foco = nullptr;
        switch (e.Alvo()) {
        case TRecusaGravacaoPVVarejo::alValorAtendido:
            foco = DBEdit2;
            break;
        case TRecusaGravacaoPVVarejo::alApelido:
            PageControl1->SetActivePageIndex(0);
            foco = DBEdit3;
            break;
        default:
            break;
        }
        if (foco && foco->isVisible() && foco->isEnabled())
            foco->setFocus();
        throw EAbort();
    }

    // The served quantities into the lines, with a new order's code.
    AplicaAtendimentoPVVarejo(v, d, *QueryPVI, PedidoNovo, Sessao.CodigoEmpresa);
    // The totals are recalculated after the served quantities reach the lines, because they depend
    // on them, and before the header decisions, which are applied on top of the new totals.
    RecalculaPedido(QStringLiteral("Item"));
    // The plan's columns, the status, the discount.
    AplicaDecisaoCabecalhoPVVarejo(v, d);

    // The fiscal coupon: the consumer's document, then the printer's serial number, both before
    // the transaction (no dialog and no device call while the save holds its locks). An NFC-e
    // has no printer: its serial stays empty, so the NF-e sender issues it.
    numeroSerieECF_.clear();
    if (v.CupomFiscal) {
        if (v.PerguntaCnpjCpf &&
            MostraMensagem(QStringLiteral("Deseja informar o CNPJ/CPF do cliente."),
                           MENS_CONFIRMACAO) == mrYes) {
            // Answering yes stops the save so that the user can type the document and save again;
            // answering no goes on without it. The verification is thrown away because the order
            // is about to change.
            gravacao_.reset();
            if (DBEdit9->isVisible() && DBEdit9->isEnabled())
                DBEdit9->setFocus();
            throw EAbort();
        }
        // For a printed coupon the serial number is indispensable, so failing to read it ends the
        // save before anything has been written.
        if (!v.CupomNFCe && !LeNumeroSerieECF(WorkstationFiscalPrinter(), numeroSerieECF_)) {
            gravacao_.reset();
            throw EAbort();
        }
        d.FieldByName(QStringLiteral("pv_numserieecf")).SetAsString(numeroSerieECF_);
    }

    // A new order: its code, sales area, client group and supervisor.
    if (PedidoNovo)
        AplicaCodigoPedidoNovoPVVarejo(v, d);
    MontaComandosGravacao(DsPV, QStringLiteral("pv"),
                          VarArrayOf({QStringLiteral("pvcod"), QStringLiteral("pvempparcod")}));
    // The state is recorded now because after the post the data set leaves insert or edit, and
    // later code could no longer tell which of the two it was.
    EstadoAoGravar = d.State();
}

void TFormPVvarejo::QueryPVAfterPost(TDataSet &)
{
    // Only a successful QueryPVBeforePost leaves a service here, so a post that did not pass the
    // verification is stopped before it can write.
    if (!gravacao_)
        throw Exception(QStringLiteral("Verifique o pedido antes de gravá-lo."));
    // One transaction: the screen's header and lines written by their update objects with the
    // service's own writes. A refusal or a failure leaves nothing written; the caller puts the
    // order back in edit with its pending changes and shows the error.
    std::unique_ptr<TServicoGravacaoPVVarejo> servico = std::move(gravacao_);
    Panel5->SetCaption(QString());
    // The service calls back with its batch, and the screen adds its own statements to it, header
    // before lines. They therefore succeed or fail together with the service's writes.
    gravado_ = servico->Gravar(numeroSerieECF_, [this](TCommandBatch &lote, int) {
        QueryPV->AddUpdatesTo(lote);
        QueryPVI->AddUpdatesTo(lote);
    });
    // The pending changes are marked as done only after Gravar has returned. If it throws, these
    // lines are skipped and the changes remain for another attempt. The service was already moved
    // out of gravacao_, so that attempt has to be verified again.
    QueryPV->CommitUpdates();
    QueryPVI->CommitUpdates();
}

void TFormPVvarejo::ConcluiGravacao(const TResultadoGravacaoPVVarejo &r)
{
    // The memo now equals what is stored, so it becomes the new reference and a later save does
    // not take the same text for a change.
    ObservacaoCarregada = MemoObs->Text();
    LiberaListaReservaPV(ReservaPV);
    LiberaListaItensPV(ItensPV);
    LiberaListaAtendimentoPV(AtendimentoPV);
    edicaoCapturada_ = false;
    PedidoNovo = false;
    StatusAnterior.clear();
    StatusOperacaoAnterior.clear();
    TotalAtendidoAnterior = 0;
    MarcaRegistroEmEdicao(false, QStringLiteral("pedido"), r.Pedido, Sessao.CodigoUsuario);
    // Reads the order back from the database, because the save may have changed values that the
    // screen does not have.
    AbrePedido(r.Pedido, Sessao.CodigoEmpresa);
    if (r.Recusado)
        MostraMensagem(QStringLiteral("Nenhum Item foi atendido. Pedido Recusado."),
                       MENS_INFORMACAO);
    MemoCortes->Clear();
    // Comes after the reload on purpose: DsPVStateChange hides this memo, so a list shown earlier
    // could vanish at once. The success message appears only when there are no cuts to report.
    if (r.Cortes.Mostra) {
        MemoCortes->SetText(r.Cortes.Linhas.join(QLatin1Char('\n')));
        MemoCortes->SetVisible(true);
    } else {
        MemoCortes->SetVisible(false);
        StatusBar1->Panels()[0].SetText(QStringLiteral("Pedido gravado com sucesso."));
    }
    tbGravar->SetEnabled(false);
}

void TFormPVvarejo::DsPVStateChange(QObject *)
{
    const bool editando = Editando();
    const bool inserindo = QueryPV->State() == dsInsert;
    const bool temPedido = QueryPV->Active() && !QueryPV->IsEmpty() &&
                           QueryPV->FieldByName(QStringLiteral("pvcod")).AsInteger() > 0;
    AtualizaBotoesToolbarPermissoes(DsPV, this, DireitoIncluir, DireitoExcluir, DireitoAlterar);
    for (QWidget *b : std::initializer_list<QWidget *>{sbCesta, bbPP, bbOPNF, bbPro, bbTC})
        b->setEnabled(editando);
    // Client and representative can be chosen only while the order is new; the representative also
    // needs the setting. For an existing order the matching code fields are made read-only further
    // down, so typing cannot get round the disabled buttons.
    bbCli->SetEnabled(inserindo);
    bbRCA->SetEnabled(inserindo && AlteraRCA);
    MemoObs->SetReadOnly(!editando);
    MemoCortes->SetVisible(false);
    // A new order may be either, and a pending one may still be approved. Once its status reserves
    // stock, the choice is locked and the order cannot go back to being a quotation.
    RGSituacao->SetEnabled(
        inserindo || (editando && !StatusReservaEstoque(
                                      QueryPV->FieldByName(QStringLiteral("pvsta")).AsString())));
    for (TEdit *e :
         {EditProDes, EditEstoque, EditVUn, Edit_Vl_Unidade_div, EditValor, EditDesc, Editaum})
        e->SetColor(editando ? clInfoBk : clBtnFace);
    for (TEdit *e : {EditDesconto, EditVunvend, EditQtde, EditCodPro}) {
        e->SetEnabled(editando);
        e->SetColor(editando ? clWindow : clBtnFace);
    }
    if (editando) {
        Panel5->SetCaption(QString());
        StatusBar1->Panels()[0].SetText(QString());
    }
    // Set after the general toolbar update, so this stricter rule has the last word: not editing,
    // an order with a code on screen, and the right to delete.
    tbExcluir->SetEnabled(!editando && temPedido && DireitoExcluir);
    DBEdit1->SetReadOnly(QueryPV->State() == dsEdit || !AlteraRCA);
    DBEdit4->SetReadOnly(QueryPV->State() == dsEdit);
}

// ---- Totals bar ----

void TFormPVvarejo::DBEdit19Enter(QObject *sender)
{
    DestacaControle(sender);
    // Keeps the text as it was on entry. AplicaDescontoGeral compares it on exit to see whether
    // the user changed anything, and restores it after a refusal. The percentage field shares the
    // same member, which works because only one of them has the focus at a time.
    valorEntrada_ = DBEdit19->Text();
}

void TFormPVvarejo::DBEdit19Exit(QObject *sender)
{
    RestauraCorControle(sender);
    if (!Editando())
        return;
    AplicaDescontoGeral(false);
}

void TFormPVvarejo::Edit10Enter(QObject *sender)
{
    DestacaControle(sender);
    valorEntrada_ = Edit10->Text();
}

void TFormPVvarejo::Edit10Exit(QObject *sender)
{
    RestauraCorControle(sender);
    if (!Editando())
        return;
    AplicaDescontoGeral(true);
}

// Applies an order-wide discount typed either as a percentage or as an amount, and fills in the
// other field. On a subtotal of 200,00 typing 10% gives an amount of 20,00, and typing 20,00 gives
// 10%. The discount is checked against the client's limit before it is spread over the lines.
void TFormPVvarejo::AplicaDescontoGeral(bool percentual)
{
    TEdit *outro = percentual ? nullptr : Edit10;
    // Without lines there is nothing to spread a discount over, so the counterpart of the field
    // being left is cleared and nothing is calculated.
    if (!QueryPVI->Active() || QueryPVI->IsEmpty()) {
        if (outro)
            outro->Clear();
        else
            QueryPV->FieldByName(QStringLiteral("pvdesc")).Clear();
        return;
    }
    const QString atual = percentual ? Edit10->Text() : DBEdit19->Text();
    // Merely passing through the field must not spread the discount again, as that would overwrite
    // line values for no reason.
    if (atual == valorEntrada_) {
        valorEntrada_.clear();
        return;
    }
    const double subtotal = ExtraiValor(Edit11->Text());
    // Puts back the value found on entry and returns the cursor to the same field. For the amount,
    // the data set field is restored, and the bound edit follows it.
    auto recusa = [&](const QString &texto) {
        MostraMensagem(texto, MENS_ADVERTENCIA);
        if (percentual)
            Edit10->SetText(valorEntrada_);
        else
            QueryPV->FieldByName(QStringLiteral("pvdesc")).SetAsFloat(ExtraiValor(valorEntrada_));
        QWidget *edit = percentual ? static_cast<QWidget *>(Edit10) : DBEdit19;
        if (edit->isVisible())
            edit->setFocus();
    };
    double perc = 0;
    double valor = 0;
    if (percentual) {
        perc = ExtraiValor(Edit10->Text());
        if (perc >= 100) {
            recusa(QStringLiteral("Só é possível conceder um desconto menor que 100%"));
            return;
        }
        valor = perc / 100 * subtotal;
    } else {
        valor = QueryPV->FieldByName(QStringLiteral("pvdesc")).AsFloat();
        // Requiring the subtotal to exceed the amount also protects the division below: a subtotal
        // of 0 with a discount of 0 is refused here and never becomes a divisor.
        if (!(subtotal > valor)) {
            recusa(QStringLiteral("Só é possível conceder um desconto menor que o valor do "
                                  "pedido"));
            return;
        }
        perc = valor / subtotal * 100;
    }
    if (!ValidaDescontoMaximoCliente(ClienteUsaDesconto, perc, DescontoCliente)) {
        recusa(percentual
                   ? QStringLiteral("Não é possível conceder esse desconto para esse cliente.")
                   : QStringLiteral("Não é possível conceder esse desconto para esse cliente"));
        return;
    }
    // The lines receive the unrounded amount, and only the header field is rounded. On a subtotal
    // of 33,60 a discount of 7% spreads 2,352 and stores 2,35 in pvdesc.
    RateiaDescontoGeral(valor, perc);
    if (percentual)
        QueryPV->FieldByName(QStringLiteral("pvdesc")).SetAsFloat(ArredondaDuasCasas(valor));
    else
        Edit10->SetText(FormatFloat(QStringLiteral("#,##0.00"), perc));
    valorEntrada_.clear();
}

// ---- Product search buttons, keys, closing ----

void TFormPVvarejo::bbProClick(QObject *)
{
    // The product listing depends on who sells and who buys, so both must be informed before it
    // opens; otherwise the helper deals with the missing field and nothing is listed.
    if (!VendedorEClienteInformados("pvparcod", EditCodPro, nullptr, DBEdit1, DBEdit4))
        return;
    if (!Editando())
        return;
    const QString sql = MontaSQLBusca(bbPro, 2);
    if (sql.isEmpty())
        return;
    // Promotions in green.
    if (MostraListagemDestaqueCache(nullptr, {EditCodPro, EditEmb}, true, clGreen,
                                    QStringLiteral("S"), QStringLiteral("Tem_Promocao"), true,
                                    false, sql, {EditProDes}) ||
        !EditEmb->Text().isEmpty()) {
        // A choice from the list does not pass through the field's normal exit, so that handler is
        // called by hand to load the product. The remembered entry code is cleared first, so it
        // starts without an earlier value.
        codigoProdutoEntrada_.clear();
        EditCodProExit(EditCodPro);
    }
}

void TFormPVvarejo::bbsetaClick(QObject *)
{
    // The caption of the button is the search mode itself: the next mode is worked out from the
    // current text. Changing the caption for looks alone would also change how products are
    // searched.
    bbPro->SetCaption(ProximoModoBuscaProduto(bbPro->Caption()));
    if (EditCodPro->Enabled() && EditCodPro->isVisible())
        EditCodPro->SetFocus();
}

void TFormPVvarejo::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        key = 0;
        // The state is read before the key is handled because Escape can end the edit or close the
        // window. The controls are refreshed only if no edit was open and the window is still
        // visible.
        const bool editando = Editando();
        TrataTeclasFormulario(DsPV, VK_ESCAPE, 52, PageControl1, this);
        if (!editando && isVisible())
            DsPVStateChange(DsPV);
        return;
    }
    // The down arrow in the product code switches to the next search mode, as the small button
    // does. There is no return here, so the base class still gets the key.
    if (key == VK_DOWN && QApplication::focusWidget() == EditCodPro &&
        PageControl1->ActivePage() == tsItens)
        bbsetaClick(bbseta);
    TFormBase::FormKeyDown(sender, key, shift);
}

void TFormPVvarejo::FormKeyPress(QObject *sender, QChar &key)
{
    QWidget *foco = QApplication::focusWidget();
    // These fields are left out of the form's general key handling. DBEdit19 and Edit10, for
    // instance, treat Enter in their own handlers, and handling it here too could move the focus
    // twice.
    if (foco == DBEdit8 || foco == EditQtde || foco == DBEdit19 || foco == Edit10)
        return;
    // DBEdit2 closes the header entry, so Enter there opens the items page with the cursor in the
    // product code. The key is cleared so that no other control reacts to it.
    if (key == QChar(13) && foco == DBEdit2 && PageControl1->ActivePage() == tsCabecalho &&
        DBEdit2->isVisible() && DBEdit2->isEnabled()) {
        key = QChar();
        PageControl1->SetActivePage(tsItens);
        if (EditCodPro->isVisible() && EditCodPro->Enabled())
            EditCodPro->SetFocus();
        return;
    }
    TFormBase::FormKeyPress(sender, key);
}

void TFormPVvarejo::FormClose(QObject *sender, TCloseAction &action)
{
    // Runs before the base class closes the form, while both data sets are still at hand for
    // winding up an order left in edit.
    FechaTelaPedidoMarcado(this, QueryPV, QueryPVI);
    TFormBase::FormClose(sender, action);
}
