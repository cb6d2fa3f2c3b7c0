/*
 * Prepares and writes a complement invoice, which adds ICMS values to an invoice already entered
 * and carries no quantity or goods value. The base invoice's items are loaded as maps from nfi
 * column names to values, then changed by typed values or by the lines of an XML. Both ways set a
 * flag on the item, and the save takes only flagged items, so an untouched item never reaches the
 * new invoice. The save checks its input first, then locks the base invoice, takes a number and
 * writes the nf, nfi and nfe rows in one transaction. The remaining queries list invoices with
 * their items, and check an XML's issuer, recipient and products.
 */
#include "invoicing/complement/ComplementoICMS.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/text/Texto.h"
#include "invoicing/complement/TipoOperacao.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"

#include <cmath>

namespace {

// The base item's columns a complement item keeps.
const QStringList &ColunasCopiadas()
{
    // Used in both directions: CarregaItensNotaBase reads these names from the base row and
    // GravaComplementoICMS inserts them into nfi. A name added here must therefore be a real nfi
    // column.
    static const QStringList c =
        QStringLiteral("nfiprocod,nfiuvecod,nfiuvedes,nfiuveun,nfiuvemult,"
                       "nfialiqicms,nfialiqicmsst,nficstipicod,nficstcod,nficfopcod,"
                       "nfivlpis,nfivlpautapis,nfialiqpis,nfivlcofins,"
                       "nfivlpautacofins,nfialiqcofins,nficstpiscofinscod,"
                       "nficsosncod,nfialiqcredsn,nfivlcredicmssn,nficustoreal,"
                       "nficustocompra")
            .split(QLatin1Char(','));
    return c;
}

// What the user types, and what only a supplier's XML fills.
const QStringList &ColunasDigitadas()
{
    // These are not loaded from the base invoice, so a fresh item has no entry for them until
    // something is typed or imported.
    static const QStringList c =
        QStringLiteral("nfibcicms,nfivlicms,nfibcicmsst,nfivlicmsst,nfivloutrasdesp,"
                       "nfidifalpercicmsdest,nfidifalvlicmsdest,nfipercredbcicms,"
                       "nfipercredbcicmsst,nfivlisento,nfialiqipi,nfivlipi")
            .split(QLatin1Char(','));
    return c;
}

// Null equals only null, so going from null to 0 counts as a change. Two numbers are compared with
// a tolerance of 1e-9, which keeps floating-point noise from marking an item as edited.
bool Difere(const Variant &a, const Variant &b)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() != b.IsNull();
    return std::fabs(a.AsFloat() - b.AsFloat()) > 1e-9;
}

// Null counts as 0, so a column that was never filled can enter a sum or a product.
double Soma(const Variant &v)
{
    return v.IsNull() ? 0 : v.AsFloat();
}

// "insert into <tabela> (c…) values (:0 …)" with the values of `campos`, columns in a fixed
// order; the names are ours, never typed text.
std::pair<QString, Variant> InstrucaoInsere(const QString &tabela,
                                            const QHash<QString, Variant> &campos)
{
    // The key order of a QHash is not defined. Sorting gives the same SQL text for the same set of
    // columns: nfnum and nfcod always become "(nfcod,nfnum) values (:0,:1)".
    QStringList colunas = campos.keys();
    colunas.sort();
    QStringList marcas;
    QList<Variant> valores;
    // The marker is numbered before its value is appended, so :n is the position of that value in
    // the array. Swapping the two lines would shift every marker by one.
    for (const QString &c : colunas) {
        marcas << QStringLiteral(":") + QString::number(valores.size());
        valores << campos.value(c);
    }
    return {QStringLiteral("insert into ") + tabela + QStringLiteral(" (") +
                colunas.join(QLatin1Char(',')) + QStringLiteral(") values (") +
                marcas.join(QLatin1Char(',')) + QLatin1Char(')'),
            VarArrayOf(valores)};
}

// Runs at once, which lets the caller catch the database error of this one insert.
void Insere(const QString &tabela, const QHash<QString, Variant> &campos)
{
    const auto [sql, valores] = InstrucaoInsere(tabela, campos);
    ExecutaSQL(sql, valores);
}

