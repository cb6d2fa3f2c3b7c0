/*
 * Enters a stock transfer between two companies as an exit invoice, and on a second page totals
 * what moved between two companies in a period. Header and items live in cached datasets: the user
 * picks origin, destination and operation, then items are resolved, taxed and posted in memory,
 * and Grava passes everything to GravaTransferencia and reloads the saved exit. Once an item
 * exists, companies and operation are frozen, since item costs and taxes were worked out from
 * them. QtdeItens and ValorTotal are running totals that must be adjusted along with the item
 * rows.
 */
#include "stock/FormTransfEstoque.h"

#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/PrivilegiosTela.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/Listagens.h"
#include "core/printing/RelatorioJasper.h"
#include "core/system/UtilSistema.h"
#include "core/text/Valores.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Button.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/DateTimePicker.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "sales/ReservaEstoque.h"
#include "stock/ControlesEstoque.h"
#include "stock/GravacaoTransferencia.h"
#include "stock/TributosTransferencia.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

QPointer<TFormTransfEstoque> FormTransfEstoque;

namespace {

// Creates a dataset whose edits stay in memory. A transfer being typed can thus be abandoned
// without touching the tables, and Grava decides when its rows are sent.
TQuery *CriaQueryTransf(QObject *dono, const char *nome, const QString &sql)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SQL().SetText(sql);
    q->SetCachedUpdates(true);
    return q;
}

TUpdateSQL *CriaAtualizacaoTransf(TQuery *q, const char *nome)
{
    // The save builds its statements from the fields (MontaComandosGravacao).
    auto *u = new TUpdateSQL(q->parent());
    // The update object shares the query's parent, so both are freed together with the form.
    u->setObjectName(QString::fromLatin1(nome));
    q->SetUpdateObject(u);
    return u;
}

TDBEdit *CodigoTransf(QWidget *pai, TDataSource *fonte, const QString &nome, const char *campo)
{
    auto *e = new TDBEdit(pai);
    e->SetName(nome);
    e->SetDataSource(fonte);
    e->SetDataField(QString::fromLatin1(campo));
    e->setMaximumWidth(80);
    return e;
}

// Code, button and descriptions on one line of a grid, under their label.
void LinhaCodigoTransf(QGridLayout *g, int linha, const QString &rotulo, QWidget *codigo,
                       QWidget *botao, const QList<QWidget *> &descricoes)
{
    auto *pai = codigo->parentWidget();
    // Label and layout are built on the parent of the code field, so the code, the button and the
    // descriptions must be children of that same container.
    g->addWidget(new TLabel(rotulo, pai), linha, 0);
    auto *h = new QHBoxLayout;
    h->addWidget(codigo);
    h->addWidget(botao);
    // The stretch gives the descriptions the width left over by the code and its button.
    for (QWidget *d : descricoes)
        h->addWidget(d, 1);
    g->addLayout(h, linha, 1);
}

// Returns two columns, which CarregaNomes reads by position: index 0 is pardes and index 1 is
// parfan. Changing the order swaps the two boxes on screen.
const QString SQLEmpresasCodigo = QStringLiteral(
    "select pardes, parfan from emp join par on parcod = empparcod where empparcod = :0");
const QString SQLEmpresasListagem = QStringLiteral(
    "select empparcod as \"Código\", pardes as \"RazaoSocial\", parfan as \"Fantasia\", "
    "parcnpjcpf as \"CNPJ\" from emp join par on parcod = empparcod where cast(pardes as "
    "varchar(254)) like :0 order by empparcod");

// The values of the row that the lookups' and listings' statements read (they bind only the typed
// text, :0): written, bound, into settings of the session right before the statement is built,
// and read there as "orvalek.transf_<nome>".
void DefineValoresTransferencia(std::initializer_list<std::pair<const char *, int>> valores)
{
    QStringList chamadas;
    QList<Variant> parametros;
    for (const auto &[nome, valor] : valores) {
        // The placeholder number is the size of the list before the value is added, so names and
        // values stay aligned. Calling it with origem and destino builds "select set_config(...,
        // :0, false), set_config(..., :1, false)".
        chamadas << QStringLiteral("set_config('orvalek.transf_%1', :%2, false)")
                        .arg(QLatin1String(nome))
                        .arg(parametros.size());
        // PostgreSQL's set_config takes text, hence the conversion here and the cast back to
        // integer in ValorTransferencia.
        parametros << Variant(QString::number(valor));
    }
    // The false passed to set_config keeps the value for the whole session instead of the current
    // transaction, so the lookup statement can read it later on the same connection.
    ExecutaSQL(QStringLiteral("select ") + chamadas.join(QStringLiteral(", ")),
               VarArrayOf(parametros));
}

QString ValorTransferencia(const char *nome)
{
    // Yields an SQL fragment, not a value. PostgreSQL raises an error when the setting was not
    // defined in the session, so DefineValoresTransferencia has to run with the same name before
    // the statement is executed.
    return QStringLiteral("cast(current_setting('orvalek.transf_%1') as integer)")
        .arg(QLatin1String(nome));
}

// The operations of the pair of companies set by DefineValoresTransferencia: the main,
// alternative and second alternative operations of `tribtransf`, active exits of type "TF".
QString OperacoesPar(const QString &campos)
{
    // One select per operation column of tribtransf, alike except for the join column. A further
    // alternative operation would need just its column name in this list.
    QStringList partes;
    for (const char *coluna :
         {"tribtransfprincopnfcod", "tribtransfalternopnfcod", "tribtransfalter2nopnfcod"})
        partes << QStringLiteral("select ") + campos +
                      QStringLiteral(" from opnf join tribtransf on opnfcod = ") +
                      QString::fromLatin1(coluna) +
                      QStringLiteral(" where tribtransforigempparcod = ") +
                      ValorTransferencia("origem") +
                      QStringLiteral(" and tribtransfdestempparcod = ") +
                      ValorTransferencia("destino") +
                      QStringLiteral(" and opnfsit = 'A' and opnfnat = 'S' and opnftopnfcod in "
                                     "('TF')");
    // A plain union removes duplicates, so an operation registered both as main and as alternative
    // for the pair is listed once.
    return partes.join(QStringLiteral(" union "));
}

double NumeroEdit(const TEdit *e)
{
    // Empty or unreadable text counts as 0. AdicionaItem depends on that: an empty multiplier is
    // refused, and an empty available quantity leaves nothing to transfer.
    return StrToFloatDef(e->Text().trimmed(), 0);
}

} // namespace

// Totals are in units, quantity times packaging multiplier: 10 packages of 12 sent and 24 units
// returned give qt_saida 120, qt_entrada 24 and qt_saldo 96. A case without a match yields null,
// so coalesce shows 0 for a product that moved in one direction. DATE() drops the time of nfdtemi,
// which makes both ends of the period inclusive.
const QString TFormTransfEstoque::SQLConsultaTransf = QStringLiteral(
    "select orig.parcod as orig_parcod, orig.parfan as orig_pardes, dest.parcod as "
    "dest_parcod, dest.parfan as dest_pardes, procod, prodes, (select uveun from uve where "
    "uvetipo='P' and uveprocod=procod) as uveun, (select uvedes from uve where uvetipo='P' "
    "and uveprocod=procod) as uvedes, coalesce(sum(case when opnfnat='S' then "
    "nfiqtde*nfiuvemult end),0) as qt_saida, coalesce(sum(case when opnfnat='E' then "
    "nfiqtde*nfiuvemult end),0) as qt_entrada, sum(case when opnfnat='S' then "
    "nfiqtde*nfiuvemult else -nfiqtde*nfiuvemult end) as qt_saldo from nf join opnf on "
    "nfopnfcod=opnfcod join nfi on nfcod=nfinfcod join pro on nfiprocod=procod join par orig "
    "on nfempparcod=orig.parcod join par dest on nfparcod=dest.parcod where nfsta<>'EX' and "
    "opnftopnfcod='TF' and nfempparcod=:0 and nfparcod=:1 and DATE(nfdtemi) between :2 and "
    ":3 group by orig_parcod,orig_pardes,dest_parcod,dest_pardes,procod,prodes,uveun,uvedes "
    "order by prodes");

