/*
 * Builds a fixed-width fiscal text file for the current company and tells the user how the run
 * ended. GeraArquivo checks the parameters, opens the output and calls one method per record type,
 * in ascending order of type. Those methods share arquivo_, the model numbers and contadores_; the
 * totals of record 90 are read from these counters, so it has to be written last. SqlNotas
 * composes the invoice statements and ParametrosSelecao supplies their values, so the two must
 * stay in step. Records 50, 52 and 53 sum items into groups per invoice, while 54 and 75 write a
 * line per row.
 */
#include "fiscal/exports/GeradorROI.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/FormAguarde.h"
#include "core/forms/FormMens.h"
#include "core/text/Texto.h"
#include "core/text/ValoresSQL.h"
#include "fiscal/arquivos/ArquivoFiscal.h"
#include "fiscal/arquivos/GruposDocumento.h"
#include "fiscal/arquivos/LinhaFiscal.h"
#include "fiscal/exports/ValidadorROI.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/MathUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <functional>
#include <vector>

namespace {

// The field widths of each record add up to this. In record 11, for example, 2 + 34 + 5 + 22 + 15
// + 8 + 28 + 12 = 126, so widening one field means taking the same amount from another.
constexpr int LarguraROI = 126;

QByteArray TipoROI(const char *tipo)
{
    // Takes exactly two bytes whatever the length of the text, so the argument needs at least two
    // characters.
    return QByteArray(tipo, 2);
}

// The state of every party the invoices of 50, 52 and 53 name: a client's delivery
// municipality, any other party's own. A party without such a row is not reported.
const QString &SqlUFParceiro()
{
    // The two halves of the union exclude each other: a party with a client row is left to the
    // first one, even when its delivery municipality is missing. A party therefore does not get a
    // state from both halves, which would repeat its item rows in the join and double the sums.
    static const QString sql = QStringLiteral(
        " join (select c.cliparcod as ufparcod, m.munufsigla as ufsigla from cli c join mun m on "
        "m.muncod = c.climuncodent union all select p.parcod, m.munufsigla from par p join mun m "
        "on m.muncod = p.parmuncod where not exists (select 1 from cli c where c.cliparcod = "
        "p.parcod)) ufpar on ufpar.ufparcod = nf.nfparcod");
    return sql;
}

// The operations of each invoice family.
const QString OperacoesSaida =
    QStringLiteral("opnf.opnfnat = 'S' and opnf.opnftopnfcod not in ('DC', 'AJ')");
// Incoming operations only, while OperacoesSaida takes outgoing ones. No invoice is in both sets,
// so record 54 can walk them one after the other without repeating an item.
const QString OperacoesDevolucao =
    QStringLiteral("opnf.opnfnat = 'E' and opnf.opnftopnfcod = 'DC'");
// This set cuts across the other two: an invoice already reported in 50 or 52 comes here as well
// when it has retained ICMS. The parentheses around the `or` keep it from escaping the `and`
// conditions that SqlNotas puts before and after this text.
const QString OperacoesSubstituicao =
    QStringLiteral("nf.nfvicmssub > 0 and opnf.opnftopnfcod <> 'AJ' and (opnf.opnfnat = 'S' or "
                   "opnf.opnftopnfcod = 'DC')");

// The header columns of 50, 52 and 53 (the taxpayer letter from the client's flag).
const QString ColunasNotaAgrupada = QStringLiteral(
    "nf.nfcod, nf.nfnum, nf.nfserie, nf.nfdemi, par.parcnpjcpf, par.parierg, ufpar.ufsigla, "
    "case when cast(cli.clicontricms as char(1)) is null or cast(cli.clicontricms as char(1)) = "
    "'S' then 'C' else 'F' end as contribuinte");

// The invoice fields 3 to 7 of 50, 52 and 53 (party, registration's digits, date, state).
void CamposParceiro(TLinhaFiscal &linha, TQuery &q)
{
    // Adds 14 + 14 + 8 + 2 = 38 bytes after the two of the record type, which leaves 86 for the
    // fields of the record itself. It reads the current row, so the query must stand on a row of
    // the invoice being written.
    linha.X("CNPJ", 14, q.FieldByName(QStringLiteral("parcnpjcpf")).AsString())
        .X("inscrição estadual", 14,
           ExtraiDigitos(q.FieldByName(QStringLiteral("parierg")).AsString()))
        .Data("data de emissão", q.FieldByName(QStringLiteral("nfdemi")).AsDateTime().date())
        .X("UF", 2, q.FieldByName(QStringLiteral("ufsigla")).AsString());
}

// Walks a statement of invoices joined to their items, ordered by invoice: `item` for every row,
// `fimNota` after the last row of each invoice (the row is then still the invoice's last).
template <typename FItem, typename FFim> void PercorreNotas(TQuery &q, FItem item, FFim fimNota)
{
    // The field follows the cursor, so after Next it already shows the invoice of the following
    // row. The rows of one invoice must be adjacent, otherwise its end would be signalled more
    // than once.
    TField &codigo = q.FieldByName(QStringLiteral("nfcod"));
    while (!q.Eof()) {
        const int nota = codigo.AsInteger();
        item();
        q.Next();
        // The end of an invoice is noticed one row late, so the cursor steps back for `fimNota`
        // and forward again afterwards. After the very last row there is no following row to step
        // back from. For rows of invoices 7, 7 and 9 the calls are item, item, fimNota on the
        // second row, then item, fimNota on the third.
        if (q.Eof() || codigo.AsInteger() != nota) {
            if (!q.Eof())
                q.Prior();
            fimNota();
            if (!q.Eof())
                q.Next();
        }
    }
}

int NumeroModelo(const QString &texto, const QString &qual)
{
    // Surrounding blanks are accepted and the text is read in base 10, so " 01 " gives 1. Empty
    // text, letters and negative numbers raise. `qual` is inserted straight after "nota fiscal" in
    // the message, so it must be empty or begin with a space.
    bool numero = false;
    const int modelo = texto.trimmed().toInt(&numero);
    if (!numero || modelo < 0)
        throw EArquivoFiscal(QStringLiteral("O código do modelo da nota fiscal%1 \"%2\" não é "
                                            "um número.")
                                 .arg(qual, texto));
    return modelo;
}

// The group of records 50 and 52: CFOP and the exact stored rate.
struct TGrupoAliquota
{
    // Cfop and Aliquota must stay the first two members, in this order: AcumulaPorAliquota builds
    // a group from just these two values and relies on the sums starting at 0.
    int Cfop = 0;
    double Aliquota = 0;
    double Total = 0, Base = 0, ICMS = 0, Isento = 0, Outras = 0;
};

} // namespace