// Only adds the insert to the batch; the caller has to call Execute, and errors cannot be tied to
// a single row here.
void Insere(TCommandBatch &lote, const QString &tabela, const QHash<QString, Variant> &campos)
{
    const auto [sql, valores] = InstrucaoInsere(tabela, campos);
    lote.Add(sql, valores);
}

} // namespace

// The columns DigitaValorComplICMS compares with the untouched copy to decide whether an item is
// edited. Typing only into another column, such as nfivlipi, does not mark the item.
const QStringList &ColunasAlteracaoComplICMS()
{
    static const QStringList c =
        QStringLiteral("nfibcicms,nfialiqicms,nfivlicms,nfibcicmsst,nfialiqicmsst,nfivlicmsst,"
                       "nfidifalpercicmsdest,nfidifalvlicmsdest")
            .split(QLatin1Char(','));
    return c;
}

std::vector<TItemComplICMS> CarregaItensNotaBase(int nfcod)
{
    std::vector<TItemComplICMS> itens;
    // The supplier's code comes from a subselect with limit 1, so a product with several codes
    // still gives one row per item. The left join keeps items whose product row is gone. The order
    // by nfiseq matters later: the save numbers the items in the order of this list.
    auto q = AbreConsultaSQL(
        QStringLiteral("select i.*, p.proref, p.prodes, (select f.fpecodproforn from fpe f where "
                       "f.fpeprocod = i.nfiprocod and f.fpeforparcod = n.nfparcod and "
                       "f.fpeempparcod = n.nfempparcod limit 1) as fpecodproforn from nfi i join "
                       "nf n on n.nfcod = i.nfinfcod left join pro p on p.procod = i.nfiprocod "
                       "where i.nfinfcod = :0 order by i.nfiseq"),
        nfcod);
    for (; !q->Eof(); q->Next()) {
        TItemComplICMS item;
        for (const QString &c : ColunasCopiadas())
            item.Campos.insert(c, q->FieldByName(c).Value());
        // Quantity and prices start at zero instead of the base invoice's figures, since a
        // complement adds tax and moves no goods.
        for (const char *zero : {"nfiqtde", "nfivl", "nfivltabunit", "nfivlunit"})
            item.Campos.insert(QString::fromLatin1(zero), Variant(0.0));
        item.Referencia = q->FieldByName(QStringLiteral("proref")).AsString();
        item.Descricao = q->FieldByName(QStringLiteral("prodes")).AsString();
        item.CodigoFornecedor = q->FieldByName(QStringLiteral("fpecodproforn")).AsString();
        itens.push_back(item);
    }
    return itens;
}

// RoundTo takes a power of ten, so -2 means two decimals: a base of 333.33 at 12 gives 39.9996,
// stored as 40.00.
double ValorImpostoComplICMS(double base, double aliquota)
{
    return RoundTo(base * aliquota / 100, -2);
}

// A new rate recalculates its tax from the base already in the item: with a base of 200, changing
// the rate from 12 to 18 sets the tax to 36.00. Typing a base or a tax value recalculates nothing,
// so a tax typed by hand stays until the rate changes.
void DigitaValorComplICMS(TItemComplICMS &item, const QString &coluna, const Variant &valor,
                          const TItemComplICMS &copia)
{
    // Has to be taken before the insert, as afterwards old and new are the same. Entering an
    // unchanged rate again thus keeps a tax value typed by hand.
    const bool mudou = Difere(item.Valor(coluna), valor);
    item.Campos.insert(coluna, valor);
    if (mudou && coluna == QLatin1String("nfialiqicms"))
        item.Campos.insert(
            QStringLiteral("nfivlicms"),
            ValorImpostoComplICMS(Soma(item.Valor(QStringLiteral("nfibcicms"))), Soma(valor)));
    else if (mudou && coluna == QLatin1String("nfialiqicmsst"))
        item.Campos.insert(
            QStringLiteral("nfivlicmsst"),
            ValorImpostoComplICMS(Soma(item.Valor(QStringLiteral("nfibcicmsst"))), Soma(valor)));
    // Worked out afresh on each entry, not just switched on, so typing the original values back
    // takes the item out of the save.
    item.Alterado = false;
    for (const QString &c : ColunasAlteracaoComplICMS())
        if (Difere(item.Valor(c), copia.Valor(c)))
            item.Alterado = true;
}

