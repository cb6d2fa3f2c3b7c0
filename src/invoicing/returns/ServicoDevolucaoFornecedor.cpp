/*
 * Turns a supplier's loading map into return invoices against that supplier's entry invoices, and
 * saves returns typed directly against an entry invoice. ImportaMapa reads the XML into product
 * rows and a printable report; Distribui spreads those rows over entry lines, oldest invoice
 * first, filling d.Itens and d.Cabecalhos; Grava writes one return invoice per header. Staged
 * items carry the values of the whole entry line, and the scaling to the returned quantity waits
 * until Grava. Distribui reads availability without locks, so Grava locks the entry invoices and
 * checks the quantities again. Grava queues its inserts and stock calls in one batch, executed
 * just before the commit.
 */
#include "invoicing/returns/ServicoDevolucaoFornecedor.h"

#include "core/data/ArraySQL.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/rules/OperacaoFiscal.h"
#include "core/text/Texto.h"
#include "invoicing/LinhaInsert.h"
#include "invoicing/NotaDaVenda.h"
#include "invoicing/ProporcionaValor.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/files/XmlParse.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QHash>
#include <QPair>
#include <QSet>

#include <cmath>
#include <libxml/tree.h>

using nota_venda::Acima;
using nota_venda::L;

namespace devolucao_fornecedor {

// Default history text of the stock movements; Grava uses it when the return brings no Historico
// of its own.
const QString HistoricoDevolucaoFornecedor =
    QStringLiteral("DEVOLUÇÃO PARA FORNECEDOR POR CARREGAMENTO");
// Last argument of the stock function in Grava, passed for loading and typed returns alike.
const QString TipoDevolucaoFornecedor = QStringLiteral("DEVOLUCAO FORNECEDOR");

// ---------------------------------------------------------------- the loading map

QString TextoElemento(xmlNode *no)
{
    // libxml2 hands back an allocated copy, which must be released with xmlFree; fromUtf8 copies
    // the bytes first, so the returned string outlives the free. The content includes the text of
    // nested elements, and null becomes an empty string.
    xmlChar *t = xmlNodeGetContent(no);
    const QString r =
        t ? QString::fromUtf8(reinterpret_cast<const char *>(t)).trimmed() : QString();
    xmlFree(t);
    return r;
}

// libxml2 keeps names in UTF-8 and without the namespace prefix, so a prefixed element still
// matches its plain name.
QString Nome(xmlNode *no)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(no->name));
}

// The first child element named `nome`, or null.
xmlNode *Filho(xmlNode *pai, const char *nome)
{
    // Looks at direct children alone, in document order and with exact case, so a field nested one
    // level deeper is not found and the first of repeated elements wins.
    for (xmlNode *n = pai->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && Nome(n) == QLatin1String(nome))
            return n;
    return nullptr;
}