bool GeraArquivoROI(const TParametrosROI &parametros)
{
    // The generator lives for this call alone, so its counters are gone on return. A caller that
    // needs Contador has to keep a TGeradorROI of its own.
    TGeradorROI gerador;
    gerador.Parametros = parametros;
    return gerador.GeraArquivoROI();
}

QString TGeradorROI::CaminhoArquivo(const QString &pasta, const QString &cnpj,
                                    const QDateTime &momento)
{
    // The name carries the time down to the second, so runs for the same CNPJ started in different
    // seconds get different files.
    return QDir(pasta).filePath(QStringLiteral("ROI") + ExtraiDigitos(cnpj) +
                                momento.toString(QStringLiteral("ddMMyyyyhhmmss")) +
                                QStringLiteral(".txt"));
}

bool TGeradorROI::GeraArquivoROI()
{
    QString caminho;
    try {
        // The wait window belongs to the `try` block. It is closed on success and on failure alike
        // before a message is shown, so it does not stay open behind the message.
        TAguardeEscopo aguarde(2);
        caminho = GeraArquivo();
    } catch (const std::exception &e) {
        MostraMensagem(QStringLiteral("Ocorreu erro na geração do arquivo.\r\n") +
                           MensagemExcecao(e),
                       MENS_ADVERTENCIA);
        return false;
    }
    MostraMensagem(QStringLiteral("Arquivo gerado com sucesso em ") +
                       QDir::toNativeSeparators(QFileInfo(caminho).path()),
                   MENS_INFORMACAO);
    return true;
}