// Adds XML lines to the items with the same product and packaging. Bases and taxes accumulate
// while rates are replaced: two lines with vICMS of 10 and 5 add 15 to nfivlicms, and nfialiqicms
// ends as the second line's rate. Sums start from what the item already holds, so pass freshly
// loaded items if earlier values must not count.
void ImportaItensXML(std::vector<TItemComplICMS> &itens,
                     const std::vector<TLinhaXMLComplICMS> &linhas, bool simplesNacional)
{
    for (const auto &l : linhas) {
        TItemComplICMS *item = nullptr;
        for (auto &i : itens)
            if (i.Valor(QStringLiteral("nfiprocod")).AsInteger() == l.Produto &&
                i.Valor(QStringLiteral("nfiuvecod")).AsInteger() == l.Embalagem)
                item = &i;
        // A line that matches no item stops the import. Lines before it have already changed
        // `itens`, so a caller that catches this must not take the list as untouched.
        if (!item)
            throw Exception(QStringLiteral("NAO CADASTRADO - ") + l.CodigoFornecedor);
        auto &c = item->Campos;
        const auto soma = [&c](const char *coluna, double valor) {
            const QString nome = QString::fromLatin1(coluna);
            c.insert(nome, Soma(c.value(nome, Variant::Null())) + valor);
        };
        c.insert(QStringLiteral("nfipercredbcicms"), l.pRedBC);
        c.insert(QStringLiteral("nfipercredbcicmsst"), l.pRedBCST);
        // A Simples Nacional issuer states a CSOSN and a credit rate instead of CST and ICMS, so
        // that branch leaves the item's ICMS base, rate and value alone and sets the exempt value
        // to 0.
        if (!simplesNacional) {
            // Only lines of CST 41 are exempt; a taxed line of the product adds nothing.
            soma("nfivlisento", l.CST.trimmed() == QLatin1String("41") ? l.vProd : 0.0);
            c.insert(QStringLiteral("nfialiqicms"), l.pICMS);
            soma("nfibcicms", l.vBC);
            soma("nfivlicms", l.vICMS);
        } else {
            c.insert(QStringLiteral("nficsosncod"), l.CSOSN);
            c.insert(QStringLiteral("nfialiqcredsn"), l.pCredSN);
            c.insert(QStringLiteral("nfivlcredicmssn"), l.vCredICMSSN);
            c.insert(QStringLiteral("nfivlisento"), 0.0);
        }
        // Without this test a line with no ST would replace the rate of an earlier line of the
        // same product by 0, leaving a summed ST tax beside a zero rate.
        if (l.pICMSST > 0) {
            soma("nfibcicmsst", l.vBCST);
            c.insert(QStringLiteral("nfialiqicmsst"), l.pICMSST);
            soma("nfivlicmsst", l.vICMSST);
        }
        c.insert(QStringLiteral("nfialiqipi"), l.pIPI);
        soma("nfivlipi", l.vIPI);
        // Set without comparing to a copy: an item named by the XML is saved even when its figures
        // equal the base invoice's.
        item->Alterado = true;
    }
}

// Refuses an XML whose invoice is already entered, then returns the partner code of its issuer,
// who must be registered as a supplier.
int ValidaEmitenteXML(const QString &cnpjCpf, const QString &nome, int numero, const QString &serie)
{
    // Cancelled invoices ('EX') do not count, so the same number and series can be entered again
    // after a cancellation.
    if (ExisteRegistroSQL(QStringLiteral("select 1 from nf join par on parcod = nfparcod where "
                                         "parcnpjcpf = :0 and nfnum = :1 and nfserie = :2 and "
                                         "nfsta <> 'EX'"),
                          VarArrayOf({cnpjCpf, numero, serie})))
        throw Exception(QStringLiteral("! NOTA: ") + QString::number(numero) +
                        MensagemNotaCadastradaComplICMS);
    // The join with forn leaves out partners that are not suppliers. If several share the document
    // number, the lowest code is taken, so repeated calls give the same answer.
    const int fornecedor = RetornaValorSQL(QStringLiteral("select parcod from par join forn on "
                                                          "forparcod = parcod where parcnpjcpf = "
                                                          ":0 order by parcod limit 1"),
                                           ExtraiDigitos(cnpjCpf))
                               .AsInteger();
    if (fornecedor <= 0)
        throw Exception(QStringLiteral("! Fornecedor: ") + cnpjCpf + QStringLiteral(" - ") + nome +
                        QStringLiteral(" não encontrado."));
    return fornecedor;
}

