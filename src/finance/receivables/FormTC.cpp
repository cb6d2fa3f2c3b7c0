/*
 * Maintains collection types together with their bank-slip link, which lives in the separate table
 * tbe and is held per company. The constructor builds the query, configures the base form, lays
 * out the controls and then chains this screen's handlers after the register's own. Scrolling to a
 * row loads its descriptions and its link into plain edits; saving passes through the card-fee
 * check and GravaBoleto, which writes the link back. The three SQL functions serve the lookups,
 * and two of them also fill descriptions on scroll.
 */
#include "finance/receivables/FormTC.h"

#include "core/controls/CompCtrl.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "finance/receivables/MontagemRegistros.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SpeedButton.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QHBoxLayout>

QPointer<TFormTC> FormTC;

namespace {

// The flags a new collection type starts with "N".
const char *const FlagsNovoTipoCobranca[] = {"tcbaidoc",       "tcstaac",   "tclancx",
                                             "tcdispcompra",   "tccom",     "tctransf",
                                             "tc_per_alt_fat", "tcdisppdv", "tccancdoc"};

// A code edit with its description and list button, on one row of the grid.
void LinhaLookupTC(QWidget *pai, QGridLayout *grade, int linha, const QString &rotulo,
                   QWidget *codigo, TEdit *descricao, TSpeedButton *botao)
{
    auto *label = new TLabel(rotulo, pai);
    // The buddy gives the label's shortcut and focus to the code edit, the control the user types
    // in.
    label->setBuddy(codigo);
    grade->addWidget(label, linha, 0);
    codigo->setMaximumWidth(90);
    // The button sits between the code and its description, whatever order the parameters have.
    grade->addLayout(LinhaControles({codigo, botao, descricao}), linha, 1);
}

} // namespace