QString TGeradorROI::GeraArquivo()
{
    const TParametrosROI &p = Parametros;
    // All five types start at 0, including 75, which may not be generated. Clearing first keeps
    // the counts of an earlier run on the same object out of the totals of this one.
    contadores_.clear();
    for (const char *tipo : {"50", "52", "53", "54", "75"})
        contadores_.insert(QString::fromLatin1(tipo), 0);
    // The value later indexes a three-element array in GeraRegistro10, so it has to be checked
    // before any record is written.
    if (p.Finalidade < 0 || p.Finalidade > 2)
        throw EArquivoFiscal(QStringLiteral("Informe a finalidade do arquivo."));
    // The models are converted before the database is read or the file is opened, so a bad number
    // stops the run early. The record methods then use the stored integers.
    modelo_ = NumeroModelo(p.Modelo, QString());
    modeloDevolucao_ = NumeroModelo(p.ModeloDevolucao, QStringLiteral(" de devolução"));
    if (!p.Faixas.isEmpty())
        MontaCondicaoFaixas(QStringLiteral("nf.nfnum"), p.Faixas); // refuses a wrong item now

    // The server's clock is read once, so the file name and the dates of record 75 come from the
    // same moment even if the run crosses midnight.
    const QDateTime agora = DataHoraServidor();
    hoje_ = agora.date();
    const QString cnpj =
        RetornaValorSQL(QStringLiteral("Select parcnpjcpf from par where parcod = :0"),
                        Variant(Sessao.CodigoEmpresa))
            .AsString();
    const QString caminho = CaminhoArquivo(p.Pasta, cnpj, agora);
    // The validator gets the same period that record 10 announces and the invoice statements
    // select, without the times of day.
    TArquivoFiscal arquivo(caminho, std::make_unique<TValidadorROI>(p.Inicio.date(), p.Fim.date()));
    arquivo_ = &arquivo;
    // The member points to a local object, so it must not survive this method. The guard is
    // declared after the file and so runs before the file is destroyed, also when a record method
    // raises.
    const auto solta = qScopeGuard([this] { arquivo_ = nullptr; });
    GeraRegistro10();
    GeraRegistro11();
    GeraRegistro50();
    GeraRegistro52();
    GeraRegistro53();
    GeraRegistro54();
    if (p.Registro75)
        GeraRegistro75();
    // Comes after the optional record 75, because it reads the final counters and its own line
    // closes the file.
    GeraRegistro90();
    // Reached only when all the records were written; an exception above leaves the method without
    // this call.
    arquivo.Close();
    return caminho;
}

QString TGeradorROI::CondicoesSelecao() const
{
    // Each condition starts with " and ", so the text can be appended to an existing where clause
    // and may also be empty. With the item "5-9", the statement takes numbers 5 to 9, or the
    // numbers outside them when Diferentes is set.
    QString sql;
    if (!Parametros.Faixas.isEmpty()) {
        const QString faixas = MontaCondicaoFaixas(QStringLiteral("nf.nfnum"), Parametros.Faixas);
        sql += QStringLiteral(" and ") +
               (Parametros.Diferentes ? QStringLiteral("(not ") + faixas + QStringLiteral(")")
                                      : faixas);
    }
    // The test must match the one in ParametrosSelecao: a placeholder without a value, or a value
    // without a placeholder, would put the statement and its parameters out of step.
    if (!Parametros.Serie.isEmpty())
        sql += QStringLiteral(" and nf.nfserie = :3");
    // The other two purposes add no condition on the status, so cancelled invoices are not
    // filtered out for them here.
    if (Parametros.Finalidade == 2)
        sql += QStringLiteral(" and nf.nfsta = 'EX'");
    return sql;
}

Variant TGeradorROI::ParametrosSelecao() const
{
    // The order of the list is the numbering of the placeholders, so the optional series has to
    // stay at the end; placed earlier it would shift the company or the period.
    QList<Variant> valores = {Variant(Sessao.CodigoEmpresa), Variant(Parametros.Inicio),
                              Variant(Parametros.Fim)};
    if (!Parametros.Serie.isEmpty())
        valores.append(Variant(Parametros.Serie));
    return VarArrayOf(valores);
}

QString TGeradorROI::SqlNotas(const QString &colunas, const QString &operacoes, bool ufParceiro,
                              const QString &juncoes) const
{
    // `ufParceiro` must be true whenever the columns name ufpar or cli, since these tables are
    // joined only then. The items come by an inner join, so an invoice without items yields no
    // row. The text ends inside the where clause, which lets callers append a further " and ..."
    // or an " order by".
    return QStringLiteral("select ") + colunas +
           QStringLiteral(" from nf join opnf on opnf.opnfcod = nf.nfopnfcod"
                          " join par on par.parcod = nf.nfparcod") +
           (ufParceiro
                ? SqlUFParceiro() + QStringLiteral(" left join cli on cli.cliparcod = nf.nfparcod")
                : QString()) +
           juncoes +
           QStringLiteral(" join nfi on nfi.nfinfcod = nf.nfcod"
                          " where nf.nfcod > 0 and nf.nfempparcod = :0 and nf.nfdemi between :1 "
                          "and :2 and opnf.opnfsta in ('GC', 'C') and ") +
           operacoes + CondicoesSelecao();
}