void ValidaDestinatarioXML(const QString &cnpjCpf, const QString &nome, int empresa)
{
    auto q = AbreConsultaSQL(QStringLiteral("select coalesce(parcnpjcpf,''), coalesce(pardes,'') "
                                            "from par where parcod = :0"),
                             empresa);
    // An unknown company yields an empty document, which makes the comparison fail for a recipient
    // that has one. Apart from outer spaces the texts must be identical, punctuation included.
    const QString cnpjEmpresa = q->Eof() ? QString() : q->Fields(0).AsString().trimmed();
    if (cnpjEmpresa != cnpjCpf.trimmed())
        throw Exception(QStringLiteral("Este XML não está destinada à esta empresa.\r\n"
                                       "Destinatário no XML:") +
                        cnpjCpf + QStringLiteral(" - ") + nome +
                        QStringLiteral("\r\nEmpresa Logada :    ") + cnpjEmpresa +
                        QStringLiteral(" - ") + (q->Eof() ? QString() : q->Fields(1).AsString()));
}

// The supplier's code alone is not enough: the product must also be an item of the base invoice,
// in a packaging marked 'S' in uvedispentr. The result is product and packaging, the two keys by
// which ImportaItensXML finds an item.
std::pair<int, int> ProdutoXMLComplICMS(const QString &codigo, int fornecedor, int empresa,
                                        int notaBase)
{
    auto q = AbreConsultaSQL(
        QStringLiteral("select p.procod, u.uvecod from pro p join uve u on u.uveprocod = "
                       "p.procod and u.uvedispentr = 'S' join fpe f on f.fpeprocod = p.procod "
                       "join nfi i on i.nfiprocod = p.procod and i.nfiuvecod = u.uvecod where "
                       "f.fpecodproforn = :0 and f.fpeforparcod = :1 and f.fpeempparcod = :2 "
                       "and i.nfinfcod = :3 limit 1"),
        VarArrayOf({codigo.trimmed(), fornecedor, empresa, notaBase}));
    // Not finding the product is no error here; the pair of zeros leaves the decision to the
    // caller.
    if (q->Eof())
        return {0, 0};
    return {q->Fields(0).AsInteger(), q->Fields(1).AsInteger()};
}

// An invalid date formats as an empty text, leaving nothing after "De: ".
QString ObservacaoComplICMS(int numero, const QString &serie, const QDate &emissao)
{
    return QStringLiteral("Nota de Complemento de ICMS referente à Nota: ") +
           QString::number(numero) + QStringLiteral("  Serie:") + serie + QStringLiteral("  De: ") +
           emissao.toString(QStringLiteral("dd/MM/yyyy"));
}

