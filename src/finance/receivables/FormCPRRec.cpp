/*
 * Supplies what is particular to receivables to the title screen implemented by TFormTitulo:
 * settings, header and split controls, lookup statements, and the hooks for deleting and saving.
 * The public constructor passes the settings from ConfiguracaoContasReceber to the protected one,
 * which a derived screen can call with settings of its own. Lookups share one event that SQLLookup
 * routes by the control that raised it. On a new title GeraDocumentos moves through the
 * instalments in QueryCPRPg, and GeraDocumentoParcela combines the row it stops on with the header
 * in QueryCPR. The split is delegated to Rateio, which exists only once LigaControles has run.
 */
#include "finance/receivables/FormCPRRec.h"

#include "finance/receivables/FormCRecebBusca.h"
#include "finance/receivables/ResumoTitulos.h"

#include "core/controls/UtilTela.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/grids/NavegacaoGrid.h"
#include "core/listings/CriadorLookup.h"
#include "core/text/Texto.h"
#include "finance/receivables/CadastrosFinanceiros.h"
#include "finance/receivables/DMCPRRel.h"
#include "finance/receivables/ParcelasTitulo.h"
#include "finance/receivables/ServicoEfetivacao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "registrations/MontagemTela.h"

#include <QGridLayout>
#include <QVBoxLayout>

// QPointer turns null by itself when the form is destroyed, so a null test is enough to know
// whether an instance exists.
QPointer<TFormCPRRec> FormCPRRec;

TAbreRenegociacao AbreRenegociacaoReceberPreajustada;

namespace {

// The settings and RegistrarProjetoContaReceber both use this name. The registered project and the
// one the screen asks for must be the same.
const QString ProjetoContaReceber = QStringLiteral("ContaReceber.RAV");

} // namespace

// Returned by value, so a derived screen can take these settings as its starting point and change
// its copy without affecting this screen.
TConfiguracaoTitulo TFormCPRRec::ConfiguracaoContasReceber()
{
    TConfiguracaoTitulo c;
    c.Nome = QStringLiteral("FormCPRRec");
    c.Caption = QStringLiteral("Contas a Receber");
    c.Titulo = QStringLiteral("CONTAS A RECEBER [V22.05.06.01]");
    c.Tamanho = QSize(900, 640);
    c.Ajuda = 98;
    // A title is identified by its code together with its company. Here and in SQLDescricoes, :0
    // is the code and :1 the company, so the values must be supplied in that order.
    c.SQLTitulo = QStringLiteral("select * from cpr where cprcod = :0 and cprempparcod = :1");
    c.TipoNovo = QStringLiteral("CRO");
    c.CamposGeradores = {QStringLiteral("cprnfcod")};
    // The seven columns come in the same order as the edits in Descricoes, set in LigaControles:
    // company, partner name, partner trade name, account, wallet, cost centre and representative.
    // Changing one list means changing the other. Because they are scalar subqueries, a code
    // without a match gives a null column instead of losing the row. An account "Vendas" in the
    // group "Receitas" reads "Vendas (Receitas)".
    c.SQLDescricoes = QStringLiteral(
        "select (select pardes from par where parcod=cprempparcod), (select pardes from par where "
        "parcod=cprparcod), (select parfan from par where parcod=cprparcod), (select "
        "conta_descricao||' ('||gc_descricao||')' from conta join grupo_conta on "
        "conta_gc_id=gc_id where conta_id=cpr_conta_id), (select cart_descricao from carteiras "
        "where cart_codigo=cpr_cart_codigo), (select cc_descricao from centro_custo where "
        "cc_id=cpr_cc_id), (select pardes from par where parcod=cprrcaparcod) from cpr where "
        "cprcod=:0 and cprempparcod=:1");
    c.ColunasRateio = {QStringLiteral("rc_id"),           QStringLiteral("rc_cprcod"),
                       QStringLiteral("rc_cprempparcod"), QStringLiteral("rc_conta_id"),
                       QStringLiteral("rc_cc_id"),        QStringLiteral("rc_perc")};
    c.ConfirmaGravacao = true;
    // A condition to be joined to a statement, not a statement itself. Documents with docsta 'EX'
    // do not count, nor do those whose docsta is null, because "not in" is not true for null.
    c.DocumentosRenegociacao = QStringLiteral("where docsta not in ('EX')");
    c.PerguntaRenegociacao = Txt("Esta conta não pode ser alterada na rotina de Lançamento.\r\n"
                                 "Deseja abrir a rotina Renegociação de Contas a Receber para "
                                 "realizar a alteração?");
    // The address of the global variable is stored, not its current content, so a renegotiation
    // routine assigned after this form was created is still found.
    c.AbreRenegociacao = &AbreRenegociacaoReceberPreajustada;
    c.FormRenegociacao = QStringLiteral("formrendocrec");
    c.RecusaExclusao = Txt("Exclusão cancelada!\r\nEsta conta possui parcelas que já foram "
                           "baixadas; primeiro, deve-se estornar a baixa destas parcelas !");
    c.RecusaAntesDaPergunta = true;
    c.TipoBaixa = QStringLiteral("RECEBER");
    c.PerguntaBaixa =
        QStringLiteral("Deseja abrir a rotina Baixa de Contas a Receber para realizar a operação?");
    c.CampoDataBaixa = QStringLiteral("cprdemi");
    c.BaixaQualquerData = true;
    c.TextoJaBaixado = Txt("Documento já baixado anteriormente.");
    // Until the effectivation screens exist, the refusal says where a billed title gets
    // effectivated.
    c.TextoNaoEfetivado =
        Txt("O documento selecionado não está efetivado, portanto não pode ser baixado.\r\nOs "
            "títulos do faturamento são efetivados nas telas Contas a Receber > Efetivação Balcão "
            "e Efetivação de Carregamento. Com a Efetivação Automática ativada (Cadastros > "
            "Configurações do Sistema, página Financeiro), o faturamento já lança os títulos "
            "efetivados.");
    c.Projeto = ProjetoContaReceber;
    // The same prefix is typed again in RegistrarProjetoContaReceber, and the two have to agree.
    c.PrefixoImpressao = QStringLiteral("RvQRec");
    return c;
}