void TGeradorROI::GeraRegistro10()
{
    TQuery empresa(&dbvux());
    empresa.SQL().SetText(
        QStringLiteral("select parcnpjcpf,parierg,pardes,mundes,munufsigla,parfax from par join "
                       "mun on parcod=:0 and parmuncod=muncod"));
    empresa.Params().SetValues(Variant(Sessao.CodigoEmpresa));
    empresa.Open();
    // Indexed by Finalidade: 0 writes "1", 1 writes "4" and 2 writes "5". GeraArquivo has already
    // refused values outside 0 to 2.
    static const char *const finalidades[] = {"1", "4", "5"};
    // The company and its municipality come by an inner join, so a company without a matching
    // municipality gives no row and the loop writes nothing.
    for (; !empresa.Eof(); empresa.Next()) {
        TLinhaFiscal linha(QStringLiteral("10"), LarguraROI);
        linha.Literal("tipo", TipoROI("10"))
            .X("CNPJ", 14, empresa.FieldByName(QStringLiteral("parcnpjcpf")).AsString())
            .X("inscrição estadual", 14, empresa.FieldByName(QStringLiteral("parierg")).AsString())
            .X("razão social", 35, empresa.FieldByName(QStringLiteral("pardes")).AsString())
            .X("município", 30, empresa.FieldByName(QStringLiteral("mundes")).AsString())
            .X("UF", 2, empresa.FieldByName(QStringLiteral("munufsigla")).AsString())
            .NDigitos("fax", 10, empresa.FieldByName(QStringLiteral("parfax")).AsString())
            .Data("data inicial", Parametros.Inicio.date())
            .Data("data final", Parametros.Fim.date())
            .Literal("código", QByteArrayLiteral("00"))
            .Literal("finalidade", QByteArray(finalidades[Parametros.Finalidade]));
        arquivo_->WriteLine(linha);
    }
}

void TGeradorROI::GeraRegistro11()
{
    TQuery empresa(&dbvux());
    empresa.SQL().SetText(QStringLiteral("select parrua,parbai,parcep,empcontdes from par join "
                                         "emp on parcod=:0 and empparcod=parcod"));
    empresa.Params().SetValues(Variant(Sessao.CodigoEmpresa));
    empresa.Open();
    for (; !empresa.Eof(); empresa.Next()) {
        TLinhaFiscal linha(QStringLiteral("11"), LarguraROI);
        // The street number, the complement and the telephone are not read from the database. They
        // are filled with fixed zeros and blanks to hold their positions in the line.
        linha.Literal("tipo", TipoROI("11"))
            .X("logradouro", 34, empresa.FieldByName(QStringLiteral("parrua")).AsString())
            .Literal("número", QByteArrayLiteral("00000"))
            .Brancos("complemento", 22)
            .X("bairro", 15, empresa.FieldByName(QStringLiteral("parbai")).AsString())
            .NDigitos("CEP", 8, empresa.FieldByName(QStringLiteral("parcep")).AsString())
            .X("nome do contato", 28, empresa.FieldByName(QStringLiteral("empcontdes")).AsString())
            .Literal("telefone", QByteArrayLiteral("000000000000"));
        arquivo_->WriteLine(linha);
    }
}

// Records 50, 52 and 53 sum each invoice's items by group and write one line per group, the
// last group created first. `acumula` adds the current row's item to its group; `campos` fills
// the line after the invoice's party fields.
template <typename TGrupo, typename FAcumula, typename FCampos>
void TGeradorROI::GeraRegistroAgrupado(const char *tipo, const QString &sql, FAcumula acumula,
                                       FCampos campos)
{
    // A reference into the map, so each line written below shows up at once in Contador and later
    // in record 90.
    int &contador = contadores_[QLatin1String(tipo)];
    TQuery q(&dbvux());
    // nfcod is in the order because PercorreNotas needs the rows of an invoice together, even when
    // two invoices share number, series and party. nfiseq then fixes the order in which the groups
    // are created, and so the order of the lines.
    q.SQL().SetText(
        sql + QStringLiteral(" order by nf.nfnum, nf.nfserie, nf.nfparcod, nf.nfcod, nfi.nfiseq"));
    q.Params().SetValues(ParametrosSelecao());
    q.Open();
    std::vector<TGrupo> grupos;
    // `acumula` is called once on the open query to find its columns and returns the function that
    // runs for each item. That function uses fields of `q`, so it must not outlive the query.
    const auto acumulaItem = acumula(q);
    PercorreNotas(
        q, [&] { acumulaItem(grupos); },
        [&] {
            // Items at rates 18, 12 and 18 under one CFOP make two groups, 18 and then 12; walking
            // backwards writes the 12 line first. The query stands on the last item of the invoice
            // here, so `campos` should take invoice data from it and item sums from the group.
            for (auto g = grupos.rbegin(); g != grupos.rend(); ++g) {
                TLinhaFiscal linha(QLatin1String(tipo), LarguraROI);
                linha.Literal("tipo", TipoROI(tipo));
                CamposParceiro(linha, q);
                campos(linha, q, *g);
                arquivo_->WriteLine(linha);
                ++contador;
            }
            // Without this the next invoice would go on adding to the groups of this one and write
            // them again.
            grupos.clear();
        });
}

