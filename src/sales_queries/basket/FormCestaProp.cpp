/*
 * Runs the screen for basket proposals: it builds the controls in code, edits one header row with
 * its item rows in memory and writes both in a single transaction. Opening a proposal goes through
 * AbrirProposta, and the header's AfterScroll then loads observations, descriptions, items and
 * totals. A save or a status change goes through PostaProposta, whose Post fires the BeforePost
 * checks before GravaProposta applies the cached rows. The header query's edit state stands for
 * the whole proposal, and AtualizaEstado derives buttons and fields from it. The member mudanca_
 * tells the shared save path whether it is serving a plain save, an approval or a disapproval.
 */
#include "sales_queries/basket/FormCestaProp.h"

#include "sales_queries/basket/AbasConsultaCestaProp.h"

#include "core/controls/CompCtrl.h"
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
#include "core/printing/RelatorioJasper.h"
#include "core/text/Texto.h"
#include "core/text/Valores.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTransactionScope.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Colors.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/DBRadioGroup.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Label.h"
#include "platform/ui/Memo.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/ToolBar.h"
#include "sales_queries/basket/FormCestaPropBusca.h"
#include "sales_queries/basket/FormCestaPropBuscaPro.h"
#include "sales_queries/basket/FormCestaPropEtiq.h"
#include "sales_queries/basket/ServicoCestaPropCopiarProposta.h"
#include "sales_queries/basket/ServicoCestaProposta.h"
#include "shell/Login.h"
#include "shell/MenuDispatcher.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

// A QPointer turns null by itself when the form is destroyed, so code that uses the screen from
// outside has to test it first.
QPointer<TFormCestaProp> FormCestaProp;

const QString TFormCestaProp::Titulo = QStringLiteral("PROPOSTA CESTA BÁSICA [v16.04.12.01]");

namespace {

// These four texts go to cbpropacao as the record of the last operation. BeforePost chooses
// between the first two, while MudaStatus sets the approval ones before posting.
const QString AcaoInclusao = QStringLiteral("INSERT-Tela Proposta Cesta Básica");
const QString AcaoAlteracao = QStringLiteral("UPDATE-Tela Proposta Cesta Básica");
const QString AcaoAprovacao = QStringLiteral("UPDATE-APROVACAO PROPOSTA NA TELA PROPOSTA");
const QString AcaoDesaprovacao = QStringLiteral("UPDATE-DESAPROVACAO PROPOSTA NA TELA PROPOSTA");
// Shared by the check on screen in tbAlterarClick and the check on the locked row in
// GravaProposta, so the user reads the same text whichever one stops the change.
const QString MensagemAprovada =
    QStringLiteral("Proposta não pode ser alterada depois de aprovada.");

// The header's columns the update object writes (the observations are written apart).
const QStringList ColunasCabecalho = {
    QStringLiteral("cbpropcod"),        QStringLiteral("cbpropcadusuparcod"),
    QStringLiteral("cbpropcadhorario"), QStringLiteral("cbpropaltusuparcod"),
    QStringLiteral("cbpropalthorario"), QStringLiteral("cbpropacao"),
    QStringLiteral("cbpropsta"),        QStringLiteral("cbpropdes"),
    QStringLiteral("cbpropdtprog"),     QStringLiteral("cbproplpcod"),
    QStringLiteral("cbpropplpgcod"),    QStringLiteral("cbproptccod"),
    QStringLiteral("cbpropcadcli"),     QStringLiteral("cbpropcliparcod"),
    QStringLiteral("cbpropclinome"),    QStringLiteral("cbpropclicnpj"),
    QStringLiteral("cbpropcliuf"),      QStringLiteral("cbpropclimuncod"),
    QStringLiteral("cbpropecliemail"),  QStringLiteral("cbpropclifone"),
    QStringLiteral("cbpropclicontato"), QStringLiteral("cbpropcadpro"),
    QStringLiteral("cbpropcbprocod"),   QStringLiteral("cbpropvl"),
    QStringLiteral("cbproppercdesc"),   QStringLiteral("cbpropvlven")};

// Called with an empty prefix it gives the column list of an insert ("cbpropcod, cbpropsta"), and
// with ":" the matching parameter list (":cbpropcod, :cbpropsta"). Both come from the same list in
// the same order, which keeps columns and values paired.
QString ListaColunas(const QStringList &colunas, const QString &prefixo)
{
    QStringList l;
    for (const QString &c : colunas)
        l << prefixo + c;
    return l.join(QStringLiteral(", "));
}

// Gives the set clause of an update, such as "cbpropsta = :cbpropsta, cbpropdes = :cbpropdes".
// Each parameter has its column's name, so the update object can match it to the field.
QString AtribuicoesColunas(const QStringList &colunas)
{
    QStringList l;
    for (const QString &c : colunas)
        l << c + QStringLiteral(" = :") + c;
    return l.join(QStringLiteral(", "));
}

// Creates an edit bound to one field of the proposal. A width of 0 sets no limit, and the layout
// then decides how wide the edit becomes.
TDBEdit *EditCampoProposta(QWidget *pai, TDataSource *fonte, const QString &nome,
                           const QString &campo, int largura = 0)
{
    auto *e = new TDBEdit(pai);
    e->SetName(nome);
    e->SetDataSource(fonte);
    e->SetDataField(campo);
    if (largura > 0)
        e->setMaximumWidth(largura);
    return e;
}

// The read-only kind is made and named by CriaEditDescricao; the editable kind is a plain TEdit
// named here. A width of 0 leaves the edit free to stretch.
TEdit *EditProposta(QWidget *pai, const QString &nome, int largura, bool somenteLeitura)
{
    TEdit *e = somenteLeitura ? CriaEditDescricao(pai, nome) : new TEdit(pai);
    if (!somenteLeitura)
        e->SetName(nome);
    if (largura > 0)
        e->setMaximumWidth(largura);
    return e;
}

TSpeedButton *BotaoListaProposta(QWidget *pai, const QString &nome)
{
    auto *b = new TSpeedButton(pai);
    b->SetName(nome);
    b->SetCaption(QStringLiteral("..."));
    b->setMaximumWidth(28);
    return b;
}

// Fills two grid columns: the label at coluna and, at coluna + 1, one row with code, button and
// description. The description may be null, as for the state, and the label takes the code edit's
// parent so that all of them sit in the same group.
void LinhaCodigoProposta(QGridLayout *g, int linha, int coluna, const QString &rotulo,
                         QWidget *codigo, QWidget *botao, QWidget *descricao)
{
    auto *pai = codigo->parentWidget();
    g->addWidget(new TLabel(rotulo, pai), linha, coluna);
    auto *h = new QHBoxLayout;
    h->addWidget(codigo);
    h->addWidget(botao);
    if (descricao)
        h->addWidget(descricao, 1);
    g->addLayout(h, linha, coluna + 1);
}

// The state code typed for a prospective client, used inside the municipality statements only
// when it is two letters (anything else finds no municipality).
QString UFSegura(const QString &uf)
{
    // The expression is static, so it is built once and reused. Spaces are trimmed before the
    // test: " sp " gives "SP", while "S1" or "SPX" gives an empty string.
    static const QRegularExpression duasLetras(QStringLiteral("^[A-Za-z]{2}$"));
    return duasLetras.match(uf.trimmed()).hasMatch() ? uf.trimmed().toUpper() : QString();
}

} // namespace