// The order of the steps matters. The query and its fields come first because the controls bind to
// them, the controls precede the lookups that take them as arguments, and the register's events
// are connected before this screen adds its own. DsTCStateChange comes last because it touches the
// three buttons and the slip edit.
TFormTC::TFormTC(QWidget *parent) : TFormTabelaSimples(parent)
{
    setObjectName(QStringLiteral("FormTC"));
    SetCaption(QStringLiteral("Manutenção de Tipos de Cobrança"));
    resize(760, 560);

    // The query holds one type at a time, selected by its key; the search statement in the
    // configuration is what finds rows by description.
    QueryTC = NovaQueryCadastro(this, QStringLiteral("QueryTC"),
                                QStringLiteral("select * from tc where tccod = :0"));
    NovoCampo(QueryTC, "tccod", ftInteger, 0, QStringLiteral("Código"))
        .SetDisplayFormat(QStringLiteral("0000"));
    NovoCampo(QueryTC, "tcdes", ftString, 40, QStringLiteral("Descrição")).SetRequired(true);
    NovoCampo(QueryTC, "tctdoc", ftString, 4, QStringLiteral("Sigla")).SetRequired(true);
    NovoCampo(QueryTC, "tcbaidoc", ftString, 1, QStringLiteral("Baixa Documento"))
        .SetRequired(true);
    NovoCampo(QueryTC, "tclancx", ftString, 1, QStringLiteral("Lança no Caixa")).SetRequired(true);
    // Required, yet it has no check box on this page. A new row therefore depends on the default N
    // from QueryTCNewRecord to satisfy it.
    NovoCampo(QueryTC, "tccancdoc", ftString, 1, QStringLiteral("Canc.Doc")).SetRequired(true);
    NovoCampo(QueryTC, "tcstaac", ftString, 1, QStringLiteral("Aguarda Compensação"));
    NovoCampo(QueryTC, "tccom", ftString, 1, QStringLiteral("Comercializa")).SetRequired(true);
    NovoCampo(QueryTC, "tcdispcompra", ftString, 1, QStringLiteral("Disponível Pedido de Compra"));
    NovoCampo(QueryTC, "tctransf", ftString, 1, QStringLiteral("Transfere Caixa"));
    NovoCampo(QueryTC, "tc_per_alt_fat", ftString, 1,
              QStringLiteral("Permite alterar no Faturamento"));
    NovoCampo(QueryTC, "tcdisppdv", ftString, 1, QStringLiteral("Disponível para PDV"));
    NovoCampo(QueryTC, "tcpublica", ftString, 1, QStringLiteral("Pública"));
    NovoCampo(QueryTC, "tclancvlliquido", ftString, 1,
              QStringLiteral("Lança valor liquido no caixa (Cartão)"));
    NovoCampo(QueryTC, "tc_usa_cod_operacao", ftString, 1,
              QStringLiteral("Usa Cód de operação ao faturar"));
    NovoCampo(QueryTC, "tc_usa_tctaxacartao_doc", ftString, 1,
              QStringLiteral("Usa taxa de cartão na parcela"));
    NovoCampo(QueryTC, "tctaxacartao", ftFloat, 0, QStringLiteral("% Fin. Cartão"));
    NovoCampo(QueryTC, "tcban", ftInteger, 0, QStringLiteral("Banco"));
    NovoCampo(QueryTC, "tcparcod", ftInteger, 0, QStringLiteral("Parceiro"));
    NovoCampo(QueryTC, "tccxcod", ftInteger, 0, QStringLiteral("Caixa"));
    NovoCampo(QueryTC, "tctipo", ftString, 40, QStringLiteral("Tipo"));
    NovoCampo(QueryTC, "tcantecipavel", ftString, 1, QStringLiteral("Cobrança Antecipável"));
    NovoCampo(QueryTC, "tc_boleto_id", ftInteger, 0, QStringLiteral("Boleto"));
    // The delete is keyed by the OLD_ value, the code as it was read, so an edit to the field in
    // memory cannot redirect it to another row.
    DsTC = ConcluiQueryCadastro(this, QueryTC, USTC, QStringLiteral("USTC"), QStringLiteral("DsTC"),
                                QStringLiteral("delete from tc where tccod = :OLD_tccod"));

    TConfiguracao configuracao;
    configuracao.Titulo = QStringLiteral("TIPO DE COBRANÇA [v25.08.11.01]");
    configuracao.Botoes = bcEdicao | bcSair;
    configuracao.ContextoAjuda = 76;
    configuracao.CampoChave = QStringLiteral("tccod");
    configuracao.CampoDescricao = QStringLiteral("tcdes");
    configuracao.ObjetoExclusao = QStringLiteral("o Tipo de Cobrança");
    // Each entry pairs a probe for one row that uses the type with the message for that case. A
    // new table that refers to tccod needs its own entry here, above all if the database has no
    // key to protect it.
    configuracao.VerificacoesExclusao = {
        {QStringLiteral("select pcibpctbonpccod from pcib where pcibpctbontccod= :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Tipo de Cobrança está sendo utilizado em Itens "
                        "Bonificados!")},
        {QStringLiteral("select pctbonpccod from pctbon where pctbontccod= :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Tipo de Cobrança está sendo utilizado em Bônus de "
                        "Pedidos de Compra!")},
        {QStringLiteral("select cprpgcprcod from cprpg where cprpgtccod= :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Tipo de Cobrança está sendo utilizado em Parcelas "
                        "da Nota Fiscal!")},
        // Documents name their type in a column without a key: without this check they would
        // drop out of every list that joins the type.
        {QStringLiteral("select doccod from doc where doctccod= :0 limit 1"),
         QStringLiteral("Exclusão Rejeitada. Tipo de Cobrança está sendo utilizado em "
                        "Documentos!")}};
    configuracao.SQLBusca =
        QStringLiteral("select tccod, tcdes, tctdoc,tcbaidoc,tclancx,tccancdoc,tcstaac,tccom from "
                       "tc where tcdes like :0 order by tcdes");
    configuracao.CampoFocoBusca = QStringLiteral("tcdes");
    Configura(QueryTC, DsTC, configuracao);

    TabSheet1 = CriaPagina(QStringLiteral("Tipo de Cobrança"));
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto *grade = new QGridLayout(TabSheet1);
    DBEditDescricao = EditRegistro(TabSheet1, grade, 0, "DBEditDescricao",
                                   QStringLiteral("Descrição"), DsTC, "tcdes", 40);
    DBEditSigla = EditRegistro(TabSheet1, grade, 1, "DBEditSigla", QStringLiteral("Sigla"), DsTC,
                               "tctdoc", 4);
    DBEditSigla->setMaximumWidth(90);
    DBEditBanco = EditRegistro(TabSheet1, grade, 2, "DBEditBanco", QStringLiteral("Banco"), DsTC,
                               "tcban", 6, false);
    DBEditBanco->setMaximumWidth(90);
    TCompCtrl::Cria(DBEditBanco)->AceitarNumeros();

    // A plain edit and not a bound one, because the slip code is read from and written to tbe
    // rather than a field of this query. QueryTCAfterScroll must fill it and GravaBoleto must
    // store it; nothing else carries the value.
    EditBolCod = new TEdit(TabSheet1);
    EditBolCod->SetName(QStringLiteral("EditBolCod"));
    EditBolCod->SetMaxLength(9);
    EditBolDes = NovaDescricao(TabSheet1, "EditBolDes");
    bbBoleto = NovoBotaoLista(TabSheet1, "bbBoleto", QStringLiteral("Listagem de Boletos"));
    LinhaLookupTC(TabSheet1, grade, 3, QStringLiteral("Boleto"), EditBolCod, EditBolDes, bbBoleto);

    DBEditTaxaCartao =
        EditRegistro(TabSheet1, grade, 4, "DBEditTaxaCartao", QStringLiteral("% Fin. Cartão"), DsTC,
                     "tctaxacartao", 0, false, false);
    DBEditTaxaCartao->setMaximumWidth(90);
    TCompCtrl::Cria(DBEditTaxaCartao)->AceitarDecimal();

    // Unlike the slip code, the partner and the cash box are columns of tc, so their code edits
    // are bound and are posted with the row. Only the descriptions beside them are plain text.
    DBEditParCod = NovoDBEdit(TabSheet1, "DBEditParCod", DsTC, "tcparcod", 9, 0, false);
    EditParDes = NovaDescricao(TabSheet1, "EditParDes");
    bbParceiro = NovoBotaoLista(TabSheet1, "bbParceiro", QStringLiteral("Listagem de Parceiros"));
    LinhaLookupTC(TabSheet1, grade, 5, QStringLiteral("Parceiro"), DBEditParCod, EditParDes,
                  bbParceiro);
    DBEditCxCod = NovoDBEdit(TabSheet1, "DBEditCxCod", DsTC, "tccxcod", 6, 0, false);
    EditCxDes = NovaDescricao(TabSheet1, "EditCxDes");
    bbCaixa = NovoBotaoLista(TabSheet1, "bbCaixa", QStringLiteral("Listagem de Caixas"));
    LinhaLookupTC(TabSheet1, grade, 6, QStringLiteral("Caixa"), DBEditCxCod, EditCxDes, bbCaixa);

    // Ties a control name to its column and caption, so that one loop can build the whole group of
    // check boxes.
    struct Flag
    {
        const char *nome;
        const char *campo;
        const char *titulo;
    };
    const Flag flags[] = {
        {"DBCheckBoxBaixaDoc", "tcbaidoc", "Baixa Documento"},
        {"DBCheckBoxAguardaComp", "tcstaac", "Aguarda Compensação"},
        {"DBCheckBoxLancaCaixa", "tclancx", "Lança no Caixa"},
        {"DBCheckBoxDispCompra", "tcdispcompra", "Disponível Pedido de Compra"},
        {"DBCheckBoxPublica", "tcpublica", "Pública"},
        {"DBCheckBoxComercializa", "tccom", "Comercializa"},
        {"DBCheckBoxTransfere", "tctransf", "Transfere Caixa"},
        {"DBCheckBoxAlteraFat", "tc_per_alt_fat", "Permite alterar no Faturamento"},
        {"DBCheckBoxDispPDV", "tcdisppdv", "Disponível para PDV"},
        {"DBCheckBoxValorLiquido", "tclancvlliquido", "Lança valor liquido no caixa (Cartão)"},
        {"DBCheckBoxCodOperacao", "tc_usa_cod_operacao", "Usa Cód de operação ao faturar"},
        {"DBCheckBoxTaxaCartao", "tc_usa_tctaxacartao_doc", "Usa taxa de cartão na parcela"},
    };
    auto *caixas = new QGridLayout;
    int n = 0;
    for (const Flag &f : flags) {
        TDBCheckBox *c = NovoDBCheck(TabSheet1, f.nome, DsTC, f.campo, Txt(f.titulo));
        // Two boxes per line, filled left to right: the fifth entry has n = 4 and lands in row 2,
        // column 0. The twelve entries take six rows.
        caixas->addWidget(c, n / 2, n % 2);
        Flags << c;
        ++n;
    }
    // Depends on the card-fee entry being the last of the table. A flag appended after it would
    // make this pointer refer to the wrong box, so new entries belong above it.
    DBCheckBoxTaxaCartao = Flags.last();
    grade->addLayout(caixas, 7, 0, 1, 2);

    DBRadioGroupAntecipavel =
        NovoDBRadio(TabSheet1, "DBRadioGroupAntecipavel", QStringLiteral("Cobrança Antecipável"),
                    DsTC, "tcantecipavel", {QStringLiteral("Sim"), QStringLiteral("Não")},
                    {QStringLiteral("S"), QStringLiteral("N")}, 2);
    grade->addWidget(DBRadioGroupAntecipavel, 8, 0, 1, 2);
    // Captions and stored values are two parallel lists matched by position, so "Pix" stores PIX
    // and "Outro" stores OUTRO. Adding or moving an option means changing both lists at the same
    // place, or rows would be saved under another type.
    DBRadioGroupTipo =
        NovoDBRadio(TabSheet1, "DBRadioGroupTipo", QStringLiteral("Tipo"), DsTC, "tctipo",
                    {Txt("Dinheiro"), Txt("Pix"), Txt("Boleto"), Txt("Bonificação"),
                     Txt("Cartão de Crédito"), Txt("Cartão de Débito"), Txt("Cheque"),
                     Txt("Depósito em conta"), Txt("Devolução de cliente"), Txt("Ticket"),
                     Txt("Troca"), Txt("Vale"), Txt("Factory"), Txt("Outro")},
                    {QStringLiteral("DINHEIRO"), QStringLiteral("PIX"), QStringLiteral("BOLETO"),
                     QStringLiteral("BONIFICACAO"), QStringLiteral("CARTAO_CREDITO"),
                     QStringLiteral("CARTAO_DEBITO"), QStringLiteral("CHEQUE"),
                     QStringLiteral("DEPOSITO_EM_CONTA"), QStringLiteral("DEVOLUCAO_CLIENTE"),
                     QStringLiteral("TICKET"), QStringLiteral("TROCA"), QStringLiteral("VALE"),
                     QStringLiteral("FACTORY"), QStringLiteral("OUTRO")},
                    2);
    grade->addWidget(DBRadioGroupTipo, 9, 0, 1, 2);
    grade->setColumnStretch(1, 1);
    grade->setRowStretch(10, 1);

    // The slip lookup is created without a dataset because its code is not a field of QueryTC; the
    // partner and cash box lookups receive the query their codes belong to.
    TCriadorLookup::Create(EditBolCod, {EditBolDes}, bbBoleto, &TFormTC::SQLBoleto);
    TCriadorLookup::CreateComDataSet(DBEditParCod, {EditParDes}, bbParceiro, QueryTC,
                                     &TFormTC::SQLParceiro);
    TCriadorLookup::CreateComDataSet(DBEditCxCod, {EditCxDes}, bbCaixa, QueryTC,
                                     &TFormTC::SQLCaixa);

    TTabelaSimples tabela;
    tabela.Tabela = QStringLiteral("tc");
    tabela.Chave = QStringLiteral("tccod");
    tabela.Sequencia = QStringLiteral("seq_tc");
    tabela.PrimeiroCampo = QStringLiteral("tcdes");
    // The link is saved through the register's own save hook, which passes the row whose tccod
    // GravaBoleto needs. The second argument is ignored, since GravaBoleto finds out for itself
    // whether a link exists.
    tabela.AoGravar = [this](TDataSet &d, bool) { GravaBoleto(d); };
    // The type's bank-slip links go with it (every company's).
    tabela.AoExcluir = [](const QHash<QString, Variant> &linha) {
        ExecutaSQL(QStringLiteral("delete from tbe where tbetccod = :0"),
                   linha.value(QStringLiteral("tccod")));
    };
    LigaEventosTabelaSimples(this, QueryTC, DsTC, tabela,
                             [this]() -> TFormTabelaSimples * { return this; });

    // The screen's own work after the register behaviour: defaults, the card-fee check (after
    // the key), the bank-slip link and the descriptions with the row, the list buttons.
    EncadeiaEvento(this, QueryTC->OnNewRecord, [this](TDataSet &d) { QueryTCNewRecord(d); });
    // Chained after the register's handler, so the fee check runs on the row as that handler left
    // it.
    EncadeiaEvento(this, QueryTC->BeforePost, [this](TDataSet &d) { QueryTCBeforePost(d); });
    EncadeiaEvento(this, QueryTC->AfterScroll, [this](TDataSet &d) { QueryTCAfterScroll(d); });
    EncadeiaEvento(this, DsTC->OnStateChange, [this](QObject *s) { DsTCStateChange(s); });
    // Called once by hand so that the buttons and the slip edit start in step with the query,
    // without waiting for a first state change.
    DsTCStateChange(DsTC);
}

