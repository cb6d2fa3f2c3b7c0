// Records 60 (the fiscal printers' days), 70 (freight bills) and 75 (the products the file
// names) of TGeradorSintegra.
#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "core/text/Texto.h"
#include "fiscal/arquivos/ArquivoFiscal.h"
#include "fiscal/arquivos/LinhaFiscal.h"
#include "fiscal/sintegra/GeradorSintegra.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TQuery.h"
#include "registrations/RegistroEmEdicao.h"

#include <QHash>
#include <QScopeGuard>

#include <vector>

namespace {

// The rows of a fiscal printer's day are those of the same import, serial and day as its 60M.
struct TChaveDiaECF
{
    // The arqid of the import. With it in the key, the same printer and day brought in by two
    // imports stay two separate sets of lines.
    int Arquivo = 0;
    // The serial as the tables store it, blanks included. The SQL trims it to match `ecf`, but
    // this key does not, so rows meet under one 60M when their stored serials are identical.
    QString Serie;
    QDate Dia;
    bool operator==(const TChaveDiaECF &o) const
    {
        return Arquivo == o.Arquivo && Serie == o.Serie && Dia == o.Dia;
    }
};

// QHash finds this overload through the key's own namespace. It must mix the same three members
// that operator== compares, because equal keys have to give equal hashes.
size_t qHash(const TChaveDiaECF &c, size_t seed = 0)
{
    return qHashMulti(seed, c.Arquivo, c.Serie, c.Dia);
}

// The printers' rows of the period are those of the company's own printers (the serials of
// `ecf` compared without surrounding blanks).
QString SqlLinhasECF(const QString &tabela, const QString &campos, const QString &ordem)
{
    // The first three columns are fixed in the order arqid, numserie, dtemi, and GeraRegistro60
    // reads them by position. The exists test, unlike a join, returns a printer's row once even if
    // its serial is registered twice in `ecf`. The three-argument arg() replaces all markers in
    // one pass, so text inside `campos` or `ordem` is not expanded again. Parameters are :0 and :1
    // for the period, both ends included, and :2 for the company.
    return QStringLiteral("select %1_arqid, %1_numserie, %1_dtemi, %2 from %1 where %1_dtemi "
                          "between :0 and :1 and exists (select 1 from ecf where "
                          "ecf.ecfempparcod = :2 and btrim(ecf.ecfnumserie) = btrim(%1_numserie))"
                          " order by %3")
        .arg(tabela, campos, ordem);
}

// One entry of the product list of record 75.
struct TProdutoSintegra
{
    QString Codigo; // the key, compared exactly
    QString Descricao;
    QString Unidade;
    QString NCM;
    QString CST; // kept, not written
    // For products of the notes, the rate and the reduction come from the tax rule and the ICMS-ST
    // base from the invoice item. For the printers' products all three come from sint75.
    double Aliquota = 0;
    double Reducao = 0;
    double BaseST = 0;
};

// The product list of one run: the first entry of a code wins, and the list is written from
// the last entry added to the first. The index beside it keeps the adding constant-time.
class TListaProdutosSintegra
{
public:
    // Takes the entry by value so that it can be moved into the list. Which data a product gets
    // depends on the order of the calls: GeraRegistro75 adds entries, then exits, then printers,
    // so a note's description and rate win over a printer's for the same code.
    void Adiciona(TProdutoSintegra produto)
    {
        // The code is compared as text: "12" and "0012" are two products here and give two lines.
        if (indice_.contains(produto.Codigo))
            return;
        // The index must receive the code before the next statement moves the product away and
        // leaves its strings unspecified.
        indice_.insert(produto.Codigo);
        produtos_.push_back(std::move(produto));
    }
    const std::vector<TProdutoSintegra> &Produtos() const { return produtos_; }

private:
    std::vector<TProdutoSintegra> produtos_; // in the order added
    QSet<QString> indice_;
};

// The grouped products of the notes of one direction (record 54's notes). The tax rule of the
// product's NCM, its regime and group are outer-joined: a product without one still gets its
// line (rate, reduction and CST 0). With `inventario`, the products of the stock closing :5 that
// no note names follow the notes' (rows of a quantity above zero, the product's unit of type
// 'P', an ICMS-ST base of 0).
QString SqlProdutosNotasSintegra(const QString &data, bool desfazimento, bool inventario)
{
    // The aliases and the order of these columns matter twice: GeraRegistro75 reads them by name,
    // and the union below matches its second select to them by position. A column added here needs
    // its counterpart there and, unless it is an aggregate, in the group by.
    const QString colunas = QStringLiteral(
        "pro.procod, uve.uvecod, max(pro.prodes) as descricao, pro.proref, uve.uveun, "
        "uve.uvemult, nfi.nfibcicmsst, gt.gtcstcod, gt.gtaliqicms, gt.gtpercredbc, pro.proncm");
    // The text ends in an open comparison, and each user completes it with the company:
    // nf.nfempparcod for the notes, :3 for the inventory. The parentheses make the outer join
    // cover the whole chain, so a rule lacking its regime or group cannot drop the product. Only
    // rules whose origin and destination states are equal take part.
    const QString regra = QStringLiteral(
        "left join (trib join regtrib on regtrib.regtribcod = trib.tribregtribcod "
        "join emp on emp.empregtribcod = regtrib.regtribcod join gt on gt.gtcod = trib.tribgtcod) "
        "on trib.tribncm = pro.proncm and trib.tribufdest = trib.tribuforig and emp.empparcod = ");
    // This piece starts at "from" because it is used twice: as the source of the grouped select
    // and, without the grouping, as the subquery listing the products the notes already name. Both
    // uses share the parameters :0 to :4, that is the species, the period's start and end, the
    // company and the direction's letter.
    QString notas =
        QStringLiteral(" from nf join opnf on opnf.opnfcod = nf.nfopnfcod join nfi on "
                       "nfi.nfinfcod = nf.nfcod join pro on pro.procod = nfi.nfiprocod "
                       "join uve on uve.uvecod = nfi.nfiuvecod left join est on "
                       "est.estempparcod = nf.nfempparcod and est.estprocod = pro.procod "
                       "left join marcas on marcas.marcascod = pro.promarcascod ") +
        regra + QStringLiteral("nf.nfempparcod where opnf.opnfesp = :0 and ") + data +
        QStringLiteral(" between :1 and :2 and nf.nfempparcod = :3 and nf.nfcod > 0"
                       " and opnf.opnftopnfcod not in ('AJ', 'CF')"
                       " and nf.nfsta not in ('EX', 'XX') and opnf.opnfnat = :4");
    if (desfazimento)
        notas += QStringLiteral(" and nf.nfsta = 'EX'");
    // A product can come back in several rows, for instance one per unit or per ICMS-ST base. The
    // product list later keeps the first of them, so the order by decides which one counts.
    const QString grupos = QStringLiteral(
        " group by pro.procod, uve.uvecod, marcas.marcasdes, pro.proref, pro.proncm, uve.uveun, "
        "uve.uvemult, nfi.nfibcicmsst, gt.gtcstcod, gt.gtaliqicms, gt.gtpercredbc");
    // The group with the lowest note code comes first, and the other columns break ties, which
    // makes the choice repeatable. If one note holds a product in the same unit with ST bases 0
    // and 50, and that note is the lowest of both groups, the row with 0 comes first and is kept.
    if (!inventario)
        return QStringLiteral("select ") + colunas + notas + grupos +
               QStringLiteral(" order by min(nf.nfcod), pro.procod, uve.uvecod, nfi.nfibcicmsst, "
                              "gt.gtcstcod, gt.gtaliqicms, gt.gtpercredbc");
    // `parte` puts the notes (0) before the inventory (1). The second select repeats procod to
    // fill `primeiro`, and the outer names come from the first select. Quantities are rounded to
    // one decimal before the test: 0.04 becomes 0.0 and is left out, 0.05 becomes 0.1 and stays.
    // "not in" would return nothing if its list held a null, but pro.procod is matched by an inner
    // join there and cannot be null.
    return QStringLiteral("select * from (select 0 as parte, min(nf.nfcod) as primeiro, ") +
           colunas + notas + grupos +
           QStringLiteral(" union all select 1, pro.procod, pro.procod, uve.uvecod, pro.prodes, "
                          "pro.proref, uve.uveun, uve.uvemult, 0, gt.gtcstcod, gt.gtaliqicms, "
                          "gt.gtpercredbc, pro.proncm from estfechi join pro on pro.procod = "
                          "estfechi.estfechiprocod join uve on uve.uveprocod = pro.procod and "
                          "uve.uvetipo = 'P' ") +
           regra +
           QStringLiteral(":3 where estfechi.estfechiestfechcod = :5 and "
                          "round(cast(estfechi.estfechiqtde as numeric), 1) > 0 and pro.procod "
                          "not in (select pro.procod") +
           notas +
           QStringLiteral(")) as produtos order by parte, primeiro, procod, uvecod, nfibcicmsst, "
                          "gtcstcod, gtaliqicms, gtpercredbc");
}

} // namespace