namespace {

// The items of 50 and 52 by CFOP and exact rate: total value with the apportioned expenses and
// the retained ICMS, less the discount; the ICMS recomputed as rate / 100 × base.
std::function<void(std::vector<TGrupoAliquota> &)> AcumulaPorAliquota(TQuery &q)
{
    // The columns are looked up once per statement instead of once per item. The references follow
    // the cursor, so the returned function sees the values of whichever row is current when it
    // runs.
    TField &cfop = q.FieldByName(QStringLiteral("nfigtcfopcod"));
    TField &aliquota = q.FieldByName(QStringLiteral("nfialiqicms"));
    TField &vt = q.FieldByName(QStringLiteral("nfivt"));
    TField &desprat = q.FieldByName(QStringLiteral("nfivdesprat"));
    TField &ret = q.FieldByName(QStringLiteral("nfivret"));
    TField &desc = q.FieldByName(QStringLiteral("nfivdesc"));
    TField &base = q.FieldByName(QStringLiteral("nfivbcicms"));
    TField &isento = q.FieldByName(QStringLiteral("nfivisento"));
    TField &outros = q.FieldByName(QStringLiteral("nfivoutros"));
    return [&](std::vector<TGrupoAliquota> &grupos) {
        // The group is found by the CFOP and rate of the probe, or added with zero sums when it is
        // new. The reference points into the vector and is used only until the next item, since
        // adding a group may move the elements.
        TGrupoAliquota &g =
            GrupoDocumento(grupos, TGrupoAliquota{cfop.AsInteger(), aliquota.AsFloat()},
                           [](const TGrupoAliquota &a, const TGrupoAliquota &b) {
                               // Comparing doubles for equality works because both values are read
                               // from the same column and never calculated. Rates that differ at
                               // all stay in separate groups.
                               return a.Cfop == b.Cfop && a.Aliquota == b.Aliquota;
                           });
        // An item of 100.00 with 5.00 of expenses, 8.00 of retained ICMS and 3.00 of discount adds
        // 110.00.
        g.Total += vt.AsFloat() + desprat.AsFloat() + ret.AsFloat() - desc.AsFloat();
        g.Base += base.AsFloat();
        // A base of 150.00 at rate 18 adds 27.00. The product is not rounded per item, so
        // fractions of a cent are carried into the sum of the group.
        g.ICMS += aliquota.AsFloat() / 100 * base.AsFloat();
        g.Isento += isento.AsFloat();
        g.Outras += outros.AsFloat();
    };
}

// The item columns AcumulaPorAliquota reads.
const QString ColunasItemAliquota =
    QStringLiteral(", nfi.nfigtcfopcod, nfi.nfivt, nfi.nfivbcicms, nfi.nfivisento, "
                   "nfi.nfivdesprat, nfi.nfivdesc, nfi.nfivret, nfi.nfivoutros, nfi.nfialiqicms");

} // namespace

void TGeradorROI::GeraRegistro50()
{
    GeraRegistroAgrupado<TGrupoAliquota>(
        "50", SqlNotas(ColunasNotaAgrupada + ColunasItemAliquota, OperacoesSaida, true),
        AcumulaPorAliquota, [this](TLinhaFiscal &linha, TQuery &q, const TGrupoAliquota &g) {
            // The contribuinte letter is C when the client's flag is 'S' or null. A party that is
            // not a client has a null flag through the left join, so it also gets C; other values
            // give F.
            linha.N("modelo", 2, modelo_)
                .X("série", 3, q.FieldByName(QStringLiteral("nfserie")).AsString())
                .N("número", 6, q.FieldByName(QStringLiteral("nfnum")).AsInteger())
                .N("CFOP", 4, g.Cfop)
                .X("contribuinte", 1, q.FieldByName(QStringLiteral("contribuinte")).AsString())
                .Valor("valor total", 13, g.Total)
                .Valor("base de cálculo do ICMS", 13, g.Base)
                .Valor("valor do ICMS", 13, g.ICMS)
                .Valor("isenta ou não tributada", 13, g.Isento)
                .Valor("outras", 13, g.Outras)
                .Percentual("alíquota", 4, g.Aliquota)
                .Brancos("branco", 1);
        });
}