// Tells a container from a leaf: text, including the line breaks and blanks between tags, does not
// count as a child element.
bool TemFilhosElemento(xmlNode *no)
{
    for (xmlNode *n = no->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            return true;
    return false;
}

// One line of the report: the six columns of 12, 8, 55, 28, 8 and 9 characters joined by "|",
// the first four to the left, the last two centred, each cut to its width.
QString LinhaColunas(const QStringList &c)
{
    static const int larguras[] = {12, 8, 55, 28, 8, 9};
    QStringList partes;
    for (int i = 0; i < 6; ++i)
        partes << AlinhaTexto(c.value(i), larguras[i], QLatin1Char(i < 4 ? 'e' : 'c'), true);
    return partes.join(QLatin1Char('|'));
}

// A critique line: the three first columns, then "|" and 47 "*".
QString LinhaCritica(const QString &a, const QString &b, const QString &c)
{
    // 12 + 8 + 55 for the columns, 3 for the bars and 47 for the asterisks give 125, the same
    // width as LinhaColunas, so both kinds of line align in the report. Changing a width there
    // means changing it here.
    return AlinhaTexto(a, 12, QLatin1Char('e'), true) + QLatin1Char('|') +
           AlinhaTexto(b, 8, QLatin1Char('e'), true) + QLatin1Char('|') +
           AlinhaTexto(c, 55, QLatin1Char('e'), true) + QLatin1Char('|') +
           RepeteCaractere(QLatin1Char('*'), 47);
}

// 126 characters with the two "+", framing the 125-character lines of the report.
const QString Moldura = QLatin1Char('+') + QString(124, QLatin1Char('=')) + QLatin1Char('+');
const QString Separador = QLatin1Char('+') + QString(124, QLatin1Char('-')) + QLatin1Char('+');

// ---------------------------------------------------------------- allocation

// What the allocation reads of one qualifying entry line.
struct TLinhaEntrada
{
    // Nfcod and Seq together identify the entry line; Distribui uses the pair as the key of what
    // it has already taken from that line.
    int Nfcod = 0;
    int Numero = 0;
    QString Serie;
    int Parceiro = 0;
    int Seq = 0;
    double Disponivel = 0; // the line's quantity less its part of what was returned
    // Whether the product has a supplier register row for this supplier and company. Without it
    // the line's quantity is still consumed, but no item is staged.
    bool TemFpe = false;
    // Keyed by lower-case column name: the columns of ColunasEntrada, nfiuvemult, and the
    // statement's own columns, which begin with "e_".
    std::map<QString, Variant> Campos;
};

// The columns of the entry line the staging keeps (the rest is resolved for the return).
const char *const ColunasEntrada[] = {"nfiqtde",
                                      "nfivl",
                                      "nficsosncod",
                                      "nfialiqcredsn",
                                      "nfivlcredicmssn",
                                      "nfivlisento",
                                      "nfivloutros",
                                      "nfivldesprat",
                                      "nfivldespnrat",
                                      "nfivlvensug",
                                      "nfivldesc",
                                      "nfiuvecod",
                                      "nfiuvedes",
                                      "nfiuveun",
                                      "nficustoreal",
                                      "nfivloutrasdesp",
                                      "nfivltabunit",
                                      "nfivlunit",
                                      "nfivlfrete",
                                      "nfivlseguro",
                                      "nfipercredbcicms",
                                      "nfibcicms",
                                      "nfialiqicms",
                                      "nfivlicms",
                                      "nfivlpautaicms",
                                      "nficstcod",
                                      "nficfopcod",
                                      "nfibcicmsst",
                                      "nfipercredbcicmsst",
                                      "nfialiqicmsst",
                                      "nfivlicmsst",
                                      "nfivlpautaicmsst",
                                      "nfivlipi",
                                      "nfialiqipi",
                                      "nficstipicod",
                                      "nficstpiscofinscod",
                                      "nfialiqpis",
                                      "nfivlpis",
                                      "nfivlpautapis",
                                      "nfialiqcofins",
                                      "nfivlcofins",
                                      "nfivlpautacofins"};

// The entry lines of the products on the supplier's qualifying entry invoices in the company,
// by product, oldest invoice first (same date: by code), lines in their order; one statement
// for the whole list. What stored returns took of a product and packaging of an invoice is
// charged to its lines in their order.
QHash<int, std::vector<TLinhaEntrada>> LinhasEntrada(int fornecedor, int empresa,
                                                     const QList<Variant> &produtos)
{
    // The dev subquery sums what stored returns took per invoice, product and packaging, so entry
    // lines sharing the three repeat the same total; the loop below must charge it once. The pu
    // subquery is limited to one packaging to keep one row per entry line. Both are left joins, so
    // lines without returns or without a 'P' packaging stay. Distribui depends on the ordering:
    // lines of one invoice must be adjacent and older invoices first.
    auto q = AbreConsultaSQL(
        QStringLiteral(
            "select n.nfcod as e_nfcod, n.nfnum as e_nfnum, n.nfserie as e_nfserie, n.nfparcod "
            "as e_nfparcod, i.*, coalesce(dev.qtde, 0) as e_devolvido, fp.fpeprocod as "
            "e_fpeprocod, fp.fpecodproforn as e_fpecodproforn, p.proref as e_proref, p.prodes "
            "as e_prodes, p.prouvenf as e_prouvenf, pu.uvecod as e_pucod, pu.uvedes as e_pudes, "
            "pu.uveun as e_puun, pu.uvemult as e_pumult, (select cp.cstpiscofins_cstdevol from "
            "cstpiscofins cp join emp em on em.empregtribcod = cp.cstpiscofins_regtribcod where "
            "em.empparcod = :0 and cp.cstpiscofinscod = i.nficstpiscofinscod) as e_cstpcdevol "
            "from nf n join opnf o on o.opnfcod = n.nfopnfcod and o.opnfnat = 'E' and "
            "o.opnftopnfcod in ('AR', 'CO', 'SR') join nfi i on i.nfinfcod = n.nfcod and "
            "i.nfiprocod = any(cast(:1 as integer[])) join pro p on p.procod = i.nfiprocod left "
            "join fpe fp on "
            "fp.fpeprocod = i.nfiprocod and fp.fpeforparcod = n.nfparcod and fp.fpeempparcod = "
            "n.nfempparcod left join lateral (select u.uvecod, u.uvedes, u.uveun, u.uvemult from "
            "uve u where u.uveprocod = p.procod and u.uvetipo = 'P' order by u.uvecod limit 1) pu "
            "on true left join lateral (select sum(ri.nfiqtde) as qtde from nf r join opnf ro on "
            "ro.opnfcod = r.nfopnfcod and ro.opnfnat = 'S' join nfi ri on ri.nfinfcod = r.nfcod "
            "where r.nfdevolnfcod = n.nfcod and r.nfsta <> 'EX' and ri.nfiprocod = i.nfiprocod "
            "and ri.nfiuvecod = i.nfiuvecod) dev on true where n.nfparcod = :2 and "
            "n.nfempparcod = :0 and n.nfsta <> 'EX' and n.nfcod > 0 order by i.nfiprocod, "
            "cast(n.nfdtemi as date), n.nfcod, i.nfiseq"),
        VarArrayOf({empresa, ArrayValoresSQL(produtos), fornecedor}));
    QHash<int, std::vector<TLinhaEntrada>> linhas;
    // only the columns the staging keeps and the statement's own ones
    std::vector<int> campos;
    {
        // The statement selects i.*, far more than is needed. Picking the wanted column positions
        // once, before the rows, keeps the name comparison out of the row loop.
        QSet<QString> guardadas;
        for (const char *c : ColunasEntrada)
            guardadas.insert(L(c));
        // Kept apart from ColunasEntrada because Distribui does not copy the multiplier blindly:
        // it rounds and checks it before staging it.
        guardadas.insert(QStringLiteral("nfiuvemult"));
        for (int c = 0; c < q->FieldCount(); ++c) {
            const QString nome = q->Fields(c).FieldName().toLower();
            if (nome.startsWith(QLatin1String("e_")) || guardadas.contains(nome))
                campos.push_back(c);
        }
    }
    // what the stored returns took, still to charge, by invoice, product and packaging
    QHash<QString, double> aCobrar;
    // Spreads the returned total over the lines of the same invoice, product and packaging. With
    // lines of 10 and 5 and 12 returned, the first is charged 10 and has 0 left, the second is
    // charged the remaining 2 and has 3 left.
    for (; !q->Eof(); q->Next()) {
        TLinhaEntrada l;
        l.Nfcod = q->FieldByName(QStringLiteral("e_nfcod")).AsInteger();
        l.Numero = q->FieldByName(QStringLiteral("e_nfnum")).AsInteger();
        l.Serie = q->FieldByName(QStringLiteral("e_nfserie")).AsString();
        l.Parceiro = q->FieldByName(QStringLiteral("e_nfparcod")).AsInteger();
        l.Seq = q->FieldByName(QStringLiteral("nfiseq")).AsInteger();
        l.TemFpe = !q->FieldByName(QStringLiteral("e_fpeprocod")).IsNull();
        for (int c : campos)
            l.Campos[q->Fields(c).FieldName().toLower()] = q->Fields(c).Value();
        const int produto = q->FieldByName(QStringLiteral("nfiprocod")).AsInteger();
        const QString chave = QStringLiteral("%1/%2/%3")
                                  .arg(l.Nfcod)
                                  .arg(produto)
                                  .arg(q->FieldByName(QStringLiteral("nfiuvecod")).AsInteger());
        // Seeded at the first line of the key alone; seeding again at the next line would charge
        // the same returns twice.
        if (!aCobrar.contains(chave))
            aCobrar.insert(chave, q->FieldByName(QStringLiteral("e_devolvido")).AsFloat());
        const double qtde = q->FieldByName(QStringLiteral("nfiqtde")).AsFloat();
        // Capped at the line's quantity, so a line is not charged more than it holds and the
        // excess passes to the next line of the same key.
        const double cobrado = std::min(qtde, aCobrar.value(chave));
        aCobrar[chave] -= cobrado;
        l.Disponivel = qtde - cobrado;
        linhas[produto].push_back(std::move(l));
    }
    // A product with no qualifying entry line has no entry here; Distribui then works with an
    // empty list and its whole quantity ends up without an invoice.
    return linhas;
}

// The return's CFOP and tax group of a product under the operation: the operation's CFOP and
// group of the same state when company and supplier are in one state, else those of another.
struct TTributacaoDevolucao
{
    // Below 1 means the operation gave no CFOP, and CalculaICMSDevolucao goes to the reverse CFOP
    // register.
    int Cfop = 0;
    // Below 1 means no tax group was found, and the item keeps the ICMS copied from its entry
    // line.
    int Grupo = 0;
    QString Isento;
    QString Cst;
    double Aliquota = 0;
    double ReducaoBase = 0;
    // A value per unit of the entry line's quantity. When above zero it takes precedence over the
    // percentage and the sale value as the ICMS base.
    double Pauta = 0;
};

// The return taxes of every product of the list, in one statement.
QHash<int, TTributacaoDevolucao> TributacaoDevolucao(const QList<Variant> &produtos, int empresa,
                                                     int fornecedor, int operacao)
{
    // unnest gives a row for each requested product, and the left joins keep it when the city, tax
    // group or stock row is missing. If either party's state is unknown the comparison is null, so
    // the case falls to the columns for different states. An operation code that does not exist
    // yields no rows at all.
    auto q = AbreConsultaSQL(
        QStringLiteral(
            "select x.procod, case when me.munufsigla = mf.munufsigla then o.opnfcfopcode else "
            "o.opnfcfopcodi end as cfopcod, g.gtcod, g.gtisento, g.gtcst, g.gtaliqicms, "
            "g.gtpercredbc, e.estvlpautaicms from unnest(cast(:0 as integer[])) as x(procod) "
            "cross join opnf o left join par pe on pe.parcod = :1 left join mun me on me.muncod "
            "= pe.parmuncod left join par pf on pf.parcod = :2 left join mun mf on mf.muncod = "
            "pf.parmuncod left join gt g on g.gtcod = case when me.munufsigla = mf.munufsigla "
            "then o.opnfgtcode else o.opnfgtcodi end left join est e on e.estempparcod = :1 and "
            "e.estprocod = x.procod where o.opnfcod = :3"),
        VarArrayOf({ArrayValoresSQL(produtos), empresa, fornecedor, operacao}));
    // A product repeated in the loading list comes back in repeated rows with the same content;
    // insert just replaces the earlier one.
    QHash<int, TTributacaoDevolucao> r;
    for (; !q->Eof(); q->Next()) {
        TTributacaoDevolucao t;
        t.Cfop = q->FieldByName(QStringLiteral("cfopcod")).AsInteger();
        t.Grupo = q->FieldByName(QStringLiteral("gtcod")).AsInteger();
        t.Isento = q->FieldByName(QStringLiteral("gtisento")).AsString();
        t.Cst = q->FieldByName(QStringLiteral("gtcst")).AsString();
        t.Aliquota = q->FieldByName(QStringLiteral("gtaliqicms")).AsFloat();
        t.ReducaoBase = q->FieldByName(QStringLiteral("gtpercredbc")).AsFloat();
        t.Pauta = q->FieldByName(QStringLiteral("estvlpautaicms")).AsFloat();
        r.insert(q->FieldByName(QStringLiteral("procod")).AsInteger(), t);
    }
    return r;
}

// Absent, null and empty all read as 0, so callers that must tell a missing value from a true zero
// cannot use this.
double ValorCampo(const std::map<QString, Variant> &c, const char *nome)
{
    auto it = c.find(L(nome));
    return it == c.end() || VarIsNullOrEmpty(it->second) ? 0 : it->second.AsFloat();
}

// Text counterpart of ValorCampo: absent, null and empty give an empty string.
QString TextoCampo(const std::map<QString, Variant> &c, const char *nome)
{
    auto it = c.find(L(nome));
    return it == c.end() || VarIsNullOrEmpty(it->second) ? QString() : it->second.AsString();
}

// The ICMS, CST and CFOP of a staged item (values of the entry line's whole quantity).
void CalculaICMSDevolucao(TItemDevolucaoFornecedor &item, const TTributacaoDevolucao &t,
                          int empresa, int fornecedor)
{
    // Edits the staged item in place. It needs nfiqtde, nfivl and nficfopcod already copied from
    // the entry line, so Distribui calls it after the copy. It raises when no return CFOP can be
    // found.
    auto &c = item.Campos;
    const double valor = ValorCampo(c, "nfivl");
    if (t.Grupo < 1) {
        // the entry line's own ICMS, as they were copied
    } else {
        // Percentage and rate are those of the return's tax group, replacing the entry line's, and
        // are written for exempt groups as well.
        c[L("nfipercredbcicms")] = t.ReducaoBase;
        c[L("nfialiqicms")] = t.Aliquota;
        if (t.Isento != QLatin1String("S")) {
            // The base comes from the fixed value per unit, else the percentage, else the whole
            // value. ReducaoBase is the share that remains as base: with a value of 200 and 60
            // percent the base is 120; at a rate of 18 the ICMS is 21.60 and the other 80 go to
            // nfivloutros.
            double base;
            if (t.Pauta > 0)
                base = ValorCampo(c, "nfiqtde") * t.Pauta;
            else if (t.ReducaoBase > 0)
                base = RoundTo(valor * t.ReducaoBase / 100, -4);
            else
                base = valor;
            // With a zero rate there is no taxed part: the base becomes 0 and the subtraction
            // below sends the entire value to nfivloutros.
            if (t.Aliquota == 0)
                base = 0;
            c[L("nfibcicms")] = base;
            // Four decimals here, because this is the value of the whole entry line; rounding to
            // cents belongs to Grava, after scaling.
            c[L("nfivlicms")] = RoundTo(t.Aliquota * base / 100, -4);
            c[L("nfivloutros")] = valor - base;
        } else {
            // For an exempt group the whole value of the line counts as exempt.
            c[L("nfivlisento")] = valor;
        }
    }
    // A blank CST in the group leaves the one copied from the entry line.
    if (!t.Cst.trimmed().isEmpty())
        c[L("nficstcod")] = t.Cst;
    // Three sources in order: the operation's CFOP for the two states, the reverse registered for
    // this company, supplier and entry CFOP, and finally an exception. The entry CFOP is read
    // before the assignment below replaces it in the same column.
    int cfop = t.Cfop;
    const int cfopEntrada = int(ValorCampo(c, "nficfopcod"));
    if (cfop < 1)
        cfop = RetornaValorSQL(QStringLiteral("select cfoprevcfopcod from cfop_reverso where "
                                              "cfoprevempparcod=:0 and cfoprevforparcod=:1 and "
                                              "cfoprevcfopcodreverso=:2"),
                               VarArrayOf({empresa, fornecedor, cfopEntrada}))
                   .AsInteger();
    if (cfop < 1)
        throw Exception(
            QStringLiteral("Não foi possível encontrar um CFOP reverso referente ao cfop: ") +
            QString::number(cfopEntrada));
    c[L("nficfopcod")] = cfop;
}

} // namespace devolucao_fornecedor