TFormTC::~TFormTC() = default;

void TFormTC::QueryTCNewRecord(TDataSet &dataSet)
{
    // Only the listed flags receive N. The other check boxes of the page, such as tcpublica and
    // tc_usa_tctaxacartao_doc, are not set here.
    for (const char *flag : FlagsNovoTipoCobranca)
        dataSet.FieldByName(QString::fromLatin1(flag)).SetAsString(QStringLiteral("N"));
    dataSet.FieldByName(QStringLiteral("tc_boleto_id")).Clear();
}

void TFormTC::QueryTCBeforePost(TDataSet &dataSet)
{
    TField &taxa = dataSet.FieldByName(QStringLiteral("tctaxacartao"));
    // A type that uses the card fee on instalments must carry a positive percentage. With S or s,
    // a null or 0 fee raises the exception and the row is not posted, while 2.5 passes; with N the
    // fee is not examined, so it may stay null.
    if (dataSet.FieldByName(QStringLiteral("tc_usa_tctaxacartao_doc"))
                .AsString()
                .compare(QStringLiteral("S"), Qt::CaseInsensitive) == 0 &&
        (taxa.IsNull() || taxa.AsFloat() <= 0))
        throw Exception(QStringLiteral("Informe o percentual da taxa de cartão (maior que 0) para "
                                       "este tipo de cobrança."));
}

