/*
 * Compares the current and new values of a document and turns each accepted difference into one
 * correction holding its sentence, its update statement and the parameters. Collecting does no
 * database work; the writing overload of GravaCartaCorrecao takes the row locks, collects, numbers
 * the letter and sends everything as one batch before committing. The collection depends on what
 * the locked reads return, since the party's code and whether it is a client decide which table an
 * address goes to. The freight helpers translate between screen text, letter and stored value.
 */
#include "invoicing/operations/CartaCorrecao.h"

#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTransactionScope.h"
#include "platform/rtl/Exceptions.h"

#include <optional>

namespace {

const QString LeiaSeCarta = QStringLiteral(" leia-se: ");

// The openings end in "onde se lê: ", so a district changed from Centro to Jardim reads "No campo
// Bairro do destinatário, onde se lê: Centro leia-se: Jardim". An empty old value leaves nothing
// between the two phrases.
QString FraseCarta(const QString &abertura, const QString &anterior, const QString &atual)
{
    return abertura + anterior + LeiaSeCarta + atual;
}

// A header value of the recipient or of the document, in the order a letter collects them.
struct TCampoCabecalhoCarta
{
    // Recorded as the item of the correction, and also compared with "TIPO_FRETE" to pick out the
    // freight rules.
    const char *Tag;
    const char *Abertura;
    // A pointer to member, so one entry reads the same field from both the current and the new
    // values.
    QString TValoresCarta::*Valor;
    // Column of the client's row, of the party's row, or of the document's row (a "nf" or
    // "serv" correction); only one of the last two for the names and the observation.
    const char *ColunaCliente;
    // May be null only when DoDocumento is true, because a party correction without a client
    // column falls back to this one.
    const char *ColunaParceiro;
    bool DoDocumento;
};

// The order here becomes the order of the recorded rows. An entry with DoDocumento true gets its
// column in ColetaCorrecoesCarta, where anything other than the freight goes to the observation
// column, so another document value needs its own case there.
const TCampoCabecalhoCarta CamposCabecalhoCarta[] = {
    {"ENDERECO_DESTINATARIO", "No campo Endereço do destinatário, onde se lê: ",
     &TValoresCarta::Endereco, "cliruaent", "parrua", false},
    {"BAIRRO_DESTINATARIO", "No campo Bairro do destinatário, onde se lê: ", &TValoresCarta::Bairro,
     "clibaient", "parbai", false},
    {"CEP_DESTINATARIO", "No campo CEP do destinatário, onde se lê: ", &TValoresCarta::CEP,
     "clicepent", "parcep", false},
    {"FONE_DESTINATARIO", "No campo Fone do destinatário, onde se lê: ", &TValoresCarta::Fone,
     "clifoneent", "parfone", false},
    {"TIPO_FRETE", "No campo Tipo de Frete, onde se lê: ", &TValoresCarta::Frete, nullptr, nullptr,
     true},
    {"RAZAO", "No campo Razão Social, onde se lê: ", &TValoresCarta::Razao, nullptr, "pardes",
     false},
    {"FANTASIA", "No campo Fantasia, onde se lê: ", &TValoresCarta::Fantasia, nullptr, "parfan",
     false},
    {"OBS", "No campo observação, onde se lê: ", &TValoresCarta::Obs, nullptr, nullptr, true},
};

// Codes that both parse as integers are compared as numbers, so "060" equals "60" and yields no
// correction. If either one does not parse, an empty one included, the trimmed texts are compared.
bool CstIgualCarta(const QString &a, const QString &b)
{
    bool okA = false, okB = false;
    const int na = a.trimmed().toInt(&okA);
    const int nb = b.trimmed().toInt(&okB);
    if (okA && okB)
        return na == nb;
    return a.trimmed() == b.trimmed();
}

QString ColunaCarta(const char *nome)
{
    return QString::fromLatin1(nome);
}

// The first row of a statement on `db`; an empty list when it returns none.
QList<Variant> LinhaCarta(TDatabase &db, const QString &sql, const Variant &parametros)
{
    // The query ends with this function, but a row lock taken by its statement stays until the
    // transaction ends. Values come back in the order of the select list, which callers index by
    // position.
    TQuery q(&db);
    q.SQL().SetText(sql);
    q.Params().SetValues(parametros);
    q.Open();
    QList<Variant> valores;
    if (!q.Eof()) {
        for (int i = 0; i < q.FieldCount(); ++i)
            valores << q.Fields(i).Value();
    }
    return valores;
}

} // namespace

