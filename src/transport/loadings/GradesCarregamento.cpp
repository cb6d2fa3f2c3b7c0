/*
 * Helpers shared by the loading screens: building grids and edit queries, asking before an edit is
 * abandoned, and checking and saving divergences. Queries from CriaConsultaEdicao hold their
 * changes in cache, which DescartaEdicao later throws away. The exit helpers receive the screen's
 * own save and discard actions as functions, so they decide just when to run them.
 */
#include "transport/loadings/GradesCarregamento.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormMens.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Form.h"
#include "transport/loadings/ServicoDivergencia.h"

void CriaControladorCarregamento(TFormBase *tela, TTelaCadastro &membros, TDataSource *fonte,
                                 const QString &titulo)
{
    TConfiguracaoCadastro c;
    c.Fonte = fonte;
    c.Titulo = titulo;
    c.Botoes = bcNovo | bcAlterar | bcGravar | bcExcluir | bcBuscar | bcAjuda | bcSair;
    c.PainelCodigo = pcBarra;
    c.ContextoAjuda = 92;
    c.LigaEstado = false; // the data module keeps the toolbar
    c.LigaCodigo = false;
    new TControladorCadastro(tela, membros, c);
}

// Columns appear in the order of the list. Captions are read as UTF-8 because they carry accents,
// while field names are plain Latin-1.
TDBGrid *CriaGradeColunas(QWidget *pai, const QString &nome, TDataSource *fonte,
                          std::initializer_list<TColunaGrade> colunas)
{
    auto *g = new TDBGrid(pai);
    g->SetName(nome);
    g->SetDataSource(fonte);
    g->SetReadOnly(true);
    for (const TColunaGrade &c : colunas) {
        TColumn *coluna = g->Columns().Add();
        coluna->SetFieldName(QString::fromLatin1(c.campo));
        coluna->Title().SetCaption(QString::fromUtf8(c.titulo));
        coluna->SetWidth(c.largura);
    }
    return g;
}

// Call it once the query has its fields; with none the loop does nothing. The name is compared
// exactly, so a difference in case leaves every field read-only.
void SomenteCampoEditavel(TQuery &query, const QString &campo)
{
    for (int i = 0; i < query.FieldCount(); ++i)
        query.Fields(i).SetReadOnly(query.Fields(i).FieldName() != campo);
}

TQuery *CriaConsultaEdicao(QObject *dono, const QString &nome, const QString &sql)
{
    auto *q = new TQuery(&dbvux(), dono);
    q->setObjectName(nome);
    q->SetCachedUpdates(true);
    // Abort raises the silent EAbort, so inserting or deleting a row stops without a message and
    // only existing rows can be edited.
    q->BeforeInsert = [](TDataSet &) { Abort(); };
    q->BeforeDelete = [](TDataSet &) { Abort(); };
    // An empty text leaves the SQL for the caller to set before opening.
    if (!sql.isEmpty())
        q->SQL().SetText(sql);
    return q;
}

// Outside editing the form closes at once. While editing, only answer 6 runs desistir; any other
// leaves the edit as it was.
void TrataEscEdicao(TForm *tela, bool editando, const std::function<void()> &desistir)
{
    if (!editando) {
        tela->Close();
        return;
    }
    if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                       MENS_CONFIRMACAO) == 6)
        desistir();
}

// podeFechar is both input and output: it is left untouched when nothing is being edited and after
// a discard, so the caller must set it beforehand. Answer 6 takes the result of gravar, 7
// discards, and anything else keeps the screen open.
void ConfirmaSaidaEdicao(bool editando, bool &podeFechar, const std::function<bool()> &gravar,
                         const std::function<void()> &descartar)
{
    if (!editando)
        return;
    switch (
        MostraMensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), MENS_GRAVACAO)) {
    case 6:
        try {
            podeFechar = gravar();
        } catch (const EAbort &) {
            podeFechar = false; // a refused row stays in edit
        }
        break;
    case 7:
        descartar();
        break;
    default:
        podeFechar = false;
    }
}

void DescartaEdicao(std::initializer_list<TQuery *> consultas)
{
    for (TQuery *q : consultas) {
        // The row still in edit is cancelled first, then the changes already posted to the cache.
        if (q->State() == dsEdit)
            q->Cancel();
        q->CancelUpdates();
    }
}

// Copies the current row, which must contain all the fields read here. The order comes from the
// caller, so the row needs no order column.
TItemDivergencia ItemDivergenciaDaLinha(const TDataSet &linha, int pedido)
{
    TItemDivergencia item;
    item.Pedido = pedido;
    item.Sequencia = linha.FieldByName(QStringLiteral("pviseq")).AsInteger();
    item.Produto = linha.FieldByName(QStringLiteral("pviprocod")).AsInteger();
    item.Embalagem = linha.FieldByName(QStringLiteral("pviuvecod")).AsInteger();
    item.Atendida = linha.FieldByName(QStringLiteral("pviqtdeate")).AsFloat();
    item.Carregada = linha.FieldByName(QStringLiteral("pviqtdeatecar")).AsFloat();
    item.PrecoUnit = linha.FieldByName(QStringLiteral("pvivlven")).AsFloat();
    return item;
}

TLoteDivergencia LoteDivergenciaDaLinha(const TDataSet &linha, int pedido)
{
    TLoteDivergencia l;
    l.Pedido = pedido;
    l.Produto = linha.FieldByName(QStringLiteral("pviloteprocod")).AsInteger();
    l.Embalagem = linha.FieldByName(QStringLiteral("pviloteuvecod")).AsInteger();
    l.Lote = linha.FieldByName(QStringLiteral("pvilotelotecod")).AsInteger();
    l.Carregada = linha.FieldByName(QStringLiteral("pviloteqtdeatecar")).AsFloat();
    return l;
}

bool ConfereLotesEGravaDivergencia(const TDivergencia &d)
{
    // The lots are compared before saving, and any text returned stops the save. The function
    // passed in looks up a product's description by its code.
    const QString lotes = TServicoDivergencia::LotesQueNaoConferem(d, [](int p) {
        return RetornaValorSQL(QStringLiteral("select prodes from pro where procod = :0"), p)
            .AsString();
    });
    if (!lotes.isEmpty()) {
        MostraMensagem(lotes, MENS_ADVERTENCIA);
        return false;
    }
    // Both failures end the same way, with the message already shown and false returned, so the
    // caller need not show another.
    try {
        TServicoDivergencia::Gravar(d);
    } catch (const Exception &e) {
        MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        return false;
    }
    return true;
}