TFormCPRRec::TFormCPRRec(QWidget *parent) : TFormCPRRec(ConfiguracaoContasReceber(), parent) {}

TFormCPRRec::TFormCPRRec(const TConfiguracaoTitulo &configuracao, QWidget *parent)
    : TFormTitulo(configuracao, parent)
{
    // Called from this constructor because virtual calls dispatch to the class whose constructor
    // is running: here the overrides of TFormCPRRec are active, whereas in the base constructor
    // they would not be. For the same reason, overrides in a class derived from this one are not
    // reached yet.
    MontaTitulo();
}

TFormCPRRec::~TFormCPRRec() = default;

void TFormCPRRec::MontaCodigos(QWidget *p, QGridLayout *g, int &linha)
{
    // The code edits share one width and the same options, so the helper takes just the control's
    // name and its field in cpr.
    const auto codigo = [this, p](const char *nome, const char *campo) {
        return NovoDBEdit(p, nome, DsCPR, campo, 0, 70, false);
    };
    DBEditParCod = codigo("DBEditParCod", "cprparcod");
    bbPar = NovoBotaoLista(p, "bbPar", QStringLiteral("Listagem de Parceiros"));
    DBEditContaCod = codigo("DBEditContaCod", "cpr_conta_id");
    bbConta = NovoBotaoLista(p, "bbConta", QStringLiteral("Listagem de Contas"));
    DBEditCCCod = codigo("DBEditCCCod", "cpr_cc_id");
    bbCC = NovoBotaoLista(p, "bbCC", QStringLiteral("Listagem de Centros de Custo"));
    AdicionaLinha(g, linha, QStringLiteral("Cod.Parceiro"),
                  {DBEditParCod, bbPar, EditParDes, EditParFan});
    AdicionaLinha(g, linha, QStringLiteral("Conta"), {DBEditContaCod, bbConta, EditContaDes});
    AdicionaLinha(g, linha, QStringLiteral("Centro de Custo"), {DBEditCCCod, bbCC, EditCCDes});
    // The wallet has a description but no code edit or lookup button, so on this screen it is
    // shown and not chosen.
    AdicionaLinha(g, linha, QStringLiteral("Carteira"), {EditCartDes});
}