void TFormTC::QueryTCAfterScroll(TDataSet &dataSet)
{
    // Cleared before anything is looked up, because a type may have no link. A code left over from
    // the previous row would be shown as this one's, and GravaBoleto would then save it for this
    // type.
    EditBolCod->Clear();
    EditBolDes->Clear();
    const Variant tipo = dataSet.FieldByName(QStringLiteral("tccod")).Value();
    // With no row, or a new one that has no code yet, there is nothing to look up. The partner and
    // cash box texts are cleared here because the assignments further down are skipped.
    if (dataSet.IsEmpty() || tipo.IsNull()) {
        EditParDes->Clear();
        EditCxDes->Clear();
        return;
    }
    // The descriptions by the lookups' own statements.
    const auto descricao = [&dataSet](const char *campo,
                                      void (*lookup)(QObject *, int, QString &)) {
        // Kind 1 of the lookup gives the statement that turns a code into its description, so the
        // text shown on scroll matches the one shown after typing. A null code gives an empty text
        // without running a query.
        const TField &codigo = dataSet.FieldByName(QString::fromLatin1(campo));
        QString sql;
        lookup(nullptr, 1, sql);
        return codigo.IsNull() ? QString() : VarToStr(RetornaValorSQL(sql, codigo.Value()));
    };
    EditParDes->SetText(descricao("tcparcod", &TFormTC::SQLParceiro));
    EditCxDes->SetText(descricao("tccxcod", &TFormTC::SQLCaixa));
    // The link is read for the session's company only, so the same type can show a different slip,
    // or none, when another company is active.
    auto q = AbreConsultaSQL(QStringLiteral("select bolcod,boldes,bolcodban from boleto join tbe "
                                            "on tbebolcod = bolcod and tbetccod =:0 and "
                                            "tbeempparcod=:1"),
                             VarArrayOf({tipo, Variant(Sessao.CodigoEmpresa)}));
    if (!q->IsEmpty() && q->FieldByName(QStringLiteral("bolcod")).AsInteger() > 0) {
        EditBolCod->SetText(q->FieldByName(QStringLiteral("bolcod")).AsString());
        EditBolDes->SetText(q->FieldByName(QStringLiteral("boldes")).AsString());
    }
}

