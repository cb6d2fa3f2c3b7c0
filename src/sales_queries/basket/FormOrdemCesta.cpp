/*
 * Supplies the common behaviour of the basket order screens: building their shared controls,
 * opening an order, giving up and saving. The constructor prepares the two queries without opening
 * them; a derived screen then builds its parts with the Monta and Grupo methods and opens orders
 * through its own AbrirOrdem. Choosing, searching and giving up all go through that virtual
 * method, while alterando_ decides what Esc, a new choice and a save may do.
 */
#include "sales_queries/basket/FormOrdemCesta.h"

#include "core/controls/UtilTela.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/BarraBotoes.h"
#include "core/forms/FormMens.h"
#include "core/listings/Listagens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTransactionScope.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/GroupBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ToolBar.h"
#include "sales_queries/basket/FormCestaEPBusca.h"
#include "sales_queries/basket/OrdemProducaoCesta.h"

#include <QBoxLayout>
#include <QVBoxLayout>

const QString TFormOrdemCesta::MensagemIndisponivel =
    QStringLiteral("Esta Ordem de Produção não está mais disponível.");

TFormOrdemCesta::TFormOrdemCesta(QWidget *parent, const QString &nome, const QString &titulo,
                                 int largura, int altura, const QString &sqlOrdem)
    : TFormBase(parent)
{
    setObjectName(nome);
    SetCaption(titulo);
    SetKeyPreview(true);
    resize(largura, altura);

    QueryOP = new TQuery(&dbvux(), this);
    QueryOP->setObjectName(QStringLiteral("QueryOP"));
    QueryOP->SQL().SetText(sqlOrdem);
    DsOP = new TDataSource(this);
    DsOP->setObjectName(QStringLiteral("DsOP"));
    DsOP->SetDataSet(QueryOP);

    QueryOPI = new TQuery(&dbvux(), this);
    QueryOPI->setObjectName(QStringLiteral("QueryOPI"));
    QueryOPI->SQL().SetText(
        QStringLiteral("select * from opi where opiopcod =:0 order by opiprocod"));
    // Fields are declared before the query is first opened. The product columns and custo are not
    // typed by the user; QueryOPICalcFields fills them for each row.
    CamposProdutoCesta(*QueryOPI);
    QueryOPI->AddCalcField(QStringLiteral("custo"), ftFloat);
    QueryOPI->OnCalcFields = {this, [this](TDataSet &) { QueryOPICalcFields(); }};
    DsOPI = new TDataSource(this);
    DsOPI->setObjectName(QStringLiteral("DsOPI"));
    DsOPI->SetDataSet(QueryOPI);
}

TFormOrdemCesta::~TFormOrdemCesta() = default;

// Keeps the buttons shared by the screens in members and returns the whole set, since the base has
// no member for the optional exclusion button.
TBotoesEdicao TFormOrdemCesta::MontaBarraOrdem(bool excluir, const QString &titulo)
{
    ToolBar1 = CriaBarraBotoes(this);
    const TBotoesEdicao edicao = AdicionaBotoesEdicao(ToolBar1, true, false, true, excluir, true);
    tbNovo = edicao.Novo;
    tbGravar = edicao.Gravar;
    tbBuscar = edicao.Buscar;
    const TBotoesSaida saida = AdicionaBotoesSaida(ToolBar1);
    tbAjuda = saida.Ajuda;
    tbSair = saida.Sair;
    PanelTitulo = CriaPainelTitulo(this, titulo);
    AdicionaBarraTopo(ToolBar1);
    AdicionaBarraTopo(PanelTitulo);
    return edicao;
}

// Has to run before an order is opened, because AbreCabecalhoOrdem writes to the EditFuncDes
// created here.
void TFormOrdemCesta::MontaGrupoOrdem(QBoxLayout *coluna, int fator, int larguraCodigo,
                                      int larguraData, int larguraFunc)
{
    const TGrupoOrdemCesta grupoOrdem =
        CriaGrupoOrdemCesta(Cliente(), DsOP, larguraCodigo, larguraData, larguraFunc);
    GroupBoxOrdem = grupoOrdem.Grupo;
    DBEditCodigo = grupoOrdem.Codigo;
    DBEditDtLanc = grupoOrdem.DtLanc;
    DBEditFunc = grupoOrdem.Func;
    EditFuncDes = grupoOrdem.FuncDes;
    coluna->addWidget(GroupBoxOrdem, fator);
}

// The group is returned without being placed in a layout, which is left to the caller. Taking
// `larguras` as a reference to an array of five makes the compiler reject a list that does not
// match the five columns.
TGroupBox *TFormOrdemCesta::GrupoCestas(const char *nome, const QString &titulo,
                                        const int (&larguras)[5])
{
    auto *grupo = new TGroupBox(Cliente());
    grupo->SetName(QLatin1String(nome));
    grupo->SetCaption(titulo);
    DBGridOPI = new TDBGrid(grupo);
    DBGridOPI->SetName(QStringLiteral("DBGridOPI"));
    DBGridOPI->SetDataSource(DsOPI);
    const char *const colunas[5][2] = {{"opiprocod", "Codigo"},
                                       {"prodes", "Descrição"},
                                       {"uvedes", "Embalagem"},
                                       {"opiqtde", "Qtde"},
                                       {"opiqtdeate", "Qtde Atendida"}};
    for (int i = 0; i < 5; ++i)
        AdicionaColuna(DBGridOPI, colunas[i][0], QString::fromUtf8(colunas[i][1]))
            ->SetWidth(larguras[i]);
    (new QVBoxLayout(grupo))->addWidget(DBGridOPI);
    return grupo;
}