// Loads the 60A, 60D and 60I lines of the period into maps by import, serial and day, then walks
// the 60M rows and writes each one followed by the lines of its day. The 60M rows drive the
// output: detail rows whose key has no 60M are not written.
void TGeradorSintegra::GeraRegistro60()
{
    // A reference into the map, so the increments below are what Contador("60") returns. It is
    // reset before the early return, or a skipped record would still show the count of an earlier
    // run.
    int &contador = contadores_[QStringLiteral("60")];
    contador = 0;
    // The printers' days are written when exits are asked for and the nature is every operation.
    // GeraRegistro75 tests the same condition before it adds the printers' products, and the two
    // must change together.
    if (Opcoes.Direcao == 0 || Opcoes.Natureza != 2)
        return;
    // The values of :0, :1 and :2 in SqlLinhasECF, shared by the four statements of this method.
    // The period goes in as plain dates here.
    const Variant parametros =
        VarArrayOf({Variant(inicio_.date()), Variant(fim_.date()), Variant(Sessao.CodigoEmpresa)});
    // The 60A, 60D and 60I lines of each day, composed in one statement per table.
    const auto leDias = [&](const QString &tabela, const QString &campos, const QString &ordem,
                            const auto &compoe) {
        QHash<TChaveDiaECF, std::vector<QByteArray>> dias;
        TQuery q(&dbvux());
        q.SQL().SetText(SqlLinhasECF(tabela, campos, ordem));
        q.Params().SetValues(parametros);
        q.Open();
        // The three leading columns that SqlLinhasECF puts before `campos`. The fields are fetched
        // once and read the current row on each pass of the loop.
        TField &arquivo = q.Fields(0);
        TField &serie = q.Fields(1);
        TField &dia = q.Fields(2);
        for (; !q.Eof(); q.Next()) {
            // The last three letters of the table name the line: "sint60a" gives "60A".
            TLinhaFiscal linha(tabela.right(3).toUpper(), 126);
            // The head common to the three kinds takes 31 positions: 2 + 1 + 8 for the date + 20.
            // Each `compoe` must fill the other 95, as 60A does with 4 + 12 + 79.
            linha.N("tipo", 2, q.FieldByName(tabela + QStringLiteral("_tip")).AsInteger())
                .X("subtipo", 1, q.FieldByName(tabela + QStringLiteral("_subtip")).AsString())
                .Data("data", dia.AsDateTime().date())
                .X("número de série", 20, serie.AsString());
            compoe(linha, q);
            // The finished bytes are kept, not the row, because the query has moved on by the time
            // the 60M is written. Lines are appended in the order of the query, so `ordem` also
            // sets their order within a day.
            dias[TChaveDiaECF{arquivo.AsInteger(), serie.AsString(), dia.AsDateTime().date()}]
                .push_back(linha.Bytes());
        }
        return dias;
    };
    const QString colunas60a = QStringLiteral(
        "sint60a_tip, sint60a_subtip, sint60a_staliq, sint60a_totalparcial, sint60a_excluido, "
        "sint60a_isento");
    const auto dias60a = leDias(
        QStringLiteral("sint60a"), colunas60a,
        QStringLiteral("sint60a_numserie, sint60a_dtemi, sint60a_staliq, sint60a_id"),
        [](TLinhaFiscal &linha, TQuery &q) {
            // The order of the tests matters: a total marked both excluded and exempt is written
            // as CANC. The literals fill the four positions the rate would take, which is why "I"
            // carries three blanks.
            if (q.FieldByName(QStringLiteral("sint60a_excluido")).AsString() == QLatin1String("S"))
                linha.Literal("situação tributária", QByteArrayLiteral("CANC"));
            else if (q.FieldByName(QStringLiteral("sint60a_isento")).AsString().trimmed() ==
                     QLatin1String("S"))
                linha.Literal("situação tributária", QByteArrayLiteral("I   "));
            else
                linha.Percentual("situação tributária", 4,
                                 q.FieldByName(QStringLiteral("sint60a_staliq")).AsFloat());
            linha
                .Valor("valor acumulado", 12,
                       q.FieldByName(QStringLiteral("sint60a_totalparcial")).AsFloat())
                .Brancos("brancos", 79);
        });
    const auto dias60d = leDias(
        QStringLiteral("sint60d"),
        QStringLiteral("sint60d_tip, sint60d_subtip, sint60d_codpro, sint60d_qtde, sint60d_valor, "
                       "sint60d_bcicms, sint60d_staliq, sint60d_vicms"),
        QStringLiteral("sint60d_numserie, sint60d_dtemi, sint60d_staliq, sint60d_id"),
        [](TLinhaFiscal &linha, TQuery &q) {
            // After the head of 31, the widths are 14 + 13 + 16 + 16 + 4 + 13 + 19 = 95, which
            // completes the 126.
            linha
                .X("código do produto", 14,
                   q.FieldByName(QStringLiteral("sint60d_codpro")).AsString())
                .Quantidade("quantidade", 13,
                            q.FieldByName(QStringLiteral("sint60d_qtde")).AsFloat())
                .Valor("valor", 16, q.FieldByName(QStringLiteral("sint60d_valor")).AsFloat())
                .Valor("base de cálculo do ICMS", 16,
                       q.FieldByName(QStringLiteral("sint60d_bcicms")).AsFloat())
                .Percentual("situação tributária", 4,
                            q.FieldByName(QStringLiteral("sint60d_staliq")).AsFloat())
                .Valor("valor do ICMS", 13,
                       q.FieldByName(QStringLiteral("sint60d_vicms")).AsFloat())
                .Brancos("brancos", 19);
        });
    const auto dias60i = leDias(
        QStringLiteral("sint60i"),
        QStringLiteral("sint60i_tip, sint60i_subtip, sint60i_modelodocfiscal, sint60i_numordem, "
                       "sint60i_numitem, sint60i_codpro, sint60i_qtde, sint60i_valor, "
                       "sint60i_bcicms, sint60i_staliq, sint60i_vicms, sint60i_excluido"),
        QStringLiteral("sint60i_numserie, sint60i_dtemi, sint60i_staliq, sint60i_id"),
        [](TLinhaFiscal &linha, TQuery &q) {
            linha
                .X("modelo do documento", 2,
                   q.FieldByName(QStringLiteral("sint60i_modelodocfiscal")).AsString())
                .N("número de ordem do documento", 6,
                   q.FieldByName(QStringLiteral("sint60i_numordem")).AsInteger())
                .N("número do item", 3,
                   q.FieldByName(QStringLiteral("sint60i_numitem")).AsInteger())
                .X("código do produto", 14,
                   q.FieldByName(QStringLiteral("sint60i_codpro")).AsString())
                .Quantidade("quantidade", 13,
                            q.FieldByName(QStringLiteral("sint60i_qtde")).AsFloat())
                .Valor("valor", 13, q.FieldByName(QStringLiteral("sint60i_valor")).AsFloat())
                .Valor("base de cálculo do ICMS", 12,
                       q.FieldByName(QStringLiteral("sint60i_bcicms")).AsFloat());
            // A cancelled item keeps its quantity and amounts, and just the four positions of the
            // rate change to CANC.
            if (q.FieldByName(QStringLiteral("sint60i_excluido")).AsString() == QLatin1String("S"))
                linha.Literal("situação tributária", QByteArrayLiteral("CANC"));
            else
                linha.Percentual("situação tributária", 4,
                                 q.FieldByName(QStringLiteral("sint60i_staliq")).AsFloat());
            linha
                .Valor("valor do ICMS", 12,
                       q.FieldByName(QStringLiteral("sint60i_vicms")).AsFloat())
                .Brancos("brancos", 16);
        });

    // Opened after the three maps are complete, since each 60M row looks up its detail lines at
    // once. Its order by sets the order of the days in the file: serial, date, order number, Z
    // counter.
    TQuery m(&dbvux());
    m.SQL().SetText(SqlLinhasECF(
        QStringLiteral("sint60m"),
        QStringLiteral("sint60m_tip, sint60m_subtip, sint60m_numordem, sint60m_modelodocfiscal, "
                       "sint60m_contadoridia, sint60m_contadorfdia, sint60m_contadorz, "
                       "sint60m_contadorreinicio, sint60m_valorvendabruta, sint60m_totalgeral"),
        QStringLiteral("sint60m_numserie, sint60m_dtemi, sint60m_numordem, sint60m_contadorz, "
                       "sint60m_id")));
    m.Params().SetValues(parametros);
    m.Open();
    const auto campo = [&m](const char *nome) -> TField & {
        return m.FieldByName(QStringLiteral("sint60m_") + QLatin1String(nome));
    };
    for (; !m.Eof(); m.Next()) {
        // The initialisers follow the order of the members: import, serial, day. The values must
        // come from the same three columns as the keys built in `leDias`, or the lookup below
        // finds nothing.
        const TChaveDiaECF dia{campo("arqid").AsInteger(), campo("numserie").AsString(),
                               campo("dtemi").AsDateTime().date()};
        TLinhaFiscal linha(QStringLiteral("60M"), 126);
        linha.N("tipo", 2, campo("tip").AsInteger())
            .X("subtipo", 1, campo("subtip").AsString())
            .Data("data", dia.Dia)
            .X("número de série", 20, dia.Serie)
            .N("número de ordem", 3, campo("numordem").AsInteger())
            .X("modelo do documento", 2, campo("modelodocfiscal").AsString())
            .N("contador inicial", 6, campo("contadoridia").AsInteger())
            .N("contador final", 6, campo("contadorfdia").AsInteger())
            .N("contador de reduções Z", 6, campo("contadorz").AsInteger())
            .N("contador de reinício", 3, campo("contadorreinicio").AsInteger())
            .Valor("venda bruta", 16, campo("valorvendabruta").AsFloat())
            .Valor("totalizador geral", 16, campo("totalgeral").AsFloat())
            .Brancos("brancos", 37);
        arquivo_->WriteLine(linha);
        ++contador;
        // The order of this list is the order in the file: 60A, 60D, 60I after their 60M. Pointers
        // avoid copying the maps, and the list compiles because the three maps have one type.
        for (const auto *dias : {&dias60a, &dias60d, &dias60i}) {
            const auto linhas = dias->constFind(dia);
            // A day may lack one of the kinds, which is normal and adds no line.
            if (linhas == dias->cend())
                continue;
            for (const QByteArray &bytes : *linhas) {
                arquivo_->WriteBytesLine(bytes);
                // The four subtypes share the counter of "60": a 60M with three 60A and two 60D
                // lines adds 6.
                ++contador;
            }
        }
    }
}

