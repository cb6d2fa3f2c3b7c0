/*
 * Supplies what is particular to payable titles to the generic title form TFormTitulo:
 * configuration, extra fields, controls, searches, status rules, cost centre split and document
 * generation. The constructor reads the user's authorisation and the cost centre level and then
 * builds the screen, whose parts are created before LigaControles connects them. Each header code
 * (partner, account, cost centre) has a TBuscaCabecalho that joins its edit, buttons, lookup and
 * last resolved text, and ExecutaBusca does the searching for all three. Split rows live in
 * QueryRateio and are entered through Panel3. On saving, ConfereRateio compares the split with the
 * title, and GeraDocumentos creates documents only when the authorisation rules allow it.
 */
#include "finance/cash/FormCPRPag.h"

#include "finance/cash/FormCPagBusca.h"
#include "finance/cash/FrameFormCPRPagResumo.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"
#include "core/controls/UtilTela.h"
#include "core/data/AtualizacoesCache.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/CriadorLookup.h"
#include "core/listings/Listagens.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/Excecoes.h"
#include "finance/receivables/CadastrosFinanceiros.h"
#include "finance/receivables/ParcelasTitulo.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"
#include "shell/MenuDispatcher.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

QPointer<TFormCPRPag> FormCPRPag;

// The configuration keeps the address of this variable and not its value, so an opener assigned
// after the form was built is still found.
TAbreRenegociacao AbreRenegociacaoPagarPreajustada;

namespace {

// Used both by the configuration and by RegistrarProjetoContaPagar, so that the form asks for the
// project under the name it was registered with.
const QString ProjetoContaPagar = QStringLiteral("ContaPagar.RAV");

// The parties a payable title may name: active, and a client, supplier, representative,
// employee or promoter.
const QString ParceirosPagar = QStringLiteral(
    " from par left join cli on cliparcod=parcod left join forn on forparcod=parcod left join rca "
    "on rcaparcod=parcod left join fun on funparcod=parcod left join prom on promparcod=parcod "
    "where parsit='A' and (coalesce(cliparcod,0)>0 or coalesce(forparcod,0)>0 or "
    "coalesce(rcaparcod,0)>0 or coalesce(funparcod,0)>0 or coalesce(promparcod,0)>0)");

// Gives texts such as "Aluguel (Despesas) - Debito". Used together with ContasPagar the ending is
// always "Debito", since that condition leaves out the kinds R and E.
const QString DescricaoConta = QStringLiteral(
    "Cast((conta_descricao||' ('||gc_descricao||')'||' - '||case when conta_tipo in ('R','E') "
    "then 'Credito' else 'Debito' end) as Varchar(254))");

// The accounts of payables: shown on the title screens, active, not of the credit kinds.
const QString ContasPagar = QStringLiteral(
    " from conta join grupo_conta on conta_gc_id=gc_id where conta_showtela_cpr = 'S' and "
    "coalesce(conta_status,'')<>'I' and coalesce(conta_tipo,'') not in ('R','E')");

// A free function because its result is needed to construct the base class, before any member of
// the form exists.
TConfiguracaoTitulo ConfiguracaoPagar()
{
    TConfiguracaoTitulo c;
    c.Nome = QStringLiteral("FormCPRPag");
    c.Caption = QStringLiteral("Contas a Pagar");
    c.Titulo = QStringLiteral("CONTAS A PAGAR [v23.02.24.01]");
    c.Tamanho = QSize(920, 660);
    c.Ajuda = 9;
    c.AjudaNoBotao = false;
    // The parameters are the title's code and the company, in that order. Any cprsta other than
    // 'A', null included, reads as PENDENTE; CompletaTitulo applies the same rule in memory, so
    // the two must change together.
    c.SQLTitulo = QStringLiteral(
        "select cpr.*, cast(case when cprsta = 'A' then 'AUTORIZADO' else 'PENDENTE' end as "
        "varchar(15)) as status from cpr where cprcod=:0 and cprempparcod=:1");
    c.TipoNovo = QStringLiteral("CPO");
    c.CentroCustoObrigatorio = true;
    c.CamposGeradores = {QStringLiteral("cprnfcod"), QStringLiteral("cprctecod")};
    // The nine columns pair by position with the Descricoes list in LigaControles: the first goes
    // to EditEmpDes, the second to EditParCod, and so on to cc_descricao in EditCCDes. A column
    // added or moved here must be added or moved there too. The left joins still return the row
    // when the title has no account, portfolio or cost centre.
    c.SQLDescricoes = QStringLiteral(
        "select e.pardes, cprparcod, p.pardes, p.parfan, cpr_conta_id, conta_descricao||' "
        "('||gc_descricao||')', cart_descricao, cpr_cc_id, cc_descricao from cpr left join par e "
        "on e.parcod=cprempparcod left join par p on p.parcod=cprparcod left join conta on "
        "conta_id=cpr_conta_id left join grupo_conta on gc_id=conta_gc_id left join carteiras "
        "on cart_codigo=cpr_cart_codigo left join centro_custo on cc_id=cpr_cc_id where "
        "cprcod=:0 and cprempparcod=:1");
    c.VerificaPrazoCliente = false;
    c.GeraSoComQuantidadeAlterada = true;
    c.RotuloParcelaComQuantidade = true;
    c.ColunasRateio = {QStringLiteral("rc_id"),           QStringLiteral("rc_cprcod"),
                       QStringLiteral("rc_cprempparcod"), QStringLiteral("rc_conta_id"),
                       QStringLiteral("rc_cc_id"),        QStringLiteral("rc_perc"),
                       QStringLiteral("rc_vl"),           QStringLiteral("rc_doccod"),
                       QStringLiteral("rc_obs")};
    c.RotuloTotalRateio = true;
    c.DocumentosRenegociacao = QStringLiteral("where docsta not in ('EX','BA')");
    c.PerguntaRenegociacao = Txt("Esta conta não pode ser alterada na rotina de Lançamento.\r\n"
                                 "Deseja abrir a rotina Renegociação de Contas a Pagar para "
                                 "realizar a alteração?");
    c.AbreRenegociacao = &AbreRenegociacaoPagarPreajustada;
    c.FormRenegociacao = QStringLiteral("formrendocpag");
    c.RecusaExclusao = TextoRecusaExclusaoPagar();
    c.FlagRecusaExclusao = MENS_INFORMACAO;
    c.TipoBaixa = QStringLiteral("PAGAR");
    c.PerguntaBaixa =
        QStringLiteral("Deseja abrir a rotina Baixa de Contas a Pagar para realizar a operação?");
    c.CampoDataBaixa = QStringLiteral("cprdlan");
    c.TextoJaBaixado = Txt("Documento já baixado!");
    c.Projeto = ProjetoContaPagar;
    c.PrefixoImpressao = QStringLiteral("RvQPag");
    // This fragment ends in a comma because other columns follow it, while the one for the split
    // starts with a comma because it follows others. Both commas are needed for a valid statement.
    c.ColunasImpressaoTitulo =
        QStringLiteral("case when cprsta = 'P' then 'PENDENTE' else 'AUTORIZADO' end as status, ");
    c.ColunasImpressaoRateio = QStringLiteral(", rc_vl, rc_obs");
    return c;
}

} // namespace