// Reads a staged column as a number, giving 0 when it is absent, null or empty.
double TItemDevolucaoFornecedor::Valor(const QString &nome) const
{
    const Variant v = Campo(nome);
    return VarIsNullOrEmpty(v) ? 0 : v.AsFloat();
}

// Reads a staged column as text, giving an empty string when it is absent, null or empty.
QString TItemDevolucaoFornecedor::Texto(const QString &nome) const
{
    const Variant v = Campo(nome);
    return VarIsNullOrEmpty(v) ? QString() : v.AsString();
}

// An absent column comes back as a null Variant rather than an error, so Grava can list a column
// that a given item was not staged with and store null for it. The lookup is case-sensitive and
// staged names are lower case.
Variant TItemDevolucaoFornecedor::Campo(const QString &nome) const
{
    using namespace devolucao_fornecedor;
    auto it = Campos.find(nome);
    return it == Campos.end() ? Variant::Null() : it->second;
}

// Works as all or nothing: the report tells about every product examined, but Itens is filled only
// when there was no critique, so the clerk corrects the map or the register and imports again.
TMapaCarregamento TServicoDevolucaoFornecedor::ImportaMapa(const QByteArray &xml, int fornecedor)
{
    using namespace devolucao_fornecedor;
    // The node pointers collected below point into this document, so it has to stay alive until
    // the product loop ends.
    const TXmlDocPtr doc = ParseXml(xml);
    TMapaCarregamento m;
    xmlNode *raiz = xmlDocGetRootElement(doc.get());
    // A document without a root returns at once, with nothing added to the report.
    if (!raiz)
        return m;
    // Any child element in the root is enough to mark a loading; number and date are optional and
    // stay blank in the heading when absent.
    if (TemFilhosElemento(raiz)) {
        m.TemCarregamento = true;
        if (xmlNode *n = Filho(raiz, "NUMCAR"))
            m.Carregamento = TextoElemento(n);
        if (xmlNode *n = Filho(raiz, "DTEMISS"))
            m.Emissao = TextoElemento(n);
        m.Relatorio << QString(126, QLatin1Char('='))
                    << QStringLiteral("1-CARREGAMENTO: ") + m.Carregamento + QLatin1Char('-') +
                           m.Emissao
                    << QString();
    }
    m.Relatorio << Moldura;
    // The first two titles with their bars take 22 characters and the description 55, so 77; the
    // quantity title is fitted into the other 48, which completes the 125 characters of the report
    // lines.
    const QString cabecalho = QStringLiteral("3-PRODUTO   |CÓD     |") +
                              AlinhaTexto(QStringLiteral("DESCRIÇÃO"), 55, QLatin1Char('e'), true);
    m.Relatorio << cabecalho + AlinhaTexto(QStringLiteral("|QT"), 125 - int(cabecalho.size()),
                                           QLatin1Char('e'), true)
                << Moldura;

    // the products: the first PRODUTO and every following sibling element with children
    std::vector<xmlNode *> produtos;
    // Without a PRODUTO element the loop does not start and the list stays empty. After the first
    // one the element's name no longer matters, so a later sibling that has children but no
    // CODPROD shows up as a critique instead of being ignored.
    for (xmlNode *n = Filho(raiz, "PRODUTO"); n; n = n->next)
        if (n->type == XML_ELEMENT_NODE && TemFilhosElemento(n))
            produtos.push_back(n);
    // The limit is inclusive: exactly MaximoProdutosMapa products still pass. Clearing the list
    // skips the lookups, and the critique counted here keeps Itens empty.
    if (int(produtos.size()) > MaximoProdutosMapa) {
        // refused whole: a partial loading would return less than what was loaded
        ++m.Criticas;
        m.Relatorio
            << LinhaCritica(
                   QStringLiteral("EXCEDE LIMIT"), QString::number(produtos.size()),
                   QStringLiteral("ARQUIVO COM MAIS DE %1 PRODUTOS").arg(MaximoProdutosMapa))
            << Separador;
        produtos.clear();
    }
    const int empresa = Sessao.CodigoEmpresa;
    std::vector<TItemCarregamento> itens;
    for (xmlNode *p : produtos) {
        // A missing element and an empty one are treated alike: both end up as empty text.
        xmlNode *noCod = Filho(p, "CODPROD");
        xmlNode *noNome = Filho(p, "NOMEPROD");
        xmlNode *noQtde = Filho(p, "QUANT");
        const QString textoCod = noCod ? TextoElemento(noCod) : QString();
        const QString nome = noNome ? TextoElemento(noNome) : QString();
        const QString textoQtde = noQtde ? TextoElemento(noQtde) : QString();
        // Code and quantity are required, the name is not. When both are missing the line reports
        // the code. The loop goes on to the next product, so one import shows all the problems
        // together.
        if (textoCod.isEmpty() || textoQtde.isEmpty()) {
            ++m.Criticas;
            m.Relatorio << LinhaCritica(textoCod.isEmpty() ? QStringLiteral("SEM CODIGO")
                                                           : QStringLiteral("SEM QUANT"),
                                        textoCod, nome)
                        << Separador;
            continue;
        }
        bool ok = false;
        // The code is searched as the text of the integer, so "00123" looks up "123". Text that is
        // not an integer searches for 0.
        int codigo = textoCod.toInt(&ok);
        if (!ok)
            codigo = 0;
        // only the chosen supplier's codes
        auto q = AbreConsultaSQL(
            QStringLiteral("select p.procod, p.prodes, u.uvecod, p.proref, f.fpecodproforn from "
                           "pro p join uve u on u.uveprocod = p.procod and u.uvetipo = 'P' join "
                           "fpe f on f.fpeprocod = p.procod and f.fpeempparcod = :0 and "
                           "f.fpeforparcod = :1 where f.fpecodproforn = :2 order by p.procod, "
                           "u.uvecod limit 1"),
            VarArrayOf({empresa, fornecedor, QString::number(codigo)}));
        const int procod = q->Eof() ? 0 : q->Fields(0).AsInteger();
        if (procod > 0) {
            const QString prodes = q->Fields(1).AsString();
            // Two lines per product found, the map's code and name above the registered ones, so
            // the reader can compare them.
            m.Relatorio << LinhaColunas({QStringLiteral("Ok"), QString::number(codigo), nome})
                        << LinhaColunas(
                               {QStringLiteral("Orvalek"), QString::number(procod), prodes})
                        << Separador;
            TItemCarregamento i;
            i.Produto = procod;
            i.Descricao = prodes;
            i.Referencia = q->Fields(3).AsString();
            i.CodigoFornecedor = q->Fields(4).AsString();
            i.Qtde = ExtraiValor(textoQtde);
            itens.push_back(i);
        } else {
            ++m.Criticas;
            m.Relatorio << LinhaCritica(QStringLiteral("NAO CADASTR"), QString::number(codigo),
                                        nome)
                        << Separador;
        }
    }
    m.Relatorio << Moldura
                << QStringLiteral("NÚMERO DE CRÍTICAS ENCONTRADAS: ") + QString::number(m.Criticas);
    // One unknown product among thirty is enough to return no items: the 29 matched ones stay
    // visible in the report but are not handed on.
    if (m.Criticas == 0)
        m.Itens = std::move(itens);
    return m;
}