// Builds one statement whose joins depend on the nature and the direction, then writes a line for
// each freight bill it returns. ufEmpresa_ must already be set when the nature is 0 or 1, since it
// filters the bills.
void TGeradorSintegra::GeraRegistro70()
{
    int &contador = contadores_[QStringLiteral("70")];
    contador = 0;
    // The joins to `par` and `mun` are inner, so a bill needs its supplier and that supplier's
    // city to appear. The text stops inside the "on" of `mun`, so that the state condition can
    // still be added to it.
    QString sql = QStringLiteral(
        "select parcod, parcnpjcpf, cfrete_dlan, munufsigla, cfrete_modelo, cfrete_serie, "
        "cfrete_subserie, cfrete_conhecimento, cfrete_cfop, cfrete_comp_totalserv, "
        "cfrete_comp_bcicms, cfrete_comp_vicms, cfrete_comp_isento, cfrete_comp_outros, "
        "cfrete_frete, cfrete_situacao, parierg, cli_ie_ent, "
        "case when cliparcod is null then 'N' else 'S' end as cliente "
        "from cfrete join par on (cfrete_dlan between :0 and :1) and cfrete_empparcod = :2 "
        "and cfrete_fornecedor_cod = parcod join mun on parmuncod = muncod ");
    Variant parametros =
        VarArrayOf({Variant(inicio_.date()), Variant(fim_.date()), Variant(Sessao.CodigoEmpresa)});
    // Both interstate natures keep the bills whose supplier is in another state than the company,
    // with no further distinction between them here. The condition has to be added before the next
    // join, while the "on" of `mun` is still open.
    if (Opcoes.Natureza == 0 || Opcoes.Natureza == 1)
        sql += QStringLiteral("and munufsigla <> :3 ");
    // An outer join, because the supplier need not be a customer too. `cliente` tells the two
    // cases apart as 'S' or 'N' for the choice of the state registration.
    sql += QStringLiteral("left join cli on cliparcod = parcod ");
    // For a single direction the inner join to `cfop` does the filtering by the nature of the
    // bill's CFOP. For both directions no join is added, so bills whose CFOP is not in that table
    // are included too. The cast needs a CFOP made of digits.
    if (Opcoes.Direcao == 0)
        sql += QStringLiteral(
            "join cfop on cast(cfrete_cfop as integer) = cfopcod and cfopnat = 'E' ");
    else if (Opcoes.Direcao == 1)
        sql += QStringLiteral(
            "join cfop on cast(cfrete_cfop as integer) = cfopcod and cfopnat = 'S' ");
    sql += QStringLiteral("order by cfrete_dlan, cfrete_demi, cfrete_conhecimento");
    TQuery q(&dbvux());
    q.SQL().SetText(sql);
    // Must repeat the condition that added :3 to the text, so that the number of values equals the
    // number of markers.
    if (Opcoes.Natureza == 0 || Opcoes.Natureza == 1)
        parametros = VarArrayOf({Variant(inicio_.date()), Variant(fim_.date()),
                                 Variant(Sessao.CodigoEmpresa), Variant(ufEmpresa_)});
    q.Params().SetValues(parametros);
    q.Open();
    const auto campo = [&q](const char *nome) -> TField & {
        return q.FieldByName(QString::fromLatin1(nome));
    };
    for (; !q.Eof(); q.Next()) {
        bool numero = false;
        // The model is stored as text. " 08 " gives 8, while a blank or "8B" fails to convert and
        // is written as 0.
        const int modelo = campo("cfrete_modelo").AsString().trimmed().toInt(&numero);
        // The state registration is chosen between the customer's `cli_ie_ent` and the partner's
        // `parierg`, with the customer flag as input, and then passed through ExtraiDigitos before
        // it is written.
        const QString inscricao = ExtraiDigitos(EscolheInscricaoEstadualParceiro(
            QStringLiteral("CF"), campo("cliente").AsString() == QLatin1String("S"),
            campo("cli_ie_ent").AsString(), campo("parierg").AsString()));
        TLinhaFiscal linha(QStringLiteral("70"), 126);
        // The widths add up to 126 with no filler at the end, so widening one field means
        // narrowing another.
        linha.Literal("tipo", QByteArrayLiteral("70"))
            .NDigitos("CNPJ", 14, campo("parcnpjcpf").AsString())
            .X("inscrição estadual", 14, inscricao)
            .Data("data", campo("cfrete_dlan").AsDateTime().date())
            .X("UF", 2, campo("munufsigla").AsString())
            .N("modelo", 2, numero ? modelo : 0)
            .X("série", 1, campo("cfrete_serie").AsString())
            .X("subsérie", 2, campo("cfrete_subserie").AsString())
            .N("número", 6, campo("cfrete_conhecimento").AsInteger())
            .NDigitos("CFOP", 4, campo("cfrete_cfop").AsString())
            .Valor("valor total", 13, campo("cfrete_comp_totalserv").AsFloat())
            .Valor("base de cálculo do ICMS", 14, campo("cfrete_comp_bcicms").AsFloat())
            .Valor("valor do ICMS", 14, campo("cfrete_comp_vicms").AsFloat())
            .Valor("isenta ou não tributada", 14, campo("cfrete_comp_isento").AsFloat())
            .Valor("outras", 14, campo("cfrete_comp_outros").AsFloat())
            .X("modalidade do frete", 1, campo("cfrete_frete").AsString())
            .X("situação", 1, campo("cfrete_situacao").AsString());
        arquivo_->WriteLine(linha);
        ++contador;
    }
}