void TFormCPRRec::MontaComplementos(QWidget *p, QGridLayout *g, int &linha)
{
    DBEdit11 = NovoDBEdit(p, "DBEdit11", DsCPR, "cprobs", 250);
    AdicionaLinha(g, linha, QStringLiteral("Obs"), {DBEdit11});
    PanelRCA = new TPanel(p);
    PanelRCA->SetName(QStringLiteral("PanelRCA"));
    DBEditCPRRcaCod = NovoDBEdit(PanelRCA, "DBEditCPRRcaCod", DsCPR, "cprrcaparcod", 0, 70, false);
    EditCPRRCADes = NovaDescricao(PanelRCA, "EditCPRRCADes");
    bbCPRRCA = NovoBotaoLista(PanelRCA, "bbCPRRCA",
                              QStringLiteral("Listagem de Representantes Comerciais de Venda"));
    PanelRCA->setLayout(LinhaControles(
        {Rotulo(PanelRCA, QStringLiteral("R.C.A.")), DBEditCPRRcaCod, bbCPRRCA, EditCPRRCADes}));
    // The panel takes the current row across six columns, and linha then moves on: if it arrives
    // as 7, the panel sits on row 7 and the caller continues at 8.
    g->addWidget(PanelRCA, linha++, 0, 1, 6);
}

void TFormCPRRec::MontaRateio(QWidget *aba, QVBoxLayout *v)
{
    DBGrid1 = new TDBGrid(aba);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetDataSource(DsRateio);
    AdicionaColuna(DBGrid1, "rc_cc_id", QStringLiteral("Centro Custo"));
    // The description follows from the code in rc_cc_id, so it is locked and coloured as
    // information. This column and "valor" show the calculated fields created in CamposRateio, and
    // the names must match.
    TColumn *descricao = AdicionaColuna(DBGrid1, "cc_descricao", QStringLiteral("Centro Custo"));
    descricao->SetReadOnly(true);
    descricao->SetColor(clInfoBk);
    AdicionaColuna(DBGrid1, "rc_perc", QStringLiteral("Percentual"));
    AdicionaColuna(DBGrid1, "valor", QStringLiteral("Valor"));
    v->addWidget(DBGrid1, 1);
}