// Rebuilds the staging from nothing and replaces `lista` with the rows that were kept, each now
// carrying how many invoices it used, how much was available and how much found no invoice.
// Problems are appended to Avisos instead of interrupting the run. Running it again discards the
// previous items and headers.
void TServicoDevolucaoFornecedor::Distribui(TDevolucaoFornecedor &d,
                                            std::vector<TItemCarregamento> &lista)
{
    using namespace devolucao_fornecedor;
    d.Itens.clear();
    d.Cabecalhos.clear();
    const int empresa = Sessao.CodigoEmpresa;
    // what earlier rows of this run staged of each entry line
    QHash<QPair<int, int>, double> tomado;
    std::vector<TItemCarregamento> mantidos;
    QList<Variant> produtos;
    // The same product may appear in several rows of the list; the map of taken quantities keeps
    // those rows from using the same stock twice.
    for (const auto &row : lista)
        produtos << row.Produto;
    // Entry lines and taxes are fetched for the whole list beforehand, so the loop over the
    // products runs no statement for them.
    QHash<int, std::vector<TLinhaEntrada>> todasLinhas =
        LinhasEntrada(d.Fornecedor, empresa, produtos);
    const QHash<int, TTributacaoDevolucao> tributos =
        TributacaoDevolucao(produtos, empresa, d.Fornecedor, d.Operacao);
    // Works on a copy of the row, which joins `mantidos` only if the product is kept.
    for (TItemCarregamento row : lista) {
        double restante = row.Qtde;
        int usadas = 0;
        double disponivel = 0;
        bool descartado = false;
        const std::vector<TLinhaEntrada> &linhas = todasLinhas[row.Produto];
        const TTributacaoDevolucao trib = tributos.value(row.Produto);
        // Each turn handles one entry invoice. Wanting 25 with 10, 8 and 20 available on three
        // invoices takes 10, 8 and 7; the row ends with 3 invoices used, 38 available and nothing
        // missing.
        for (std::size_t a = 0; a < linhas.size() && !descartado;) {
            // one entry invoice: its lines of the product
            std::size_t b = a;
            // Added up over the invoice's lines of the product, less what earlier rows of this run
            // staged from them; a line never contributes less than zero.
            double dispNota = 0;
            while (b < linhas.size() && linhas[b].Nfcod == linhas[a].Nfcod) {
                dispNota += std::max(0.0, linhas[b].Disponivel -
                                              tomado.value({linhas[b].Nfcod, linhas[b].Seq}));
                ++b;
            }
            // `a` moves to the next invoice before anything else, so the early `continue`s below
            // cannot repeat the same invoice; `inicio` remembers where this one begins.
            const std::size_t inicio = a;
            a = b;
            // Quantities are floating point, and 1e-9 treats the residue of subtractions as zero.
            if (dispNota <= 1e-9)
                continue;
            // Summed before checking whether anything is still wanted: invoices after the last one
            // used add to the available total without counting as used.
            disponivel += dispNota;
            if (restante <= 1e-9)
                continue;
            ++usadas;
            // The share leaves `restante` before its lines are staged. Lines skipped below, for
            // lack of a supplier code or of a return CST, therefore still count as covered by an
            // invoice and are not carried over to the next one.
            double parte = std::min(restante, dispNota);
            restante -= parte;
            int k = 0;
            for (std::size_t i = inicio; i < b && parte > 1e-9; ++i) {
                const TLinhaEntrada &l = linhas[i];
                const double dispLinha =
                    std::max(0.0, l.Disponivel - tomado.value({l.Nfcod, l.Seq}));
                if (dispLinha <= 1e-9)
                    continue;
                // Consumes the invoice's lines in order: a share of 7 over lines with 5 and 4
                // available takes 5 and then 2.
                const double qd = std::min(parte, dispLinha);
                parte -= qd;
                ++k;
                if (!l.TemFpe)
                    continue; // no supplier code: counted, never staged
                TItemDevolucaoFornecedor item;
                item.NfiSeq = k;
                item.Entrada = l.Nfcod;
                item.LinhaEntrada = l.Seq;
                item.Empresa = empresa;
                item.Fornecedor = l.Parceiro;
                item.NumeroEntrada = l.Numero;
                item.SerieEntrada = l.Serie;
                item.Produto = row.Produto;
                item.Referencia = TextoCampo(l.Campos, "e_proref");
                item.CodigoFornecedor = TextoCampo(l.Campos, "e_fpecodproforn");
                item.Descricao = TextoCampo(l.Campos, "e_prodes");
                // Quantity of the whole entry line, the divisor when Grava scales; it goes
                // together with the unscaled values copied into Campos.
                item.QtdeEntrada = ValorCampo(l.Campos, "nfiqtde");
                item.QtdeDevol = qd;
                for (const char *c : ColunasEntrada) {
                    auto it = l.Campos.find(L(c));
                    if (it != l.Campos.end())
                        item.Campos[L(c)] = it->second;
                }
                try {
                    // A multiplier that rounds to less than 1 would make the division below
                    // meaningless, so it goes through the same refusal path as a missing CFOP.
                    const double mult = std::round(ValorCampo(l.Campos, "nfiuvemult"));
                    if (mult < 1)
                        throw Exception(QStringLiteral("Embalagem com multiplicador inválido para "
                                                       "o produto: ") +
                                        item.Descricao);
                    item.Campos[L("nfiuvemult")] = mult;
                    // at() does not fail here, because the statement always returns these columns;
                    // a null code means the product has no 'P' packaging, and the columns of that
                    // packaging are then left out of the item.
                    if (!l.Campos.at(L("e_pucod")).IsNull()) {
                        item.Campos[L("nfipuvecod")] = l.Campos.at(L("e_pucod"));
                        item.Campos[L("nfipuvedes")] = l.Campos.at(L("e_pudes"));
                        item.Campos[L("nfipuveun")] = l.Campos.at(L("e_puun"));
                        item.Campos[L("nfipuvemult")] = l.Campos.at(L("e_pumult"));
                        item.Campos[L("nfiuvenf")] = l.Campos.at(L("e_prouvenf"));
                        item.Campos[L("nfipqtde")] = qd / mult * ValorCampo(l.Campos, "e_pumult");
                    }
                    item.Campos[L("nfipvltabunit")] = item.Campo(L("nfivltabunit"));
                    item.Campos[L("nfipvlunit")] = item.Campo(L("nfivlunit"));
                    CalculaICMSDevolucao(item, trib, empresa, d.Fornecedor);
                } catch (const EAbort &) {
                    // This handler has to come before the general one, otherwise an abort would be
                    // turned into a notice and the distribution would go on.
                    throw;
                } catch (const Exception &e) {
                    Avisos << e.Message();
                    // The flag ends the loop over invoices too, and keeps the row out of
                    // `mantidos`.
                    descartado = true;
                    break;
                }
                const QString cstEntrada = TextoCampo(l.Campos, "nficstpiscofinscod");
                // Refuses the line only when the entry has a PIS/COFINS CST and the company's tax
                // regime has no return CST registered for it; an entry line without a CST passes.
                // Later invoices of the product are still tried.
                if (!cstEntrada.trimmed().isEmpty() &&
                    TextoCampo(l.Campos, "e_cstpcdevol").trimmed().isEmpty()) {
                    Avisos << QStringLiteral("O produto: ") + item.Descricao +
                                  QStringLiteral(" não possui uma CST Pis/Cofins de devolução "
                                                 "referente ao CST: ") +
                                  cstEntrada;
                    // this entry invoice's share counts as taken
                    break;
                }
                // Taken from a member, and advanced only for items really staged, so numbering
                // continues across products and across runs on the same object.
                item.Seq = ProximoSeq++;
                // Makes the next row of the same product see what is gone: with two rows of 6
                // against one line of 10, the first takes 6 and the second finds 4.
                tomado[{l.Nfcod, l.Seq}] += qd;
                d.Itens.push_back(std::move(item));
            }
        }
        if (descartado)
            continue; // the product leaves the loading list
        row.QtdeNotas = usadas;
        row.QtdeDisponivel = disponivel;
        // A residue up to 1e-9 is stored as exactly 0, so the test in MensagemSemNotaEntrada does
        // not report rounding dust.
        row.QtdeSemNota = restante > 1e-9 ? restante : 0;
        mantidos.push_back(row);
    }
    lista = std::move(mantidos);
    // the entry invoices in the order they first received a share
    QSet<int> vistos;
    for (const auto &i : d.Itens) {
        if (vistos.contains(i.Entrada))
            continue;
        vistos.insert(i.Entrada);
        // One header per distinct entry invoice. Grava creates its return invoices and assigns
        // their numbers in this order.
        d.Cabecalhos.push_back(
            {i.Entrada, i.NumeroEntrada, i.SerieEntrada, i.Fornecedor, i.Empresa});
    }
    // A single notice covers the shortage of all the products; the quantities without an invoice
    // stay in the list for the caller.
    const QString sobra = MensagemSemNotaEntrada(lista);
    if (!sobra.isEmpty())
        Avisos << sobra;
}

// Depends on QtdeSemNota, so it makes sense for a list that has been through Distribui. It returns
// an empty string when nothing is missing, which callers use as the test.
QString MensagemSemNotaEntrada(const std::vector<TItemCarregamento> &lista)
{
    using namespace devolucao_fornecedor;
    QStringList produtos;
    // Description and quantity go in one arg() call with two values: Qt then does not look for
    // place markers inside the inserted description, so a "%2" in a product name stays as it is.
    for (const auto &i : lista)
        if (i.QtdeSemNota > 0)
            produtos << QStringLiteral("%1 - %2 (%3)")
                            .arg(i.Produto)
                            .arg(i.Descricao,
                                 FormatFloat(QStringLiteral("#,##0.####"), i.QtdeSemNota));
    if (produtos.isEmpty())
        return QString();
    return QStringLiteral("Quantidade sem nota de entrada para devolução: ") +
           produtos.join(QStringLiteral(", "));
}