// Brings the company's link for this type into line with the slip edit: no code removes it, a code
// updates the existing link or inserts a new one. The row must already have its tccod, because
// every statement here uses it as a key.
void TFormTC::GravaBoleto(TDataSet &dataSet)
{
    const Variant tipo = dataSet.FieldByName(QStringLiteral("tccod")).Value();
    const Variant empresa(Sessao.CodigoEmpresa);
    // Text that is not a number converts to 0, just as an empty edit does, so both take the
    // removal path; " 12 " is trimmed and gives 12.
    const int boleto = EditBolCod->Text().trimmed().toInt();
    if (boleto <= 0) {
        // Limited to the current company, unlike the delete hook, which removes the type's links
        // for every company.
        ExecutaSQL(QStringLiteral("delete from tbe where tbetccod =:0 and  tbeempparcod =:1"),
                   VarArrayOf({tipo, empresa}));
        return;
    }
    // The check keeps one link per type and company by choosing between update and insert. The
    // insert names no columns, so its values depend on tbe having exactly company, type and slip
    // in that order; a column added to the table would break it.
    if (ExisteRegistroSQL(QStringLiteral("select * from tbe where tbetccod =:0 and  "
                                         "tbeempparcod =:1"),
                          VarArrayOf({tipo, empresa})))
        ExecutaSQL(QStringLiteral("update tbe set tbebolcod =:0 where tbetccod =:1 and  "
                                  "tbeempparcod =:2"),
                   VarArrayOf({Variant(boleto), tipo, empresa}));
    else
        ExecutaSQL(QStringLiteral("insert into tbe values (:0,:1,:2)"),
                   VarArrayOf({empresa, tipo, Variant(boleto)}));
}