void TGeradorROI::GeraRegistro52()
{
    // The returned invoice's first CFOP and rate (none: both 0).
    const QString devolvida = QStringLiteral(
        " left join lateral (select d.nfigtcfopcod, d.nfialiqicms from nfi d where d.nfinfnum = "
        "nf.nfdevnum and d.nfinfserie = nf.nfdevserie and d.nfinfparcod = nf.nfdevpar and "
        "d.nfinfempparcod = nf.nfempparcod and d.nfinfcod > 0 order by d.nfigtcfopcod, "
        "d.nfialiqicms limit 1) dev on true");
    // The lateral join returns at most one row, so it cannot multiply the items of the return and
    // inflate their sums. Being a left join, it also keeps a return whose original invoice is not
    // found.
    GeraRegistroAgrupado<TGrupoAliquota>(
        "52",
        SqlNotas(ColunasNotaAgrupada +
                     QStringLiteral(", nf.nfdevserie, nf.nfdevnum, dev.nfigtcfopcod as cfopdev, "
                                    "dev.nfialiqicms as aliqdev") +
                     ColunasItemAliquota,
                 OperacoesDevolucao, true, devolvida),
        AcumulaPorAliquota, [this](TLinhaFiscal &linha, TQuery &q, const TGrupoAliquota &g) {
            // The line describes two invoices: the first fields and the sums belong to the return,
            // and those from "modelo" on to the invoice it returns. The latter are the same for
            // all the groups of an invoice, so reading them from its last row is enough.
            linha.N("modelo de devolução", 2, modeloDevolucao_)
                .X("série", 3, q.FieldByName(QStringLiteral("nfserie")).AsString())
                .N("número", 6, q.FieldByName(QStringLiteral("nfnum")).AsInteger())
                .N("CFOP", 4, g.Cfop)
                .Percentual("alíquota", 4, g.Aliquota)
                .Valor("valor total", 13, g.Total)
                .Valor("base de cálculo do ICMS", 13, g.Base)
                .Valor("valor do ICMS", 13, g.ICMS)
                .N("modelo", 2, modelo_)
                .X("série devolvida", 3, q.FieldByName(QStringLiteral("nfdevserie")).AsString())
                .N("número devolvido", 6, q.FieldByName(QStringLiteral("nfdevnum")).AsInteger())
                .N("CFOP devolvido", 4, q.FieldByName(QStringLiteral("cfopdev")).AsInteger())
                .Percentual("alíquota devolvida", 4,
                            q.FieldByName(QStringLiteral("aliqdev")).AsFloat())
                .Brancos("brancos", 9);
        });
}

void TGeradorROI::GeraRegistro53()
{
    struct TGrupo
    {
        // Grouped by CFOP alone, since the line has no rate field: items of one CFOP at different
        // rates share a line.
        int Cfop = 0;
        double Base = 0, Retido = 0;
    };
    // The retained tax is tested twice: the operations require it on the invoice, and the appended
    // condition requires a retained base on the item. Items without one are left out, and an
    // invoice with no such item writes no line.
    GeraRegistroAgrupado<TGrupo>(
        "53",
        SqlNotas(ColunasNotaAgrupada +
                     QStringLiteral(", nfi.nfigtcfopcod, nfi.nfivbcicmsret, nfi.nfivret"),
                 OperacoesSubstituicao, true) +
            QStringLiteral(" and nfi.nfivbcicmsret > 0"),
        [](TQuery &q) {
            TField &cfop = q.FieldByName(QStringLiteral("nfigtcfopcod"));
            TField &base = q.FieldByName(QStringLiteral("nfivbcicmsret"));
            TField &ret = q.FieldByName(QStringLiteral("nfivret"));
            return [&](std::vector<TGrupo> &grupos) {
                TGrupo &g = GrupoDocumento(
                    grupos, TGrupo{cfop.AsInteger()},
                    [](const TGrupo &a, const TGrupo &b) { return a.Cfop == b.Cfop; });
                g.Base += base.AsFloat();
                g.Retido += ret.AsFloat();
            };
        },
        [this](TLinhaFiscal &linha, TQuery &q, const TGrupo &g) {
            // Follows the same frame as record 50 up to the contribuinte letter. The additional
            // expenses are not summed: their 13 positions hold fixed zeros, and 31 blanks complete
            // the width.
            linha.N("modelo", 2, modelo_)
                .X("série", 3, q.FieldByName(QStringLiteral("nfserie")).AsString())
                .N("número", 6, q.FieldByName(QStringLiteral("nfnum")).AsInteger())
                .N("CFOP", 4, g.Cfop)
                .X("contribuinte", 1, q.FieldByName(QStringLiteral("contribuinte")).AsString())
                .Valor("base de cálculo do ICMS ST", 13, g.Base)
                .Valor("ICMS retido", 13, g.Retido)
                .Literal("despesas acessórias", QByteArrayLiteral("0000000000000"))
                .Brancos("brancos", 31);
        });
}