// Returns the code, number, series and total of the new invoice. Checks on the input and the
// operation come before the transaction, so those refusals hold no lock; checks on the base
// invoice come after, because they need its row locked.
TComplICMSGravado GravaComplementoICMS(const TDadosComplICMS &d,
                                       const std::vector<TItemComplICMS> &itens, const void *dono)
{
    // Pointers into the caller's vector: nothing is copied, and `itens` must not change size while
    // they are in use.
    std::vector<const TItemComplICMS *> alterados;
    for (const auto &i : itens)
        if (i.Alterado)
            alterados.push_back(&i);
    if (alterados.empty())
        throw Exception(MensagemSemItensComplICMS);
    if (d.Operacao <= 0)
        throw Exception(QStringLiteral("Informe a operação da nota fiscal."));
    // Only the days are compared, so a departure at an earlier hour of the issue day passes. With
    // either date missing the rule is skipped.
    if (d.Saida.isValid() && d.Emissao.isValid() && d.Saida.date() < d.Emissao.date())
        throw Exception(QStringLiteral("Data de emissão não pode ser posterior à data de saída."));
    auto op = AbreConsultaSQL(QStringLiteral("select coalesce(opnfesp,''), "
                                             "coalesce(opnftipoemissaonf,'P') from opnf where "
                                             "opnfcod = :0"),
                              d.Operacao);
    if (op->Eof())
        throw Exception(QStringLiteral("Informe a operação da nota fiscal."));
    const QString especie = op->Fields(0).AsString();
    // Only 'T' keeps the number handed in; null or another value means the number comes from the
    // sequence.
    const bool propria = op->Fields(1).AsString().trimmed() != QLatin1String("T");

    TEscopoTransacao transacao(dono);
    TComplICMSGravado r;
    // 1. the base invoice's row, first of the locks; it must still stand
    auto base = AbreConsultaSQL(QStringLiteral("select nfnum, nfserie, coalesce(nfsta,'') from "
                                               "nf where nfcod = :0 and nfempparcod = :1 for "
                                               "share"),
                                VarArrayOf({d.NotaBase, d.Empresa}));
    // An invoice of another company gives no row either, because the query filters on both codes,
    // and ends in the same message.
    if (base->Eof() || d.NotaBase <= 0)
        throw Exception(QStringLiteral("Selecione a nota fiscal a complementar."));
    // Read under the share lock, so no other transaction can change the status between this test
    // and the commit.
    if (base->Fields(2).AsString().trimmed() == QLatin1String("EX"))
        throw Exception(QStringLiteral("A nota fiscal a complementar foi cancelada."));
    // 2. an own-issue number under the sequence's lock, held until the end
    r.Numero = d.Numero;
    r.Serie = d.Serie;
    if (propria) {
        auto s = AbreConsultaSQL(QStringLiteral("select numero, serie from f_seqnf(:0,:1)"),
                                 VarArrayOf({d.Empresa, d.Operacao}));
        // Both no row and a number of 0 or less mean that the operation has no usable numbering.
        if (s->Eof() || s->Fields(0).AsInteger() <= 0)
            throw Exception(QStringLiteral("Não foi possível encontrar um layout de numeração de "
                                           "nota para a operação: ") +
                            QString::number(d.Operacao));
        r.Numero = s->Fields(0).AsInteger();
        r.Serie = s->Fields(1).AsString();
    }
    // Taken ahead of the insert because the item and NF-e rows need the code too. A sequence does
    // not go back on rollback, so a failed save leaves a gap in the codes.
    r.Codigo = RetornaValorSQL(QStringLiteral("select nextval('nf_nfcod_seq')")).AsInteger();

    // 3. totals of the edited items
    double bcicms = 0, vlicms = 0, bcicmsst = 0, vlicmsst = 0;
    for (const auto *i : alterados) {
        bcicms += Soma(i->Valor(QStringLiteral("nfibcicms")));
        vlicms += Soma(i->Valor(QStringLiteral("nfivlicms")));
        bcicmsst += Soma(i->Valor(QStringLiteral("nfibcicmsst")));
        vlicmsst += Soma(i->Valor(QStringLiteral("nfivlicmsst")));
    }
    // The invoice total is the ST tax alone; the ICMS goes only to its own column. With 50 of ICMS
    // and 20 of ST the total is 20.
    r.Total = vlicmsst;
    // Read once, so an invoice with neither date given gets the same moment for issue and
    // departure.
    const Variant agora = Variant(DataHoraServidor());
    QHash<QString, Variant> nf{
        {QStringLiteral("nfcod"), r.Codigo},
        {QStringLiteral("nfsta"), QStringLiteral("FT")},
        {QStringLiteral("nfempparcod"), d.Empresa},
        {QStringLiteral("nfparcod"), d.Parceiro},
        {QStringLiteral("nfnum"), r.Numero},
        {QStringLiteral("nfserie"), r.Serie},
        {QStringLiteral("nfdtemi"), d.Emissao.isValid() ? Variant(d.Emissao) : agora},
        {QStringLiteral("nfdtsai"), d.Saida.isValid() ? Variant(d.Saida) : agora},
        {QStringLiteral("nfopnfcod"), d.Operacao},
        {QStringLiteral("nfespecie"), especie},
        {QStringLiteral("nftipoemissao"), QString::fromLatin1(d.Direcao == ComplSaida ? "P" : "T")},
        {QStringLiteral("nfmodelo"), QStringLiteral("55")},
        {QStringLiteral("nftipofrete"), QStringLiteral("C")},
        {QStringLiteral("nfcadusuparcod"), d.Usuario},
        {QStringLiteral("nfdevolnfcod"), d.NotaBase},
        {QStringLiteral("nfdevolnum"), base->Fields(0).Value()},
        {QStringLiteral("nfdevolserie"), base->Fields(1).Value()},
        {QStringLiteral("nfvl"), vlicmsst},
        {QStringLiteral("nfbcicms"), bcicms},
        {QStringLiteral("nfvlicms"), vlicms},
        {QStringLiteral("nfbcicmsst"), bcicmsst},
        {QStringLiteral("nfvlicmsst"), vlicmsst},
        {QStringLiteral("nfobs"), d.Observacao},
    };
    // Every other amount, weight and volume of the header is written as an explicit zero.
    for (const char *zero :
         {"nfvlpro", "nfvlfrete", "nfvlseguro", "nfvldesc", "nfvloutrasdesp", "nfvlipi",
          "nfvlisento", "nfvloutros", "nfpesobruto", "nfpesoliq", "nfvol"})
        nf.insert(QString::fromLatin1(zero), Variant(0.0));
    // Kept out of the batch so that a clash on nf_numero_key can be told apart and reported with
    // the invoice number. Other database errors go on unchanged.
    try {
        Insere(QStringLiteral("nf"), nf);
    } catch (const EDatabaseError &e) {
        if (e.ConstraintName() == QLatin1String("nf_numero_key"))
            throw Exception(QStringLiteral("! NOTA: ") + QString::number(r.Numero) +
                            MensagemNotaCadastradaComplICMS);
        throw;
    }
    // 4. the stamp, the items numbered 1..n in their order and the NF-e row, in one round trip
    TCommandBatch lote(dbvux());
    // In PostgreSQL now() is the start of the transaction, so the stamps on the header, the items
    // and the NF-e row are identical.
    lote.Add(QStringLiteral("update nf set nfcadhorario = now() where nfcod = :0"), r.Codigo);
    int seq = 0;
    for (const auto *i : alterados) {
        QHash<QString, Variant> campos;
        // A column the item has no entry for is left out of the insert, so the database default
        // applies instead of an explicit null.
        for (const QString &c : ColunasCopiadas() + ColunasDigitadas())
            if (i->Campos.contains(c))
                campos.insert(c, i->Campos.value(c));
        // Set after the copy, so the zeros hold whatever the item's map contains for these
        // columns.
        for (const char *zero : {"nfiqtde", "nfivl", "nfivltabunit", "nfivlunit"})
            campos.insert(QString::fromLatin1(zero), Variant(0.0));
        campos.insert(QStringLiteral("nfinfcod"), r.Codigo);
        campos.insert(QStringLiteral("nfinfempparcod"), d.Empresa);
        campos.insert(QStringLiteral("nfinfparcod"), d.Parceiro);
        campos.insert(QStringLiteral("nfinfnum"), r.Numero);
        campos.insert(QStringLiteral("nfinfserie"), r.Serie);
        campos.insert(QStringLiteral("nfiseq"), ++seq);
        campos.insert(QStringLiteral("nficadusuparcod"), d.Usuario);
        Insere(lote, QStringLiteral("nfi"), campos);
    }
    lote.Add(QStringLiteral("update nfi set nficadhorario = now() where nfinfcod = :0"), r.Codigo);
    // The caller's NF-e values come first and the keys are inserted over them, so an entry of the
    // same name cannot point the row at another invoice.
    QHash<QString, Variant> nfe = d.NFe;
    nfe.insert(QStringLiteral("nfenfcod"), r.Codigo);
    nfe.insert(QStringLiteral("nfenfempparcod"), d.Empresa);
    nfe.insert(QStringLiteral("nfenfparcod"), d.Parceiro);
    nfe.insert(QStringLiteral("nfenfnum"), r.Numero);
    nfe.insert(QStringLiteral("nfenfserie"), r.Serie);
    nfe.insert(QStringLiteral("nfecadusuparcod"), d.Usuario);
    Insere(lote, QStringLiteral("nfe"), nfe);
    lote.Add(QStringLiteral("update nfe set nfecadhorario = now() where nfenfcod = :0"), r.Codigo);
    lote.Execute();
    // Must stay last: an exception from any step above leaves the function before the
    // confirmation.
    transacao.Confirmar();
    return r;
}