// Borrows the dataset behind the screen's grid, filters it to the rows with a quantity, writes one
// line per row and gives the dataset back as it was. The order is to save the state, set the guard
// and only then change the filter.
void TGeradorSintegra::GeraRegistro74()
{
    int &contador = contadores_[QStringLiteral("74")];
    contador = 0;
    if (!Opcoes.EnviarInventario || !Opcoes.Inventario)
        return;
    // The rows with a quantity; the grid is given back as the user left it (filter and row).
    TDataSet &inventario = *Opcoes.Inventario;
    const QString filtro = inventario.Filter();
    const bool filtrado = inventario.Filtered();
    // The row number counts within the user's own filter, so it has to be read before that filter
    // is replaced.
    const int linha = inventario.RecNo();
    inventario.DisableControls();
    // Runs on every way out, also when a write raises, so the screen is not left filtered or with
    // its controls disabled.
    const auto restaura = qScopeGuard([&] {
        // The filter is turned off while its text changes, then the user's text and flag return.
        // The row is set last because its number makes sense only under that filter, and the range
        // test skips an empty grid, where there is no row to return to.
        inventario.SetFiltered(false);
        inventario.SetFilter(filtro);
        inventario.SetFiltered(filtrado);
        if (linha > 0 && linha <= inventario.RecordCount())
            inventario.SetRecNo(linha);
        inventario.EnableControls();
    });
    // The user's filter is replaced, not narrowed: rows it was hiding are written too if their
    // quantity is above zero.
    inventario.SetFiltered(false);
    inventario.SetFilter(QStringLiteral("qtde > 0 "));
    inventario.SetFiltered(true);
    TField &produto = inventario.FieldByName(QStringLiteral("procod"));
    TField &quantidade = inventario.FieldByName(QStringLiteral("qtde"));
    TField &valor = inventario.FieldByName(QStringLiteral("VL_ITEM"));
    TField &uf = inventario.FieldByName(QStringLiteral("munufsigla"));
    for (inventario.First(); !inventario.Eof(); inventario.Next()) {
        TLinhaFiscal linha74(QStringLiteral("74"), 126);
        // The possession code, the holder's CNPJ and its blank registration are the same on each
        // line, and just the state comes from the row. The product code must come out as record 75
        // writes it, since 75 describes the products named here.
        linha74.Literal("tipo", QByteArrayLiteral("74"))
            .Data("data do inventário", Opcoes.DataInventario)
            .X("código do produto", 14, ExtraiDigitos(produto.AsString()))
            .Quantidade("quantidade", 13, quantidade.AsFloat())
            .Valor("valor total", 13, valor.AsFloat())
            .Literal("código de posse", QByteArrayLiteral("1"))
            .Literal("CNPJ do possuidor", QByteArrayLiteral("00000000000000"))
            .Brancos("inscrição estadual do possuidor", 14)
            .X("UF do possuidor", 2, uf.AsString())
            .Brancos("brancos", 45);
        arquivo_->WriteLine(linha74);
        ++contador;
    }
}

