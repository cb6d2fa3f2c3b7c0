/*
 * Checks the amounts of an electronic invoice and returns one message per problem, so an empty
 * list means none was found. One check compares the totals group with what the items add up to;
 * the other compares the amounts with the capacity of the database columns they go to. The second
 * is driven by the tables CamposTotais and CamposItem, which pair an XML tag with a column, and by
 * column sizes read from the database on each call. CriticasValoresNotaXML joins both lists,
 * totals first.
 */
#include "receiving/ValoresNotaXML.h"

#include "core/data/ConsultaSQL.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/SysUtils.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

namespace {

double V(const Currency &c)
{
    return c.ToDouble();
}

// Shows at least two places and up to four, so an amount such as 0.125 is not cut in a message.
QString Valor(double v)
{
    return FormatFloat(QStringLiteral("#,##0.00##"), v);
}

// Two sums of values of two places differ by more than a cent.
bool Difere(double a, double b)
{
    // Going to whole cents first removes the residue of double sums. 10.00 against 10.01 is 1000
    // against 1001 and passes; against 10.02 the gap is 2 and is reported.
    return std::llabs(std::llround(a * 100) - std::llround(b * 100)) > 1;
}

// What the items add up to, as the totals group must show it.
struct TSomaItens
{
    double produtos = 0; // goods that count in the total (indTot 1)
    double servicos = 0; // services (ISSQN) that count in the total
    double descontos = 0, frete = 0, seguro = 0, outras = 0;
    double bc = 0, icms = 0, bcst = 0, st = 0, fcpst = 0, ipi = 0, ii = 0, ipiDevolvido = 0;
    double desonerado = 0; // exempted ICMS deducted from the total
};

// Adds up every line of the invoice, in doubles, for CriticasTotaisNotaXML.
TSomaItens SomaItens(const TNFe &nfe)
{
    TSomaItens s;
    for (const auto &d : nfe.det) {
        const TProd &p = d->prod;
        const TImposto &i = d->imposto;
        // An item outside the total adds to neither goods nor services, yet its discount, freight
        // and taxes are still summed below. A filled cListServ is what marks a service.
        if (p.indTot == TindTot::indTot1)
            (i.ISSQN.cListServ.trimmed().isEmpty() ? s.produtos : s.servicos) += V(p.vProd);
        s.descontos += V(p.vDesc);
        s.frete += V(p.vFrete);
        s.seguro += V(p.vSeg);
        s.outras += V(p.vOutro);
        s.bc += V(i.ICMS.vBC);
        s.icms += V(i.ICMS.vICMS);
        s.bcst += V(i.ICMS.vBCST);
        s.st += V(i.ICMS.vICMSST);
        s.fcpst += V(i.ICMS.vFCPST);
        s.ipi += V(i.IPI.vIPI);
        s.ii += V(i.II.vII);
        s.ipiDevolvido += V(d->vIPIDevol);
        // Only an explicit iexNao keeps the exempted ICMS out of the deduction; any other state of
        // the indicator counts as deducted.
        if (i.ICMS.indDeduzDeson != TIndicadorEx::iexNao)
            s.desonerado += V(i.ICMS.vICMSDeson);
    }
    return s;
}

// The largest value a numeric column holds: its integer digits and its places.
struct TLimiteColuna
{
    int inteiros = 0;
    int casas = 0;

    // For numeric(5,2), with 3 integer digits and 2 places, the bound is 1000 - 0.005 = 999.995:
    // 999.99 fits, while 999.995 would round to 1000.00. The sign does not matter.
    bool Cabe(double v) const
    {
        // A value that rounds, at the column's places, to 10^inteiros does not fit.
        return std::fabs(v) < std::pow(10.0, inteiros) - 0.5 * std::pow(10.0, -casas);
    }
    // The largest value that fits, written with the column's own places: 1000 - 0.01 = 999.99 for
    // numeric(5,2).
    QString Texto() const
    {
        return FormatFloat(QStringLiteral("#,##0.") + QString(casas, QLatin1Char('0')),
                           std::pow(10.0, inteiros) - std::pow(10.0, -casas));
    }
};

// The numeric columns of the tables an entry is stored in ("table.column"); a column of another
// type (double precision: quantities, rates) has no limit to check.
QHash<QString, TLimiteColuna> LimitesColunas()
{
    // Keys look like "nf.nfvl" and must match the column names in the tables below exactly, since
    // a column not found here is simply not checked. Numeric columns declared without a precision
    // are left out by the query.
    QHash<QString, TLimiteColuna> limites;
    std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select table_name || '.' || column_name as coluna, numeric_precision, "
                       "numeric_scale from information_schema.columns where table_schema = "
                       "current_schema() and data_type = 'numeric' and numeric_precision is not "
                       "null and table_name in ('nf', 'nfi', 'cprpg')"));
    for (; !q->Eof(); q->Next()) {
        const int precisao = q->FieldByName(QStringLiteral("numeric_precision")).AsInteger();
        const int casas = q->FieldByName(QStringLiteral("numeric_scale")).AsInteger();
        // Precision counts all digits, so the integer digits are what remains after the places:
        // numeric(15,2) gives 13 and 2.
        limites.insert(q->FieldByName(QStringLiteral("coluna")).AsString(),
                       {precisao - casas, casas});
    }
    return limites;
}