std::vector<TCorrecaoCarta> ColetaCorrecoesCarta(const TDadosCarta &dados, int parceiro,
                                                 bool cliente)
{
    const bool servico = dados.Documento == TDocumentoCarta::Servico;
    std::vector<TCorrecaoCarta> correcoes;
    for (const TCampoCabecalhoCarta &campo : CamposCabecalhoCarta) {
        const QString tag = ColunaCarta(campo.Tag);
        const QString anterior = dados.Atual.*campo.Valor;
        const QString novo = dados.Novo.*campo.Valor;
        const bool frete = tag == QLatin1String("TIPO_FRETE");
        // A blank new value means "not corrected", so a letter cannot clear a field. The
        // comparison with the old value is untrimmed: "Rua A " against "Rua A" counts as a change
        // and is stored with its space. The freight skips the comparison, so choosing "C" over "C"
        // is still recorded.
        if (frete ? novo.isEmpty() : (novo.trimmed().isEmpty() || novo == anterior))
            continue;
        TCorrecaoCarta c;
        c.Item = tag;
        c.ValorAnterior = anterior;
        c.ValorAtual = novo;
        c.Descricao = FraseCarta(QString::fromUtf8(campo.Abertura), anterior, novo);
        if (campo.DoDocumento) {
            // The freight is a document column; a service note keeps its "0"/"1" codes.
            const QString coluna =
                frete ? (servico ? QStringLiteral("servtipofrete") : QStringLiteral("nftipofrete"))
                      : (servico ? QStringLiteral("servobs") : QStringLiteral("nfobs"));
            // The freight is recorded under "nf" even for a service note, whose update goes to
            // serv; only the observation of a service note is recorded under "serv".
            c.ItemDes = (frete || !servico) ? QStringLiteral("nf") : QStringLiteral("serv");
            c.ItemCod = dados.Codigo;
            c.SQL = servico
                        ? QStringLiteral("update serv set %1 = :0 where servcod = :1").arg(coluna)
                        : QStringLiteral("update nf set %1 = :0 where nfcod = :1").arg(coluna);
            // Only the bound parameter is converted. For a service note with new freight "C", the
            // column receives "0" while the letter's row and sentence keep "C".
            c.Parametros =
                VarArrayOf({frete && servico ? FreteServicoCarta(novo) : novo, dados.Codigo});
        } else {
            c.ItemDes = QStringLiteral("cliente");
            c.ItemCod = parceiro;
            // A client's district goes to cli.clibaient, but its company name has no client column
            // and goes to par.pardes, as it does for a party that is not a client.
            if (cliente && campo.ColunaCliente)
                c.SQL = QStringLiteral("update cli set %1 = :0 where cliparcod = :1")
                            .arg(ColunaCarta(campo.ColunaCliente));
            else
                c.SQL = QStringLiteral("update par set %1 = :0 where parcod = :1")
                            .arg(ColunaCarta(campo.ColunaParceiro));
            c.Parametros = VarArrayOf({novo, parceiro});
        }
        correcoes.push_back(std::move(c));
    }

    const QString rotulo = servico ? QStringLiteral("Serviço:") : QStringLiteral("Produto:");
    // One item can give two corrections, CFOP first and then CST, each with its own row and
    // update.
    for (const TItemCarta &item : dados.Itens) {
        const QString abertura = rotulo + QString::number(item.Produto);
        if (item.CfopNovo > 0 && item.CfopNovo != item.CfopAtual) {
            TCorrecaoCarta c;
            c.Item = QStringLiteral("CFOP");
            c.ItemDes = servico ? QStringLiteral("servi") : QStringLiteral("nfi");
            c.ItemCod = item.Produto;
            // A current CFOP of 0 is recorded as an empty old value, not as "0".
            c.ValorAnterior = item.CfopAtual > 0 ? QString::number(item.CfopAtual) : QString();
            c.ValorAtual = QString::number(item.CfopNovo);
            // For product 15 going from 5102 to 6102 the sentence is "Produto:15. No campo CFOP,
            // onde se lê: 5102 leia-se: 6102".
            c.Descricao = FraseCarta(abertura + QStringLiteral(". No campo CFOP, onde se lê: "),
                                     c.ValorAnterior, c.ValorAtual);
            if (servico) {
                c.SQL = QStringLiteral("update servi set servicfopcod = :0 where serviservcod = "
                                       ":1 and serviproservcod = :2");
                c.Parametros = VarArrayOf({item.CfopNovo, dados.Codigo, item.Produto});
            } else {
                // The packaging is part of the condition so that the same product in another
                // packaging on the invoice keeps its CFOP. ItemCod holds just the product.
                c.SQL = QStringLiteral("update nfi set nficfopcod = :0 where nfinfcod = :1 and "
                                       "nfiprocod = :2 and nfiuvecod = :3");
                c.Parametros =
                    VarArrayOf({item.CfopNovo, dados.Codigo, item.Produto, item.Embalagem});
            }
            correcoes.push_back(std::move(c));
        }
        if (!servico && !item.CstNovo.trimmed().isEmpty() &&
            !CstIgualCarta(item.CstNovo, item.CstAtual)) {
            TCorrecaoCarta c;
            c.Item = QStringLiteral("CST_ICMS");
            c.ItemDes = QStringLiteral("nfi");
            c.ItemCod = item.Produto;
            c.ValorAnterior = item.CstAtual;
            c.ValorAtual = item.CstNovo;
            c.Descricao = FraseCarta(abertura + QStringLiteral(". No campo CST ICMS, onde se lê: "),
                                     c.ValorAnterior, c.ValorAtual);
            c.SQL = QStringLiteral("update nfi set nficstcod = :0 where nfinfcod = :1 and "
                                   "nfiprocod = :2 and nfiuvecod = :3");
            c.Parametros = VarArrayOf({item.CstNovo, dados.Codigo, item.Produto, item.Embalagem});
            correcoes.push_back(std::move(c));
        }
    }
    return correcoes;
}

