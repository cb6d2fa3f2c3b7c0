/*
 * Edits one stock adjustment, header and items, and turns it into stock movements. Both queries
 * are cached, so what is typed stays in memory; scrolling the header reloads its items, and
 * posting an item checks it at once against the current stock. Gravar then posts the items again
 * with the header's number, locks the stock rows, repeats the check and sends rows and movements
 * in one batch. While its flag gravando_ is set, the handlers neither reload the items nor check
 * stock item by item. The product figures shown beside the items come from a cache that a save
 * empties.
 */
#include "stock/DMAjusteEst.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "sales/TravaEstoque.h"

#include <algorithm>

namespace {

// The columns of ajusteesti that the items' insert and update write. The calculated fields added
// in the constructor must stay out of this list, as they exist only in the dataset.
const char *const CamposItemAjuste[] = {
    "ajusteestiajusteestcod", "ajusteestiprocod",     "ajusteestiuvecod",   "ajusteestiuvedes",
    "ajusteestiuveun",        "ajusteestiuvemult",    "ajusteestinatureza", "ajusteestiqtde",
    "ajusteesticadusuparcod", "ajusteesticadhorario", "ajusteestiacao"};

// Joins the names with commas, each with the prefix in front: "a" and "b" with ":" give ":a,:b",
// and with an empty prefix "a,b". One list can so yield both the columns and the placeholders of
// an insert, in the same order.
QString ListaCamposAjuste(const QStringList &campos, const QString &prefixo)
{
    QStringList l;
    for (const QString &c : campos)
        l << prefixo + c;
    return l.join(QLatin1Char(','));
}

} // namespace