// The totals the header takes, by the column each goes to.
struct TCampoTotalXML
{
    const char *tag;
    const char *coluna;
    // A pointer to member, so one loop can read each total from the invoice's ICMSTot.
    Currency TICMSTot::*valor;
};

const TCampoTotalXML CamposTotais[] = {{"vNF", "nf.nfvl", &TICMSTot::vNF},
                                       {"vProd", "nf.nfvlpro", &TICMSTot::vProd},
                                       {"vBC", "nf.nfbcicms", &TICMSTot::vBC},
                                       {"vICMS", "nf.nfvlicms", &TICMSTot::vICMS},
                                       {"vBCST", "nf.nfbcicmsst", &TICMSTot::vBCST},
                                       {"vST", "nf.nfvlicmsst", &TICMSTot::vST},
                                       {"vIPI", "nf.nfvlipi", &TICMSTot::vIPI},
                                       {"vFrete", "nf.nfvlfrete", &TICMSTot::vFrete},
                                       {"vSeg", "nf.nfvlseguro", &TICMSTot::vSeg},
                                       {"vDesc", "nf.nfvldesc", &TICMSTot::vDesc},
                                       {"vOutro", "nf.nfvloutrasdesp", &TICMSTot::vOutro}};

// The values of an item the entry stores. The lines of one product are one item of the entry:
// the values it adds up are checked as sums, the others line by line.
struct TCampoItemXML
{
    const char *tag;
    const char *coluna;
    bool soma;
    // A function rather than a pointer to member, because the values sit at different depths: in
    // the product, the ICMS, the IPI, the PIS or the COFINS.
    double (*valor)(const TDetCollectionItem &);
};

// vProd must stay the first row: CriticasLimitesNotaXML takes valores[0] as the product's value
// when it works out the unit price. Other rows can be added freely, as QtdCamposItem follows the
// table's size.
const TCampoItemXML CamposItem[] = {
    {"vProd", "nfi.nfivl", true, [](const TDetCollectionItem &d) { return V(d.prod.vProd); }},
    {"vDesc", "nfi.nfivldesc", true, [](const TDetCollectionItem &d) { return V(d.prod.vDesc); }},
    {"vFrete", "nfi.nfivlfrete", true,
     [](const TDetCollectionItem &d) { return V(d.prod.vFrete); }},
    {"vSeg", "nfi.nfivlseguro", true, [](const TDetCollectionItem &d) { return V(d.prod.vSeg); }},
    {"vOutro", "nfi.nfivloutrasdesp", true,
     [](const TDetCollectionItem &d) { return V(d.prod.vOutro); }},
    {"vBC", "nfi.nfibcicms", true,
     [](const TDetCollectionItem &d) { return V(d.imposto.ICMS.vBC); }},
    {"vICMS", "nfi.nfivlicms", true,
     [](const TDetCollectionItem &d) { return V(d.imposto.ICMS.vICMS); }},
    {"vBCST", "nfi.nfibcicmsst", true,
     [](const TDetCollectionItem &d) { return V(d.imposto.ICMS.vBCST); }},
    {"vICMSST", "nfi.nfivlicmsst", true,
     [](const TDetCollectionItem &d) { return V(d.imposto.ICMS.vICMSST); }},
    {"vIPI", "nfi.nfivlipi", true,
     [](const TDetCollectionItem &d) { return V(d.imposto.IPI.vIPI); }},
    {"vBCFCP", "nfi.nfibcfcp", false,
     [](const TDetCollectionItem &d) { return V(d.imposto.ICMS.vBCFCP); }},
    {"vFCP", "nfi.nfifcpvlqicms", false,
     [](const TDetCollectionItem &d) { return V(d.imposto.ICMS.vFCP); }},
    {"vBCFCPST", "nfi.nfibcfcpst", false,
     [](const TDetCollectionItem &d) { return V(d.imposto.ICMS.vBCFCPST); }},
    {"vFCPST", "nfi.nfifcpvlqicmsst", false,
     [](const TDetCollectionItem &d) { return V(d.imposto.ICMS.vFCPST); }},
    {"vCredICMSSN", "nfi.nfivlcredicmssn", false,
     [](const TDetCollectionItem &d) { return V(d.imposto.ICMS.vCredICMSSN); }},
    {"PIS/vBC", "nfi.nfibcpis", false,
     [](const TDetCollectionItem &d) { return V(d.imposto.PIS.vBC); }},
    {"COFINS/vBC", "nfi.nfibccofins", false,
     [](const TDetCollectionItem &d) { return V(d.imposto.COFINS.vBC); }},
};
constexpr int QtdCamposItem = int(std::size(CamposItem));