// The authorisation and the level are read before MontaTitulo because the overrides of this class
// use them. The building is started here and not by the base constructor, since virtual calls
// reach these overrides only once the base is complete. DBRGCprSta exists only after that call, so
// its visibility comes last.
TFormCPRPag::TFormCPRPag(QWidget *parent) : TFormTitulo(ConfiguracaoPagar(), parent)
{
    Autorizacao = TAutorizacaoCPag::Le();
    nivelCentroCusto_ = Sessao.NivelMaximoCentroCusto;
    MontaTitulo();
    DBRGCprSta->setVisible(Autorizacao.SituacaoVisivel());
}

TFormCPRPag::~TFormCPRPag() = default;

// "status" is computed by SQLTitulo and has the 15 characters of its cast there; the other three
// fields are stored columns and appear in the list of LigaControles.
void TFormCPRPag::CamposTitulo()
{
    NovoCampo(QueryCPR, "cprctecod", ftInteger, 0, QStringLiteral("CT-e"));
    NovoCampo(QueryCPR, "status", ftString, 15, QStringLiteral("Status"));
    NovoCampo(QueryCPR, "cprsta", ftString, 1, Txt("Situação"));
    NovoCampo(QueryCPR, "cprprovisionado", ftString, 1, QStringLiteral("Provisionado"));
}