// Builds queries, controls, lookups and handlers in that order, because each step uses what the
// earlier ones created. The handler of DsCBProp's state is connected near the end, since
// AtualizaEstado touches the buttons, memos and GroupBox2, which must all exist by then.
TFormCestaProp::TFormCestaProp(QWidget *parent) : TFormBase(parent)
{
    setObjectName(QStringLiteral("FormCestaProp"));
    SetCaption(QStringLiteral("Proposta de Cesta Básica"));
    SetKeyPreview(true);
    resize(1000, 680);

    // Header.
    QueryCBProp = new TQuery(&dbvux(), this);
    QueryCBProp->setObjectName(QStringLiteral("QueryCBProp"));
    // AbrirProposta fills the parameter. Code 0 is how the form asks for no proposal, as
    // tbExcluirClick does after a deletion.
    QueryCBProp->SQL().SetText(QStringLiteral("select * from cbprop where cbpropcod=:0"));
    // With cached updates a Post stays in memory until GravaProposta calls ApplyUpdates. Paths
    // that give up a posted change therefore have to cancel the pending updates themselves.
    QueryCBProp->SetCachedUpdates(true);
    USCBProp = new TUpdateSQL(this);
    USCBProp->setObjectName(QStringLiteral("USCBProp"));
    // The row is found by the code it had when it was read (OLD_), not by the current field value.
    // The set clause is built from ColunasCabecalho, so a new header column has to join that list
    // to be saved.
    USCBProp->ModifySQL().SetText(QStringLiteral("update cbprop set ") +
                                  AtribuicoesColunas(ColunasCabecalho) +
                                  QStringLiteral(" where cbpropcod = :OLD_cbpropcod"));
    USCBProp->InsertSQL().SetText(
        QStringLiteral("insert into cbprop (") + ListaColunas(ColunasCabecalho, QString()) +
        QStringLiteral(") values (") + ListaColunas(ColunasCabecalho, QStringLiteral(":")) +
        QStringLiteral(")"));
    USCBProp->DeleteSQL().SetText(
        QStringLiteral("delete from cbprop where cbpropcod = :OLD_cbpropcod"));
    QueryCBProp->SetUpdateObject(USCBProp);
    DsCBProp = CriaFonteCadastro(this, QStringLiteral("DsCBProp"), QueryCBProp);

    // Items.
    QueryCBPropI = new TQuery(&dbvux(), this);
    QueryCBPropI->setObjectName(QStringLiteral("QueryCBPropI"));
    // An item appears only if it has a 'P' packaging and a stock row in the session's company, as
    // these are inner joins. The available stock is counted in whole packages: with 130 in stock,
    // 5 reserved, 2 blocked and 12 per package, 123 / 12 = 10.25 is cut to 10. A weight that comes
    // out null is shown as 0.
    QueryCBPropI->SQL().SetText(QStringLiteral(
        "select cbpropicbpropcod, cbpropiprocod, prodes, cbpropivl, cbpropiqtde, "
        "cbpropipercdesc, cbpropivlven, "
        "coalesce(round(cast(cbpropiqtde*uvemult*uvepesoliq as numeric),2),0.0) as uvepesoliq, "
        "coalesce(round(cast(cbpropiqtde*uvemult*uvepesobruto as numeric),2),0.0) as "
        "uvepesobruto, "
        "trunc((estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg)/uvemult) as "
        "estqtdedisp "
        "from cbpropi join pro on cbpropiprocod=procod join uve on procod=uveprocod and "
        "uvetipo='P' join est on procod=estprocod where estempparcod=:0 and "
        "cbpropicbpropcod=:1 order by prodes"));
    QueryCBPropI->SetCachedUpdates(true);
    // The hidden fields stay out of sight but have to exist, because QueryCBPropBeforePost writes
    // the proposal's code, the discount and the sale price into each row.
    QueryCBPropI->AddField(QStringLiteral("cbpropicbpropcod"), ftInteger).SetVisible(false);
    QueryCBPropI->AddField(QStringLiteral("cbpropiprocod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QueryCBPropI->AddField(QStringLiteral("prodes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Produto"));
    QueryCBPropI->AddField(QStringLiteral("cbpropivl"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Preço"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"));
    QueryCBPropI->AddField(QStringLiteral("cbpropiqtde"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Qtde"))
        .SetDisplayFormat(QStringLiteral("#,##0"));
    QueryCBPropI->AddField(QStringLiteral("cbpropipercdesc"), ftFloat).SetVisible(false);
    QueryCBPropI->AddField(QStringLiteral("cbpropivlven"), ftFloat).SetVisible(false);
    QueryCBPropI->AddField(QStringLiteral("uvepesoliq"), ftFloat).SetVisible(false);
    QueryCBPropI->AddField(QStringLiteral("uvepesobruto"), ftFloat).SetVisible(false);
    QueryCBPropI->AddField(QStringLiteral("estqtdedisp"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Estoque"))
        .SetDisplayFormat(QStringLiteral("#,##0"));
    USCBPropI = new TUpdateSQL(this);
    USCBPropI->setObjectName(QStringLiteral("USCBPropI"));
    // Only columns of cbpropi are written. prodes and estqtdedisp come from joined tables, so the
    // values LancarItem puts in them serve the grid and the stock check and never reach the
    // database.
    USCBPropI->InsertSQL().SetText(QStringLiteral(
        "insert into cbpropi (cbpropicbpropcod, cbpropiprocod, cbpropivl, cbpropiqtde, "
        "cbpropipercdesc, cbpropivlven) values (:cbpropicbpropcod, :cbpropiprocod, :cbpropivl, "
        ":cbpropiqtde, :cbpropipercdesc, :cbpropivlven)"));
    // Product and proposal are both key and editable columns here, so the where clause uses their
    // OLD_ values to find the row that was read.
    USCBPropI->ModifySQL().SetText(QStringLiteral(
        "update cbpropi set cbpropicbpropcod = :cbpropicbpropcod, cbpropiprocod = "
        ":cbpropiprocod, cbpropivl = :cbpropivl, cbpropiqtde = :cbpropiqtde, cbpropipercdesc = "
        ":cbpropipercdesc, cbpropivlven = :cbpropivlven where cbpropicbpropcod = "
        ":OLD_cbpropicbpropcod and cbpropiprocod = :OLD_cbpropiprocod"));
    USCBPropI->DeleteSQL().SetText(
        QStringLiteral("delete from cbpropi where cbpropicbpropcod = :OLD_cbpropicbpropcod and "
                       "cbpropiprocod = :OLD_cbpropiprocod"));
    QueryCBPropI->SetUpdateObject(USCBPropI);
    DsCBPropI = new TDataSource(this);
    DsCBPropI->setObjectName(QStringLiteral("DsCBPropI"));
    DsCBPropI->SetDataSet(QueryCBPropI);

    // Toolbar and title.
    ToolBar1 = CriaBarraBotoes(this);
    const TBotoesEdicao edicao = AdicionaBotoesEdicao(ToolBar1);
    tbNovo = edicao.Novo;
    tbAlterar = edicao.Alterar;
    tbGravar = edicao.Gravar;
    tbExcluir = edicao.Excluir;
    tbBuscar = edicao.Buscar;
    tbSalvComo = AdicionaBotao(ToolBar1, QStringLiteral("tbSalvComo"), QStringLiteral("Salv.Como"),
                               QStringLiteral("Copiar proposta"), 1);
    tbImprProp = AdicionaBotao(ToolBar1, QStringLiteral("tbImprProp"), QStringLiteral("Proposta"),
                               QStringLiteral("Imprimir proposta"), 5);
    tbImprPropVl =
        AdicionaBotao(ToolBar1, QStringLiteral("tbImprPropVl"), QStringLiteral("Prop.Vl"),
                      QStringLiteral("Imprimir proposta com valores unitários"), 5);
    tbImprProd = AdicionaBotao(ToolBar1, QStringLiteral("tbImprProd"), QStringLiteral("Mapa"),
                               QStringLiteral("Imprimir mapa de produção"), 5);
    tbAprovar = AdicionaBotao(ToolBar1, QStringLiteral("tbAprovar"), QStringLiteral("Aprovar"),
                              QStringLiteral("Aprovar proposta"), 1);
    tbDesaprovar =
        AdicionaBotao(ToolBar1, QStringLiteral("tbDesaprovar"), QStringLiteral("Desaprovar"),
                      QStringLiteral("Desaprovar proposta"), 3);
    tbProduzir = AdicionaBotao(ToolBar1, QStringLiteral("tbProduzir"), QStringLiteral("Produzir"),
                               QStringLiteral("Enviar para produção"), 0);
    tbEtiqueta = AdicionaBotao(ToolBar1, QStringLiteral("tbEtiqueta"), QStringLiteral("Etiquetas"),
                               QStringLiteral("Imprimir etiquetas"), 5);
    tbSair = AdicionaBotoesSaida(ToolBar1).Sair;
    PanelTitulo = CriaPainelTitulo(this, Titulo);
    AdicionaBarraTopo(ToolBar1);
    AdicionaBarraTopo(PanelTitulo);

    auto *v = new QVBoxLayout(Cliente());
    PanelCodigo = CriaPainelCodigo(Cliente());
    v->addWidget(PanelCodigo);
    PageControl1 = new TPageControl(Cliente());
    PageControl1->SetName(QStringLiteral("PageControl1"));
    tsProposta = new TTabSheet(PageControl1);
    tsProposta->SetName(QStringLiteral("tsProposta"));
    tsProposta->SetCaption(QStringLiteral("Proposta"));
    v->addWidget(PageControl1, 1);

    // The header's fields.
    auto *vp = new QVBoxLayout(tsProposta);
    auto *grupoCab = new TGroupBox(tsProposta);
    grupoCab->SetName(QStringLiteral("GroupBox1"));
    grupoCab->SetCaption(QStringLiteral("Dados da Proposta"));
    auto *g = new QGridLayout(grupoCab);
    // A code of the proposal with its list button and description, at (linha, coluna).
    const auto lookup = [this, grupoCab, g](int linha, int coluna, const QString &rotulo,
                                            TDBEdit *&codigo, const char *nomeCodigo,
                                            const char *campo, int largura, TSpeedButton *&botao,
                                            const char *nomeBotao, TEdit *&descricao,
                                            const char *nomeDescricao) {
        // codigo, botao and descricao are references to the form's own pointers, so one call
        // creates the three controls and stores them in their members.
        codigo = EditCampoProposta(grupoCab, DsCBProp, QLatin1String(nomeCodigo),
                                   QLatin1String(campo), largura);
        botao = BotaoListaProposta(grupoCab, QLatin1String(nomeBotao));
        descricao = EditProposta(grupoCab, QLatin1String(nomeDescricao), 0, true);
        LinhaCodigoProposta(g, linha, coluna, rotulo, codigo, botao, descricao);
    };
    // A text of the proposal of at most `tamanho` characters, at (linha, coluna) over
    // `colunas` columns.
    const auto texto = [this, grupoCab, g](int linha, int coluna, const QString &rotulo,
                                           const char *nome, const char *campo, int largura,
                                           int tamanho, int colunas) {
        g->addWidget(new TLabel(rotulo, grupoCab), linha, coluna);
        TDBEdit *e = EditCampoProposta(grupoCab, DsCBProp, QLatin1String(nome),
                                       QLatin1String(campo), largura);
        e->SetMaxLength(tamanho);
        g->addWidget(e, linha, coluna + 1, 1, colunas);
        return e;
    };
    g->addWidget(new TLabel(QStringLiteral("Descrição"), grupoCab), 0, 0);
    DBEditDes = EditCampoProposta(grupoCab, DsCBProp, QStringLiteral("DBEditDes"),
                                  QStringLiteral("cbpropdes"));
    DBEditDes->SetCharCase(ecUpperCase);
    DBEditDes->SetMaxLength(80);
    g->addWidget(DBEditDes, 0, 1, 1, 3);
    g->addWidget(new TLabel(QStringLiteral("Programado P/"), grupoCab), 0, 4);
    DBEditDtProg = EditCampoProposta(grupoCab, DsCBProp, QStringLiteral("DBEditDtProg"),
                                     QStringLiteral("cbpropdtprog"), 100);
    g->addWidget(DBEditDtProg, 0, 5);

    lookup(1, 0, QStringLiteral("Livro de Preço"), DBEditLPCod, "DBEditLPCod", "cbproplpcod", 70,
           bbLP, "bbLP", EditLPDes, "EditLPDes");
    lookup(1, 2, QStringLiteral("Plano Pgto"), DBEditPlPgCod, "DBEditPlPgCod", "cbpropplpgcod", 70,
           bbPlPg, "bbPlPg", EditPlPgDes, "EditPlPgDes");
    lookup(1, 4, QStringLiteral("Cobrança"), DBEditTCCod, "DBEditTCCod", "cbproptccod", 70, bbTC,
           "bbTC", EditTCDes, "EditTCDes");

    DBCheckBoxCadCli = new TDBCheckBox(grupoCab);
    DBCheckBoxCadCli->SetName(QStringLiteral("DBCheckBoxCadCli"));
    DBCheckBoxCadCli->SetCaption(QStringLiteral("Proposta realizada para um cliente carteira"));
    // The values run against the field's apparent sense: checked stores "N" and unchecked "S".
    // ConfereCabecalho depends on this, asking for a client code on "N" and for the typed client
    // data on "S".
    DBCheckBoxCadCli->SetValueChecked(QStringLiteral("N"));
    DBCheckBoxCadCli->SetValueUnchecked(QStringLiteral("S"));
    DBCheckBoxCadCli->SetDataSource(DsCBProp);
    DBCheckBoxCadCli->SetDataField(QStringLiteral("cbpropcadcli"));
    g->addWidget(DBCheckBoxCadCli, 2, 0, 1, 2);
    lookup(2, 2, QStringLiteral("Cliente"), DBEditCliCod, "DBEditCliCod", "cbpropcliparcod", 70,
           bbCli, "bbCli", EditCliDes, "EditCliDes");

    DBEditCliNome = texto(3, 0, QStringLiteral("Nome"), "DBEditCliNome", "cbpropclinome", 0, 80, 3);
    DBEditCliCnpj =
        texto(3, 4, QStringLiteral("CNPJ"), "DBEditCliCnpj", "cbpropclicnpj", 160, 18, 1);
    DBEditUFCod = EditCampoProposta(grupoCab, DsCBProp, QStringLiteral("DBEditUFCod"),
                                    QStringLiteral("cbpropcliuf"), 40);
    DBEditUFCod->SetCharCase(ecUpperCase);
    DBEditUFCod->SetMaxLength(2);
    bbUF = BotaoListaProposta(grupoCab, QStringLiteral("bbUF"));
    EditUFDes = EditProposta(grupoCab, QStringLiteral("EditUFDes"), 0, true);
    // The state's description would only repeat its two letters, so the edit stays hidden. It
    // still exists because the lookup and the query in QueryCBPropAfterScroll both fill it.
    EditUFDes->SetVisible(false);
    LinhaCodigoProposta(g, 4, 0, QStringLiteral("UF"), DBEditUFCod, bbUF, nullptr);
    lookup(4, 2, QStringLiteral("Município"), DBEditMunCod, "DBEditMunCod", "cbpropclimuncod", 80,
           bbMun, "bbMun", EditMunDes, "EditMunDes");
    DBEditCliEmail =
        texto(5, 0, QStringLiteral("E-mail"), "DBEditCliEmail", "cbpropecliemail", 0, 80, 3);
    DBEditCliFone =
        texto(4, 4, QStringLiteral("Fone"), "DBEditCliFone", "cbpropclifone", 160, 15, 1);
    DBEditCliContato =
        texto(5, 4, QStringLiteral("Contato"), "DBEditCliContato", "cbpropclicontato", 220, 80, 1);

    DBRadioGroupCadPro = new TDBRadioGroup(grupoCab);
    DBRadioGroupCadPro->SetName(QStringLiteral("DBRadioGroupCadPro"));
    DBRadioGroupCadPro->SetCaption(QStringLiteral("Aprovação"));
    DBRadioGroupCadPro->Items().Add(
        QStringLiteral("Considerar itens da proposta para CADASTRAR nova cesta."));
    // Items and Values are matched by position, so each caption must be followed by its stored
    // value: "C" for the first choice and "A" for the second.
    DBRadioGroupCadPro->Values().Add(QStringLiteral("C"));
    DBRadioGroupCadPro->Items().Add(
        QStringLiteral("Considerar itens da proposta para ATUALIZAR composição da cesta "
                       "referência."));
    DBRadioGroupCadPro->Values().Add(QStringLiteral("A"));
    DBRadioGroupCadPro->SetDataSource(DsCBProp);
    DBRadioGroupCadPro->SetDataField(QStringLiteral("cbpropcadpro"));
    g->addWidget(DBRadioGroupCadPro, 6, 0, 2, 4);
    DBRadioGroupSta = new TDBRadioGroup(grupoCab);
    DBRadioGroupSta->SetName(QStringLiteral("DBRadioGroupSta"));
    DBRadioGroupSta->SetCaption(QStringLiteral("Status"));
    DBRadioGroupSta->Items().Add(QStringLiteral("Pendente"));
    DBRadioGroupSta->Values().Add(QStringLiteral("P"));
    DBRadioGroupSta->Items().Add(QStringLiteral("Aprovada"));
    DBRadioGroupSta->Values().Add(QStringLiteral("A"));
    DBRadioGroupSta->SetColumns(2);
    DBRadioGroupSta->SetDataSource(DsCBProp);
    DBRadioGroupSta->SetDataField(QStringLiteral("cbpropsta"));
    // The status is for display only. It changes through the approve and disapprove buttons, whose
    // path also checks production orders and registers the basket.
    DBRadioGroupSta->SetEnabled(false);
    g->addWidget(DBRadioGroupSta, 6, 4, 1, 2);
    lookup(7, 4, QStringLiteral("Cesta Referência"), DBEditCBCod, "DBEditCBCod", "cbpropcbprocod",
           80, bbCB, "bbCB", EditCBDes, "EditCBDes");
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);
    vp->addWidget(grupoCab);

    // Items, totals and the price table; the observations.
    PageControl2 = new TPageControl(tsProposta);
    PageControl2->SetName(QStringLiteral("PageControl2"));
    tsItens = new TTabSheet(PageControl2);
    tsItens->SetName(QStringLiteral("tsItens"));
    tsItens->SetCaption(QStringLiteral("Itens da Proposta"));
    tsObservacoes = new TTabSheet(PageControl2);
    tsObservacoes->SetName(QStringLiteral("tsObservacoes"));
    tsObservacoes->SetCaption(QStringLiteral("Observações"));
    vp->addWidget(PageControl2, 1);

    auto *hi = new QHBoxLayout(tsItens);
    auto *vi = new QVBoxLayout;
    GroupBox2 = new TGroupBox(tsItens);
    GroupBox2->SetName(QStringLiteral("GroupBox2"));
    GroupBox2->SetCaption(QStringLiteral("Itens da Cesta Básica"));
    auto *gi = new QGridLayout(GroupBox2);
    gi->addWidget(new TLabel(QStringLiteral("Produto"), GroupBox2), 0, 0);
    auto *hp = new QHBoxLayout;
    EditProCod = EditProposta(GroupBox2, QStringLiteral("EditProCod"), 90, false);
    bbPro = BotaoListaProposta(GroupBox2, QStringLiteral("bbPro"));
    EditProDes = EditProposta(GroupBox2, QStringLiteral("EditProDes"), 0, true);
    hp->addWidget(EditProCod);
    hp->addWidget(bbPro);
    hp->addWidget(EditProDes, 1);
    gi->addLayout(hp, 1, 0);
    gi->addWidget(new TLabel(QStringLiteral("Preço"), GroupBox2), 0, 1);
    // The price is read-only because it comes from the product search or from the stored item;
    // LancarItem reads it back from this text.
    EditValor = EditProposta(GroupBox2, QStringLiteral("EditValor"), 100, true);
    gi->addWidget(EditValor, 1, 1);
    gi->addWidget(new TLabel(QStringLiteral("Qtde"), GroupBox2), 0, 2);
    EditQt = EditProposta(GroupBox2, QStringLiteral("EditQt"), 80, false);
    gi->addWidget(EditQt, 1, 2);
    // This hidden edit carries the available stock from the product lookup to LancarItem, which
    // stores it in the new row for the later stock warning.
    EditEstQtdeDisp = EditProposta(GroupBox2, QStringLiteral("EditEstQtdeDisp"), 0, true);
    EditEstQtdeDisp->SetVisible(false);
    gi->setColumnStretch(0, 1);
    vi->addWidget(GroupBox2);
    DBGridCP = new TDBGrid(tsItens);
    DBGridCP->SetName(QStringLiteral("DBGridCP"));
    DBGridCP->SetDataSource(DsCBPropI);
    DBGridCP->SetReadOnly(true);
    for (const auto &[campo, titulo, largura] :
         std::initializer_list<std::tuple<const char *, const char *, int>>{
             {"cbpropiprocod", "Código", 70},
             {"prodes", "Produto", 330},
             {"estqtdedisp", "Estoque", 70},
             {"cbpropivl", "Preço", 80},
             {"cbpropiqtde", "Qtde", 60}})
        AdicionaColuna(DBGridCP, campo, QString::fromUtf8(titulo))->SetWidth(largura);
    vi->addWidget(DBGridCP, 1);
    auto *rodape = new QHBoxLayout;
    auto *legendaEstoque = new TLabel(QStringLiteral("Sem estoque"), tsItens);
    legendaEstoque->SetName(QStringLiteral("LabelSemEstoque"));
    // The same two colours are used by the grid's cell drawing below, so a change to the legend
    // has to be made there too.
    legendaEstoque->Font().SetColor(TColor(0x0080FF));
    auto *legendaPreco = new TLabel(QStringLiteral("Sem Preço"), tsItens);
    legendaPreco->SetName(QStringLiteral("LabelSemPreco"));
    legendaPreco->Font().SetColor(TColor(0xFF8000));
    rodape->addWidget(legendaEstoque);
    rodape->addWidget(legendaPreco);
    rodape->addStretch(1);
    rodape->addWidget(new TLabel(QStringLiteral("Núm.Itens"), tsItens));
    EditNumItens = EditProposta(tsItens, QStringLiteral("EditNumItens"), 70, true);
    rodape->addWidget(EditNumItens);
    rodape->addWidget(new TLabel(QStringLiteral("Valor"), tsItens));
    DBEdit5 = EditCampoProposta(tsItens, DsCBProp, QStringLiteral("DBEdit5"),
                                QStringLiteral("cbpropvl"), 100);
    DBEdit5->SetReadOnly(true);
    rodape->addWidget(DBEdit5);
    rodape->addWidget(new TLabel(QStringLiteral("% Desc."), tsItens));
    DBEdit7 = EditCampoProposta(tsItens, DsCBProp, QStringLiteral("DBEdit7"),
                                QStringLiteral("cbproppercdesc"), 80);
    rodape->addWidget(DBEdit7);
    rodape->addWidget(new TLabel(QStringLiteral("Valor Venda"), tsItens));
    DBEdit6 = EditCampoProposta(tsItens, DsCBProp, QStringLiteral("DBEdit6"),
                                QStringLiteral("cbpropvlven"), 100);
    rodape->addWidget(DBEdit6);
    vi->addLayout(rodape);
    hi->addLayout(vi, 1);

    auto *grupoTabela = new TGroupBox(tsItens);
    grupoTabela->SetName(QStringLiteral("GroupBoxTabela"));
    grupoTabela->SetCaption(QStringLiteral("Tabela de Preço"));
    auto *gt = new QGridLayout(grupoTabela);
    gt->addWidget(new TLabel(QStringLiteral("Preço"), grupoTabela), 0, 1);
    gt->addWidget(new TLabel(QStringLiteral("% Com."), grupoTabela), 0, 2);
    gt->addWidget(new TLabel(QStringLiteral("Comissão"), grupoTabela), 0, 3);
    // Each entry holds the addresses of two form pointers, which the loop fills while it builds
    // the row. The percentages are plain labels and must agree with the rates in
    // CalcularTotaisProposta: "2,75" here is 0.0275 there. The edits get an empty name now and
    // their real names after the memos are built.
    int linha = 1;
    for (auto [preco, comissao, nivel, percentual] :
         std::initializer_list<std::tuple<TEdit **, TEdit **, const char *, const char *>>{
             {&EditVlMais3, &EditVlComMais3, "+3%", "2,75"},
             {&EditVlMais2, &EditVlComMais2, "+2%", "2,50"},
             {&EditVlMais1, &EditVlComMais1, "+1%", "2,25"},
             {&EditVl0, &EditVlCom0, "0%", "2,00"},
             {&EditVlMenos1, &EditVlComMenos1, "-1%", "1,50"},
             {&EditVlMenos2, &EditVlComMenos2, "-2%", "1,00"},
             {&EditVlMenos3, &EditVlComMenos3, "-3%", "0,50"}}) {
        gt->addWidget(new TLabel(QString::fromLatin1(nivel), grupoTabela), linha, 0);
        *preco = EditProposta(grupoTabela, QString(), 90, true);
        *comissao = EditProposta(grupoTabela, QString(), 90, true);
        gt->addWidget(*preco, linha, 1);
        gt->addWidget(new TLabel(QString::fromLatin1(percentual), grupoTabela), linha, 2);
        gt->addWidget(*comissao, linha, 3);
        ++linha;
    }
    gt->setRowStretch(linha, 1);
    hi->addWidget(grupoTabela);

    auto *vo = new QVBoxLayout(tsObservacoes);
    // The memos are not bound to the data source. CarregarObservacoes fills them and
    // GravarObservacoes writes them, which is why AtualizaEstado has to switch their read-only
    // state by hand.
    for (auto [memo, nome, rotulo] :
         std::initializer_list<std::tuple<TMemo **, const char *, const char *>>{
             {&MemoObs, "MemoObs", "Observação para o cliente"},
             {&MemoObsSep, "MemoObsSep", "Observação para a separação"},
             {&MemoObsNF, "MemoObsNF", "Observação para a nota fiscal"}}) {
        vo->addWidget(new TLabel(QString::fromUtf8(rotulo), tsObservacoes));
        *memo = new TMemo(tsObservacoes);
        (*memo)->SetName(QString::fromLatin1(nome));
        vo->addWidget(*memo, 1);
    }

    // Names of the price table's edits.
    const QList<std::pair<TEdit *, const char *>> nomesTabela{
        {EditVlMais3, "EditVlMais3"},         {EditVlMais2, "EditVlMais2"},
        {EditVlMais1, "EditVlMais1"},         {EditVl0, "EditVl0"},
        {EditVlMenos1, "EditVlMenos1"},       {EditVlMenos2, "EditVlMenos2"},
        {EditVlMenos3, "EditVlMenos3"},       {EditVlComMais3, "EditVlComMais3"},
        {EditVlComMais2, "EditVlComMais2"},   {EditVlComMais1, "EditVlComMais1"},
        {EditVlCom0, "EditVlCom0"},           {EditVlComMenos1, "EditVlComMenos1"},
        {EditVlComMenos2, "EditVlComMenos2"}, {EditVlComMenos3, "EditVlComMenos3"}};
    for (const auto &[edit, nome] : nomesTabela)
        edit->SetName(QString::fromLatin1(nome));

    // Lookups of the header.
    auto sql = [this](QObject *s, int tipo, QString &texto) { MontarSQLPesquisa(s, tipo, texto); };
    // Each lookup joins a code edit, its description and its button. The statements come from
    // MontarSQLPesquisa, which tells the fields apart by the control it receives, so a new lookup
    // also needs a branch there.
    for (auto [codigo, descricao, botao] :
         std::initializer_list<std::tuple<TDBEdit *, TEdit *, TSpeedButton *>>{
             {DBEditLPCod, EditLPDes, bbLP},
             {DBEditPlPgCod, EditPlPgDes, bbPlPg},
             {DBEditTCCod, EditTCDes, bbTC},
             {DBEditCliCod, EditCliDes, bbCli},
             {DBEditMunCod, EditMunDes, bbMun}})
        TCriadorLookup::Create(codigo, {descricao}, botao, sql);
    // The code here is made of letters, so the filter that admits numbers only is turned off for
    // this lookup.
    TCriadorLookup::Create(DBEditUFCod, {EditUFDes}, bbUF, sql)->SetFiltrarNumeros(false);
    TCriadorLookup *cesta = TCriadorLookup::Create(DBEditCBCod, {EditCBDes}, bbCB, sql);
    // The municipality's list needs a state first.
    const TNotifyEvent listaMun = bbMun->OnClick;
    // The click that the lookup installed was saved in listaMun just before and is called from
    // inside the new one. The order matters: saving it after this assignment would make the
    // handler call itself.
    bbMun->OnClick = {
        this, [this, listaMun](QObject *s) {
            // The same test guards the statement itself, so a state that is not two letters is
            // reported here instead of opening a list that can find nothing.
            if (UFSegura(QueryCBProp->FieldByName(QStringLiteral("cbpropcliuf")).AsString())
                    .isEmpty()) {
                MostraMensagem(QStringLiteral("Informe a UF!"), MENS_INFORMACAO);
                if (DBEditUFCod->CanFocus())
                    DBEditUFCod->SetFocus();
                return;
            }
            if (listaMun)
                listaMun(s);
        }};
    // The reference basket: the same requirements as the product search, then its items.
    bbCB->OnClick = {
        this, [this, cesta](QObject *) {
            // The prices of the basket's items depend on book, collection type and plan, so these
            // must be filled before the basket is chosen.
            if (!Editando() || !ExigeLivroCobrancaPlano())
                return;
            // The code before the choice is kept so that picking the same basket again does not
            // replace the items.
            const int antes =
                QueryCBProp->FieldByName(QStringLiteral("cbpropcbprocod")).AsInteger();
            if (!cesta->Executar(bbCB))
                return;
            // Moves the chosen code from the edit to the field before the comparison. If the user
            // then refuses to drop the existing items, CarregarItensCestaReferencia returns false
            // and the totals are left as they were.
            RegistraDigitado(QueryCBProp);
            if (QueryCBProp->FieldByName(QStringLiteral("cbpropcbprocod")).AsInteger() != antes &&
                CarregarItensCestaReferencia())
                CalcularTotaisProposta();
        }};

    bbPro->OnClick = {this, [this](QObject *) { BuscarProduto(); }};
    // Keeps the text found on entry so that the exit handler can tell whether the code was
    // changed. Without it, just passing through the field would look the product up and ask about
    // it again.
    EditProCod->OnEnter = {this, [this](QObject *s) {
                               DestacaControle(s);
                               EditProCod->setProperty("codigoEntrada", EditProCod->Text());
                           }};
    // Runs only when the code differs from the one kept on entry. LeProdutoDigitado has to come
    // first, as it fills the price and stock and returns false when the product cannot be used,
    // which skips the question about an existing item.
    EditProCod->OnExit = {this, [this](QObject *s) {
                              RestauraCorControle(s);
                              if (Editando() &&
                                  EditProCod->Text() !=
                                      EditProCod->property("codigoEntrada").toString() &&
                                  LeProdutoDigitado())
                                  TratarItemNoPedido();
                          }};
    EditProCod->OnKeyPress = {this, [](QObject *, QChar &key) { FiltraTeclaNumerica(key); }};
    // Enter is consumed by clearing the key, and the item is entered and the totals redone in that
    // order. LancarItem does not recalculate, so the total would miss the new row if the second
    // call were dropped. Other keys go through the numeric filter.
    EditQt->OnKeyPress = {this, [this](QObject *, QChar &key) {
                              if (key == QChar(u'\r')) {
                                  key = QChar();
                                  LancarItem();
                                  CalcularTotaisProposta();
                                  return;
                              }
                              FiltraTeclaNumerica(key);
                          }};
    // Leaving the whole group drops a half-typed item, so an entry counts only once Enter has been
    // pressed in the quantity.
    GroupBox2->OnExit = {this, [this](QObject *) { LimpaEntradaItem(); }};
    DBGridCP->OnDblClick = {this, &TFormCestaProp::DBGridCPDblClick};
    // A row with less than one whole package available gets the first colour. A price of exactly
    // zero gets the second, which is set later and so wins when both apply. A null price is left
    // out of the second test and keeps the colour it had.
    DBGridCP->OnDrawColumnCell = {
        this, [this](QObject *, const QRect &r, int col, TColumn *c, TGridDrawState estado) {
            TCanvas &canvas = DBGridCP->Canvas();
            canvas.Brush().SetColor(clInfoBk);
            if (QueryCBPropI->FieldByName(QStringLiteral("estqtdedisp")).AsFloat() < 1)
                canvas.Font().SetColor(TColor(0x0080FF));
            const TField &preco = QueryCBPropI->FieldByName(QStringLiteral("cbpropivl"));
            if (!preco.IsNull() && preco.AsFloat() == 0)
                canvas.Font().SetColor(TColor(0xFF8000));
            DBGridCP->DefaultDrawColumnCell(r, col, c, estado);
        }};
    DBEdit6->OnExit = {this, &TFormCestaProp::DBEdit6Exit};
    DBEdit7->OnExit = {this, &TFormCestaProp::DBEdit7Exit};

    tbNovo->OnClick = {this, &TFormCestaProp::tbNovoClick};
    tbAlterar->OnClick = {this, &TFormCestaProp::tbAlterarClick};
    tbGravar->OnClick = {this, &TFormCestaProp::tbGravarClick};
    tbExcluir->OnClick = {this, &TFormCestaProp::tbExcluirClick};
    tbBuscar->OnClick = {this, &TFormCestaProp::tbBuscarClick};
    tbSalvComo->OnClick = {this, &TFormCestaProp::tbSalvComoClick};
    tbImprProp->OnClick = {this, &TFormCestaProp::tbImprPropClick};
    tbImprPropVl->OnClick = {this, &TFormCestaProp::tbImprPropVlClick};
    tbImprProd->OnClick = {this, &TFormCestaProp::tbImprProdClick};
    tbAprovar->OnClick = {this, &TFormCestaProp::tbAprovarClick};
    tbDesaprovar->OnClick = {this, &TFormCestaProp::tbDesaprovarClick};
    tbProduzir->OnClick = {this, &TFormCestaProp::tbProduzirClick};
    tbEtiqueta->OnClick = {this, &TFormCestaProp::tbEtiquetaClick};
    tbSair->OnClick = {this, [this](QObject *) { Close(); }};

    QueryCBProp->AfterScroll = {this, [this](TDataSet &) { QueryCBPropAfterScroll(); }};
    QueryCBProp->OnNewRecord = {this, [this](TDataSet &) { QueryCBPropNewRecord(); }};
    QueryCBProp->BeforePost = {this, [this](TDataSet &) { QueryCBPropBeforePost(); }};
    // Cancelling restores only the header's fields. The memos, the descriptions and the items
    // changed meanwhile are not part of that row, so the AfterScroll routine is run to load them
    // again.
    QueryCBProp->AfterCancel = {this, [this](TDataSet &) {
                                    QueryCBPropAfterScroll();
                                    AtualizaEstado();
                                }};
    // Ties a new row to the header. In a new proposal that code is still 0, and
    // QueryCBPropBeforePost replaces it in each row once the real one is drawn.
    QueryCBPropI->OnNewRecord = {
        this, [this](TDataSet &d) {
            d.FieldByName(QStringLiteral("cbpropicbpropcod"))
                .SetValue(QueryCBProp->FieldByName(QStringLiteral("cbpropcod")).Value());
            d.FieldByName(QStringLiteral("cbpropipercdesc")).SetAsFloat(0);
        }};
    DsCBProp->OnStateChange = {this, [this](QObject *) { AtualizaEstado(); }};

    // Fills the three flags that AtualizaEstado passes on to the toolbar.
    LePrivilegiosTela(PodeIncluir, PodeAlterar, PodeExcluir);
    Consultas = new TAbasConsultaCestaProp(this);
}

TFormCestaProp::~TFormCestaProp() = default;

void TFormCestaProp::FormShow(QObject *sender)
{
    TFormBase::FormShow(sender);
    IniciaFormulario(this, DsCBProp);
    Consultas->IniciaFiltros();
    PageControl1->SetActivePage(tsProposta);
    PageControl2->SetActivePage(tsItens);
    // Sets the buttons for the initial state, which no change of the data source may have
    // announced yet.
    AtualizaEstado();
}

void TFormCestaProp::FormClose(QObject *sender, TCloseAction &action)
{
    FechaFormularioDataSet(this, QueryCBProp);
    QueryCBPropI->Close();
    TFormBase::FormClose(sender, action);
}

void TFormCestaProp::FormKeyPress(QObject *sender, QChar &key)
{
    // Enter in the quantity posts the item instead of moving on.
    if (ActiveControl() == EditQt)
        return;
    TFormBase::FormKeyPress(sender, key);
}

void TFormCestaProp::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    // The base handler is passed as a callback instead of being called here, so the shared key
    // routine decides if and when it runs.
    TrataTeclasCadastro(DsCBProp, key, 0, nullptr, this,
                        [&] { TFormBase::FormKeyDown(sender, key, shift); });
}

// The items have an edit state of their own, but they are posted one by one while the header stays
// in edit. The header alone therefore answers for the proposal.
bool TFormCestaProp::Editando() const
{
    return QueryCBProp->Active() && QueryCBProp->EmEdicao();
}

// Requires a code above 0, so a new record whose code has not been drawn yet does not count as a
// proposal that can be printed, approved or deleted.
bool TFormCestaProp::TemProposta() const
{
    return QueryCBProp->Active() && !QueryCBProp->IsEmpty() && CodigoProposta() > 0;
}

// Returns 0 when the query is closed and for a new record, and callers take 0 as no proposal.
int TFormCestaProp::CodigoProposta() const
{
    return QueryCBProp->Active() ? QueryCBProp->FieldByName(QStringLiteral("cbpropcod")).AsInteger()
                                 : 0;
}

// An empty result while the query is closed equals neither "P" nor "A", so the approve, disapprove
// and produce buttons all stay off.
QString TFormCestaProp::StatusProposta() const
{
    return QueryCBProp->Active() ? QueryCBProp->FieldByName(QStringLiteral("cbpropsta")).AsString()
                                 : QString();
}

// An order blocks disapproval unless its status is 'EX'. The database is asked on each call, which
// lets GravaProposta repeat the question inside its transaction.
bool TFormCestaProp::TemOrdemProducaoViva() const
{
    return ExisteRegistroSQL(
        QStringLiteral("select opcbpropcod from op where opcbpropcod=:0 and opsta <> 'EX' "),
        CodigoProposta());
}

// Also used to show a proposal again after a save, so that values calculated in the database
// appear. It closes the query, so callers holding cached changes commit or cancel them first.
void TFormCestaProp::AbrirProposta(int codigo)
{
    QueryCBProp->Close();
    QueryCBProp->Params()[0].SetAsInteger(codigo);
    QueryCBProp->Open(); // its AfterScroll loads the rest
    Consultas->FechaHistorico();
    AtualizaEstado();
}

// Gives two statements for each field: kind 1 finds the description of a typed code and the other
// kind fills the list. The edit and its button lead to the same branch, and an unknown control
// gets an empty text. The conditions of both kinds must stay in step, or a typed code could be
// accepted that the list does not offer.
void TFormCestaProp::MontarSQLPesquisa(QObject *controle, int tipo, QString &sql) const
{
    sql.clear();
    if (controle == DBEditLPCod || controle == bbLP) {
        sql = tipo == 1 ? QStringLiteral("select lpdes from lp where lpcod=:0")
                        : QStringLiteral("select lpcod as Código, cast(lpdes as varchar(100)) as "
                                         "Descrição from lp where lpdes like :0 order by lpdes ");
    } else if (controle == DBEditPlPgCod || controle == bbPlPg) {
        // Only plans marked 'S' in plpgdisp are found, both by code and in the list.
        sql = tipo == 1
                  ? QStringLiteral("select plpgdes from plpg where plpgdisp='S' and plpgcod=:0")
                  : QStringLiteral("select plpgcod as Código, cast(plpgdes as varchar(100)) as "
                                   "Descrição from plpg where plpgdisp='S' and plpgdes like :0 "
                                   "order by plpgdes ");
    } else if (controle == DBEditTCCod || controle == bbTC) {
        sql = tipo == 1 ? QStringLiteral("select tcdes from tc where tccom='S' and tccod=:0")
                        : QStringLiteral("select tccod as Código, cast(tcdes as varchar(100)) as "
                                         "Descrição from tc where tccom='S' and tcdes like :0 "
                                         "order by tcdes ");
    } else if (controle == DBEditCliCod || controle == bbCli) {
        // The join with cli leaves out partners that are not clients, and parsit='A' applies to
        // both kinds. The municipality is a left join so that a client without one still appears.
        // The list uses ilike, which ignores upper and lower case.
        sql = tipo == 1
                  ? QStringLiteral("select pardes from par join cli on parcod=cliparcod where "
                                   "parsit='A' and parcod=:0")
                  : QStringLiteral(
                        "select parcod as Código, pardes as Descrição,parcnpjcpf as "
                        "CNPJCPF,parfan as Fantasia,mundes as Municipio,cliruaent as "
                        "Logradouro,clibaient as Bairro,clibloq from par join cli on "
                        "parcod=cliparcod left join mun on muncod=parmuncod where parsit='A' "
                        "and pardes ilike :0 order by pardes ");
    } else if (controle == DBEditUFCod || controle == bbUF) {
        // The state has no other name here, so the same two letters serve as code and description.
        sql = tipo == 1 ? QStringLiteral("select ufsigla from uf where ufsigla like :0")
                        : QStringLiteral("select ufsigla as Código, cast(ufsigla as varchar(100)) "
                                         "as Descrição from uf where ufsigla like :0 order by "
                                         "ufsigla ");
    } else if (controle == DBEditMunCod || controle == bbMun) {
        // The state is the proposal's own, two letters or none (never other text).
        const QString uf =
            QuotedStr(UFSegura(QueryCBProp->FieldByName(QStringLiteral("cbpropcliuf")).AsString()));
        // This function hands back only text, with no way to pass a second value, so the state is
        // written into the statement as a quoted literal. Both kinds carry it, which also keeps a
        // typed municipality code within the chosen state.
        sql = tipo == 1 ? QStringLiteral("select mundes from mun where munufsigla=") + uf +
                              QStringLiteral(" and muncod=:0")
                        : QStringLiteral("select muncod as Código, mundes as Descrição, "
                                         "munufsigla as UF from mun where munufsigla=") +
                              uf + QStringLiteral(" and mundes ilike :0 order by mundes ");
    } else if (controle == DBEditCBCod || controle == bbCB) {
        // Shared by both statements, so they accept the same baskets: application 'CB', a 'P'
        // packaging and not out of line. Stock rows are not limited to one company, so a product
        // present in several would repeat, and the list's distinct folds those rows. The search
        // text is compared with the first 20 characters of the name.
        const QString juncoes =
            QStringLiteral("from est join app on estappcod=appcod and appsigla='CB' join pro on "
                           "estprocod=procod join marcas on promarcascod=marcascod join uve on "
                           "procod=uveprocod and uvetipo='P' where estforalinha<>'S' ");
        sql = tipo == 1
                  ? QStringLiteral("select prodes ") + juncoes + QStringLiteral("and procod = :0")
                  : QStringLiteral("select distinct procod as Código, cast(prodes as "
                                   "varchar(100)) as Descrição, uvedes as Embalagem, uveun "
                                   "as Un, uvemult as Mult ") +
                        juncoes +
                        QStringLiteral("and cast(prodes as varchar(20)) like :0 order by "
                                       "Descrição");
    }
}

// The shared routine sets the common buttons by permission first, and the rules of this form
// follow. Call it after anything that affects the buttons without changing the header's state,
// such as sending a proposal to production.
void TFormCestaProp::AtualizaEstado()
{
    AtualizaBotoesToolbarPermissoes(DsCBProp, this, PodeIncluir, PodeExcluir, PodeAlterar);
    const bool editando = Editando();
    GroupBox2->SetEnabled(editando);
    for (TSpeedButton *b : {bbCB, bbLP, bbTC, bbPlPg, bbPro, bbCli, bbUF, bbMun})
        b->SetEnabled(editando);
    for (TMemo *m : {MemoObs, MemoObsSep, MemoObsNF})
        m->SetReadOnly(!editando);
    // Printing, copying and status changes work on the stored proposal, so they are off while it
    // is being edited and when none is open.
    const bool consultando = !editando && TemProposta();
    const QString status = StatusProposta();
    for (TToolButton *b : {tbImprProp, tbImprPropVl, tbImprProd, tbSalvComo})
        b->SetEnabled(consultando);
    // A pending proposal can only be approved, and an approved one can only be disapproved or
    // produced. An existing order does not switch these buttons off; their click handlers look for
    // it.
    tbAprovar->SetEnabled(consultando && status == QLatin1String("P"));
    tbDesaprovar->SetEnabled(consultando && status == QLatin1String("A"));
    tbProduzir->SetEnabled(consultando && status == QLatin1String("A"));
    // The order is looked up in the database only when a proposal is being viewed, because the
    // first condition cuts the test short.
    tbEtiqueta->SetEnabled(consultando && TemOrdemProducaoViva());
}

// The one list that links each memo to its column and to the text last loaded. It gives out
// pointers to the members, so a caller can update the loaded copy through it, and a new
// observation needs an entry here.
std::vector<std::tuple<TMemo *, QString *, const char *>> TFormCestaProp::Observacoes()
{
    return {{MemoObs, &obsCarregada_, "cbpropobs"},
            {MemoObsSep, &obsSepCarregada_, "cbpropobssep"},
            {MemoObsNF, &obsNFCarregada_, "cbpropobsnf"}};
}

// Remembers each loaded text beside the memo so that GravarObservacoes can tell what changed. The
// column name joined to the statement comes from the fixed list in Observacoes.
void TFormCestaProp::CarregarObservacoes()
{
    const int codigo = CodigoProposta();
    for (auto [memo, carregada, coluna] : Observacoes()) {
        const QString nome = QString::fromLatin1(coluna);
        // A null column, as in a new record, clears both the memo and the remembered text and
        // needs no query. Clearing only the memo would make the old text look like a change.
        if (!QueryCBProp->Active() || QueryCBProp->FieldByName(nome).IsNull()) {
            memo->Clear();
            carregada->clear();
            continue;
        }
        *carregada = RetornaValorSQL(QStringLiteral("select ") + nome +
                                         QStringLiteral(" from cbprop where cbpropcod = :0"),
                                     codigo)
                         .AsString();
        memo->SetText(*carregada);
    }
}

// Writes only the memos that differ from what was loaded. It must run after the header is applied,
// since in a new proposal the row to update does not exist before that. The remembered texts are
// not touched here: GravaProposta renews them after the commit, so a failed save still sees the
// differences.
void TFormCestaProp::GravarObservacoes()
{
    const int codigo = CodigoProposta();
    for (auto [memo, carregada, coluna] : Observacoes())
        if (memo->Text() != *carregada)
            ExecutaSQL(QStringLiteral("update cbprop set ") + QString::fromLatin1(coluna) +
                           QStringLiteral(" = :0 where cbpropcod = :1 "),
                       VarArrayOf({Variant(memo->Text()), Variant(codigo)}));
}

// Brings all that hangs from the header row in line with it, whether the row was opened, newly
// inserted or restored by a cancel. It reloads the items from the database, so item changes not
// yet saved are lost when it runs.
void TFormCestaProp::QueryCBPropAfterScroll()
{
    CarregarObservacoes();
    MostraCodigoPainel(this, QueryCBProp);
    const int codigo = CodigoProposta();
    // The order of this list follows the columns of the select below: book, collection type, plan,
    // client, basket, state, municipality. Changing one without the other would put descriptions
    // in the wrong edits.
    const QList<QWidget *> descricoes{EditLPDes, EditTCDes, EditPlPgDes, EditCliDes,
                                      EditCBDes, EditUFDes, EditMunDes};
    if (codigo == 0) {
        for (QWidget *w : descricoes)
            static_cast<TEdit *>(w)->SetText(QString());
    } else {
        CarregaControlesSQL(
            QStringLiteral(
                "select (select lpdes from lp where lpcod = cbproplpcod), (select tcdes from tc "
                "where tccod = cbproptccod), (select plpgdes from plpg where plpgcod = "
                "cbpropplpgcod), (select pardes from par where parcod = cbpropcliparcod), "
                "(select prodes from pro where procod = cbpropcbprocod), (select ufsigla from "
                "uf where ufsigla = cbpropcliuf), (select mundes from mun where muncod = "
                "cbpropclimuncod) from cbprop where cbpropcod = :0"),
            codigo, descricoes);
    }
    // A parameter takes effect only when the query is opened, hence the close first. With code 0
    // the list comes back empty, which is how a new proposal starts without items.
    QueryCBPropI->Close();
    QueryCBPropI->Params()[0].SetAsInteger(Sessao.CodigoEmpresa);
    QueryCBPropI->Params()[1].SetAsInteger(codigo);
    QueryCBPropI->Open();
    CalcularTotaisProposta();
}

// Code 0 means that no number has been drawn; BeforePost draws it, so a proposal given up before
// then uses none. The defaults also decide what the save will demand: "N" in cbpropcadcli needs a
// client and "A" in cbpropcadpro needs a reference basket.
void TFormCestaProp::QueryCBPropNewRecord()
{
    auto campo = [this](const char *nome) -> TField & {
        return QueryCBProp->FieldByName(QString::fromLatin1(nome));
    };
    campo("cbpropcod").SetAsInteger(0);
    campo("cbpropsta").SetAsString(QStringLiteral("P"));
    campo("cbpropcadcli").SetAsString(QStringLiteral("N"));
    campo("cbpropcadpro").SetAsString(QStringLiteral("A"));
    campo("cbpropvl").SetAsFloat(0);
    campo("cbproppercdesc").SetAsFloat(0);
    campo("cbpropvlven").SetAsFloat(0);
    // Takes the day from the server, not the workstation, and sets the time to midnight.
    campo("cbpropdtprog").SetAsDateTime(QDateTime(DataHoraServidor().date(), QTime()));
    FocaCampoCodigo(&campo("cbpropdes"));
}

// Sums the items, works out the sale value and refreshes the price table. For 3 at 12.35 and 2 at
// 8.99 the sum is 37.05 + 17.98 = 55.03. With a 5% discount the sale value is 0.95 x 55.03 =
// 52.2785, rounded to 52.28. The +3% line then shows 52.28 x 1.03 and its commission 52.28 x
// 0.0275.
void TFormCestaProp::CalcularTotaisProposta()
{
    double soma = 0;
    int itens = 0;
    if (QueryCBPropI->Active()) {
        // The loop moves the items' cursor, so the bound controls are frozen and the current row
        // is remembered in order to return to it.
        QueryCBPropI->DisableControls();
        const int atual = QueryCBPropI->RecNo();
        for (QueryCBPropI->First(); !QueryCBPropI->Eof(); QueryCBPropI->Next()) {
            const double q =
                std::round(QueryCBPropI->FieldByName(QStringLiteral("cbpropiqtde")).AsFloat());
            const double p = QueryCBPropI->FieldByName(QStringLiteral("cbpropivl")).AsFloat();
            // Rounding each product and each partial sum to cents keeps small binary errors from
            // building up over many items.
            soma = RoundTo(RoundTo(soma, -2) + RoundTo(q * p, -2), -2);
            ++itens;
        }
        // The remembered position is used only if it is still a valid row; it is not when the list
        // is empty.
        if (atual > 0 && atual <= QueryCBPropI->RecordCount())
            QueryCBPropI->SetRecNo(atual);
        QueryCBPropI->EnableControls();
    }
    EditNumItens->SetText(FormatFloat(QStringLiteral("#,##0"), itens));
    // The fields can be written only while the header is in edit. When a proposal is just being
    // viewed, the stored totals stay as they are and only the item count and the price table are
    // refreshed.
    if (Editando()) {
        QueryCBProp->FieldByName(QStringLiteral("cbpropvl")).SetAsFloat(soma);
        const double desconto =
            QueryCBProp->FieldByName(QStringLiteral("cbproppercdesc")).AsFloat();
        // The factor keeps four decimals, so a discount of 7.5% gives 0.9250 and not 0.93.
        QueryCBProp->FieldByName(QStringLiteral("cbpropvlven"))
            .SetAsFloat(RoundTo(RoundTo(1 - desconto / 100, -4) * RoundTo(soma, -2), -2));
    }
    const double v = QueryCBProp->Active()
                         ? QueryCBProp->FieldByName(QStringLiteral("cbpropvlven")).AsFloat()
                         : 0;
    // Each line is worked out from the sale value after the discount, not from the sum of the
    // items. The rates are the ones shown as labels beside the edits.
    for (auto [preco, comissao, fator, taxa] :
         std::initializer_list<std::tuple<TEdit *, TEdit *, double, double>>{
             {EditVlMais3, EditVlComMais3, 1.03, 0.0275},
             {EditVlMais2, EditVlComMais2, 1.02, 0.025},
             {EditVlMais1, EditVlComMais1, 1.01, 0.0225},
             {EditVl0, EditVlCom0, 1.0, 0.02},
             {EditVlMenos1, EditVlComMenos1, 0.99, 0.015},
             {EditVlMenos2, EditVlComMenos2, 0.98, 0.01},
             {EditVlMenos3, EditVlComMenos3, 0.97, 0.005}}) {
        preco->SetText(FormataValor(v * fator));
        comissao->SetText(FormataValor(v * taxa));
    }
}

// The percentage leads here: it sets the sale value, so 7.5% on 200.00 gives 185.00. The highlight
// is removed before the edit test because the field can also be visited while only viewing.
void TFormCestaProp::DBEdit7Exit(QObject *sender)
{
    RestauraCorControle(sender);
    if (!Editando())
        return;
    // The typed text has to reach the field before it is read, or the calculation would use the
    // previous percentage.
    RegistraDigitado(QueryCBProp);
    const double desconto = QueryCBProp->FieldByName(QStringLiteral("cbproppercdesc")).AsFloat();
    const double valor = QueryCBProp->FieldByName(QStringLiteral("cbpropvl")).AsFloat();
    QueryCBProp->FieldByName(QStringLiteral("cbpropvlven"))
        .SetAsFloat(RoundTo(RoundTo(1 - desconto / 100, -4) * RoundTo(valor, -2), -2));
    CalcularTotaisProposta();
}

// The reverse of DBEdit7Exit: the typed sale value sets the discount, so 185.00 on 200.00 gives (1
// - 0.925) x 100 = 7.5%. CalcularTotaisProposta then derives the sale value again from that
// percentage.
void TFormCestaProp::DBEdit6Exit(QObject *sender)
{
    RestauraCorControle(sender);
    if (!Editando())
        return;
    RegistraDigitado(QueryCBProp);
    const double valor = QueryCBProp->FieldByName(QStringLiteral("cbpropvl")).AsFloat();
    // Without a total there is nothing to compare the sale value with, and the division would be
    // by zero, so the percentage is left alone.
    if (valor > 0) {
        const double venda = QueryCBProp->FieldByName(QStringLiteral("cbpropvlven")).AsFloat();
        QueryCBProp->FieldByName(QStringLiteral("cbproppercdesc"))
            .SetAsFloat(RoundTo((1 - venda / valor) * 100, -4));
    }
    CalcularTotaisProposta();
}

// Clears the hidden stock edit as well, so that one product's stock cannot be stored with the next
// one entered.
void TFormCestaProp::LimpaEntradaItem()
{
    for (TEdit *e : {EditProCod, EditProDes, EditValor, EditQt, EditEstQtdeDisp})
        e->SetText(QString());
}

// Stops at the first missing field, so the user sees one message at a time. What was typed is
// taken into the fields first, and AsInteger reads a null code as 0, so empty and zero are refused
// alike.
bool TFormCestaProp::ExigeLivroCobrancaPlano()
{
    RegistraDigitado(QueryCBProp);
    for (const auto &[campo, texto] : std::initializer_list<std::pair<const char *, const char *>>{
             {"cbproplpcod", "Informe o Livro de Preço."},
             {"cbproptccod", "Informe a Cobrança."},
             {"cbpropplpgcod", "Informe o Plano de Pagamento."}})
        if (QueryCBProp->FieldByName(QString::fromLatin1(campo)).AsInteger() == 0) {
            MostraMensagem(QString::fromUtf8(texto), MENS_INFORMACAO);
            return false;
        }
    return true;
}

// Opens the search with the proposal's pricing terms and copies the chosen product to the entry
// fields. If the product is already in the proposal, TratarItemNoPedido takes over and may replace
// or clear what was copied.
void TFormCestaProp::BuscarProduto()
{
    if (!ExigeLivroCobrancaPlano())
        return;
    if (!Editando())
        return;
    auto *busca = CreateForm<TFormCestaPropBuscaPro>();
    auto codigo = [this](const char *nome) {
        return QueryCBProp->FieldByName(QString::fromLatin1(nome)).AsInteger();
    };
    // The four codes go by position: price book, client, plan and collection type.
    // LeProdutoDigitado passes them in the same order, so both ways price a product on the same
    // terms.
    busca->Proposta = {codigo("cbproplpcod"), codigo("cbpropcliparcod"), codigo("cbpropplpgcod"),
                       codigo("cbproptccod")};
    busca->ShowModal();
    if (busca->Selecionado) {
        TQuery &pro = *busca->QueryLoc;
        EditProCod->SetText(pro.FieldByName(QStringLiteral("procod")).AsString());
        EditProDes->SetText(pro.FieldByName(QStringLiteral("prodes")).AsString());
        EditValor->SetText(FormataValor(pro.FieldByName(QStringLiteral("vlven")).AsFloat()));
        EditEstQtdeDisp->SetText(pro.FieldByName(QStringLiteral("estdisp")).AsString());
        TratarItemNoPedido();
        if (EditQt->CanFocus())
            EditQt->SetFocus();
    }
    // The chosen row lives in the dialog's own query, so the dialog is released only after its
    // fields have been copied.
    busca->Release();
}

// Returns false when the product cannot be used, having shown the reason and cleared the code. An
// empty code counts as success: the caller then goes on to TratarItemNoPedido, which does nothing
// with it.
bool TFormCestaProp::LeProdutoDigitado()
{
    const QString codigo = EditProCod->Text().trimmed();
    // Cleared before the lookup so that a failure does not leave the earlier product's name and
    // price beside the new code.
    for (TEdit *e : {EditProDes, EditValor, EditEstQtdeDisp})
        e->SetText(QString());
    if (codigo.isEmpty())
        return true;
    // Priced as the search prices: the same book, plan and collection type first.
    TProdutoPropostaCesta produto;
    if (!ExigeLivroCobrancaPlano()) {
        EditProCod->SetText(QString());
        return false;
    }
    auto cod = [this](const char *nome) {
        return QueryCBProp->FieldByName(QString::fromLatin1(nome)).AsInteger();
    };
    if (!ProdutoPropostaPorCodigo(
            codigo.toInt(),
            {cod("cbproplpcod"), cod("cbpropcliparcod"), cod("cbpropplpgcod"), cod("cbproptccod")},
            produto)) {
        MostraMensagem(QStringLiteral("Produto não encontrado."), MENS_ADVERTENCIA);
        EditProCod->SetText(QString());
        if (EditProCod->CanFocus())
            EditProCod->SetFocus();
        return false;
    }
    EditProDes->SetText(produto.Descricao);
    EditValor->SetText(FormataValor(produto.Preco));
    EditEstQtdeDisp->SetText(produto.Disponivel);
    return true;
}

// Does nothing unless the product is already among the items. If it is, the user chooses to alter
// the row, to delete it or, with any other answer, to drop the entry. Locate also moves the cursor
// to that row, and the branches below depend on this.
void TFormCestaProp::TratarItemNoPedido()
{
    const QString codigo = EditProCod->Text().trimmed();
    if (codigo.isEmpty() ||
        !QueryCBPropI->Locate(QStringLiteral("cbpropiprocod"), Variant(codigo.toInt())))
        return;
    const QString resposta = PerguntaRegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        // Altering starts from the stored row, so its saved price and quantity replace those just
        // looked up.
        EditProCod->SetText(QueryCBPropI->FieldByName(QStringLiteral("cbpropiprocod")).AsString());
        EditProDes->SetText(QueryCBPropI->FieldByName(QStringLiteral("prodes")).AsString());
        EditValor->SetText(
            FormataValor(QueryCBPropI->FieldByName(QStringLiteral("cbpropivl")).AsFloat()));
        EditEstQtdeDisp->SetText(
            QueryCBPropI->FieldByName(QStringLiteral("estqtdedisp")).AsString());
        EditQt->SetText(FloatToStr(
            std::round(QueryCBPropI->FieldByName(QStringLiteral("cbpropiqtde")).AsFloat())));
        // Marks the code as already handled, so that leaving the code field does not ask the same
        // question again.
        EditProCod->setProperty("codigoEntrada", EditProCod->Text());
        if (EditQt->CanFocus())
            EditQt->SetFocus();
        return;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        // Removes the row from the cache only. The database row goes when the proposal is saved,
        // and a cancel brings it back.
        QueryCBPropI->Delete();
        LimpaEntradaItem();
        CalcularTotaisProposta();
        return;
    }
    LimpaEntradaItem();
}

// The quantity is tested after rounding, as it will be stored: 0.4 becomes 0 and is refused, while
// 0.5 becomes 1 and passes. Text that is not a number counts as 0.
bool TFormCestaProp::ValidarItem()
{
    if (EditProCod->Text().trimmed().toInt() == 0) {
        MostraMensagem(QStringLiteral("Informe o produto"), MENS_ADVERTENCIA);
        if (EditProCod->CanFocus())
            EditProCod->SetFocus();
        return false;
    }
    if (std::round(StrToFloatDef(EditQt->Text().trimmed(), 0)) == 0) {
        MostraMensagem(QStringLiteral("Informe a Qtde que compoe o produto"), MENS_ADVERTENCIA);
        if (EditQt->CanFocus())
            EditQt->SetFocus();
        return false;
    }
    return true;
}

// Enters the typed item in the cache; the caller redoes the totals. The product decides the row:
// one already present is edited and its quantity replaced, not added to, so entering 5 over a
// stored 3 leaves 5.
void TFormCestaProp::LancarItem()
{
    if (!Editando() || !ValidarItem())
        return;
    const int produto = EditProCod->Text().trimmed().toInt();
    if (QueryCBPropI->Locate(QStringLiteral("cbpropiprocod"), Variant(produto)))
        QueryCBPropI->Edit();
    else
        QueryCBPropI->Append();
    auto item = [this](const char *nome) -> TField & {
        return QueryCBPropI->FieldByName(QString::fromLatin1(nome));
    };
    item("cbpropicbpropcod")
        .SetValue(QueryCBProp->FieldByName(QStringLiteral("cbpropcod")).Value());
    item("cbpropiprocod").SetAsInteger(produto);
    item("cbpropivl").SetAsFloat(ExtraiValor(EditValor->Text()));
    item("cbpropiqtde").SetAsFloat(std::round(StrToFloatDef(EditQt->Text().trimmed(), 0)));
    // Name and stock are copied because the new row was not read by the joined query. The grid
    // shows them, and tbGravarClick uses them for its messages and its stock check.
    item("prodes").SetAsString(EditProDes->Text());
    item("estqtdedisp").SetAsFloat(StrToFloatDef(EditEstQtdeDisp->Text().trimmed(), 0));
    QueryCBPropI->Post();
    LimpaEntradaItem();
    if (EditProCod->CanFocus())
        EditProCod->SetFocus();
}

// The double click takes the row's product through the same question as a typed repeat, so the
// user can alter or delete it from the grid. GroupBox2 is enabled only while editing, which makes
// it a fitting test here.
void TFormCestaProp::DBGridCPDblClick(QObject *)
{
    if (!GroupBox2->Enabled() || !QueryCBPropI->Active() || QueryCBPropI->IsEmpty())
        return;
    EditProCod->SetText(QueryCBPropI->FieldByName(QStringLiteral("cbpropiprocod")).AsString());
    EditValor->SetText(
        FormataValor(QueryCBPropI->FieldByName(QStringLiteral("cbpropivl")).AsFloat()));
    EditQt->SetText(
        FloatToStr(std::round(QueryCBPropI->FieldByName(QStringLiteral("cbpropiqtde")).AsFloat())));
    TratarItemNoPedido();
}

// Replaces typing the items one by one: it copies the reference basket's composition into the
// proposal, priced on the proposal's own terms. It returns false when no basket is given or the
// user keeps the current items. The totals are left to the caller.
bool TFormCestaProp::CarregarItensCestaReferencia()
{
    const int cesta = QueryCBProp->FieldByName(QStringLiteral("cbpropcbprocod")).AsInteger();
    if (cesta == 0) {
        MostraMensagem(QStringLiteral("Informe a Cesta"), MENS_ADVERTENCIA);
        if (DBEditCBCod->CanFocus())
            DBEditCBCod->SetFocus();
        return false;
    }
    if (QueryCBPropI->Active() && !QueryCBPropI->IsEmpty()) {
        if (MostraMensagem(QStringLiteral("Proposta já contem itens, deseja continuar e "
                                          "desconsiderar os itens lançados?"),
                           MENS_CONFIRMACAO) != mrYes)
            return false;
        QueryCBPropI->Close();
        QueryCBPropI->Params()[0].SetAsInteger(Sessao.CodigoEmpresa);
        QueryCBPropI->Params()[1].SetAsInteger(CodigoProposta());
        QueryCBPropI->Open();
    }
    auto inteiro = [this](const char *nome) {
        return QueryCBProp->FieldByName(QString::fromLatin1(nome)).AsInteger();
    };
    // Every value bound: the price function gets 0 for a proposal without a client.
    TQuery cesta_itens(&dbvux());
    // The price function is a left join, so an item without a price still comes in, with a null
    // one, and tbGravarClick refuses it later by name. The packaging must be a 'P' one marked for
    // sale, and the stock is cut to whole packages as in the item query.
    cesta_itens.SQL().SetText(QStringLiteral(
        "select cbicbprocod, cbiitemprocod, cbiqtde, round(fprvlven,2) as vlven, prodes, "
        "trunc((estqtde-estqtderes-estqtdebloq-estqtdepend-estqtdediverg)/uvemult) as "
        "estqtdedisp from cbi join pro on cbiitemprocod=procod join est on procod=estprocod "
        "and estempparcod=:0 join uve on cbiitemprocod=uveprocod and uvedispven='S' and "
        "uvetipo='P' left join f_preco(:1, :2, :3, :4, :5) on cbiitemprocod=fprprocod and "
        "uvecod=fprembcod where cbicbprocod=:6 order by prodes"));
    // Parameters are numbered in the order they appear.
    cesta_itens.Params()[0].SetAsInteger(Sessao.CodigoEmpresa);
    cesta_itens.Params()[1].SetAsInteger(inteiro("cbproplpcod"));
    // The price also depends on the employee linked to the user, so two users may get different
    // prices for the same basket.
    cesta_itens.Params()[2].SetValue(RetornaFuncionarioUsuario());
    cesta_itens.Params()[3].SetAsInteger(inteiro("cbpropcliparcod"));
    cesta_itens.Params()[4].SetAsInteger(inteiro("cbpropplpgcod"));
    cesta_itens.Params()[5].SetAsInteger(inteiro("cbproptccod"));
    cesta_itens.Params()[6].SetAsInteger(cesta);
    cesta_itens.Open();
    const Variant proposta = QueryCBProp->FieldByName(QStringLiteral("cbpropcod")).Value();
    // Freezes the grid so that it does not redraw for each row appended; EnableControls after the
    // loop shows the finished list.
    QueryCBPropI->DisableControls();
    for (; !cesta_itens.Eof(); cesta_itens.Next()) {
        QueryCBPropI->Append();
        auto item = [this](const char *nome) -> TField & {
            return QueryCBPropI->FieldByName(QString::fromLatin1(nome));
        };
        item("cbpropicbpropcod").SetValue(proposta);
        item("cbpropiprocod")
            .SetValue(cesta_itens.FieldByName(QStringLiteral("cbiitemprocod")).Value());
        item("cbpropivl").SetValue(cesta_itens.FieldByName(QStringLiteral("vlven")).Value());
        item("cbpropiqtde").SetValue(cesta_itens.FieldByName(QStringLiteral("cbiqtde")).Value());
        item("prodes").SetValue(cesta_itens.FieldByName(QStringLiteral("prodes")).Value());
        item("estqtdedisp")
            .SetValue(cesta_itens.FieldByName(QStringLiteral("estqtdedisp")).Value());
        QueryCBPropI->Post();
    }
    QueryCBPropI->First();
    QueryCBPropI->EnableControls();
    return true;
}

// Shows the first missing field, moves the focus to it and calls Abort. The exception stops the
// Post from inside BeforePost, and PostaProposta catches it, so the header stays in edit with what
// was typed.
void TFormCestaProp::ConfereCabecalho()
{
    auto campo = [this](const char *nome) -> TField & {
        return QueryCBProp->FieldByName(QString::fromLatin1(nome));
    };
    auto falta = [&](const char *nome, const char *texto, QWidget *controle) {
        // A field holding only spaces counts as missing, the same as a null one.
        if (!campo(nome).IsNull() && !campo(nome).AsString().trimmed().isEmpty())
            return;
        MostraMensagem(QString::fromUtf8(texto), MENS_ADVERTENCIA);
        // A control that is disabled or on a hidden page cannot take the focus, so the message
        // alone is shown then.
        if (controle && controle->isEnabled() && controle->isVisible())
            controle->setFocus();
        Abort();
    };
    falta("cbpropdes", "Informe a descrição da proposta!", DBEditDes);
    // The client is known either by code ("N") or by the typed details ("S"), and only the
    // matching set is required.
    if (campo("cbpropcadcli").AsString() == QLatin1String("N"))
        falta("cbpropcliparcod", "Para cliente carteira é necessário informá-lo!", DBEditCliCod);
    if (campo("cbpropcadcli").AsString() == QLatin1String("S")) {
        falta("cbpropclinome", "Informe o nome do cliente!", DBEditCliNome);
        falta("cbpropclicnpj", "Informe o CNPJ do cliente!", DBEditCliCnpj);
        falta("cbpropecliemail", "Informe o email do cliente!", DBEditCliEmail);
        falta("cbpropcliuf", "Informe a UF do cliente!", DBEditUFCod);
        falta("cbpropclimuncod", "Informe o Município do cliente!", DBEditMunCod);
        falta("cbpropclifone", "Informe o Fone do cliente!", DBEditCliFone);
        falta("cbpropclicontato", "Informe o Contato do cliente!", DBEditCliContato);
    }
    if (campo("cbpropcadpro").AsString() == QLatin1String("A"))
        falta("cbpropcbprocod", "Informe a cesta de referência!", DBEditCBCod);
}

// Last step before the rows are cached: it checks the header, stamps who and when, draws the code
// and passes the code and the discount on to the items. Approvals and disapprovals come through
// here too, so the checks apply to them as well.
void TFormCestaProp::QueryCBPropBeforePost()
{
    auto campo = [this](const char *nome) -> TField & {
        return QueryCBProp->FieldByName(QString::fromLatin1(nome));
    };
    // The checks come first, so a refused proposal draws no number and leaves the items untouched.
    ConfereCabecalho();
    const QDateTime agora = RetornaValorSQL(QStringLiteral("select now()")).AsDateTime();
    const bool inserindo = QueryCBProp->State() == dsInsert;
    if (inserindo) {
        campo("cbpropcadusuparcod").SetValue(RetornaFuncionarioUsuario());
        campo("cbpropcadhorario").SetAsDateTime(agora);
        campo("cbpropacao").SetAsString(AcaoInclusao);
        // A new proposal is always stored as pending, whatever the field held, for example in a
        // copied one.
        campo("cbpropsta").SetAsString(QStringLiteral("P"));
        // A save retried after a failure keeps the code it drew.
        if (campo("cbpropcod").AsInteger() <= 0)
            campo("cbpropcod")
                .SetValue(
                    RetornaValorSQL(QStringLiteral("select nextval ('cbprop_cbpropcod_seq')")));
    } else {
        campo("cbpropaltusuparcod").SetValue(RetornaFuncionarioUsuario());
        campo("cbpropalthorario").SetAsDateTime(agora);
        // The status changes keep their own action text (see the README).
        if (mudanca_ == TMudancaStatus::Nenhuma)
            campo("cbpropacao").SetAsString(AcaoAlteracao);
    }
    const double desconto = campo("cbproppercdesc").AsFloat();
    const Variant codigo = campo("cbpropcod").Value();
    QueryCBPropI->DisableControls();
    // Goes through all the items because the discount belongs to the header but is stored in each
    // row, as is the proposal's code. Rows the user did not touch are rewritten for that reason.
    for (QueryCBPropI->First(); !QueryCBPropI->Eof(); QueryCBPropI->Next()) {
        QueryCBPropI->Edit();
        auto item = [this](const char *nome) -> TField & {
            return QueryCBPropI->FieldByName(QString::fromLatin1(nome));
        };
        item("cbpropicbpropcod").SetValue(codigo);
        item("cbpropipercdesc").SetAsFloat(desconto);
        item("cbpropivlven")
            .SetAsFloat(RoundTo(
                RoundTo(1 - desconto / 100, -2) * RoundTo(item("cbpropivl").AsFloat(), -2), -2));
        QueryCBPropI->Post();
    }
    QueryCBPropI->First();
    QueryCBPropI->EnableControls();
}

// Expects the header already posted to the cache. It throws on any refusal or failure, leaving the
// cached changes in place so that PostaProposta can return to editing.
void TFormCestaProp::GravaProposta()
{
    const int codigo = CodigoProposta();
    {
        // Header, items, observations and the rounding settlement: all written or none, under
        // the proposal's row lock (an approved proposal is not altered by a late save).
        TTransactionScope transacao(dbvux(), TTransactionScope::tmNew);
        // A new proposal has no stored row to lock or check.
        if (QueryCBProp->UpdateStatus() != usInserted) {
            // The status is read from the database and not from the screen, since another user may
            // have approved or deleted the proposal meanwhile. The lock lasts until the
            // transaction ends, so the answer holds for the writes below.
            const std::optional<Variant> guardado = RetornaLinhaSQL(
                QStringLiteral("select cbpropsta from cbprop where cbpropcod = :0 for update"),
                codigo);
            if (!guardado)
                throw Exception(QStringLiteral("Proposta excluída por outro usuário."));
            // An approved proposal refuses a plain save and a second approval alike; only a
            // disapproval may write to it.
            if (mudanca_ != TMudancaStatus::Desaprovacao &&
                VarToStr(*guardado) == QLatin1String("A"))
                throw Exception(MensagemAprovada);
            // The same question was asked before the confirmation, but an order may have been
            // created since then.
            if (mudanca_ == TMudancaStatus::Desaprovacao && TemOrdemProducaoViva())
                throw Exception(QStringLiteral("Proposta já enviada para produção!"));
        }
        // The order matters: the header row must exist before its items and observations are
        // written, and the settlement afterwards reads the values just stored.
        QueryCBProp->ApplyUpdates();
        QueryCBPropI->ApplyUpdates();
        GravarObservacoes();
        // Adds the difference between header and items to the item with the highest unit price.
        // For 3 at 11.73 and 2 at 8.54 the items give 52.27 against 52.28 in the header. The
        // missing 0.01 is divided by the quantity, so the first item's unit price rises by 0.01 /
        // 3.
        ExecutaSQL(
            QStringLiteral(
                "update cbpropi set cbpropivlven=cbpropivlven+((vlvencab-vlvenitem)/cast("
                "cbpropiqtde as numeric)) from ( select cbpropicbpropcod as b_cbpropicbpropcod,"
                "cbpropiprocod as b_cbpropiprocod,cbpropivlven as b_cbpropivlven,cbpropiqtde as "
                "b_cbpropiqtde, (select cbpropvlven from cbprop where cbpropcod=cbpropicbpropcod) "
                "as vlvencab, (select sum(cbpropivlven*cbpropiqtde) from cbpropi c where "
                "c.cbpropicbpropcod=b.cbpropicbpropcod) as vlvenitem from cbpropi b where "
                "cbpropicbpropcod=:0 order by cbpropivlven desc limit 1 ) as a where "
                "cbpropiprocod=b_cbpropiprocod and cbpropicbpropcod=b_cbpropicbpropcod"),
            codigo);
        // An approval writes its basket (a new one or the reference's composition) with it.
        if (mudanca_ == TMudancaStatus::Aprovacao)
            TServicoCestaProposta::RegistrarCesta(codigo, Sessao.CodigoEmpresa, {});
        // An exception above leaves the block before this line, and then nothing is kept,
        // including the basket that an approval registers.
        transacao.Commit();
    }
    // The caches are cleared only once the database has committed. Done earlier, a failed commit
    // would leave nothing to save again.
    QueryCBProp->CommitUpdates();
    QueryCBPropI->CommitUpdates();
    // What is on screen is now what is stored, so it becomes the base for the next comparison.
    obsCarregada_ = MemoObs->Text();
    obsSepCarregada_ = MemoObsSep->Text();
    obsNFCarregada_ = MemoObsNF->Text();
    // Reads the proposal again so that the unit prices adjusted by the settlement are the ones
    // shown.
    AbrirProposta(codigo);
}

// The single way to save: post to the cache, then write. It returns true only when all has been
// committed. On false the user has already seen the reason, so callers need not show one.
bool TFormCestaProp::PostaProposta(TMudancaStatus mudanca)
{
    mudanca_ = mudanca;
    // Puts mudanca_ back to Nenhuma on every way out, including an exception. If it stayed set,
    // the next plain save would be taken for a status change and skip its own action text.
    struct Restaura
    {
        TMudancaStatus &m;
        ~Restaura() { m = TMudancaStatus::Nenhuma; }
    } restaura{mudanca_};
    // An abort here comes from a check that has shown its own message, so nothing more is said.
    try {
        QueryCBProp->Post();
    } catch (const EAbort &) {
        return false;
    }
    try {
        GravaProposta();
    } catch (const Exception &e) {
        // Nothing was written: the header goes back to edit with what was typed.
        VoltaEdicaoAposFalha(QueryCBProp);
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return false;
    }
    return true;
}

void TFormCestaProp::tbNovoClick(QObject *)
{
    if (Editando())
        return;
    // Inserting makes AfterScroll close and reopen the item query, so item changes left pending
    // are cancelled first.
    if (QueryCBPropI->UpdatesPending())
        QueryCBPropI->CancelUpdates();
    QueryCBProp->Insert(); // defaults, and the items emptied by its AfterScroll
    PageControl1->SetActivePage(tsProposta);
}

// The status tested is the one on screen, to warn before any typing is done. GravaProposta tests
// the stored one again when the change is saved.
void TFormCestaProp::tbAlterarClick(QObject *)
{
    if (!TemProposta() || Editando())
        return;
    if (StatusProposta() == QLatin1String("A")) {
        MostraMensagem(MensagemAprovada, MENS_INFORMACAO);
        return;
    }
    QueryCBProp->Edit();
}

// Checks the items as a whole before saving: too little stock only needs a confirmation, but a
// missing price stops the save. Each kind gathers its products into one message. A return at any
// of these points leaves the proposal in edit.
void TFormCestaProp::tbGravarClick(QObject *)
{
    if (!Editando())
        return;
    if (!QueryCBPropI->Active() || QueryCBPropI->IsEmpty()) {
        MostraMensagem(QStringLiteral("Proposta não possui itens!"), MENS_ADVERTENCIA);
        return;
    }
    // Moving the focus makes the field being typed run its exit handler, which matters for the
    // discount and the sale value because each recalculates the other there. RegistraDigitado then
    // covers the case in which the description itself had the focus.
    if (DBEditDes->CanFocus())
        DBEditDes->SetFocus();
    RegistraDigitado(QueryCBProp);
    QString estoque, preco;
    QueryCBPropI->DisableControls();
    for (QueryCBPropI->First(); !QueryCBPropI->Eof(); QueryCBPropI->Next()) {
        const QString produto = QueryCBPropI->FieldByName(QStringLiteral("prodes")).AsString();
        // Both sides are in packages, so 10 available against a quantity of 12 puts the product in
        // the warning.
        if (std::round(QueryCBPropI->FieldByName(QStringLiteral("estqtdedisp")).AsFloat()) <
            std::round(QueryCBPropI->FieldByName(QStringLiteral("cbpropiqtde")).AsFloat()))
            estoque += QStringLiteral("** Produto ") + produto +
                       QStringLiteral(" com estoque insuficiente.\r\n");
        // Written as "not above zero" so that a null price, read as 0, is caught together with a
        // zero or negative one.
        if (!(QueryCBPropI->FieldByName(QStringLiteral("cbpropivl")).AsFloat() > 0))
            preco += QStringLiteral("** Produto ") + produto +
                     QStringLiteral(" sem preço de venda.\r\n");
    }
    QueryCBPropI->First();
    QueryCBPropI->EnableControls();
    if (!estoque.isEmpty() &&
        MostraMensagem(QStringLiteral("Crítica: \r\n") + estoque +
                           QStringLiteral("\r\nDeseja continuar mesmo assim?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    if (!preco.isEmpty()) {
        MostraMensagem(QStringLiteral("Crítica: \r\n") + preco +
                           QStringLiteral("\r\nNão é possível continuar! Retire o item da "
                                          "proposta ou precifique-o."),
                       MENS_ADVERTENCIA);
        return;
    }
    if (PostaProposta(TMudancaStatus::Nenhuma))
        MostraMensagem(QStringLiteral("Proposta gravada com sucesso!"), MENS_INFORMACAO);
}

// Works directly on the database and not through the cached queries, so the screen is reset
// afterwards by opening code 0.
void TFormCestaProp::tbExcluirClick(QObject *)
{
    if (!TemProposta() || Editando())
        return;
    if (StatusProposta() == QLatin1String("A")) {
        MostraMensagem(QStringLiteral("Proposta já foi aprovada e não pode ser excluída."),
                       MENS_INFORMACAO);
        return;
    }
    if (MostraMensagem(QStringLiteral("Confirmar exclusão?"), MENS_EXCLUSAO) != mrYes)
        return;
    const int codigo = CodigoProposta();
    try {
        // Items and header together, and only while the proposal is still pending.
        TTransactionScope transacao(dbvux(), TTransactionScope::tmNew);
        // Locks the row and reads its stored status, so an approval made by another user after the
        // question was shown still prevents the deletion.
        const Variant guardado = RetornaValorSQL(
            QStringLiteral("select cbpropsta from cbprop where cbpropcod = :0 for update"), codigo);
        if (guardado.AsString() == QLatin1String("A"))
            throw Exception(QStringLiteral("Proposta já foi aprovada e não pode ser excluída."));
        // The items go first because they refer to the header.
        ExecutaSQL(QStringLiteral("delete from cbpropi where cbpropicbpropcod=:0"), codigo);
        ExecutaSQL(QStringLiteral("delete from cbprop where cbpropcod=:0"), codigo);
        transacao.Commit();
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    // Changes still cached belong to rows that no longer exist, so they are dropped before the
    // query is closed.
    if (QueryCBPropI->UpdatesPending())
        QueryCBPropI->CancelUpdates();
    AbrirProposta(0);
}

void TFormCestaProp::tbBuscarClick(QObject *)
{
    if (Editando())
        return;
    auto *busca = CreateForm<TFormCestaPropBusca>();
    busca->ShowModal();
    // The chosen code is read from the dialog's own query, so this has to happen before Release.
    if (busca->Selecionado)
        AbrirProposta(busca->QueryLoc->FieldByName(QStringLiteral("cbpropcod")).AsInteger());
    busca->Release();
}

void TFormCestaProp::tbSalvComoClick(QObject *)
{
    if (MostraMensagem(QStringLiteral("Confirmar cópia?"), MENS_CONFIRMACAO) != mrYes)
        return;
    // The six descriptions are kept: the new record clears them.
    const QList<TEdit *> descricoes{EditLPDes,  EditTCDes, EditPlPgDes,
                                    EditCliDes, EditCBDes, EditMunDes};
    QStringList textos;
    for (TEdit *e : descricoes)
        textos << e->Text();
    try {
        // The service works on this form and leaves the copy on screen. An abort ends quietly and
        // any other failure is shown; in both cases the kept descriptions are not put back.
        TServicoCestaPropCopiarProposta servico(this);
        servico.Executar();
    } catch (const EAbort &) {
        return;
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    // Texts and edits are paired by position, so the order of the list above must not change
    // between the two loops.
    for (int i = 0; i < descricoes.size(); ++i)
        descricoes[i]->SetText(textos[i]);
    CalcularTotaisProposta();
}

// Only the proposal's code is passed, so the report shows what is stored and not what is on
// screen. P_VLUNIT is added only for the version with unit prices.
void TFormCestaProp::Imprime(const QString &relatorio, const QString &parametro, bool comValores)
{
    TRelatorioVisualizador r(relatorio);
    r.AdicionarParametroInteiro(parametro, CodigoProposta());
    if (comValores)
        r.AdicionarParametro(QStringLiteral("P_VLUNIT"), QStringLiteral("S"));
    r.Gerar(frVisualizar);
}

// Printing during an edit is refused because the report would show the values from before the
// change.
void TFormCestaProp::ImprimeProposta(bool comValores)
{
    if (Editando()) {
        MostraMensagem(QStringLiteral("É necessário gravar os dados antes de imprimir proposta."),
                       MENS_INFORMACAO);
        return;
    }
    if (!TemProposta()) {
        MostraMensagem(QStringLiteral("Busque uma proposta."), MENS_INFORMACAO);
        return;
    }
    Imprime(QStringLiteral("kq_cb_proposta"), QStringLiteral("P_CBPROP"), comValores);
}

void TFormCestaProp::tbImprPropClick(QObject *)
{
    ImprimeProposta(false);
}

void TFormCestaProp::tbImprPropVlClick(QObject *)
{
    ImprimeProposta(true);
}

// Needs an approved proposal, and a pending one gets its own message first. The report receives
// the proposal's code, not an order's.
void TFormCestaProp::tbImprProdClick(QObject *)
{
    if (TemProposta() && StatusProposta() == QLatin1String("P")) {
        MostraMensagem(QStringLiteral("É necessário aprovar a proposta antes de imprimir a ordem "
                                      "de produção."),
                       MENS_INFORMACAO);
        return;
    }
    if (!TemProposta()) {
        MostraMensagem(QStringLiteral("Selecione a proposta."), MENS_INFORMACAO);
        return;
    }
    Imprime(QStringLiteral("kq_cb_mapa_producao"), QStringLiteral("P_OPCBPROPCOD"), false);
}

// A status change is an ordinary edit sent through the normal save, with the kind of change passed
// along. It returns nothing: after a failure the proposal is reloaded, so the caller can tell the
// outcome from the status now shown.
void TFormCestaProp::MudaStatus(TMudancaStatus mudanca)
{
    const bool aprovando = mudanca == TMudancaStatus::Aprovacao;
    QueryCBProp->Edit();
    QueryCBProp->FieldByName(QStringLiteral("cbpropsta"))
        .SetAsString(aprovando ? QStringLiteral("A") : QStringLiteral("P"));
    QueryCBProp->FieldByName(QStringLiteral("cbpropaltusuparcod"))
        .SetAsInteger(Sessao.CodigoUsuario);
    QueryCBProp->FieldByName(QStringLiteral("cbpropalthorario")).SetAsDateTime(DataHoraServidor());
    // Set before the post because BeforePost leaves this field alone when the save is a status
    // change.
    QueryCBProp->FieldByName(QStringLiteral("cbpropacao"))
        .SetAsString(aprovando ? AcaoAprovacao : AcaoDesaprovacao);
    // Puts the proposal back on the choice to update the reference basket, so ConfereCabecalho
    // will demand one, even for this same save.
    if (!aprovando)
        QueryCBProp->FieldByName(QStringLiteral("cbpropcadpro")).SetAsString(QStringLiteral("A"));
    if (!PostaProposta(mudanca)) {
        // A check or the write stopped it: the proposal is shown again as stored (a write
        // rolled back leaves the posted change in the cache).
        if (Editando())
            QueryCBProp->Cancel();
        // BeforePost also touched the items, so both caches have to be emptied. The code is read
        // before AbrirProposta closes the query, which makes it possible to reopen the same
        // proposal.
        if (QueryCBProp->UpdatesPending())
            QueryCBProp->CancelUpdates();
        if (QueryCBPropI->UpdatesPending())
            QueryCBPropI->CancelUpdates();
        AbrirProposta(CodigoProposta());
    }
}

bool TFormCestaProp::PropostaSelecionada()
{
    if (!TemProposta())
        MostraMensagem(QStringLiteral("Seleciona a proposta."), MENS_INFORMACAO);
    return TemProposta();
}

// The success message depends on the status after the reload and not on a return value. If an
// approval fails, the proposal is back to "P", which differs from the expected "A", and only the
// error message already shown remains.
void TFormCestaProp::ConfirmaMudancaStatus(TMudancaStatus mudanca, const QString &pergunta,
                                           const char *novo, const QString &feito)
{
    if (MostraMensagem(pergunta, MENS_CONFIRMACAO) != mrYes)
        return;
    MudaStatus(mudanca);
    if (!Editando() && StatusProposta() == QLatin1String(novo))
        MostraMensagem(feito, MENS_INFORMACAO);
}

void TFormCestaProp::tbAprovarClick(QObject *)
{
    if (!PropostaSelecionada())
        return;
    // Answers early with a message; GravaProposta makes the binding test on the locked row.
    if (StatusProposta() == QLatin1String("A")) {
        MostraMensagem(QStringLiteral("Proposta já foi aprovada anteriormente."), MENS_INFORMACAO);
        return;
    }
    // The save path with the basket's registration or update, in one transaction: a failure
    // is shown and the proposal stays pending.
    ConfirmaMudancaStatus(TMudancaStatus::Aprovacao,
                          QStringLiteral("Tem certeza que deseja aprovar a(s) proposta(s)?"), "A",
                          QStringLiteral("Proposta aprovada com sucesso."));
}

void TFormCestaProp::tbDesaprovarClick(QObject *)
{
    if (!PropostaSelecionada())
        return;
    if (StatusProposta() == QLatin1String("P")) {
        MostraMensagem(QStringLiteral("Proposta já está pendente."), MENS_INFORMACAO);
        return;
    }
    // Asked before the confirmation to spare the user a useless question, and repeated inside the
    // save's transaction.
    if (TemOrdemProducaoViva()) {
        MostraMensagem(QStringLiteral("Proposta já enviada para produção!"), MENS_INFORMACAO);
        return;
    }
    ConfirmaMudancaStatus(TMudancaStatus::Desaprovacao,
                          QStringLiteral("Confirma a desaprovação da proposta?"), "P",
                          QStringLiteral("Proposta desaprovada com sucesso."));
}

// Sends an approved proposal to production for a number of baskets typed by the user. The checks
// here only give early answers; the result of Produzir decides.
void TFormCestaProp::tbProduzirClick(QObject *)
{
    if (!PropostaSelecionada())
        return;
    if (StatusProposta() != QLatin1String("A")) {
        MostraMensagem(QStringLiteral("Proposta ainda não foi aprovada."), MENS_INFORMACAO);
        return;
    }
    if (TemOrdemProducaoViva()) {
        MostraMensagem(TServicoCestaProposta::MensagemJaEnviada, MENS_INFORMACAO);
        return;
    }
    if (MostraMensagem(QStringLiteral("Tem certeza que deseja produzir a proposta?"),
                       MENS_CONFIRMACAO) != mrYes)
        return;
    // Cancel cancels; the answer is the next default.
    QString resposta = qtdeProducao_;
    if (!InputQuery(QStringLiteral("Produção"), QStringLiteral("Informe a qtde a ser produzida:"),
                    resposta))
        return;
    // Kept before it is checked, so even an answer refused below is offered again next time.
    qtdeProducao_ = resposta;
    // Only a whole number above zero goes on. "2,5", "abc" or "0" ends the action without a
    // message.
    bool inteiro = false;
    const int quantidade = resposta.trimmed().toInt(&inteiro);
    if (!inteiro || quantidade <= 0)
        return;
    // The checks repeat under the proposal's and the items' stock locks, with the order.
    TServicoCestaProposta::TResultadoProducao r;
    // The grid is disabled while the order is produced, so both ways out of the try have to enable
    // it again.
    DBGridCP->SetEnabled(false);
    try {
        r = TServicoCestaProposta::Produzir(CodigoProposta(), Sessao.CodigoEmpresa, quantidade);
    } catch (const Exception &e) {
        DBGridCP->SetEnabled(true);
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return;
    }
    DBGridCP->SetEnabled(true);
    // Produzir reports a refusal in two ways besides throwing: Recusa is a complete message shown
    // as it stands, while Critica lists problems with items and is wrapped in a heading and an
    // instruction. Only when both are empty was the order made.
    if (!r.Recusa.isEmpty()) {
        MostraMensagem(r.Recusa, MENS_INFORMACAO);
        return;
    }
    if (!r.Critica.isEmpty()) {
        MostraMensagem(QStringLiteral("Crítica: \r\n") + r.Critica +
                           QStringLiteral("\r\nÉ necessário substituir o item para prosseguir."),
                       MENS_INFORMACAO);
        return;
    }
    MostraMensagem(QStringLiteral("Proposta enviada pra produção com sucesso!"), MENS_INFORMACAO);
    // The new order does not change the header's state, so no event refreshes the buttons. This
    // call enables the labels button, which depends on a live order.
    AtualizaEstado();
}

// The labels dialog starts with the open proposal's code already filled in, so it works on the
// stored proposal and is refused during an edit.
void TFormCestaProp::tbEtiquetaClick(QObject *)
{
    if (!TemProposta() || Editando())
        return;
    // The dialog frees itself when it closes.
    auto *etiquetas = CreateForm<TFormCestaPropEtiq>();
    etiquetas->EditCBProCod->SetText(QString::number(CodigoProposta()));
    etiquetas->ShowModal();
}