// The parameters are set by position, so the statement given to the constructor must take the code
// first and the company second. EditFuncDes is a plain edit that does not follow DsOP, hence the
// explicit clearing when no order is found.
bool TFormOrdemCesta::AbreCabecalhoOrdem(int codigo)
{
    QueryOP->Close();
    QueryOP->Params()[0].SetAsInteger(codigo);
    QueryOP->Params()[1].SetAsInteger(Sessao.CodigoEmpresa);
    QueryOP->Open();
    if (QueryOP->IsEmpty())
        EditFuncDes->SetText(QString());
    return !QueryOP->IsEmpty();
}

void TFormOrdemCesta::QueryOPICalcFields()
{
    const int cesta = QueryOPI->FieldByName(QStringLiteral("opiprocod")).AsInteger();
    PreencheProdutoCesta(*QueryOPI, cesta);
    QueryOPI->FieldByName(QStringLiteral("custo"))
        .SetValue(
            CustoCestaOrdem(QueryOPI->FieldByName(QStringLiteral("opiopcod")).Value(), cesta));
}

// Opening code 0 drops the order before the screen returns to its viewing state.
void TFormOrdemCesta::Desiste()
{
    AbrirOrdem(0);
    DefineEstado(false);
}

// Esc closes the screen when nothing is being typed; otherwise it asks and, if confirmed, calls
// Desiste and keeps the screen open. Other keys go to the base form.
void TFormOrdemCesta::FormKeyDown(QObject *sender, int &key, TShiftState shift)
{
    if (key == VK_ESCAPE) {
        key = 0;
        if (!alterando_) {
            Close();
            return;
        }
        if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                           MENS_CONFIRMACAO) != mrYes)
            return;
        Desiste();
        return;
    }
    TFormBase::FormKeyDown(sender, key, shift);
}

// Refused while typing, so an entry in progress is not replaced. The final test covers a chosen
// order that could not be opened.
bool TFormOrdemCesta::EscolheOrdem(TFormBuscaOrdemCesta *busca)
{
    if (alterando_)
        return false;
    const int escolhida = TFormBuscaOrdemCesta::Escolhe(busca);
    if (escolhida <= 0)
        return false;
    AbrirOrdem(escolhida);
    return !QueryOP->IsEmpty();
}

void TFormOrdemCesta::MostraOrdemProduzida(const QString &sql, bool porCodigo)
{
    PesquisaRegistroCores(sql, DsOP, QStringLiteral("status"), false, true,
                          porCodigo ? &QueryOP->FieldByName(QStringLiteral("opcod")) : nullptr,
                          {clGreen}, {QStringLiteral("PD")});
    // The code is read from QueryOP before AbrirOrdem runs, as an implementation that calls
    // AbreCabecalhoOrdem closes that query.
    AbrirOrdem(QueryOP->IsEmpty() ? 0 : QueryOP->FieldByName(QStringLiteral("opcod")).AsInteger());
}

// Saves in a fixed order: pending row, checks, question, lock, write, commit. Returning 0 covers a
// refusal, a declined question and a failure alike, so callers can test the result alone.
int TFormOrdemCesta::GravaOrdem(TQuery &linhas, const std::function<bool()> &confere,
                                const QString &pergunta, const QString &falha,
                                const std::function<void(int)> &grava,
                                const std::function<void()> &recupera)
{
    if (!alterando_ || QueryOP->IsEmpty())
        return 0;
    if (linhas.EmEdicao()) {
        try {
            // Posting first lets `confere` and `grava` see the last typed row. An EAbort ends the
            // save without a further message.
            linhas.Post();
        } catch (const EAbort &) {
            return 0;
        }
    }
    // The question is asked only once the checks have passed.
    if (!confere() || MostraMensagem(pergunta, MENS_CONFIRMACAO) != mrYes)
        return 0;
    const int ordem = QueryOP->FieldByName(QStringLiteral("opcod")).AsInteger();
    try {
        TTransactionScope transacao(dbvux(), TTransactionScope::tmNew);
        // Raises unless the order's row, locked, is still open.
        TravaOrdemCesta(ordem, QStringLiteral("AA"), MensagemIndisponivel);
        grava(ordem);
        transacao.Commit();
    } catch (const Exception &e) {
        // By now the transaction object has been destroyed without a Commit, so `recupera` runs
        // outside that scope and before the message waits for the user.
        recupera();
        MostraMensagem(falha + QStringLiteral("\r\n") + TextoExcecao(e), MENS_ADVERTENCIA);
        return 0;
    }
    // Done after the database commit, so a failed save does not mark the pending rows as applied.
    linhas.CommitUpdates();
    return ordem;
}