void TFormCPRPag::CamposRateio()
{
    NovoCampo(QueryRateio, "rc_vl", ftFloat, 0, QStringLiteral("Valor"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    NovoCampo(QueryRateio, "rc_doccod", ftInteger, 0, QStringLiteral("Documento"));
    NovoCampo(QueryRateio, "rc_obs", ftString, 254, Txt("Observação"));
    // The split table stores only the code of the cost centre. The description is a calculated
    // field looked up from rc_cc_id, so it follows when the code of a row is changed and is never
    // saved.
    QueryRateio->AddCalcField(QStringLiteral("cc_descricao"), ftString, 60)
        .SetDisplayLabel(QStringLiteral("Centro Custo"));
    QueryRateio->OnCalcFields = DescricaoPorCodigo(
        QStringLiteral("rc_cc_id"), QStringLiteral("cc_descricao"),
        QStringLiteral("Select cc_descricao from centro_custo where cc_id = :0"));
}

void TFormCPRPag::MontaCodigos(QWidget *p, QGridLayout *g, int &linha)
{
    const auto codigo = [p](const char *nome) { return NovoEdit(p, nome, 0, 110); };
    const auto seta = [p](const char *nome) {
        auto *b = new TSpeedButton(p);
        b->setObjectName(QString::fromLatin1(nome));
        b->SetCaption(QStringLiteral("▾"));
        b->SetHint(QStringLiteral("Modo de pesquisa"));
        b->setMaximumWidth(18);
        return b;
    };
    const auto botaoModo = [p](const char *nome, const QString &texto) {
        auto *b = new TSpeedButton(p);
        b->setObjectName(QString::fromLatin1(nome));
        b->SetCaption(texto);
        b->setMinimumWidth(64);
        return b;
    };
    // The caption of the search button is also the state of the search: ExecutaBusca and
    // AlternaModo compare it with the texts set in LigaControles. The starting captions "Codigo"
    // and "Sist." must therefore match ModoCodigo there exactly.
    EditParCod = codigo("EditParCod");
    bbPar = botaoModo("bbPar", QStringLiteral("Codigo"));
    bbSetaPar = seta("bbSetaPar");
    EditContaCod = codigo("EditContaCod");
    EditContaCodContab = NovaDescricao(p, "EditContaCodContab");
    // Hidden, but still needed: it receives the first column of SQLConta, and without it the
    // account's description would land in the wrong edit. EditCCCodCont does the same for cost
    // centres.
    EditContaCodContab->setVisible(false);
    bbConta = botaoModo("bbConta", QStringLiteral("Sist."));
    bbSetaConta = seta("bbSetaConta");
    EditCCCod = codigo("EditCCCod");
    EditCCCodCont = NovaDescricao(p, "EditCCCodCont");
    EditCCCodCont->setVisible(false);
    bbCC = botaoModo("bbCC", QStringLiteral("Sist."));
    bbSetaCC = seta("bbSetaCC");
    DBEdit12 = NovoDBEdit(p, "DBEdit12", DsCPR, "cpr_cart_codigo", 0, 50, false);
    // The portfolio controls are created and bound although they are not shown, because the
    // lookup, the descriptions and AtualizaControles all refer to them.
    DBEdit12->setVisible(false);
    bbCart = NovoBotaoLista(p, "bbCart", QStringLiteral("Listagem de Carteiras"));
    bbCart->setVisible(false);
    EditCartDes->setVisible(false);
    AdicionaLinha(g, linha, QStringLiteral("Cod.Parceiro"),
                  {EditParCod, bbPar, bbSetaPar, EditParDes, EditParFan});
    AdicionaLinha(g, linha, QStringLiteral("Conta"),
                  {EditContaCod, bbConta, bbSetaConta, EditContaCodContab, EditContaDes});
    AdicionaLinha(
        g, linha, QStringLiteral("Centro de Custo"),
        {EditCCCod, bbCC, bbSetaCC, EditCCCodCont, EditCCDes, DBEdit12, bbCart, EditCartDes});
}

void TFormCPRPag::MontaComplementos(QWidget *p, QGridLayout *g, int &linha)
{
    DBMemoOBS = new TDBMemo(p);
    DBMemoOBS->setObjectName(QStringLiteral("DBMemoOBS"));
    DBMemoOBS->SetDataSource(DsCPR);
    DBMemoOBS->SetDataField(QStringLiteral("cprobs"));
    DBMemoOBS->setMaximumHeight(46);
    TCompCtrl::Cria(DBMemoOBS);
    cbProvisionado =
        NovoDBCheck(p, "cbProvisionado", DsCPR, "cprprovisionado", Txt("Lançamento provisionado"));
    // Captions and stored values pair by position: "Pendente" stores P and "Aprovado" stores A.
    DBRGCprSta = NovoDBRadio(p, "DBRGCprSta", Txt("Situação"), DsCPR, "cprsta",
                             {QStringLiteral("Pendente"), QStringLiteral("Aprovado")},
                             {QStringLiteral("P"), QStringLiteral("A")}, 2);
    AdicionaLinha(g, linha, QStringLiteral("Obs"), {DBMemoOBS});
    auto *situacao = new QHBoxLayout;
    situacao->addWidget(cbProvisionado);
    situacao->addWidget(DBRGCprSta);
    situacao->addStretch();
    // The row is taken and then advanced, so whatever the caller adds next goes below this line.
    g->addLayout(situacao, linha++, 0, 1, 6);
}

void TFormCPRPag::MontaRateio(QWidget *aba, QVBoxLayout *vr)
{
    Panel3 = new TPanel(aba);
    Panel3->SetName(QStringLiteral("Panel3"));
    EditRatCCCod = NovoEdit(Panel3, "EditRatCCCod", 3, 50);
    EditRatCCDes = NovaDescricao(Panel3, "EditRatCCDes");
    bbRatCC = NovoBotaoLista(Panel3, "bbRatCC", QStringLiteral("Listagem de Centros de Custo"));
    EditRatVl = NovoEdit(Panel3, "EditRatVl", 0, 100);
    MemoRcObs = new TMemo(Panel3);
    MemoRcObs->setObjectName(QStringLiteral("MemoRcObs"));
    MemoRcObs->setMaximumHeight(40);
    Panel3->setLayout(
        LinhaControles({Rotulo(Panel3, QStringLiteral("Centro de Custo")), EditRatCCCod, bbRatCC,
                        EditRatCCDes, Rotulo(Panel3, QStringLiteral("Valor")), EditRatVl,
                        Rotulo(Panel3, Txt("Observação")), MemoRcObs}));
    vr->addWidget(Panel3);
    DBGrid1 = new TDBGrid(aba);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsRateio);
    // The grid does not edit in place. Rows change through Panel3, or through the space key
    // handler in LigaControles, which edits the dataset itself.
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetOptions(DBGrid1->Options() | dgRowSelect);
    // Must remain the first column, because the space key handler recognises the cost centre by
    // index 0.
    AdicionaColuna(DBGrid1, "rc_cc_id", QStringLiteral("Centro Custo"));
    AdicionaColuna(DBGrid1, "cc_descricao", QStringLiteral("Centro Custo"));
    AdicionaColuna(DBGrid1, "rc_vl", QStringLiteral("Valor"));
    AdicionaColuna(DBGrid1, "rc_obs", Txt("Observação"));
    vr->addWidget(DBGrid1, 1);
}

// The order inside matters: the search records are filled first, then the buttons get their
// handlers, and only then are the lookups created and stored in the records.
void TFormCPRPag::LigaControles()
{
    // Every stored column of the title; the computed status and the partner's name are not.
    DefineGravacao(UsCPR, QStringLiteral("cpr"),
                   {QStringLiteral("cprcod"),         QStringLiteral("cprempparcod"),
                    QStringLiteral("cprtipo"),        QStringLiteral("cprmodg"),
                    QStringLiteral("cprparcod"),      QStringLiteral("cprdocnum"),
                    QStringLiteral("cprdocserie"),    QStringLiteral("cprprev"),
                    QStringLiteral("cprdemi"),        QStringLiteral("cprdlan"),
                    QStringLiteral("cprvt"),          QStringLiteral("cprvtpg"),
                    QStringLiteral("cprfunparcod"),   QStringLiteral("cprnat"),
                    QStringLiteral("cprdevparcod"),   QStringLiteral("cprobs"),
                    QStringLiteral("cprrcaparcod"),   QStringLiteral("cpr_cart_codigo"),
                    QStringLiteral("cpr_conta_id"),   QStringLiteral("cpr_notafiscal"),
                    QStringLiteral("cpr_cc_id"),      QStringLiteral("cprnfcod"),
                    QStringLiteral("cprctecod"),      QStringLiteral("cprsta"),
                    QStringLiteral("cprprovisionado")},
                   {QStringLiteral("cprcod"), QStringLiteral("cprempparcod")});
    tbAprovacaoContasAPagar = AdicionaBotao(ToolBar1, QStringLiteral("tbAprovacaoContasAPagar"),
                                            QStringLiteral("Aprovar Contas a Pag"),
                                            QStringLiteral("Aprovar Contas a Pagar"), 12);
    // Same order as the columns of SQLDescricoes in ConfiguracaoPagar; a mismatch would show
    // values in the wrong edits.
    Descricoes = {EditEmpDes,   EditParCod,  EditParDes, EditParFan, EditContaCod,
                  EditContaDes, EditCartDes, EditCCCod,  EditCCDes};
    // Enter in this memo posts the split row, so the form's general treatment of Enter has to
    // leave it alone.
    EnterProprio = {MemoRcObs};

    // The three header searches: their own handlers first, so the lookups leave them in force.
    buscaPar_ = {EditParCod,
                 bbPar,
                 bbSetaPar,
                 nullptr,
                 "cprparcod",
                 QStringLiteral("Codigo"),
                 QStringLiteral("CNPJ/CPF"),
                 QStringLiteral("select parcod from par where parcnpjcpf = :0"),
                 {}};
    // The fields are filled by position: edit, search button, arrow, lookup (null until it is
    // created below), title field, caption of the code mode, caption of the alternative mode,
    // statement that turns an alternative code into the system code, and the last resolved text.
    buscaConta_ = {EditContaCod,
                   bbConta,
                   bbSetaConta,
                   nullptr,
                   "cpr_conta_id",
                   QStringLiteral("Sist."),
                   QStringLiteral("Cont."),
                   QStringLiteral("select conta_id from conta where conta_conta_contabil = :0"),
                   {}};
    // The typed text reaches the statement already trimmed, so the stored code is trimmed as well
    // for the two to match.
    buscaCC_ = {EditCCCod,
                bbCC,
                bbSetaCC,
                nullptr,
                "cpr_cc_id",
                QStringLiteral("Sist."),
                QStringLiteral("Cont."),
                QStringLiteral("select cc_id from centro_custo where trim(cc_codigo) = :0"),
                {}};
    bbPar->OnClick = {this, &TFormCPRPag::bbParClick};
    bbConta->OnClick = {this, &TFormCPRPag::bbContaClick};
    bbCC->OnClick = {this, &TFormCPRPag::bbCCClick};
    bbSetaPar->OnClick = {this, &TFormCPRPag::bbSetaParClick};
    bbSetaConta->OnClick = {this, &TFormCPRPag::bbSetaContaClick};
    bbSetaCC->OnClick = {this, &TFormCPRPag::bbSetaCCClick};
    // The loop goes over addresses because LigaBusca keeps a pointer to each record; copies would
    // never receive the lookup or the resolved text.
    for (TBuscaCabecalho *b : {&buscaPar_, &buscaConta_, &buscaCC_})
        LigaBusca(*b);

    const auto lookup = EventoLookup();
    // The description edits follow the columns of the type 1 statement: SQLParceiro returns pardes
    // and parfan first, SQLConta the accounting number and then the description, SQLCentroCusto
    // cc_codigo and then cc_descricao.
    buscaPar_.Lookup = TCriadorLookup::Create(EditParCod, {EditParDes, EditParFan}, bbPar, lookup);
    buscaConta_.Lookup =
        TCriadorLookup::Create(EditContaCod, {EditContaCodContab, EditContaDes}, bbConta, lookup);
    buscaCC_.Lookup = TCriadorLookup::Create(EditCCCod, {EditCCCodCont, EditCCDes}, bbCC, lookup);
    // In the alternative mode the edits must also accept marks, such as those of a CNPJ or the
    // dots of an accounting number, so the restriction to digits is turned off.
    for (TBuscaCabecalho *b : {&buscaPar_, &buscaConta_, &buscaCC_})
        b->Lookup->SetFiltrarNumeros(false);
    TCriadorLookup::CreateComDataSet(DBEdit12, {EditCartDes}, bbCart, QueryCPR, lookup);
    TCriadorLookup::Create(EditRatCCCod, {EditRatCCDes}, bbRatCC, lookup);

    tbAprovacaoContasAPagar->OnClick = {this, &TFormCPRPag::tbAprovacaoContasAPagarClick};
    DBRGCprSta->OnClick = {this, &TFormCPRPag::DBRGCprStaClick};
    Panel3->OnExit = {this, &TFormCPRPag::Panel1Exit};
    // Keeps the code as it was on entry, so that EditRatCCCodExit can tell a changed code from one
    // that was merely passed through.
    EditRatCCCod->OnEnter = {this,
                             [this](QObject *) { centroCustoEntrada_ = EditRatCCCod->Text(); }};
    EditRatCCCod->OnExit = {this, &TFormCPRPag::EditRatCCCodExit};
    EditRatVl->OnKeyPress = {this, [this](QObject *, QChar &key) {
                                 FiltraTeclaDecimal(key, EditRatVl->Text(), false, false);
                             }};
    // Enter completes the split row from the last edit of the panel; the key is cleared so that no
    // line break enters the memo.
    MemoRcObs->OnKeyDown = {this, [this](QObject *, int &key, TShiftState) {
                                if (key == VK_RETURN) {
                                    key = 0;
                                    LancaRateio();
                                }
                            }};
    DBGrid1->OnDblClick = {this, &TFormCPRPag::DBGrid1DblClick};
    DBGrid1->OnKeyPress = {
        this, [this](QObject *, QChar &key) {
            // Space in the cost-centre column: the listing of the panel's level for the row.
            if (key != u' ' || !Editando() || QueryRateio->IsEmpty() ||
                DBGrid1->SelectedIndex() != 0)
                return;
            key = QChar();
            QString sql;
            SQLCentroCusto(2, sql, nivelCentroCusto_);
            // A temporary edit takes the code picked in the listing. Closing the listing without a
            // choice leaves it empty and the row unchanged.
            TEdit escolhido;
            if (MostraListagemSemDataSource({&escolhido}, true, true, false, sql, {}) &&
                !escolhido.Text().isEmpty()) {
                QueryRateio->Edit();
                QueryRateio->FieldByName(QStringLiteral("rc_cc_id"))
                    .SetAsInteger(ExtraiDigitos(escolhido.Text()).toInt());
                QueryRateio->Post();
            }
        }};
}

TFormBuscaTitulo *TFormCPRPag::CriaBusca()
{
    return CreateForm<TFormCPagBusca>();
}

TFrameResumoTitulos *TFormCPRPag::CriaResumo(QWidget *pagina)
{
    return new TFrameFormCPRPagResumo(pagina);
}

bool TFormCPRPag::PodeAbrirAprovacao()
{
    // A support user passes without a query. Anyone else needs a row in priv for the same form key
    // that tbAprovacaoContasAPagarClick opens.
    return UsuarioSuporte() ||
           ExisteRegistroSQL(QStringLiteral("select privmenuform from priv where privmenuform = "
                                            "'formcpagaprov' and privusulogin =:0 "),
                             Variant(Sessao.Login));
}

// ---------------------------------------------------------------- lookups

void TFormCPRPag::SQLParceiro(int tipo, QString &sql)
{
    // By code, the statement omits parcod because the user has just typed it; the listing returns
    // it first so that it can fill the edit. The "or" group inside ParceirosPagar is in
    // parentheses, which is why a further "and" restricts the whole set. An unknown type leaves
    // sql as it was.
    if (tipo == 1)
        sql = QStringLiteral("select pardes,parfan,parcnpjcpf,parsit") + ParceirosPagar +
              QStringLiteral(" and parcod=:0");
    else if (tipo == 2)
        sql = QStringLiteral("select parcod,pardes,parfan,parcnpjcpf,parsit") + ParceirosPagar +
              QStringLiteral(" and pardes like :0 order by pardes");
}

void TFormCPRPag::SQLConta(int tipo, QString &sql)
{
    // The '-' stands in for a missing accounting number, so that column is never null for the
    // hidden edit or the listing.
    if (tipo == 1)
        sql = QStringLiteral("select coalesce(conta_conta_contabil,'-'),") + DescricaoConta +
              QStringLiteral(" as conta_descricao") + ContasPagar +
              QStringLiteral(" and conta_id=:0");
    else if (tipo == 2)
        sql = QStringLiteral("select conta_id,coalesce(conta_conta_contabil,'-') as "
                             "conta_contabil,") +
              DescricaoConta +
              QStringLiteral(" as conta_descricao,conta_codigo,gc_descricao,gc_codigo") +
              ContasPagar + QStringLiteral(" and conta_descricao like :0 order by conta_descricao");
}

void TFormCPRPag::SQLCentroCusto(int tipo, QString &sql, int nivel)
{
    // The level goes into the text as a number, with no parameter: level 3 gives "cc_nivel = 3".
    // The condition is in both statements, so a centre of another level can be neither typed nor
    // picked.
    const QString n = QString::number(nivel);
    if (tipo == 1)
        sql = QStringLiteral("select cc_codigo,cc_descricao from centro_custo where cc_id=:0 and "
                             "cc_nivel = ") +
              n;
    else if (tipo == 2)
        sql = Txt("select cc_id as Código,cc_codigo,cc_descricao from centro_custo where "
                  "cc_descricao like :0 and cc_nivel = ") +
              n + QStringLiteral(" order by cc_descricao");
}

void TFormCPRPag::SQLCarteira(int tipo, QString &sql)
{
    SQLLookupCarteira(tipo, sql);
}

void TFormCPRPag::SQLLookup(QObject *sender, int tipo, QString &sql)
{
    // The cost centre of the header and that of the split panel share one statement and therefore
    // obey the same level.
    if (sender == EditParCod || sender == bbPar)
        SQLParceiro(tipo, sql);
    else if (sender == EditContaCod || sender == bbConta)
        SQLConta(tipo, sql);
    else if (sender == EditCCCod || sender == bbCC || sender == EditRatCCCod || sender == bbRatCC)
        SQLCentroCusto(tipo, sql, nivelCentroCusto_);
    else if (sender == DBEdit12 || sender == bbCart)
        SQLCarteira(tipo, sql);
}

void TFormCPRPag::LigaBusca(TBuscaCabecalho &b)
{
    // The handlers outlive this call and keep a pointer to the form's own record. They therefore
    // see the lookup that LigaControles stores after connecting them.
    TBuscaCabecalho *busca = &b;
    b.Edit->OnExit = {this, [this, busca](QObject *) {
                          if (!Editando() || busca->Edit->ReadOnly())
                              return;
                          ExecutaBusca(*busca, false);
                      }};
    b.Edit->OnKeyPress = {this, [this, busca](QObject *, QChar &key) {
                              if (key != u' ')
                                  return;
                              // Space always means "open the listing" in these edits, so it is
                              // swallowed even when the title cannot be changed and no listing
                              // opens.
                              key = QChar();
                              if (!Editando() || busca->Edit->ReadOnly())
                                  return;
                              // The listing returns system codes, so the mode goes back to code
                              // first; otherwise a later search could treat the code as a CNPJ or
                              // an accounting number.
                              busca->Botao->SetCaption(busca->ModoCodigo);
                              busca->Botao->SetFocus();
                              // Read after the focus has moved, because leaving the edit runs its
                              // own exit search, which may change the text. If the listing then
                              // brings nothing new, the focus returns to the edit.
                              const QString antes = busca->Edit->Text();
                              ExecutaBusca(*busca, true);
                              if (busca->Edit->Text() == antes)
                                  busca->Edit->SetFocus();
                          }};
}

void TFormCPRPag::ExecutaBusca(TBuscaCabecalho &b, bool listagem)
{
    const QString texto = b.Edit->Text().trimmed();
    // Leaving an emptied edit, or one whose code was not changed, changes nothing.
    if (!listagem && (texto.isEmpty() || texto == b.Resolvido))
        return;
    try {
        // In the alternative mode the text is first exchanged for the system code. With "3.1.05"
        // as the accounting number of conta_id 42, the edit goes from 3.1.05 to 42 and the normal
        // lookup continues from there. A text that is already resolved is not translated again.
        if (!texto.isEmpty() && texto != b.Resolvido && b.Botao->Caption() == b.ModoAlternativo) {
            const QString chave =
                b.Edit == EditParCod ? ExtraiDigitos(texto) : texto; // a CNPJ typed with marks
            b.Edit->SetText(VarToStr(RetornaValorSQL(b.SQLAlternativo, Variant(chave))));
        }
        bool achou = false;
        // The control passed tells the lookup who is asking: the button for the listing, the edit
        // for the code. A code search with an empty edit is skipped and ends in the clearing
        // branch below.
        if (listagem || !b.Edit->Text().trimmed().isEmpty())
            achou = b.Lookup->Executar(listagem ? static_cast<QObject *>(b.Botao)
                                                : static_cast<QObject *>(b.Edit));
        const QString codigo = ExtraiDigitos(b.Edit->Text());
        if (achou && !codigo.isEmpty()) {
            // Outside editing the code and descriptions may be shown, but the title row is not
            // written to.
            if (Editando())
                QueryCPR->FieldByName(QString::fromLatin1(b.Campo)).SetAsInteger(codigo.toInt());
            b.Resolvido = b.Edit->Text().trimmed();
        } else if (!listagem || texto.isEmpty()) {
            // Reached when a code was not found, or when the listing was closed over an edit that
            // was empty to begin with. Closing the listing over a filled edit does not come here
            // and keeps its content.
            b.Edit->Clear();
            // The cast holds because the description lists given to these three lookups contain
            // only TEdit controls.
            for (QWidget *w : b.Lookup->Descricoes())
                static_cast<TEdit *>(w)->Clear();
            b.Resolvido.clear();
        }
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        // Forgetting the resolved text makes the next attempt search again, even when the same
        // code is typed.
        b.Edit->Clear();
        b.Resolvido.clear();
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

void TFormCPRPag::AlternaModo(TBuscaCabecalho &b)
{
    // Only the caption changes. Text already in the edit is interpreted in the new mode when the
    // next search runs.
    b.Botao->SetCaption(b.Botao->Caption() == b.ModoCodigo ? b.ModoAlternativo : b.ModoCodigo);
}

void TFormCPRPag::bbParClick(QObject *sender)
{
    // The handler can serve other senders: only the button itself asks for the listing, any other
    // sender gets the search by code.
    ExecutaBusca(buscaPar_, sender == bbPar);
}

void TFormCPRPag::bbContaClick(QObject *sender)
{
    ExecutaBusca(buscaConta_, sender == bbConta);
}

void TFormCPRPag::bbCCClick(QObject *sender)
{
    ExecutaBusca(buscaCC_, sender == bbCC);
}

void TFormCPRPag::bbSetaParClick(QObject *)
{
    AlternaModo(buscaPar_);
}

void TFormCPRPag::bbSetaContaClick(QObject *)
{
    AlternaModo(buscaConta_);
}

void TFormCPRPag::bbSetaCCClick(QObject *)
{
    AlternaModo(buscaCC_);
}

// ---------------------------------------------------------------- title

TSituacaoCPR TFormCPRPag::Situacao() const
{
    // Taken from the title row and not from the radio group, so it reflects the value that will be
    // saved.
    return TextoParaSituacaoCPR(QueryCPR->FieldByName(QStringLiteral("cprsta")).AsString());
}

void TFormCPRPag::AposMostrarTitulo(TDataSet &, bool linha)
{
    // Codes loaded with the title count as resolved, so passing through the edits without typing
    // starts no search.
    for (TBuscaCabecalho *b : {&buscaPar_, &buscaConta_, &buscaCC_})
        b->Resolvido = b->Edit->Text().trimmed();
    // This is the status to which DBRGCprStaClick returns after a refused choice, and against
    // which it judges new ones. Without a row it is "A".
    situacaoLembrada_ = linha ? SituacaoCPRParaTexto(Situacao()) : QStringLiteral("A");
}

void TFormCPRPag::NovoTitulo(TDataSet &d)
{
    d.FieldByName(QStringLiteral("cprprovisionado")).SetAsString(QStringLiteral("N"));
    // The starting status depends on the user's authorisation and is not fixed, so a new title may
    // begin pending or approved.
    d.FieldByName(QStringLiteral("cprsta"))
        .SetAsString(SituacaoCPRParaTexto(Autorizacao.SituacaoNovoTitulo()));
}

void TFormCPRPag::AtualizaControles(bool editando, bool, bool definicao)
{
    for (TSpeedButton *b : {bbCart, bbRatCC})
        b->SetEnabled(editando);
    for (TEdit *e : {EditRatCCCod, EditRatCCDes, EditRatVl})
        e->SetEnabled(editando);
    MemoRcObs->setEnabled(editando);
    for (TEdit *e : {EditRatCCCod, EditRatVl})
        e->SetColor(editando ? clWindow : clBtnFace);
    // The labels of the panel are not kept as members, so they are found among its children.
    for (QObject *o : Panel3->children())
        if (auto *l = qobject_cast<TLabel *>(o))
            l->setEnabled(editando);
    // A goods-receipt invoice's or a CT-e's title keeps its codes and their searches too.
    for (TEdit *e : {EditParCod, EditContaCod, EditCCCod})
        e->SetReadOnly(!definicao);
    for (TSpeedButton *b : {bbSetaPar, bbConta, bbSetaConta, bbCC, bbSetaCC})
        b->SetEnabled(definicao);
    // The status depends on the authorisation alone, whatever the state of the title.
    DBRGCprSta->SetReadOnly(!Autorizacao.SituacaoEditavel());
    // While a title is being edited the first test already fails, which spares the query on the
    // privileges.
    tbAprovacaoContasAPagar->SetVisible(!editando && PodeAbrirAprovacao());
}

bool TFormCPRPag::PodeIncluir()
{
    if (Autorizacao.PodeLancar())
        return true;
    MostraMensagem(TAutorizacaoCPag::TextoSemAutorizacao(), MENS_ADVERTENCIA);
    return false;
}

void TFormCPRPag::DBRGCprStaClick(QObject *)
{
    if (!Autorizacao.SituacaoEditavel() || !QueryCPR->Active())
        return;
    // The group showing the stored value (a row shown or inserted) is no choice of the user.
    if (DBRGCprSta->Value() == QueryCPR->FieldByName(QStringLiteral("cprsta")).AsString())
        return;
    const TSituacaoCPR escolhida = TextoParaSituacaoCPR(DBRGCprSta->Value());
    // The choice is compared with the status the title was shown with, and accepting it does not
    // update that status. Several clicks in a row are therefore all judged from the same starting
    // point.
    if (Autorizacao.AceitaSituacao(TextoParaSituacaoCPR(situacaoLembrada_), escolhida))
        return;
    MostraMensagem(TAutorizacaoCPag::TextoSituacaoRecusada(), MENS_ADVERTENCIA);
    // A refusal undoes both sides. With P remembered and A refused, the group shows P again and
    // the field, if the title is being edited, is set back to P as well.
    DBRGCprSta->SetValue(situacaoLembrada_);
    if (Editando())
        QueryCPR->FieldByName(QStringLiteral("cprsta")).SetAsString(situacaoLembrada_);
}

void TFormCPRPag::AlteraTitulo()
{
    // One settled document is enough to keep the whole title from being edited.
    if (ExisteDocumento(QStringLiteral("where docsta in ('BA')")))
        MostraMensagem(Configuracao().TextoJaBaixado, MENS_ADVERTENCIA);
    else
        QueryCPR->Edit();
}

void TFormCPRPag::ExcluiTitulo(int conta, int empresa)
{
    ExcluiTituloPagar(conta, empresa);
}

void TFormCPRPag::tbAprovacaoContasAPagarClick(QObject *)
{
    AbrirTelaPorMenuForm(QStringLiteral("formcpagaprov"));
}

void TFormCPRPag::LimpaPaineis()
{
    TFormTitulo::LimpaPaineis();
    for (TEdit *e : {EditRatCCCod, EditRatCCDes, EditRatVl})
        e->Clear();
    MemoRcObs->Clear();
    // Without this, typing the same cost centre again would look unchanged and EditRatCCCodExit
    // would not offer the existing row.
    centroCustoEntrada_.clear();
}

// ---------------------------------------------------------------- split

void TFormCPRPag::PosicionaRateio(const QString &codigo, bool &achou)
{
    achou = false;
    TQuery &r = *QueryRateio;
    if (!r.Active() || codigo.isEmpty())
        return;
    // The search works by moving the cursor, and callers rely on it: after a match the current row
    // is the one LancaRateio edits and EditRatCCCodExit reads or deletes. Without a match the
    // cursor ends past the last row.
    for (r.First(); !r.Eof(); r.Next())
        if (r.FieldByName(QStringLiteral("rc_cc_id")).AsString() == codigo) {
            achou = true;
            return;
        }
}

void TFormCPRPag::LancaRateio()
{
    if (!Editando())
        return;
    try {
        // Both fields are checked before the dataset is touched, so a missing one leaves no
        // half-made row behind.
        Validar::EditPreenchido(EditRatCCCod, QStringLiteral("Informe o Centro de Custo."));
        Validar::EditPreenchido(EditRatVl, QStringLiteral("Informe o valor."));
    } catch (const TExcecaoEdit &e) {
        MostraExcecaoEdit(e);
        return;
    }
    try {
        const QString codigo = ExtraiDigitos(EditRatCCCod->Text());
        bool achou = false;
        // A cost centre has one row in the split when entered here. If centre 12 already holds
        // 100.00 and is entered with 150.00, its row becomes 150.00 and not 250.00, and no second
        // row appears.
        PosicionaRateio(codigo, achou);
        TQuery &r = *QueryRateio;
        if (achou) {
            r.Edit();
        } else {
            r.Append();
            // A new row is tied to its title by code and company and takes over the title's
            // account as it is at this moment.
            r.FieldByName(QStringLiteral("rc_cprcod"))
                .SetValue(QueryCPR->FieldByName(QStringLiteral("cprcod")).Value());
            r.FieldByName(QStringLiteral("rc_cprempparcod"))
                .SetValue(QueryCPR->FieldByName(QStringLiteral("cprempparcod")).Value());
            r.FieldByName(QStringLiteral("rc_conta_id"))
                .SetValue(QueryCPR->FieldByName(QStringLiteral("cpr_conta_id")).Value());
            r.FieldByName(QStringLiteral("rc_id")).SetAsInteger(0);
        }
        r.FieldByName(QStringLiteral("rc_cc_id")).SetAsInteger(codigo.toInt());
        r.FieldByName(QStringLiteral("rc_vl")).SetAsFloat(ExtraiValor(EditRatVl->Text()));
        r.FieldByName(QStringLiteral("rc_obs")).SetAsString(MemoRcObs->Text());
        r.Post();
        // The panel is emptied only after the post succeeded, so after an error the user still has
        // what was typed. The focus then returns to the code for the next row.
        LimpaPaineis();
        EditRatCCCod->SetFocus();
    } catch (const EAbort &) {
    } catch (const Exception &e) {
        // Drops a row left half edited, so that the split does not stay in edit state after the
        // message.
        if (QueryRateio->EmEdicao())
            QueryRateio->Cancel();
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
    }
}

void TFormCPRPag::EditRatCCCodExit(QObject *)
{
    const QString codigo = ExtraiDigitos(EditRatCCCod->Text());
    // An empty or unchanged code asks nothing, which lets the user move back and forth through the
    // panel without being questioned each time.
    if (!Editando() || codigo.isEmpty() || codigo == ExtraiDigitos(centroCustoEntrada_))
        return;
    bool achou = false;
    PosicionaRateio(codigo, achou);
    if (!achou)
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QStringLiteral("mrAlterar")) {
        TQuery &r = *QueryRateio;
        EditRatCCDes->SetText(r.FieldByName(QStringLiteral("cc_descricao")).AsString());
        EditRatVl->SetText(
            FormatFloat(QStringLiteral("#0.00"), r.FieldByName(QStringLiteral("rc_vl")).AsFloat()));
        MemoRcObs->SetText(r.FieldByName(QStringLiteral("rc_obs")).AsString());
        // The code now counts as seen, so leaving the edit again while changing the value does not
        // repeat the question.
        centroCustoEntrada_ = EditRatCCCod->Text();
    } else if (resposta == QStringLiteral("mrExcluir")) {
        // PosicionaRateio has left the cursor on the row of this code, so that is the one deleted.
        QueryRateio->Delete();
        LimpaPaineis();
    } else {
        LimpaPaineis();
    }
}

void TFormCPRPag::DBGrid1DblClick(QObject *)
{
    if (!Editando() || QueryRateio->IsEmpty())
        return;
    // Clearing the remembered code makes the handler called below treat the row's code as newly
    // typed, so a double click leads to the same question as typing the code of an existing row.
    centroCustoEntrada_.clear();
    EditRatCCCod->SetText(QueryRateio->FieldByName(QStringLiteral("rc_cc_id")).AsString());
    EditRatCCCodExit(EditRatCCCod);
}

void TFormCPRPag::AtualizaTotaisRateio()
{
    double percentual = 0;
    double valor = 0;
    TQuery &r = *QueryRateio;
    if (r.Active() && !r.IsEmpty()) {
        // The loop runs to the end of the split, so the current row is remembered and restored;
        // otherwise refreshing the totals would move the user's selection.
        const TBookmark marca = r.Bookmark();
        for (r.First(); !r.Eof(); r.Next()) {
            percentual += r.FieldByName(QStringLiteral("rc_perc")).AsFloat();
            valor += r.FieldByName(QStringLiteral("rc_vl")).AsFloat();
        }
        if (r.BookmarkValid(marca))
            r.GotoBookmark(marca);
    }
    // Also reached with a closed or empty split, which shows both totals as zero.
    LblRateio->SetCaption(FormataValor(percentual));
    LblValor->SetCaption(FormataValor(valor));
}

// ---------------------------------------------------------------- save

void TFormCPRPag::ConfereRateio(TDataSet &d)
{
    // The split's values are checked against the total when its first row has a value.
    TQuery &r = *QueryRateio;
    // The check starts from the first row because its value decides whether the split is compared
    // at all; a first value of zero skips the comparison.
    r.First();
    if (!r.IsEmpty() && r.FieldByName(QStringLiteral("rc_vl")).AsFloat() > 0) {
        qint64 centavos = 0;
        // Each value is rounded to whole cents before adding, so that floating point remainders
        // cannot cause a false difference: 33.33, 33.33 and 33.34 give 3333 + 3333 + 3334 = 10000,
        // equal to a total of 100.00.
        for (; !r.Eof(); r.Next())
            centavos += qRound64(r.FieldByName(QStringLiteral("rc_vl")).AsFloat() * 100);
        if (centavos != qRound64(d.FieldByName(QStringLiteral("cprvt")).AsFloat() * 100))
            throw Exception(Txt("Valor total do rateio não confere com o valor total das "
                                "parcelas."));
    }
}

void TFormCPRPag::VerificaCamposTitulo(TDataSet &)
{
    VerificaCamposObrigatorios(*DsCPR);
}

void TFormCPRPag::CompletaTitulo(TDataSet &d)
{
    // The computed status follows the stored one, as the title query would read it back.
    d.FieldByName(QStringLiteral("status"))
        .SetAsString(d.FieldByName(QStringLiteral("cprsta")).AsString() == QStringLiteral("A")
                         ? QStringLiteral("AUTORIZADO")
                         : QStringLiteral("PENDENTE"));
}

void TFormCPRPag::CompletaParcela(TDataSet &p)
{
    // Instalments of a pending title are marked P as well; for any other status the field keeps
    // the value it already has.
    if (Situacao() == sitPendente)
        p.FieldByName(QStringLiteral("cprpgsta")).SetAsString(QStringLiteral("P"));
}

void TFormCPRPag::GeraDocumentos(bool, bool)
{
    // Without the authorisation rule every saved title gets its documents. With it, only an
    // approved title does, and a pending one is saved without generating them here.
    if (!Autorizacao.UsaAutorizacao || Situacao() == sitAprovado)
        GeraDocumentosTituloPagar(
            QueryCPR->FieldByName(QStringLiteral("cprcod")).AsInteger(),
            QueryCPR->FieldByName(QStringLiteral("cprempparcod")).AsInteger());
}

// ---------------------------------------------------------------- printout

void RegistrarProjetoContaPagar()
{
    // "RvQPag" must equal PrefixoImpressao in ConfiguracaoPagar, since the form and the registered
    // project are matched through it.
    RegistrarProjetoTitulo(ProjetoContaPagar, QStringLiteral("RvQPag"),
                           QStringLiteral("CONTA A PAGAR"));
}