TDMAjusteEst::TDMAjusteEst(QObject *parent) : QObject(parent)
{
    setObjectName(QString());

    QAjuste = new TQuery(&dbvux(), this);
    QAjuste->setObjectName(QStringLiteral("QAjuste"));
    // The number and the company must be bound, in this order, before QAjuste is opened.
    QAjuste->SQL().SetText(QStringLiteral(
        "select * from ajusteest where ajusteestcod = :0 and ajusteestempparcod = :1"));
    QAjuste->AddField(QStringLiteral("ajusteestcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Número"));
    QAjuste->AddField(QStringLiteral("ajusteestempparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Empresa"));
    QAjuste->AddField(QStringLiteral("ajusteestcadusuparcod"), ftInteger);
    QAjuste->AddField(QStringLiteral("ajusteestcadhorario"), ftDateTime)
        .SetDisplayLabel(QStringLiteral("Data"));
    TField &motivo = QAjuste->AddField(QStringLiteral("ajusteestmotivo"), ftString, 254);
    motivo.SetDisplayLabel(QStringLiteral("Motivo"));
    motivo.SetRequired(true);
    TField &especie = QAjuste->AddField(QStringLiteral("ajusteestesp"), ftString, 2);
    especie.SetDisplayLabel(QStringLiteral("Espécie"));
    especie.SetRequired(true);
    QAjuste->AddField(QStringLiteral("ajusteestacao"), ftString, 100);
    QAjuste->SetCachedUpdates(true);
    // The key has to stay first: the update below leaves out the first entry with mid(1), so an
    // adjustment's number is never rewritten.
    const QStringList camposAjuste = {
        QStringLiteral("ajusteestcod"),          QStringLiteral("ajusteestempparcod"),
        QStringLiteral("ajusteestcadusuparcod"), QStringLiteral("ajusteestcadhorario"),
        QStringLiteral("ajusteestmotivo"),       QStringLiteral("ajusteestesp"),
        QStringLiteral("ajusteestacao")};
    UsAjuste = new TUpdateSQL(this);
    UsAjuste->setObjectName(QStringLiteral("UsAjuste"));
    UsAjuste->InsertSQL().SetText(
        QStringLiteral("insert into ajusteest (") + ListaCamposAjuste(camposAjuste, QString()) +
        QStringLiteral(") values (") + ListaCamposAjuste(camposAjuste, QStringLiteral(":")) +
        QStringLiteral(")"));
    QStringList atribuicoes;
    for (const QString &c : camposAjuste.mid(1))
        atribuicoes << c + QStringLiteral(" = :") + c;
    UsAjuste->ModifySQL().SetText(QStringLiteral("update ajusteest set ") +
                                  atribuicoes.join(QStringLiteral(", ")) +
                                  QStringLiteral(" where ajusteestcod = :OLD_ajusteestcod"));
    UsAjuste->DeleteSQL().SetText(
        QStringLiteral("delete from ajusteest where ajusteestcod = :OLD_ajusteestcod"));
    QAjuste->SetUpdateObject(UsAjuste);
    DsAjuste = new TDataSource(this);
    DsAjuste->setObjectName(QStringLiteral("DsAjuste"));
    DsAjuste->SetDataSet(QAjuste);
    // Typing in a bound control does not start an edit by itself; the header has to be put in edit
    // or insert explicitly.
    DsAjuste->SetAutoEdit(false);

    QAjusteItem = new TQuery(&dbvux(), this);
    QAjusteItem->setObjectName(QStringLiteral("QAjusteItem"));
    QAjusteItem->SQL().SetText(
        QStringLiteral("select ajusteesti.* from ajusteesti where ajusteestiajusteestcod = :0"));
    // One row of the items' field table: name, type, size (0 where the type has none), label and
    // whether the field must be filled.
    struct TCampoItem
    {
        const char *nome;
        TFieldType tipo;
        int tamanho;
        const char *rotulo;
        bool obrigatorio;
    };
    // The adjustment number, user, time and action are not required, because an item is posted
    // while it is being typed and Gravar fills these four only later.
    for (const TCampoItem &c :
         {TCampoItem{"ajusteestiajusteestcod", ftInteger, 0, "Ajuste", false},
          TCampoItem{"ajusteestiprocod", ftInteger, 0, "Código", true},
          TCampoItem{"ajusteestiuvecod", ftInteger, 0, "Emb.Cod.", true},
          TCampoItem{"ajusteestiuvedes", ftString, 60, "Embalagem", true},
          TCampoItem{"ajusteestiuveun", ftString, 10, "UN", true},
          TCampoItem{"ajusteestiuvemult", ftFloat, 0, "Mult.", true},
          TCampoItem{"ajusteestinatureza", ftString, 1, "Natureza", true},
          TCampoItem{"ajusteestiqtde", ftFloat, 0, "Qtde.", true},
          TCampoItem{"ajusteesticadusuparcod", ftInteger, 0, "Usuário", false},
          TCampoItem{"ajusteesticadhorario", ftDateTime, 0, "Data", false},
          TCampoItem{"ajusteestiacao", ftString, 100, "Ação", false}}) {
        TField &f = QAjusteItem->AddField(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
        // The labels carry accented letters and are read as UTF-8; the field names are plain
        // ASCII, so Latin-1 is enough for them.
        f.SetDisplayLabel(QString::fromUtf8(c.rotulo));
        f.SetRequired(c.obrigatorio);
    }
    // These five are not in the select: QAjusteItemCalcFields fills them from the product cache.
    QAjusteItem->AddCalcField(QStringLiteral("prodes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    QAjusteItem->AddCalcField(QStringLiteral("proref"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Referência"));
    QAjusteItem->AddCalcField(QStringLiteral("uvecodbar"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Cód.Barras"));
    QAjusteItem->AddCalcField(QStringLiteral("estoque"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Qtde. Est."));
    QAjusteItem->AddCalcField(QStringLiteral("estoquedisp"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Qtde. Est. Disp."));
    QAjusteItem->SetCachedUpdates(true);
    QStringList camposItem;
    for (const char *c : CamposItemAjuste)
        camposItem << QString::fromLatin1(c);
    UsAjusteItem = new TUpdateSQL(this);
    UsAjusteItem->setObjectName(QStringLiteral("UsAjusteItem"));
    UsAjusteItem->InsertSQL().SetText(
        QStringLiteral("insert into ajusteesti (") + ListaCamposAjuste(camposItem, QString()) +
        QStringLiteral(") values (") + ListaCamposAjuste(camposItem, QStringLiteral(":")) +
        QStringLiteral(")"));
    QStringList atribuicoesItem;
    // Unlike the header's update, this one also sets the key columns. The row is found by the OLD_
    // values, so an item can change its product or receive its adjustment number and still match
    // its stored row.
    for (const QString &c : camposItem)
        atribuicoesItem << c + QStringLiteral(" = :") + c;
    const QString chaveItem = QStringLiteral(
        " where ajusteestiajusteestcod = :OLD_ajusteestiajusteestcod and ajusteestiprocod = "
        ":OLD_ajusteestiprocod");
    UsAjusteItem->ModifySQL().SetText(QStringLiteral("update ajusteesti set ") +
                                      atribuicoesItem.join(QStringLiteral(", ")) + chaveItem);
    UsAjusteItem->DeleteSQL().SetText(QStringLiteral("delete from ajusteesti") + chaveItem);
    QAjusteItem->SetUpdateObject(UsAjusteItem);
    DsAjusteItem = new TDataSource(this);
    DsAjusteItem->setObjectName(QStringLiteral("DsAjusteItem"));
    DsAjusteItem->SetDataSet(QAjusteItem);

    QAjuste->OnNewRecord = {this, &TDMAjusteEst::QAjusteNewRecord};
    QAjuste->BeforePost = {this, &TDMAjusteEst::QAjusteBeforePost};
    QAjuste->AfterScroll = {this, &TDMAjusteEst::QAjusteAfterScroll};
    QAjuste->AfterDelete = {this, &TDMAjusteEst::QAjusteAfterDelete};
    QAjusteItem->BeforePost = {this, &TDMAjusteEst::QAjusteItemBeforePost};
    QAjusteItem->OnCalcFields = {this, &TDMAjusteEst::QAjusteItemCalcFields};
    // The handler hangs on the field itself, so this must come after the loop that adds the
    // fields.
    QAjusteItem->FieldByName(QStringLiteral("ajusteestiqtde")).OnValidate = {
        this, &TDMAjusteEst::QAjusteItemajusteestiqtdeValidate};
    DataModuleCreate(this);
}

TDMAjusteEst::~TDMAjusteEst() = default;

void TDMAjusteEst::DataModuleCreate(QObject *)
{
    produtos_.clear();
}

void TDMAjusteEst::QAjusteNewRecord(TDataSet &dataSet)
{
    // 0 means not numbered yet: QAjusteBeforePost draws the real number when the record is posted.
    dataSet.FieldByName(QStringLiteral("ajusteestcod")).SetAsInteger(0);
    if (AoNovoAjuste)
        AoNovoAjuste();
}

void TDMAjusteEst::QAjusteBeforePost(TDataSet &dataSet)
{
    // An adjustment without items is refused here, so the items have to be entered before the
    // header is posted.
    if (!QAjusteItem->Active() || QAjusteItem->IsEmpty())
        throw Exception(QStringLiteral("Informe pelo menos um produto para ajuste."));
    dataSet.FieldByName(QStringLiteral("ajusteestempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    dataSet.FieldByName(QStringLiteral("ajusteestcadhorario")).SetAsDateTime(DataHoraServidor());
    dataSet.FieldByName(QStringLiteral("ajusteestcadusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
    dataSet.FieldByName(QStringLiteral("ajusteestmotivo"))
        .SetAsString(dataSet.FieldByName(QStringLiteral("ajusteestmotivo")).AsString().toUpper());
    VerificaCamposObrigatorios(*DsAjuste);
    // The number is drawn last, after the checks, so a refused post uses none up. A record that
    // already has one keeps it, as when a save failed after the header was posted and is tried
    // again.
    TField &codigo = dataSet.FieldByName(QStringLiteral("ajusteestcod"));
    if (dataSet.State() == dsInsert && codigo.AsInteger() <= 0)
        codigo.SetValue(
            RetornaValorSQL(QStringLiteral("select nextval ('ajusteest_ajusteestcod_seq')")));
}

// Loads the items of the header's current row. With the header closed the parameter is 0, the same
// code a new adjustment carries until it is numbered.
void TDMAjusteEst::ReabreItens()
{
    QAjusteItem->Close();
    QAjusteItem->Params()[0].SetAsInteger(
        QAjuste->Active() ? QAjuste->FieldByName(QStringLiteral("ajusteestcod")).AsInteger() : 0);
    QAjusteItem->Open();
}

void TDMAjusteEst::QAjusteAfterScroll(TDataSet &)
{
    // Posting the header during a save must not reload the items: that would replace the typed
    // rows Gravar is about to walk.
    if (!gravando_)
        ReabreItens();
}

void TDMAjusteEst::QAjusteAfterDelete(TDataSet &)
{
    // Cached updates would keep the deletion in memory, so it is applied right away instead of
    // waiting for Gravar.
    AplicaAtualizacoesPendentes(*DsAjuste, false);
}

void TDMAjusteEst::QAjusteItemajusteestiqtdeValidate(TField &sender)
{
    // An empty quantity reads as 0 and is refused as well.
    if (sender.AsFloat() <= 0)
        throw TExcecaoDataSet(QStringLiteral("A Quantidade deve ser maior que zero."), true,
                              &sender);
}

// A nature other than "E" counts as an exit. With stock 100, 30 in use and multiplier 12, an exit
// of 5 leaves 100 - 60 = 40 and passes, while 6 leaves 28 and is refused. An entry can be refused
// too: stock 10 with 50 in use and an entry of 20 gives 30, still below 50.
void TDMAjusteEst::ConfereEstoqueAjuste(const TSaldoEstoque &saldo, double multiplicador,
                                        const QString &natureza, double quantidade)
{
    // A multiplier of zero or less counts as 1, the same rule QAjusteItemCalcFields uses for
    // display.
    const double base = quantidade * (multiplicador > 0 ? multiplicador : 1);
    const double previsto =
        natureza == QLatin1String("E") ? saldo.Estoque + base : saldo.Estoque - base;
    // The small tolerance absorbs binary rounding: 0.3 - 0.1 comes out slightly below 0.2 and
    // would otherwise be refused against 0.2 in use.
    if (previsto + 1e-9 >= saldo.Utilizado)
        return;
    throw TExcecaoDataSet(
        QStringLiteral("A quantidade informada resulta em estoque menor que a soma das quantidades "
                       "reservadas, bloqueadas e pendentes para esse produto.\r\nMult: ") +
            FloatToStr(multiplicador) + QStringLiteral("\r\nQtde. Atual: ") +
            FloatToStr(saldo.Estoque) + QStringLiteral("\r\nQTde. Utilizada: ") +
            FloatToStr(saldo.Utilizado) + QStringLiteral("\r\nQtde. Informada: ") +
            FloatToStr(quantidade) + QStringLiteral("\r\nQtde. Prevista: ") + FloatToStr(previsto) +
            QStringLiteral("\r\n"),
        true, &QAjusteItem->FieldByName(QStringLiteral("ajusteestiqtde")));
}

void TDMAjusteEst::QAjusteItemBeforePost(TDataSet &dataSet)
{
    // Called directly because OnValidate runs when the field is assigned; a quantity never touched
    // would slip past it.
    QAjusteItemajusteestiqtdeValidate(dataSet.FieldByName(QStringLiteral("ajusteestiqtde")));
    VerificaCamposObrigatorios(*DsAjusteItem);
    if (gravando_)
        return; // checked for all items at once, under the stock locks
    const int produto = dataSet.FieldByName(QStringLiteral("ajusteestiprocod")).AsInteger();
    // This early check reads the balance without a lock, so it only warns the user in time; Gravar
    // decides again. A product missing from the result gets a default-constructed balance here,
    // whereas Gravar refuses it by its code.
    ConfereEstoqueAjuste(LeSaldosEstoque(Sessao.CodigoEmpresa, {produto}).value(produto),
                         dataSet.FieldByName(QStringLiteral("ajusteestiuvemult")).AsFloat(),
                         dataSet.FieldByName(QStringLiteral("ajusteestinatureza")).AsString(),
                         dataSet.FieldByName(QStringLiteral("ajusteestiqtde")).AsFloat());
}

// Looks the product and packaging up in produtos_ and queries the database only the first time,
// since calculated fields are asked for again and again. The reference points into the hash, so
// use it at once and do not keep it past another call or a clear.
const TDMAjusteEst::TDadosProduto &TDMAjusteEst::DadosProduto(int produto, int embalagem)
{
    const QPair<int, int> chave(produto, embalagem);
    auto it = produtos_.find(chave);
    if (it != produtos_.end())
        return *it;
    TDadosProduto d;
    // The left join keeps a product without a stock row in this company, with both figures at 0.
    // The available figure is also 0 when one of its four columns is null, because the whole
    // subtraction then becomes null.
    const Variant v = RetornaValorSQL(
        QStringLiteral("select prodes,proref,uvecodbar,coalesce(estqtde,0),coalesce(estqtde-"
                       "estqtderes-estqtdebloq-estqtdepend,0) from pro join uve on uveprocod = "
                       "procod and uvecod = :0 left join est on estprocod = procod and "
                       "estempparcod = :1 where procod = :2"),
        VarArrayOf({embalagem, Sessao.CodigoEmpresa, produto}));
    if (v.IsArray()) {
        d.Descricao = v[0].AsString();
        d.Referencia = v[1].AsString();
        d.CodigoBarras = v[2].AsString();
        d.Estoque = v[3].AsFloat();
        d.Disponivel = v[4].AsFloat();
    }
    // A product that was not found is stored too, with empty texts and zeros, and stays so until
    // the cache is cleared.
    return *produtos_.insert(chave, d);
}

void TDMAjusteEst::QAjusteItemCalcFields(TDataSet &dataSet)
{
    const int produto = dataSet.FieldByName(QStringLiteral("ajusteestiprocod")).AsInteger();
    if (produto <= 0)
        return;
    const TDadosProduto &d =
        DadosProduto(produto, dataSet.FieldByName(QStringLiteral("ajusteestiuvecod")).AsInteger());
    // Keeps the divisions below from dividing by zero while the packaging is not filled in yet.
    double mult = dataSet.FieldByName(QStringLiteral("ajusteestiuvemult")).AsFloat();
    if (mult <= 0)
        mult = 1;
    dataSet.FieldByName(QStringLiteral("prodes")).SetAsString(d.Descricao);
    dataSet.FieldByName(QStringLiteral("proref")).SetAsString(d.Referencia);
    dataSet.FieldByName(QStringLiteral("uvecodbar")).SetAsString(d.CodigoBarras);
    // The cache holds base units and the grid shows packages: 120 in stock with multiplier 12
    // shows 10.
    dataSet.FieldByName(QStringLiteral("estoque")).SetAsFloat(d.Estoque / mult);
    dataSet.FieldByName(QStringLiteral("estoquedisp")).SetAsFloat(d.Disponivel / mult);
}

void TDMAjusteEst::Gravar(const void *dono)
{
    TEscopoTransacao transacao(dono);
    gravando_ = true;
    // Clears gravando_ however the method ends. Left set after an exception, it would switch off
    // the item reload and the immediate stock check for later edits.
    struct TRestaura
    {
        bool &flag;
        ~TRestaura() { flag = false; }
    } restaura{gravando_};

    // Read before the Post below, which ends the insert state. The update status covers a header
    // posted by an earlier save that failed: it is no longer in insert but still has to be treated
    // as new.
    const bool inserindo = QAjuste->State() == dsInsert || QAjuste->UpdateStatus() == usInserted;
    if (QAjuste->EmEdicao()) {
        QAjuste->FieldByName(QStringLiteral("ajusteestacao"))
            .SetAsString(inserindo ? QStringLiteral("INSERCAO - inserindo ajuste de estoque")
                                   : QStringLiteral("ALTERACAO - alterando ajuste de estoque"));
        QAjuste->Post();
    }
    // Read after the header's Post, since its BeforePost handler assigns the number and the time.
    // The items take the same time, so the whole adjustment carries a single moment.
    const int numero = QAjuste->FieldByName(QStringLiteral("ajusteestcod")).AsInteger();
    const QDateTime horario =
        QAjuste->FieldByName(QStringLiteral("ajusteestcadhorario")).AsDateTime();
    const QString especie = QAjuste->FieldByName(QStringLiteral("ajusteestesp")).AsString();

    std::vector<TMovimentoEstoque> movimentos;
    std::vector<int> produtos;
    QAjusteItem->DisableControls();
    try {
        // Each item is stamped with the header's data, posted into the cache and copied into a
        // movement. Nothing reaches the server in this loop.
        for (QAjusteItem->First(); !QAjusteItem->Eof(); QAjusteItem->Next()) {
            QAjusteItem->Edit();
            QAjusteItem->FieldByName(QStringLiteral("ajusteestiajusteestcod")).SetAsInteger(numero);
            QAjusteItem->FieldByName(QStringLiteral("ajusteesticadusuparcod"))
                .SetAsInteger(Sessao.CodigoUsuario);
            QAjusteItem->FieldByName(QStringLiteral("ajusteesticadhorario")).SetAsDateTime(horario);
            QAjusteItem->FieldByName(QStringLiteral("ajusteestiacao"))
                .SetAsString(inserindo ? QStringLiteral("INSERCAO - inserindo item de ajuste")
                                       : QStringLiteral("ALTERACAO - alterando item de ajuste"));
            QAjusteItem->Post();
            TMovimentoEstoque m;
            m.Produto = QAjusteItem->FieldByName(QStringLiteral("ajusteestiprocod")).AsInteger();
            m.Embalagem = QAjusteItem->FieldByName(QStringLiteral("ajusteestiuvecod")).AsInteger();
            m.Descricao = QAjusteItem->FieldByName(QStringLiteral("ajusteestiuvedes")).AsString();
            m.Unidade = QAjusteItem->FieldByName(QStringLiteral("ajusteestiuveun")).AsString();
            m.Multiplicador =
                QAjusteItem->FieldByName(QStringLiteral("ajusteestiuvemult")).AsFloat();
            m.Natureza = QAjusteItem->FieldByName(QStringLiteral("ajusteestinatureza")).AsString();
            m.Status = especie;
            // Quantity in packages, as typed; the multiplier travels beside it in the movement.
            m.Quantidade = QAjusteItem->FieldByName(QStringLiteral("ajusteestiqtde")).AsFloat();
            m.Origem = Banner;
            m.Historico = QStringLiteral("AJUSTE DE ESTOQUE");
            m.Documento = numero;
            m.Usuario = Sessao.CodigoUsuario;
            movimentos.push_back(m);
            produtos.push_back(m.Produto);
        }
    } catch (...) {
        // The controls must come back on before the exception leaves, or the grid would stay
        // frozen.
        QAjusteItem->EnableControls();
        throw;
    }
    QAjusteItem->EnableControls();

    // Sorted and without repeats, so two saves that share products lock them in the same order and
    // do not wait on each other in a circle.
    std::sort(produtos.begin(), produtos.end());
    produtos.erase(std::unique(produtos.begin(), produtos.end()), produtos.end());
    TravaEstoqueProdutos(Sessao.CodigoEmpresa, produtos);
    // Read after the locks: a balance read earlier could change before the movements are written.
    const QHash<int, TSaldoEstoque> saldos = LeSaldosEstoque(Sessao.CodigoEmpresa, produtos);
    for (const TMovimentoEstoque &m : movimentos) {
        if (!saldos.contains(m.Produto))
            throw Exception(QStringLiteral("O produto ") + QString::number(m.Produto) +
                            QStringLiteral(" não tem estoque cadastrado nesta empresa."));
        // Puts the cursor on the product's item first, because the check's exception points at the
        // quantity field of the current row.
        QAjusteItem->Locate(QStringLiteral("ajusteestiprocod"), Variant(m.Produto));
        ConfereEstoqueAjuste(saldos.value(m.Produto), m.Multiplicador, m.Natureza, m.Quantidade);
    }

    TCommandBatch lote(dbvux());
    // The header goes in before the items that carry its number, and the movements come last.
    QAjuste->AddUpdatesTo(lote);
    QAjusteItem->AddUpdatesTo(lote);
    for (const TMovimentoEstoque &m : movimentos)
        lote.Add(SqlInsertEstmv(), ValoresMovimento(Sessao.CodigoEmpresa, m));
    lote.Execute();
    // The caches are marked saved once the rows are durable (after an outer owner commits).
    TControleTransacao::AposConfirmar([this] {
        QAjuste->CommitUpdates();
        QAjusteItem->CommitUpdates();
    });
    transacao.Confirmar();
    // The movements have changed the stock, so the cached figures are out of date; the next
    // calculation reads them again.
    produtos_.clear();
}