// One product of the file: its first line's description, its quantity and, by field, the sum or
// the largest value of its lines.
struct TItemXML
{
    QString descricao;
    double quantidade = 0;
    // Has to start at zero, since both the sums and the largest values build on it.
    double valores[QtdCamposItem] = {};
};

QString AcimaDoLimite(const QString &quem, const QString &tag, double valor,
                      const TLimiteColuna &limite)
{
    return QStringLiteral("! ") + quem + QStringLiteral(" possui ") + tag + QStringLiteral(" de ") +
           Valor(valor) + QStringLiteral(", acima do maior valor que o sistema guarda (") +
           limite.Texto() + QStringLiteral(").");
}

} // namespace

// Works in two steps: each total against the sum of its field, then vNF against the amount
// composed from all the parts. The differences shown are invoice minus items, so a negative one
// means the items add up to more.
QStringList CriticasTotaisNotaXML(const TNFe &nfe)
{
    const TSomaItens s = SomaItens(nfe);
    const TICMSTot &t = nfe.total.ICMSTot;
    struct TTotal
    {
        const char *tag;
        const char *nome;
        double nota;
        double itens;
    };
    // Services, exempted ICMS, FCP-ST, II and returned IPI have no row here; they count only in
    // the composition of vNF below.
    const TTotal totais[] = {{"vProd", "PRODUTOS", V(t.vProd), s.produtos},
                             {"vDesc", "DESCONTOS", V(t.vDesc), s.descontos},
                             {"vFrete", "FRETE", V(t.vFrete), s.frete},
                             {"vSeg", "SEGURO", V(t.vSeg), s.seguro},
                             {"vOutro", "OUTRAS DESPESAS", V(t.vOutro), s.outras},
                             {"vBC", "BASE DO ICMS", V(t.vBC), s.bc},
                             {"vICMS", "ICMS", V(t.vICMS), s.icms},
                             {"vBCST", "BASE DO ICMS-ST", V(t.vBCST), s.bcst},
                             {"vST", "ICMS-ST", V(t.vST), s.st},
                             {"vIPI", "IPI", V(t.vIPI), s.ipi}};
    QStringList criticas;
    for (const TTotal &c : totais)
        if (Difere(c.nota, c.itens))
            criticas << QStringLiteral("! TOTAL DE %1 (%2) DA NOTA %3 DIFERE DA SOMA DOS ITENS "
                                       "%4: DIFERENÇA DE %5.")
                            .arg(QString::fromUtf8(c.nome), QString::fromLatin1(c.tag),
                                 Valor(c.nota), Valor(c.itens), Valor(c.nota - c.itens));

    // What the items compose, each part that is not zero named in the text.
    const double produtos = s.produtos + s.servicos;
    // The first character of each label is also its sign in the calculation, so a new part must
    // begin with "+" or "-".
    const std::pair<const char *, double> partes[] = {{"- DESCONTOS", s.descontos},
                                                      {"- ICMS DESONERADO", s.desonerado},
                                                      {"+ FRETE", s.frete},
                                                      {"+ SEGURO", s.seguro},
                                                      {"+ OUTRAS DESPESAS", s.outras},
                                                      {"+ ICMS-ST", s.st},
                                                      {"+ FCP-ST", s.fcpst},
                                                      {"+ IPI", s.ipi},
                                                      {"+ II", s.ii},
                                                      {"+ IPI DEVOLVIDO", s.ipiDevolvido}};
    // Products 100, discounts 10 and freight 5 give 100 - 10 + 5 = 95, and the text names just
    // those three.
    double calculado = produtos;
    QString composicao = QStringLiteral("PRODUTOS ") + Valor(produtos);
    for (const auto &[nome, valor] : partes) {
        calculado += nome[0] == '-' ? -valor : valor;
        if (valor != 0)
            composicao +=
                QLatin1Char(' ') + QString::fromUtf8(nome) + QLatin1Char(' ') + Valor(valor);
    }
    if (Difere(V(t.vNF), calculado))
        criticas << QStringLiteral("! VALOR TOTAL DA NOTA (vNF) %1 DIFERE DO CALCULADO PELOS "
                                   "ITENS %2 (%3): DIFERENÇA DE %4.")
                        .arg(Valor(V(t.vNF)), Valor(calculado), composicao,
                             Valor(V(t.vNF) - calculado));
    return criticas;
}

