/*
 * Applies one set of typed changes to a list of clients in a single transaction. Fields left blank
 * change nothing; filled ones become either columns of one shared update of cli or separate
 * statements on par, clirca, clilp and clitc. The texts are converted and the SQL built once,
 * before the transaction opens; the loop then only binds each client's code and queues the
 * statements in a batch. AlgumaAlteracao tells whether anything was filled in or chosen at all.
 */
#include "crm/carteira/AplicacaoCarteira.h"

#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/FiltrosConsulta.h"
#include "core/text/Texto.h"
#include "platform/db/TCommandBatch.h"
#include "platform/rtl/Variant.h"

#include <QStringList>

namespace {

// Spaces alone count as blank, so such a field leaves its column as it is.
bool Preenchido(const QString &texto)
{
    return !texto.trimmed().isEmpty();
}

// A code of an apply field above 0, else 0 (empty).
int CodigoAcima0(const QString &texto)
{
    return Preenchido(texto) ? CodigoFiltroConsulta(texto) : 0;
}

// The client's cli statement: each filled column bound by position from :0 on, the client last.
struct TAtualizacaoCli
{
    QStringList Colunas;
    QList<Variant> Valores;

    void Atribui(const char *coluna, const Variant &valor)
    {
        // The placeholder number is the size of Valores before the append, so this line must come
        // before the one that adds the value.
        Colunas << QStringLiteral("%1 = :%2").arg(QLatin1String(coluna)).arg(Valores.size());
        Valores << valor;
    }
};

} // namespace

// Looks at whether text is present, not at its value.
bool TAplicacaoCarteira::AlgumaAlteracao() const
{
    for (const QString *t :
         {&Localidade, &AreaVenda, &Vendedor, &Grupo, &RamoAtividade, &Promotor, &ValorMinimoBoleto,
          &ValorMinimoPedido, &LimiteCredito, &PercBonifTroca, &Carteira, &PercDescFinanceiro,
          &VendedorAlternativo, &Livro, &TipoCobranca})
        if (Preenchido(*t))
            return true;
    // A negative TipoDescFinanceiro means no choice. ApagarPromotor counts alone because it needs
    // no code, while the other Apagar flags act on a typed code, already tested above.
    return TipoDescFinanceiro >= 0 || Inativar || ApagarPromotor;
}