void TGeradorROI::GeraRegistro54()
{
    // One counter serves both passes below, so the total of type 54 covers outgoing items and
    // returns together.
    int &contador = contadores_[QStringLiteral("54")];
    // Both forms yield a column called nfiitem, so the code that writes the line does not depend
    // on the option. The subquery must find at most one stock row per product and company, because
    // it stands where a single value is expected.
    const QString item =
        Parametros.ItemTARE
            ? QStringLiteral("(select estitem from est where estprocod = nfi.nfipprocod and "
                             "estempparcod = nfi.nfinfempparcod) as nfiitem")
            : QStringLiteral("nfi.nfiitem");
    const QString colunas =
        QStringLiteral("nf.nfcod, nf.nfnum, nf.nfserie, par.parcnpjcpf, nfi.nfigtcfopcod, "
                       "nfi.nfigtcst, ") +
        item +
        QStringLiteral(", nfi.nfipprocod, nfi.nfiqtde, nfi.nfivt, nfi.nfivdesprat, "
                       "nfi.nfivbcicms, nfi.nfivbcicmsret, nfi.nfivipi, nfi.nfialiqicms");
    // Outgoing items, then the returns' items; numbered from 1 in each invoice.
    for (const QString &operacoes : {OperacoesSaida, OperacoesDevolucao}) {
        // No state is asked for because this record has no state field. A party left out of 50 for
        // lack of a municipality can therefore still have its items here.
        TQuery q(&dbvux());
        q.SQL().SetText(SqlNotas(colunas, operacoes, false) +
                        QStringLiteral(" order by nf.nfnum, nf.nfserie, nf.nfparcod, nf.nfcod, "
                                       "nfi.nfiseq"));
        q.Params().SetValues(ParametrosSelecao());
        q.Open();
        TField &nota = q.FieldByName(QStringLiteral("nfcod"));
        // The statement selects nfcod > 0, so 0 never equals the code of a first row and the
        // numbering starts at 1. Both variables begin anew for each set of operations.
        int anterior = 0, numero = 0;
        for (; !q.Eof(); q.Next()) {
            // Rows of invoices 7, 7 and 9 are numbered 1, 2 and 1. The number is a count of the
            // rows read, not the stored nfiseq, so gaps in the stored sequence do not reach the
            // file.
            numero = nota.AsInteger() == anterior ? numero + 1 : 1;
            anterior = nota.AsInteger();
            TLinhaFiscal linha(QStringLiteral("54"), LarguraROI);
            // The product value is nfivt plus the apportioned expenses, without the retained ICMS
            // that record 50 adds. The discount positions are fixed zeros.
            linha.Literal("tipo", TipoROI("54"))
                .X("CNPJ", 14, q.FieldByName(QStringLiteral("parcnpjcpf")).AsString())
                .N("modelo", 2, modelo_)
                .X("série", 3, q.FieldByName(QStringLiteral("nfserie")).AsString())
                .N("número", 6, q.FieldByName(QStringLiteral("nfnum")).AsInteger())
                .N("CFOP", 4, q.FieldByName(QStringLiteral("nfigtcfopcod")).AsInteger())
                .X("CST", 3, q.FieldByName(QStringLiteral("nfigtcst")).AsString())
                .N("número do item", 3, numero)
                .X("código do item", 2, q.FieldByName(QStringLiteral("nfiitem")).AsString())
                .X("código do produto", 12, q.FieldByName(QStringLiteral("nfipprocod")).AsString())
                .Quantidade("quantidade", 11, q.FieldByName(QStringLiteral("nfiqtde")).AsFloat())
                .Valor("valor do produto", 12,
                       q.FieldByName(QStringLiteral("nfivt")).AsFloat() +
                           q.FieldByName(QStringLiteral("nfivdesprat")).AsFloat())
                .Literal("desconto", QByteArrayLiteral("000000000000"))
                .Valor("base de cálculo do ICMS", 12,
                       q.FieldByName(QStringLiteral("nfivbcicms")).AsFloat())
                .Valor("base de cálculo do ICMS ST", 12,
                       q.FieldByName(QStringLiteral("nfivbcicmsret")).AsFloat())
                .Valor("valor do IPI", 12, q.FieldByName(QStringLiteral("nfivipi")).AsFloat())
                .Percentual("alíquota do ICMS", 4,
                            q.FieldByName(QStringLiteral("nfialiqicms")).AsFloat());
            arquivo_->WriteLine(linha);
            ++contador;
        }
    }
}