TFormTransfEstoque::TFormTransfEstoque(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormTransfEstoque"));
    SetCaption(QStringLiteral("Transferência entre Filiais"));
    SetKeyPreview(true);
    resize(1040, 680);

    // Datasets.
    QueryNF = CriaQueryTransf(this, "QueryNF", QStringLiteral("select * from nf where nfcod = :0"));
    for (const auto &[campo, rotulo] :
         std::initializer_list<std::pair<const char *, const char *>>{{"nfempparcod", "Empresa"},
                                                                      {"nfparcod", "Parceiro"},
                                                                      {"nfnum", "Número"},
                                                                      {"nfserie", "Série"},
                                                                      {"nfsta", "Sta"},
                                                                      {"nfdtemi", "Dt. Emi"},
                                                                      {"nfopnfcod", "Operação"}}) {
        // Picks type and size from the column name: nfdtemi is a date and time, nfserie a text of
        // 4, nfsta a text of 2, and the rest are integers with size 0. A new text column added to
        // the list would become an integer unless it is named in these conditions too.
        TField &f = QueryNF->AddField(QString::fromLatin1(campo),
                                      QLatin1String(campo) == QLatin1String("nfdtemi") ? ftDateTime
                                      : QLatin1String(campo) == QLatin1String("nfserie") ||
                                              QLatin1String(campo) == QLatin1String("nfsta")
                                          ? ftString
                                          : ftInteger,
                                      QLatin1String(campo) == QLatin1String("nfserie") ? 4
                                      : QLatin1String(campo) == QLatin1String("nfsta") ? 2
                                                                                       : 0);
        f.SetDisplayLabel(QString::fromUtf8(rotulo));
        f.SetRequired(true);
    }
    UpdateNF = CriaAtualizacaoTransf(QueryNF, "UpdateNF");
    DsNF = new TDataSource(this);
    DsNF->setObjectName(QStringLiteral("DsNF"));
    DsNF->SetDataSet(QueryNF);
    QueryNFE =
        CriaQueryTransf(this, "QueryNFE", QStringLiteral("select * from nfe where nfenfcod = :0"));
    UpdateNFE = CriaAtualizacaoTransf(QueryNFE, "UpdateNFE");
    // prodes and proref come from the join so that the grid can show them. They are not columns of
    // nfi, which is why Grava leaves them out when it collects the rows.
    QueryNFI = CriaQueryTransf(
        this, "QueryNFI",
        QStringLiteral("select nfi.*, prodes, proref from nfi left join pro on procod = "
                       "nfiprocod where nfinfcod = :0 order by nfiseq"));
    QueryNFI->AddCalcField(QStringLiteral("valortotal"), ftFloat)
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    // The line total shown is nficustoreal, which GravaItem already stores as the cost of the
    // whole line, so it is not multiplied by the quantity here.
    QueryNFI->OnCalcFields = {this, [](TDataSet &d) {
                                  d.FieldByName(QStringLiteral("valortotal"))
                                      .SetAsFloat(
                                          d.FieldByName(QStringLiteral("nficustoreal")).AsFloat());
                              }};
    UpdateNFI = CriaAtualizacaoTransf(QueryNFI, "UpdateNFI");
    DsNFI = new TDataSource(this);
    DsNFI->setObjectName(QStringLiteral("DsNFI"));
    DsNFI->SetDataSet(QueryNFI);
    QueryNFILote = CriaQueryTransf(this, "QueryNFILote",
                                   QStringLiteral("select * from nfilote where nfilotenfcod = :0"));
    UpdateNFILote = CriaAtualizacaoTransf(QueryNFILote, "UpdateNFILote");
    // Has no statement yet; SelecionaConsulta sets the text and the parameters when the user asks
    // for the period. It is read-only, so it does without cached updates.
    QueryTransf = new TQuery(&dbvux(), this);
    QueryTransf->setObjectName(QStringLiteral("QueryTransf"));
    DsTransf = new TDataSource(this);
    DsTransf->setObjectName(QStringLiteral("DsTransf"));
    DsTransf->SetDataSet(QueryTransf);

    // Toolbar and title.
    ToolBar1 = CriaBarraBotoes(this);
    tbNovo = AdicionaBotao(ToolBar1, QStringLiteral("tbNovo"), QStringLiteral("&Novo"),
                           QStringLiteral("Nova transferência"), 0);
    tbGravar = AdicionaBotao(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"),
                             QStringLiteral("Grava a transferência"), 1);
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    PanelTitulo = CriaPainelTitulo(this, Banner);
    AdicionaBarraTopo(ToolBar1);
    AdicionaBarraTopo(PanelTitulo);
    // AtualizaStatus addresses its panels by index, 3 and 4. Adding or moving a panel before these
    // two would send the item count and the total to the wrong place.
    StatusBar1->Panels().Add().SetWidth(150);
    StatusBar1->Panels().Add().SetWidth(200);

    auto *v = new QVBoxLayout(Cliente());
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    TabTransferencia = new TTabSheet(PageControl1);
    TabTransferencia->SetName(QStringLiteral("TabTransferencia"));
    TabTransferencia->SetCaption(QStringLiteral("Transferência"));
    TabConsulta = new TTabSheet(PageControl1);
    TabConsulta->SetName(QStringLiteral("TabConsulta"));
    TabConsulta->SetCaption(QStringLiteral("Consulta"));
    v->addWidget(PageControl1);

    // Header.
    auto *vt = new QVBoxLayout(TabTransferencia);
    auto *grupoNF = new TGroupBox(TabTransferencia);
    grupoNF->SetName(QStringLiteral("GroupNF"));
    grupoNF->SetCaption(QStringLiteral("Transferência"));
    auto *g = new QGridLayout(grupoNF);
    DBEditEmpOrig = CodigoTransf(grupoNF, DsNF, QStringLiteral("DBEditEmpOrig"), "nfempparcod");
    bbEmpOrig = BotaoEstoque(grupoNF, QStringLiteral("bbEmpOrig"));
    EditEmpOrigDes = EditEstoque(grupoNF, QStringLiteral("EditEmpOrigDes"), 0, true);
    EditEmpOrigFan = EditEstoque(grupoNF, QStringLiteral("EditEmpOrigFan"), 220, true);
    LinhaCodigoTransf(g, 0, QStringLiteral("Empresa Origem"), DBEditEmpOrig, bbEmpOrig,
                      {EditEmpOrigDes, EditEmpOrigFan});
    DBEditEmpDest = CodigoTransf(grupoNF, DsNF, QStringLiteral("DBEditEmpDest"), "nfparcod");
    bbEmpDest = BotaoEstoque(grupoNF, QStringLiteral("bbEmpDest"));
    EditEmpDestDes = EditEstoque(grupoNF, QStringLiteral("EditEmpDestDes"), 0, true);
    EditEmpDestFan = EditEstoque(grupoNF, QStringLiteral("EditEmpDestFan"), 220, true);
    LinhaCodigoTransf(g, 1, QStringLiteral("Empresa Destino"), DBEditEmpDest, bbEmpDest,
                      {EditEmpDestDes, EditEmpDestFan});
    DBEditOpnf = CodigoTransf(grupoNF, DsNF, QStringLiteral("DBEditOpnf"), "nfopnfcod");
    bbOpnf = BotaoEstoque(grupoNF, QStringLiteral("bbOpnf"));
    EditOpnfDes = EditEstoque(grupoNF, QStringLiteral("EditOpnfDes"), 0, true);
    LinhaCodigoTransf(g, 2, QStringLiteral("Operação"), DBEditOpnf, bbOpnf, {EditOpnfDes});
    DBEditTransp = CodigoTransf(grupoNF, DsNF, QStringLiteral("DBEditTransp"), "nftranspcod");
    bbTransp = BotaoEstoque(grupoNF, QStringLiteral("bbTransp"));
    EditTranspDes = EditEstoque(grupoNF, QStringLiteral("EditTranspDes"), 0, true);
    LinhaCodigoTransf(g, 3, QStringLiteral("Transportadora"), DBEditTransp, bbTransp,
                      {EditTranspDes});
    DBEditVei = CodigoTransf(grupoNF, DsNF, QStringLiteral("DBEditVei"), "nfveicod");
    bbVei = BotaoEstoque(grupoNF, QStringLiteral("bbVei"));
    EditVeiDes = EditEstoque(grupoNF, QStringLiteral("EditVeiDes"), 0, true);
    LinhaCodigoTransf(g, 4, QStringLiteral("Veículo"), DBEditVei, bbVei, {EditVeiDes});
    DBRGTipoFrete = new TDBRadioGroup(grupoNF);
    DBRGTipoFrete->SetName(QStringLiteral("DBRGTipoFrete"));
    DBRGTipoFrete->SetCaption(QStringLiteral("Frete por conta"));
    // The freight payer as the invoice stores it: its index as text.
    DBRGTipoFrete->Items().Add(QStringLiteral("Emitente"));
    DBRGTipoFrete->Values().Add(QStringLiteral("0"));
    DBRGTipoFrete->Items().Add(QStringLiteral("Destinatário"));
    DBRGTipoFrete->Values().Add(QStringLiteral("1"));
    DBRGTipoFrete->Items().Add(QStringLiteral("Terceiros"));
    DBRGTipoFrete->Values().Add(QStringLiteral("2"));
    DBRGTipoFrete->SetColumns(3);
    DBRGTipoFrete->SetDataSource(DsNF);
    DBRGTipoFrete->SetDataField(QStringLiteral("nftipofrete"));
    g->addWidget(DBRGTipoFrete, 0, 2, 2, 1);
    g->addWidget(new TLabel(QStringLiteral("Modelo"), grupoNF), 2, 2);
    cbModelo = new TComboBox(grupoNF);
    cbModelo->SetName(QStringLiteral("cbModelo"));
    cbModelo->SetStyle(csDropDownList);
    // Grava stores the first two characters of the selected text as nfmodelo, so "55 - NFe"
    // becomes "55". Any new entry has to begin with its two-character model code.
    cbModelo->Items().Add(QStringLiteral("55 - NFe"));
    cbModelo->Items().Add(QStringLiteral("01 - Formulário"));
    cbModelo->SetItemIndex(0);
    // Starts disabled; EscolheuOperacao opens the choice when the status of the operation allows
    // it.
    cbModelo->SetEnabled(false);
    g->addWidget(cbModelo, 3, 2);
    DBMemoObs = new TDBMemo(grupoNF);
    DBMemoObs->SetName(QStringLiteral("DBMemoObs"));
    DBMemoObs->SetDataSource(DsNF);
    DBMemoObs->SetDataField(QStringLiteral("nfobs"));
    DBMemoObs->setMaximumHeight(60);
    g->addWidget(new TLabel(QStringLiteral("Observação"), grupoNF), 5, 0);
    g->addWidget(DBMemoObs, 5, 1, 1, 2);
    g->setColumnStretch(1, 1);
    vt->addWidget(grupoNF);

    // Item entry.
    PanelItem = new TPanel(TabTransferencia);
    PanelItem->SetName(QStringLiteral("PanelItem"));
    PanelItem->SetCaption(QString());
    auto *gi = new QGridLayout(PanelItem);
    gi->addWidget(new TLabel(QStringLiteral("Produto"), PanelItem), 0, 0);
    auto *hp = new QHBoxLayout;
    EditProCod = EditEstoque(PanelItem, QStringLiteral("EditProCod"), 110, false);
    bbPro = BotaoEstoque(PanelItem, QStringLiteral("bbPro"), QStringLiteral("Pro."));
    bbseta = BotaoEstoque(PanelItem, QStringLiteral("bbseta"), QStringLiteral(">"));
    EditProDes = EditEstoque(PanelItem, QStringLiteral("EditProDes"), 0, true);
    EditProDes->setMinimumWidth(240);
    hp->addWidget(EditProCod);
    hp->addWidget(bbPro);
    hp->addWidget(bbseta);
    hp->addWidget(EditProDes, 1);
    gi->addLayout(hp, 1, 0);
    // Hidden field with the packaging code. Together with EditProCod it identifies what is being
    // entered, and ResolveProduto treats a filled value as "packaging already chosen".
    EditUVECod = EditEstoque(PanelItem, QStringLiteral("EditUVECod"), 0, true);
    EditUVECod->SetVisible(false);
    int coluna = 1;
    // The table holds the addresses of the member pointers, so the loop both creates the edits and
    // assigns the members. The order of the rows is the order on screen, starting at column 1
    // because the product takes column 0.
    for (auto [edit, nome, rotulo, largura, leitura] :
         std::initializer_list<std::tuple<TEdit **, const char *, const char *, int, bool>>{
             {&EditUVEDes, "EditUVEDes", "Embalagem", 140, true},
             {&EditUn, "EditUn", "Un", 50, true},
             {&EditMult, "EditMult", "Mult", 60, true},
             {&EditQtdeDisp, "EditQtdeDisp", "Qtde. Disp.", 90, true},
             {&EditValor, "EditValor", "Valor", 100, false},
             {&EditQtde, "EditQtde", "Qtde", 90, false}}) {
        *edit = EditEstoque(PanelItem, QString::fromLatin1(nome), largura, leitura);
        gi->addWidget(new TLabel(QString::fromUtf8(rotulo), PanelItem), 0, coluna);
        gi->addWidget(*edit, 1, coluna++);
    }
    vt->addWidget(PanelItem);
    DBGridItens = new TDBGrid(TabTransferencia);
    DBGridItens->SetName(QStringLiteral("DBGridItens"));
    DBGridItens->SetDataSource(DsNFI);
    DBGridItens->SetReadOnly(true);
    for (const auto &[campo, titulo, largura] :
         std::initializer_list<std::tuple<const char *, const char *, int>>{
             {"nfiprocod", "Cód.Pro", 70},
             {"proref", "Ref.", 90},
             {"prodes", "Produto", 300},
             {"nfiuvedes", "Embalagem", 120},
             {"nfiuveun", "Un", 40},
             {"nfiuvemult", "Mult", 50},
             {"valortotal", "Custo Total", 100},
             {"nfiqtde", "Qtde", 70}})
        AdicionaColuna(DBGridItens, campo, QString::fromUtf8(titulo))->SetWidth(largura);
    vt->addWidget(DBGridItens, 1);

    // Consultation.
    auto *vc = new QVBoxLayout(TabConsulta);
    auto *grupoFiltro = new TGroupBox(TabConsulta);
    grupoFiltro->SetName(QStringLiteral("GroupFiltroConsulta"));
    grupoFiltro->SetCaption(QStringLiteral("Filtro"));
    auto *gc = new QGridLayout(grupoFiltro);
    EditConsOrig = EditEstoque(grupoFiltro, QStringLiteral("EditConsOrig"), 80, false);
    bbConsOrig = BotaoEstoque(grupoFiltro, QStringLiteral("bbConsOrig"));
    EditConsOrigDes = EditEstoque(grupoFiltro, QStringLiteral("EditConsOrigDes"), 0, true);
    LinhaCodigoTransf(gc, 0, QStringLiteral("Empresa Origem"), EditConsOrig, bbConsOrig,
                      {EditConsOrigDes});
    EditConsDest = EditEstoque(grupoFiltro, QStringLiteral("EditConsDest"), 80, false);
    bbConsDest = BotaoEstoque(grupoFiltro, QStringLiteral("bbConsDest"));
    EditConsDestDes = EditEstoque(grupoFiltro, QStringLiteral("EditConsDestDes"), 0, true);
    LinhaCodigoTransf(gc, 1, QStringLiteral("Empresa Destino"), EditConsDest, bbConsDest,
                      {EditConsDestDes});
    auto *hd = new QHBoxLayout;
    hd->addWidget(new TLabel(QStringLiteral("Período"), grupoFiltro));
    dtDe = new TDateTimePicker(grupoFiltro);
    dtDe->SetName(QStringLiteral("dtDe"));
    dtAte = new TDateTimePicker(grupoFiltro);
    dtAte->SetName(QStringLiteral("dtAte"));
    hd->addWidget(dtDe);
    hd->addWidget(new TLabel(QStringLiteral("a"), grupoFiltro));
    hd->addWidget(dtAte);
    bbSelAb = new TBitBtn(grupoFiltro);
    bbSelAb->SetName(QStringLiteral("bbSelAb"));
    bbSelAb->SetCaption(QStringLiteral("&Selecionar"));
    bbImprExtPro = new TBitBtn(grupoFiltro);
    bbImprExtPro->SetName(QStringLiteral("bbImprExtPro"));
    bbImprExtPro->SetCaption(QStringLiteral("&Imprimir"));
    hd->addWidget(bbSelAb);
    hd->addWidget(bbImprExtPro);
    hd->addStretch(1);
    gc->addLayout(hd, 2, 0, 1, 2);
    gc->setColumnStretch(1, 1);
    vc->addWidget(grupoFiltro);
    DBGridTransf = new TDBGrid(TabConsulta);
    DBGridTransf->SetName(QStringLiteral("DBGridTransf"));
    DBGridTransf->SetDataSource(DsTransf);
    DBGridTransf->SetReadOnly(true);
    for (const auto &[campo, titulo, largura] :
         std::initializer_list<std::tuple<const char *, const char *, int>>{
             {"procod", "Código", 70},
             {"prodes", "Produto", 320},
             {"uvedes", "Embalagem", 140},
             {"uveun", "Un", 40},
             {"qt_saida", "Saída", 90},
             {"qt_entrada", "Entrada", 90},
             {"qt_saldo", "Saldo", 90}})
        AdicionaColuna(DBGridTransf, campo, QString::fromUtf8(titulo))->SetWidth(largura);
    vc->addWidget(DBGridTransf, 1);
    StatusBarConsulta = new TStatusBar(TabConsulta);
    StatusBarConsulta->SetName(QStringLiteral("StatusBarConsulta"));
    StatusBarConsulta->Panels().Add().SetWidth(200);
    vc->addWidget(StatusBarConsulta);

    // Lookups and handlers.
    auto sql = [this](QObject *s, int tipo, QString &texto) { SQLLookupTransf(s, tipo, texto); };
    // Attaches a lookup to each code field, with the descriptions it fills and the button that
    // opens its listing. They share one callback, SQLLookupTransf, which tells them apart by
    // sender. The handlers further on find the lookup again with findChild on the code field.
    for (auto [codigo, descricoes, botao] :
         std::initializer_list<std::tuple<QWidget *, QList<QWidget *>, QWidget *>>{
             {DBEditEmpOrig, {EditEmpOrigDes, EditEmpOrigFan}, bbEmpOrig},
             {DBEditEmpDest, {EditEmpDestDes, EditEmpDestFan}, bbEmpDest},
             {DBEditOpnf, {EditOpnfDes}, bbOpnf},
             {DBEditTransp, {EditTranspDes}, bbTransp},
             {DBEditVei, {EditVeiDes}, bbVei},
             {EditConsOrig, {EditConsOrigDes}, bbConsOrig},
             {EditConsDest, {EditConsDestDes}, bbConsDest}})
        TCriadorLookup::Create(codigo, descricoes, botao, sql);
    // Companies and operation get handlers of their own, assigned after the lookups exist. Those
    // handlers run the lookup themselves, because a change there must first be checked against the
    // items already entered.
    for (TDBEdit *e : {DBEditEmpOrig, DBEditEmpDest})
        e->OnExit = {this, &TFormTransfEstoque::EmpresaExit};
    for (TSpeedButton *b : {bbEmpOrig, bbEmpDest})
        b->OnClick = {this, &TFormTransfEstoque::bbEmpresaClick};
    DBEditOpnf->OnExit = {this, &TFormTransfEstoque::DBEditOpnfExit};
    bbOpnf->OnClick = {this, &TFormTransfEstoque::bbOpnfClick};
    tbNovo->OnClick = {this, &TFormTransfEstoque::tbNovoClick};
    tbGravar->OnClick = {this, &TFormTransfEstoque::tbGravarClick};
    tbSair->OnClick = {this, &TFormTransfEstoque::tbSairClick};
    EditProCod->OnEnter = {this, &TFormTransfEstoque::EditProCodEnter};
    EditProCod->OnExit = {this, &TFormTransfEstoque::EditProCodExit};
    // The space key is offered to the listing first, and a key it consumed arrives here as null.
    // The digit filter applies in "Pro." mode alone, since references and barcodes are compared as
    // text.
    EditProCod->OnKeyPress = {this, [this](QObject *s, QChar &key) {
                                  EspacoAbreListagem(s, key, nullptr, bbPro);
                                  if (!key.isNull() && bbPro->Caption() == QLatin1String("Pro."))
                                      FiltraTeclaNumerica(key);
                              }};
    bbPro->OnClick = {this, &TFormTransfEstoque::bbProClick};
    bbseta->OnClick = {this, &TFormTransfEstoque::bbsetaClick};
    EditQtde->OnKeyPress = {this, &TFormTransfEstoque::EditQtdeKeyPress};
    EditValor->OnKeyPress = {this, [this](QObject *, QChar &key) {
                                 FiltraTeclaDecimal(key, EditValor->Text(), false, false);
                             }};
    DBGridItens->OnDblClick = {this, &TFormTransfEstoque::DBGridItensDblClick};
    bbSelAb->OnClick = {this, &TFormTransfEstoque::bbSelAbClick};
    bbImprExtPro->OnClick = {this, &TFormTransfEstoque::bbImprExtProClick};
    // Moving to another header record reloads items, lots, names and totals, so they stay in step
    // with the record shown.
    QueryNF->AfterScroll = {this, [this](TDataSet &) { ReabreDetalhes(); }};
    // Entering or leaving edit mode fires this event, which is how the fields and buttons follow
    // the header without a call at each place.
    DsNF->OnStateChange = {this, [this](QObject *) { AtualizaTela(); }};

    // Rights, the product mode of the user and the fraction flag of the company.
    LePrivilegiosTela(PodeIncluir, PodeAlterar, PodeExcluir);
    // Restores the search mode that the destructor saved. The caption of bbPro is itself the mode,
    // so a stored value outside the three known ones is ignored and "Pro." remains.
    const QString modo = LeRegistro(QStringLiteral("nf_bbpro_Caption"));
    if (modo == QLatin1String("Pro.") || modo == QLatin1String("Ref.") ||
        modo == QLatin1String("C.B."))
        bbPro->SetCaption(modo);
    // With anything other than 'S', including no row for the company, fractions stay off and
    // AdicionaItem refuses a quantity with a decimal comma.
    UsaQtdeFracionada =
        RetornaValorSQL(QStringLiteral("select conf_usa_qtde_frac from conf where confempparcod "
                                       "= :0"),
                        Sessao.CodigoEmpresa)
            .AsString() == QLatin1String("S");
}