QString TextoFreteCarta(TDocumentoCarta documento, const QString &frete)
{
    // Anything not recognised as CIF becomes "FOB", an empty freight included. "0" means CIF for a
    // service note only; on an invoice it gives "FOB".
    const bool cif = frete == QLatin1String("C") ||
                     (documento == TDocumentoCarta::Servico && frete == QLatin1String("0"));
    return cif ? QStringLiteral("CIF") : QStringLiteral("FOB");
}

QString LetraFreteCarta(const QString &texto)
{
    // The match is exact, case included. Any other text gives an empty letter, which
    // ColetaCorrecoesCarta takes as no freight chosen.
    if (texto == QLatin1String("CIF"))
        return QStringLiteral("C");
    if (texto == QLatin1String("FOB"))
        return QStringLiteral("F");
    return QString();
}

QString FreteServicoCarta(const QString &letra)
{
    // An empty letter would also give "1"; the collection calls this only after checking that a
    // freight was chosen.
    return letra == QLatin1String("C") ? QStringLiteral("0") : QStringLiteral("1");
}

TCartaGravada GravaCartaCorrecao(const TDadosCarta &dados, int usuario, TDatabase &db,
                                 const void *dono)
{
    const bool servico = dados.Documento == TDocumentoCarta::Servico;
    // Exactly one of these is filled, depending on whether `db` is the connection managed by
    // TControleTransacao. It must be open before the first locking select, since the locks last
    // only as long as the transaction.
    std::optional<TEscopoTransacao> controle;
    std::optional<TTransactionScope> escopo;
    if (&db == TControleTransacao::Banco())
        controle.emplace(dono);
    else
        escopo.emplace(db);

    // The document's row and its client's, in the lock order: a service note before its
    // client, a client before its invoice. The letter is numbered only under them.
    int parceiro = 0;
    bool cliente = false;
    const QString naoEncontrado =
        servico ? QStringLiteral("Nota de serviço não encontrada ou cancelada.")
                : QStringLiteral("Nota fiscal não encontrada.");
    // The note (locked) or the invoice (read; locked after its client) and its party.
    const QList<Variant> nota =
        LinhaCarta(db,
                   servico ? QStringLiteral("select servcliparcod from serv where servcod = :0 "
                                            "and servsta <> 'EX' for update")
                           : QStringLiteral("select nfparcod from nf where nfcod = :0"),
                   dados.Codigo);
    // For a service note the status is part of the condition, so a cancelled note and a missing
    // one end in the same message.
    if (nota.isEmpty())
        throw Exception(naoEncontrado);
    parceiro = nota[0].AsInteger();
    // An empty result means the party has no cli row: nothing is locked here and its address
    // corrections go to par. This lock mode still lets other transactions insert rows whose
    // foreign keys refer to the client.
    cliente = !LinhaCarta(db,
                          QStringLiteral("select cliparcod from cli where cliparcod = :0 for no "
                                         "key update"),
                          parceiro)
                   .isEmpty();
    // The first read of the invoice took no lock and served to find its client. The invoice may
    // have been deleted while waiting for the client's lock, so it is looked up again as it is
    // locked.
    if (!servico &&
        LinhaCarta(db, QStringLiteral("select nfcod from nf where nfcod = :0 for no key update"),
                   dados.Codigo)
            .isEmpty())
        throw Exception(naoEncontrado);

    const std::vector<TCorrecaoCarta> correcoes = ColetaCorrecoesCarta(dados, parceiro, cliente);
    // An aggregate without grouping returns one row even when the document has no letters, so both
    // positions exist. With two letters recorded, the new one gets sequence 3. A rollback does not
    // return the nextval code, so codes can have gaps.
    const QList<Variant> numero = LinhaCarta(
        db,
        servico ? QStringLiteral("select nextval('nfcce_nfccecod_seq'), count(nfcceseq) + "
                                 "1 from nfcce where nfcceservcod = :0")
                : QStringLiteral("select nextval('nfcce_nfccecod_seq'), count(nfcceseq) + "
                                 "1 from nfcce where nfccenfcod = :0"),
        dados.Codigo);
    TCartaGravada carta;
    carta.Codigo = numero.at(0).AsInteger();
    carta.Sequencia = numero.at(1).AsInteger();

    // Every correction, its row and the letter in one round trip.
    TCommandBatch lote(db);
    for (const TCorrecaoCarta &c : correcoes)
        lote.Add(c.SQL, c.Parametros);
    int seq = 0;
    // Rows are numbered from 1 in collection order. With no corrections the batch holds just the
    // nfcce insert and Itens is 0.
    for (const TCorrecaoCarta &c : correcoes)
        lote.Add(QStringLiteral("insert into nfccei (nfcceinfccecod, nfcceiseq, nfcceiitem, "
                                "nfcceiitemcod, nfcceiitemdes, nfcceivaloranterior, "
                                "nfcceivaloratual, nfcceidescricao) values (:0, :1, :2, :3, :4, "
                                ":5, :6, :7)"),
                 VarArrayOf({carta.Codigo, ++seq, c.Item, c.ItemCod, c.ItemDes, c.ValorAnterior,
                             c.ValorAtual, c.Descricao}));
    // Only the column of the document's own kind is filled; the count above and
    // UltimaCartaCorrecao find letters by that same column.
    lote.Add(servico ? QStringLiteral("insert into nfcce (nfccecod, nfcceservcod, nfcceseq, "
                                      "nfccecadusuparcod, nfccecadhorario) values (:0, :1, :2, "
                                      ":3, localtimestamp)")
                     : QStringLiteral("insert into nfcce (nfccecod, nfccenfcod, nfcceseq, "
                                      "nfccecadusuparcod, nfccecadhorario) values (:0, :1, :2, "
                                      ":3, localtimestamp)"),
             VarArrayOf({carta.Codigo, dados.Codigo, carta.Sequencia, usuario}));
    lote.Execute();
    carta.Itens = seq;

    // Must come after the batch has run: an exception before this point leaves the scope
    // unconfirmed, and its destruction undoes the updates along with the letter.
    if (controle)
        controle->Confirmar();
    else
        escopo->Commit();
    return carta;
}

TCartaGravada GravaCartaCorrecao(const TDadosCarta &dados, int usuario)
{
    // Uses the shared connection and leaves `dono` at its null default.
    return GravaCartaCorrecao(dados, usuario, dbvux());
}

int UltimaCartaCorrecao(TDocumentoCarta documento, int codigo)
{
    // Reads without a lock, so another station may record a newer letter right after. The highest
    // nfcceseq decides, not the highest code.
    TQuery q(&dbvux());
    q.SQL().SetText(documento == TDocumentoCarta::Servico
                        ? QStringLiteral("select nfccecod from nfcce where nfcceservcod = :0 "
                                         "order by nfcceseq desc limit 1")
                        : QStringLiteral("select nfccecod from nfcce where nfccenfcod = :0 order "
                                         "by nfcceseq desc limit 1"));
    q.Params().SetValues(codigo);
    q.Open();
    return q.Eof() ? 0 : q.Fields(0).AsInteger();
}