namespace devolucao_fornecedor {

// What remains returnable of each entry invoice's product and packaging, read under the entry
// invoices' locks, and what the stored returns took of the scaled values.
struct TRestanteEntrada
{
    // Summed over the entry lines sharing product and packaging, so it is in units of that
    // packaging, as is Devolvido.
    double Qtde = 0;      // the entry lines' quantity
    double Devolvido = 0; // taken by stored returns
    // How many entry lines were summed. The last-share rule of Grava requires 1, since a group's
    // stored totals cannot be split among its lines.
    int Linhas = 0;
    std::map<QString, double> Tomado; // the scaled columns stored returns carry
};

// Each of these has its own scaling call and insert column in Grava. Their stored totals are read
// there too: a column scaled without being in the list of totals would make Tomado.at() throw.
const char *const ColunasEscaladas[] = {"nfivl",       "nfibcicms",   "nfivlicms",   "nfibcicmsst",
                                        "nfivlicmsst", "nfivlisento", "nfivloutros", "nfivlipi"};

// Shared key of the quantities available, asked for and taken in Grava; the lot check appends "/"
// and the lot code to it.
QString ChaveRestante(int entrada, int produto, int embalagem)
{
    return QStringLiteral("%1/%2/%3").arg(entrada).arg(produto).arg(embalagem);
}

} // namespace devolucao_fornecedor

namespace devolucao_fornecedor {

// What a return typed against an entry invoice adds to the stock of its items: the pending
// part of each item, the blocked quantity the operation releases, the lots (their rows and
// their movements, numbered by the return's item of the same product and packaging).
void GravaPendenteLotes(const TDevolucaoFornecedor &d, const TNotaEntradaDevolvida &cab,
                        const TNotaDevolucaoGravada &nota,
                        const std::vector<const TItemDevolucaoFornecedor *> &gravados,
                        const QString &status, const QString &historico, TCommandBatch &linhas)
{
    // Returns from a loading map have no pending part or lots to write, so nothing is queued for
    // them.
    if (d.Origem != TOrigemDevolucao::NotaEntrada)
        return;
    const int empresa = Sessao.CodigoEmpresa;
    const int usuario = Sessao.CodigoUsuario;
    // k + 1 equals the nfiseq Grava gave the item, because `gravados` grows in the same loop that
    // numbers the rows. Anything that breaks this pairing would attach lots to the wrong item.
    QHash<QPair<int, int>, int> seqItem;
    for (std::size_t k = 0; k < gravados.size(); ++k) {
        const TItemDevolucaoFornecedor &i = *gravados[k];
        const int embalagem = int(i.Valor(L("nfiuvecod")));
        seqItem.insert({i.Produto, embalagem}, int(k) + 1);
        if (i.QtdePend > 0)
            linhas.Add(QStringLiteral("select f_insert_estpendmv(:0, :1, :2, :3, :4, cast(:5 as "
                                      "numeric), 'S', :6, cast(:7 as numeric), :8, :9, :10, :11)"),
                       VarArrayOf({empresa, i.Produto, embalagem, i.Campo(L("nfiuvedes")),
                                   i.Campo(L("nfiuveun")), i.Campo(L("nfiuvemult")), status,
                                   i.QtdePend, d.Titulo, historico, nota.Numero, usuario}));
        // Blocked stock is kept in base units: 3 packages with multiplier 12 release 36. The
        // subtraction is done inside the update, so it applies to the value the row holds at that
        // moment.
        if (d.LiberaBloqueado)
            linhas.Add(QStringLiteral("update est set estqtdebloq = estqtdebloq - cast(:0 as "
                                      "numeric) where estprocod = :1 and estempparcod = :2"),
                       VarArrayOf({i.QtdeDevol * i.Valor(L("nfiuvemult")), i.Produto, empresa}));
    }
    for (const auto &l : d.Lotes) {
        // The function runs once per return invoice and d.Lotes covers all of them, so lots of
        // other entry invoices are left for their own turn.
        if (l.Entrada != cab.Nfcod || l.QtdeDevol <= 0)
            continue;
        // value() gives 0 for a product and packaging absent from this invoice, while real
        // positions start at 1.
        const int seq = seqItem.value({l.Produto, l.Embalagem});
        if (seq < 1)
            continue; // its item returns nothing
        linhas.Add(
            QStringLiteral("insert into nfilote (nfilotenfcod, nfilotenfiseq, nfilotelotecod, "
                           "nfilotenfempparcod, nfilotenfparcod, nfilotenfnum, nfilotenfserie, "
                           "nfiloteprocod, nfiloteuvecod, nfiloteuvedes, nfiloteuveun, "
                           "nfiloteuvemult, nfiloteqtde, nfiloteqtdedevolpend, nfilotecadhorario, "
                           "nfilotecadusuparcod) values (:0, :1, :2, :3, :4, :5, :6, :7, :8, :9, "
                           ":10, :11, :12, :13, now(), :14)"),
            VarArrayOf({nota.Nfcod, seq, l.Lote, empresa, d.Fornecedor, nota.Numero, nota.Serie,
                        l.Produto, l.Embalagem, l.EmbalagemDes, l.Unidade, l.Multiplicador,
                        l.QtdeDevol, l.QtdePend, usuario}));
        // The lot can produce two movements, one for the returned quantity and one for its pending
        // part. A zero quantity queues no movement.
        for (const auto &[funcao, qtde] : {std::pair{"f_insert_estlotemv", l.QtdeDevol},
                                           std::pair{"f_insert_estlotependmv", l.QtdePend}}) {
            if (qtde <= 0)
                continue;
            linhas.Add(nota_venda::TItensDaNota::SQLMovimentoLote(L(funcao), 'S'),
                       VarArrayOf({empresa, status, qtde, d.Titulo, historico, nota.Numero, usuario,
                                   nota.Nfcod, l.Produto, l.Embalagem, l.Lote}));
        }
    }
}

} // namespace devolucao_fornecedor