TFormTransfEstoque::~TFormTransfEstoque()
{
    // Runs while bbPro still exists: Qt deletes the child widgets after this body has finished.
    GravaRegistro(QStringLiteral("nf_bbpro_Caption"), bbPro->Caption());
}

// The header alone decides whether the screen is in entry. The Active test comes first so that a
// closed query simply counts as not editing.
bool TFormTransfEstoque::Editando() const
{
    return QueryNF->Active() && QueryNF->EmEdicao();
}

// Reads an integer of the header and gives 0 when the query is closed. Callers use "not above 0"
// as "not informed", so they need no separate check for an open dataset.
int TFormTransfEstoque::CampoNF(const char *campo) const
{
    return QueryNF->Active() ? QueryNF->FieldByName(QString::fromLatin1(campo)).AsInteger() : 0;
}

void TFormTransfEstoque::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this, DsNF);
    QueryNFE->Close();
    QueryNFE->Params()[0].SetAsInteger(0);
    QueryNFE->Open();
    ReabreDetalhes();
    // The period defaults to today by the server's clock, so a wrong date on the workstation does
    // not affect it.
    const QDate hoje = DataHoraServidor().date();
    dtDe->SetDate(hoje);
    dtAte->SetDate(hoje);
    PageControl1->SetActivePage(TabTransferencia);
    AtualizaTela();
}