void TFormCPRRec::CamposRateio()
{
    // Neither calculated field appears in ColunasRateio: they exist in the dataset for display,
    // while rc_cc_id and rc_perc hold the split itself.
    QueryRateio->AddCalcField(QStringLiteral("cc_descricao"), ftString, 100)
        .SetDisplayLabel(QStringLiteral("Centro Custo"));
    QueryRateio->AddCalcField(QStringLiteral("valor"), ftFloat, 0)
        .SetDisplayLabel(QStringLiteral("Valor"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
}

void TFormCPRRec::LigaControles()
{
    tbNovo->SetHint(QStringLiteral("Insere novo registro"));
    tbGravar->SetHint(Txt("Grava as alterações"));
    tbAjuda->SetHint(Txt("Conteúdo de Ajudas"));
    tbSair->SetHint(QStringLiteral("Retorna"));
    // The order is that of the columns in SQLDescricoes. Swapping two edits here would put one
    // description in the other's place.
    Descricoes = {EditEmpDes,  EditParDes, EditParFan,   EditContaDes,
                  EditCartDes, EditCCDes,  EditCPRRCADes};
    EnterProprio = {DBGrid1};
    // The representative is typed after "Qt.Parcelas".
    QWidget::setTabOrder(EditQtdePar, DBEditCPRRcaCod);

    // Rateio is null until this point. AtualizaTotaisRateio and the grid's key handler use it
    // without a null test, so it has to be created before either can run.
    Rateio = new TRateioTitulo(this, DsCPR, DsRateio, DBGrid1, LblRateio, LblValor,
                               Sessao.NivelMaximoCentroCusto);
    // The four lookups share this event. What tells them apart is the sender that SQLLookup
    // receives, which may be the edit or its button.
    const auto lookup = EventoLookup();
    TCriadorLookup::CreateComDataSet(DBEditParCod, {EditParDes}, bbPar, QueryCPR, lookup);
    TCriadorLookup::CreateComDataSet(DBEditContaCod, {EditContaDes}, bbConta, QueryCPR, lookup);
    TCriadorLookup::CreateComDataSet(DBEditCCCod, {EditCCDes}, bbCC, QueryCPR, lookup);
    TCriadorLookup::CreateComDataSet(DBEditCPRRcaCod, {EditCPRRCADes}, bbCPRRCA, QueryCPR, lookup);

    // A blank field becomes a formatted zero when the user leaves it. Other text is left as typed.
    Edit2->OnExit = {this, [this](QObject *) {
                         if (Edit2->Text().trimmed().isEmpty())
                             Edit2->SetText(FormatFloat(QStringLiteral("#0.00"), 0));
                     }};
    // The split sees the key first and may consume it by making it null. A consumed key must not
    // reach AvancaColunaGrid, or it would be acted on twice.
    DBGrid1->OnKeyPress = {this, [this](QObject *, QChar &key) {
                               Rateio->TeclaGrade(key);
                               if (!key.isNull())
                                   AvancaColunaGrid(DBGrid1, key);
                           }};
}

// The flags open different parts of the screen. While an existing title is edited (editando true,
// inserindo false), the split grid accepts typing but the representative and its button stay
// locked. The partner depends on definicao alone.
void TFormCPRRec::AtualizaControles(bool editando, bool inserindo, bool definicao)
{
    DBGrid1->SetReadOnly(!editando);
    DBEditCPRRcaCod->SetReadOnly(!inserindo);
    bbCPRRCA->SetEnabled(inserindo);
    DBEditParCod->SetReadOnly(!definicao);
}

TFormBuscaTitulo *TFormCPRRec::CriaBusca()
{
    return CreateForm<TFormCRecebBusca>();
}

TFrameResumoTitulos *TFormCPRRec::CriaResumo(QWidget *pagina)
{
    auto *resumo = new TFrameResumoTitulos(TiposResumoReceber, pagina);
    resumo->setObjectName(QStringLiteral("FrameFormCPRRecResumo"));
    return resumo;
}

void TFormCPRRec::FormClose(QObject *sender, TCloseAction &action)
{
    TFormTitulo::FormClose(sender, action);
    // The datasets belong to the data module and not to this form, so closing the form would not
    // close them. The test covers the case where the module does not exist.
    if (DMCPRRel) {
        DMCPRRel->dsDocQui->DataSet()->Close();
        DMCPRRel->dsDocAb->DataSet()->Close();
    }
}

void TFormCPRRec::AtualizaTotaisRateio()
{
    Rateio->AtualizaTotais();
}

// ---------------------------------------------------------------- lookups

void TFormCPRRec::SQLParceiro(QObject *, int tipo, QString &sql)
{
    // The lookup statements here share a convention: type 1 finds the description of the code in
    // :0, and type 2 lists the records whose description is like :0. Any other type leaves sql as
    // it came.
    if (tipo == 1)
        sql = QStringLiteral("select pardes from par where parcod=:0 ");
    else if (tipo == 2)
        sql = Txt("select parcod,pardes as Razão,parfan as Fantasia,parcnpjcpf as CNPJCPF from "
                  "par where pardes like :0 order by pardes");
}

void TFormCPRRec::SQLConta(QObject *, int tipo, QString &sql)
{
    // The filter offers accounts shown on this screen, not inactive ('I') and of type R or E. An
    // account with a null conta_status is left out as well, since comparing null with "<>" is not
    // true.
    SQLLookupConta(tipo,
                   QStringLiteral(" and conta_showtela_cpr = 'S' and (conta_status<>'I') and "
                                  "(conta_tipo in ('R','E'))"),
                   sql);
}

void TFormCPRRec::SQLCentroCusto(QObject *, int tipo, QString &sql)
{
    // Typed codes and the list are both tied to this level, and LigaControles gives the same one
    // to the split. The level is joined into the text as a number, since :0 already carries the
    // search text; level 3 ends as "cc_nivel = 3".
    const QString nivel = QString::number(Sessao.NivelMaximoCentroCusto);
    if (tipo == 1)
        sql = TRateioTitulo::SQLCentroCusto(Sessao.NivelMaximoCentroCusto);
    else if (tipo == 2)
        sql = QStringLiteral("select cc_id,cc_descricao,cc_codigo from centro_custo where "
                             "cc_descricao like :0 and cc_nivel = ") +
              nivel + QStringLiteral(" order by cc_descricao");
}

void TFormCPRRec::SQLRepresentante(QObject *, int tipo, QString &sql)
{
    // The names are in par, and the inner join with rca limits them to partners registered as
    // representatives. A partner's code without a row in rca therefore finds nothing.
    if (tipo == 1)
        sql = QStringLiteral("select pardes as Descricao from rca join par on rcaparcod =:0 and "
                             "rcaparcod=parcod");
    else if (tipo == 2)
        sql = Txt("select rcaparcod as Código, pardes as Descricao from rca join par on pardes "
                  "like :0 and rcaparcod=parcod order by Descricao");
}

void TFormCPRRec::SQLLookup(QObject *sender, int tipo, QString &sql)
{
    // Each lookup is recognised by its edit or its button. A sender outside these four pairs
    // leaves sql unchanged, so a new lookup needs its own branch here.
    if (sender == DBEditParCod || sender == bbPar)
        SQLParceiro(sender, tipo, sql);
    else if (sender == DBEditContaCod || sender == bbConta)
        SQLConta(sender, tipo, sql);
    else if (sender == DBEditCCCod || sender == bbCC)
        SQLCentroCusto(sender, tipo, sql);
    else if (sender == DBEditCPRRcaCod || sender == bbCPRRCA)
        SQLRepresentante(sender, tipo, sql);
}

// ---------------------------------------------------------------- delete and save

void TFormCPRRec::ExcluiTitulo(int conta, int empresa)
{
    // The refusal text comes from the settings, so a derived screen can refuse in its own words.
    // The 'BA' list and the note are fixed here and apply to such a screen too, unless it
    // overrides this method.
    ExcluiTituloDigitado(conta, empresa, {QStringLiteral("BA")}, Configuracao().RecusaExclusao,
                         QStringLiteral(" * Documento excluído pela tela Manutenção de contas"));
}

void TFormCPRRec::VerificaCamposTitulo(TDataSet &)
{
    // The dataset argument is not used, because the save works through DsCPR. The two columns
    // named are the same pair that identifies the title in SQLTitulo.
    MontaSQLGravacao(
        DsCPR, QStringLiteral("cpr"),
        VarArrayOf({Variant(QStringLiteral("cprcod")), Variant(QStringLiteral("cprempparcod"))}));
}

// Documents need both a new title and stored instalments. The loop moves the cursor of QueryCPRPg,
// because GeraDocumentoParcela reads whichever row it is on: three instalments give three
// documents, and an empty dataset gives none. The cursor is left at the end.
void TFormCPRRec::GeraDocumentos(bool inserindo, bool parcelasGravadas)
{
    // The instalments of a title being edited get no documents.
    if (inserindo && parcelasGravadas)
        for (QueryCPRPg->First(); !QueryCPRPg->Eof(); QueryCPRPg->Next())
            GeraDocumentoParcela();
}

void TFormCPRRec::GeraDocumentoParcela()
{
    TDocumentoParcela doc = DocumentoParcelaTitulo(*QueryCPR, *QueryCPRPg);
    // A title without a number passes null on to the document. Reading the field as a string would
    // turn that into empty text, which is a different value in the database.
    const Variant numero =
        QueryCPR->FieldByName(QStringLiteral("cprdocnum")).IsNull()
            ? Variant::Null()
            : Variant(QueryCPR->FieldByName(QStringLiteral("cprdocnum")).AsString());
    // These pairs extend the columns prepared by DocumentoParcelaTitulo. Number and representative
    // come from the title and repeat in its documents, while docparc comes from the instalment: a
    // title numbered "123" with three instalments gives three documents with docnum "123", told
    // apart by docparc.
    doc.Colunas << qMakePair(QStringLiteral("docnum"), numero)
                << qMakePair(QStringLiteral("docrcaparcod"),
                             QueryCPR->FieldByName(QStringLiteral("cprrcaparcod")).Value())
                << qMakePair(QStringLiteral("docparc"),
                             QueryCPRPg->FieldByName(QStringLiteral("cprpgparc")).Value());
    InsereDocumentoParcela(doc);
}

// ---------------------------------------------------------------- printout

void RegistrarProjetoContaReceber()
{
    // The name and the prefix match Projeto and PrefixoImpressao in ConfiguracaoContasReceber. A
    // change on one side has to be made on the other for the screen to find its printout.
    RegistrarProjetoTitulo(ProjetoContaReceber, QStringLiteral("RvQRec"),
                           QStringLiteral("CONTA A RECEBER"));
}