void TFormTC::DsTCStateChange(QObject *)
{
    // The list buttons follow the edit state because picking an entry changes the row's codes.
    const bool editando = QueryTC->EmEdicao();
    for (TSpeedButton *b : {bbBoleto, bbParceiro, bbCaixa})
        b->SetEnabled(editando);
    // The link is the row's: typed only while the row is edited.
    EditBolCod->SetReadOnly(!editando);
}

// The lookup asks for kind 1 to describe a typed code and for kind 2 to fill its list; another
// kind leaves sql as it came. In the listing the code comes first and the description second.
void TFormTC::SQLBoleto(QObject *, int tipo, QString &sql)
{
    if (tipo == 1)
        sql = QStringLiteral("select boldes from boleto where bolcod =:0 ");
    else if (tipo == 2)
        sql = QStringLiteral("select bolcod,boldes as Descrição from boleto where boldes like :0 "
                             "order by boldes");
}

// Follows the same two kinds for partners. Kind 1 is also run by QueryTCAfterScroll, which passes
// a null sender, so the sender must stay unused.
void TFormTC::SQLParceiro(QObject *, int tipo, QString &sql)
{
    if (tipo == 1)
        sql = QStringLiteral("select pardes from par where parcod =:0 ");
    else if (tipo == 2)
        sql = QStringLiteral("select parcod,pardes as Descrição from par where pardes like :0 "
                             "order by pardes");
}

// Only the listing requires cxsta to be 'A'. The lookup by code has no such condition, so a type
// that already points to a cash box with another status still shows its description, although that
// box can no longer be picked from the list.
void TFormTC::SQLCaixa(QObject *, int tipo, QString &sql)
{
    if (tipo == 1)
        sql = QStringLiteral("select cxdes from cx where cxcod =:0 ");
    else if (tipo == 2)
        sql = QStringLiteral("select cxcod,cxdes as Descrição from cx where cxdes like :0 and "
                             "cxsta='A' order by cxdes");
}