// Lists a company's invoices, newest entry first, leaving out those with status 'EX' or 'NA' and
// those of operation types AJ and IC.
std::unique_ptr<TQuery> AbreNotasComplICMS(int direcao, bool somentePropria,
                                           const QString &statusOperacao, int empresa)
{
    QString sql = QStringLiteral(
        "select distinct nfcod, nfnum, nfserie, nfempparcod, nfparcod, nfdtemi, nfvl, opnfcod, "
        "opnftopnfcod, nfcadhorario, nfdevolnum, nfdevolserie, nftipoemissao, nfdevolnfcod, "
        "pardes from nf join par on parcod = nfparcod join opnf on opnfcod = nfopnfcod "
        "where (nfsta<>'EX') and nfempparcod = :0 and nfcod > 0");
    QList<Variant> p{empresa};
    if (somentePropria)
        sql += QStringLiteral(" and nftipoemissao = 'P'");
    // The marker :1 and its value are added together; a further optional filter with a value would
    // have to number its marker by the size of `p`.
    if (!statusOperacao.isEmpty()) {
        sql += QStringLiteral(" and opnfsta = :1");
        p << statusOperacao;
    }
    // The type's text is joined into the SQL directly, which works because it comes from a
    // constant of the program and not from input.
    sql += QStringLiteral(" and opnftopnfcod not in ('AJ') and nfsta <> 'NA' and "
                          "opnftopnfcod <> '") +
           TipoOperacaoParaTexto(TTipoOperacao::IC) + QLatin1Char('\'');
    // A direction that is neither of the two constants adds no filter, so both natures are listed.
    if (direcao == ComplEntrada)
        sql += QStringLiteral(" and opnfnat = 'E'");
    else if (direcao == ComplSaida)
        sql += QStringLiteral(" and opnfnat = 'S'");
    // With select distinct PostgreSQL accepts only sort columns that are also selected, so
    // nfcadhorario and nfnum must stay in the select list.
    sql += QStringLiteral(" order by nfcadhorario desc, nfnum desc");
    return AbreConsultaSQL(sql, VarArrayOf(p));
}

std::unique_ptr<TQuery> AbreItensNotaComplICMS(int nfcod)
{
    // The available quantity is the item's own less what non-cancelled invoices linked through
    // nfdevolnfcod carry for the same product and packaging: 10 with linked quantities of 3 and 2
    // gives 5. Complements saved above use the same link but have quantity 0, so they take nothing
    // away. The coalesce keeps the full quantity when nothing is linked, where the sum would be
    // null.
    return AbreConsultaSQL(
        QStringLiteral("select i.nfiprocod, p.proref, p.prodes, i.nfiuvedes, i.nficstcod, "
                       "i.nficfopcod, i.nfiqtde as qtde, i.nfiqtde - coalesce((select "
                       "sum(d.nfiqtde) from nfi d join nf n on n.nfcod = d.nfinfcod where "
                       "n.nfdevolnfcod = i.nfinfcod and n.nfsta <>'EX' and d.nfiprocod = "
                       "i.nfiprocod and d.nfiuvecod = i.nfiuvecod), 0) as qtde_disp_devol, "
                       "i.nfivl as valor from nfi i left join pro p on p.procod = i.nfiprocod "
                       "where i.nfinfcod = :0 order by p.proref, i.nfiprocod"),
        nfcod);
}
