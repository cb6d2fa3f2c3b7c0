/*
 * Builds an invoice out of a stored sale, as rows and SQL text for the caller to run. LeVenda and
 * ProximoNumero read the sale's data and the next number, which together with the caller's values
 * make up the TCabecalho shared by header, items and NF-e row. TItensDaNota::Adiciona then turns
 * each sale item into an insert row, fills a map of its values and remembers its stock data.
 * TTotaisNota sums such maps, and once rounded its columns go into LinhaCabecalho. The stock
 * statement comes last, since ParametrosEstoque covers just the items added so far.
 */
#include "invoicing/NotaDaVenda.h"

#include "core/data/ArraySQL.h"
#include "core/data/ConsultaSQL.h"
#include "invoicing/ProporcionaValor.h"
#include "invoicing/returns/SQLDevolucao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"

#include <cmath>

namespace nota_venda {

double Valor(const TDataSet &d, const QString &campo)
{
    return d.FieldByName(campo).AsFloat();
}

// Compares at six decimals, so that noise from floating-point sums doesn't count: 1.0000004 is not
// above 1, as both become 1000000, while 1.000001 is.
bool Acima(double a, double b)
{
    return std::llround(a * 1e6) > std::llround(b * 1e6);
}

// Same six-decimal scale as Acima, so two values that are not different here are never above one
// another there.
bool Difere(double a, double b)
{
    return std::llround(a * 1e6) != std::llround(b * 1e6);
}

// Throws with the caller's text when the sale doesn't exist, so the message can suit the operation
// being done.
TVenda LeVenda(int venda, const QString &naoEncontrada)
{
    // Codes of zero or below never match, even if such a row exists. The inner join also needs the
    // sale's operation to be present in opnf.
    auto q = AbreConsultaSQL(QStringLiteral("select v.nfempparcod, v.nfparcod, o.opnfsta, "
                                            "o.opnfesp from nf v join opnf o on o.opnfcod = "
                                            "v.nfopnfcod where v.nfcod = :0 and v.nfcod > 0"),
                             venda);
    if (q->Eof())
        throw Exception(naoEncontrada);
    TVenda v;
    v.Empresa = q->FieldByName(QStringLiteral("nfempparcod")).AsInteger();
    v.Parceiro = q->FieldByName(QStringLiteral("nfparcod")).AsInteger();
    // Trimmed before the cut, so that leading blanks don't use up the two characters kept.
    v.Status = q->FieldByName(QStringLiteral("opnfsta")).AsString().trimmed().left(2);
    v.Especie = q->FieldByName(QStringLiteral("opnfesp")).AsString();
    return v;
}

TNumeroNota ProximoNumero(int empresa, int operacao, const QString &descricao)
{
    auto seq =
        AbreConsultaSQL(QStringLiteral("select empresa,layout,numero,serie from f_seqnf(:0,:1) "),
                        VarArrayOf({empresa, operacao}));
    // The function signals that no layout fits by a company of zero or less, so this is tested
    // before the number and series are used.
    if (seq->FieldByName(QStringLiteral("empresa")).AsInteger() <= 0)
        throw Exception(QStringLiteral("Não foi encontrado um layout para esta operação ") +
                        QString::number(operacao) + QStringLiteral(" - ") + descricao +
                        QStringLiteral(" que esteja associado à empresa.\r\nContate o suporte "
                                       "técnico."));
    return {seq->FieldByName(QStringLiteral("numero")).AsInteger(),
            seq->FieldByName(QStringLiteral("serie")).AsString()};
}

// Every total starts at 0, so each column is present even if no item is added.
TTotaisNota::TTotaisNota()
{
    for (const char *c :
         {"nfvl", "nfbcicms", "nfvlicms", "nfbcicmsst", "nfvlicmsst", "nfvlpro", "nfvlipi",
          "nfvlisento", "nfvloutros", "nfvloutrasdesp", "nfpesobruto", "nfpesoliq", "nfvol"})
        totais_[L(c)] = 0;
}

// Takes the map by non-const reference because operator[] adds a missing column as 0; an item
// lacking some tax therefore counts as zero for it. Weights and volume are per unit and are
// multiplied by qtde here, while the map's values are already for the whole quantity.
void TTotaisNota::SomaItem(std::map<QString, double> &v, double pesoBruto, double pesoLiq,
                           double volume, double qtde)
{
    // The invoice total is goods plus charges, ST and IPI, less the discount: 100 of goods, 10 of
    // freight, 5 of ST and 15 of discount give 100. The own ICMS in nfivlicms is left out of this
    // sum.
    totais_[QStringLiteral("nfvl")] += v["nfivl"] + v["nfivlfrete"] + v["nfivlseguro"] +
                                       v["nfivlicmsst"] + v["nfifcpvlqicmsst"] + v["nfivlipi"] +
                                       v["nfivloutrasdesp"] - v["nfivldesc"];
    totais_[QStringLiteral("nfbcicms")] += v["nfibcicms"];
    totais_[QStringLiteral("nfvlicms")] += v["nfivlicms"];
    totais_[QStringLiteral("nfbcicmsst")] += v["nfibcicmsst"];
    totais_[QStringLiteral("nfvlicmsst")] += v["nfivlicmsst"];
    totais_[QStringLiteral("nfvlpro")] += v["nfivl"];
    totais_[QStringLiteral("nfvlipi")] += v["nfivlipi"];
    totais_[QStringLiteral("nfvlisento")] += v["nfivlisento"];
    totais_[QStringLiteral("nfvloutros")] += v["nfivloutros"];
    totais_[QStringLiteral("nfvloutrasdesp")] += v["nfivloutrasdesp"];
    totais_[QStringLiteral("nfpesobruto")] += pesoBruto * qtde;
    totais_[QStringLiteral("nfpesoliq")] += pesoLiq * qtde;
    totais_[QStringLiteral("nfvol")] += volume * qtde;
}

// To be called after the last SomaItem. Rounding the sums rather than the items keeps small
// fractions: three items of 0.004 give 0.012 and so 0.01, where rounding each first would give 0.
void TTotaisNota::Arredonda()
{
    // Weights and volume are not money and keep their decimals.
    for (auto &[coluna, valor] : totais_)
        if (!coluna.startsWith(QLatin1String("nfpeso")) && coluna != QLatin1String("nfvol"))
            valor = RoundTo(valor, -2);
}

// Maps product and packaging to the zero-based row in the dataset. It moves the cursor and leaves
// it at the end, so a caller needing a current row must position it again.
QHash<QPair<int, int>, int> LinhasDosItens(TDataSet &itens)
{
    QHash<QPair<int, int>, int> r;
    int linha = 0;
    for (itens.First(); !itens.Eof(); itens.Next(), ++linha) {
        const auto chave = ChaveItem(itens.FieldByName(QStringLiteral("nfiprocod")).AsInteger(),
                                     itens.FieldByName(QStringLiteral("nfiuvecod")).AsInteger());
        // The first row wins for a repeated pair: (10,1), (10,2), (10,1) gives rows 0 and 1, and
        // the third is ignored though it still advances the count.
        if (!r.contains(chave))
            r.insert(chave, linha);
    }
    return r;
}

// Meant to run before Adiciona, which copies these codes without checking them. campoCfop should
// name the same field as the rule's CampoCfop, or a different CFOP is checked from the one
// written.
void VerificaTributosDevolucao(const TDataSet &item, const QString &campoCfop)
{
    const Variant cfop = item.FieldByName(campoCfop).Value();
    if (cfop.IsNull() || cfop.AsInteger() == 0)
        throw Exception(MensagemCFOPDevolucao());
    // An item sold without a PIS/COFINS CST passes; just one that has a CST needs a counterpart
    // for the return.
    if (!item.FieldByName(QStringLiteral("nficstpiscofinscod")).AsString().isEmpty() &&
        item.FieldByName(QStringLiteral("cstpcdevol")).AsString().isEmpty())
        throw Exception(
            QStringLiteral("Não foi possivel encontrar uma CST de devolução revefente à CST:") +
            item.FieldByName(QStringLiteral("nficstpiscofinscod")).AsString());
}

namespace {

// The ST columns written as 0 for items whose ufitem is DF.
bool ZeradaNoDF(const QString &coluna)
{
    return coluna == QLatin1String("nfibcicmsst") || coluna == QLatin1String("nfivlicmsst") ||
           coluna == QLatin1String("nfifcpvlqicmsst");
}

} // namespace

TItensDaNota::TItensDaNota(const TRegraItensDaVenda &regra, const TCabecalho &cabecalho)
    : regra_(regra), c_(cabecalho), seq_proximo_(regra.PrimeiroSeq)
{
}

// Appends one item for the given qtde, reading the sale's data from the current row of vi. Each
// call uses up a sequence number and adds to the stock lists, so it must run once per item. Map
// entries for columns outside regra_.Proporcionais are left as the caller passed them.
TLinhaInsert &TItensDaNota::Adiciona(const TDataSet &vi, int produto, int embalagem, double qtde,
                                     std::map<QString, double> &valores)
{
    const int seq = seq_proximo_++;
    seq_.insert(ChaveItem(produto, embalagem), seq);
    const bool df = vi.FieldByName(QStringLiteral("ufitem")).AsString() == QLatin1String("DF");
    const double qtdeVenda = Valor(vi, QStringLiteral("nfiqtde"));
    // What is left before this item: with 10 sold and 4 in the rule's CampoTomado field, 6 remain.
    const double restante = qtdeVenda - Valor(vi, regra_.CampoTomado);
    // A null multiplier counts as 1, so the packaging is taken as a single unit.
    const double mult = vi.FieldByName(QStringLiteral("nfiuvemult")).IsNull()
                            ? 1
                            : Valor(vi, QStringLiteral("nfiuvemult"));
    TLinhaInsert l;
    l.Add(QStringLiteral("nfinfcod"), c_.Nfcod);
    l.Add(QStringLiteral("nfiseq"), seq);
    l.Add(QStringLiteral("nfinfempparcod"), c_.Empresa);
    l.Add(QStringLiteral("nfinfparcod"), c_.Parceiro);
    l.Add(QStringLiteral("nfinfnum"), c_.Numero);
    l.Add(QStringLiteral("nfinfserie"), Variant(c_.Serie));
    // The rule's lists must not repeat a column or name one added elsewhere in this method: Add
    // doesn't check for duplicates and the database refuses an insert that names a column twice.
    for (const char *c : regra_.Copiadas)
        l.Add(L(c), vi.FieldByName(L(c)).Value());
    for (const char *c : regra_.ZeradasNoDF)
        l.Add(L(c), df ? Variant(0) : vi.FieldByName(L(c)).Value());
    for (const char *c : regra_.Proporcionais) {
        const QString coluna = L(c);
        double v = 0;
        if (!df || !ZeradaNoDF(coluna)) {
            // In the Federal District the ST value travels as other expenses.
            const QString origem = df && coluna == QLatin1String("nfivloutrasdesp")
                                       ? QStringLiteral("nfivlicmsst")
                                       : coluna;
            // The s_ field follows the target column, not origem: in DF the value comes from
            // nfivlicmsst but is still paired with s_nfivloutrasdesp.
            v = ProporcionaValor(Valor(vi, origem), qtde, qtdeVenda, restante,
                                 Valor(vi, QStringLiteral("s_") + coluna));
        }
        // The same figure goes to the map and to the row, so totals summed from the map agree with
        // the items written.
        valores[coluna] = v;
        l.Add(coluna, v);
    }
    l.Add(QStringLiteral("nfiqtde"), qtde);
    // Quantity in base units: 3 packages with a multiplier of 12 give 36.
    l.Add(QStringLiteral("nfipqtde"), qtde * mult);
    l.Add(QStringLiteral("nficfopcod"), vi.FieldByName(regra_.CampoCfop).Value());
    const QString cst = vi.FieldByName(QStringLiteral("nficstcod")).AsString();
    l.Add(QStringLiteral("nficstcod"), Variant(cst.isEmpty() ? regra_.CSTPadrao : cst));
    // The IPI and PIS/COFINS codes are the return counterparts, not those the item was sold with.
    l.Add(QStringLiteral("nficstipicod"), vi.FieldByName(QStringLiteral("cstipidevol")).Value());
    l.Add(QStringLiteral("nficstpiscofinscod"),
          vi.FieldByName(QStringLiteral("cstpcdevol")).Value());
    l.Add(QStringLiteral("nficadusuparcod"), c_.Usuario);
    l.Add(QStringLiteral("nficadhorario"), Variant(c_.Agora));
    linhas_.push_back(l);

    // These six lists run in parallel: index i is the same item in each, so they must always be
    // appended to together.
    produtos_ << Variant(produto);
    embalagens_ << Variant(embalagem);
    descricoes_ << vi.FieldByName(QStringLiteral("nfiuvedes")).Value();
    unidades_ << vi.FieldByName(QStringLiteral("nfiuveun")).Value();
    multiplicadores_ << Variant(mult);
    quantidades_ << Variant(qtde);
    // Refers to the stored row, so columns the caller adds to it become part of the insert.
    return linhas_.back();
}

// One call moves the stock of all items, passed as arrays. The es character is put into the SQL
// text as a literal, not bound, so it takes no parameter number.
QString TItensDaNota::SQLEstoque(char es)
{
    return QStringLiteral("select f_insert_estmv_lista(cast(:0 as integer[]), cast(:1 as "
                          "integer[]), cast(:2 as integer[]), cast(:3 as text[]), cast(:4 as "
                          "text[]), cast(:5 as numeric[]), '%1', :6, cast(:7 as numeric[]), :8, "
                          ":9, :10, :11, :12, :13, :14)")
        .arg(QLatin1Char(es));
}

Variant TItensDaNota::ParametrosEstoque(const QString &status, const QString &titulo,
                                        const QString &historico, int operacao,
                                        const QString &tipo) const
{
    // The order must match :0 to :14 in SQLEstoque. The company is repeated once per item to give
    // its array the same length as the others.
    return VarArrayOf({ArrayValoresSQL(QList<Variant>(produtos_.size(), Variant(c_.Empresa))),
                       ArrayValoresSQL(produtos_), ArrayValoresSQL(embalagens_),
                       ArrayValoresSQL(descricoes_), ArrayValoresSQL(unidades_),
                       ArrayValoresSQL(multiplicadores_), status, ArrayValoresSQL(quantidades_),
                       titulo, historico, c_.Numero, c_.Usuario, c_.Parceiro, operacao, tipo});
}

// Parameters :0 to :6 feed the function and :7 to :10 select the lot row by invoice, product,
// packaging and lot. Description, unit and multiplier come from nfilote itself, so that row must
// exist first; without it the select yields nothing and the function isn't called. funcao goes in
// as SQL text and must be a plain function name.
QString TItensDaNota::SQLMovimentoLote(const QString &funcao, char es)
{
    return QStringLiteral("select %1(:0, l.nfiloteprocod, l.nfiloteuvecod, l.nfiloteuvedes, "
                          "l.nfiloteuveun, cast(l.nfiloteuvemult as numeric), l.nfilotelotecod, "
                          "'%2', :1, cast(:2 as numeric), :3, :4, :5, :6) from nfilote l where "
                          "l.nfilotenfcod = :7 and l.nfiloteprocod = :8 and l.nfiloteuvecod = :9 "
                          "and l.nfilotelotecod = :10")
        .arg(funcao, QString(QLatin1Char(es)));
}

// Pass totals that have been through Arredonda, as they are copied here unrounded. The columns in
// copiadas must not be among those set here, for the insert would name them twice.
TLinhaInsert LinhaCabecalho(const TItensDaNota::TCabecalho &c, const Variant &status, int operacao,
                            const QString &especie, const QString &tipoEmissao,
                            const TTotaisNota &totais, const TDataSet &venda,
                            std::initializer_list<const char *> copiadas)
{
    TLinhaInsert h;
    h.Add(QStringLiteral("nfcod"), c.Nfcod);
    h.Add(QStringLiteral("nfempparcod"), c.Empresa);
    h.Add(QStringLiteral("nfparcod"), c.Parceiro);
    h.Add(QStringLiteral("nfnum"), c.Numero);
    h.Add(QStringLiteral("nfserie"), Variant(c.Serie));
    h.Add(QStringLiteral("nfsta"), status);
    h.Add(QStringLiteral("nfdtemi"), Variant(c.Agora));
    h.Add(QStringLiteral("nfdtsai"), Variant(c.Agora));
    h.Add(QStringLiteral("nfcadhorario"), Variant(c.Agora));
    h.Add(QStringLiteral("nfcadusuparcod"), c.Usuario);
    h.Add(QStringLiteral("nfopnfcod"), operacao);
    h.Add(QStringLiteral("nfespecie"), Variant(especie));
    h.Add(QStringLiteral("nftipoemissao"), Variant(tipoEmissao));
    h.Add(QStringLiteral("nfmodelo"), Variant(QStringLiteral("55")));
    for (const auto &[coluna, valor] : totais.Colunas())
        h.Add(coluna, valor);
    // TTotaisNota keeps no sums for these three, so they are set explicitly.
    for (const char *col : {"nfvlfrete", "nfvlseguro", "nfvldesc"})
        h.Add(L(col), 0);
    for (const char *col : copiadas)
        h.Add(L(col), venda.FieldByName(L(col)).Value());
    return h;
}

// Repeats the number, series and parties from the same TCabecalho as the header, which keeps the
// two rows in agreement.
void AdicionaLinhaNFe(TCommandBatch &linhas, const TItensDaNota::TCabecalho &c,
                      const Variant &chave)
{
    linhas.Add(QStringLiteral("insert into nfe (nfenfcod, nfenfempparcod, nfenfnum, nfenfserie, "
                              "nfenfparcod, nfecadhorario, nfecadusuparcod, nfechave) values (:0, "
                              ":1, :2, :3, :4, :5, :6, :7)"),
               VarArrayOf({c.Nfcod, c.Empresa, c.Numero, c.Serie, c.Parceiro, Variant(c.Agora),
                           c.Usuario, chave}));
}

} // namespace nota_venda