void TFormTransfEstoque::FormClose(QObject *sender, TCloseAction &action)
{
    FechaFormularioDataSet(this, QueryNF);
    QueryNFE->Close();
    QueryNFI->Close();
    TFormBase::FormClose(sender, action);
}

void TFormTransfEstoque::FormKeyPress(QObject *sender, QChar &key)
{
    // Enter in the quantity adds the item instead of moving on.
    if (ActiveControl() == EditQtde)
        return;
    TFormBase::FormKeyPress(sender, key);
}

void TFormTransfEstoque::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // The shared routine gets the key first. The base form's handling is passed as a callback,
    // leaving it to that routine whether the base sees the key.
    TrataTeclasCadastro(DsNF, key, 54, PageControl1, this,
                        [&] { TFormBase::FormKeyDown(sender, key, shift); });
}

// Loads whatever depends on the header record: operation data, items, lots, names and totals. It
// is called on scroll, on showing the form, on a new transfer and after saving, so it must work
// for code 0 as well.
void TFormTransfEstoque::ReabreDetalhes()
{
    const int nfcod = CampoNF("nfcod");
    CarregaOpnf(CampoNF("nfopnfcod"), Opnf);
    QList<TQuery *> consultas{QueryNFI, QueryNFILote};
    // During entry QueryNFE holds the row appended by tbNovoClick. Reopening it would throw that
    // row away, so it is reloaded only when the header is not being edited.
    if (!Editando())
        consultas.prepend(QueryNFE);
    for (TQuery *q : consultas) {
        q->Close();
        q->Params()[0].SetAsInteger(nfcod);
        q->Open();
    }
    QtdeItens = QueryNFI->RecordCount();
    // Counts and sums from the rows just read, which puts the running totals right again whatever
    // adjustments were made before.
    ValorTotal = 0;
    for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next())
        ValorTotal += QueryNFI->FieldByName(QStringLiteral("valortotal")).AsFloat();
    CarregaNomes();
    AtualizaStatus();
}

// Fills the names from the header's codes and then remembers those codes. The remembered values
// are what EscolheuEmpresa and DBEditOpnfExit compare with to detect a change, and what they
// restore when the change is refused.
void TFormTransfEstoque::CarregaNomes()
{
    // Each company's names in its own fields: the origin's and the destination's.
    const auto nomes = [](int empresa, TEdit *razao, TEdit *fantasia) {
        // A code of 0 skips the query. An unknown company gives no array, so both boxes are
        // emptied instead of keeping the names of the former one.
        const Variant v = empresa > 0 ? RetornaValorSQL(SQLEmpresasCodigo, empresa) : Variant();
        razao->SetText(v.IsArray() ? v[0].AsString() : QString());
        fantasia->SetText(v.IsArray() ? v[1].AsString() : QString());
    };
    nomes(CampoNF("nfempparcod"), EditEmpOrigDes, EditEmpOrigFan);
    nomes(CampoNF("nfparcod"), EditEmpDestDes, EditEmpDestFan);
    const int operacao = CampoNF("nfopnfcod");
    EditOpnfDes->SetText(DescricaoOperacao(operacao));
    // Taken from the header fields, so a refused code must be put back into the field before this
    // method is called, or it would be remembered as valid.
    origemAtual_ = CampoNF("nfempparcod");
    destinoAtual_ = CampoNF("nfparcod");
    operacaoAtual_ = operacao;
}

// Opens or locks the entry fields by the state of the header. cbModelo is left out because it
// depends on the operation, and is handled where the operation changes.
void TFormTransfEstoque::AtualizaTela()
{
    const bool editando = Editando();
    for (QWidget *w : std::initializer_list<QWidget *>{
             PanelItem, DBEditEmpOrig, bbEmpOrig, bbEmpDest, DBEditEmpDest, bbOpnf, DBEditOpnf,
             bbTransp, DBEditTransp, bbVei, DBEditVei, bbPro, DBMemoObs})
        w->setEnabled(editando);
    for (TEdit *e : {EditProCod, EditValor, EditQtde})
        e->SetColor(editando ? clWindow : clBtnFace);
    DBMemoObs->SetColor(editando ? clWindow : clBtnFace);
    AtualizaBotoesToolbarPermissoes(DsNF, this, PodeIncluir, PodeExcluir, PodeAlterar);
    // Set after the shared toolbar routine, so these two rules have the last word: a new transfer
    // needs the right to include and no entry in progress, and saving needs an entry in progress.
    tbNovo->SetEnabled(!editando && PodeIncluir);
    tbGravar->SetEnabled(editando);
}

void TFormTransfEstoque::AtualizaStatus()
{
    StatusBar1->Panels()[3].SetText(QStringLiteral("Qtde. Itens: ") + QString::number(QtdeItens));
    StatusBar1->Panels()[4].SetText(QStringLiteral("Valor Total: ") + FormataValor(ValorTotal));
}