void TGeradorROI::GeraRegistro75()
{
    int &contador = contadores_[QStringLiteral("75")];
    TQuery q(&dbvux());
    // The grouping lists all the selected columns, so it merely removes identical rows. A product
    // has one line for each different unit and multiple. Missing brand, segment, unit or available
    // price rows drop the product, while a missing gt row only leaves its tax columns null.
    q.SQL().SetText(QStringLiteral(
        "select pro.procod, seg.segdes, marcas.marcasdes, sseg.ssegdes, pro.proref, uve.uveun, "
        "uve.uvemult, est.estgtcode, est.estgtcodi, est.estitem, tp.tp_preco_venda, gt.gtcst, "
        "gt.gtaliqicms, gt.gtpercrbcicms, gt.gtaliqicmsret from est"
        " join pro on pro.procod = est.estprocod"
        " join uve on uve.uveestprocod = est.estprocod and uve.uveestempparcod = "
        "est.estempparcod"
        " join marcas on marcas.marcascod = pro.promarcascod"
        " join seg on seg.segcod = pro.prosegcod"
        " join sseg on sseg.ssegcod = uve.uvessegcod"
        " join tabelas_preco tp on tp.tp_lp_codigo = 1 and tp.tp_pro_codigo = pro.procod and "
        "tp.tp_disp = 'S'"
        " left join gt on gt.gtcod = est.estgtcode"
        " where est.estempparcod = :0"
        " group by pro.procod, seg.segdes, marcas.marcasdes, sseg.ssegdes, pro.proref, uve.uveun, "
        "uve.uvemult, est.estgtcode, est.estgtcodi, est.estitem, tp.tp_preco_venda, gt.gtcst, "
        "gt.gtaliqicms, gt.gtpercrbcicms, gt.gtaliqicmsret"
        " order by pro.procod, uve.uveun, uve.uvemult"));
    q.Params().SetValues(Variant(Sessao.CodigoEmpresa));
    q.Open();
    for (; !q.Eof(); q.Next()) {
        // A price is reported only when the retained ICMS rate is above zero. It is the price
        // times the multiple of the unit, rounded to two places: 2.50 with a multiple of 12 gives
        // 30.00. A product without a gt row gets 0.
        const double preco =
            q.FieldByName(QStringLiteral("gtaliqicmsret")).AsFloat() > 0
                ? RoundTo(q.FieldByName(QStringLiteral("tp_preco_venda")).AsFloat() *
                              q.FieldByName(QStringLiteral("uvemult")).AsFloat(),
                          -2)
                : 0.0;
        TLinhaFiscal linha(QStringLiteral("75"), LarguraROI);
        // Both dates are the day of the run on the server, not the period of the invoices.
        linha.Literal("tipo", TipoROI("75"))
            .Data("data inicial", hoje_)
            .Data("data final", hoje_)
            .X("código do produto", 12, q.FieldByName(QStringLiteral("procod")).AsString())
            .Brancos("NCM", 8)
            .X("descrição", 53,
               q.FieldByName(QStringLiteral("segdes")).AsString() + QLatin1Char(' ') +
                   q.FieldByName(QStringLiteral("marcasdes")).AsString() + QLatin1Char(' ') +
                   q.FieldByName(QStringLiteral("ssegdes")).AsString())
            .X("unidade", 6, q.FieldByName(QStringLiteral("uveun")).AsString())
            .X("item", 2, q.FieldByName(QStringLiteral("estitem")).AsString())
            .X("CST", 3, q.FieldByName(QStringLiteral("gtcst")).AsString())
            .Literal("IPI", QByteArrayLiteral("0000"))
            .Percentual("alíquota do ICMS", 4,
                        q.FieldByName(QStringLiteral("gtaliqicms")).AsFloat())
            .Percentual("redução da base", 4,
                        q.FieldByName(QStringLiteral("gtpercrbcicms")).AsFloat())
            .Valor("preço", 12, preco);
        arquivo_->WriteLine(linha);
        ++contador;
    }
}

void TGeradorROI::GeraRegistro90()
{
    // The values are taken by position below, so the order of the two selected columns matters.
    const Variant empresa =
        RetornaValorSQL(QStringLiteral("Select parcnpjcpf,parierg from par where parcod=:0"),
                        Variant(Sessao.CodigoEmpresa));
    TLinhaFiscal linha(QStringLiteral("90"), LarguraROI);
    // The two literals have the form used in the loop below, a two-digit type followed by an
    // eight-digit count: "10" with 00000001 and "11" with 00000001.
    linha.Literal("tipo", TipoROI("90"))
        .X("CNPJ", 14, empresa[0].AsString())
        .X("inscrição estadual", 14, empresa[1].AsString())
        .Literal("registros 10", QByteArrayLiteral("1000000001"))
        .Literal("registros 11", QByteArrayLiteral("1100000001"));
    int total = 3; // records 10, 11 and 90
    // All five types are listed even when their count is 0, which keeps the line at its fixed
    // width: 50 bytes here, plus 50 before the loop and 26 after it. Counts of 12, 2, 0, 30 and 0
    // give a general total of 3 + 44 = 47.
    for (const char *tipo : {"50", "52", "53", "54", "75"}) {
        const int contagem = contadores_.value(QString::fromLatin1(tipo));
        linha.Literal("tipo totalizado", TipoROI(tipo)).N("total", 8, contagem);
        total += contagem;
    }
    linha.Literal("zeros", QByteArrayLiteral("00000000000000000"))
        .N("total geral", 8, total)
        .Literal("número de registros tipo 90", QByteArrayLiteral("1"));
    arquivo_->WriteLine(linha);
}