// Saves every return invoice of the staging or none of them. Checks and number allocation run at
// once; the inserts and stock calls are only queued while the invoices are built, so a refusal
// halfway through the loop happens before any of them has run. The result follows the order of
// d.Cabecalhos.
std::vector<TNotaDevolucaoGravada> TServicoDevolucaoFornecedor::Grava(const TDevolucaoFornecedor &d)
{
    using namespace devolucao_fornecedor;
    if (d.Itens.empty())
        throw Exception(
            QStringLiteral("Informe os itens da nota fiscal importando o arquivo XML."));
    RegistroOpnf op;
    CarregaOpnf(d.Operacao, op);
    CarregaOpnfAtual(d.Operacao);
    const QString descricaoOp =
        RetornaValorSQL(QStringLiteral("select opnfdes from opnf where opnfcod = :0"), d.Operacao)
            .AsString();
    const int empresa = Sessao.CodigoEmpresa;
    const int usuario = Sessao.CodigoUsuario;

    QList<Variant> entradas;
    for (const auto &c : d.Cabecalhos)
        entradas << c.Nfcod;

    // Everything from here to Confirmar belongs to one transaction; an exception on the way leaves
    // the method without reaching it. Locking the entry invoices in code order lets two saves that
    // share invoices wait for one another instead of deadlocking on them.
    TEscopoTransacao transacao(this);
    // 1. the entry invoices, in code order, and what they still allow under their locks
    ExecutaSQL(QStringLiteral("select 1 from (select nfcod from nf where nfcod = any(cast(:0 as "
                              "integer[])) order by nfcod for update) t"),
               ArrayValoresSQL(entradas));
    // Separates the two flows below: a typed return keeps its staged CFOP and CSTs and has pending
    // quantities and lots, while a loading return has CFOP and CSTs translated.
    const bool notaEntrada = d.Origem == TOrigemDevolucao::NotaEntrada;
    // The fixed columns come first and the caller's follow. The loop that builds `extras` relies
    // on this order when it takes the leading entries as the fixed ones.
    QStringList escaladas;
    for (const char *c : ColunasEscaladas)
        escaladas << L(c);
    // A column already in the list is skipped, because its name also forms the alias of its sum
    // and would otherwise be selected twice.
    for (const QString &c : d.ColunasProporcionais)
        if (!escaladas.contains(c))
            escaladas << c;
    // One subquery per scaled column, with the same filter as the returned quantity. The name goes
    // into the SQL text itself, so each entry of ColunasProporcionais has to be a column of nfi.
    QString somas;
    for (const QString &c : escaladas)
        somas += QStringLiteral(", (select coalesce(sum(ri.%1), 0) from nf r join opnf ro on "
                                "ro.opnfcod = r.nfopnfcod and ro.opnfnat = 'S' join nfi ri on "
                                "ri.nfinfcod = r.nfcod where r.nfdevolnfcod = g.nfinfcod and "
                                "r.nfsta <> 'EX' and ri.nfiprocod = g.nfiprocod and ri.nfiuvecod "
                                "= g.nfiuvecod) as t_%1")
                     .arg(c);
    // Runs after the lock because the figures in the staging came from an earlier read without
    // one. Quantity returned and value taken are grouped by invoice, product and packaging, the
    // same grouping as ChaveRestante.
    auto restantes = AbreConsultaSQL(
        QStringLiteral("select g.*, (select coalesce(sum(ri.nfiqtde), 0) from nf r join opnf ro "
                       "on ro.opnfcod = r.nfopnfcod and ro.opnfnat = 'S' join nfi ri on "
                       "ri.nfinfcod = r.nfcod where r.nfdevolnfcod = g.nfinfcod and r.nfsta <> "
                       "'EX' and ri.nfiprocod = g.nfiprocod and ri.nfiuvecod = g.nfiuvecod) as "
                       "devolvido") +
            somas +
            QStringLiteral(" from (select i.nfinfcod, i.nfiprocod, i.nfiuvecod, sum(i.nfiqtde) "
                           "as qtde, count(*) as linhas from nfi i where i.nfinfcod = "
                           "any(cast(:0 as integer[])) group by 1, 2, 3) g"),
        ArrayValoresSQL(entradas));
    QHash<QString, TRestanteEntrada> restante;
    for (; !restantes->Eof(); restantes->Next()) {
        TRestanteEntrada r;
        r.Qtde = restantes->FieldByName(QStringLiteral("qtde")).AsFloat();
        r.Devolvido = restantes->FieldByName(QStringLiteral("devolvido")).AsFloat();
        r.Linhas = restantes->FieldByName(QStringLiteral("linhas")).AsInteger();
        for (const QString &c : escaladas)
            r.Tomado[c] = restantes->FieldByName(QStringLiteral("t_") + c).AsFloat();
        restante.insert(
            ChaveRestante(restantes->FieldByName(QStringLiteral("nfinfcod")).AsInteger(),
                          restantes->FieldByName(QStringLiteral("nfiprocod")).AsInteger(),
                          restantes->FieldByName(QStringLiteral("nfiuvecod")).AsInteger()),
            r);
    }
    {
        // Adds up the items of one key before comparing: two items of 6 against 10 remaining would
        // each pass alone, but together they ask for 12 and are refused. `ordem` keeps the order
        // of first appearance, since a QHash has none, so the product named in the message is the
        // first one in the staging.
        QHash<QString, double> pedido;
        QHash<QString, QString> descricao;
        QStringList ordem;
        for (const auto &i : d.Itens) {
            const QString k = ChaveRestante(i.Entrada, i.Produto, int(i.Valor(L("nfiuvecod"))));
            if (!pedido.contains(k))
                ordem << k;
            pedido[k] += i.QtdeDevol;
            descricao[k] = QStringLiteral("%1 - %2").arg(i.Produto).arg(i.Descricao);
        }
        for (const QString &k : ordem) {
            // A product and packaging that the entry invoice does not hold gives a record of
            // zeros, so any real quantity asked of it is refused.
            const TRestanteEntrada r = restante.value(k);
            if (Acima(pedido.value(k), r.Qtde - r.Devolvido))
                throw Exception(QStringLiteral("A quantidade informada é maior que a quantidade "
                                               "disponível para Devolução .\r\nProduto: ") +
                                descricao.value(k));
        }
    }
    // the lots: what each still allows, under the same locks
    if (!d.Lotes.empty()) {
        // Quantity of the lot on the entry invoice less what returns pointing to that invoice took
        // of the same lot. coalesce makes a lot without returns keep its full quantity. The
        // invoice code is the fifth column, read as Fields(4) for the key.
        auto lotes = AbreConsultaSQL(
            QStringLiteral("select l.nfiloteprocod, l.nfiloteuvecod, l.nfilotelotecod, "
                           "sum(l.nfiloteqtde) - coalesce((select sum(dl.nfiloteqtde) from nf dn "
                           "join nfilote dl on dl.nfilotenfcod = dn.nfcod where dn.nfdevolnfcod "
                           "= l.nfilotenfcod and dn.nfsta <> 'EX' and dl.nfiloteprocod = "
                           "l.nfiloteprocod and dl.nfiloteuvecod = l.nfiloteuvecod and "
                           "dl.nfilotelotecod = l.nfilotelotecod), 0), l.nfilotenfcod from "
                           "nfilote l where l.nfilotenfcod = any(cast(:0 as integer[])) group by "
                           "l.nfilotenfcod, l.nfiloteprocod, l.nfiloteuvecod, l.nfilotelotecod"),
            ArrayValoresSQL(entradas));
        QHash<QString, double> restaLote;
        for (; !lotes->Eof(); lotes->Next())
            restaLote.insert(ChaveRestante(lotes->Fields(4).AsInteger(),
                                           lotes->Fields(0).AsInteger(),
                                           lotes->Fields(1).AsInteger()) +
                                 QLatin1Char('/') + lotes->Fields(2).AsString(),
                             lotes->Fields(3).AsFloat());
        // Lots with nothing to return are not checked. A lot unknown to the entry invoice has 0
        // remaining and is refused.
        for (const auto &l : d.Lotes)
            if (l.QtdeDevol > 0 &&
                Acima(l.QtdeDevol,
                      restaLote.value(ChaveRestante(l.Entrada, l.Produto, l.Embalagem) +
                                      QLatin1Char('/') + QString::number(l.Lote))))
                throw Exception(QStringLiteral("A quantidade informada é maior que a quantidade "
                                               "disponível para Devolução .\r\nProduto: ") +
                                QStringLiteral("%1 - %2").arg(l.Produto).arg(l.LoteDes));
    }

    // 2. codes and numbers, in the staging's order (the sequence row locked until the end)
    std::vector<TNotaDevolucaoGravada> notas;
    {
        // Draws as many codes as there are headers in one statement. PostgreSQL does not give
        // sequence values back on rollback, so a save that fails leaves gaps in nfcod.
        auto codigos = AbreConsultaSQL(
            QStringLiteral("select nextval('nf_nfcod_seq') from generate_series(1, :0)"),
            int(d.Cabecalhos.size()));
        // Fills `notas` in step with d.Cabecalhos; the main loop pairs the two by index.
        for (const auto &c : d.Cabecalhos) {
            TNotaDevolucaoGravada n;
            n.Nfcod = codigos->Fields(0).AsInteger();
            codigos->Next();
            const nota_venda::TNumeroNota num =
                nota_venda::ProximoNumero(empresa, d.Operacao, descricaoOp);
            n.Numero = num.Numero;
            n.Serie = num.Serie;
            n.Entrada = c.Nfcod;
            notas.push_back(n);
        }
    }
    // the entry invoices' issue dates, for the observations
    QHash<int, QDate> emissao;
    {
        // The observation of a loading return quotes this date, which the headers do not carry.
        auto q = AbreConsultaSQL(
            QStringLiteral(
                "select nfcod, nfdtemi from nf where nfcod = any(cast(:0 as integer[]))"),
            ArrayValoresSQL(entradas));
        for (; !q->Eof(); q->Next())
            emissao.insert(q->Fields(0).AsInteger(), q->Fields(1).AsDateTime().date());
    }
    // 3. the stock rows of every product, in product order, before any movement
    QList<Variant> produtosTodos;
    {
        // Each product goes once into the lock list, however many invoices or items mention it.
        QSet<int> vistos;
        for (const auto &i : d.Itens)
            if (!vistos.contains(i.Produto)) {
                vistos.insert(i.Produto);
                produtosTodos << i.Produto;
            }
    }
    // Statements wait in this batch and run in the order they were added. The stock lock is the
    // first, ahead of the movements of any invoice.
    TCommandBatch linhas(dbvux());
    linhas.Add(QStringLiteral("select f_estoque_travar_produtos(:0, cast(:1 as integer[]), "
                              "'Empresa não informada.')"),
               VarArrayOf({empresa, ArrayValoresSQL(produtosTodos)}));

    // Read once, so all invoices of the save share the same moment, whatever the clock of the
    // workstation says.
    const QDateTime agora = DataHoraServidor();
    // The caller's choice wins; otherwise operations with status C or GC give "P" and the others
    // "T".
    const QString tipoEmissao =
        !d.TipoEmissao.isEmpty() ? d.TipoEmissao
        : (op.Status == QLatin1String("C") || op.Status == QLatin1String("GC"))
            ? QStringLiteral("P")
            : QStringLiteral("T");
    const QString historico = d.Historico.isEmpty() ? HistoricoDevolucaoFornecedor : d.Historico;
    const QString status = op.Status;
    QHash<int, double> devolvidoNaGravacao; // per entry line: for the last-share rule
    // With qtdeNaGravacao, holds what earlier items of this save took per key. `restante` was read
    // before any of them and the inserts are still queued, so the last-share rule needs these to
    // count them.
    QHash<QString, std::map<QString, double>> tomadoNaGravacao;
    QHash<QString, double> qtdeNaGravacao;
    QHash<int, QString> cfopUf;
    // Looks up a party's state once and remembers it; it is called only when the register has no
    // return CFOP.
    const auto uf = [&](int parcod) {
        if (!cfopUf.contains(parcod))
            cfopUf.insert(parcod,
                          RetornaValorSQL(QStringLiteral("Select munufsigla from par,mun where "
                                                         "parcod = :0 and parmuncod=muncod"),
                                          parcod)
                              .AsString());
        return cfopUf.value(parcod);
    };
    // This cache and the two CST ones below live across all invoices of the save, so each entry
    // code is looked up a single time.
    QHash<int, int> cfopDevolucao;
    QHash<QString, QString> cstIpi;
    QHash<QString, QString> cstPisCofins;

    for (std::size_t n = 0; n < d.Cabecalhos.size(); ++n) {
        const TNotaEntradaDevolvida &cab = d.Cabecalhos[n];
        const TNotaDevolucaoGravada &nota = notas[n];
        // Starting every total at 0 makes the header insert name all these columns, even when no
        // item contributes to one of them.
        std::map<QString, double> tot;
        for (const char *c : {"nfvl", "nfvlpro", "nfbcicms", "nfvlicms", "nfbcicmsst", "nfvlicmsst",
                              "nfvlfrete", "nfvlseguro", "nfvloutrasdesp", "nfvldesc", "nfvlipi",
                              "nfvlisento", "nfvloutros", "nfpesobruto", "nfpesoliq", "nfvol"})
            tot[L(c)] = 0;
        std::vector<TLinhaInsert> itens;
        // Points into d.Itens, which does not change during the save, so the pointers stay valid
        // for GravaPendenteLotes.
        std::vector<const TItemDevolucaoFornecedor *> gravados;
        // Parallel lists, one position per item, sent as arrays to the weight query and the stock
        // function; they must grow together.
        QList<Variant> produtos, embalagens, descricoes, unidades, mults, qtdes;
        int seq = 0;
        for (const auto &i : d.Itens) {
            if (i.Entrada != cab.Nfcod)
                continue;
            const double q = i.QtdeEntrada;
            const double qd = i.QtdeDevol;
            const int embalagem = int(i.Valor(L("nfiuvecod")));
            const QString kr = ChaveRestante(i.Entrada, i.Produto, embalagem);
            const TRestanteEntrada r = restante.value(kr);
            // the last share of an entry line takes its values less those already returned
            const bool ultima = r.Linhas == 1 &&
                                !Acima(r.Qtde - r.Devolvido - qtdeNaGravacao.value(kr), qd) &&
                                !Acima(qd, r.Qtde - r.Devolvido - qtdeNaGravacao.value(kr));
            // Scales one column to the returned quantity and records the result, so it must be
            // called once per item and column. Given a line of 3 units worth 10.00, if two stored
            // returns carry 3.33 each, the one that takes the last unit receives 10.00 - 6.66 =
            // 3.34 and the shares add up. The two comparisons that set `ultima`, one in each
            // direction, ask whether this item takes precisely what is left.
            const auto escala = [&](const char *coluna, double valor) {
                double v;
                if (ultima)
                    v = RoundTo(valor - r.Tomado.at(L(coluna)) - tomadoNaGravacao[kr][L(coluna)],
                                -2);
                else
                    v = ProporcionaValor(valor, qd, q);
                tomadoNaGravacao[kr][L(coluna)] += v;
                return v;
            };
            // Unit price of the entry line as a whole, with four decimals, rather than of the
            // rounded share; a zero entry quantity gives 0 instead of dividing.
            const double vlunit = q > 0 ? RoundTo(i.Valor(L("nfivl")) / q, -4) : 0;
            const double vl = escala("nfivl", i.Valor(L("nfivl")));
            const double bc = escala("nfibcicms", i.Valor(L("nfibcicms")));
            const double icms = escala("nfivlicms", i.Valor(L("nfivlicms")));
            const double bcst = escala("nfibcicmsst", i.Valor(L("nfibcicmsst")));
            const double icmsst = escala("nfivlicmsst", i.Valor(L("nfivlicmsst")));
            const double isento = escala("nfivlisento", i.Valor(L("nfivlisento")));
            const double outros = escala("nfivloutros", i.Valor(L("nfivloutros")));
            const double ipi = escala("nfivlipi", i.Valor(L("nfivlipi")));
            std::vector<std::pair<QString, double>> extras;
            // Columns of the fixed list were scaled just above; scaling them again would record
            // their share twice and add a duplicate column to the insert.
            for (const QString &c : d.ColunasProporcionais)
                if (!escaladas.mid(0, int(std::size(ColunasEscaladas))).contains(c)) {
                    // Named so that the bytes behind constData() stay alive during the call.
                    const QByteArray nome = c.toLatin1();
                    extras.emplace_back(c, escala(nome.constData(), i.Valor(c)));
                }
            // Updated after the scaling calls, since `ultima` compares with what was taken before
            // this item.
            qtdeNaGravacao[kr] += qd;
            devolvidoNaGravacao[i.LinhaEntrada] += qd;

            Variant cstIpiDev = Variant::Null();
            Variant cstPcDev = Variant::Null();
            int cfop = int(i.Valor(L("nficfopcod")));
            if (notaEntrada) {
                // A typed return brings its own tax codes, and they are stored as staged, with no
                // translation through the registers.
                cstIpiDev = i.Campo(L("nficstipicod"));
                cstPcDev = i.Campo(L("nficstpiscofinscod"));
            } else {
                // the return CFOP: the register's return CFOP, else the operation's by the states
                const int cfopStaged = int(i.Valor(L("nficfopcod")));
                if (!cfopDevolucao.contains(cfopStaged))
                    cfopDevolucao.insert(
                        cfopStaged,
                        RetornaValorSQL(
                            QStringLiteral("select cfop_devolucao from cfop where cfopcod = :0 "),
                            cfopStaged)
                            .AsInteger());
                cfop = cfopDevolucao.value(cfopStaged);
                // Fallback when the CFOP register has no return code: the operation's interstate
                // or in-state CFOP, depending on whether company and supplier share a state.
                if (cfop < 1)
                    cfop = uf(empresa) != uf(d.Fornecedor) ? op.CFOPInterestadual : op.CFOPEstadual;
                // the IPI and PIS/COFINS return CSTs
                const QString cstIpiEntrada = i.Texto(L("nficstipicod")).trimmed();
                // An entry without an IPI CST stores null. A registered CST with no return
                // counterpart gives 99, and an empty answer leaves null.
                if (!cstIpiEntrada.isEmpty()) {
                    if (!cstIpi.contains(cstIpiEntrada))
                        cstIpi.insert(cstIpiEntrada,
                                      RetornaValorSQL(
                                          QStringLiteral("select coalesce(cst_ipi_devol,'99') from "
                                                         "cst_ipi where cst_ipicod = :0"),
                                          cstIpiEntrada)
                                          .AsString());
                    if (!cstIpi.value(cstIpiEntrada).isEmpty())
                        cstIpiDev = cstIpi.value(cstIpiEntrada);
                }
                const QString cstPcEntrada = i.Texto(L("nficstpiscofinscod")).trimmed();
                if (!cstPcEntrada.isEmpty()) {
                    if (!cstPisCofins.contains(cstPcEntrada))
                        cstPisCofins.insert(
                            cstPcEntrada,
                            RetornaValorSQL(
                                QStringLiteral(
                                    "select cp.cstpiscofins_cstdevol from cstpiscofins cp "
                                    "join emp em on em.empregtribcod = "
                                    "cp.cstpiscofins_regtribcod where em.empparcod = :0 "
                                    "and cp.cstpiscofinscod = :1"),
                                VarArrayOf({empresa, cstPcEntrada}))
                                .AsString());
                    // Unlike IPI, a missing PIS/COFINS return CST stops the entire save. Distribui
                    // already leaves such lines out, so this is a second check against the
                    // register at the moment of saving.
                    if (cstPisCofins.value(cstPcEntrada).trimmed().isEmpty())
                        throw Exception(
                            QStringLiteral("O produto: ") + i.Descricao +
                            QStringLiteral(" não possui uma CST Pis/Cofins de devolução "
                                           "referente ao CST: ") +
                            cstPcEntrada);
                    cstPcDev = cstPisCofins.value(cstPcEntrada);
                }
            }

            TLinhaInsert l;
            l.Add(QStringLiteral("nfinfcod"), nota.Nfcod);
            l.Add(QStringLiteral("nfinfnum"), nota.Numero);
            l.Add(QStringLiteral("nfinfserie"), nota.Serie);
            l.Add(QStringLiteral("nfinfparcod"), d.Fornecedor);
            l.Add(QStringLiteral("nfinfempparcod"), empresa);
            l.Add(QStringLiteral("nfiprocod"), i.Produto);
            // numbered 1..n in the invoice (the staging's position repeats across products)
            l.Add(QStringLiteral("nfiseq"), ++seq);
            // Stored as staged, without scaling. A column that the caller declared proportional is
            // left out here because it arrives through `extras`; otherwise the insert would name
            // it twice.
            for (const char *c :
                 {"nfiuvecod",        "nfiuvedes",        "nfiuveun",       "nfiuvemult",
                  "nfipuvecod",       "nfipuvedes",       "nfipuveun",      "nfipuvemult",
                  "nfiuvenf",         "nfipqtde",         "nficustoreal",   "nficstcod",
                  "nfipercredbcicms", "nfialiqicms",      "nfivlpautaicms", "nfipercredbcicmsst",
                  "nfialiqicmsst",    "nfivlpautaicmsst", "nfialiqpis",     "nfivlpis",
                  "nfivlpautapis",    "nfialiqcofins",    "nfivlcofins",    "nfivlpautacofins",
                  "nficsosncod",      "nfialiqcredsn",    "nfivlcredicmssn"})
                if (!d.ColunasProporcionais.contains(L(c)))
                    l.Add(L(c), i.Campo(L(c)));
            l.Add(QStringLiteral("nfivltabunit"), i.Campo(QStringLiteral("nfivltabunit")));
            // The nfip columns keep the entry line's own prices, while nfivlunit below receives
            // the price recalculated from the line's value.
            l.Add(QStringLiteral("nfipvltabunit"), i.Campo(QStringLiteral("nfivltabunit")));
            l.Add(QStringLiteral("nfipvlunit"), i.Campo(QStringLiteral("nfivlunit")));
            l.Add(QStringLiteral("nfiqtde"), qd);
            l.Add(QStringLiteral("nfivlunit"), vlunit);
            l.Add(QStringLiteral("nfivl"), vl);
            l.Add(QStringLiteral("nfibcicms"), bc);
            l.Add(QStringLiteral("nfivlicms"), icms);
            l.Add(QStringLiteral("nfibcicmsst"), bcst);
            l.Add(QStringLiteral("nfivlicmsst"), icmsst);
            l.Add(QStringLiteral("nfivlisento"), isento);
            l.Add(QStringLiteral("nfivloutros"), outros);
            l.Add(QStringLiteral("nfivlipi"), ipi);
            l.Add(QStringLiteral("nficstipicod"), cstIpiDev);
            l.Add(QStringLiteral("nficstpiscofinscod"), cstPcDev);
            l.Add(QStringLiteral("nficfopcod"), cfop);
            // Further columns chosen by the caller, stored unchanged; they must not repeat a name
            // already added to this row.
            for (const QString &c : d.ColunasCopiadas)
                l.Add(c, i.Campo(c));
            double fcpst = 0;
            // Inserts the scaled extras and adds freight, insurance, discount and other expenses
            // to the header. The item name is built from the header's: "nfvlfrete" without its
            // first two letters is "vlfrete", which gives "nfivlfrete". Only columns listed as
            // proportional can reach these totals.
            for (const auto &[c, v] : extras) {
                l.Add(c, v);
                if (c == QLatin1String("nfifcpvlqicmsst"))
                    fcpst = v;
                // the header's columns of the same name
                for (const char *h : {"nfvlfrete", "nfvlseguro", "nfvldesc", "nfvloutrasdesp"})
                    if (c == QStringLiteral("nfi") + L(h).mid(2))
                        tot[L(h)] += v;
            }
            if (notaEntrada)
                l.Add(QStringLiteral("nfiqtdedevolpend"), i.QtdePend);
            itens.push_back(l);
            // Appended together with the numbering of the row, so position k here is the item with
            // nfiseq k + 1.
            gravados.push_back(&i);

            // Invoice total of the item: goods, IPI, ICMS-ST and its FCP, without adding the
            // item's own ICMS. With 100 of goods, 10 of IPI, 5 of ICMS-ST and 1 of FCP, nfvl grows
            // by 116 and nfvlicmsst by 6.
            tot[L("nfvl")] += vl + ipi + icmsst + fcpst;
            tot[L("nfvlpro")] += vl;
            tot[L("nfbcicms")] += bc;
            tot[L("nfvlicms")] += icms;
            tot[L("nfbcicmsst")] += bcst;
            tot[L("nfvlicmsst")] += icmsst + fcpst;
            tot[L("nfvlipi")] += ipi;
            tot[L("nfvlisento")] += isento;
            tot[L("nfvloutros")] += outros;

            produtos << i.Produto;
            embalagens << embalagem;
            descricoes << i.Campo(L("nfiuvedes"));
            unidades << i.Campo(L("nfiuveun"));
            mults << i.Campo(L("nfiuvemult"));
            qtdes << qd;
        }

        // weights of the packagings
        {
            // Weight and volume are per package, so they are multiplied by the returned quantity
            // in the same packaging. Items whose packaging has no register row add nothing, and
            // coalesce turns an empty sum into 0.
            auto pesos = AbreConsultaSQL(
                QStringLiteral("select coalesce(sum(u.uvepesobruto * x.q), 0), "
                               "coalesce(sum(u.uvepesoliq * x.q), 0), coalesce(sum(u.uvevolume * "
                               "x.q), 0) from unnest(cast(:0 as integer[]), cast(:1 as "
                               "integer[]), cast(:2 as double precision[])) as x(p, e, q) join "
                               "uve u on u.uveprocod = x.p and u.uvecod = x.e"),
                VarArrayOf({ArrayValoresSQL(produtos), ArrayValoresSQL(embalagens),
                            ArrayValoresSQL(qtdes)}));
            tot[L("nfpesobruto")] = pesos->Fields(0).AsFloat();
            tot[L("nfpesoliq")] = pesos->Fields(1).AsFloat();
            tot[L("nfvol")] = pesos->Fields(2).AsFloat();
        }
        // Freight, insurance, expenses and discount enter once, after the items, when their own
        // totals are complete.
        tot[L("nfvl")] += tot[L("nfvlfrete")] + tot[L("nfvlseguro")] + tot[L("nfvloutrasdesp")] -
                          tot[L("nfvldesc")];
        // Clears the floating-point residue of the sums. Weights and volume are left out because
        // they are not money and may need more than two decimals.
        for (const char *c :
             {"nfvl", "nfvlpro", "nfbcicms", "nfvlicms", "nfbcicmsst", "nfvlicmsst", "nfvlipi",
              "nfvlisento", "nfvloutros", "nfvlfrete", "nfvlseguro", "nfvldesc", "nfvloutrasdesp"})
            tot[L(c)] = RoundTo(tot[L(c)], -2);

        const QDate dataEntrada = emissao.value(cab.Nfcod);
        // A typed return keeps the clerk's text as it is; a loading return gets a second line
        // naming the entry invoice, its series and its issue date.
        const QString obs = notaEntrada
                                ? d.Observacao
                                : d.Observacao + QStringLiteral("\r\n") +
                                      QStringLiteral("Retorno referente à ") +
                                      QStringLiteral("Nota: ") + QString::number(cab.Numero) +
                                      QStringLiteral("  ") + QStringLiteral("Serie:") + cab.Serie +
                                      QStringLiteral("  ") + QStringLiteral("De : ") +
                                      dataEntrada.toString(QStringLiteral("dd/MM/yyyy"));

        TLinhaInsert h;
        h.Add(QStringLiteral("nfcod"), nota.Nfcod);
        h.Add(QStringLiteral("nfnum"), nota.Numero);
        h.Add(QStringLiteral("nfserie"), nota.Serie);
        h.Add(QStringLiteral("nfempparcod"), empresa);
        h.Add(QStringLiteral("nfparcod"), d.Fornecedor);
        h.Add(QStringLiteral("nfopnfcod"), d.Operacao);
        h.Add(QStringLiteral("nftranspcod"), d.Transportadora);
        h.Add(QStringLiteral("nfveicod"), d.Veiculo);
        h.Add(QStringLiteral("nfobs"), obs);
        h.Add(QStringLiteral("nfsta"), QStringLiteral("FT"));
        h.Add(QStringLiteral("nfcadusuparcod"), usuario);
        h.Add(QStringLiteral("nfcadhorario"), Variant(agora));
        // Dates that were not given fall back to the server time read above, for issue and
        // departure separately.
        const QDateTime emissaoNota = d.Emissao.isValid() ? d.Emissao : agora;
        const QDateTime saida = d.Saida.isValid() ? d.Saida : agora;
        h.Add(QStringLiteral("nfdtemi"), Variant(emissaoNota));
        h.Add(QStringLiteral("nfdtsai"), Variant(saida));
        h.Add(QStringLiteral("nfhrsai"), Variant(saida.time()));
        h.Add(QStringLiteral("nftipofrete"), d.TipoFrete);
        h.Add(QStringLiteral("nfmodelo"), d.Modelo.left(2));
        h.Add(QStringLiteral("nftipoemissao"), tipoEmissao);
        h.Add(QStringLiteral("nfespecie"), op.Especie);
        // Links the return to its entry invoice. The availability queries here and in
        // LinhasEntrada find stored returns through this column, so without it the same goods
        // could be returned again.
        h.Add(QStringLiteral("nfdevolnfcod"), cab.Nfcod);
        h.Add(QStringLiteral("nfdevolnum"), cab.Numero);
        h.Add(QStringLiteral("nfdevolserie"), cab.Serie);
        if (!notaEntrada)
            h.Add(QStringLiteral("nfpvcod"), cab.Nfcod);
        // A motive of 0 or less means none was chosen and is stored as null.
        h.Add(QStringLiteral("nfmotivdevolnfcod"),
              d.Motivo > 0 ? Variant(d.Motivo) : Variant::Null());
        for (const auto &[coluna, valor] : tot)
            h.Add(coluna, valor);
        // The header goes first because the item, NF-e and stock statements that follow refer to
        // its code.
        linhas.Add(h.SQL(QStringLiteral("nf")), h.Parametros());
        for (const auto &l : itens)
            linhas.Add(l.SQL(QStringLiteral("nfi")), l.Parametros());
        linhas.Add(QStringLiteral("insert into nfe (nfenfcod, nfenfempparcod, nfenfnum, "
                                  "nfenfserie, nfenfparcod, nfecadhorario, nfecadusuparcod) values "
                                  "(:0, :1, :2, :3, :4, :5, :6)"),
                   VarArrayOf({nota.Nfcod, empresa, nota.Numero, nota.Serie, d.Fornecedor,
                               Variant(agora), usuario}));
        // the invoice's items in one call of the stock function
        QList<Variant> empresas(produtos.size(), Variant(empresa));
        // One call moves all items of the invoice, with arrays of equal length; the company is
        // repeated to match the others. A typed return identifies the movement by the invoice
        // number, a loading return by the invoice code.
        linhas.Add(nota_venda::TItensDaNota::SQLEstoque('S'),
                   VarArrayOf({ArrayValoresSQL(empresas), ArrayValoresSQL(produtos),
                               ArrayValoresSQL(embalagens), ArrayValoresSQL(descricoes),
                               ArrayValoresSQL(unidades), ArrayValoresSQL(mults), status,
                               ArrayValoresSQL(qtdes), d.Titulo, historico,
                               notaEntrada ? nota.Numero : nota.Nfcod, usuario, d.Fornecedor,
                               d.Operacao, TipoDevolucaoFornecedor}));
        // Queued after the item rows, since the lot rows refer to them by nfiseq.
        GravaPendenteLotes(d, cab, nota, gravados, status, historico, linhas);
        // Optional hook for the caller's own statements about this invoice. What it adds to the
        // batch runs after the invoice's rows and in the same transaction.
        if (d.Complemento)
            d.Complemento(nota, linhas);
    }
    // The queued statements run here, still under the locks taken at the start, and the commit
    // follows only if the batch did not raise.
    linhas.Execute();
    transacao.Confirmar();
    return notas;
}