void TFormTransfEstoque::tbNovoClick(QObject *)
{
    if (Editando())
        return;
    // QueryNFE is emptied here, by opening it for code 0, because ReabreDetalhes skips it as soon
    // as the header is in edit mode.
    QueryNFE->Close();
    QueryNFE->Params()[0].SetAsInteger(0);
    QueryNFE->Open();
    QueryNF->Append();
    const QDateTime agora = DataHoraServidor();
    TDataSet *nf = QueryNF;
    nf->FieldByName(QStringLiteral("nfsta")).SetAsString(QStringLiteral("FT"));
    // Code 0 stands in until the transfer is saved. The detail queries are then opened for 0, and
    // GravaItem copies the same 0 into nfinfcod; the code of the saved exit comes back from
    // GravaTransferencia.
    nf->FieldByName(QStringLiteral("nfcod")).SetAsInteger(0);
    nf->FieldByName(QStringLiteral("nfcadhorario")).SetAsDateTime(agora);
    nf->FieldByName(QStringLiteral("nfcadusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
    nf->FieldByName(QStringLiteral("nfdtemi")).SetAsDateTime(agora);
    // Emission and exit get the same server time, which satisfies the date checks in Grava as long
    // as the user leaves them alone.
    nf->FieldByName(QStringLiteral("nfdtsai")).SetAsDateTime(agora);
    nf->FieldByName(QStringLiteral("nftipofrete")).SetAsString(QStringLiteral("0"));
    nf->FieldByName(QStringLiteral("nftipoemissao")).SetAsString(QStringLiteral("T"));
    nf->FieldByName(QStringLiteral("nfvlpro")).SetAsFloat(0);
    nf->FieldByName(QStringLiteral("nfvl")).SetAsFloat(0);
    QueryNFE->Append();
    for (TEdit *e : {EditEmpOrigDes, EditEmpOrigFan, EditEmpDestDes, EditEmpDestFan, EditOpnfDes,
                     EditTranspDes, EditVeiDes})
        e->Clear();
    // Has to follow the filling of the header: it opens items and lots for code 0 and resets the
    // remembered companies and operation. The row just appended to QueryNFE survives because the
    // form is already editing.
    ReabreDetalhes();
    // Forgets the operation of the record shown before, so its status or stock rules cannot leak
    // into the new transfer before an operation is chosen.
    Opnf = RegistroOpnf();
    cbModelo->SetItemIndex(0);
    cbModelo->SetEnabled(false);
    LimpaEntrada();
    QtdeItens = 0;
    ValorTotal = 0;
    AtualizaStatus();
    AtualizaTela();
    if (DBEditEmpOrig->isVisible())
        DBEditEmpOrig->SetFocus();
}

// An EAbort ends the save without a message, for cases where the user has been told already. Other
// exceptions are shown. In both cases the entry stays open, because Grava empties its caches after
// the transfer is written and not before.
void TFormTransfEstoque::tbGravarClick(QObject *)
{
    if (!Editando())
        return;
    try {
        Grava();
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        MostraMensagem(MensagemExcecao(e), MENS_ADVERTENCIA);
    }
}

namespace {

// The data columns of the current row that hold a value (calculated and joined ones left out).
TColunasTransferencia ColunasRegistroTransf(const TDataSet *d, const QStringList &fora = {})
{
    TColunasTransferencia colunas;
    for (int i = 0; i < d->FieldCount(); ++i) {
        const TField &f = d->Fields(i);
        // Null fields are skipped too, so the resulting list varies from row to row. The excluded
        // names are compared without regard to case.
        if (f.Calculated() || f.IsNull() || fora.contains(f.FieldName(), Qt::CaseInsensitive))
            continue;
        colunas.emplace_back(f.FieldName(), f.Value());
    }
    return colunas;
}

} // namespace

// Runs in three stages: checks that can refuse or ask, collection of header and items into a
// TTransferencia, and reloading of what was saved. Up to the call to GravaTransferencia it changes
// just the cached header, so returning false leaves the user in the entry with the items intact.
bool TFormTransfEstoque::Grava()
{
    const auto recusa = [](const QString &texto) {
        MostraMensagem(texto, MENS_ADVERTENCIA);
        return false;
    };
    // The focused code must exist.
    ValidaCodigoExistente(ActiveControl(), [this](QObject *s, int tipo, QString &sql) {
        // Reuses the statements of the lookups, so a code typed but not yet confirmed by leaving
        // the field is checked by the same rule as in normal entry.
        SQLLookupTransf(s, tipo, sql);
    });
    TDataSet *nf = QueryNF;
    const auto campo = [nf](const char *nome) -> TField & {
        return nf->FieldByName(QString::fromLatin1(nome));
    };
    // With no option marked the index is -1, and max turns it into 0, the value of the first
    // option. The index equals the stored value because the options hold "0", "1" and "2" in that
    // order.
    campo("nftipofrete").SetAsString(QString::number(std::max(0, DBRGTipoFrete->ItemIndex())));
    const QDateTime agora = DataHoraServidor();
    const int origem = CampoNF("nfempparcod");
    const int destino = CampoNF("nfparcod");
    const int operacao = CampoNF("nfopnfcod");
    campo("nfespecie").SetAsString(Opnf.Especie);
    campo("nfmodelo").SetAsString(cbModelo->Text().left(2));
    if (campo("nfopnfcod").IsNull() || operacao <= 0)
        return recusa(QStringLiteral("Informe a operação da nota fiscal."));
    // Read again at saving time for the pair of companies, and kept: the same operations go into
    // the transfer further down. A text from the check means something is lacking, and it becomes
    // the refusal message.
    const TOperacoesTransferencia operacoes = LeOperacoesTransferencia(operacao, origem, destino);
    const QString falta = RecusaOperacoesTransferencia(operacoes);
    if (!falta.isEmpty())
        return recusa(falta);
    if (QueryNFI->IsEmpty())
        return recusa(QStringLiteral("Informe os itens da nota fiscal."));
    const QDateTime emissao = campo("nfdtemi").AsDateTime();
    const QDateTime saida = campo("nfdtsai").AsDateTime();
    // Compared with the time of day included, so an exit earlier on the same day is refused, while
    // equal moments pass.
    if (saida < emissao)
        return recusa(QStringLiteral("Data de emissão não pode ser posterior à data de saída."));
    if (emissao > agora)
        return recusa(QStringLiteral("Data de emissão não pode ser posterior à data atual."));
    if (saida > agora)
        return recusa(QStringLiteral("A data de saída não pode ser posterior à data atual."));
    // Counts calendar days, ignoring the time. From 1 to 5 May gives 4 and asks the milder
    // question, as does 10; from 1 to 12 May gives 11 and asks the stronger one. Up to 3 days
    // nothing is asked.
    const qint64 dias = emissao.date().daysTo(saida.date());
    if (dias >= 11 &&
        MostraMensagem(QStringLiteral("A data de saída não pode exceder em mais de dez dias a data "
                                      "de emissão! Deseja lançar mesmo assim?"),
                       MENS_CONFIRMACAO) != mrYes)
        return false;
    if (dias > 3 && dias < 11 &&
        MostraMensagem(QStringLiteral("A data de saída pode estar errada. Ela supera em três dias "
                                      "a data de emissão. Deseja continuar?"),
                       MENS_CONFIRMACAO) != mrYes)
        return false;

    // Totals and the lines as typed.
    TTransferencia t;
    t.Origem = origem;
    t.Destino = destino;
    t.Operacoes = operacoes;
    t.Usuario = Sessao.CodigoUsuario;
    // The same server time used in the date checks, so the whole transfer carries a single moment.
    t.Horario = agora;
    t.Rotina = Banner;
    double produtos = 0;
    double total = 0;
    for (QueryNFI->First(); !QueryNFI->Eof(); QueryNFI->Next()) {
        const auto v = [this](const char *nome) {
            return QueryNFI->FieldByName(QString::fromLatin1(nome)).AsFloat();
        };
        // The product total is added up again from the lines and replaces the running nfvlpro kept
        // during entry.
        produtos += v("nfivl");
        // Charges are added and the discount subtracted: a line with nfivl 100, nfivlfrete 10,
        // nfivlipi 5 and nfivldesc 3 adds 112 to nfvl and 100 to nfvlpro.
        total += v("nfivl") + v("nfivlfrete") + v("nfivlseguro") + v("nfivlicmsst") +
                 v("nfivlipi") + v("nfivloutrasdesp") - v("nfivldesc");
        t.Itens.push_back(
            ColunasRegistroTransf(QueryNFI, {QStringLiteral("prodes"), QStringLiteral("proref")}));
    }
    campo("nfvlpro").SetAsFloat(produtos);
    campo("nfvl").SetAsFloat(total);
    campo("nftipoemissao").SetAsString(QStringLiteral("P"));
    // Collected last, after the totals and nftipoemissao are in the fields; taken earlier, the
    // copy would carry the old values.
    t.Cabecalho = ColunasRegistroTransf(QueryNF);

    // If this throws, nothing below runs and the entry remains in edit mode with its cached rows,
    // ready for correction and another try.
    const TTransferenciaGravada r = GravaTransferencia(t, this);

    // Saved: the caches emptied and the exit shown again.
    QueryNF->Cancel();
    // The typed header must be discarded before reopening, since the saved exit is read back from
    // the database under its own code.
    QueryNF->CancelUpdates();
    QueryNF->Close();
    QueryNF->Params()[0].SetAsInteger(r.Saida);
    QueryNF->Open();
    // The header is no longer in edit mode at this point, so this also reloads QueryNFE and drops
    // the row appended by tbNovoClick.
    ReabreDetalhes();
    LimpaEntrada();
    AtualizaTela();
    // The number the transfer took (the exit's and the entry's), and what the entry left out.
    const QString gravada = QStringLiteral("Transferência gravada.\r\nNota fiscal: ") +
                            QString::number(r.Numero) + QStringLiteral(" Série: ") + r.Serie;
    // A notice from the save does not undo it: the transfer is recorded either way, and the text
    // is just added to the confirmation and shown as a warning.
    if (r.Aviso.isEmpty())
        MostraMensagem(gravada, MENS_INFORMACAO);
    else
        MostraMensagem(gravada + QStringLiteral("\r\n") + r.Aviso, MENS_ADVERTENCIA);
    return true;
}

void TFormTransfEstoque::tbSairClick(QObject *)
{
    Close();
}

// Supplies the SQL for the lookups and listings, chosen by sender; a code field and its button
// count as the same. With tipo 1 the statement finds one row by code, otherwise it lists by the
// typed text, both bound as :0. The text is cleared first, so an unknown sender gets an empty
// statement.
void TFormTransfEstoque::SQLLookupTransf(QObject *s, int tipo, QString &sql) const
{
    sql.clear();
    if (s == DBEditEmpOrig || s == bbEmpOrig || s == DBEditEmpDest || s == bbEmpDest) {
        sql = tipo == 1 ? SQLEmpresasCodigo : SQLEmpresasListagem;
    } else if (s == EditConsOrig || s == bbConsOrig || s == EditConsDest || s == bbConsDest) {
        sql = tipo == 1 ? QStringLiteral("select parfan from emp join par on parcod = empparcod "
                                         "where empparcod = :0")
                        : QStringLiteral("select empparcod as \"Código\", parfan as \"Fantasia\", "
                                         "parcnpjcpf as \"CNPJ\" from emp join par on parcod = "
                                         "empparcod where cast(parfan as varchar(254)) like :0 "
                                         "order by empparcod");
    } else if (s == DBEditOpnf || s == bbOpnf) {
        const QString descricao = QStringLiteral("opnfdes||' - '||coalesce(opnfsta,'')");
        // The pair of companies is stored in the session each time, right before the statement is
        // built, so the list follows companies changed a moment ago.
        DefineValoresTransferencia(
            {{"origem", CampoNF("nfempparcod")}, {"destino", CampoNF("nfparcod")}});
        // OperacoesPar is wrapped as a subquery so that the filter applies to the union as a
        // whole. Both forms expose the column descricao, with the same text that DescricaoOperacao
        // shows.
        sql = tipo == 1 ? QStringLiteral("select descricao from (") +
                              OperacoesPar(QStringLiteral("opnfcod, ") + descricao +
                                           QStringLiteral(" as descricao")) +
                              QStringLiteral(") o where opnfcod = :0")
                        : QStringLiteral("select * from (") +
                              OperacoesPar(QStringLiteral("opnfcod as \"Codigo\", ") + descricao +
                                           QStringLiteral(" as descricao")) +
                              QStringLiteral(") o where descricao like :0 order by descricao");
    } else if (s == DBEditTransp || s == bbTransp) {
        sql = tipo == 1 ? QStringLiteral("select pardes from forn join par on forparcod= :0 and "
                                         "fortforcod = 'TR' and forparcod=parcod and parsit<>'I'")
                        : QStringLiteral("select forparcod, pardes as Descrição,parcnpjcpf as "
                                         "CNPJ from forn join par on forparcod = parcod  and "
                                         "fortforcod = 'TR' and pardes like :0 and parsit<>'I' "
                                         "order by pardes");
    } else if (s == DBEditVei || s == bbVei) {
        sql = tipo == 1 ? QStringLiteral("select veides as Descricao, veiplaca as Placa from vei "
                                         "where veicod = :0")
                        : QStringLiteral("select veicod, veides as Descricao, veiplaca as Placa "
                                         "from vei where veides like :0 order by veides");
    } else if (s == EditProCod || s == bbPro) {
        // Products stocked in the origin.
        if (tipo != 2)
            return;
        // Products have no statement by code here, because ResolveProduto handles typed codes
        // itself according to the search mode.
        DefineValoresTransferencia({{"origem", CampoNF("nfempparcod")}});
        // Lists one line per packaging, not per product, with code and packaging as the first two
        // columns: bbProClick takes those two. Available quantities are cut to whole packages, and
        // a product whose out-of-line flag is null counts as in line.
        sql = QStringLiteral("select procod as \"Código\", uvecod as \"Emb.Cod.\", prodes as "
                             "\"Descrição\", uvedes as \"Embalagem\", trunc(") +
              ExprQtdeDisponivelEmbalagem() +
              QStringLiteral(
                  ") as \"Qtde_Disp\", proref as \"Referência\", uveun as \"Un\", "
                  "uvemult as \"Mult\", estcustoreal as \"Custo\" from pro join uve on "
                  "uveprocod = procod join est on estprocod = procod and estempparcod = ") +
              ValorTransferencia("origem") +
              QStringLiteral(" and coalesce(estforalinha,'N') <> 'S' left join marcas on "
                             "marcascod = promarcascod where prodes like :0 order by prodes");
    }
}

// Accepts or refuses a company change after the new code is already in the header field. The same
// code again does nothing, which makes it harmless to call on every exit from the field.
void TFormTransfEstoque::EscolheuEmpresa(TDBEdit *edit)
{
    const bool origem = edit == DBEditEmpOrig;
    const int novo = CampoNF(origem ? "nfempparcod" : "nfparcod");
    // A reference, so the assignment further down updates the remembered code of whichever side is
    // being changed.
    int &atual = origem ? origemAtual_ : destinoAtual_;
    if (novo == atual)
        return;
    if (QtdeItens > 0) {
        // Put back before CarregaNomes, which remembers whatever the field holds. In the opposite
        // order the refused company would become the current one.
        QueryNF->FieldByName(QString::fromLatin1(origem ? "nfempparcod" : "nfparcod"))
            .SetAsInteger(atual);
        CarregaNomes();
        MostraMensagem(MensagemFilialComItem, MENS_ADVERTENCIA);
        return;
    }
    atual = novo;
    CarregaNomes();
    // Another company: the operation chosen for the former pair no longer holds.
    QueryNF->FieldByName(QStringLiteral("nfopnfcod")).Clear();
    // Clears every trace of the operation: text, remembered code, loaded data and the model
    // choice. Leaving one behind would let items be checked against an operation of another pair
    // of companies.
    EditOpnfDes->Clear();
    operacaoAtual_ = 0;
    Opnf = RegistroOpnf();
    cbModelo->SetEnabled(false);
}

void TFormTransfEstoque::EmpresaExit(QObject *sender)
{
    if (!Editando())
        return;
    // The cast holds because this handler is assigned to the two company fields alone, and both
    // are TDBEdit.
    auto *edit = static_cast<TDBEdit *>(sender);
    auto *lookup = edit->findChild<TCriadorLookup *>();
    // With items in the list the lookup is skipped and EscolheuEmpresa restores the former code.
    // Without items, a changed code has to pass the lookup before it is accepted.
    if (QtdeItens == 0 && lookup && lookup->CodigoAlterado() && !lookup->Executar(sender))
        return;
    EscolheuEmpresa(edit);
}

void TFormTransfEstoque::bbEmpresaClick(QObject *sender)
{
    if (!Editando())
        return;
    // Refused before the listing opens, so the user does not choose a company that could not be
    // accepted.
    if (QtdeItens > 0) {
        MostraMensagem(MensagemFilialComItem, MENS_ADVERTENCIA);
        return;
    }
    TDBEdit *edit = sender == bbEmpOrig ? DBEditEmpOrig : DBEditEmpDest;
    auto *lookup = edit->findChild<TCriadorLookup *>();
    if (lookup && lookup->Executar(sender))
        EscolheuEmpresa(edit);
}

QString TFormTransfEstoque::DescricaoOperacao(int operacao) const
{
    // Does not check the pair of companies, so it can describe the operation of a saved transfer
    // even if tribtransf no longer lists it.
    return operacao > 0 ? RetornaValorSQL(QStringLiteral("select opnfdes||' - '||coalesce(opnfsta,"
                                                         "'') from opnf where opnfcod = :0"),
                                          operacao)
                              .AsString()
                        : QString();
}

// Makes the operation in the header the current one: remembers the code, shows its text and loads
// its data into Opnf, which AdicionaItem and CarregaEmbalagemOrigem consult for the stock rules.
void TFormTransfEstoque::EscolheuOperacao()
{
    operacaoAtual_ = CampoNF("nfopnfcod");
    EditOpnfDes->SetText(DescricaoOperacao(operacaoAtual_));
    CarregaOpnf(operacaoAtual_, Opnf);
    // The model can be chosen for status "G" alone; for other operations the combo stays locked on
    // its current entry.
    cbModelo->SetEnabled(Opnf.Status == QLatin1String("G"));
}

void TFormTransfEstoque::DBEditOpnfExit(QObject *sender)
{
    // An unchanged code ends here, so passing through the field neither queries again nor shows
    // the message about existing items.
    if (!Editando() || CampoNF("nfopnfcod") == operacaoAtual_)
        return;
    if (QtdeItens > 0) {
        // The field gets the former operation back first, and CarregaNomes then shows the
        // description that belongs to it.
        QueryNF->FieldByName(QStringLiteral("nfopnfcod")).SetAsInteger(operacaoAtual_);
        CarregaNomes();
        MostraMensagem(MensagemOperacaoComItem, MENS_ADVERTENCIA);
        return;
    }
    auto *lookup = DBEditOpnf->findChild<TCriadorLookup *>();
    if (lookup && lookup->CodigoAlterado() && !lookup->Executar(sender))
        return;
    EscolheuOperacao();
}

void TFormTransfEstoque::bbOpnfClick(QObject *sender)
{
    if (!Editando())
        return;
    if (QtdeItens > 0) {
        MostraMensagem(MensagemOperacaoComItem, MENS_ADVERTENCIA);
        return;
    }
    // The listing depends on both companies: with either one at 0, the pair would match no
    // operation and the user would see an empty list without knowing why.
    if (CampoNF("nfempparcod") <= 0) {
        MostraMensagem(QStringLiteral("Selecione a Empresa Origem."), MENS_ADVERTENCIA);
        DBEditEmpOrig->SetFocus();
        return;
    }
    if (CampoNF("nfparcod") <= 0) {
        MostraMensagem(QStringLiteral("Selecione a Empresa Destino."), MENS_ADVERTENCIA);
        return;
    }
    auto *lookup = DBEditOpnf->findChild<TCriadorLookup *>();
    if (lookup && lookup->Executar(sender))
        EscolheuOperacao();
}

void TFormTransfEstoque::LimpaEntrada()
{
    for (TEdit *e : {EditProCod, EditProDes, EditUVECod, EditUVEDes, EditUn, EditMult, EditQtdeDisp,
                     EditValor, EditQtde})
        e->Clear();
    // The remembered code and description go too. Otherwise typing the same product again would
    // look like an unchanged field, and EditProCodExit would not resolve it.
    codigoEntrada_.clear();
    descricaoEntrada_.clear();
}

// Remembers what the field held on entry, so that EditProCodExit can tell passing through from
// typing something new.
void TFormTransfEstoque::EditProCodEnter(QObject *)
{
    codigoEntrada_ = EditProCod->Text();
    descricaoEntrada_ = EditProDes->Text();
}

void TFormTransfEstoque::EditProCodExit(QObject *)
{
    // Opening a listing can take the focus away from the field. Without the flag, that exit would
    // resolve a half-typed code behind the listing.
    if (!Editando() || ListagemAberta)
        return;
    if (EditProCod->Text().trimmed().isEmpty())
        return;
    // An unchanged code restores the description and stops, which keeps the typed quantity and
    // value and avoids asking again about an item already in the list.
    if (EditProCod->Text() == codigoEntrada_ && !descricaoEntrada_.isEmpty()) {
        EditProDes->SetText(descricaoEntrada_);
        return;
    }
    // A new code makes the former packaging meaningless. Left filled, it would send ResolveProduto
    // down the branch for a packaging already chosen.
    EditUVECod->Clear();
    ResolveProduto();
}

// Turns what is in the product field into a product with a packaging, then loads its stock, cost
// and description. The start may be typed text, a choice in the listing or a double click on an
// item. It returns false when nothing is ready to be added, be it from a missing company, no
// match, a cancelled choice or an item the user did not want to alter.
bool TFormTransfEstoque::ResolveProduto()
{
    if (CampoNF("nfparcod") <= 0) {
        MostraMensagem(QStringLiteral("Informe o Empresa Origem desta nota fiscal."),
                       MENS_ADVERTENCIA);
        EditProCod->Clear();
        if (DBEditEmpDest->isVisible())
            DBEditEmpDest->SetFocus();
        return false;
    }
    const int origem = CampoNF("nfempparcod");
    const QString texto = EditProCod->Text().trimmed();
    // Packaging already known, from the listing or from an item: code and packaging are final, so
    // the description is all that is looked up.
    if (!EditUVECod->Text().trimmed().isEmpty()) {
        EditProDes->SetText(
            RetornaValorSQL(QStringLiteral("select prodes from pro left join marcas on marcascod = "
                                           "promarcascod join uve on uveprocod = procod where "
                                           "uvecod = :0 and procod = :1"),
                            VarArrayOf({EditUVECod->Text().trimmed().toInt(), texto.toInt()}))
                .AsString());
    } else {
        const QString modo = bbPro->Caption();
        QString condicao = QStringLiteral("procod = :1");
        // References and barcodes go as text, so leading zeros count; in "Pro." mode the value is
        // replaced by the integer below. Text that is no integer in that mode clears the field
        // without a query.
        Variant valor = Variant(texto);
        if (modo == QLatin1String("Ref."))
            condicao = QStringLiteral("proref = cast(:1 as varchar(254))");
        else if (modo == QLatin1String("C.B."))
            condicao = QStringLiteral("uvecodbar = cast(:1 as varchar(254))");
        else {
            bool ok = false;
            const int codigo = texto.toInt(&ok);
            if (!ok) {
                EditProCod->Clear();
                return false;
            }
            valor = codigo;
        }
        // Products stocked in the origin, whose stock the item moves.
        std::unique_ptr<TQuery> q = AbreConsultaSQL(
            QStringLiteral("select procod, prodes, count(uvecod) as embalagens, min(uvecod) as "
                           "uvecod from pro join uve on uveprocod = procod join est on estprocod "
                           "= procod and estempparcod = :0 and coalesce(estforalinha,'N') <> 'S' "
                           "where ") +
                condicao + QStringLiteral(" group by procod, prodes order by prodes limit 1"),
            VarArrayOf({origem, valor}));
        // No match opens the listing. A choice there calls this method again with the packaging
        // filled, which takes the first branch and so does not loop. The hidden packaging field
        // then tells whether that inner call ended with a product.
        if (q->IsEmpty()) {
            EditProCod->Clear();
            bbProClick(bbPro);
            return !EditUVECod->Text().trimmed().isEmpty();
        }
        const int produto = q->FieldByName(QStringLiteral("procod")).AsInteger();
        EditProCod->SetText(QString::number(produto));
        EditProDes->SetText(q->FieldByName(QStringLiteral("prodes")).AsString());
        // The count covers the packagings that matched the condition. A barcode found on one of a
        // product's three packagings counts 1, so that packaging is taken without asking, while a
        // product code would count 3 and open the choice.
        if (q->FieldByName(QStringLiteral("embalagens")).AsInteger() == 1) {
            EditUVECod->SetText(q->FieldByName(QStringLiteral("uvecod")).AsString());
        } else {
            // Several packagings (a barcode shared by several too): the user chooses one among
            // the product's.
            DefineValoresTransferencia({{"produto", produto}});
            // Shows the product's packagings, including those that did not match a searched
            // barcode. Without a choice the packaging stays empty and the entry stops here.
            if (!MostraListagem(nullptr, {EditProCod, EditUVECod}, false, true, false,
                                QStringLiteral("select procod as \"Código\", uvecod as "
                                               "\"Emb.Cod.\", prodes as \"Descrição\", uvedes as "
                                               "\"Embalagem\", uveun as \"Un\", uvemult as "
                                               "\"Mult\", proref as \"Referência\", uvecodbar as "
                                               "\"Cód.Barras\" from pro join uve on uveprocod = "
                                               "procod where procod = ") +
                                    ValorTransferencia("produto") +
                                    QStringLiteral(" and uvedes like :0 order by uvecod"),
                                {}))
                return false;
        }
    }
    if (EditProCod->Text().trimmed().isEmpty() || EditUVECod->Text().trimmed().isEmpty())
        return false;
    // Stores the resolved code, which may differ from the typed reference or barcode, so leaving
    // the field again without a change does not resolve it twice.
    codigoEntrada_ = EditProCod->Text();
    descricaoEntrada_ = EditProDes->Text();
    // The same product and packaging already in the list.
    bool alterando = false;
    // Looks for product and packaging together and moves to that row, which both answers below
    // read from. The same product in another packaging is not caught here; GravaItem replaces its
    // line without this question.
    if (QueryNFI->Locate(QStringLiteral("nfiprocod;nfiuvecod"),
                         VarArrayOf({EditProCod->Text().trimmed().toInt(),
                                     EditUVECod->Text().trimmed().toInt()}))) {
        const QString resposta = PerguntaRegistroExistente();
        if (resposta == QLatin1String("mrAlterar")) {
            TDataSet *i = QueryNFI;
            EditProDes->SetText(i->FieldByName(QStringLiteral("prodes")).AsString());
            // Brings the line back into the entry fields without touching it. The change happens
            // in GravaItem, which finds the line again by product.
            EditQtde->SetText(FloatToStr(i->FieldByName(QStringLiteral("nfiqtde")).AsFloat()));
            EditValor->SetText(FloatToStr(i->FieldByName(QStringLiteral("nfipvlunit")).AsFloat()));
            alterando = true;
        } else {
            if (resposta == QLatin1String("mrExcluir")) {
                // The amounts are taken off while the row still exists, since after Delete the
                // dataset stands on another one. ValorTotal uses valortotal and nfvlpro uses
                // nfivl, the same columns that GravaItem adds.
                ValorTotal -= QueryNFI->FieldByName(QStringLiteral("valortotal")).AsFloat();
                QueryNF->FieldByName(QStringLiteral("nfvlpro"))
                    .SetAsFloat(QueryNF->FieldByName(QStringLiteral("nfvlpro")).AsFloat() -
                                QueryNFI->FieldByName(QStringLiteral("nfivl")).AsFloat());
                QueryNFI->Delete();
                --QtdeItens;
                AtualizaStatus();
            }
            // Reached after a deletion and after any answer other than altering: the entry is
            // emptied, and false tells the caller that no item is waiting.
            LimpaEntrada();
            return false;
        }
    }
    // Reloaded when altering too, so the quantity is checked against the stock of this moment and
    // not that of the first entry.
    CarregaEmbalagemOrigem();
    if (!alterando) {
        // The value is the origin's real cost; the quantity starts at 0.
        const Variant custo = RetornaValorSQL(
            QStringLiteral("select estcustoreal from est where estempparcod = :0 and estprocod = "
                           ":1"),
            VarArrayOf({origem, EditProCod->Text().trimmed().toInt()}));
        // Overwrites value and quantity for a new item alone; when altering, they were filled from
        // the line. A quantity of 0 is refused by AdicionaItem, so the user has to type one.
        EditValor->SetText(FloatToStr(custo.AsFloat()));
        EditQtde->SetText(QStringLiteral("0"));
    }
    return true;
}

void TFormTransfEstoque::CarregaEmbalagemOrigem()
{
    // Available in packages of the chosen packaging; with pending stock kept out of the count
    // ("S"), pending stock is not subtracted, in packages too.
    const QString disponivel =
        Opnf.EstoquePendente == QLatin1String("S")
            ? QStringLiteral("trunc(") + ExprQtdeDisponivelSemPendente() +
                  QStringLiteral("/uvemult)")
            : QStringLiteral("trunc(") + ExprQtdeDisponivelEmbalagem() + QLatin1Char(')');
    // Truncation leaves whole packages: 25 units in packages of 12 show 2 available. AdicionaItem
    // later compares the typed quantity, also in packages, with this figure.
    const Variant v = RetornaValorSQL(
        QStringLiteral("select uvedes, uveun, uvemult, ") + disponivel +
            QStringLiteral(" from uve join est on estprocod = uveprocod and estempparcod = :0 "
                           "where uveprocod = :1 and uvecod = :2"),
        VarArrayOf({CampoNF("nfempparcod"), EditProCod->Text().trimmed().toInt(),
                    EditUVECod->Text().trimmed().toInt()}));
    // Without a stock row in the origin for this packaging, the boxes keep what they had.
    if (!v.IsArray())
        return;
    EditUVEDes->SetText(v[0].AsString());
    EditUn->SetText(v[1].AsString());
    EditMult->SetText(FloatToStr(v[2].AsFloat()));
    EditQtdeDisp->SetText(FloatToStr(v[3].AsFloat()));
}

void TFormTransfEstoque::bbProClick(QObject *)
{
    if (!Editando())
        return;
    QString lista;
    SQLLookupTransf(bbPro, 2, lista);
    // A cancelled listing leaves the entry fields untouched, and nothing is resolved.
    if (!MostraListagem(nullptr, {EditProCod, EditUVECod}, true, true, false, lista, {EditProDes}))
        return;
    // The choice gives code and packaging: the rest of the resolution follows.
    ResolveProduto();
}

void TFormTransfEstoque::bbsetaClick(QObject *)
{
    // The new caption takes effect at once, because ResolveProduto and the key filter of
    // EditProCod read the mode from it.
    bbPro->SetCaption(ProximoModoProduto(bbPro->Caption()));
}

void TFormTransfEstoque::EditQtdeKeyPress(QObject *, QChar &key)
{
    if (key == QChar(u'\r')) {
        // The key is consumed before the item is added, so Enter is not processed again once the
        // focus has gone back to the product field.
        key = QChar();
        AdicionaItem();
        return;
    }
    FiltraTeclaDecimal(key, EditQtde->Text(), false, false);
}

void TFormTransfEstoque::DBGridItensDblClick(QObject *)
{
    if (!Editando() || !QueryNFI->Active() || QueryNFI->IsEmpty())
        return;
    EditProCod->SetText(QueryNFI->FieldByName(QStringLiteral("nfiprocod")).AsString());
    EditUVECod->SetText(QueryNFI->FieldByName(QStringLiteral("nfiuvecod")).AsString());
    // Emptying the remembered code keeps the value of an earlier entry from being compared with
    // this item. Since code and packaging are both filled, ResolveProduto finds the line and asks
    // what to do with it.
    codigoEntrada_.clear();
    ResolveProduto();
}

// Checks the entry in a fixed order and stops at the first refusal, giving focus to the field at
// fault where there is one. Cheap checks on the screen come first, and the tax data query last.
// The item is written by GravaItem.
bool TFormTransfEstoque::AdicionaItem()
{
    if (!Editando())
        return false;
    const auto recusa = [](const QString &texto, QWidget *foco = nullptr) {
        MostraMensagem(texto, MENS_ADVERTENCIA);
        if (foco && foco->isVisible() && foco->isEnabled())
            foco->setFocus();
        return false;
    };
    const int operacao = CampoNF("nfopnfcod");
    if (QueryNF->FieldByName(QStringLiteral("nfopnfcod")).IsNull())
        return recusa(QStringLiteral("Informe a operação da nota fiscal."));
    if (EditProCod->Text().trimmed().isEmpty() || EditUVECod->Text().trimmed().isEmpty())
        return recusa(QStringLiteral("Informe o produto."), EditProCod);
    const int origem = CampoNF("nfempparcod");
    const int destino = CampoNF("nfparcod");
    const QString textoQtde = EditQtde->Text().trimmed();
    // Text that is not a number gives 0, which the check for a quantity above zero then refuses.
    const double qtde = StrToFloatDef(textoQtde, 0);
    const double mult = NumeroEdit(EditMult);
    // These two statuses switch on the checks for a linked order and for available stock. With
    // other statuses the quantity may exceed what EditQtdeDisp shows.
    const bool movimentaGerencial =
        Opnf.Status == QLatin1String("G") || Opnf.Status == QLatin1String("GC");
    if (operacao <= 0)
        return recusa(QStringLiteral("Informe a operação da transferência."), DBEditOpnf);
    if (QueryNF->FieldByName(QStringLiteral("nfempparcod")).IsNull())
        return recusa(QStringLiteral("Informe a Empresa Origem."), DBEditEmpOrig);
    if (destino <= 0)
        return recusa(QStringLiteral("Informe a Empresa Destino."), DBEditEmpDest);
    if (origem == destino)
        return recusa(QStringLiteral("As Empresas Origem e Destino devem ser diferentes."),
                      DBEditEmpDest);
    if (qtde <= 0)
        return recusa(QStringLiteral("A quantidade do item deve ser maior que zero!"), EditQtde);
    // Looks at the text, not at the number, so "2,0" is refused as well when the company does not
    // use fractions.
    if (!UsaQtdeFracionada && textoQtde.contains(QLatin1Char(',')))
        return recusa(MensagemQtdeFracionada, EditQtde);
    if (mult <= 0)
        return recusa(QStringLiteral("O multiplicador do item deve ser maior que zero!"));
    if (movimentaGerencial && Opnf.ConsistePedido && CampoNF("nfpccod") <= 0)
        return recusa(QStringLiteral("Informe o pedido deste item."));
    // Both sides count packages of the chosen packaging: with 2 available, 3 is refused even if
    // some loose units remain.
    if (movimentaGerencial && qtde > NumeroEdit(EditQtdeDisp))
        return recusa(QStringLiteral("A quantidade Disponível é menor que a quantidade informada!"),
                      EditQtde);
    const int produto = EditProCod->Text().trimmed().toInt();
    // Asks beforehand whether the tax data for this product and pair of companies is complete, so
    // the user gets the specific reason instead of a failure while the line is being written.
    const QString falta = ConfereDadosTributacaoTransferencia(operacao, produto, origem, destino);
    if (!falta.isEmpty())
        return recusa(falta, EditProCod);
    GravaItem(qtde, mult, NumeroEdit(EditValor));
    return true;
}

// Computes the taxes first and touches the dataset afterwards, so a refusal leaves items and
// totals as they were. The line is posted to the cache of QueryNFI; the database sees it when
// Grava runs.
void TFormTransfEstoque::GravaItem(double qtde, double mult, double valor)
{
    const int produto = EditProCod->Text().trimmed().toInt();
    const int embalagem = EditUVECod->Text().trimmed().toInt();
    const std::optional<TLinhaTributacaoTransferencia> linha = LeTributacaoTransferencia(
        CampoNF("nfopnfcod"), produto, CampoNF("nfempparcod"), CampoNF("nfparcod"), qtde);
    if (!linha) {
        // No tax row: the item is refused rather than written without values.
        MostraMensagem(MensagemSemTributacaoTransferencia, MENS_ADVERTENCIA);
        EditProCod->SetFocus();
        return;
    }
    const TTributosItemTransferencia t =
        CalculaTributosItemTransferencia(*linha, qtde, mult, valor);
    TDataSet *i = QueryNFI;
    // A live reference to the header field, so the corrections below go straight into nfvlpro of
    // the transfer being edited.
    TField &vlpro = QueryNF->FieldByName(QStringLiteral("nfvlpro"));
    const auto campo = [i](const char *nome) -> TField & {
        return i->FieldByName(QString::fromLatin1(nome));
    };
    // One line per product: another packaging of a product already listed replaces its line.
    if (i->Locate(QStringLiteral("nfiprocod"), Variant(produto))) {
        // Takes the old line out of the totals before its values are overwritten, and the end of
        // the method adds the new one. A line of 50 replaced by one of 80 moves a total of 200 to
        // 150 and then 230, with the item count unchanged.
        ValorTotal -= campo("valortotal").AsFloat();
        vlpro.SetAsFloat(vlpro.AsFloat() - campo("nfivl").AsFloat());
        --QtdeItens;
        i->Edit();
    } else {
        int seq = 0;
        for (i->First(); !i->Eof(); i->Next())
            seq = std::max(seq, campo("nfiseq").AsInteger());
        i->Append();
        campo("nfinfcod").SetAsInteger(CampoNF("nfcod"));
        campo("nfiseq").SetAsInteger(seq + 1);
        // Gives a new line zeros in these columns instead of nulls, before the computed values
        // arrive.
        for (const char *c :
             {"nfiqtde", "nfivl", "nfibcicms", "nfibcicmsst", "nfivlipi", "nfivloutrasdesp"})
            campo(c).SetAsFloat(0);
        // The line repeats origin and destination from the header, which is one reason why the
        // companies cannot change once there are items.
        campo("nfinfempparcod").SetAsInteger(CampoNF("nfempparcod"));
        campo("nfinfparcod").SetAsInteger(CampoNF("nfparcod"));
    }
    const QDateTime agora = DataHoraServidor();
    campo("nficadusuparcod").SetAsInteger(Sessao.CodigoUsuario);
    campo("nfialtusuparcod").SetAsInteger(Sessao.CodigoUsuario);
    campo("nficadhorario").SetAsDateTime(agora);
    campo("nfialthorario").SetAsDateTime(agora);
    campo("nfiforparcod").SetAsInteger(CampoNF("nfparcod"));
    campo("nfiprocod").SetAsInteger(produto);
    campo("nfiuvecod").SetAsInteger(embalagem);
    campo("nfiuvedes").SetAsString(EditUVEDes->Text());
    campo("nfiuveun").SetAsString(EditUn->Text());
    campo("nfiqtde").SetAsFloat(qtde);
    campo("nfiuvemult").SetAsFloat(mult);
    // The item's total cost: every unit of every package at the unit cost.
    campo("nficustoreal").SetAsFloat(t.nfivl);
    // Both cost columns get the line value. valortotal is calculated from nficustoreal, so this
    // also determines what the grid and ValorTotal show.
    campo("nficustocompra").SetAsFloat(t.nfivl);
    campo("prodes").SetAsString(EditProDes->Text());
    campo("proref").SetAsString(
        RetornaValorSQL(QStringLiteral("select proref from pro where procod = :0"), produto)
            .AsString());
    // Reads the product's type 'P' packaging, the one with the lowest code if there are several.
    // The line thus holds the typed packaging and the main one side by side.
    const Variant principal = RetornaValorSQL(
        QStringLiteral("select uvecod, uvedes, uveun, uvemult, prouvenf from uve join pro on "
                       "procod = uveprocod where uveprocod = :0 and uvetipo = 'P' order by uvecod "
                       "limit 1"),
        produto);
    if (principal.IsArray()) {
        campo("nfipuvecod").SetAsInteger(principal[0].AsInteger());
        campo("nfipuvedes").SetAsString(principal[1].AsString());
        campo("nfipuveun").SetAsString(principal[2].AsString());
        campo("nfipuvemult").SetAsFloat(principal[3].AsFloat());
        campo("nfiuvenf").SetAsString(principal[4].AsString());
        // Converts to units: 3 packages of 12 give 36.
        campo("nfipqtde").SetAsFloat(qtde * mult);
    }
    // Values and taxes.
    for (const auto &[nome, v] : std::initializer_list<std::pair<const char *, double>>{
             {"nfivl", t.nfivl},
             {"nfivlunit", t.nfivlunit},
             {"nfivltabunit", t.nfivltabunit},
             {"nfipvlunit", t.nfipvlunit},
             {"nfipvltabunit", t.nfipvltabunit},
             {"nfivldesc", t.nfivldesc},
             {"nfivldespnrat", t.nfivldespnrat},
             {"nfivlpautaicms", t.nfivlpautaicms},
             {"nfialiqicms", t.nfialiqicms},
             {"nfipercredbcicms", t.nfipercredbcicms},
             {"nfibcicms", t.nfibcicms},
             {"nfivlicms", t.nfivlicms},
             {"nfivlisento", t.nfivlisento},
             {"nfivloutros", t.nfivloutros},
             {"nfialiqcredsn", t.nfialiqcredsn},
             {"nfivlcredicmssn", t.nfivlcredicmssn},
             {"nfialiqicmsst", t.nfialiqicmsst},
             {"nfivlpautaicmsst", t.nfivlpautaicmsst},
             {"nfipercredbcicmsst", t.nfipercredbcicmsst},
             {"nfibcicmsst", t.nfibcicmsst},
             {"nfivlicmsst", t.nfivlicmsst},
             {"nfialiqipi", t.nfialiqipi},
             {"nfivlipi", t.nfivlipi},
             {"nfialiqpis", t.nfialiqpis},
             {"nfivlpautapis", t.nfivlpautapis},
             {"nfivlpis", t.nfivlpis},
             {"nfialiqcofins", t.nfialiqcofins},
             {"nfivlpautacofins", t.nfivlpautacofins},
             {"nfivlcofins", t.nfivlcofins}})
        campo(nome).SetAsFloat(v);
    for (const auto &[nome, v] : std::initializer_list<std::pair<const char *, QString>>{
             {"nficfopcod", t.nficfopcod},
             {"nficstcod", t.nficstcod},
             {"nficsosncod", t.nficsosncod},
             {"nficstipicod", t.nficstipicod},
             {"nficstpiscofinscod", t.nficstpiscofinscod},
             {"nficbenef", t.nficbenef}})
        campo(nome).SetAsString(v);
    // Posting comes before the total is updated, so that valortotal reflects the values just
    // written.
    i->Post();
    ++QtdeItens;
    ValorTotal += campo("valortotal").AsFloat();
    vlpro.SetAsFloat(vlpro.AsFloat() + t.nfivl);
    AtualizaStatus();
    // Emptying the fields and returning to the product lets the next item be typed at once. The
    // loop of entry is product, then quantity, then Enter.
    LimpaEntrada();
    if (EditProCod->isVisible())
        EditProCod->SetFocus();
}

// Shared by the query and the report so that both refuse the same filters. Empty or non-numeric
// codes become 0 and count as not selected, and the first problem found is the one reported.
bool TFormTransfEstoque::ConfereEmpresasConsulta()
{
    const int origem = EditConsOrig->Text().trimmed().toInt();
    const int destino = EditConsDest->Text().trimmed().toInt();
    QString falta;
    if (origem <= 0)
        falta = QStringLiteral("Selecione a Empresa Origem.");
    else if (destino <= 0)
        falta = QStringLiteral("Selecione a Empresa Destino.");
    else if (origem == destino)
        falta = QStringLiteral("Você deve selecionar empresas diferentes.");
    if (falta.isEmpty())
        return true;
    MostraMensagem(falta, MENS_ADVERTENCIA);
    return false;
}

bool TFormTransfEstoque::SelecionaConsulta()
{
    if (!ConfereEmpresasConsulta())
        return false;
    QueryTransf->Close();
    QueryTransf->SQL().SetText(SQLConsultaTransf);
    // The parameters go by position: origin, destination, first day and last day, matching :0 to
    // :3 in SQLConsultaTransf.
    QueryTransf->Params()[0].SetAsInteger(EditConsOrig->Text().trimmed().toInt());
    QueryTransf->Params()[1].SetAsInteger(EditConsDest->Text().trimmed().toInt());
    QueryTransf->Params()[2].SetValue(Variant(dtDe->Date()));
    QueryTransf->Params()[3].SetValue(Variant(dtAte->Date()));
    QueryTransf->Open();
    StatusBarConsulta->Panels()[0].SetText(QStringLiteral("Registros: ") +
                                           QString::number(QueryTransf->RecordCount()));
    return true;
}

void TFormTransfEstoque::bbSelAbClick(QObject *)
{
    SelecionaConsulta();
}

// Builds the report from the filter fields and not from QueryTransf, so it can be printed without
// selecting first and follows whatever the fields hold at that moment. It does not check the
// companies; the caller does that.
TRelatorioVisualizador TFormTransfEstoque::RelatorioConsulta() const
{
    TRelatorioVisualizador relatorio(QStringLiteral("ov_consulta_transf_mercadoria"));
    // Both dates are sent with time 00:00, so the last day is passed as its first moment, not its
    // end.
    relatorio.AdicionarParametroData(QStringLiteral("P_DTDE"), false,
                                     QDateTime(dtDe->Date(), QTime(0, 0)));
    relatorio.AdicionarParametroData(QStringLiteral("P_DTATE"), false,
                                     QDateTime(dtAte->Date(), QTime(0, 0)));
    relatorio.AdicionarParametroInteiro(QStringLiteral("P_EMPTRANSF1"),
                                        EditConsOrig->Text().trimmed().toInt());
    relatorio.AdicionarParametroInteiro(QStringLiteral("P_EMPTRANSF2"),
                                        EditConsDest->Text().trimmed().toInt());
    return relatorio;
}

void TFormTransfEstoque::bbImprExtProClick(QObject *)
{
    // The check shows its own message, so a refused filter needs no further handling here.
    if (ConfereEmpresasConsulta())
        RelatorioConsulta().Gerar(frVisualizar);
}