void TAplicacaoCarteira::Aplica(const QList<int> &clientes) const
{
    // Everything read and checked before the first write.
    TAtualizacaoCli cli;
    struct TCodigo
    {
        const QString &texto;
        const char *coluna;
    };
    for (const TCodigo &c : {TCodigo{Localidade, "cliloccod"}, TCodigo{AreaVenda, "cli_av_codigo"},
                             TCodigo{Vendedor, "clircaparcod"}, TCodigo{Grupo, "cli_cg_codigo"},
                             TCodigo{RamoAtividade, "cliracod"}})
        if (Preenchido(c.texto) && CodigoFiltroConsulta(c.texto) >= 0)
            cli.Atribui(c.coluna, CodigoFiltroConsulta(c.texto));
    // The promoter's "Apagar" wins over a promoter typed with it.
    if (ApagarPromotor)
        cli.Atribui("clipromparcod", Variant::Null());
    else if (Preenchido(Promotor) && CodigoFiltroConsulta(Promotor) >= 0)
        cli.Atribui("clipromparcod", CodigoFiltroConsulta(Promotor));
    // Zero is a value to write here: "0" in LimiteCredito sets clilim to 0, while a blank keeps
    // the present limit.
    struct TValor
    {
        const QString &texto;
        const char *coluna;
    };
    for (const TValor &v :
         {TValor{ValorMinimoBoleto, "cli_valorminbol"},
          TValor{ValorMinimoPedido, "cli_valorminped"}, TValor{LimiteCredito, "clilim"},
          TValor{PercBonifTroca, "cli_perc_bon_troca_pv"}})
        if (Preenchido(v.texto) && ExtraiValor(v.texto) >= 0)
            cli.Atribui(v.coluna, ExtraiValor(v.texto));
    if (Preenchido(Carteira) && CodigoFiltroConsulta(Carteira) >= 0)
        cli.Atribui("cliclicartcod", CodigoFiltroConsulta(Carteira));
    if (Preenchido(PercDescFinanceiro) && ExtraiValor(PercDescFinanceiro) >= 0)
        cli.Atribui("cli_perc_fin", ExtraiValor(PercDescFinanceiro));
    if (TipoDescFinanceiro == 0 || TipoDescFinanceiro == 1)
        cli.Atribui("cli_tipo_perc_fin",
                    TipoDescFinanceiro == 0 ? QStringLiteral("N") : QStringLiteral("P"));
    // For these three, 0 means no statement is queued, even with the matching Apagar flag set.
    const int alternativo = CodigoAcima0(VendedorAlternativo);
    const int livro = CodigoAcima0(Livro);
    const int tipo = CodigoAcima0(TipoCobranca);

    // With Localidade "5" and Grupo "7" this gives "update cli set cliloccod = :0,cli_cg_codigo =
    // :1 where cliparcod = :2". With no column filled it stays empty and the loop skips it.
    const QString sqlCli =
        cli.Colunas.isEmpty()
            ? QString()
            : QStringLiteral("update cli set ") + cli.Colunas.join(QLatin1Char(',')) +
                  QStringLiteral(" where cliparcod = :%1").arg(cli.Valores.size());
    const QString sqlAlternativo =
        ApagarVendedorAlternativo
            ? QStringLiteral(
                  "delete from clirca where clircacliparcod = :0 and clircarcaparcod = :1")
            : QStringLiteral("insert into clirca (clircacliparcod,clircarcaparcod) values (:0,:1) "
                             "on conflict (clircacliparcod,clircarcaparcod) do nothing");
    // The conflict key is client and company, so a new code replaces the one held there instead of
    // adding a second row. The delete also matches the code, so a different one stays.
    const QString sqlLivro =
        ApagarLivro
            ? QStringLiteral("delete from clilp where clilpcliparcod = :0 and clilpempparcod = :1 "
                             "and clilplpcod = :2")
            : QStringLiteral(
                  "insert into clilp (clilpcliparcod,clilpempparcod,clilplpcod,clilpcadusuparcod,"
                  "clilpcadhorario) values (:0,:1,:2,:3,now()) on conflict "
                  "(clilpcliparcod,clilpempparcod) do update set clilplpcod=excluded.clilplpcod,"
                  "clilpaltusuparcod=:3,clilpalthorario=now()");
    // The next number of the client's types is read with his rows locked, so two stations
    // never give one number twice.
    const QString sqlTipo =
        ApagarTipoCobranca
            ? QStringLiteral("delete from clitc where clitccliparcod=:0 and clitctccod=:1")
            : QStringLiteral(
                  "with trava as (select clitcseq from clitc where clitccliparcod=:0 for update) "
                  "insert into clitc (clitccliparcod,clitctccod,clitcseq) select :0,:1,"
                  "coalesce((select max(clitcseq) from trava),0)+1 on conflict "
                  "(clitccliparcod,clitctccod) do nothing");

    TEscopoTransacao transacao(this);
    TCommandBatch lote(dbvux());
    for (const int c : clientes) {
        if (!sqlCli.isEmpty()) {
            // The client's code goes last to meet the final placeholder; the sum builds a new
            // list, leaving cli.Valores unchanged for the next client.
            lote.Add(sqlCli, VarArrayOf(cli.Valores + QList<Variant>{Variant(c)}));
        }
        if (Inativar)
            lote.Add(QStringLiteral("update par set parsit = 'I' where parcod = :0"), c);
        if (alternativo > 0)
            lote.Add(sqlAlternativo, VarArrayOf({c, alternativo}));
        // The delete has three placeholders and the insert four, its :3 serving both the creating
        // and the altering user.
        if (livro > 0)
            lote.Add(sqlLivro, ApagarLivro ? VarArrayOf({c, Empresa, livro})
                                           : VarArrayOf({c, Empresa, livro, Usuario}));
        // A client whose highest clitcseq is 3 gets 4, and one without rows gets 1. A type he
        // already has keeps its row and number.
        if (tipo > 0)
            lote.Add(sqlTipo, VarArrayOf({c, tipo}));
    }
    lote.Execute();
    // Reached only when Execute returns without an exception.
    transacao.Confirmar();
}