// Collects the products of the notes, of the inventory and of the printers into one list without
// repeated codes, then writes it. Nothing is written until all sources are read, because the lines
// go out in the reverse of the order added.
void TGeradorSintegra::GeraRegistro75()
{
    int &contador = contadores_[QStringLiteral("75")];
    contador = 0;
    TListaProdutosSintegra lista;
    for (const bool saida : Direcoes()) {
        // Entries are dated by nfcadhorario, exits by the configured column. A column name cannot
        // be a query parameter, so it is joined into the SQL text, which is why it must be one of
        // ColunasDataSaida().
        const QString data =
            QStringLiteral("nf.") + (saida ? colunaDataSaida_ : QStringLiteral("nfcadhorario"));
        TQuery q(&dbvux());
        // The inventory's products are joined to the entries' statement alone, so a run over both
        // directions reads the closing once.
        const bool inventario = !saida && Opcoes.EnviarInventario;
        q.SQL().SetText(SqlProdutosNotasSintegra(data, desfazimento_, inventario));
        // The position in this list is the parameter's number, from :0 to :4. The period goes in
        // with its times, since the notes are dated by date-time columns. :5 exists just in the
        // inventory form of the statement, so its value is appended under the same flag.
        QList<Variant> parametros = {Variant(Opcoes.Especie), Variant(inicio_), Variant(fim_),
                                     Variant(Sessao.CodigoEmpresa),
                                     Variant(saida ? QStringLiteral("S") : QStringLiteral("E"))};
        if (inventario)
            parametros.append(Variant(Opcoes.FechamentoInventario));
        q.Params().SetValues(VarArrayOf(parametros));
        q.Open();
        // Read by name because the inventory form has two more columns in front, `parte` and
        // `primeiro`, which would shift the positions.
        TField &codigo = q.FieldByName(QStringLiteral("procod"));
        TField &descricao = q.FieldByName(QStringLiteral("descricao"));
        TField &unidade = q.FieldByName(QStringLiteral("uveun"));
        TField &ncm = q.FieldByName(QStringLiteral("proncm"));
        TField &cst = q.FieldByName(QStringLiteral("gtcstcod"));
        TField &aliquota = q.FieldByName(QStringLiteral("gtaliqicms"));
        TField &reducao = q.FieldByName(QStringLiteral("gtpercredbc"));
        TField &baseST = q.FieldByName(QStringLiteral("nfibcicmsst"));
        for (; !q.Eof(); q.Next())
            lista.Adiciona({codigo.AsString(), descricao.AsString(), unidade.AsString(),
                            ncm.AsString(), cst.AsString(), aliquota.AsFloat(), reducao.AsFloat(),
                            baseST.AsFloat()});
    }
    if (Opcoes.Direcao != 0 && Opcoes.Natureza == 2) {
        // The printers' products of the period, of the company's printers' imports (as 60).
        TQuery q(&dbvux());
        // The cast is guarded by a pattern of 1 to 9 digits, which fits an integer: "00123" finds
        // product 123, while a 13-digit barcode gives null, and the outer join keeps the product
        // without an NCM. sint75 rows count when their import covers exactly the run's period, so
        // a run over days 1 to 15 does not pick up an import of days 1 to 31. The company is
        // reached through the 60M rows of the same import.
        q.SQL().SetText(QStringLiteral(
            "select sint75.*, pro.proncm from sint75 left join pro on pro.procod = case when "
            "btrim(sint75_codpro) ~ '^[0-9]{1,9}$' then cast(btrim(sint75_codpro) as integer) end "
            "where sint75_dti = :0 and sint75_dtf = :1 and exists (select 1 from sint60m join ecf "
            "on btrim(ecf.ecfnumserie) = btrim(sint60m_numserie) and ecf.ecfempparcod = :2 where "
            "sint60m_arqid = sint75_arqid) "
            "order by sint75_dti, sint75_dtf, sint75_id, sint75_codpro"));
        q.Params().SetValues(VarArrayOf(
            {Variant(inicio_.date()), Variant(fim_.date()), Variant(Sessao.CodigoEmpresa)}));
        q.Open();
        const auto campo = [&q](const char *nome) -> TField & {
            return q.FieldByName(QString::fromLatin1(nome));
        };
        // The code goes in as the printer's import stores it, untrimmed. A code that a note or the
        // inventory already added is ignored, and with it the description and rates from sint75.
        for (; !q.Eof(); q.Next())
            lista.Adiciona({campo("sint75_codpro").AsString(), campo("sint75_desc").AsString(),
                            campo("sint75_un").AsString(), campo("proncm").AsString(),
                            QStringLiteral("0"), campo("sint75_aliqicms").AsFloat(),
                            campo("sint75_percredbcicms").AsFloat(),
                            campo("sint75_bcicmsst").AsFloat()});
    }
    const auto &produtos = lista.Produtos();
    // Walks backwards: A from the entries, B from the exits and C from the printers are written C,
    // B, A. The first entry of a code still supplies its data; just the order of the lines is
    // turned round.
    for (auto p = produtos.rbegin(); p != produtos.rend(); ++p) {
        TLinhaFiscal linha(QStringLiteral("75"), 126);
        // The dates are those of the run, the same on each line. The widths 2 + 8 + 8 + 14 + 8 +
        // 53 + 6 + 5 + 4 + 5 + 13 give 126 without a filler.
        linha.Literal("tipo", QByteArrayLiteral("75"))
            .Data("data inicial", inicio_.date())
            .Data("data final", fim_.date())
            .X("código do produto", 14, p->Codigo)
            .X("NCM", 8, p->NCM)
            .X("descrição", 53, p->Descricao)
            .X("unidade", 6, p->Unidade)
            .Literal("alíquota do IPI", QByteArrayLiteral("00000"))
            .Percentual("alíquota do ICMS", 4, p->Aliquota)
            .Percentual("redução da base de cálculo do ICMS", 5, p->Reducao)
            .Valor("base de cálculo do ICMS ST", 13, p->BaseST);
        arquivo_->WriteLine(linha);
        ++contador;
    }
}