// Covers the header totals, then each product with its lines joined, then the invoice's
// duplicatas. Only values above a known limit produce a message.
QStringList CriticasLimitesNotaXML(const TNFe &nfe)
{
    const QHash<QString, TLimiteColuna> limites = LimitesColunas();
    QStringList criticas;
    const auto confere = [&](const QString &quem, const QString &tag, const char *coluna,
                             double valor) {
        const auto l = limites.constFind(QString::fromLatin1(coluna));
        // A column missing from the map has no known limit, so its value passes unchecked.
        if (l != limites.constEnd() && !l->Cabe(valor))
            criticas << AcimaDoLimite(quem, tag, valor, *l);
    };

    for (const TCampoTotalXML &c : CamposTotais)
        confere(QStringLiteral("A nota"), QString::fromLatin1(c.tag), c.coluna,
                V(nfe.total.ICMSTot.*c.valor));

    // The products in the order of their first line.
    std::vector<QString> ordem;
    // Lines are joined by their trimmed product code. QHash keeps no order, which is why ordem
    // remembers the codes as they first appear.
    QHash<QString, TItemXML> itens;
    for (const auto &d : nfe.det) {
        const QString codigo = d->prod.cProd.trimmed();
        auto it = itens.find(codigo);
        if (it == itens.end()) {
            it = itens.insert(codigo, TItemXML{});
            it->descricao = d->prod.xProd;
            ordem.push_back(codigo);
        }
        it->quantidade += V(d->prod.qCom);
        for (int i = 0; i < QtdCamposItem; ++i) {
            const double v = CamposItem[i].valor(*d);
            double &acumulado = it->valores[i];
            // Lines of 30 and 50 give 80 for a summed field such as vDesc, but 50 for a field
            // checked line by line such as vFCP, where the size counts without its sign.
            acumulado = CamposItem[i].soma ? acumulado + v : std::max(acumulado, std::fabs(v));
        }
    }
    for (const QString &codigo : ordem) {
        const TItemXML &item = itens[codigo];
        const QString quem = QStringLiteral("O produto: ") + item.descricao;
        for (int i = 0; i < QtdCamposItem; ++i)
            confere(quem, QString::fromLatin1(CamposItem[i].tag), CamposItem[i].coluna,
                    item.valores[i]);
        // The unit price is the joined value over the joined quantity: lines of 60 for 3 and 40
        // for 2 give 100 / 5 = 20. A zero quantity skips the check, as there is nothing to divide
        // by.
        if (item.quantidade != 0)
            confere(quem, QStringLiteral("valor unitário (vProd ÷ qCom)"), "nfi.nfivlunit",
                    item.valores[0] / item.quantidade);
    }

    // Each duplicata is checked against cprpgv, the column that receives an instalment's value
    // when the payable title is launched.
    for (const auto &dup : nfe.cobr.dup)
        confere(QStringLiteral("A duplicata ") + dup->nDup.trimmed(), QStringLiteral("vDup"),
                "cprpg.cprpgv", V(dup->vDup));
    return criticas;
}

QStringList CriticasValoresNotaXML(const TNFe &nfe)
{
    return CriticasTotaisNotaXML(nfe) + CriticasLimitesNotaXML(nfe);
}
